// Messages the file lists and the select windows send to the window that
// owns them (WM_USER based; sent, so pointers in them stay valid).
#pragma once

#include "platform/ui/messages.h"

namespace vui {

enum PaneMessage : ui::UINT {
    MsgSetFocusPane = 1034,     // wParam: 1 the vault pane, 2 the computer pane
    MsgShowContextMenu = 1125,  // wParam: the menu key; lParam: const ui::Point * on the screen
    MsgDragStarted = 1126,      // wParam: the pane whose selection is dragged (1 vault, 2 computer)
    MsgVaultListChanged = 1134, // the vault list's rows or selection changed
    MsgVaultFolderChanged = 1135, // the vault list was listed again from the drive
    MsgCloseMenu = 1144,     // wParam: 0, or the menu window that asks to go (then only that one)
    MsgOpenVaultFile = 1145, // a vault file was double-clicked
    MsgSelectFileChanged = 1155, // wParam: const std::string * path; lParam: its name
    MsgSelectFileEntered = 1156, // the same, for a folder opened by a double click
};

constexpr int kPaneVault = 1, kPaneComputer = 2;

} // namespace vui
