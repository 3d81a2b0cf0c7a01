// Mount and login with the tool's messages and exit codes.
#include "session.h"

#include <cerrno>
#include <sys/stat.h>

#include "fs/fs.h"
#include "password.h"
#include "report.h"

std::string vault_dir_of(const std::string &drive)
{
    std::string p = drive;
    if (!p.empty() && p.back() != '/')
        p += '/';
    return p + vault_dir_name;
}

int check_drive_folder(const std::string &drive)
{
    struct stat st;
    if (stat(drive.c_str(), &st) < 0) {
        report(drive, "cannot open the drive folder: " + host_reason(errno));
        return EXIT_NO_ACCESS;
    }
    if (!S_ISDIR(st.st_mode)) {
        report(drive, "the drive must be a folder");
        return EXIT_NO_ACCESS;
    }
    return EXIT_OK;
}

int vault_session::attach(const std::string &drive)
{
    int r = check_drive_folder(drive);
    if (r != EXIT_OK)
        return r;
    drive_ = drive;
    int m = fs_mount(drive.c_str());
    if (m < 0) {
        report(drive, "cannot open the drive: " + host_reason(errno));
        return EXIT_FAILED;
    }
    mounted_ = true;
    exists_ = m == 0;
    if (m != 0 && m != ENOENT) {
        report(vault_dir_of(drive), "cannot read the vault: " + host_reason(m));
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

int vault_session::mount(const std::string &drive)
{
    int r = attach(drive);
    if (r != EXIT_OK)
        return r;
    if (!exists_) {
        report(drive, "no vault on this drive (create one with 'vaultline init " + drive + "')");
        return EXIT_NO_ACCESS;
    }
    return EXIT_OK;
}

int vault_session::mount_for_create(const std::string &drive) { return attach(drive); }

int vault_session::unlock(const invocation &inv)
{
    secret password;
    int r = read_password(inv, password);
    return r != EXIT_OK ? r : login(password.c_str());
}

int vault_session::login(const char *password)
{
    if (fs_login(password) >= 0)
        return EXIT_OK;
    if (errno == EACCES) {
        report(drive_, "wrong password");
        return EXIT_NO_ACCESS;
    }
    report(drive_, "cannot unlock the vault: its root index is damaged (" + vault_reason(errno) + ")");
    return EXIT_FAILED;
}

int vault_session::open(const invocation &inv)
{
    int r = mount(inv.drive());
    return r != EXIT_OK ? r : unlock(inv);
}

int vault_session::reopen(const char *password)
{
    close();
    int m = fs_mount(drive_.c_str());
    if (m < 0)
        return -1;
    mounted_ = true;
    if (m != 0) {
        errno = m;
        return -1;
    }
    return fs_login(password) < 0 ? -1 : 0;
}

void vault_session::close()
{
    if (mounted_)
        fs_umount();
    mounted_ = false;
}
