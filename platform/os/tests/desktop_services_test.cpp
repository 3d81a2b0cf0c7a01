// The services that need the desktop's libraries: the user's folders as
// the desktop names them, and mounts coming and going.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/mount_watch.h"
#include "platform/os/special_folders.h"

namespace fsys = std::filesystem;

namespace {

// The type is the same for each entry, because Describe() leaves it out and the cases differ in
// mount point and source alone.
os::mount_entry M(const char *point, const char *source) {
    return {point, "vfat", source};
}

// Turns each change into one string, such as "+/media/u/USB 2@/dev/sdc1" for an arrival, so that a
// failed comparison prints readably and the order of the changes is compared too.
std::vector<std::string> Describe(const std::vector<os::mount_change> &changes) {
    std::vector<std::string> out;
    for (const auto &c : changes)
        out.push_back((c.arrived ? "+" : "-") + c.mount.mount_point + "@" + c.mount.source);
    return out;
}

// An entry is the same mount only if both its place and its source agree. With sdc1 where sdb1
// was, the place alone would show no change, yet a departure and then an arrival are expected. The
// order of the table itself means nothing.
TEST(MountWatch, DifferencesOfTheMountTable) {
    using L = std::vector<os::mount_entry>;
    using D = std::vector<std::string>;
    const L base = {M("/", "/dev/sda1"), M("/media/u/USB", "/dev/sdb1")};
    struct {
        const char *what;
        L before, after;
        D expected;
    } cases[] = {
        {"nothing changed", base, base, {}},
        {"at the start every mount arrives", {}, base, {"+/@/dev/sda1", "+/media/u/USB@/dev/sdb1"}},
        {"a drive plugged in",
         base,
         {M("/", "/dev/sda1"), M("/media/u/USB", "/dev/sdb1"), M("/media/u/USB 2", "/dev/sdc1")},
         {"+/media/u/USB 2@/dev/sdc1"}},
        {"a drive pulled", base, {M("/", "/dev/sda1")}, {"-/media/u/USB@/dev/sdb1"}},
        {"another stick at the same place: gone first, then back",
         base,
         {M("/", "/dev/sda1"), M("/media/u/USB", "/dev/sdc1")},
         {"-/media/u/USB@/dev/sdb1", "+/media/u/USB@/dev/sdc1"}},
        {"the table read in another order", base, {base[1], base[0]}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Describe(os::diff_mounts(c.before, c.after)), c.expected) << c.what;
}

// Started for real, the watch reports this machine's mounts (the root's at
// least) as arrivals, once; reading again with nothing changed says nothing.
TEST(MountWatch, StartReportsTheMountsPresent) {
    os::mount_watch watch;
    std::vector<std::vector<os::mount_change>> calls;
    ASSERT_TRUE(watch.start([&](const auto &changes) { calls.push_back(changes); }));
    // The count is checked straight after start(), so the first report has to be made before
    // start() returns, not later from an event loop.
    ASSERT_EQ(calls.size(), 1u);
    bool root = false;
    for (const auto &c : calls[0]) {
        EXPECT_TRUE(c.arrived);
        root |= c.mount.mount_point == "/";
    }
    EXPECT_TRUE(root);
    EXPECT_FALSE(watch.start([](const auto &) {})) << "already watching";
    watch.refresh();
    EXPECT_EQ(calls.size(), 1u);
    // Stopped while calls still exists: the callback refers to it, and calls, declared after
    // watch, is destroyed before it.
    watch.stop();
}

// The downloads folder is named in the file but never created, so the expected answer comes from
// the file's text and does not depend on the folder existing.
TEST(SpecialFolders, DesktopAndDownloadsFollowTheUserDirsFile) {
    char tmpl[] = "/tmp/os-home-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string home = tmpl;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    fsys::create_directories(home + "/.config");
    fsys::create_directories(home + "/Schreibtisch");
    {
        // The inner block closes the stream, which puts the text on disk before GLib reads it.
        std::ofstream dirs(home + "/.config/user-dirs.dirs");
        dirs << "XDG_DESKTOP_DIR=\"" << home << "/Schreibtisch\"\n"
             << "XDG_DOWNLOAD_DIR=\"" << home << "/Heruntergeladen\"\n";
    }
    EXPECT_EQ(os::desktop_folder(), home + "/Schreibtisch");
    EXPECT_EQ(os::downloads_folder(), home + "/Heruntergeladen");
    fsys::remove_all(home);
}

} // namespace
