// The drives the program may serve and how it finds its own. XXDiskTool
// keeps the qualifying drives a drive source reports (arrivals, removals,
// changes), tells its delegate, and announces a removal to the observers
// (the disk file manager ends the program when its own drive goes).
//
// A qualifying drive is a USB disk of at least 4,000,000,000 bytes mounted
// below the user's removable-media folder (/media/$USER or
// /run/media/$USER), or the folder given with --drive. The program's own
// drive is the one whose mount point is a component prefix of the
// program's folder (the longest wins); failing that, of the current
// folder.
//
// Threads: the source may report from any thread; the dictionary is
// guarded, and the delegate and observers are called through the main
// poster.
#ifndef MAC_CORE_DISK_TOOL_H
#define MAC_CORE_DISK_TOOL_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "main_poster.h"

namespace mac {

// One disk as a drive source describes it.
struct DriveInfo {
    std::string bsdName;        // the kernel's device name ("sdb1"); the folder for --drive
    std::string volumePath;     // the mount point; empty when not mounted
    std::string deviceProtocol; // "USB", or the bus it is on
    uint64_t mediaSize = 0;     // bytes
    bool givenByHand = false;   // the folder named with --drive
};

inline constexpr const char *kProtocolUSB = "USB";
inline constexpr uint64_t kMinimumDriveSize = 4000000000ull;
// The name of the removal notice ("XXDiskDidMoveoutNotification"), whose
// object is the removed drive's volume path.
inline constexpr const char *kDiskDidMoveoutNotification = "XXDiskDidMoveoutNotification";

// Event types of diskChange.
enum DiskChangeType : int { kDiskArrived = 0, kDiskGone = 1 };

class XXDiskTool;

class XXDiskToolDelegate {
  public:
    virtual ~XXDiskToolDelegate() = default;
    virtual void diskDidAppear(XXDiskTool &, const DriveInfo &) {}
    virtual void diskDidDismiss(XXDiskTool &, const DriveInfo &) {}
    virtual void diskDidModify(XXDiskTool &, const DriveInfo &) {}
};

// Where a source's events go.
class DriveSink {
  public:
    virtual ~DriveSink() = default;
    virtual void diskChange(int type, const DriveInfo &disk) = 0;
    virtual void diskModified(const DriveInfo &disk) = 0;
};

// Reports disks to a sink: those present when it starts as arrivals, then
// changes until stopped.
class DriveSource {
  public:
    virtual ~DriveSource() = default;
    // 0, or an errno value when the source cannot watch.
    virtual int start(DriveSink &sink) = 0;
    virtual void stop() = 0;
};

enum class OwnDriveOutcome {
    NoDrive, // no qualifying drive at all
    NotOurs, // drives, but none holds the program
    Found,
};
struct OwnDrive {
    OwnDriveOutcome outcome = OwnDriveOutcome::NoDrive;
    std::string volumePath;
};

class XXDiskTool : public DriveSink {
  public:
    // The program's tool, watching nothing until startWithSource.
    static XXDiskTool &shareDiskTool();
    // /media/$USER and /run/media/$USER.
    static std::vector<std::string> defaultMediaFolders();

    explicit XXDiskTool(std::vector<std::string> mediaFolders = defaultMediaFolders());
    ~XXDiskTool() override;

    // Starts watching through source (registerDiskNotice); its result.
    int startWithSource(std::unique_ptr<DriveSource> source);
    void stop();

    void setMainPoster(MainPoster poster);
    void setDiskToolDelegate(XXDiskToolDelegate *delegate);
    XXDiskToolDelegate *diskToolDelegate() const;
    // Called with the volume path of each qualifying drive that goes.
    int addMoveoutObserver(std::function<void(const std::string &)> observer);
    void removeMoveoutObserver(int id);

    bool checkDiskType(const DriveInfo &disk) const;
    // The qualifying drives by device name.
    std::map<std::string, DriveInfo> diskDict() const;

    // The folder holding the running program ("" when it cannot be told).
    static std::string getAppRunPath();
    // The program's own drive among diskDict().
    OwnDrive findOwnDrive(const std::string &appRunPath, const std::string &currentFolder) const;

    // DriveSink
    void diskChange(int type, const DriveInfo &disk) override;
    void diskModified(const DriveInfo &disk) override;

  private:
    void post(MainTask task) const;

    std::vector<std::string> mediaFolders_;
    mutable std::mutex mutex_;
    std::map<std::string, DriveInfo> disks_;
    MainPoster poster_;
    XXDiskToolDelegate *delegate_ = nullptr;
    std::map<int, std::function<void(const std::string &)>> observers_;
    int nextObserver_ = 1;
    std::unique_ptr<DriveSource> source_;
};

} // namespace mac

#endif
