#include "session.h"

#include <cerrno>
#include <cstdlib>

#include "fs/fs.h"

using namespace backup;

namespace app {

static std::string g_drive;
static std::vector<SwapRecovery> g_recovered;
static SecretText g_password;
static int g_mount_result = 0;

void SessionSetDrive(const std::string &drive_root) {
    g_drive = drive_root;
}
const std::string &SessionDrive() {
    return g_drive;
}

int SessionMount() {
    int r = fs_mount(g_drive.c_str());
    g_mount_result = r;
    // The core may stay attached to a drive it could not use (an
    // unresolvable path, a vault folder that is a file, no memory): detach,
    // so that this drive or another can be tried again. EEXIST says an
    // earlier mount holds the core, which is not this call's to undo.
    const bool failed = r < 0 ? errno != EEXIST : ClassifyMount(r) == MountOutcome::Failed;
    if (failed) {
        int saved = errno;
        fs_umount();
        errno = saved;
    }
    return r;
}

int SessionMountResult() {
    return g_mount_result;
}

MountOutcome ClassifyMount(int mount_result) {
    if (mount_result == 0)
        return MountOutcome::VaultPresent;
    if (mount_result == ENOENT)
        return MountOutcome::NoVaultYet;
    return MountOutcome::Failed;
}

const std::vector<SwapRecovery> &SessionRecovered() {
    return g_recovered;
}

MountOutcome SessionOpen() {
    g_recovered = RecoverInterruptedSwap(g_drive);
    int r = SessionMount();
    MountOutcome outcome = ClassifyMount(r);
    if (outcome != MountOutcome::VaultPresent)
        return outcome;
    if (fs_lock(FS_LOCK_SHARED) < 0) {
        int saved = errno;
        fs_umount();
        errno = saved;
        return saved == EWOULDBLOCK ? MountOutcome::InUse : MountOutcome::Failed;
    }
    // Any password will do for the lengths no root index can have.
    if (fs_diagnose_root("") == FS_ROOT_DAMAGED)
        return MountOutcome::Damaged;
    return outcome;
}

int SessionCreateVault(const std::string &password, const std::string &hint) {
    if (fs_lock(FS_LOCK_EXCLUSIVE | FS_LOCK_CREATE) < 0)
        return -1;
    return fs_mkfs(password.c_str(), hint.c_str());
}

bool SessionRootDamaged(const std::string &password) {
    return fs_diagnose_root(password.c_str()) == FS_ROOT_DAMAGED;
}

int SessionLogin(const std::string &password) {
    if (fs_lock(FS_LOCK_EXCLUSIVE) < 0) {
        int saved = errno;
        fs_lock(FS_LOCK_SHARED); // back to waiting as a reader, when it can
        errno = saved;
        return -1;
    }
    int r = fs_login(password.c_str());
    if (r >= 0)
        g_password.Assign(password);
    return r;
}

int SessionChangePassword(const std::string &old_password, const std::string &new_password,
                          const std::string &new_hint) {
    int r = fs_chpwd(old_password.c_str(), new_password.c_str(), new_hint.c_str());
    if (r >= 0)
        g_password.Assign(new_password);
    return r;
}

const SecretText &SessionPassword() {
    return g_password;
}

void SessionForgetPassword() {
    g_password.Wipe();
}

// Takes ownership of a string the core allocated.
static std::string TakeCoreString(char *s) {
    if (!s)
        return {};
    std::string out(s);
    free(s);
    return out;
}

std::string SessionGetHint() {
    return TakeCoreString(fs_get_prompt());
}

int SessionUnmount() {
    return fs_umount();
}

std::string ConfigGet(const std::string &key) {
    return TakeCoreString(fs_config_get(key.c_str()));
}

bool ConfigLookup(const std::string &key, std::string *value) {
    char *v = fs_config_get(key.c_str());
    if (!v)
        return false;
    *value = TakeCoreString(v);
    return true;
}

bool ConfigHas(const std::string &key) {
    std::string ignored;
    return ConfigLookup(key, &ignored);
}

int ConfigSet(const std::string &key, const std::string &value) {
    return fs_config_set(key.c_str(), value.c_str());
}

} // namespace app
