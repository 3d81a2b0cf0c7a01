#include "drive_info.h"

#include <cstdio>

#include "platform/os/mounts.h"
#include "platform/os/space.h"
#include "session.h"

namespace app {

bool GetDriveSpace(const std::string &drive, uint64_t *free, uint64_t *total) {
    os::drive_space s;
    if (!os::query_drive_space(drive, &s))
        return false;
    *free = s.free;
    *total = s.total;
    return true;
}

VolumeKind VolumeKindOfType(std::string_view type) {
    if (type.empty())
        return kVolumeUnknown;
    if (os::has_4gib_file_limit(type))
        return kVolumeFat;
    if (type == "exfat")
        return kVolumeExFat;
    if (type == "ntfs" || type == "ntfs3" || type == "fuseblk")
        return kVolumeNtfs;
    return kVolumeOther;
}

VolumeKind GetVolumeKind(const std::string &path) {
    return VolumeKindOfType(os::file_system_type(path));
}

VolumeKind GetVaultVolumeKind() {
    return GetVolumeKind(SessionDrive());
}

namespace {
class SystemDrives : public DriveInfoSource {
  public:
    bool FreeSpace(const std::string &path, uint64_t *free) override {
        uint64_t total;
        return GetDriveSpace(path, free, &total);
    }
    VolumeKind Kind(const std::string &path) override { return GetVolumeKind(path); }
};
} // namespace

DriveInfoSource &SystemDriveInfo() {
    static SystemDrives drives;
    return drives;
}

std::string FormatByteSize(uint64_t bytes) {
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    // Hundredths of the unit, cut (not rounded), then three significant digits.
    int unit = 0;
    unsigned __int128 scaled = static_cast<unsigned __int128>(bytes) * 100 / 1024;
    while (scaled >= 1024 * 100 && unit < 5) {
        scaled /= 1024;
        ++unit;
    }
    uint64_t hundredths = static_cast<uint64_t>(scaled);
    char buf[32];
    if (hundredths >= 10000)
        snprintf(buf, sizeof buf, "%llu %s", static_cast<unsigned long long>(hundredths / 100),
                 units[unit]);
    else if (hundredths >= 1000)
        snprintf(buf, sizeof buf, "%llu.%llu %s", static_cast<unsigned long long>(hundredths / 100),
                 static_cast<unsigned long long>(hundredths / 10 % 10), units[unit]);
    else
        snprintf(buf, sizeof buf, "%llu.%02llu %s",
                 static_cast<unsigned long long>(hundredths / 100),
                 static_cast<unsigned long long>(hundredths % 100), units[unit]);
    return buf;
}

} // namespace app
