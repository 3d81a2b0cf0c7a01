#include "commands.h"

namespace winapp {

namespace {

// ---- enabling rules -------------------------------------------------------
// The login page enables only Quit and About; the agreement page also what
// needs no login (format, the computer pane's items).

bool Always(const MenuState &) {
    return true;
}
bool NotOnLogin(const MenuState &s) {
    return s.page != 1;
}
bool OnOperatePage(const MenuState &s) {
    return s.page == 2;
}
bool InFolder(const MenuState &s) {
    return s.page == 2 && !s.homeView;
}
bool InFolderWithSelection(const MenuState &s) {
    return InFolder(s) && s.vaultSelection > 0;
}
bool InFolderOneSelected(const MenuState &s) {
    return InFolder(s) && s.vaultSelection == 1;
}
// Desktop files always paste; the program's own items only where the pane
// takes them (not into themselves).
bool CanPaste(const MenuState &s) {
    return InFolder(s) && (s.clipboardFiles || (s.clipboardVault && s.paneAcceptsPaste));
}

// ---- keys -----------------------------------------------------------------

constexpr KeyBinding kNoKey{};
// Ctrl and a letter; an edit field with the focus keeps it for itself.
constexpr KeyBinding CtrlKey(char letter, KeyAction action) {
    return {static_cast<unsigned>(letter), true, action, KeyPane::Any, false, true};
}
// A key alone, for the items of the pane that has the focus.
constexpr KeyBinding PaneKey(unsigned key, KeyAction action, KeyPane pane, bool fieldsOwnIt) {
    return {key, false, action, pane, false, fieldsOwnIt};
}
// Escape locks even from an edit field, and goes no further.
constexpr KeyBinding kEscapeLocks{kKeyEscape, false, KeyAction::Lock, KeyPane::Any, true, false};

// clang-format off
constexpr Command kCommands[] = {
    // type               text  icon message                enabled                key                                                     arrival
    {kCmdNewFolder,       1101, 1,   MsgCmdNewFolder,       InFolder,              kNoKey,                                                 kArrivalPlain},
    {kCmdAddFiles,        1102, 2,   MsgCmdAddFiles,        InFolder,              kNoKey,                                                 kArrivalNoRunningJob},
    {kCmdSaveTo,          1103, 3,   MsgCmdSaveTo,          InFolderWithSelection, kNoKey,                                                 kArrivalNoRunningJob},
    {kCmdLock,            1104, 4,   0,                     OnOperatePage,         kEscapeLocks,                                           kArrivalPlain},
    {kCmdQuit,            1105, 5,   0,                     Always,                kNoKey,                                                 kArrivalPlain},
    {kCmdCopy,            1201, 6,   0,                     InFolderWithSelection, CtrlKey('C', KeyAction::Copy),                          kArrivalPlain},
    {kCmdCut,             1202, 7,   0,                     InFolderWithSelection, CtrlKey('X', KeyAction::Cut),                           kArrivalPlain},
    // Its handler asks the clipboard afresh, then the rule.
    {kCmdPaste,           1203, 8,   MsgCmdPaste,           CanPaste,              CtrlKey('V', KeyAction::Paste),                         kArrivalPlain},
    {kCmdRenameVault,     1204, 9,   MsgCmdRenameVault,     InFolderOneSelected,   PaneKey(kKeyF2, KeyAction::Rename, KeyPane::Vault, false),    kArrivalPlain},
    {kCmdDeleteVault,     1205, 10,  MsgCmdDeleteVault,     InFolderWithSelection, PaneKey(kKeyDelete, KeyAction::Delete, KeyPane::Vault, true), kArrivalNoRunningJob},
    {kCmdMoveTo,          1206, 11,  MsgCmdMoveTo,          InFolderWithSelection, kNoKey,                                                 kArrivalNoRunningJob},
    {kCmdSelectAll,       1207, 12,  0,                     InFolder,              CtrlKey('A', KeyAction::SelectAll),                     kArrivalPlain},
    // The View menu marks the view in force in place of an icon.
    {kCmdViewDetails,     1301, 0,   0,                     InFolder,              kNoKey,                                                 kArrivalPlain},
    {kCmdViewList,        1302, 0,   0,                     InFolder,              kNoKey,                                                 kArrivalPlain},
    {kCmdViewIcons,       1303, 0,   0,                     InFolder,              kNoKey,                                                 kArrivalPlain},
    {kCmdChangePassword,  1401, 114, MsgCmdChangePassword,  OnOperatePage,         kNoKey,                                                 kArrivalChecksRule},
    // Its handler looks at the backup settings first.
    {kCmdBackup,          1402, 115, MsgCmdBackup,          OnOperatePage,         kNoKey,                                                 kArrivalChecksRule},
    {kCmdRestore,         1403, 116, MsgCmdRestore,         OnOperatePage,         kNoKey,                                                 kArrivalChecksRule},
    {kCmdFormat,          1404, 117, MsgCmdFormat,          NotOnLogin,            kNoKey,                                                 kArrivalChecksRule},
    {kCmdBackupLocations, 1405, 118, MsgCmdBackupLocations, OnOperatePage,         kNoKey,                                                 kArrivalChecksRule},
    {kCmdAbout,           1501, 20,  MsgCmdAbout,           Always,                kNoKey,                                                 kArrivalPlain},
    {kCmdRenameComputer,  1204, 9,   MsgCmdRenameComputer,  NotOnLogin,            PaneKey(kKeyF2, KeyAction::Rename, KeyPane::Computer, false),    kArrivalPlain},
    {kCmdDeleteComputer,  1205, 10,  MsgCmdDeleteComputer,  NotOnLogin,            PaneKey(kKeyDelete, KeyAction::Delete, KeyPane::Computer, true), kArrivalPlain},
};
// clang-format on

const MenuDef kMenus[] = {
    {kMenuFile, {2, 3, 0, 4, 5, 0, 6}, 155, 132, 152},
    {kMenuEdit, {12, 13, 14, 0, 15, 16, 17, 18}, 192, 192, 211},
    {kMenuView, {22, 23, 24}, 100, 68, 90},
    {kMenuTools, {32, 0, 33, 34, 35, 0, 36}, 150, 132, 152},
    {kMenuHelp, {42}, 140, 96, 30},
    {kMenuVaultPane, {12, 13, 14, 0, 15, 16, 17, 18, 0, 2, 3, 4}, 192, 192, 302},
    {kMenuComputerPane, {52, 53}, 96, 96, 60},
};

} // namespace

std::span<const Command> Commands() {
    return kCommands;
}

const Command *FindCommand(int type) {
    for (const Command &c : kCommands)
        if (c.type == type)
            return &c;
    return nullptr;
}

const Command *FindCommandOfMessage(unsigned msg) {
    for (const Command &c : kCommands)
        if (c.post != 0 && c.post == msg)
            return &c;
    return nullptr;
}

const MenuDef *FindMenu(int key) {
    for (const MenuDef &m : kMenus)
        if (m.key == key)
            return &m;
    return nullptr;
}

bool IsCommandEnabled(int type, const MenuState &s) {
    const Command *c = FindCommand(type);
    return c && c->enabled(s);
}

} // namespace winapp
