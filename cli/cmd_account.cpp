// init, passwd and hint: creating a vault, changing its password, showing
// its hint.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "fs/fs.h"
#include "names.h"
#include "password.h"
#include "report.h"
#include "session.h"

namespace {

// The core notes the new hint in the configuration before it writes the
// password, and refuses the change when it cannot: a vault folder that
// cannot be written is told in plain words first.
int config_writable(const std::string &drive) {
    std::string folder = vault_dir_of(drive);
    if (access(folder.c_str(), W_OK) < 0) {
        report(folder,
               "cannot change the vault folder, nothing was changed: " + host_reason(errno));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

std::string current_hint() {
    std::unique_ptr<char, decltype(&free)> h(fs_get_prompt(), free);
    return h ? std::string(h.get()) : std::string();
}

// The core reports success for account writes that fail on the drive, so
// read everything back through a fresh mount.
int verify_written(vault_session &s, const std::string &drive, const secret &password,
                   const std::string *hint, const char *what) {
    if (s.reopen(password.c_str()) < 0) {
        report(vault_dir_of(drive),
               std::string(what) + " did not reach the drive: " + vault_reason(errno));
        return EXIT_FAILED;
    }
    if (current_hint() != (hint ? *hint : std::string())) {
        report(vault_dir_of(drive), "the password hint could not be saved");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

const char *hint_of(const std::string *hint) {
    return hint ? hint->c_str() : nullptr;
}

} // namespace

int run_init(const invocation &inv) {
    vault_session s(inv);
    int r = s.mount_for_create(inv.drive());
    if (r != EXIT_OK)
        return r;
    if (s.vault_exists()) {
        report(inv.drive(), "a vault already exists on this drive");
        return EXIT_FAILED;
    }
    secret password;
    r = read_new_password(inv, false, password);
    if (r != EXIT_OK)
        return r;
    const std::string *hint = inv.value("hint");
    if (!hint_acceptable(hint, password))
        return EXIT_FAILED;
    // The vault folder is made and locked first: a second init at the same
    // time waits or is refused, and then finds the vault and leaves it alone.
    if ((r = s.lock_for_create()) != EXIT_OK)
        return r;
    if (fs_mkfs(password.c_str(), hint_of(hint)) < 0) {
        if (errno == EEXIST)
            report(inv.drive(), "a vault already exists on this drive");
        else
            report(vault_dir_of(inv.drive()), "cannot create the vault: " + host_reason(errno));
        return EXIT_FAILED;
    }
    return verify_written(s, inv.drive(), password, hint, "the new vault");
}

int run_passwd(const invocation &inv) {
    vault_session s(inv);
    int r = s.mount(inv.drive());
    if (r != EXIT_OK)
        return r;
    secret old_password, new_password;
    // Check the old password before asking for a new one.
    r = s.unlock(inv, &old_password);
    if (r != EXIT_OK)
        return r;
    r = read_new_password(inv, true, new_password);
    if (r != EXIT_OK)
        return r;
    const std::string *hint = inv.value("hint");
    if (!hint_acceptable(hint, new_password))
        return EXIT_FAILED;
    if ((r = config_writable(inv.drive())) != EXIT_OK)
        return r;
    if (fs_chpwd(old_password.c_str(), new_password.c_str(), hint_of(hint)) < 0) {
        report(inv.drive(), "cannot change the password: " + vault_reason(errno));
        return EXIT_FAILED;
    }
    return verify_written(s, inv.drive(), new_password, hint, "the new password");
}

int run_hint(const invocation &inv) {
    vault_session s(inv);
    int r = s.mount(inv.drive());
    if (r != EXIT_OK)
        return r;
    std::string hint = current_hint();
    if (hint.empty()) {
        report(inv.drive(), "the vault has no password hint");
        return EXIT_FAILED;
    }
    printf("%s\n", printable(hint).c_str());
    return EXIT_OK;
}
