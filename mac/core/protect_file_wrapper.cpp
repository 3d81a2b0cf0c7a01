#include "protect_file_wrapper.h"

#include <glib.h>

#include <algorithm>
#include <functional>

#include "main_poster.h"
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

// The group an entry sorts in: folders, video, music, documents, pictures,
// archives, others.
static int Group(const XXProtectFileWrapper &w) {
    if (w.isDirectory || w.fileType == kFileFolder)
        return 0;
    switch (w.fileType) {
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
    using W = XXProtectFileWrapper;
    auto sizeText = [](const W &w) { return std::to_string(w.fileSize); };
    std::function<bool(const ProtectWrapperPtr &, const ProtectWrapperPtr &)> before;
    switch (type) {
    case 0:
        before = [](auto &a, auto &b) { return a->fileName < b->fileName; };
        break;
    case 1:
        before = [](auto &a, auto &b) { return b->fileName < a->fileName; };
        break;
    case 2:
        before = [](auto &a, auto &b) { return a->createDateString < b->createDateString; };
        break;
    case 3:
        before = [](auto &a, auto &b) { return b->createDateString < a->createDateString; };
        break;
    case 4:
        before = [&](auto &a, auto &b) { return sizeText(*a) < sizeText(*b); };
        break;
    default:
        before = [&](auto &a, auto &b) { return sizeText(*b) < sizeText(*a); };
        break;
    }
    std::stable_sort(files.begin(), files.end(), [&](auto &a, auto &b) {
        int ga = Group(*a), gb = Group(*b);
        return ga != gb ? ga < gb : before(a, b);
    });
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
