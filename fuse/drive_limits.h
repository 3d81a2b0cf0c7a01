// What the drive that holds the vault allows, seen from the mount: the
// largest file its file system can keep, and its space as statfs reports it.
#ifndef FUSE_DRIVE_LIMITS_H
#define FUSE_DRIVE_LIMITS_H

#include <sys/statvfs.h>

#include <cstdint>
#include <string_view>

namespace vault_fs {

// The largest file a vault on a drive of this file-system type may take:
// 4 GiB on the FAT family (exactly 4 GiB passes, as for every front end of
// the vault), no limit of the mount's own otherwise.
uint64_t largest_file_for(std::string_view file_system_type);

// 0, or EFBIG when a file of size may not be stored on the drive.
int file_size_error(uint64_t size, uint64_t largest);

// statfs's answer for a drive with these free and total bytes.
void fill_statvfs(uint64_t free_bytes, uint64_t total_bytes, struct statvfs *out);

} // namespace vault_fs

#endif
