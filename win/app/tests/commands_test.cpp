// The main window's command tables: menus, enabling, keys.
#include <gtest/gtest.h>

#include "win/app/commands.h"
#include "win/app/key_routing.h"

using namespace winapp;

// Checks the menu, enabling and key rules on plain values, with no window open. Commands are known
// by number: a menu lists numbers, FindCommand turns one into its row, and IsCommandEnabled judges
// it against a MenuState. Keys take a separate path, where RouteKey turns a KeyInput into an
// action and a flag that says whether the key is used up. The last test compares the command rows
// in pairs.
TEST(Commands, EveryMenuItemHasACommand) {
    for (int key : {kMenuFile, kMenuEdit, kMenuView, kMenuTools, kMenuHelp, kMenuVaultPane,
                    kMenuComputerPane}) {
        const MenuDef *m = FindMenu(key);
        ASSERT_NE(m, nullptr) << key;
        for (int type : m->items) {
            // A 0 in a menu's item list names no command, so it is passed over.
            if (type != 0) {
                EXPECT_NE(FindCommand(type), nullptr) << "menu " << key << " item " << type;
            }
        }
    }
    // A number without a row gives null, so callers have to check the result before they use it.
    EXPECT_EQ(FindCommand(7), nullptr);
    EXPECT_EQ(FindCommand(35)->post, MsgCmdFormat);
}

TEST(Commands, EnablingRule) {
    // The states build on each other by copying. one, two and pasteFiles are folder with a single
    // field changed, so a difference in their expected lists comes from that field. Selecting one
    // item adds 4, 12, 13, 15, 16 and 17; with two selected, 15 drops out again.
    MenuState login;
    login.page = 1;
    MenuState agreement;
    agreement.page = 0;
    MenuState home;
    home.page = 2;
    MenuState folder = home;
    folder.homeView = false;
    MenuState one = folder;
    one.vaultSelection = 1;
    MenuState two = folder;
    two.vaultSelection = 2;
    MenuState pasteFiles = folder;
    pasteFiles.clipboardFiles = true;
    MenuState pasteOwnRefused = folder;
    // Own vault items need the pane's consent as well: 14 stays off until paneAcceptsPaste is set,
    // while desktop files turn it on by themselves.
    pasteOwnRefused.clipboardVault = true;
    MenuState pasteOwn = pasteOwnRefused;
    pasteOwn.paneAcceptsPaste = true;

    struct {
        const char *state;
        const MenuState &s;
        std::vector<int> enabled;
    } cases[] = {
        {"login", login, {6, 42}},
        {"agreement", agreement, {6, 35, 42, 52, 53}},
        {"home view", home, {5, 6, 32, 33, 34, 35, 36, 42, 52, 53}},
        {"a folder", folder, {2, 3, 5, 6, 18, 22, 23, 24, 32, 33, 34, 35, 36, 42, 52, 53}},
        {"one selected", one, {2,  3,  4,  5,  6,  12, 13, 15, 16, 17, 18,
                               22, 23, 24, 32, 33, 34, 35, 36, 42, 52, 53}},
        {"two selected", two, {2,  3,  4,  5,  6,  12, 13, 16, 17, 18, 22,
                               23, 24, 32, 33, 34, 35, 36, 42, 52, 53}},
        {"desktop files",
         pasteFiles,
         {2, 3, 5, 6, 14, 18, 22, 23, 24, 32, 33, 34, 35, 36, 42, 52, 53}},
        {"own items refused",
         pasteOwnRefused,
         {2, 3, 5, 6, 18, 22, 23, 24, 32, 33, 34, 35, 36, 42, 52, 53}},
        {"own items", pasteOwn, {2, 3, 5, 6, 14, 18, 22, 23, 24, 32, 33, 34, 35, 36, 42, 52, 53}},
    };
    // got is collected in this order and compared as a vector, so the expected lists have to be
    // ascending too. A number missing here is not tested at all.
    const int all[] = {2,  3,  4,  5,  6,  12, 13, 14, 15, 16, 17, 18,
                       22, 23, 24, 32, 33, 34, 35, 36, 42, 52, 53};
    for (const auto &c : cases) {
        std::vector<int> got;
        for (int type : all)
            if (IsCommandEnabled(type, c.s))
                got.push_back(type);
        EXPECT_EQ(got, c.enabled) << c.state;
    }
}

TEST(Commands, KeyRouting) {
    constexpr unsigned Enter = 0x0D, Esc = 0x1B, Del = 0x2E, F2 = 0x71;
    // The fifth value is the page; the sixth, false when left out, is focusTakesText. With the
    // focus in a text field, Delete, Ctrl+V and Ctrl+A trigger no action and are passed on, but
    // Esc still locks. Enter is used up on all three pages, though it logs in on page 1 alone.
    struct {
        KeyInput in;
        KeyAction action;
        bool consumed;
    } cases[] = {
        {{Enter, false, false, false, 1}, KeyAction::Login, true},
        {{Enter, false, false, false, 2}, KeyAction::None, true},
        {{Enter, false, false, false, 0}, KeyAction::None, true},
        {{Esc, false, false, false, 2}, KeyAction::Lock, true},
        {{Esc, false, false, false, 1}, KeyAction::None, false},
        {{Esc, false, true, false, 2}, KeyAction::None, false},
        {{'C', true, false, false, 2}, KeyAction::Copy, false},
        {{'X', true, false, false, 2}, KeyAction::Cut, false},
        {{'V', true, false, false, 2}, KeyAction::Paste, false},
        {{'A', true, false, false, 2}, KeyAction::SelectAll, false},
        {{'A', true, true, false, 2}, KeyAction::None, false},
        {{'C', true, false, false, 1}, KeyAction::None, false},
        {{F2, false, false, false, 2}, KeyAction::Rename, false},
        {{Del, false, false, false, 2}, KeyAction::Delete, false},
        {{Del, false, false, false, 2, true}, KeyAction::None, false},
        {{'V', true, false, false, 2, true}, KeyAction::None, false},
        {{'A', true, false, false, 2, true}, KeyAction::None, false},
        {{Esc, false, false, false, 2, true}, KeyAction::Lock, true},
    };
    for (const auto &c : cases) {
        KeyDecision d = RouteKey(c.in);
        EXPECT_EQ(d.action, c.action)
            << c.in.key << " page " << c.in.page << " text " << c.in.focusTakesText;
        EXPECT_EQ(d.consumed, c.consumed) << c.in.key << " page " << c.in.page;
    }
}

// The rows themselves: a message runs one row, and a key (for the pane
// with the focus) one row, so a message or a key is never lost to the
// first of two rows.
TEST(Commands, RowsShareNoMessageAndNoKey) {
    // Two rows can meet when one focused pane would serve both: the panes are equal, or either row
    // says Any.
    auto panesMeet = [](KeyPane a, KeyPane b) {
        return a == KeyPane::Any || b == KeyPane::Any || a == b;
    };
    const auto rows = Commands();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_NE(rows[i].enabled, nullptr) << rows[i].type;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            const Command &a = rows[i], &b = rows[j];
            EXPECT_NE(a.type, b.type);
            // Rows with a post of 0 are exempt and may share it; the same goes for a key of 0
            // below.
            if (a.post != 0)
                EXPECT_NE(a.post, b.post) << a.type << " and " << b.type;
            if (a.key.key != 0)
                EXPECT_FALSE(a.key.key == b.key.key && a.key.ctrl == b.key.ctrl &&
                             panesMeet(a.key.pane, b.key.pane))
                    << a.type << " and " << b.type;
        }
    }
}
