// The vault pane's copy, cut and paste. The clipboard never carries the
// vault's files: Copy and Cut keep the chosen vault paths here and offer
// the desktop a private target whose content is this running program's
// token (made at start from random bytes), so that only this program takes
// a paste or a drop of its own items as such; a file named like a marker
// cannot pass for one. File managers get decrypted copies only when they
// ask (export_staging.h).
//
// Paste takes the desktop's files when the clipboard holds them, else the
// items kept here. A paste of desktop files leaves this clipboard and its
// mode as they were.
#ifndef WIN_APP_VAULT_CLIPBOARD_H
#define WIN_APP_VAULT_CLIPBOARD_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_token.h"
#include "app/transfer_job.h"
#include "platform/os/desktop_files.h"
#include "win/app/commands.h"

namespace winapp {

// The target of the program's own items, on the clipboard and in drags.
inline constexpr char kVaultItemsTarget[] = "application/x-corvane-vaultline-items";

using app::MakeProgramToken;
// The private target's content for one offer of this program.
std::string VaultItemsContent(const std::string &token, uint64_t generation);
// The generation named by content when it carries token; nothing when the
// content is another program's (or another run's).
std::optional<uint64_t> OwnVaultItems(std::string_view content, const std::string &token);

// The internal clipboard: vault paths in list order and the mode.
enum ClipMode { kClipNone = -1, kClipCopy = 0, kClipCut = 1 };

class VaultClipboard {
  public:
    // Copy or cut: the items replace the earlier ones; each call is a new
    // generation (the staged export of an earlier one is not reused).
    void Put(std::vector<std::string> vaultPaths, ClipMode mode);
    // The offer is gone (another owner took the clipboard), or a cut was
    // pasted: nothing is kept.
    void Clear();
    ClipMode Mode() const { return mode_; }
    const std::vector<std::string> &Items() const { return items_; }
    uint64_t Generation() const { return generation_; }
    bool Holds() const { return mode_ != kClipNone && !items_.empty(); }

  private:
    std::vector<std::string> items_;
    ClipMode mode_ = kClipNone;
    uint64_t generation_ = 0;
};

// What the desktop's clipboard holds, as far as pasting goes.
struct ClipboardView {
    bool ownItems = false;     // this program's offer of its current generation
    bool desktopFiles = false; // another program's files (by the targets)
};
// Reads only the private target, which this program renders at once: the
// other targets of its own offer would start an export.
ClipboardView ViewClipboard(const std::vector<std::string> &targets, const os::ReadTarget &read,
                            const std::string &token, const VaultClipboard &clip);

// Fills the paste fields of the menus' enabling rule (commands.h).
void SetPasteState(MenuState &state, const ClipboardView &view, const VaultClipboard &clip);

enum class PasteSource { None, Desktop, Vault };
PasteSource ChoosePaste(const ClipboardView &view, const VaultClipboard &clip);

// A paste or drop planned: the job, and the files left out because they
// were no longer there. job is null when nothing is left to transfer.
struct TransferPlan {
    app::TransferJobPtr job;
    std::vector<std::string> leftOut;
};

// Desktop files into a vault folder: moved when they were cut (the engine
// deletes a source only once its copy is in the vault), else copied.
// Files that cannot be found are left out; the rest goes on.
TransferPlan PlanDesktopPaste(const os::DesktopFiles &files, const std::string &vaultFolder);
// The kept items into a vault folder: moved after a cut, else copied.
TransferPlan PlanVaultPaste(const VaultClipboard &clip, const std::string &vaultFolder);

} // namespace winapp

#endif
