#include "protect_file_wrapper.h"

#include <glib.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "main_poster.h"
#include "platform/os/file_names.h"
#include "text/utf8.h"
#include "xx_tool.h"

namespace mac {

std::string joinVaultPath(std::string_view parent, std::string_view name) {
    if (parent == "/")
        return "/" + std::string(name);
    return std::string(parent) + "/" + std::string(name);
}

ProtectWrapperPtr XXProtectFileWrapper::makeContainerWithRoot() {
    ProtectWrapperPtr container = make();
    container->isDirectory = true;
    container->isRootContainerWrapper = true;
    ProtectWrapperPtr root = make();
    root->isDirectory = true;
    root->isRootWrapper = true;
    root->fileType = kFileFolder;
    root->setIconName(kRootIconName);
    root->createDateString = "--";
    container->addChild(root);
    return container;
}

XXProtectFileWrapper::~XXProtectFileWrapper() {
    g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "XXProtectFileWrapper dealloc");
}

std::string XXProtectFileWrapper::iconName() const {
    switch (fileType) {
    case kFileFolder:
        return iconName_;
    case kFileMusic:
        return "main45";
    case kFilePicture:
        return "main46";
    case kFileArchive:
        return "main50";
    case kFileDocument:
        return "main47";
    case kFileVideo:
        return "main49";
    case kFileOther:
        return "main48";
    default:
        return "main45";
    }
}

std::string XXProtectFileWrapper::displayName() const {
    return utf8::valid(fileName) ? fileName : os::repaired_utf8(fileName);
}

std::vector<ProtectWrapperPtr> XXProtectFileWrapper::allSubFolderArray() const {
    std::vector<ProtectWrapperPtr> folders;
    for (const ProtectWrapperPtr &child : allSubFileArray)
        if (child->isDirectory)
            folders.push_back(child);
    return folders;
}

void XXProtectFileWrapper::addChild(const ProtectWrapperPtr &child) {
    child->parentWrapper = weak_from_this();
    allSubFileArray.push_back(child);
}

void XXProtectFileWrapper::removeChild(const ProtectWrapperPtr &child) {
    auto it = std::find(allSubFileArray.begin(), allSubFileArray.end(), child);
    if (it != allSubFileArray.end())
        allSubFileArray.erase(it);
    child->parentWrapper.reset();
}

void XXProtectFileWrapper::sortFilesWithType(int type) {
    sortFileArray(allSubFileArray, type);
}

int sortGroupOf(bool isDirectory, int fileType) {
    if (isDirectory || fileType == kFileFolder)
        return 0;
    switch (fileType) {
    case kFileVideo:
        return 1;
    case kFileMusic:
        return 2;
    case kFileDocument:
        return 3;
    case kFilePicture:
        return 4;
    case kFileArchive:
        return 5;
    default:
        return 6;
    }
}

void XXProtectFileWrapper::sortFileArray(std::vector<ProtectWrapperPtr> &files, int type) {
    using P = ProtectWrapperPtr;
    auto dateBefore = [](const P &a, const P &b) {
        return a->createTime != b->createTime ? a->createTime < b->createTime
                                              : a->createDateString < b->createDateString;
    };
    std::function<bool(const P &, const P &)> before;
    switch (type) {
    case kSortNameUp:
        before = [](const P &a, const P &b) { return a->fileName < b->fileName; };
        break;
    case kSortNameDown:
        before = [](const P &a, const P &b) { return b->fileName < a->fileName; };
        break;
    case kSortDateUp:
        before = dateBefore;
        break;
    case kSortDateDown:
        before = [&](const P &a, const P &b) { return dateBefore(b, a); };
        break;
    case kSortSizeUp:
        before = [](const P &a, const P &b) { return a->fileSize < b->fileSize; };
        break;
    default:
        before = [](const P &a, const P &b) { return b->fileSize < a->fileSize; };
        break;
    }
    // Groups computed once: a folder of many entries compares often.
    std::vector<std::pair<int, P>> keyed;
    keyed.reserve(files.size());
    for (P &w : files)
        keyed.emplace_back(sortGroupOf(w->isDirectory, w->fileType), std::move(w));
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : before(a.second, b.second);
    });
    for (size_t i = 0; i < files.size(); ++i)
        files[i] = std::move(keyed[i].second);
}

static ProtectWrapperPtr
CopyBelow(const XXProtectFileWrapper &from,
          const std::unordered_map<const XXProtectFileWrapper *, size_t> &wanted,
          std::vector<ProtectWrapperPtr> *found) {
    ProtectWrapperPtr copy = XXProtectFileWrapper::make();
    copy->isDirectory = from.isDirectory;
    copy->isRootWrapper = from.isRootWrapper;
    copy->isRootContainerWrapper = from.isRootContainerWrapper;
    copy->parentFolderPath = from.parentFolderPath;
    copy->fileName = from.fileName;
    copy->setIconName(from.storedIconName());
    copy->fileType = from.fileType;
    copy->fileSize = from.fileSize;
    copy->createDateString = from.createDateString;
    copy->createTime = from.createTime;
    copy->folderLever = from.folderLever;
    copy->isLoopedFolder = from.isLoopedFolder;
    if (auto it = wanted.find(&from); it != wanted.end())
        (*found)[it->second] = copy;
    copy->allSubFileArray.reserve(from.allSubFileArray.size());
    for (const ProtectWrapperPtr &child : from.allSubFileArray)
        copy->addChild(CopyBelow(*child, wanted, found));
    return copy;
}

ProtectWrapperPtr copyTree(const XXProtectFileWrapper &top) {
    std::vector<ProtectWrapperPtr> none;
    return CopyBelow(top, {}, &none);
}

ProtectWrapperPtr copyTree(const XXProtectFileWrapper &top,
                           const std::vector<const XXProtectFileWrapper *> &wanted,
                           std::vector<ProtectWrapperPtr> *found) {
    std::unordered_map<const XXProtectFileWrapper *, size_t> index;
    for (size_t i = 0; i < wanted.size(); ++i)
        index.emplace(wanted[i], i);
    found->assign(wanted.size(), nullptr);
    return CopyBelow(top, index, found);
}

ProtectWrapperPtr findProtectWrapper(const ProtectWrapperPtr &top, const std::string &path,
                                     bool isDirectory) {
    if (!top)
        return nullptr;
    // Names may hold any byte, "/" too in a damaged vault: follow every
    // folder whose path leads to path rather than splitting it.
    std::string own = top->isRootContainerWrapper ? std::string() : top->fullPath();
    if (!top->isRootContainerWrapper && own == path)
        return top->isDirectory == isDirectory ? top : nullptr;
    std::string prefix = own == "/" ? own : own + "/";
    if (!top->isRootContainerWrapper && path.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    for (const ProtectWrapperPtr &child : top->allSubFileArray) {
        if (!child->isDirectory && child->fullPath() != path)
            continue;
        if (ProtectWrapperPtr hit = findProtectWrapper(child, path, isDirectory))
            return hit;
    }
    return nullptr;
}

uint64_t protectWrapperSize(const XXProtectFileWrapper &wrapper) {
    if (!wrapper.isDirectory)
        return wrapper.fileSize;
    uint64_t total = 0;
    for (const ProtectWrapperPtr &child : wrapper.allSubFileArray)
        total += protectWrapperSize(*child);
    return total;
}

SizeAndFileNum protectWrapperSizeAndFileNum(const XXProtectFileWrapper &wrapper) {
    if (!wrapper.isDirectory)
        return {wrapper.fileSize, 1};
    SizeAndFileNum total;
    for (const ProtectWrapperPtr &child : wrapper.allSubFileArray) {
        SizeAndFileNum part = protectWrapperSizeAndFileNum(*child);
        total.size += part.size;
        total.number += part.number;
    }
    return total;
}

uint64_t allSelectedProtectFileSize(const std::vector<ProtectWrapperPtr> &selected) {
    uint64_t total = 0;
    for (const ProtectWrapperPtr &w : selected)
        total += protectWrapperSize(*w);
    return total;
}

} // namespace mac
