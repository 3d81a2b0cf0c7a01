#include "key_routing.h"

namespace winapp {

namespace {
constexpr unsigned kEnter = 0x0D, kEscape = 0x1B, kDelete = 0x2E, kF2 = 0x71;
}

KeyDecision RouteKey(const KeyInput &in) {
    const bool plain = !in.ctrl && !in.shift && !in.alt;
    const bool ctrlOnly = in.ctrl && !in.shift && !in.alt;
    if (in.key == kEnter && plain) {
        if (in.page == 1)
            return {KeyAction::Login, true};
        return {KeyAction::None, true}; // Enter never closes the window
    }
    if (in.page != 2)
        return {};
    if (in.key == kEscape && plain)
        return {KeyAction::Lock, true};
    if (in.key == kF2 && plain)
        return {KeyAction::Rename, false};
    // The text field's own editing keys.
    if (in.focusTakesText &&
        ((in.key == kDelete && plain) ||
         (ctrlOnly && (in.key == 'A' || in.key == 'C' || in.key == 'X' || in.key == 'V'))))
        return {};
    if (in.key == kDelete && plain)
        return {KeyAction::Delete, false};
    if (ctrlOnly) {
        switch (in.key) {
        case 'C':
            return {KeyAction::Copy, false};
        case 'X':
            return {KeyAction::Cut, false};
        case 'V':
            return {KeyAction::Paste, false};
        case 'A':
            return {KeyAction::SelectAll, false};
        }
    }
    return {};
}

} // namespace winapp
