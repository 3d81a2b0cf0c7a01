/*
 * Filters the disk events of a drive source, keeps the qualifying drives by device name and passes
 * the news on. An event enters through diskChange on the source's thread, updates disks_ under
 * mutex_, and then goes through post to the delegate and, for a removal, to the observers.
 * findOwnDrive works on a copy of that dictionary to decide which drive holds the program. The
 * mutex is not recursive, so sources, posters, delegates and observers are all called with it
 * released.
 */
#include "disk_tool.h"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/os/mounts.h"

namespace mac {

XXDiskTool &XXDiskTool::shareDiskTool() {
    static XXDiskTool *tool = new XXDiskTool(); // lives until the process ends
    return *tool;
}

// A user name that is empty or holds a slash would point outside the user's own media folder, so
// it yields no folders at all. checkDiskType then accepts only a drive given by hand.
std::vector<std::string> XXDiskTool::defaultMediaFolders() {
    std::string user;
    if (const passwd *pw = getpwuid(getuid()))
        user = pw->pw_name;
    else if (const char *name = getenv("USER"))
        user = name;
    if (user.empty() || user.find('/') != std::string::npos)
        return {};
    return {"/media/" + user, "/run/media/" + user};
}

XXDiskTool::XXDiskTool(std::vector<std::string> mediaFolders)
    : mediaFolders_(std::move(mediaFolders)) {}

XXDiskTool::~XXDiskTool() {
    stop();
}

int XXDiskTool::startWithSource(std::unique_ptr<DriveSource> source) {
    stop();
    if (!source)
        return EINVAL;
    // Started without the lock and before it is stored, because a source may report its present
    // drives from inside start, and diskChange takes mutex_ itself. When start fails, the source
    // is destroyed on return and nothing is kept.
    int r = source->start(*this);
    if (r == 0) {
        std::lock_guard lock(mutex_);
        source_ = std::move(source);
    }
    return r;
}

void XXDiskTool::stop() {
    std::unique_ptr<DriveSource> source;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock but stopped outside it: stop may wait for a thread that is just
        // then in diskChange and needs mutex_. A second call finds a null source and does nothing.
        source = std::move(source_);
    }
    if (source)
        source->stop();
}

void XXDiskTool::setMainPoster(MainPoster poster) {
    std::lock_guard lock(mutex_);
    poster_ = std::move(poster);
}

void XXDiskTool::setDiskToolDelegate(XXDiskToolDelegate *delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

XXDiskToolDelegate *XXDiskTool::diskToolDelegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

int XXDiskTool::addMoveoutObserver(std::function<void(const std::string &)> observer) {
    std::lock_guard lock(mutex_);
    observers_[nextObserver_] = std::move(observer);
    return nextObserver_++;
}

void XXDiskTool::removeMoveoutObserver(int id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

// Runs the task through a copy of the poster, with mutex_ free because the tasks lock it again.
// With no poster set, the task runs at once on the calling thread.
void XXDiskTool::post(MainTask task) const {
    MainPoster poster;
    {
        std::lock_guard lock(mutex_);
        poster = poster_;
    }
    if (poster)
        poster(std::move(task));
    else
        task();
}

// A drive given by hand needs only a name and a path; the bus, size and folder tests are for the
// others. With the media folder "/media/u", a volume at "/media/u/KEY" passes, while "/media/u"
// itself does not.
bool XXDiskTool::checkDiskType(const DriveInfo &disk) const {
    if (disk.bsdName.empty() || disk.volumePath.empty())
        return false;
    if (disk.givenByHand)
        return true;
    if (disk.deviceProtocol != kProtocolUSB || disk.mediaSize < kMinimumDriveSize)
        return false;
    for (const std::string &folder : mediaFolders_)
        if (disk.volumePath != folder && os::path_has_prefix(disk.volumePath, folder))
            return true;
    return false;
}

std::map<std::string, DriveInfo> XXDiskTool::diskDict() const {
    std::lock_guard lock(mutex_);
    return disks_;
}

void XXDiskTool::diskChange(int type, const DriveInfo &disk) {
    // Removals pass the same filter as arrivals, so a source must describe a leaving drive as it
    // did when it came, or its entry stays in disks_.
    if (!checkDiskType(disk) || (type != kDiskArrived && type != kDiskGone))
        return;
    {
        std::lock_guard lock(mutex_);
        if (type == kDiskGone)
            disks_.erase(disk.bsdName);
        else
            disks_[disk.bsdName] = disk;
    }
    // Posted after the dictionary is updated, so a delegate that calls findOwnDrive sees the new
    // state. The disk is captured by value because the task may run after the caller's object is
    // gone.
    post([this, type, disk] {
        XXDiskToolDelegate *delegate = diskToolDelegate();
        if (type == kDiskArrived) {
            if (delegate)
                delegate->diskDidAppear(*this, disk);
            return;
        }
        if (delegate)
            delegate->diskDidDismiss(*this, disk);
        std::map<int, std::function<void(const std::string &)>> observers;
        {
            std::lock_guard lock(mutex_);
            // Iterating over a copy lets an observer add or remove observers, which takes mutex_
            // and changes the map. One removed during the round is still called in it.
            observers = observers_;
        }
        for (auto &[id, observer] : observers)
            observer(disk.volumePath);
    });
}

void XXDiskTool::diskModified(const DriveInfo &disk) {
    post([this, disk] {
        if (XXDiskToolDelegate *delegate = diskToolDelegate())
            delegate->diskDidModify(*this, disk);
    });
}

std::string XXDiskTool::getAppRunPath() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length comes from its result.
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The longest volume path that is a component prefix of folder.
static std::string LongestHolding(const std::map<std::string, DriveInfo> &disks,
                                  const std::string &folder) {
    std::string best;
    if (folder.empty())
        return best;
    // With volumes at "/media/u/A" and "/media/u/A/B", the folder "/media/u/A/B/bin" lies in both,
    // and the longer path, the innermost mount, wins.
    for (const auto &[name, disk] : disks)
        if (os::path_has_prefix(folder, disk.volumePath) && disk.volumePath.size() > best.size())
            best = disk.volumePath;
    return best;
}

OwnDrive XXDiskTool::findOwnDrive(const std::string &appRunPath,
                                  const std::string &currentFolder) const {
    std::map<std::string, DriveInfo> disks = diskDict();
    if (disks.empty())
        return {OwnDriveOutcome::NoDrive, {}};
    for (const auto &[name, disk] : disks) {
        g_log(kLogDomain, G_LOG_LEVEL_INFO, "volumePath__%s", disk.volumePath.c_str());
        // A folder named as the drive is the drive, wherever the program is.
        if (disk.givenByHand)
            return {OwnDriveOutcome::Found, disk.volumePath};
    }
    std::string own = LongestHolding(disks, appRunPath);
    if (own.empty())
        own = LongestHolding(disks, currentFolder);
    if (own.empty())
        return {OwnDriveOutcome::NotOurs, {}};
    return {OwnDriveOutcome::Found, own};
}

} // namespace mac
