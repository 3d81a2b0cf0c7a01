// Writing files into a target folder on the computer without ever leaving
// it: every step below the target is opened relative to its parent and
// symbolic links are not followed, so a link planted inside the target
// cannot redirect a write elsewhere.
#ifndef CLI_HOST_WRITE_H
#define CLI_HOST_WRITE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Opens the folder reached from root_fd through steps (no links followed).
// With create, missing folders are made. -1 with errno.
int open_folder_steps(int root_fd, const std::vector<std::string> &steps, bool create);

// Creates name in folder_fd with the bytes fill writes into the given
// descriptor, first under a temporary name, then renamed into place:
// replacing an existing file only when replace is set (else EEXIST).
// mtime, when not negative, becomes the file's time. -1 with errno; fill's
// own failures return -1 too, and the temporary file is removed.
int write_file_at(int folder_fd, const std::string &name, bool replace, int64_t mtime,
                  const std::function<int(int fd)> &fill);

// Writes all n bytes to fd, retrying short writes. -1 with errno.
int write_all(int fd, const char *bytes, size_t n);

#endif
