// A look inside a copy of a vault before it is trusted: whether it opens
// with a password, whose vault it is, and whether every index and object
// reads back (the storage core's fs_check, the check `vaultline check`
// runs). Backup looks at the vault before copying it; restore looks at the
// backup before it replaces anything.
//
// The core keeps one mounted vault per process: the caller unmounts its own
// first, and mounts it again afterwards.
#ifndef BACKUP_VAULT_CHECK_H
#define BACKUP_VAULT_CHECK_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace backup {

struct VaultVerdict {
    enum Opening {
        Opened,        // logged in: the findings below are those of the whole vault
        WrongPassword, // the root index does not open with the password
        RootDamaged,   // the root index cannot open with any password
        NoVault,       // no root index
        Unreadable,    // the core could not mount or check it (error)
    } opening = Unreadable;
    int error = 0;
    int damaged = 0; // damaged or missing items
    uint8_t keyId[20] = {};
    bool Sound() const { return opening == Opened && damaged == 0; }
};

// One problem the check found: the item (a vault path, "" for the root)
// and plain words.
using VaultProblem = std::function<void(const std::string &item, const std::string &detail)>;
// Bytes of objects verified so far, of total.
using VaultCheckProgress = std::function<void(uint64_t done, uint64_t total)>;

// Checks the vault the core has mounted and logged in to, read-only: the
// number of damaged or missing items (each one passed to problem), or -1
// with errno when the check could not run.
int CheckMountedVault(const VaultProblem &problem = {}, const VaultCheckProgress &progress = {});

// Mounts the vault folder vaultFolder (any name: it is reached through a
// link in a temporary folder when it is not named as a vault folder),
// logs in with password and checks it read-only, then unmounts. The core
// must not be mounted.
VaultVerdict CheckVaultFolder(const std::string &vaultFolder, const char *password,
                              const VaultProblem &problem = {},
                              const VaultCheckProgress &progress = {});

// Whether two verdicts that opened name the same vault (the same master key
// material, whatever each one's password).
bool SameVault(const VaultVerdict &a, const VaultVerdict &b);

// What a backup's check found that only the user can accept before the
// backup replaces a vault, in the order to ask: damage first, then whose
// vault it is. current is the vault on the drive (any opening but Opened:
// its keys are not compared). A backup that holds no vault or could not be
// checked is no doubt but a failure, and gives none.
enum class BackupDoubt {
    Damaged,       // it opens with the password, but items are damaged or missing
    RootDamaged,   // its root index cannot be opened with any password
    OtherVault,    // it opens with the password, but its keys are another vault's
    OtherPassword, // it does not open with the password: another vault's, or this
                   // one's from before a password change; it could not be checked
};
std::vector<BackupDoubt> DoubtsAbout(const VaultVerdict &backup, const VaultVerdict &current);

} // namespace backup

#endif
