// Drive detection over the fake source, a folder named as the drive, and
// the live source's description of a mount from a sysfs tree of the test.
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "mac/core/disk_tool.h"
#include "mac/core/drive_sources.h"
#include "test_support.h"

namespace mac {
namespace {

// A drive qualifies below either of these folders.
const std::vector<std::string> kMedia = {"/media/u", "/run/media/u"};

// The defaults make a drive that qualifies: USB and 16 GB. The closing false says that it is not a
// folder standing in for a drive.
DriveInfo Usb(const char *name, const char *path, uint64_t size = 16000000000ull) {
    return {name, path, kProtocolUSB, size, false};
}

TEST(DiskTool, WhichDrivesQualify) {
    XXDiskTool tool(kMedia);
    // Most rows spoil one property of a drive that would otherwise pass. The size limit is
    // inclusive: 4,000,000,000 bytes pass and one byte less fails. "/media/user2/USB" begins with
    // the text "/media/u" but lies in another folder, so the match has to end at a slash. The last
    // row has no protocol, no size and a path outside the media folders, and passes through its
    // flag alone.
    struct {
        const char *what;
        DriveInfo disk;
        bool ok;
    } cases[] = {
        {"3,999,999,999 bytes", Usb("sdb1", "/media/u/USB", 3999999999ull), false},
        {"4,000,000,000 bytes", Usb("sdb1", "/media/u/USB", 4000000000ull), true},
        {"not USB", {"sda1", "/media/u/DISK", "", 64000000000ull, false}, false},
        {"not under the media folder", Usb("sdb1", "/mnt/USB"), false},
        {"another user's folder", Usb("sdb1", "/media/user2/USB"), false},
        {"the media folder itself", Usb("sdb1", "/media/u"), false},
        {"the other media folder", Usb("sdc1", "/run/media/u/STICK"), true},
        {"not mounted", Usb("sdb1", ""), false},
        {"no device name", Usb("", "/media/u/USB"), false},
        {"a folder named as the drive", {"/tmp/d", "/tmp/d", "", 0, true}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tool.checkDiskType(c.disk), c.ok) << c.what;
}

// Writes the calls as one list, with "+" for an arrival, "-" for a removal and "~" for a change,
// so that their order across the three kinds can be compared.
struct Recorder : XXDiskToolDelegate {
    std::vector<std::string> events;
    void diskDidAppear(XXDiskTool &, const DriveInfo &d) override {
        events.push_back("+" + d.volumePath);
    }
    void diskDidDismiss(XXDiskTool &, const DriveInfo &d) override {
        events.push_back("-" + d.volumePath);
    }
    void diskDidModify(XXDiskTool &, const DriveInfo &d) override {
        events.push_back("~" + d.volumePath);
    }
};

TEST(DiskTool, ArrivalsRemovalsAndTheNotice) {
    XXDiskTool tool(kMedia);
    Recorder recorder;
    tool.setDiskToolDelegate(&recorder);
    std::vector<std::string> removed;
    tool.addMoveoutObserver([&](const std::string &p) { removed.push_back(p); });
    auto source = std::make_unique<FakeDriveSource>(std::vector<DriveInfo>{
        Usb("sdb1", "/media/u/USB"), Usb("sdc1", "/media/u/SMALL", 1000000000ull)});
    // The pointer is taken before the source is moved into the tool, which owns it from then on.
    // It may be used while the tool keeps that source.
    FakeDriveSource *fake = source.get();
    // Drives already present at the start are reported like later arrivals, which is why the
    // events below begin with "+/media/u/USB" before any call to arrive.
    ASSERT_EQ(tool.startWithSource(std::move(source)), 0);
    EXPECT_EQ(tool.diskDict().size(), 1u) << "the small drive is not kept";

    fake->arrive(Usb("sdd1", "/media/u/USB 2"));
    // The dictionary is keyed by device name, so the second "sdb1" takes the place of the first.
    // The delegate is told of it again all the same.
    fake->arrive(Usb("sdb1", "/media/u/USB")); // again: replaces
    fake->modify(Usb("sde1", "/mnt/other"));   // changes are told without the test
    fake->remove(Usb("sdd1", "/media/u/USB 2"));
    fake->remove(Usb("sdx1", "/mnt/never")); // not qualifying: nothing
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"+/media/u/USB", "+/media/u/USB 2", "+/media/u/USB",
                                        "~/mnt/other", "-/media/u/USB 2"}));
    // Observers receive the mount path, and just for a drive that qualifies: the removal of
    // "/mnt/never" reaches neither them nor the delegate.
    EXPECT_EQ(removed, std::vector<std::string>{"/media/u/USB 2"});
    auto dict = tool.diskDict();
    ASSERT_EQ(dict.size(), 1u);
    EXPECT_EQ(dict.begin()->first, "sdb1");
    // The recorder was declared after the tool and is destroyed before it, so the tool must let go
    // of the pointer first.
    tool.setDiskToolDelegate(nullptr);
}

TEST(DiskTool, ASourceThatCannotStartSaysWhy) {
    XXDiskTool tool(kMedia);
    // The error number of the source comes back unchanged as the result of the start.
    EXPECT_EQ(
        tool.startWithSource(std::make_unique<FakeDriveSource>(std::vector<DriveInfo>{}, EACCES)),
        EACCES);
    // The path looks like one on a drive, but with no drives known the answer is NoDrive and not
    // NotOurs.
    EXPECT_EQ(tool.findOwnDrive("/media/u/USB/app", "/").outcome, OwnDriveOutcome::NoDrive);
}

TEST(DiskTool, TheOwnDriveIsTheLongestComponentPrefix) {
    XXDiskTool tool(kMedia);
    // The three mount paths are chosen to mislead a plain text comparison: "/media/u/USB" is the
    // beginning of both others, once as part of a longer name and once as a real parent folder.
    ASSERT_EQ(tool.startWithSource(std::make_unique<FakeDriveSource>(
                  std::vector<DriveInfo>{Usb("sdb1", "/media/u/USB"), Usb("sdc1", "/media/u/USB 2"),
                                         Usb("sdd1", "/media/u/USB/inner")})),
              0);
    // "/media/u/USB 2/bin" starts with "/media/u/USB" as text, but its component is "USB 2", so
    // the second drive is found. For "/media/u/USB/inner/app" two drives match by component and
    // the longer wins. The program's path is tried before the working folder: with the program on
    // "USB 2" and the working folder on "USB", the answer is "USB 2". "USB 3" and "US" match no
    // whole component, and two empty paths match nothing.
    struct {
        const char *app, *cwd;
        OwnDriveOutcome outcome;
        const char *drive;
    } cases[] = {
        {"/media/u/USB 2/bin", "/", OwnDriveOutcome::Found, "/media/u/USB 2"},
        {"/media/u/USB/bin", "/", OwnDriveOutcome::Found, "/media/u/USB"},
        {"/media/u/USB", "/", OwnDriveOutcome::Found, "/media/u/USB"},
        {"/media/u/USB/inner/app", "/", OwnDriveOutcome::Found, "/media/u/USB/inner"},
        {"/usr/bin", "/media/u/USB 2/work", OwnDriveOutcome::Found, "/media/u/USB 2"},
        {"/media/u/USB 2/bin", "/media/u/USB/work", OwnDriveOutcome::Found, "/media/u/USB 2"},
        {"/usr/bin", "/home/u", OwnDriveOutcome::NotOurs, ""},
        {"/media/u/USB 3/bin", "/media/u/US", OwnDriveOutcome::NotOurs, ""},
        {"", "", OwnDriveOutcome::NotOurs, ""},
    };
    for (const auto &c : cases) {
        OwnDrive own = tool.findOwnDrive(c.app, c.cwd);
        EXPECT_EQ(own.outcome, c.outcome) << c.app << " | " << c.cwd;
        EXPECT_EQ(own.volumePath, c.drive) << c.app << " | " << c.cwd;
    }
    // No source was ever started here, so there are no drives to compare with, and a path that was
    // found above gives NoDrive.
    XXDiskTool empty(kMedia);
    EXPECT_EQ(empty.findOwnDrive("/media/u/USB/bin", "/").outcome, OwnDriveOutcome::NoDrive);
}

TEST(DiskTool, TheProgramsFolderIsKnown) {
    std::string run = XXDiskTool::getAppRunPath();
    ASSERT_FALSE(run.empty());
    // The result is the folder that holds the running program, so this check depends on the test
    // binary being named mac_core_tests.
    EXPECT_TRUE(std::filesystem::exists(run + "/mac_core_tests")) << run;
}

// --drive: a folder is the drive wherever the program runs and goes when
// it is removed; a file or a missing folder is refused at the start.
TEST(FolderDrive, AFolderIsTheDriveUntilItGoes) {
    test::TempFolder t;
    std::string drive = t.path + "/drive";
    std::filesystem::create_directory(drive);
    std::ofstream(t.path + "/file") << "x";

    XXDiskTool tool(kMedia);
    // The same tool is started three times in this test. A start that fails must leave no drive
    // behind and must not prevent a later one.
    EXPECT_EQ(tool.startWithSource(std::make_unique<FolderDriveSource>(t.path + "/file")), ENOTDIR);
    EXPECT_EQ(tool.startWithSource(std::make_unique<FolderDriveSource>(t.path + "/missing")),
              ENOENT);
    EXPECT_TRUE(tool.diskDict().empty());

    // The test itself makes no call that reports the removal, so the observer runs on another
    // thread. The mutex guards the list and the condition variable wakes the wait below.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> removed;
    tool.addMoveoutObserver([&](const std::string &p) {
        std::lock_guard lock(m);
        removed.push_back(p);
        cv.notify_all();
    });
    // The path is given with "/./" and a trailing slash on purpose, and the short interval keeps
    // the test quick.
    ASSERT_EQ(tool.startWithSource(std::make_unique<FolderDriveSource>(
                  t.path + "/./drive/", std::chrono::milliseconds(10))),
              0);
    OwnDrive own = tool.findOwnDrive("/usr/bin", "/");
    EXPECT_EQ(own.outcome, OwnDriveOutcome::Found);
    EXPECT_EQ(own.volumePath, drive) << "absolute and without . or a trailing slash";

    // After these two calls a folder exists at the path again. Asking just whether the path exists
    // would miss the change unless the question fell between them, so the source has to tell one
    // folder from another.
    std::filesystem::rename(drive, t.path + "/moved");
    std::filesystem::create_directory(drive); // another folder at the same path
    std::unique_lock lock(m);
    // The condition is checked before waiting, so a removal reported before this line is not lost.
    // The five seconds merely bound a test that fails.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !removed.empty(); }));
    EXPECT_EQ(removed, std::vector<std::string>{drive});
    // The observer takes this mutex. Holding it during stop could block both sides if stop waits
    // for an observer that is still running.
    lock.unlock();
    tool.stop();
    EXPECT_TRUE(tool.diskDict().empty());
}

TEST(LiveDrive, AMountIsDescribedByItsBlockDevice) {
    test::TempFolder sys;
    // The protocol is not written in any file of this tree. The one sign of USB is the "usb2"
    // component in the device's resolved path.
    std::string dev = sys.path + "/devices/pci0000:00/usb2/2-1/host6/block/sdb/sdb1";
    std::filesystem::create_directories(dev);
    std::filesystem::create_directories(sys.path + "/class/block");
    // sysfs counts sizes in units of 512 bytes, so 7,812,500 units are 4,000,000,000 bytes,
    // exactly the smallest size that qualifies.
    std::ofstream(dev + "/size") << "7812500\n";
    // As in the real sysfs, the entry under class/block is a link into the device tree. Its own
    // path says nothing about USB, so it has to be resolved.
    std::filesystem::create_directory_symlink(dev, sys.path + "/class/block/sdb1");

    DriveInfo usb = LiveDriveSource::describe({"/media/u/USB", "vfat", "/dev/sdb1"}, sys.path);
    EXPECT_EQ(usb.bsdName, "sdb1");
    EXPECT_EQ(usb.deviceProtocol, kProtocolUSB);
    EXPECT_EQ(usb.mediaSize, 4000000000u);
    XXDiskTool tool(kMedia);
    EXPECT_TRUE(tool.checkDiskType(usb));

    // "tmpfs" in the device column is no block device. The device name stays empty, and that is
    // enough for checkDiskType to refuse the mount.
    DriveInfo tmp = LiveDriveSource::describe({"/media/u/RAM", "tmpfs", "tmpfs"}, sys.path);
    EXPECT_TRUE(tmp.bsdName.empty());
    EXPECT_FALSE(tool.checkDiskType(tmp));

    // Started for real: this machine's mounts arrive; only qualifying ones stay.
    ASSERT_EQ(tool.startWithSource(std::make_unique<LiveDriveSource>(sys.path)), 0);
    // The machine may well have no drive that qualifies, and then the loop checks nothing. What is
    // tested is that none was kept wrongly.
    for (const auto &[name, disk] : tool.diskDict())
        EXPECT_TRUE(tool.checkDiskType(disk)) << name;
    tool.stop();
}

} // namespace
} // namespace mac
