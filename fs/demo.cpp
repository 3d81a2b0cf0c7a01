// A short demonstration of the storage core: creates a vault on a drive
// folder (or opens the one there), stores a file and reads it back.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fs/fs.h"

// Reads errno, so it must come right after the failing call; its 1 becomes the exit status.
static int fail(const char *what) {
    fprintf(stderr, "fs-demo: %s: %s\n", what, strerror(errno));
    return 1;
}

int main(int argc, char **argv) {
    const char *drive = argc > 1 ? argv[1] : ".";
    const char *password = "demo-password";
    int r = fs_mount(drive);
    if (r < 0)
        return fail("mount");
    // A positive ENOENT means the folder holds no vault yet; a negative result is a failure.
    if (r == ENOENT) {
        if (fs_mkfs(password, "the demo password") < 0)
            return fail("create vault");
        printf("created a vault in %s\n", drive);
    } else if (fs_login(password) < 0) {
        return fail("login (this demo uses its own password)");
    }

    std::string text = "Hello from the vault.\n";
    // The size is declared up front, and fs_close refuses the file if the bytes written do not add
    // up to it.
    int fd = fs_open("demo.txt", FS_MODE_WRITE, text.size());
    if (fd < 0 || fs_write(fd, text.data(), (int)text.size()) < 0 || fs_close(fd) < 0)
        return fail("store demo.txt");

    char buf[256] = {};
    fd = fs_open("demo.txt", FS_MODE_READ, 0);
    // One byte of the zeroed buffer stays free, so the text is terminated for printf.
    int n = fd < 0 ? -1 : fs_read(fd, buf, sizeof buf - 1);
    if (n < 0 || fs_close(fd) < 0)
        return fail("read demo.txt");
    printf("stored and read back demo.txt (%d bytes): %s", n, buf);

    // The empty path names the vault's root.
    fs_dir *dir = fs_opendir("");
    if (!dir)
        return fail("list");
    printf("vault root:\n");
    while (fs_dirent *e = fs_readdir(dir))
        printf("  %-6s %10llu  %s\n", e->type == FS_DIRENT_DIR ? "folder" : "file",
               (unsigned long long)e->size, e->name);
    fs_closedir(dir);
    fs_umount();
    return 0;
}
