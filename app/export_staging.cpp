#include "export_staging.h"

#include <algorithm>

#include "paths.h"
#include "side.h"
#include "side_tree.h"
#include "transfer_job.h"

namespace app {

namespace {

std::string KindOf(const std::string &key) {
    return key.substr(0, key.find('-'));
}

// The subfolder of the n-th item of one name (0: the folder itself).
std::string FolderOfOccurrence(const std::string &folder, size_t n) {
    return n == 0 ? folder : JoinPath(folder, std::to_string(n + 1));
}

// Removes a listed entry of the root, with everything in it.
int RemoveEntry(const FileEntry &e) {
    return e.isDirectory && !e.isLink ? SideDeleteTree(e.fullPath, true)
                                      : SideDeleteFile({e.fullPath, true});
}

} // namespace

std::vector<ExportStaging::Batch>
ExportStaging::PlanBatches(const std::string &folder, const std::vector<std::string> &items) {
    std::vector<Batch> batches;
    std::map<std::string, size_t> seen; // name -> how often so far
    for (const std::string &item : items) {
        size_t n = seen[LastPathName(item)]++;
        if (batches.size() <= n)
            batches.push_back({FolderOfOccurrence(folder, n), {}});
        batches[n].items.push_back(item);
    }
    return batches;
}

std::vector<std::string> ExportStaging::StagedPaths(const std::string &folder,
                                                    const std::vector<std::string> &items) {
    std::vector<std::string> staged;
    std::map<std::string, size_t> seen;
    for (const std::string &item : items) {
        std::string name = LastPathName(item);
        staged.push_back(JoinPath(FolderOfOccurrence(folder, seen[name]++), name));
    }
    return staged;
}

std::vector<std::string> ExportStaging::Reusable(const std::string &key) const {
    auto it = done_.find(key);
    if (it == done_.end() || it->second.empty())
        return {};
    for (const std::string &path : it->second)
        if (!SideExists({path, true}))
            return {}; // moved away by the program that took it
    return it->second;
}

std::string ExportStaging::Begin(const std::string &key, const std::vector<Batch> &batches) {
    const std::string kind = KindOf(key);
    for (auto it = done_.begin(); it != done_.end();)
        it = KindOf(it->first) == kind ? done_.erase(it) : std::next(it);
    FileEntryList entries;
    SideListDir(entries, root_, true, false);
    for (const auto &e : entries)
        if (KindOf(e->name) == kind)
            RemoveEntry(*e);
    const std::string folder = JoinPath(root_, key);
    if (SideMakeDir({folder, true}) != 0)
        return {};
    for (const Batch &b : batches)
        if (b.folder != folder && SideMakeDir({b.folder, true}) != 0)
            return {};
    return folder;
}

std::vector<std::string> ExportStaging::Finish(const std::string &key,
                                               const std::vector<std::string> &staged) {
    std::vector<std::string> there;
    std::copy_if(staged.begin(), staged.end(), std::back_inserter(there), [](const std::string &p) {
        return SideExists({p, true});
    });
    done_[key] = there;
    return there;
}

bool ExportStaging::Clear() {
    done_.clear();
    FileEntryList entries;
    if (!SideListDir(entries, root_, true, false))
        return false;
    bool clean = true;
    for (const auto &e : entries)
        clean &= RemoveEntry(*e) == 0;
    return clean;
}

} // namespace app
