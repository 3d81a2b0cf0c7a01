/*
 * Feeds disk events to a DriveSink from three origins: the system's mounts, one folder checked at
 * intervals, and calls made by a test. Each start gives the source its sink, and arrivals and
 * removals then go out as diskChange calls. The live source remembers how it described each mount
 * so that the removal repeats it. The folder source owns a thread that ends after reporting the
 * folder gone or when stop asks it to.
 */
#include "drive_sources.h"

#include <cerrno>
#include <filesystem>

namespace mac {

// ---------------------------------------------------------------------------
// Live

LiveDriveSource::LiveDriveSource(std::string sysRoot) : sysRoot_(std::move(sysRoot)) {}

DriveInfo LiveDriveSource::describe(const os::mount_entry &mount, const std::string &sysRoot) {
    DriveInfo disk;
    disk.volumePath = mount.mount_point;
    os::block_device device;
    // When no block device is found, the name stays empty, and XXDiskTool::checkDiskType turns
    // such a disk away.
    if (os::block_device_of_source(mount.source, &device, sysRoot)) {
        disk.bsdName = device.name;
        disk.deviceProtocol = device.usb ? kProtocolUSB : "";
        disk.mediaSize = device.size;
    }
    return disk;
}

int LiveDriveSource::start(DriveSink &sink) {
    // Set before the watch starts, so a change reported as early as that finds its sink.
    sink_ = &sink;
    if (!watch_.start([this](const auto &changes) { changed(changes); })) {
        sink_ = nullptr;
        return errno ? errno : EIO;
    }
    return 0;
}

void LiveDriveSource::stop() {
    watch_.stop();
    sink_ = nullptr;
}

void LiveDriveSource::changed(const std::vector<os::mount_change> &changes) {
    for (const os::mount_change &change : changes) {
        // The source is part of the key, so two devices mounted in turn on the same folder are
        // kept apart.
        auto id = std::make_pair(change.mount.mount_point, change.mount.source);
        if (change.arrived) {
            DriveInfo disk = describe(change.mount, sysRoot_);
            known_[id] = disk;
            if (sink_)
                sink_->diskChange(kDiskArrived, disk);
            continue;
        }
        auto it = known_.find(id);
        // The remembered description carries the device name by which XXDiskTool erases its entry;
        // a fresh one might have none and be filtered out. It serves only for a mount whose
        // arrival was not recorded.
        DriveInfo disk = it != known_.end() ? it->second : describe(change.mount, sysRoot_);
        if (it != known_.end())
            known_.erase(it);
        if (sink_)
            sink_->diskChange(kDiskGone, disk);
    }
}

// ---------------------------------------------------------------------------
// A folder named as the drive

FolderDriveSource::FolderDriveSource(std::string folder, std::chrono::milliseconds interval)
    : interval_(interval) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(folder, ec).lexically_normal();
    path_ = ec ? folder : p.string();
    // "/mnt/x/../key/" is normalized to "/mnt/key/" and ends as "/mnt/key". The size test keeps
    // "/" from becoming empty.
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
}

FolderDriveSource::~FolderDriveSource() {
    stop();
}

int FolderDriveSource::start(DriveSink &sink) {
    // Also true after the poll thread has ended by itself: stop must join it before another start.
    if (thread_.joinable())
        return EBUSY;
    if (!presence_.watch(path_))
        return errno ? errno : ENOTDIR;
    DriveInfo disk;
    disk.bsdName = path_;
    disk.volumePath = path_;
    disk.givenByHand = true;
    // Reported before the thread exists, so the removal can't overtake the arrival.
    sink.diskChange(kDiskArrived, disk);
    quit_ = false;
    thread_ = std::thread([this, &sink] { poll(sink); });
    return 0;
}

void FolderDriveSource::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that poll can't miss the wake-up between testing quit_ and going
        // to sleep. Once the join below returns, this source reports nothing more.
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void FolderDriveSource::poll(DriveSink &sink) {
    std::unique_lock lock(mutex_);
    // wait_for returns false when the interval runs out, which leads to the next check, and true
    // once quit_ is set, which ends the loop.
    while (!wake_.wait_for(lock, interval_, [this] { return quit_; })) {
        if (presence_.present())
            continue;
        DriveInfo disk;
        disk.bsdName = path_;
        disk.volumePath = path_;
        disk.givenByHand = true;
        lock.unlock();
        sink.diskChange(kDiskGone, disk);
        return; // gone for good: a folder put back is another folder
    }
}

// ---------------------------------------------------------------------------
// Fake

FakeDriveSource::FakeDriveSource(std::vector<DriveInfo> present, int startResult)
    : present_(std::move(present)), startResult_(startResult) {}

int FakeDriveSource::start(DriveSink &sink) {
    // A start made to fail leaves sink_ unset, so later calls of arrive, remove and modify do
    // nothing.
    if (startResult_ != 0)
        return startResult_;
    sink_ = &sink;
    for (const DriveInfo &disk : present_)
        sink.diskChange(kDiskArrived, disk);
    return 0;
}

void FakeDriveSource::arrive(const DriveInfo &disk) {
    if (sink_)
        sink_->diskChange(kDiskArrived, disk);
}

void FakeDriveSource::remove(const DriveInfo &disk) {
    if (sink_)
        sink_->diskChange(kDiskGone, disk);
}

void FakeDriveSource::modify(const DriveInfo &disk) {
    if (sink_)
        sink_->diskModified(disk);
}

} // namespace mac
