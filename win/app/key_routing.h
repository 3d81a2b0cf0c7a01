// Which keys the main window acts on, by page, before any control sees
// them. While a control that takes text has the focus, Delete and the
// Ctrl+A/C/X/V combinations belong to that control alone.
#ifndef WIN_APP_KEY_ROUTING_H
#define WIN_APP_KEY_ROUTING_H

namespace winapp {

enum class KeyAction { None, Login, Copy, Cut, Paste, Rename, Delete, SelectAll, Lock };

struct KeyDecision {
    KeyAction action = KeyAction::None;
    bool consumed = false; // the key goes no further
};

struct KeyInput {
    unsigned key = 0; // virtual key (letters as 'A'..'Z')
    bool ctrl = false, shift = false, alt = false;
    int page = 1;                // 0 agreement, 1 login, 2 operate
    bool focusTakesText = false; // an edit field has the focus
};

KeyDecision RouteKey(const KeyInput &in);

} // namespace winapp

#endif
