// The main window's commands: what each menu item says and does, the menus
// that hold them, and when each is enabled. No windows here: the window
// asks these tables and carries the operation out.
#ifndef WIN_APP_COMMANDS_H
#define WIN_APP_COMMANDS_H

#include <cstdint>
#include <vector>

namespace winapp {

// Command messages posted to the main window (WM_USER based).
enum CommandMessage : unsigned {
    MsgCmdRestore = 1045,
    MsgCmdFormat = 1046,
    MsgCmdBackupLocations = 1048,
    MsgCmdAbout = 1049,
    MsgCmdChangePassword = 1050,
    MsgCmdNewFolder = 1074,
    MsgCmdRenameVault = 1075,
    MsgCmdBackup = 1076,
    MsgCmdDeleteVault = 1077,
    MsgCmdDeleteComputer = 1078,
    MsgCmdPaste = 1079,
    MsgCmdAddFiles = 1080,
    MsgCmdSaveTo = 1081,
    MsgCmdRenameComputer = 1082,
    MsgCmdMoveTo = 1083,
};

// What a command does when chosen: post a command message, or act at once.
enum class DirectAction {
    None,        // posts its message
    Lock,        // 5
    Quit,        // 6
    Copy,        // 12
    Cut,         // 13
    SelectAll,   // 18
    ViewDetails, // 22
    ViewList,    // 23
    ViewIcons,   // 24
    Backup,      // 33: looks at the backup settings, then posts MsgCmdBackup
};

struct Command {
    int type;
    int textId;
    int icon;      // "%d.png" when enabled, icon + 20 when disabled; 0: none
    unsigned post; // the message posted, or 0
    DirectAction direct;
};

// The command of a menu item type; nullptr for an unknown type.
const Command *FindCommand(int type);

// A menu: its items in order (0 marks a separator) and its size.
struct MenuDef {
    int key;
    std::vector<int> items;
    int widthEnglish, widthChinese, height;
};
const MenuDef *FindMenu(int key);
constexpr int kMenuFile = 1, kMenuEdit = 11, kMenuView = 21, kMenuTools = 31, kMenuHelp = 41,
              kMenuVaultPane = 50, kMenuComputerPane = 51;

// What the enabling rule looks at.
struct MenuState {
    int page = 1;                  // 0 agreement, 1 login, 2 operate
    bool homeView = true;          // the vault pane shows its home view
    int vaultSelection = 0;        // selected items in the vault pane
    bool clipboardFiles = false;   // the desktop clipboard holds files
    bool clipboardVault = false;   // the program's own items, or an internal copy/cut
    bool paneAcceptsPaste = false; // the vault pane can take a paste now
};
bool IsCommandEnabled(int type, const MenuState &s);

} // namespace winapp

#endif
