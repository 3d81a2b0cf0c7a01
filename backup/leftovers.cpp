/*
 * Lists a folder, splits each name back into a stem and a known suffix, and accepts only real
 * folders whose stem is a slot name or the vault's name. The finders return paths and delete
 * nothing, so a caller can collect before its rename and hand the list to RemoveLeftovers
 * afterwards. Nothing is cached: whether a ".replaced" or ".previous" folder counts depends on
 * what exists beside it at the moment of the call.
 */
#include "leftovers.h"

#include <sys/stat.h>

#include <string_view>

#include "backup_slots.h"
#include "fs/fs_format.h"
#include "platform/os/host.h"
#include "vault_folder.h"

namespace backup {

namespace {

bool IsRealFolder(const std::string &path) {
    struct stat st;
    return os_host.lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "-<k>": the number UnusedPathBeside adds when a name is taken (2, 3, ...).
bool IsTakenNameNumber(std::string_view text) {
    // "-2" and "-17" pass; "-1", "-02" and a bare "-" do not.
    return text.size() > 1 && text[0] == '-' && text[1] != '0' && ParseCount(text.substr(1)) >= 2;
}

// The stem of "<stem><suffix>" (or "<stem><suffix>-<k>" when numbered), or
// "" for any other name.
std::string StemBefore(std::string_view name, std::string_view suffix, bool numbered) {
    // The last occurrence counts, so "a.replaced.replaced" has the stem "a.replaced". A name that
    // is only the suffix has no stem and is refused.
    size_t at = name.rfind(suffix);
    if (at == std::string_view::npos || at == 0)
        return {};
    std::string_view rest = name.substr(at + suffix.size());
    if (!rest.empty() && !(numbered && IsTakenNameNumber(rest)))
        return {};
    return std::string(name.substr(0, at));
}

// The real folders in folder whose names isLeftover accepts.
template <typename IsLeftover>
std::vector<std::string> FindNamed(const std::string &folder, IsLeftover isLeftover) {
    std::vector<std::string> names, found;
    // A folder that cannot be listed gives the same empty result as one without leftovers.
    if (os_host.list_dir(folder.c_str(), &names) < 0)
        return found;
    for (const std::string &name : names) {
        std::string path = JoinFolder(folder, name);
        if (isLeftover(name) && IsRealFolder(path))
            found.push_back(path);
    }
    return found;
}

} // namespace

void PutBackReplacedSlots(const std::string &base) {
    std::vector<std::string> names;
    if (os_host.list_dir(base.c_str(), &names) < 0)
        return;
    for (const std::string &name : names) {
        std::string slot = StemBefore(name, ".replaced", true);
        std::string path = JoinFolder(base, name);
        // "Backup_1.replaced" and "Backup_1.replaced-2" both go back to "Backup_1"; the first one
        // listed gets the name.
        if (ParseSlotName(slot) >= 0 && IsRealFolder(path))
            // Refused when the slot is there (it may be a link, or one put
            // back a moment ago): then nothing moves.
            os_host.rename_noreplace(path.c_str(), JoinFolder(base, slot).c_str());
    }
}

std::vector<std::string> FindSlotLeftovers(const std::string &base) {
    return FindNamed(base, [&base](const std::string &name) {
        if (ParseSlotName(StemBefore(name, ".incomplete", false)) >= 0)
            return true;
        std::string slot = StemBefore(name, ".replaced", true);
        return ParseSlotName(slot) >= 0 && IsRealFolder(JoinFolder(base, slot));
    });
}

std::vector<std::string> FindDriveLeftovers(const std::string &drive) {
    // Looked up once, before the listing, so that all names are judged against the same state.
    const bool vaultThere = IsRealFolder(VaultFolderOf(drive));
    return FindNamed(drive, [vaultThere](const std::string &name) {
        if (StemBefore(name, ".erasing", true) == FS_VAULT_DIR_NAME)
            return true;
        return vaultThere && (StemBefore(name, ".previous", true) == FS_VAULT_DIR_NAME ||
                              StemBefore(name, ".restoring", false) == FS_VAULT_DIR_NAME);
    });
}

std::vector<std::string> FoldersBesideVault(const std::string &drive, const std::string &suffix,
                                            bool numbered) {
    return FindNamed(drive, [&](const std::string &name) {
        return StemBefore(name, suffix, numbered) == FS_VAULT_DIR_NAME;
    });
}

std::vector<std::string> RemoveLeftovers(const std::vector<std::string> &paths) {
    std::vector<std::string> kept;
    for (const std::string &path : paths)
        if (RemoveLeftover(path) < 0)
            kept.push_back(path);
    return kept;
}

} // namespace backup
