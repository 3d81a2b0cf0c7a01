#include "computer_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/safe_write.h"

ComputerTarget::~ComputerTarget() {
    ForgetParent();
    if (root_ >= 0)
        close(root_);
}

int ComputerTarget::Open(const std::string &folder) {
    // The folder itself is the user's choice: a link to it is fine.
    root_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root_ < 0 ? -1 : 0;
}

void ComputerTarget::ForgetParent() {
    if (parent_ >= 0)
        close(parent_);
    parent_ = -1;
    parentSteps_.clear();
}

int ComputerTarget::Parent(const std::vector<std::string> &steps) {
    std::vector<std::string> parent(steps.begin(), steps.end() - 1);
    if (parent_ >= 0 && parent == parentSteps_)
        return parent_;
    ForgetParent();
    parent_ = os::open_folder_steps(root_, parent, false);
    if (parent_ >= 0)
        parentSteps_ = std::move(parent);
    return parent_;
}

bool ComputerTarget::Exists(const std::vector<std::string> &steps) {
    int dir = Parent(steps);
    struct stat st;
    return dir >= 0 && fstatat(dir, steps.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int ComputerTarget::MakeDir(const std::vector<std::string> &steps) {
    int dir = Parent(steps);
    if (dir < 0)
        return -1;
    return mkdirat(dir, steps.back().c_str(), os::owner_only_modes.folder);
}

int ComputerTarget::WriteFile(const std::vector<std::string> &steps, bool replace,
                              const std::function<int(int fd)> &fill) {
    int dir = Parent(steps);
    if (dir < 0)
        return -1;
    return os::write_file_at(dir, steps.back(), replace, -1, os::owner_only_modes.file, fill);
}
