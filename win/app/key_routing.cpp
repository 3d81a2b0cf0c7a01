/*
 * Decides one key press in a fixed order: plain Enter, then the page, then the first command row
 * that fits.
 */
#include "key_routing.h"

#include "commands.h"

namespace winapp {

KeyDecision RouteKey(const KeyInput &in) {
    const bool plain = !in.ctrl && !in.shift && !in.alt;
    const bool ctrlOnly = in.ctrl && !in.shift && !in.alt;
    if (in.key == kKeyEnter && plain) {
        if (in.page == 1)
            return {KeyAction::Login, true};
        return {KeyAction::None, true}; // Enter never closes the window
    }
    if (in.page != 2)
        return {};
    const KeyPane focused = in.vaultPaneFocused ? KeyPane::Vault : KeyPane::Computer;
    for (const Command &c : Commands()) {
        const KeyBinding &k = c.key;
        // Ctrl+Shift+C matches no row, since both ctrlOnly and plain are false.
        if (k.key == 0 || k.key != in.key || !(k.ctrl ? ctrlOnly : plain))
            continue;
        if (k.pane != KeyPane::Any && k.pane != focused)
            continue;
        // Returning here ends the search unconsumed, so the key reaches the field.
        if (k.fieldsOwnIt && in.focusTakesText)
            return {};
        return {k.action, k.consumed, c.type};
    }
    return {};
}

} // namespace winapp
