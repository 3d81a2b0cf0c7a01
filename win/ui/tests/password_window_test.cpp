// The two password windows on the headless host, in both languages: what
// the live check says is shown whole, in a label as wide as its text.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/host_headless.h"
#include "platform/ui/label.h"
#include "platform/ui/strings.h"
#include "win/app/account_rules.h"
#include "win/ui/account_wnds.h"
#include "win/ui/main_wnd.h"

using namespace winapp;

using namespace ui;

namespace {

// Types sample passwords into the real create and change windows and checks that the label
// carrying the expected message is at least as large as its measured text. Each test sets the
// language, builds its window and passes a callable that shows it to a shared checker. The checks
// run inside that Show call, from the host's idle handler, which ends by pressing Cancel so that
// Show can return. The host must be installed before the tests run, since they all reach it
// through this pointer.
HeadlessHost *g_host = nullptr;

Point CentreOf(const Rect &r) {
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// The visible label that shows `text`, or null.
CLabelUI *LabelShowing(CPaintManager &pm, const std::string &text) {
    // Either label may carry the message; comparing the text rejects a visible one that says
    // something else.
    for (const char *name : {"txtPWDNotMatch", "txtPWDNotMatchEnglish"}) {
        auto *label = dynamic_cast<CLabelUI *>(pm.FindControl(name));
        if (label && label->IsVisible() && label->GetText() == text) {
            // Visible only when every container above it is too.
            for (CControlUI *c = label->GetParent(); c; c = c->GetParent())
                if (!c->IsVisible())
                    return nullptr;
            return label;
        }
    }
    return nullptr;
}

struct Entry {
    const char *fresh, *again;
    int message;
};
// Each pair isolates one rule: "ab" matches its repeat, so only its length is wrong, and the last
// pair differs in its final character alone.
const Entry kEntries[] = {
    {"", "x", kMsgPasswordEmpty},
    {"ab", "ab", kMsgPasswordTooShort},
    {"abcdefgh", "abcdefgX", kMsgPasswordMismatch},
};

class PasswordWindow : public ::testing::TestWithParam<LANGID> {
  protected:
    // For example "password-create-zh"; window and language are both in the name, so no run
    // overwrites another's picture.
    static std::string ShotName(const char *window) {
        return std::string("password-") + window + (GetParam() == kLangChinese ? "-zh" : "-en");
    }
    // The idle handler refers to locals of CheckMessages and must not outlive them; the language
    // would otherwise carry over into the next test.
    void TearDown() override {
        g_host->SetIdleHandler(nullptr);
        SetThreadUILanguage(kLangEnglish);
    }

    // Opens a window with `show`, types each entry into its two fields
    // (named newField and againField) and checks the message's label.
    void CheckMessages(const char *newField, const char *againField, const std::string &shot,
                       const std::function<UINT()> &show) {
        bool done = false;
        g_host->SetIdleHandler([&] {
            if (done)
                return false;
            for (HWND h : ListWindows()) {
                auto *wnd = dynamic_cast<vui::CPasswordFormWnd *>(GetWindowObject(h));
                if (!wnd || !IsWindowVisible(h))
                    continue;
                // Set before any input, so that a nested idle call returns at once instead of
                // typing over this one.
                done = true;
                CPaintManager &pm = wnd->GetPaintManager();
                for (const Entry &e : kEntries) {
                    for (auto [field, text] :
                         {std::pair{newField, e.fresh}, {againField, e.again}}) {
                        CControlUI *edit = pm.FindControl(field);
                        // Drops what the entry before left; the layout then brings the position up
                        // to date for the click.
                        edit->SetText("");
                        pm.LayoutIfNeeded();
                        g_host->Click(h, CentreOf(edit->GetPos()));
                        g_host->TypeText(h, text);
                    }
                    pm.LayoutIfNeeded();
                    const std::string message = LoadUiString(e.message);
                    CLabelUI *label = LabelShowing(pm, message);
                    if (!label) {
                        ADD_FAILURE() << "no label shows \"" << message << "\"";
                        // Goes on rather than leaving the handler, so that Cancel is still pressed
                        // below.
                        continue;
                    }
                    EXPECT_GE(label->GetPos().Width(), label->MeasureText(0).cx) << message;
                    EXPECT_GE(label->GetPos().Height(), label->MeasureText(0).cy) << message;
                }
                // What a user sees last, kept beside the test to be looked at.
                g_host->RenderToPng(h, shot + ".png");
                return g_host->Click(h, CentreOf(pm.FindControl("btnCancel")->GetPos()));
            }
            return false;
        });
        EXPECT_EQ(show(), 2u); // Cancel
        // Without this, a Show that returned 2 with no window found would pass unchecked.
        EXPECT_TRUE(done);
    }
};

TEST_P(PasswordWindow, CreateShowsEachMessageWhole) {
    SetThreadUILanguage(GetParam());
    vui::CCreatePwdWnd wnd;
    CheckMessages("edtPwd", "edtConfirmPwd", ShotName("create"), [&] { return wnd.Show(nullptr); });
}

TEST_P(PasswordWindow, ChangeShowsEachMessageWhole) {
    SetThreadUILanguage(GetParam());
    // Declared before the window that takes it by reference, so it is destroyed after it.
    vui::CMainWnd main(vui::MainOptions{"/tmp", "/tmp"});
    vui::CChangePwdWnd wnd(main);
    CheckMessages("edtNewPwd", "edtNewPwdAgain", ShotName("change"),
                  [&] { return wnd.Show(nullptr); });
}

INSTANTIATE_TEST_SUITE_P(Languages, PasswordWindow, ::testing::Values(kLangEnglish, kLangChinese),
                         [](const auto &info) {
                             // Makes test names end in "/Chinese" or "/English" instead of an
                             // index.
                             return info.param == kLangChinese ? "Chinese" : "English";
                         });

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    SetThreadUILanguage(kLangEnglish);
    g_host = &HeadlessHost::Install();
    return RUN_ALL_TESTS();
}
