// Safe creation of computer files below a target folder.
#include "safe_write.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"

namespace os {

namespace {

int open_step(int parent, const std::string &name) {
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder at steps opened in one host call when every step is there as
// a real folder; -1 otherwise, whatever the reason (the walk then decides).
int open_existing_folder(int root_fd, const std::vector<std::string> &steps) {
    std::string path;
    for (const std::string &step : steps) {
        if (step.empty()) {
            errno = ENOENT; // no folder has an empty name; joined, it would vanish
            return -1;
        }
        if (!path.empty())
            path += '/';
        path += step;
    }
    return os_host.open_folder_beneath(root_fd, path.c_str());
}

constexpr std::string_view temporary_marker = ".vaultline-";

// Creates a file with a fresh name of the form ".<name>.vaultline-PID-N".
int create_temporary(int folder_fd, const std::string &name, mode_t mode, std::string &temp) {
    static const std::string pid = std::to_string(getpid());
    for (int attempt = 0; attempt < 100; attempt++) {
        temp = "." + name.substr(0, 200) + std::string(temporary_marker) + pid + "-" +
               std::to_string(attempt);
        int fd = openat(folder_fd, temp.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Renames temp to name without replacing an existing file. Some file
// systems lack RENAME_NOREPLACE; a hard link gives the same guarantee there.
int rename_no_replace(int folder_fd, const std::string &temp, const std::string &name) {
    if (renameat2(folder_fd, temp.c_str(), folder_fd, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (linkat(folder_fd, temp.c_str(), folder_fd, name.c_str(), 0) < 0)
        return -1;
    unlinkat(folder_fd, temp.c_str(), 0);
    return 0;
}

int finish_file(int fd, bool replace, int64_t mtime) {
    if (mtime >= 0) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        futimens(fd, times);
    }
    // The old file goes away at the rename: the new one must be on disk first.
    if (replace && fsync(fd) < 0)
        return -1;
    return 0;
}

// The process id in a temporary file's name, or 0 when the name is not
// one of ours.
pid_t temporary_owner(std::string_view name) {
    size_t at = name.rfind(temporary_marker);
    if (name.empty() || name[0] != '.' || at == std::string_view::npos)
        return 0;
    std::string_view rest = name.substr(at + temporary_marker.size());
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string_view::npos ||
        rest.find('-', dash + 1) != std::string_view::npos || dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

bool running(pid_t pid) {
    return kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

int remove_stale_temporaries(int folder_fd) {
    int fd = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0)
            close(fd);
        return 0;
    }
    int removed = 0;
    while (struct dirent *e = readdir(d)) {
        pid_t pid = temporary_owner(e->d_name);
        struct stat st;
        if (pid <= 0 || pid == getpid() || running(pid) ||
            fstatat(folder_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) < 0 || !S_ISREG(st.st_mode))
            continue;
        if (unlinkat(folder_fd, e->d_name, 0) == 0)
            removed++;
    }
    closedir(d);
    return removed;
}

int make_host_folders(const std::string &path, mode_t folder_mode) {
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string part = path.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), folder_mode) < 0 && errno != EEXIST)
            return -1;
        if (end == std::string::npos)
            break;
    }
    struct stat st;
    if (stat(path.c_str(), &st) < 0)
        return -1;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}

int open_folder_steps(int root_fd, const std::vector<std::string> &steps, bool create,
                      mode_t folder_mode) {
    // Folders of a tree are usually there already (made just before, or
    // merged into): one call instead of a make and an open for every step.
    if (!steps.empty()) {
        int fd = open_existing_folder(root_fd, steps);
        if (fd >= 0)
            return fd;
    }
    int fd = dup(root_fd);
    for (const std::string &step : steps) {
        if (fd < 0)
            return -1;
        if (create && mkdirat(fd, step.c_str(), folder_mode) < 0 && errno != EEXIST) {
            int err = errno;
            close(fd);
            errno = err;
            return -1;
        }
        int next = open_step(fd, step);
        int err = errno;
        close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

int write_file_at(int folder_fd, const std::string &name, bool replace, int64_t mtime,
                  mode_t file_mode, const std::function<int(int fd)> &fill) {
    std::string temp;
    int fd = create_temporary(folder_fd, name, file_mode, temp);
    if (fd < 0)
        return -1;
    int r = fill(fd);
    if (r == 0)
        r = finish_file(fd, replace, mtime);
    int err = errno;
    if (close(fd) < 0 && r == 0) {
        r = -1;
        err = errno;
    }
    if (r == 0) {
        r = replace ? renameat(folder_fd, temp.c_str(), folder_fd, name.c_str())
                    : rename_no_replace(folder_fd, temp, name);
        err = errno;
    }
    if (r < 0)
        unlinkat(folder_fd, temp.c_str(), 0);
    errno = err;
    return r;
}

} // namespace os
