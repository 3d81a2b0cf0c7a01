#include "open_in_place.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "paths.h"
#include "platform/os/file_names.h"
#include "platform/os/host.h"
#include "platform/os/safe_write.h"
#include "side.h"
#include "side_tree.h"
#include "transfer_engine.h"

namespace app {

bool IsWatchedExtension(const std::string &name) {
    static const char *const kWatched[] = {".doc",  ".docx", ".xls", ".xlsx", ".txt", ".ppt",
                                           ".pptx", ".pdf",  ".h",   ".c",    ".cpp"};
    const std::string ext = PathExtension(PathFileName(name));
    return std::any_of(std::begin(kWatched), std::end(kWatched),
                       [&](const char *w) { return EqualIgnoringAsciiCase(ext, w); });
}

bool ReadCopyStamp(const std::string &path, CopyStamp *stamp) {
    struct stat st;
    if (os_host.lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp->modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp->size = st.st_size;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    return true;
}

bool SameAsVaultFile(const std::string &copyPath, const std::string &vaultPath) {
    SideFilePtr copy = SideOpen({copyPath, true}, kSideRead, 0);
    SideFilePtr vault = SideOpen({vaultPath, false}, kSideRead, 0);
    if (!copy || !vault)
        return false;
    // Each side is read in the pieces it gives; the bytes not yet compared
    // wait in pending until the other side has as many.
    std::string pending[2];
    bool ended[2] = {false, false};
    SideFile *sides[2] = {copy.get(), vault.get()};
    std::vector<char> buffer(kSideBufferSize);
    for (;;) {
        int side = !ended[0] && (pending[0].size() <= pending[1].size() || ended[1]) ? 0 : 1;
        int n = SideRead(*sides[side], buffer.data());
        if (n < 0)
            return false;
        if (n == 0)
            ended[side] = true;
        pending[side].append(buffer.data(), static_cast<size_t>(n));
        size_t common = std::min(pending[0].size(), pending[1].size());
        if (pending[0].compare(0, common, pending[1], 0, common) != 0)
            return false;
        pending[0].erase(0, common);
        pending[1].erase(0, common);
        for (int i : {0, 1})
            if (ended[i] && pending[i].empty() && !pending[1 - i].empty())
                return false; // one side is longer
        if (ended[0] && ended[1])
            return true;
    }
}

std::string FreeNumberedName(const std::string &path) {
    const std::string name = PathFileName(path);
    const std::string ext = PathExtension(name);
    const std::string stem = name.substr(0, name.size() - ext.size());
    for (int n = 2;; ++n) {
        std::string candidate =
            JoinPath(PathParent(path), stem + " (" + std::to_string(n) + ")" + ext);
        struct stat st;
        if (os_host.lstat(candidate.c_str(), &st) != 0 && errno == ENOENT)
            return candidate;
    }
}

OpenInPlace::OpenInPlace(std::string root, OpenInPlaceProgram &program)
    : root_(std::move(root)), program_(program) {}

std::string OpenInPlace::CopyPathOf(const std::string &vaultPath) const {
    std::vector<std::string_view> names = PathComponents(vaultPath);
    if (names.empty() || root_.empty())
        return {};
    std::string copy = root_;
    for (std::string_view n : names) {
        // Every name must stay one name inside the root: no "..", no
        // backslash, nothing the vault might hold but a folder cannot.
        if (os::unsafe_name_reason(n))
            return {};
        copy = JoinPath(copy, n);
    }
    return copy;
}

bool OpenInPlace::Watching(const std::string &copy) {
    std::lock_guard<std::mutex> lock(guard_);
    auto it = copies_.find(copy);
    return it != copies_.end() && it->second.watched;
}

bool OpenInPlace::MakeCopyFolders(const std::string &vaultPath) {
    int root = os_host.open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (root < 0)
        return false;
    std::vector<std::string> steps;
    for (std::string_view n : PathComponents(vaultPath))
        steps.emplace_back(n);
    steps.pop_back();
    // Opened step by step without following links: a link planted in the
    // root cannot lead the copy elsewhere.
    int folder = os::open_folder_steps(root, steps, true, os::owner_only_modes.folder);
    ::close(root);
    if (folder < 0)
        return false;
    ::close(folder);
    return true;
}

OpenNotice OpenInPlace::Open(const std::string &vaultPath) {
    std::lock_guard<std::mutex> lock(guard_);
    const std::string copyPath = CopyPathOf(vaultPath);
    if (copyPath.empty()) {
        program_.Tell(OpenNotice::UnsafeVaultPath, vaultPath);
        return OpenNotice::UnsafeVaultPath;
    }
    auto known = copies_.find(copyPath);
    CopyStamp now;
    const bool present = ReadCopyStamp(copyPath, &now);
    struct stat st;
    if (!present && os_host.lstat(copyPath.c_str(), &st) == 0) {
        // Something that is not our file stands where the copy goes.
        program_.Tell(OpenNotice::FileLocked, copyPath);
        return OpenNotice::FileLocked;
    }
    bool exportIt = true;
    if (known == copies_.end() && present) {
        // A copy this run did not make: one kept by an earlier run (or at
        // this run's start), whose edits may be nowhere else.
        if (OpenNotice told = ResolveKeptCopy(copyPath, vaultPath, &exportIt);
            told != OpenNotice::None)
            return told;
        if (!exportIt && !ReadCopyStamp(copyPath, &now))
            return OpenNotice::Failed;
    } else if (known != copies_.end() && present) {
        Copy &copy = known->second;
        if (copy.seen != now) {
            copy.seen = now;
            copy.pending = copy.watched;
            copy.toldBusy = false;
        }
        if (copy.pending || copy.failed) {
            // The copy holds edits the vault has not: they go in first and
            // the copy is opened again as it is.
            if (!WriteBack(copyPath, copy))
                return copy.failed ? OpenNotice::Failed : OpenNotice::Busy;
            exportIt = false;
        }
    }
    if (exportIt) {
        if (OpenNotice told = Export(vaultPath, copyPath); told != OpenNotice::None)
            return told;
        if (!ReadCopyStamp(copyPath, &now))
            return OpenNotice::Failed;
    }
    return Launch(copyPath, vaultPath, now);
}

OpenNotice OpenInPlace::ResolveKeptCopy(const std::string &copyPath, const std::string &vaultPath,
                                        bool *exportIt) {
    *exportIt = true;
    bool same = false;
    if (!program_.WithVault([&] { same = SameAsVaultFile(copyPath, vaultPath); })) {
        program_.Tell(OpenNotice::Busy, "");
        return OpenNotice::Busy;
    }
    if (same)
        return OpenNotice::None; // nothing of it is lost when the export replaces it
    switch (program_.AskKeptCopy(copyPath)) {
    case KeptCopyChoice::WriteBack: {
        Copy copy;
        copy.vaultPath = vaultPath;
        if (WriteBack(copyPath, copy)) {
            *exportIt = false;
            return OpenNotice::None;
        }
        return copy.toldBusy ? OpenNotice::Busy : OpenNotice::Failed;
    }
    case KeptCopyChoice::OpenVaultVersion:
        return OpenNotice::None;
    case KeptCopyChoice::KeepBoth:
        // Never replacing: a name taken meanwhile is tried again.
        for (int tries = 0; tries < 100; ++tries) {
            if (SideRename(copyPath, FreeNumberedName(copyPath), true) == 0)
                return OpenNotice::None;
            if (errno != EEXIST)
                break;
        }
        program_.Tell(OpenNotice::Failed, copyPath);
        return OpenNotice::Failed;
    case KeptCopyChoice::Cancel:
        break;
    }
    return OpenNotice::CopyKept;
}

OpenNotice OpenInPlace::Export(const std::string &vaultPath, const std::string &copyPath) {
    if (!MakeCopyFolders(vaultPath)) {
        program_.Tell(OpenNotice::Failed, copyPath);
        return OpenNotice::Failed;
    }
    TransferJobPtr job = MakeSaveJob({vaultPath}, PathParent(copyPath));
    job->kind = JobKind::OpenedCopy;
    // An older copy is replaced without asking: it holds nothing new.
    job->state.applyToAll = true;
    job->state.standing = ConflictChoice::Replace;
    JobOutcome outcome;
    if (!program_.RunJob(job, &outcome)) {
        program_.Tell(OpenNotice::Busy, "");
        return OpenNotice::Busy;
    }
    // The job showed its own failure; nothing half-made is opened.
    if (outcome.failed || outcome.cancelled || outcome.refused != Refusal::None)
        return OpenNotice::Failed;
    return OpenNotice::None;
}

OpenNotice OpenInPlace::Launch(const std::string &copyPath, const std::string &vaultPath,
                               const CopyStamp &now) {
    Copy &copy = copies_[copyPath];
    copy.vaultPath = vaultPath;
    copy.watched = IsWatchedExtension(copyPath);
    copy.seen = now;
    copy.pending = copy.toldBusy = copy.failed = false;
    std::string error;
    if (!program_.Launch(copyPath, &error)) {
        program_.Tell(OpenNotice::Failed, error);
        return OpenNotice::Failed;
    }
    return OpenNotice::None;
}

bool OpenInPlace::WriteBack(const std::string &copyPath, Copy &copy) {
    TransferJobPtr job = MakeAddJob({copyPath}, PathParent(copy.vaultPath));
    job->kind = JobKind::OpenedCopy;
    // The vault file is replaced by the complete new one when it closes;
    // it is never deleted first, so a failed job leaves it as it was.
    job->state.applyToAll = true;
    job->state.standing = ConflictChoice::Replace;
    JobOutcome outcome;
    if (!program_.RunJob(job, &outcome)) {
        if (!copy.toldBusy)
            program_.Tell(OpenNotice::Busy, "");
        copy.toldBusy = true;
        return false;
    }
    copy.toldBusy = false;
    if (outcome.failed || outcome.cancelled || outcome.refused != Refusal::None) {
        copy.failed = true;
        copy.pending = false; // tried again at its next change
        program_.Tell(OpenNotice::CopyKept, copyPath);
        return false;
    }
    copy.failed = copy.pending = false;
    program_.WrittenBack(copy.vaultPath);
    return true;
}

void OpenInPlace::Pass() {
    std::lock_guard<std::mutex> lock(guard_);
    PassLocked();
}

void OpenInPlace::PassLocked() {
    for (auto &[copyPath, copy] : copies_) {
        if (!copy.watched)
            continue;
        CopyStamp now;
        if (!ReadCopyStamp(copyPath, &now))
            continue; // being replaced by its editor: seen at a later pass
        if (now != copy.seen) {
            copy.seen = now;
            copy.pending = true;
            copy.toldBusy = false;
        }
        if (!copy.pending)
            continue;
        if (!WriteBack(copyPath, copy) && copy.toldBusy)
            return; // another job runs: the rest waits for a later pass
    }
}

bool OpenInPlace::CleanFolder(const std::string &folder, const std::vector<std::string> &gone) {
    FileEntryList entries;
    if (!SideListDir(entries, folder, true, false))
        return false;
    bool empty = true;
    for (const auto &e : entries) {
        bool ours = std::any_of(gone.begin(), gone.end(), [&](const std::string &g) {
            return IsSamePath(g, e->fullPath) == 0;
        });
        if (e->isDirectory && !e->isLink) {
            if (!CleanFolder(e->fullPath, gone) || SideRemoveDir({e->fullPath, true}) != 0)
                empty = false;
        } else if (!ours || SideDeleteFile({e->fullPath, true}) != 0) {
            // Not a copy of this run: one kept by an earlier run stays.
            empty = false;
        }
    }
    return empty;
}

std::vector<std::string> OpenInPlace::CleanUp() {
    std::lock_guard<std::mutex> lock(guard_);
    std::vector<std::string> kept, gone;
    for (auto &[copyPath, copy] : copies_) {
        CopyStamp now;
        bool changed = ReadCopyStamp(copyPath, &now) && now != copy.seen;
        // The user-interface thread at the end: no job uses the core now.
        bool unsent = copy.watched && (copy.pending || copy.failed || changed) &&
                      !SameAsVaultFile(copyPath, copy.vaultPath);
        (unsent ? kept : gone).push_back(copyPath);
    }
    copies_.clear();
    if (!root_.empty() && CleanFolder(root_, gone))
        SideRemoveDir({root_, true});
    return kept;
}

std::vector<std::string> OpenInPlace::Finish() {
    {
        std::lock_guard<std::mutex> lock(guard_);
        PassLocked();
    }
    return CleanUp();
}

std::vector<LeftoverStep> OpenInPlace::SweepLeftovers() {
    std::lock_guard<std::mutex> lock(guard_);
    std::vector<LeftoverStep> steps;
    if (swept_ || root_.empty())
        return steps;
    swept_ = true;
    FileEntryList entries;
    // Links are listed as themselves and never followed.
    SideListDir(entries, root_, true, true);
    std::vector<std::string> gone;
    for (const auto &e : entries) {
        if (e->isDirectory || e->isLink || copies_.count(e->fullPath))
            continue;
        CopyStamp stamp;
        if (!ReadCopyStamp(e->fullPath, &stamp))
            continue; // not a regular file: not a copy of ours
        std::string vaultPath = e->fullPath.substr(root_.size() + 1);
        if (CopyPathOf(vaultPath) != e->fullPath)
            continue; // no vault file can have had this copy
        LeftoverStep step{LeftoverStep::Kept, e->fullPath, vaultPath};
        if (SameAsVaultFile(e->fullPath, vaultPath)) {
            step.kind = LeftoverStep::Removed;
        } else if (program_.AskWriteBackLeftover(e->fullPath)) {
            Copy copy;
            copy.vaultPath = vaultPath;
            if (WriteBack(e->fullPath, copy))
                step.kind = LeftoverStep::WrittenBack;
        }
        if (step.kind != LeftoverStep::Kept)
            gone.push_back(e->fullPath);
        steps.push_back(std::move(step));
    }
    // The root stays for this run's copies; folders left empty go.
    FileEntryList top;
    if (SideListDir(top, root_, true, false))
        for (const auto &e : top) {
            if (!e->isDirectory || e->isLink) {
                if (std::find(gone.begin(), gone.end(), e->fullPath) != gone.end())
                    SideDeleteFile({e->fullPath, true});
            } else if (CleanFolder(e->fullPath, gone)) {
                SideRemoveDir({e->fullPath, true});
            }
        }
    return steps;
}

void CopyWatcher::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, kWatchInterval, [this] { return stop_; })) {
            lock.unlock();
            open_.Pass();
            lock.lock();
        }
    });
}

void CopyWatcher::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

} // namespace app
