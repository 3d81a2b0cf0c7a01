// The computer's mount table: which mounted file system holds a path, where
// its root is and what kind it is. A drive, on Linux, is the mount point
// that holds a folder.
#ifndef PLATFORM_OS_MOUNTS_H
#define PLATFORM_OS_MOUNTS_H

#include <string>
#include <string_view>
#include <vector>

namespace os {

struct mount_entry {
    std::string mount_point; // absolute, no trailing '/' except for "/"
    std::string type;        // "vfat", "exfat", "ext4", "fuse.sshfs", ...
    std::string source;      // the device or "none"
};

// Parses the text of /proc/self/mountinfo (octal escapes such as "\040"
// decoded). Lines that do not parse are left out.
std::vector<mount_entry> parse_mountinfo(std::string_view text);

// The current mount table; empty with errno set when it cannot be read.
std::vector<mount_entry> read_mounts();

// True when prefix is path or a folder above it, compared component by
// component ("/media/a" holds "/media/a/b" but not "/media/ab").
bool path_has_prefix(std::string_view path, std::string_view prefix);

// The entry that holds the absolute path: the longest mount point that is a
// component prefix of it (the last one mounted wins among equals). nullptr
// when none does.
const mount_entry *mount_holding(const std::vector<mount_entry> &mounts, std::string_view path);

// The root of the drive that holds path (links resolved first); empty with
// errno when path does not exist.
std::string drive_root_of(const std::string &path);

// The file-system type of the drive that holds path ("vfat", "ext4", ...);
// empty with errno when it cannot be told.
std::string file_system_type(const std::string &path);

// True for the FAT family, whose files cannot reach 4 GiB (vfat, msdos,
// fat, umsdos). exFAT, NTFS and the Linux file systems are not.
bool has_4gib_file_limit(std::string_view type);

} // namespace os

#endif
