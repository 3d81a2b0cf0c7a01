// What the computer says of its drives: the block device behind a mount,
// read from a sysfs tree made in a temporary folder, and the locale that
// decides the language.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/block_device.h"
#include "platform/os/ui_language.h"

namespace fsys = std::filesystem;

namespace {

// Builds the small part of sysfs the lookups need under root_, which the tests pass in place of
// the real tree. dev/block holds links named by device number and class/block holds links named by
// device, both leading to the same folder below devices.
class FakeSys : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/os-sys-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        root_ = tmpl;
        fsys::create_directories(root_ + "/dev/block");
        fsys::create_directories(root_ + "/class/block");
    }
    void TearDown() override { fsys::remove_all(root_); }
    // A device below devices/<parent>/block, reached from both link folders.
    void Device(const std::string &parent, const std::string &name, const std::string &number,
                const char *sectors) {
        // The parent's path matters beyond finding the folder: whether a device is on USB is read
        // from the components of the resolved path, such as usb2.
        std::string dir = root_ + "/devices/" + parent + "/block/" + name;
        fsys::create_directories(dir);
        // Without sectors the size file is left out, which gives a device whose size cannot be
        // read.
        if (sectors)
            std::ofstream(dir + "/size") << sectors << "\n";
        fsys::create_directory_symlink(dir, root_ + "/dev/block/" + number);
        fsys::create_directory_symlink(dir, root_ + "/class/block/" + name);
    }
    std::string root_;
};

// The size file counts units of 512 bytes whatever the drive's own sector size, so 7812500 becomes
// 7812500 * 512 = 4,000,000,000 bytes. That is above the signed 32-bit range, so a narrower count
// would show here.
TEST_F(FakeSys, BusAndSizeOfABlockDevice) {
    Device("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "sdb1", "8:17",
           "7812500"); // 4,000,000,000 bytes
    Device("pci0000:00/0000:00:1d.0/nvme/nvme0", "nvme0n1p2", "259:2", "2000000");
    Device("virtual", "loop0", "7:0", nullptr);

    os::block_device d;
    ASSERT_TRUE(os::block_device_by_number(8, 17, &d, root_));
    EXPECT_EQ(d.name, "sdb1");
    EXPECT_TRUE(d.usb);
    EXPECT_EQ(d.size, 4000000000u);

    ASSERT_TRUE(os::block_device_by_name("nvme0n1p2", &d, root_));
    EXPECT_FALSE(d.usb);
    EXPECT_EQ(d.size, 2000000u * 512);

    ASSERT_TRUE(os::block_device_of_source("/dev/sdb1", &d, root_))
        << "a device node this machine lacks is found by its name";
    EXPECT_EQ(d.name, "sdb1");

    EXPECT_FALSE(os::block_device_by_name("loop0", &d, root_)) << "no size";
    // No link was made for 8:99, so the lookup by number has nothing to resolve.
    EXPECT_FALSE(os::block_device_by_number(8, 99, &d, root_));
    EXPECT_FALSE(os::block_device_by_name("../sdb1", &d, root_));
    EXPECT_FALSE(os::block_device_of_source("tmpfs", &d, root_));
    EXPECT_FALSE(os::block_device_of_source("server:/share", &d, root_));
}

// A component counts when it is usb followed by a number, as in usb2. A plain usb or a device
// called usbdisk does not, so a match on the letters alone would be wrong.
TEST(BlockDevice, UsbIsAHostControllerComponent) {
    const std::pair<const char *, bool> cases[] = {
        {"/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/sdb", true},
        {"/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda", false},
        {"/sys/devices/virtual/block/usbdisk", false},
        {"/sys/devices/platform/usb/block/sdc", false},
        {"usb1", true},
    };
    for (const auto &[path, usb] : cases)
        EXPECT_EQ(os::sys_path_is_usb(path), usb) << path;
}

// LANGUAGE comes first and gives its first entry, so "zh_TW:en" yields zh_TW. An empty value is
// passed over like a missing one, and so is a list whose first entry is empty: ":en" falls through
// to LANG. With nothing set the answer is "C".
TEST(UiLanguage, PreferredLocaleInTheEnvironmentsOrder) {
    struct {
        const char *language, *lc_all, *lc_messages, *lang, *expected;
    } cases[] = {
        {"zh_TW:en", "de_DE.UTF-8", "fr_FR", "ja_JP", "zh_TW"},
        {nullptr, "de_DE.UTF-8", "fr_FR", "ja_JP", "de_DE.UTF-8"},
        {"", "", "fr_FR", "ja_JP", "fr_FR"},
        {":en", nullptr, nullptr, "ja_JP", "ja_JP"},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh_CN.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, "C"},
    };
    const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const auto &c : cases) {
        const char *values[] = {c.language, c.lc_all, c.lc_messages, c.lang};
        for (int i = 0; i < 4; ++i) {
            // A null removes the variable and so clears what the row before left behind, while ""
            // sets it empty; the rows need the two kept apart.
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(os::preferred_locale(), c.expected) << c.expected;
    }
}

} // namespace
