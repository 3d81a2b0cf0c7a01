// Which keys the main window acts on, by page, before any control sees
// them: Enter on the login page, and on the operate page the keys of the
// command rows (commands.h). While a control that takes text has the
// focus, the keys a row marks as the field's own belong to that control.
#ifndef WIN_APP_KEY_ROUTING_H
#define WIN_APP_KEY_ROUTING_H

namespace winapp {

enum class KeyAction { None, Login, Copy, Cut, Paste, Rename, Delete, SelectAll, Lock };

// Virtual keys the rows name (letters are 'A'..'Z').
constexpr unsigned kKeyEnter = 0x0D, kKeyEscape = 0x1B, kKeyDelete = 0x2E, kKeyF2 = 0x71;

// Which pane must have the focus for a key to run a row.
enum class KeyPane { Any, Vault, Computer };

// A command row's key.
struct KeyBinding {
    unsigned key = 0;  // 0: the command has no key
    bool ctrl = false; // with Ctrl alone; else with no modifier
    KeyAction action = KeyAction::None;
    KeyPane pane = KeyPane::Any;
    bool consumed = false;    // the key goes no further
    bool fieldsOwnIt = false; // an edit field with the focus keeps it
};

struct KeyDecision {
    KeyAction action = KeyAction::None;
    bool consumed = false; // the key goes no further
    int command = 0;       // the command row it runs; 0: none
};

struct KeyInput {
    unsigned key = 0; // virtual key (letters as 'A'..'Z')
    bool ctrl = false, shift = false, alt = false;
    int page = 1;                  // 0 agreement, 1 login, 2 operate
    bool focusTakesText = false;   // an edit field has the focus
    bool vaultPaneFocused = false; // else the computer pane
};

KeyDecision RouteKey(const KeyInput &in);

} // namespace winapp

#endif
