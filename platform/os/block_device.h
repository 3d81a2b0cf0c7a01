// The block device behind a mount: which bus it hangs on and how big it is,
// as the kernel tells through sysfs (/sys/dev/block/MAJOR:MINOR and
// /sys/class/block/NAME link into the device tree, whose path names the
// buses on the way; "size" counts 512-byte sectors whatever the device's
// own sector size).
#ifndef PLATFORM_OS_BLOCK_DEVICE_H
#define PLATFORM_OS_BLOCK_DEVICE_H

#include <cstdint>
#include <string>

namespace os {

struct block_device {
    std::string name;  // the kernel's name: "sdb1", "nvme0n1p2"
    bool usb = false;  // a USB host controller is on its path
    uint64_t size = 0; // bytes
};

constexpr const char *sys_root_default = "/sys";

// The device numbered major:minor. false with errno when sysfs has no such
// block device or its size cannot be read.
bool block_device_by_number(unsigned major, unsigned minor, block_device *out,
                            const std::string &sys_root = sys_root_default);
// The device named name ("sdb1") in /sys/class/block.
bool block_device_by_name(const std::string &name, block_device *out,
                          const std::string &sys_root = sys_root_default);
// The device a mount table's source names: a device node (or a link to
// one, as /dev/disk/by-uuid/... are) by its number, otherwise the last
// component of the source as a kernel name. false with errno for a source
// that is no block device ("tmpfs", "server:/share").
bool block_device_of_source(const std::string &source, block_device *out,
                            const std::string &sys_root = sys_root_default);

// Whether a resolved sysfs device path passes a USB host controller: one of
// its components is "usb" followed by the bus number ("usb2").
bool sys_path_is_usb(const std::string &device_path);

} // namespace os

#endif
