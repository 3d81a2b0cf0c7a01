// Opening the vault of a drive: checking the drive folder, mounting,
// asking for the password and unlocking. The vault is unmounted when the
// session goes away. One session per process: the core keeps one vault.
#ifndef CLI_SESSION_H
#define CLI_SESSION_H

#include <string>

#include "commands.h"

class vault_session {
  public:
    vault_session() = default;
    ~vault_session() { close(); }
    vault_session(const vault_session &) = delete;
    vault_session &operator=(const vault_session &) = delete;

    // Mounts the vault on drive. Returns an exit code; anything but EXIT_OK
    // has been reported (EXIT_NO_ACCESS when there is no vault).
    int mount(const std::string &drive);
    // As mount, but a drive without a vault is fine (vault_exists() false).
    int mount_for_create(const std::string &drive);
    // Asks for the password and unlocks the mounted vault.
    int unlock(const invocation &inv);
    // Unlocks with a password already read.
    int login(const char *password);
    // Unmounts, mounts again and logs in: proves that what an account
    // operation wrote reads back. -1 with errno.
    int reopen(const char *password);
    // mount + unlock: what most commands need.
    int open(const invocation &inv);

    bool vault_exists() const { return exists_; }
    void close();

  private:
    int attach(const std::string &drive);

    std::string drive_;
    bool mounted_ = false;
    bool exists_ = false;
};

// The path of the vault folder on a drive.
std::string vault_dir_of(const std::string &drive);
constexpr const char *vault_dir_name = ".CorvaneVaultline";

// Reports a missing or unusable drive folder; EXIT_OK when drive is a folder.
int check_drive_folder(const std::string &drive);

#endif
