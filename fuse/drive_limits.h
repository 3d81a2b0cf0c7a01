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

// statfs's answer for a drive with these bytes: available to the user,
// in no file (the administrator's reserve included), and in all.
void fill_statvfs(uint64_t available, uint64_t unused, uint64_t total, struct statvfs *out);

// Below this much space for the user, every change is made durable before
// the call that makes it returns, so that a drive too full for the batch's
// commit fails that call (ENOSPC) instead of losing the change afterwards.
// Far above what one commit writes (the changed folder indexes), so the
// batch is committed while it still fits.
constexpr uint64_t low_space_below = uint64_t{64} << 20;
bool space_is_low(uint64_t available);

} // namespace vault_fs

#endif
