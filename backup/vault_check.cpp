/*
 * Reaches a vault folder through a root the core can mount, logs in, runs the core's check and
 * turns the outcome into a VaultVerdict. Control goes from mount to login to key id to check, and
 * the first step that fails settles the verdict. The vault is unmounted before a temporary root is
 * removed. Finished verdicts are then compared without the core, from what they recorded.
 */
#include "vault_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fs/fs.h"
#include "fs/fs_format.h"
#include "vault_folder.h"

namespace backup {

namespace {

// Points at the caller's callbacks without owning them, so it must not outlive the
// CheckMountedVault call that builds it.
struct CheckContext {
    const VaultProblem *problem;
    const VaultCheckProgress *progress;
};

extern "C" void OnProblem(void *ctx, int kind, const char *item, const char *detail) {
    auto *c = static_cast<CheckContext *>(ctx);
    // Unused objects and leftover files are not damage: a write that was
    // cut off leaves them, and nothing stored is missing for them.
    if (kind != FS_CHECK_DAMAGED && kind != FS_CHECK_MISSING)
        return;
    // Calling an empty std::function throws, so this test is what makes the callback optional.
    if (*c->problem)
        (*c->problem)(item, detail);
}

extern "C" void OnProgress(void *ctx, uint64_t done, uint64_t total) {
    auto *c = static_cast<CheckContext *>(ctx);
    if (*c->progress)
        (*c->progress)(done, total);
}

// The drive root the core mounts for vaultFolder: its parent when it is
// named as a vault folder, else a temporary folder holding a link to it
// (removed by the destructor).
class MountRoot {
  public:
    explicit MountRoot(const std::string &vaultFolder) {
        size_t slash = vaultFolder.find_last_of('/');
        std::string name = slash == std::string::npos ? vaultFolder : vaultFolder.substr(slash + 1);
        if (name == FS_VAULT_DIR_NAME) {
            // A bare name gives ".". A vault folder directly under "/" leaves an empty prefix,
            // which must become "/" because an empty Root() means failure.
            root_ = slash == std::string::npos ? "." : vaultFolder.substr(0, slash);
            if (root_.empty())
                root_ = "/";
            return;
        }
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vault-check-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        // Set before the link is tried, so the destructor removes the folder even when symlink
        // fails and root_ stays empty.
        temporary_ = pattern;
        // A relative link target would be resolved from the temporary folder, not the working
        // directory, hence the absolute path.
        char *real = realpath(vaultFolder.c_str(), nullptr);
        std::string target = real ? real : vaultFolder;
        free(real);
        if (symlink(target.c_str(), VaultFolderOf(temporary_).c_str()) == 0)
            root_ = temporary_;
    }
    ~MountRoot() {
        if (temporary_.empty())
            return;
        unlink(VaultFolderOf(temporary_).c_str());
        rmdir(temporary_.c_str());
    }
    MountRoot(const MountRoot &) = delete;
    MountRoot &operator=(const MountRoot &) = delete;
    const std::string &Root() const { return root_; } // "" when none could be made

  private:
    std::string root_, temporary_;
};

VaultVerdict Examine(const char *password, const VaultProblem &problem,
                     const VaultCheckProgress &progress) {
    VaultVerdict v;
    if (fs_login(password) < 0) {
        // Kept before fs_diagnose_root, which may change errno. EACCES alone does not prove a
        // wrong password: with FS_ROOT_DAMAGED it becomes RootDamaged, as EBADF does under any
        // diagnosis.
        int err = errno;
        int diagnosis = fs_diagnose_root(password);
        if (err == EACCES && diagnosis != FS_ROOT_DAMAGED) {
            v.opening = VaultVerdict::WrongPassword;
        } else if (err == EACCES || err == EBADF || diagnosis == FS_ROOT_DAMAGED) {
            v.opening = VaultVerdict::RootDamaged;
        } else {
            v.error = err;
        }
        return v;
    }
    if (fs_key_id(v.keyId) < 0) {
        v.error = errno;
        return v;
    }
    int found = CheckMountedVault(problem, progress);
    if (found < 0) {
        v.error = errno;
        return v;
    }
    // Set only after the check has run to its end; an earlier failure keeps Unreadable, so
    // SameVault ignores a key id already read.
    v.opening = VaultVerdict::Opened;
    v.damaged = found;
    return v;
}

} // namespace

int CheckMountedVault(const VaultProblem &problem, const VaultCheckProgress &progress) {
    CheckContext ctx{&problem, &progress};
    fs_check_callbacks cb = {OnProblem, OnProgress, &ctx};
    return fs_check(0, &cb);
}

VaultVerdict CheckVaultFolder(const std::string &vaultFolder, const char *password,
                              const VaultProblem &problem, const VaultCheckProgress &progress) {
    VaultVerdict v;
    MountRoot root(vaultFolder);
    if (root.Root().empty()) {
        v.error = errno ? errno : EIO;
        return v;
    }
    int m = fs_mount(root.Root().c_str());
    if (m < 0) {
        v.error = errno;
        return v;
    }
    // A positive m is itself the error number, while a negative one leaves it in errno. Both
    // positive and zero results go on to fs_umount.
    if (m == ENOENT) {
        v.opening = VaultVerdict::NoVault;
    } else if (m != 0) {
        v.error = m;
    } else {
        v = Examine(password, problem, progress);
    }
    fs_umount();
    return v;
}

bool SameVault(const VaultVerdict &a, const VaultVerdict &b) {
    return a.opening == VaultVerdict::Opened && b.opening == VaultVerdict::Opened &&
           memcmp(a.keyId, b.keyId, sizeof a.keyId) == 0;
}

std::vector<BackupDoubt> DoubtsAbout(const VaultVerdict &backup, const VaultVerdict &current) {
    std::vector<BackupDoubt> doubts;
    if (backup.opening == VaultVerdict::RootDamaged)
        doubts.push_back(BackupDoubt::RootDamaged);
    if (backup.opening == VaultVerdict::WrongPassword)
        doubts.push_back(BackupDoubt::OtherPassword);
    if (backup.opening == VaultVerdict::Opened && backup.damaged > 0)
        doubts.push_back(BackupDoubt::Damaged);
    // SameVault is also false when either side did not open, so both openings are tested first. A
    // backup with 3 damaged items and another key id gives Damaged, then OtherVault.
    if (backup.opening == VaultVerdict::Opened && current.opening == VaultVerdict::Opened &&
        !SameVault(backup, current))
        doubts.push_back(BackupDoubt::OtherVault);
    return doubts;
}

} // namespace backup
