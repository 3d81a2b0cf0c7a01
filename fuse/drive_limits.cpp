#include "drive_limits.h"

#include <cerrno>
#include <cstring>

#include "platform/os/mounts.h"

namespace vault_fs {

namespace {

constexpr uint64_t block_size = 4096;
// The longest name the kernel passes through a mount, whatever the vault holds.
constexpr unsigned long longest_name = 255;

} // namespace

uint64_t largest_file_for(std::string_view file_system_type) {
    return os::has_4gib_file_limit(file_system_type) ? (uint64_t{1} << 32) : UINT64_MAX;
}

int file_size_error(uint64_t size, uint64_t largest) {
    return size > largest ? EFBIG : 0;
}

void fill_statvfs(uint64_t free_bytes, uint64_t total_bytes, struct statvfs *out) {
    memset(out, 0, sizeof *out);
    out->f_bsize = block_size;
    out->f_frsize = block_size;
    out->f_blocks = total_bytes / block_size;
    out->f_bfree = free_bytes / block_size;
    out->f_bavail = free_bytes / block_size;
    out->f_namemax = longest_name;
}

} // namespace vault_fs
