/*
 * Models the computer's side of the file view: items on disk, their sorted listings, renaming and
 * deleting, and the list of root folders in a pane. initWithPath takes a snapshot of one path, and
 * the list getters read a folder's children on first use and keep them until readChildren runs
 * again. ComputerPaneModel holds the roots and adds an arriving drive only after a delay, which a
 * removal in the meantime cancels. It reports changes of the roots through changed_, if that is
 * set.
 */
#include "file_wrapper.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/paths.h"
#include "protect_file_wrapper.h"
#include "xx_tool.h"

namespace mac {

namespace {

// The group of the vault's sort for a computer item.
int Group(const XXFileWrapper &w) {
    return sortGroupOf(w.isDirectory, XXTool::shareTool().changeFileTypeWithName(w.fileName));
}

// "a.tar.gz" gives "gz". A leading dot starts a hidden name, not an extension, so ".profile" gives
// "", as does a name without a dot.
std::string Extension(const std::string &name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

} // namespace

FileWrapperPtr XXFileWrapper::initWithPath(const std::string &path) {
    auto w = std::make_shared<XXFileWrapper>();
    std::filesystem::path p(path);
    w->fileName = p.filename().string();
    if (w->fileName.empty()) // "/media/usb/" names its folder
        w->fileName = p.parent_path().filename().string();
    w->parentFolderPath =
        p.has_filename() ? p.parent_path().string() : p.parent_path().parent_path().string();
    struct stat st {};
    // The names are filled in before this, so a path that does not exist still yields a wrapper
    // with a usable fullPath; driveGone relies on that.
    if (lstat(path.c_str(), &st) != 0)
        return w;
    w->isLink = S_ISLNK(st.st_mode);
    // lstat tells whether the item is a link; stat then overwrites st, so type, size and time
    // below are those of the link's target.
    if (w->isLink && stat(path.c_str(), &st) != 0)
        return w; // a dangling link: shown, not opened
    // Means that the item could be examined, not that it may be opened: opendir can still fail in
    // readChildren.
    w->readable = true;
    w->isDirectory = S_ISDIR(st.st_mode);
    w->fileSize = w->isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    w->modified = st.st_mtime;
    return w;
}

std::string XXFileWrapper::fullPath() const {
    // Keeps an item directly below the root from getting two slashes.
    if (parentFolderPath.empty() || parentFolderPath == "/")
        return "/" + fileName;
    return parentFolderPath + "/" + fileName;
}

void XXFileWrapper::readChildren() {
    // Set before the early returns, so a folder that can't be read counts as read and empty, and
    // the getters don't try it again each time.
    read_ = true;
    all_.clear();
    visible_.clear();
    folders_.clear();
    if (!isDirectory || !readable)
        return;
    const std::string self = fullPath();
    DIR *dir = opendir(self.c_str());
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        FileWrapperPtr child = initWithPath(self + "/" + name);
        all_.push_back(child);
        // Hidden entries appear in all_ alone, so a hidden folder is missing from folders_ too.
        // The three lists share the same child objects.
        if (name.front() == '.')
            continue;
        visible_.push_back(child);
        if (child->isDirectory)
            folders_.push_back(child);
    }
    closedir(dir);
    for (auto *list : {&all_, &visible_, &folders_})
        sortFileArray(*list);
}

// The reference is to the member itself, so a later readChildren changes what the caller sees.
const std::vector<FileWrapperPtr> &XXFileWrapper::allSubFileArray() {
    if (!read_)
        readChildren();
    return all_;
}

const std::vector<FileWrapperPtr> &XXFileWrapper::allWithoutHiddenFileSubFileArray() {
    if (!read_)
        readChildren();
    return visible_;
}

const std::vector<FileWrapperPtr> &XXFileWrapper::allSubFolderFileArray() {
    if (!read_)
        readChildren();
    return folders_;
}

void sortFileArray(std::vector<FileWrapperPtr> &files) {
    std::vector<std::pair<int, FileWrapperPtr>> keyed;
    keyed.reserve(files.size());
    // The group is worked out once for each file rather than in every comparison. The pointers are
    // moved out here and put back in order below.
    for (FileWrapperPtr &w : files)
        keyed.emplace_back(Group(*w), std::move(w));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        // Names within a group compare byte by byte, so "Zoo" comes before "apple".
        return a.first != b.first ? a.first < b.first : a.second->fileName < b.second->fileName;
    });
    for (size_t i = 0; i < files.size(); ++i)
        files[i] = std::move(keyed[i].second);
}

std::string renamedComputerName(const std::string &oldName, const std::string &newName,
                                bool isDirectory) {
    std::string oldExtension = isDirectory ? std::string() : Extension(oldName);
    // Keeps a file's type when the new name leaves it out: "report.pdf" renamed to "summary"
    // becomes "summary.pdf". The comparison minds letter case, so "summary.PDF" becomes
    // "summary.PDF.pdf". Folders and files without an extension take the new name as it is.
    if (oldExtension.empty() || Extension(newName) == oldExtension)
        return newName;
    return newName + "." + oldExtension;
}

// Returns "" on success and otherwise the key of a text to show. *renamed is written only on
// success. The name is checked as typed, before an extension is added.
std::string renameComputerItem(const FileWrapperPtr &item, const std::string &newName,
                               FileWrapperPtr *renamed) {
    if (!item || !XXTool::checkFileName(newName))
        return "String_98";
    const std::string name = renamedComputerName(item->fileName, newName, item->isDirectory);
    const std::string from = item->fullPath();
    const std::string to = app::JoinPath(item->parentFolderPath, name);
    // An unchanged name has to succeed here, since RENAME_NOREPLACE would refuse it as already
    // existing.
    if (from == to) {
        *renamed = item;
        return "";
    }
    // Never over what is there, not even a file of another letter case's
    // name on a file system that folds case.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? "String_69" : "String_97";
    *renamed = XXFileWrapper::initWithPath(to);
    return "";
}

std::vector<std::string> deleteComputerItems(const std::vector<FileWrapperPtr> &items) {
    std::vector<std::string> left;
    for (const FileWrapperPtr &item : items) {
        const std::string path = item->fullPath();
        std::error_code ec;
        std::filesystem::remove_all(path, ec); // removes a link, not what it points to
        // Checks the disk as well as the error, without following links, so a link left behind is
        // listed even if its target is missing. An item that was already gone counts as deleted.
        if (ec || std::filesystem::symlink_status(path, ec).type() !=
                      std::filesystem::file_type::not_found)
            left.push_back(path);
    }
    return left;
}

ComputerPaneModel::ComputerPaneModel(Timer timer) : timer_(std::move(timer)) {}

void ComputerPaneModel::loadRoots(const std::vector<std::string> &folders) {
    roots_.clear();
    for (const std::string &folder : folders) {
        FileWrapperPtr w = XXFileWrapper::initWithPath(folder);
        // Folders that are missing or are not directories are left out silently. Drives still
        // waiting in pending_ are not touched and join the new list when their timers fire.
        if (w->readable && w->isDirectory)
            roots_.push_back(w);
    }
    if (changed_)
        changed_();
}

void ComputerPaneModel::driveAppeared(const std::string &volumePath) {
    // Numbers each arrival so that a timer can tell whether it is still current. If a drive comes
    // as 1, goes and comes back as 2, the first timer finds 2 in pending_ and stops, and the
    // second adds the drive after its full delay.
    const int arrival = ++arrivals_;
    pending_[volumePath] = arrival;
    timer_(kDriveDelayMs, [this, volumePath, arrival] {
        auto it = pending_.find(volumePath);
        if (it == pending_.end() || it->second != arrival)
            return; // gone, or arrived again since
        pending_.erase(it);
        FileWrapperPtr w = XXFileWrapper::initWithPath(volumePath);
        // A drive already listed, for example by loadRoots, is not added twice. Comparing fullPath
        // makes "/media/usb/" and "/media/usb" the same.
        for (const FileWrapperPtr &root : roots_)
            if (root->fullPath() == w->fullPath())
                return;
        roots_.push_back(w);
        if (changed_)
            changed_();
    });
}

bool ComputerPaneModel::driveGone(const std::string &volumePath, const std::string &ownDrive) {
    // Cancels an arrival whose timer has not fired yet; that timer then finds no entry and adds
    // nothing.
    pending_.erase(volumePath);
    FileWrapperPtr gone = XXFileWrapper::initWithPath(volumePath);
    auto it = std::remove_if(roots_.begin(), roots_.end(), [&](const FileWrapperPtr &root) {
        return root->fullPath() == gone->fullPath();
    });
    if (it != roots_.end()) {
        roots_.erase(it, roots_.end());
        if (changed_)
            changed_();
    }
    // Does not depend on whether the drive was among the roots. With an empty ownDrive the answer
    // is false.
    return !ownDrive.empty() && app::IsSamePath(volumePath, ownDrive) == 0;
}

} // namespace mac
