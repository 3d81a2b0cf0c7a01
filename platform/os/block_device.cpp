/*
 * Finds a block device's kernel name, its size and whether it hangs on USB by following sysfs
 * links. The lookup by source settles on a device number or a name, those two lookups build the
 * link's path, and read_device resolves it. The caller's block_device is written only on success.
 */
#include "block_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace os {

bool sys_path_is_usb(const std::string &device_path) {
    std::string_view rest(device_path);
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // At least one digit must follow: usb2 counts, usb and usbmon do not.
        if (part.size() > 3 && part.substr(0, 3) == "usb" &&
            part.find_first_not_of("0123456789", 3) == std::string_view::npos)
            return true;
    }
    return false;
}

// Reads the device whose sysfs link is link: resolved, its name is the
// last component and its size the "size" file beside it.
static bool read_device(const std::string &link, block_device *out) {
    char resolved[PATH_MAX];
    if (!realpath(link.c_str(), resolved))
        return false;
    std::string path(resolved);
    std::ifstream size_file(path + "/size");
    unsigned long long sectors = 0;
    if (!(size_file >> sectors)) {
        // A failed stream read does not reliably set errno, so it is set here for the caller.
        errno = ENODEV;
        return false;
    }
    block_device d;
    d.name = path.substr(path.rfind('/') + 1);
    d.usb = sys_path_is_usb(path);
    // Saturates instead of wrapping around; 2048 sectors give 1048576 bytes.
    d.size = sectors > UINT64_MAX / 512 ? UINT64_MAX : sectors * 512;
    *out = std::move(d);
    return true;
}

bool block_device_by_number(unsigned major, unsigned minor, block_device *out,
                            const std::string &sys_root) {
    return read_device(
        sys_root + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor), out);
}

bool block_device_by_name(const std::string &name, block_device *out, const std::string &sys_root) {
    // Names that would lead out of the class/block folder are refused.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    return read_device(sys_root + "/class/block/" + name, out);
}

bool block_device_of_source(const std::string &source, block_device *out,
                            const std::string &sys_root) {
    struct stat st;
    if (!source.empty() && source[0] == '/' && stat(source.c_str(), &st) == 0 &&
        S_ISBLK(st.st_mode))
        return block_device_by_number(major(st.st_rdev), minor(st.st_rdev), out, sys_root);
    // Also reached when the node is missing: /dev/sdb1 is then still looked up in sysfs as sdb1.
    if (source.rfind("/dev/", 0) != 0) {
        errno = ENOTBLK;
        return false;
    }
    return block_device_by_name(source.substr(source.rfind('/') + 1), out, sys_root);
}

} // namespace os
