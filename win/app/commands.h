// The main window's commands: one row each, saying what the item shows,
// when it is enabled, which key runs it and what its message checks on
// arrival; the menus that hold them. No windows here: the window binds a
// handler to each row (win/ui/main_commands.cpp) and looks rows up.
#ifndef WIN_APP_COMMANDS_H
#define WIN_APP_COMMANDS_H

#include <cstdint>
#include <span>
#include <vector>

#include "win/app/key_routing.h"

namespace winapp {

// Command types: the ids of the menus' items.
enum CommandType : int {
    kCmdNewFolder = 2,
    kCmdAddFiles = 3,
    kCmdSaveTo = 4,
    kCmdLock = 5,
    kCmdQuit = 6,
    kCmdCopy = 12,
    kCmdCut = 13,
    kCmdPaste = 14,
    kCmdRenameVault = 15,
    kCmdDeleteVault = 16,
    kCmdMoveTo = 17,
    kCmdSelectAll = 18,
    kCmdViewDetails = 22, // the three views in the order of the list's view modes
    kCmdViewList = 23,
    kCmdViewIcons = 24,
    kCmdChangePassword = 32,
    kCmdBackup = 33,
    kCmdRestore = 34,
    kCmdFormat = 35,
    kCmdBackupLocations = 36,
    kCmdAbout = 42,
    kCmdRenameComputer = 52,
    kCmdDeleteComputer = 53,
};

// Command messages posted to the main window (WM_USER based): a command
// that opens a window runs from its message, after the event that chose it.
enum CommandMessage : unsigned {
    MsgCmdRestore = 1045,         // Tools > Restore: the restore wizard
    MsgCmdFormat = 1046,          // Tools > Format: the question, then the format
    MsgCmdBackupLocations = 1048, // Tools > Backup Locations: its window
    MsgCmdAbout = 1049,           // Help > About: the about window
    MsgCmdChangePassword = 1050,  // Tools > Change Password: its window
    MsgCmdNewFolder = 1074,       // a folder made in the vault folder shown
    MsgCmdRenameVault = 1075,     // the vault item selected renamed
    MsgCmdBackup = 1076,          // Tools > Backup: the backup job
    MsgCmdDeleteVault = 1077,     // the vault items selected deleted (after a question)
    MsgCmdDeleteComputer = 1078,  // the computer items selected deleted (after a question)
    MsgCmdPaste = 1079,           // the clipboard pasted into the vault folder shown
    MsgCmdAddFiles = 1080,        // computer items chosen and added to the vault folder shown
    MsgCmdSaveTo = 1081,          // the vault items selected saved to a computer folder chosen
    MsgCmdRenameComputer = 1082,  // the computer item selected renamed
    MsgCmdMoveTo = 1083,          // the vault items selected moved to a vault folder chosen
};

// What the enabling rule looks at.
struct MenuState {
    int page = 1;                  // 0 agreement, 1 login, 2 operate
    bool homeView = true;          // the vault pane shows its home view
    int vaultSelection = 0;        // selected items in the vault pane
    bool clipboardFiles = false;   // the desktop clipboard holds files
    bool clipboardVault = false;   // the program's own items, or an internal copy/cut
    bool paneAcceptsPaste = false; // the vault pane can take a paste now
};
using EnablingRule = bool (*)(const MenuState &);

// What a command message checks when it arrives, before its handler runs
// (a key or a toolbar button posts it without asking the rule first).
enum Arrival : unsigned {
    kArrivalPlain = 0,
    kArrivalChecksRule = 1u << 0,   // the enabling rule, asked again
    kArrivalNoRunningJob = 1u << 1, // refused with 807 while a job runs, before any chooser opens
};

struct Command {
    int type;
    int textId;
    int icon;      // "%d.png" when enabled, icon + 20 when disabled; 0: none
    unsigned post; // the message it runs from; 0: it runs at once
    EnablingRule enabled;
    KeyBinding key;   // on the operate page; key 0: none
    unsigned arrival; // Arrival flags of its message
};

// Every command, in the order of the types.
std::span<const Command> Commands();
// The command of a menu item type; nullptr for an unknown type.
const Command *FindCommand(int type);
// The command that runs from message msg; nullptr for any other message.
const Command *FindCommandOfMessage(unsigned msg);

// A menu: its items in order (0 marks a separator) and its size.
struct MenuDef {
    int key;
    std::vector<int> items;
    int widthEnglish, widthChinese, height;
};
const MenuDef *FindMenu(int key);
constexpr int kMenuFile = 1, kMenuEdit = 11, kMenuView = 21, kMenuTools = 31, kMenuHelp = 41,
              kMenuVaultPane = 50, kMenuComputerPane = 51;

bool IsCommandEnabled(int type, const MenuState &s);

} // namespace winapp

#endif
