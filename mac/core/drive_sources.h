// The three drive sources: the computer's mounts (live), a folder named
// with --drive, and a fake that a test drives by hand.
#ifndef MAC_CORE_DRIVE_SOURCES_H
#define MAC_CORE_DRIVE_SOURCES_H

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "disk_tool.h"
#include "platform/os/block_device.h"
#include "platform/os/drive_presence.h"
#include "platform/os/mount_watch.h"

namespace mac {

// Mounts as the system's mount monitor reports them, each described by
// its block device (bus and size from sysfs). Mounts of no block device
// (tmpfs, network shares) have no device name and never qualify. Started
// on the thread that runs the main loop, which then delivers its events.
class LiveDriveSource : public DriveSource {
  public:
    explicit LiveDriveSource(std::string sysRoot = os::sys_root_default);
    int start(DriveSink &sink) override;
    void stop() override;

    // How one mount is described (what the watch reports goes through this).
    static DriveInfo describe(const os::mount_entry &mount, const std::string &sysRoot);

  private:
    void changed(const std::vector<os::mount_change> &changes);

    std::string sysRoot_;
    DriveSink *sink_ = nullptr;
    os::mount_watch watch_;
    // What each mount was when it arrived: its device may be gone from
    // sysfs by the time it is reported removed.
    std::map<std::pair<std::string, std::string>, DriveInfo> known_;
};

// The folder named with --drive as the one drive: it arrives at the start
// and goes when it is removed or moved away (checked every interval on a
// thread of its own).
class FolderDriveSource : public DriveSource {
  public:
    explicit FolderDriveSource(std::string folder,
                               std::chrono::milliseconds interval = std::chrono::seconds(1));
    ~FolderDriveSource() override;
    // ENOTDIR, ENOENT, ... when the folder is not one.
    int start(DriveSink &sink) override;
    void stop() override;
    // The folder as the drive's volume path: absolute, without "." or "..".
    const std::string &volumePath() const { return path_; }

  private:
    void poll(DriveSink &sink);

    std::string path_;
    std::chrono::milliseconds interval_;
    os::drive_presence presence_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

// A source for tests: what the test says arrives, goes or changes.
class FakeDriveSource : public DriveSource {
  public:
    // The drives present at the start, and the start's result.
    explicit FakeDriveSource(std::vector<DriveInfo> present = {}, int startResult = 0);
    int start(DriveSink &sink) override;
    void stop() override { sink_ = nullptr; }

    void arrive(const DriveInfo &disk);
    void remove(const DriveInfo &disk);
    void modify(const DriveInfo &disk);

  private:
    std::vector<DriveInfo> present_;
    int startResult_;
    DriveSink *sink_ = nullptr;
};

} // namespace mac

#endif
