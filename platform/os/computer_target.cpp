#include "computer_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/os/safe_write.h"

using namespace os;

namespace os {

ComputerFolder::~ComputerFolder() {
    if (fd_ >= 0)
        close(fd_);
}

int ComputerFolder::WriteFile(const std::string &name, bool replace,
                              const std::function<int(int fd)> &fill) const {
    return os::write_file_at(fd_, name, replace, -1, os::owner_only_modes.file, fill);
}

ComputerTarget::~ComputerTarget() {
    if (root_ >= 0)
        close(root_);
}

int ComputerTarget::Open(const std::string &folder) {
    // The folder itself is the user's choice: a link to it is fine.
    root_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root_ < 0 ? -1 : 0;
}

ComputerFolderPtr ComputerTarget::ParentOf(const std::vector<std::string> &steps) {
    std::vector<std::string> parent(steps.begin(), steps.end() - 1);
    if (parent_ && parent == parentSteps_)
        return parent_;
    parent_.reset();
    parentFd_ = -1;
    int fd = os::open_folder_steps(root_, parent, false);
    if (fd < 0)
        return nullptr;
    parent_ = std::make_shared<const ComputerFolder>(fd);
    parentFd_ = fd;
    parentSteps_ = std::move(parent);
    return parent_;
}

namespace {

// Whether inner (a folder's steps) is outer or lies below it.
bool StepsAtOrBelow(const std::vector<std::string> &inner, const std::vector<std::string> &outer) {
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

std::string FoldAscii(std::string name) {
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

} // namespace

// Asking the system costs little by itself, but while the workers create
// and rename files in the same folder, a lookup of a name that is not there
// waits for the folder's lock: the thread that walks and feeds the workers
// then waits once for every file.
bool ComputerTarget::Exists(const std::vector<std::string> &steps) {
    if (!steps.empty()) {
        const std::vector<std::string> parent(steps.begin(), steps.end() - 1);
        while (!made_.empty() && !StepsAtOrBelow(parent, made_.back().steps))
            made_.pop_back();
        if (!made_.empty() && made_.back().steps == parent &&
            made_.back().asked.insert(FoldAscii(steps.back())).second)
            return false;
    }
    struct stat st;
    return ParentOf(steps) &&
           fstatat(parentFd_, steps.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int ComputerTarget::MakeDir(const std::vector<std::string> &steps) {
    if (!ParentOf(steps))
        return -1;
    if (mkdirat(parentFd_, steps.back().c_str(), os::owner_only_modes.folder) < 0)
        return -1;
    // Empty as made. The walk asks about the new folder's parent first
    // (which leaves made_ holding only that parent and folders above it),
    // and goes into the new folder next.
    while (!made_.empty() && !StepsAtOrBelow(steps, made_.back().steps))
        made_.pop_back();
    made_.push_back({steps, {}});
    return 0;
}

} // namespace os
