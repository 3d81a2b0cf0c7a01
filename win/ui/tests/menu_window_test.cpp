// The main window's menus on the headless host: at most one is open, and
// Escape (in either window), a press elsewhere in the main window, Lock and
// a modal window each close it. Every command row has its handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "win/app/commands.h"
#include "win/ui/main_wnd.h"
#include "win/ui/menu_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/tests/main_window_fixture.h"

using namespace ui;

namespace {

class MenuWindow : public MainWindowTest {
  protected:
    // The menu windows that exist.
    std::vector<HWND> Menus() const {
        std::vector<HWND> menus;
        for (HWND h : ListWindows())
            if (dynamic_cast<vui::CMenuWnd *>(GetWindowObject(h)))
                menus.push_back(h);
        return menus;
    }
    Point Centre(const char *name) {
        Pm().LayoutIfNeeded();
        return CentreOf(Pm().FindControl(name)->GetPos());
    }
    void ClickOn(const char *name) {
        g_host->Click(Hwnd(), Centre(name));
        Pump();
    }
    // True when `menu` hangs below the menu button `name`.
    bool MenuOfButton(HWND menu, const char *name) {
        Pm().LayoutIfNeeded();
        const Rect &r = Pm().FindControl(name)->GetPos();
        return GetWindowRect(menu).left == ClientToScreen(Hwnd(), {r.left, r.bottom}).x;
    }
};

// A row without a handler would be a menu item or key that does nothing.
TEST(MainWindowCommands, EveryCommandRowHasAHandler) {
    for (const winapp::Command &c : winapp::Commands())
        EXPECT_TRUE(vui::CMainWnd::HandlesCommand(c.type)) << "command " << c.type;
    EXPECT_FALSE(vui::CMainWnd::HandlesCommand(0)); // a menu's separator
}

TEST_F(MenuWindow, OpeningAMenuClosesTheOneBefore) {
    ClickOn("btnFile");
    ASSERT_EQ(Menus().size(), 1u);
    ClickOn("btnEdit");
    ASSERT_EQ(Menus().size(), 1u);
    EXPECT_TRUE(MenuOfButton(Menus()[0], "btnEdit"));
    // The pointer moving onto another menu button while a menu is open.
    g_host->MouseMove(Hwnd(), Centre("btnLook"));
    Pump();
    ASSERT_EQ(Menus().size(), 1u);
    EXPECT_TRUE(MenuOfButton(Menus()[0], "btnLook"));

    // A quick click on another button lands while the first menu is still
    // being made (asking the clipboard runs the desktop's events): the
    // later menu is the one that opens, and the earlier never shows.
    g_host->KeyPress(Hwnd(), VK_ESCAPE);
    ASSERT_TRUE(Menus().empty());
    g_host->whileClipboardAsked = [this] { g_host->Click(Hwnd(), Centre("btnHelp")); };
    ClickOn("btnFile");
    ASSERT_EQ(Menus().size(), 1u);
    EXPECT_TRUE(MenuOfButton(Menus()[0], "btnHelp"));
}

TEST_F(MenuWindow, EscapeAPressElsewhereLockAndModalWindowsCloseTheMenu) {
    struct {
        const char *what;
        std::function<void()> act;
        int pageAfter;
    } const cases[] = {
        {"Escape in the main window", [this] { g_host->KeyPress(Hwnd(), VK_ESCAPE); },
         vui::kPageOperate},
        {"Escape in the menu", [this] { g_host->KeyPress(Menus()[0], VK_ESCAPE); },
         vui::kPageOperate},
        {"a press on the search field", [this] { ClickOn("edtSearch"); }, vui::kPageOperate},
        {"a press on the vault list's empty space",
         [this] {
             const Rect &body = vault_->GetList()->GetPos();
             g_host->Click(Hwnd(), {body.left + 40, body.bottom - 5});
         },
         vui::kPageOperate},
        {"a message window", [this] { vui::ShowMessageWarningId(wnd_.get(), 807); },
         vui::kPageOperate},
        {"Lock", [this] { wnd_->Lock(); }, vui::kPageLogin},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(wnd_->CurrentPage(), vui::kPageOperate) << "Lock comes last";
        ClickOn("btnFile");
        ASSERT_EQ(Menus().size(), 1u);
        // A modal window answered while the menu is still there would show under it.
        size_t menusUnderModal = 0;
        g_host->SetIdleHandler([&] {
            menusUnderModal = std::max(menusUnderModal, Menus().size());
            return AnswerMessages();
        });
        c.act();
        Pump();
        EXPECT_TRUE(Menus().empty());
        EXPECT_EQ(menusUnderModal, 0u);
        EXPECT_EQ(wnd_->CurrentPage(), c.pageAfter);
    }
}

} // namespace
