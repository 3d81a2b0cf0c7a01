#include "computer_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool ComputerTarget::Exists(const std::vector<std::string> &steps) {
    struct stat st;
    return ParentOf(steps) &&
           fstatat(parentFd_, steps.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int ComputerTarget::MakeDir(const std::vector<std::string> &steps) {
    if (!ParentOf(steps))
        return -1;
    return mkdirat(parentFd_, steps.back().c_str(), os::owner_only_modes.folder);
}

} // namespace os
