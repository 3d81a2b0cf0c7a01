// The program's session with its vault: the drive it serves, mounting,
// the account calls and the settings stored in the vault. Results are the
// storage core's, unchanged, so callers choose the message; MountOutcome
// names what a mount result means for the start-up page.
#ifndef APP_SESSION_H
#define APP_SESSION_H

#include <string>
#include <vector>

#include "backup/interrupted_swap.h"
#include "secret_text.h"

namespace app {

// The drive root the program serves. Set once at start-up.
void SessionSetDrive(const std::string &drive_root);
const std::string &SessionDrive();

// fs_mount on the drive: 0 a vault exists, ENOENT no vault yet, anything
// else a failure (after which nothing stays mounted).
int SessionMount();
// What fs_mount gave at the last SessionMount (or SessionOpen), for a
// program that shows the core's own result when an open failed.
int SessionMountResult();
enum class MountOutcome { VaultPresent, NoVaultYet, Failed, InUse, Damaged };
MountOutcome ClassifyMount(int mount_result);

// First finishes or undoes a restore or format that was cut off on the
// drive (backup/interrupted_swap.h; SessionRecovered says what was done),
// then mounts and, when a vault exists, takes its lock as a reader (other
// programs may read the vault while this one waits at the login page) and
// looks at its root index: a vault another program changes is InUse (and
// nothing stays mounted), one whose root index no password could open is
// Damaged.
MountOutcome SessionOpen();
// What the last SessionOpen put right before it mounted; empty when
// nothing had been cut off.
const std::vector<backup::SwapRecovery> &SessionRecovered();

// Creates the vault folder under the writer lock, then the vault.
int SessionCreateVault(const std::string &password, const std::string &hint);
// Takes the writer lock for the rest of the session, then logs in.
// Negative: another program uses the vault (errno EWOULDBLOCK; the reader's
// lock is taken back), or the password was refused (or the vault could not
// be read). A password that logged in is kept (SessionPassword) until
// SessionForgetPassword.
int SessionLogin(const std::string &password);
// After a refused login: true when the vault's root index is damaged
// rather than the password wrong.
bool SessionRootDamaged(const std::string &password);
// A changed password replaces the one kept.
int SessionChangePassword(const std::string &old_password, const std::string &new_password,
                          const std::string &new_hint);
// The password of the login in force, for what must open a vault with it
// while the user stays logged in: a restore checks the chosen backup with
// it, and opens the restored vault with it before the old one goes. Kept so
// that a logged-in user is not asked for it again; held in a wiping holder
// and forgotten when the program locks (the lock button or its key, a
// password change) or renews its session. Empty when not logged in. Used
// on the user-interface thread only.
const SecretText &SessionPassword();
void SessionForgetPassword();
// The hint; empty when there is none.
std::string SessionGetHint();
int SessionUnmount();

// Settings in the vault's configuration file. ConfigGet: empty when absent.
std::string ConfigGet(const std::string &key);
// fs_config_set's result (0 done).
int ConfigSet(const std::string &key, const std::string &value);
bool ConfigHas(const std::string &key);
// The value, and whether the key is there at all (an empty value is).
bool ConfigLookup(const std::string &key, std::string *value);

} // namespace app

#endif
