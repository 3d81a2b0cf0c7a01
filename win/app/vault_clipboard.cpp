#include "vault_clipboard.h"

#include <algorithm>
#include <charconv>

#include "app/side.h"

using namespace app;
using namespace os;

namespace winapp {

std::string VaultItemsContent(const std::string &token, uint64_t generation) {
    return token + " " + std::to_string(generation);
}

std::optional<uint64_t> OwnVaultItems(std::string_view content, const std::string &token) {
    // The size test ensures that a blank and at least one more character follow the token, so the
    // index is in range. An empty token owns nothing.
    if (token.empty() || content.size() <= token.size() + 1 ||
        content.substr(0, token.size()) != token || content[token.size()] != ' ')
        return std::nullopt;
    std::string_view number = content.substr(token.size() + 1);
    uint64_t generation = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), generation);
    // The whole rest must be one number that fits: "12x" and an overflowing value are both
    // refused.
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return generation;
}

void VaultClipboard::Put(std::vector<std::string> vaultPaths, ClipMode mode) {
    items_ = std::move(vaultPaths);
    mode_ = mode;
    ++generation_;
}

// The generation is left as it is, so the next Put gets a number that no earlier offer carried.
void VaultClipboard::Clear() {
    items_.clear();
    mode_ = kClipNone;
}

ClipboardView ViewClipboard(const std::vector<std::string> &targets, const ReadTarget &read,
                            const std::string &token, const VaultClipboard &clip) {
    ClipboardView view;
    if (std::find(targets.begin(), targets.end(), kVaultItemsTarget) != targets.end()) {
        std::optional<std::string> content = read(kVaultItemsTarget);
        std::optional<uint64_t> generation =
            content ? OwnVaultItems(*content, token) : std::nullopt;
        if (generation) {
            // An offer of an earlier generation is this program's too, but
            // its items are no longer kept.
            view.ownItems = *generation == clip.Generation() && clip.Holds();
            // Returning here even for an outdated offer keeps the file targets of the program's
            // own offer from being taken for another program's files.
            return view;
        }
    }
    view.desktopFiles = OffersDesktopFiles(targets);
    return view;
}

void SetPasteState(MenuState &state, const ClipboardView &view, const VaultClipboard &clip) {
    state.clipboardFiles = view.desktopFiles;
    state.clipboardVault = view.ownItems || clip.Mode() != kClipNone;
    state.paneAcceptsPaste = clip.Holds();
}

PasteSource ChoosePaste(const ClipboardView &view, const VaultClipboard &clip) {
    if (view.ownItems)
        return PasteSource::Vault;
    if (view.desktopFiles)
        return PasteSource::Desktop;
    // Items kept here still paste when the clipboard offers neither the program's current items
    // nor files.
    return clip.Holds() ? PasteSource::Vault : PasteSource::None;
}

TransferPlan PlanDesktopPaste(const DesktopFiles &files, const std::string &vaultFolder) {
    TransferPlan plan;
    std::vector<std::string> sources;
    for (const std::string &path : files.paths)
        (SideExists({path, true}) ? sources : plan.leftOut).push_back(path);
    if (!sources.empty())
        plan.job = MakeTransferJob(std::move(sources), true, vaultFolder, false,
                                   files.cut ? kModeMove : kModeCopy);
    return plan;
}

TransferPlan PlanVaultPaste(const VaultClipboard &clip, const std::string &vaultFolder) {
    TransferPlan plan;
    // clip is only read, so a cut stays kept until Clear is called.
    if (clip.Holds())
        plan.job = MakeTransferJob(clip.Items(), false, vaultFolder, false,
                                   clip.Mode() == kClipCut ? kModeMove : kModeCopy);
    return plan;
}

} // namespace winapp
