// Checked control lookups: Require<T> finds a control of the skin by name and
// type, a missing or wrongly typed control is reported with the skin file and
// the control's name, and a window whose skin lacks a control it needs does
// not open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"

namespace ui {
namespace {

using test::Host;
using test::RecordingWnd;

class UiRequire : public testing::Test {
  protected:
    void SetUp() override { window.Open(); }
    CPaintManager &Manager() { return window.GetPaintManager(); }
    RecordingWnd window; // testSkin.xml
};

TEST_F(UiRequire, FindsTheNamedControlAsTheTypeAsked) {
    CEditUI &edit = Manager().Require<CEditUI>("edtName");
    EXPECT_EQ(&edit, Manager().FindControl("edtName"));
    EXPECT_EQ(&Manager().Require<CComboUI>("cbLanguage"), Manager().FindControl("cbLanguage"));
    // A base class of the control's own class is its type as well.
    EXPECT_EQ(&Manager().Require<CLabelUI>("btnOK"), Manager().FindControl("btnOK"));
}

struct FailedLookup {
    const char *what;
    std::function<void(CPaintManager &)> require;
    const char *control;
    const char *message;
};

TEST_F(UiRequire, AMissingOrWronglyTypedControlNamesTheSkinFileAndTheControl) {
    const FailedLookup cases[] = {
        {"a name the skin lacks", [](CPaintManager &m) { m.Require<CButtonUI>("btnOk"); }, "btnOk",
         "no control named 'btnOk'"},
        {"an empty name", [](CPaintManager &m) { m.Require<CControlUI>(""); }, "",
         "no control named ''"},
        {"another kind of control", [](CPaintManager &m) { m.Require<CButtonUI>("txtTitle"); },
         "txtTitle", "control 'txtTitle' is a LabelUI, the window needs a ui::CButtonUI"},
        {"a sibling class", [](CPaintManager &m) { m.Require<CEditUI>("cbLanguage"); },
         "cbLanguage", "control 'cbLanguage' is a ComboUI, the window needs a ui::CEditUI"},
    };
    for (const FailedLookup &c : cases) {
        try {
            c.require(Manager());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SkinLookupError &e) {
            EXPECT_EQ(e.skinFile(), "testSkin.xml") << c.what;
            EXPECT_EQ(e.control(), c.control) << c.what;
            EXPECT_EQ(e.problem(), c.message) << c.what;
            EXPECT_EQ(std::string(e.what()), std::string("testSkin.xml: ") + c.message) << c.what;
        }
    }
}

// A dialog of childSkin.xml that needs the controls named in `needs`.
class NeedyDialog : public RecordingWnd {
  public:
    explicit NeedyDialog(std::vector<std::string> needs)
        : RecordingWnd("childSkin.xml"), needs_(std::move(needs)) {}
    UINT Run(CWindowWnd *opener) {
        return RunModal(opener, [this] {
            Initialise();
            for (const std::string &name : needs_)
                found.push_back(&paintManager.Require<CButtonUI>(name));
            setUpFinished = true;
        });
    }
    // The last button looked up cancels the dialog.
    void Notify(TNotify &msg) override {
        if (msg.type == notify::kClick && !found.empty() && msg.sender == found.back())
            Close(IDCANCEL);
        RecordingWnd::Notify(msg);
    }
    std::vector<CButtonUI *> found;
    bool setUpFinished = false;

  private:
    std::vector<std::string> needs_;
};

TEST_F(UiRequire, AWindowWhoseSkinLacksAControlReportsItAndDoesNotOpen) {
    NeedyDialog dialog({"btnOK", "btnApply", "btnCancel"});
    bool shown = false;
    Host().SetIdleHandler([&] {
        // Were the window shown, this closes it, so the test cannot hang.
        if (!dialog.GetHWND() || !IsWindowVisible(dialog.GetHWND()))
            return false;
        shown = true;
        dialog.Close(IDOK);
        return true;
    });
    UINT result = dialog.Run(&window);
    Host().SetIdleHandler(nullptr);

    EXPECT_EQ(result, kNoResult);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog.setUpFinished);
    EXPECT_EQ(dialog.found.size(), 1u) << "the look-ups stop at the first missing control";
    EXPECT_FALSE(IsWindow(dialog.GetHWND()));
    EXPECT_TRUE(IsWindowEnabled(window.GetHWND()));
    ASSERT_FALSE(dialog.SkinDiagnostics().empty());
    const Diagnostic &d = dialog.SkinDiagnostics().back();
    EXPECT_EQ(d.file, "childSkin.xml");
    EXPECT_EQ(d.message, "no control named 'btnApply'");
}

TEST_F(UiRequire, AWindowWithEveryControlItNeedsOpens) {
    NeedyDialog dialog({"btnOK", "btnCancel"});
    Host().SetIdleHandler([&] {
        if (!dialog.GetHWND() || !IsWindowVisible(dialog.GetHWND()))
            return false;
        Host().Click(dialog.GetHWND(), dialog.CentreOf("btnCancel"));
        return true;
    });
    UINT result = dialog.Run(&window);
    Host().SetIdleHandler(nullptr);
    EXPECT_EQ(result, IDCANCEL) << "the click reached the window";
    EXPECT_TRUE(dialog.setUpFinished);
    EXPECT_EQ(dialog.found.size(), 2u);
    EXPECT_TRUE(dialog.SkinDiagnostics().empty());
}

} // namespace
} // namespace ui
