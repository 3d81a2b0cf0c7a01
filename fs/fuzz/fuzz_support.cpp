/*
 * Sets up one throwaway vault per process and gives the targets plain access to files on the host.
 * The first call of scratch_vault makes a temporary folder, registers its removal, replaces the
 * flush hooks, then creates and fills the vault; later calls return the stored path.
 * populate_vault works on whichever vault is mounted, so a caller can also fill one of its own. A
 * failed setup step that is checked, or a failed host write, prints the error and aborts.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fs/fs.h"
#include "fs/host.h"

namespace fuzz {

namespace {

// At namespace scope because the atexit handler takes no arguments and has to find the folder
// here.
std::string drive_dir;

void remove_drive() {
    // The vault is unmounted before its files go. The error_code form of remove_all reports
    // failures through ec instead of throwing during exit.
    fs_umount();
    std::error_code ec;
    std::filesystem::remove_all(drive_dir, ec);
}

int no_fsync(int) {
    return 0;
}
int no_sync_fs(const char *) {
    return 0;
}

} // namespace

const std::string &scratch_vault() {
    static std::string vault_dir;
    if (!vault_dir.empty())
        return vault_dir;
    // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
    // holds the real folder name.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vaultline-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        perror("mkdtemp");
        abort();
    }
    drive_dir = tmpl;
    atexit(remove_drive);
    // The hooks are replaced before fs_mkfs so that creating and filling the vault skips the
    // flushes too.
    host.fsync = no_fsync;
    host.sync_fs = no_sync_fs;
    // ENOENT is the wanted answer here: the new folder holds no vault yet, and fs_mkfs then
    // creates one.
    if (fs_mount(drive_dir.c_str()) != ENOENT || fs_mkfs(scratch_password, "fuzz hint") != 0) {
        perror("scratch vault");
        abort();
    }
    populate_vault();
    vault_dir = drive_dir + "/.CorvaneVaultline";
    return vault_dir;
}

std::string scratch_file_content() {
    std::string content(scratch_file_size, '\0');
    // The letters a to w repeat every 23 bytes: byte 22 is 'w' and byte 23 is 'a' again.
    for (size_t i = 0; i < content.size(); i++)
        content[i] = static_cast<char>('a' + i % 23);
    return content;
}

static void store(const char *path, const std::string &data) {
    int fd = fs_open(path, FS_MODE_WRITE, data.size());
    if (fd < 0 || fs_write(fd, data.data(), static_cast<int>(data.size())) != int(data.size()) ||
        fs_close(fd) < 0) {
        perror(path);
        abort();
    }
}

void populate_vault() {
    store(scratch_file, scratch_file_content());
    store("empty", "");
    if (fs_mkdir("Docs") < 0 || fs_mkdir("Docs/Sub") < 0) {
        perror("mkdir");
        abort();
    }
    store("Docs/notes.txt", "notes\n");
    store("Docs/Sub/deep.txt", std::string(700, 'd'));
    fs_config_set("language.type", "english");
    fs_config_set("window.Main.width", "800");
    fs_config_set("core.note", " spaced; value # here ");
}

void write_host_file(const std::string &path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushing here brings a failed write to light while it can still be reported; the destructor
    // would drop the error.
    if (!out.flush()) {
        perror(path.c_str());
        abort();
    }
}

bool read_host_file(const std::string &path, std::string *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool host_file_exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

void violated(const char *file, int line, const char *what) {
    fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    abort();
}

} // namespace fuzz
