#include "commands.h"

namespace winapp {

namespace {

constexpr Command kCommands[] = {
    {2, 1101, 1, MsgCmdNewFolder, DirectAction::None},
    {3, 1102, 2, MsgCmdAddFiles, DirectAction::None},
    {4, 1103, 3, MsgCmdSaveTo, DirectAction::None},
    {5, 1104, 4, 0, DirectAction::Lock},
    {6, 1105, 5, 0, DirectAction::Quit},
    {12, 1201, 6, 0, DirectAction::Copy},
    {13, 1202, 7, 0, DirectAction::Cut},
    {14, 1203, 8, MsgCmdPaste, DirectAction::None},
    {15, 1204, 9, MsgCmdRenameVault, DirectAction::None},
    {16, 1205, 10, MsgCmdDeleteVault, DirectAction::None},
    {17, 1206, 11, MsgCmdMoveTo, DirectAction::None},
    {18, 1207, 12, 0, DirectAction::SelectAll},
    {22, 1301, 0, 0, DirectAction::ViewDetails},
    {23, 1302, 0, 0, DirectAction::ViewList},
    {24, 1303, 0, 0, DirectAction::ViewIcons},
    {32, 1401, 114, MsgCmdChangePassword, DirectAction::None},
    {33, 1402, 115, 0, DirectAction::Backup},
    {34, 1403, 116, MsgCmdRestore, DirectAction::None},
    {35, 1404, 117, MsgCmdFormat, DirectAction::None},
    {36, 1405, 118, MsgCmdBackupLocations, DirectAction::None},
    {42, 1501, 20, MsgCmdAbout, DirectAction::None},
    {52, 1204, 9, MsgCmdRenameComputer, DirectAction::None},
    {53, 1205, 10, MsgCmdDeleteComputer, DirectAction::None},
};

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

const Command *FindCommand(int type) {
    for (const Command &c : kCommands)
        if (c.type == type)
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
    if (type == 6 || type == 42)
        return true; // Quit and About, always
    if (s.page == 1)
        return false; // the login page: nothing else
    const bool operate = s.page == 2;
    const bool inFolder = operate && !s.homeView;
    switch (type) {
    case 2:
    case 3:
    case 18:
    case 22:
    case 23:
    case 24:
        return inFolder;
    case 4:
    case 12:
    case 13:
    case 16:
    case 17:
        return inFolder && s.vaultSelection > 0;
    case 15:
        return inFolder && s.vaultSelection == 1;
    case 14:
        if (!inFolder)
            return false;
        if (s.clipboardFiles)
            return true;
        return s.clipboardVault && s.paneAcceptsPaste;
    case 5:
    case 32:
    case 33:
    case 34:
    case 36:
        return operate;
    case 35:
    case 52:
    case 53:
        return true; // every page but the login page
    default:
        return false;
    }
}

} // namespace winapp
