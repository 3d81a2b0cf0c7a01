// The vault pane's copy, cut and paste (VaultPane's members): the
// program's own records for itself, file lists for other programs with
// decrypted copies made only when they ask, and other programs' files
// pasted as an add.
#include <algorithm>
#include <memory>

#include "mac/core/disk_file_manager.h"
#include "mac/core/paste_model.h"
#include "mac/ui/job_dialogs.h"
#include "mac/ui/ui_support.h"
#include "mac/ui/vault_exchange.h"
#include "mac/ui/vault_pane.h"
#include "platform/os/desktop_files.h"

namespace macui {

using mac::ProtectWrapperPtr;
using mac::XXDiskFileManager;

namespace {

enum ClipTarget : guint { kOwnRecords, kCopiedFiles, kUriList };

// One copy or cut on the clipboard, until another owner takes it.
struct ClipOffer {
    GtkWindow *parent = nullptr;
    std::vector<ProtectWrapperPtr> entries;
    bool cut = false;
    std::string drive;
    std::string key; // of its decrypted copies
    bool told = false;
};

GtkClipboard *Clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void ClipData(GtkClipboard *, GtkSelectionData *data, guint info, gpointer p) {
    auto *offer = static_cast<ClipOffer *>(p);
    std::string text;
    if (info == kOwnRecords) {
        text = mac::EncodeRecords(mac::RunToken(), offer->drive,
                                  mac::RecordsOf(offer->entries, !offer->cut));
    } else {
        // Another program asks: decrypted copies, a cut offered as a copy
        // (nothing leaves the vault for another program).
        bool made = false;
        std::vector<std::string> copies =
            OtherProgramCopies::Shared().CopiesFor(offer->key, offer->entries, &made);
        text = info == kCopiedFiles ? os::CopiedFilesOf(false, copies) : os::UriListOf(copies);
        if (made && !offer->told) {
            offer->told = true;
            GtkWindow *parent = offer->parent;
            bool all = copies.size() == offer->entries.size();
            std::string failed = all || offer->entries.empty()
                                     ? std::string()
                                     : offer->entries.front()->displayName();
            After(0, [parent, all, failed] {
                if (all) {
                    ShowReminder(parent, Reminder::Success, T("String_177"));
                    return;
                }
                std::string message = T("String_143");
                if (size_t at = message.find("%s"); at != std::string::npos)
                    message.replace(at, 2, failed);
                ShowReminder(parent, Reminder::Error, message);
            });
        }
    }
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar *>(text.data()),
                           static_cast<int>(text.size()));
}

void ClipCleared(GtkClipboard *, gpointer p) {
    delete static_cast<ClipOffer *>(p);
}

std::optional<std::string> ContentOf(GtkClipboard *clipboard, const std::string &target) {
    GtkSelectionData *data =
        gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target.c_str(), FALSE));
    if (!data)
        return std::nullopt;
    const guchar *bytes = gtk_selection_data_get_data(data);
    int length = gtk_selection_data_get_length(data);
    std::optional<std::string> text;
    if (bytes && length >= 0)
        text = std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(length));
    gtk_selection_data_free(data);
    return text;
}

std::vector<std::string> TargetNames(GdkAtom *atoms, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        gchar *name = gdk_atom_name(atoms[i]);
        names.emplace_back(name);
        g_free(name);
    }
    return names;
}

} // namespace

void VaultPane::CopyOrCut(bool cut) {
    std::vector<ProtectWrapperPtr> selected = model_.selectedFiles();
    if (mac::RecordsOf(selected, true).empty()) {
        ShowReminder(parent_, Reminder::Info, T("String_73"));
        return;
    }
    static const GtkTargetEntry targets[] = {
        {const_cast<char *>(mac::kProtectToProtect), GTK_TARGET_SAME_APP, kOwnRecords},
        {const_cast<char *>(os::kCopiedFilesTarget), 0, kCopiedFiles},
        {const_cast<char *>(os::kUriListTarget), 0, kUriList},
    };
    static unsigned generation = 0;
    auto *offer = new ClipOffer{parent_, selected, cut,
                                XXDiskFileManager::shareDiskFileManager().currentDiskPath(),
                                "clip-" + std::to_string(++generation)};
    if (!gtk_clipboard_set_with_data(Clipboard(), targets, G_N_ELEMENTS(targets), ClipData,
                                     ClipCleared, offer)) {
        delete offer;
        return;
    }
}

void VaultPane::copyAction() {
    CopyOrCut(false);
}

void VaultPane::cutAction() {
    CopyOrCut(true);
}

void VaultPane::pasteAction() {
    ProtectWrapperPtr folder = model_.isEnterUSB() ? model_.currentProtectFileWrapper() : nullptr;
    if (!folder) {
        ShowReminder(parent_, Reminder::Info, T("String_88"));
        return;
    }
    GtkClipboard *clipboard = Clipboard();
    const std::string drive = XXDiskFileManager::shareDiskFileManager().currentDiskPath();
    if (std::optional<std::string> own = ContentOf(clipboard, mac::kProtectToProtect)) {
        auto records = mac::DecodeRecords(*own, mac::RunToken(), drive);
        if (records && !records->empty()) {
            std::vector<ProtectWrapperPtr> entries =
                mac::FindRecords(model_.rootProtectFileWrapper(), *records);
            const bool isCopy = records->front().isCopy;
            CopyOrMoveInto(entries, folder, isCopy,
                           [this, isCopy](const mac::XXDiskResultObjct &r) {
                               // A cut goes once: the clipboard is emptied.
                               if (!isCopy && r.isSuccess()) {
                                   gtk_clipboard_clear(Clipboard());
                                   SetPasteboard(false, false);
                               }
                           });
            return;
        }
    }
    GdkAtom *atoms = nullptr;
    int count = 0;
    if (!gtk_clipboard_wait_for_targets(clipboard, &atoms, &count))
        return;
    std::vector<std::string> targets = TargetNames(atoms, count);
    g_free(atoms);
    std::optional<os::DesktopFiles> files = os::ReadDesktopFiles(
        targets, [clipboard](const std::string &t) { return ContentOf(clipboard, t); });
    if (!files || files->paths.empty())
        return;
    // Files of another program are added; a cut there leaves them there.
    AddToVault(files->paths, folder);
}

void VaultPane::WatchClipboard() {
    g_signal_connect(Clipboard(), "owner-change",
                     G_CALLBACK(+[](GtkClipboard *, GdkEvent *, gpointer self) {
                         static_cast<VaultPane *>(self)->ClipboardChanged();
                     }),
                     this);
}

void VaultPane::ClipboardChanged() {
    // The answers come later: the pane may be gone by then.
    struct Ask {
        VaultPane *pane;
        std::weak_ptr<bool> alive;
        bool other = false;
    };
    auto *ask = new Ask{this, alive_};
    gtk_clipboard_request_targets(
        Clipboard(),
        +[](GtkClipboard *clipboard, GdkAtom *atoms, gint count, gpointer p) {
            auto *ask = static_cast<Ask *>(p);
            std::vector<std::string> targets = TargetNames(atoms, count);
            ask->other = os::OffersDesktopFiles(targets);
            bool own =
                std::find(targets.begin(), targets.end(), mac::kProtectToProtect) != targets.end();
            if (!own) {
                if (ask->alive.lock())
                    ask->pane->SetPasteboard(false, ask->other);
                delete ask;
                return;
            }
            gtk_clipboard_request_contents(
                clipboard, gdk_atom_intern(mac::kProtectToProtect, FALSE),
                +[](GtkClipboard *, GtkSelectionData *data, gpointer p) {
                    std::unique_ptr<Ask> ask(static_cast<Ask *>(p));
                    if (!ask->alive.lock())
                        return;
                    const guchar *bytes = gtk_selection_data_get_data(data);
                    int length = gtk_selection_data_get_length(data);
                    bool own = false;
                    if (bytes && length >= 0) {
                        auto records = mac::DecodeRecords(
                            std::string_view(reinterpret_cast<const char *>(bytes), length),
                            mac::RunToken(),
                            XXDiskFileManager::shareDiskFileManager().currentDiskPath());
                        own = records && !records->empty();
                    }
                    ask->pane->SetPasteboard(own, ask->other);
                },
                ask);
        },
        ask);
}

void VaultPane::ReleaseClipboard() {
    // Only an offer of this program is given up.
    gtk_clipboard_clear(Clipboard());
    OtherProgramCopies::Shared().Clear();
}

} // namespace macui
