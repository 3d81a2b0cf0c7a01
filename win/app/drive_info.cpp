#include "drive_info.h"

#include "platform/os/mounts.h"
#include "platform/os/space.h"
#include "session.h"

bool GetDriveSpace(const std::string &drive, uint64_t *free, uint64_t *total)
{
    os::drive_space s;
    if (!os::query_drive_space(drive, &s))
        return false;
    *free = s.free;
    *total = s.total;
    return true;
}

VolumeKind VolumeKindOfType(std::string_view type)
{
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

VolumeKind GetVolumeKind(const std::string &path)
{
    return VolumeKindOfType(os::file_system_type(path));
}

VolumeKind GetVaultVolumeKind() { return GetVolumeKind(SessionDrive()); }
