// Writing files into a target folder on the computer without ever leaving
// it: every step below the target is opened relative to its parent and
// symbolic links are not followed, so a link planted inside the target
// cannot redirect a write elsewhere.
#ifndef PLATFORM_OS_SAFE_WRITE_H
#define PLATFORM_OS_SAFE_WRITE_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace os {

// The modes new files and folders are created with (the umask still
// applies). Files decrypted out of a vault are made for the owner only
// unless the user asks for the usual modes: the vault cannot say who may
// read a file.
struct host_modes {
    mode_t file = 0600;
    mode_t folder = 0700;
};
constexpr host_modes owner_only_modes{0600, 0700};
constexpr host_modes usual_modes{0666, 0777}; // less the umask, as cp makes them

// Opens the folder reached from root_fd through steps (no links followed).
// With create, missing folders are made with folder_mode. -1 with errno.
int open_folder_steps(int root_fd, const std::vector<std::string> &steps, bool create,
                      mode_t folder_mode = owner_only_modes.folder);

// Creates name in folder_fd with the bytes fill writes into the given
// descriptor, first under a temporary name, then renamed into place:
// replacing an existing file only when replace is set (else EEXIST).
// mtime, when not negative, becomes the file's time. -1 with errno; fill's
// own failures return -1 too, and the temporary file is removed.
int write_file_at(int folder_fd, const std::string &name, bool replace, int64_t mtime,
                  mode_t file_mode, const std::function<int(int fd)> &fill);

// Removes the temporary files that a write_file_at of a process no longer
// running left in the folder (a killed get). Files of running processes
// are left alone: another get may be writing them. Returns how many went.
int remove_stale_temporaries(int folder_fd);

// Makes path and any missing parents, as mkdir -p does. -1 with errno.
int make_host_folders(const std::string &path, mode_t folder_mode);

// Writes all n bytes to fd, retrying short writes and interrupted ones
// unless stop (when given) says the user asked to stop. -1 with errno.
int write_all(int fd, const char *bytes, size_t n, bool (*stop)() = nullptr);

} // namespace os

#endif
