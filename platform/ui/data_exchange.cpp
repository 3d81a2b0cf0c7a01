/*
 * Builds plain-text copy and paste for Host on its general clipboard calls, with one target list
 * serving both directions.
 */
#include "platform/ui/data_exchange.h"

#include "platform/ui/host.h"

namespace ui {

namespace {

// The names other programs ask plain text by, most specific first.
const std::vector<std::string> &TextTargets() {
    static const std::vector<std::string> targets = {"UTF8_STRING", "text/plain;charset=utf-8",
                                                     "text/plain", "TEXT"};
    return targets;
}

} // namespace

void Host::SetClipboardText(const std::string &text) {
    // The lambda holds its own copy of text, because rendering may happen long after this call
    // returns.
    OwnClipboard(0, {TextTargets(), [text](const std::string &) { return std::optional(text); }});
}

std::string Host::GetClipboardText() {
    for (const std::string &target : TextTargets())
        if (std::optional<std::string> text = ReadClipboard(target))
            return *text;
    return {};
}

} // namespace ui
