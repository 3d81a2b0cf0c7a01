/*
 * Turns byte counts and a file-system type name into the answers the mount gives about its drive;
 * the functions keep no state and work from their arguments alone.
 */
#include "drive_limits.h"

#include <cerrno>
#include <cstring>

#include "mount_paths.h"

#include "platform/os/mounts.h"

namespace vault_fs {

namespace {

constexpr uint64_t block_size = 4096;

} // namespace

uint64_t largest_file_for(std::string_view file_system_type) {
    return os::has_4gib_file_limit(file_system_type) ? (uint64_t{1} << 32) : UINT64_MAX;
}

int file_size_error(uint64_t size, uint64_t largest) {
    return size > largest ? EFBIG : 0;
}

void fill_statvfs(uint64_t available, uint64_t unused, uint64_t total, struct statvfs *out) {
    memset(out, 0, sizeof *out);
    out->f_bsize = block_size;
    out->f_frsize = block_size;
    // Counts are in units of f_frsize and round down: 10000 bytes give 2 blocks, so a partial
    // block is not reported as space.
    out->f_blocks = total / block_size;
    out->f_bfree = unused / block_size;
    out->f_bavail = available / block_size;
    out->f_namemax = FS_NAME_MAX_BYTES;
}

bool space_is_low(uint64_t available) {
    return available < low_space_below;
}

} // namespace vault_fs
