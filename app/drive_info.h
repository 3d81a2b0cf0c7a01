// What the program needs to know of the vault's drive: its space and
// whether its file system limits a file to 4 GiB.
#ifndef APP_DRIVE_INFO_H
#define APP_DRIVE_INFO_H

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

bool GetDriveSpace(const std::string &drive, uint64_t *free, uint64_t *total);

enum VolumeKind {
    kVolumeUnknown = 0, // the file system could not be asked
    kVolumeFat = 1,     // the FAT family: no file of 4 GiB or more
    kVolumeExFat = 2,
    kVolumeNtfs = 3,
    kVolumeOther = 4, // any other file system (ext4, xfs, btrfs, tmpfs, ...): no 4 GiB limit
};
VolumeKind VolumeKindOfType(std::string_view file_system_type);
// The kind of the file system that holds path (the vault drive by default).
VolumeKind GetVolumeKind(const std::string &path);
VolumeKind GetVaultVolumeKind();

// Where a transfer job learns about drives: the system by default, a fake
// in tests (a full or FAT drive without making one).
class DriveInfoSource {
  public:
    virtual ~DriveInfoSource() = default;
    // Free bytes of the drive that holds path; false with errno when the
    // drive cannot be asked.
    virtual bool FreeSpace(const std::string &path, uint64_t *free) = 0;
    // The file system that holds path.
    virtual VolumeKind Kind(const std::string &path) = 0;
};
DriveInfoSource &SystemDriveInfo();

// The largest file the FAT family holds: exactly 4 GiB passes, one byte
// more is refused.
constexpr uint64_t kFatLargestFile = uint64_t{1} << 32;

// A byte count as people read it: "532 bytes", "1.30 KB", "2.24 MB",
// "1.85 GB", three significant digits, cut rather than rounded up (so a
// drive never looks fuller or emptier than it is).
std::string FormatByteSize(uint64_t bytes);

} // namespace app

#endif
