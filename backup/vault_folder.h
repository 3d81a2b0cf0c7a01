// The vault folder of a drive as one whole, on the computer side: its
// path, the names beside it that backup, restore and format use while they
// run, and the steps they share. The storage core is not involved: these
// operations never look inside the vault.
#ifndef BACKUP_VAULT_FOLDER_H
#define BACKUP_VAULT_FOLDER_H

#include <string>
#include <vector>

namespace backup {

// How backup, restore or format ended. Failed and Cancelled changed
// nothing the user had before.
struct FolderOutcome {
    enum Kind { Done, Nothing, Failed, Cancelled } kind = Failed;
    int error = 0;      // Failed: errno of the step that failed
    std::string result; // Done: the folder made (a backup's slot)
    // Done or Nothing: folders of ours that could not be deleted afterwards
    // (this operation's or an earlier one's); the next one tries again.
    std::vector<std::string> leftovers;
};

// folder + "/" + name, without doubling a "/" that folder ends in.
std::string JoinFolder(const std::string &folder, const std::string &name);

// drive + "/" + the vault folder's name.
std::string VaultFolderOf(const std::string &drive);

// The vault's root index, directly in the vault folder: what makes a
// folder a vault at all.
constexpr const char *kRootIndexName = "index";

// Whether folder (a vault folder, or a copy of one under any name) holds a
// root index as a regular file. A folder without one is no vault, and must
// never replace one.
bool HoldsRootIndex(const std::string &folder);

// A path beside path that nothing occupies yet: path + suffix, then
// path + suffix + "-2", "-3", ... (lstat, so a dangling link occupies).
std::string UnusedPathBeside(const std::string &path, const std::string &suffix);

// Removes whatever is at path: a folder with everything in it, a file or a
// link as itself (a link is never followed, at path or below it). 0 when
// nothing is left there, ENOENT included; -1 with errno otherwise.
int RemoveLeftover(const std::string &path);

// Flushes a folder's entries (after renames in it) to its drive.
int FlushFolder(const std::string &path);

// The vault's writer lock, taken on a folder by the program itself while
// the storage core is unmounted: the same advisory lock the core takes, so
// no other program starts on the vault while it is set aside or replaced.
// Released when destroyed.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock();
    // Opens the folder (not a link) now, before the core lets go of it.
    int Open(const std::string &folder);
    // Takes the lock without waiting: -1 with EWOULDBLOCK when another
    // program got it first.
    int Take();
    void Release();

  private:
    int fd_ = -1;
};

} // namespace backup

#endif
