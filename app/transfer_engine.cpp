#include "transfer_engine.h"

#include <cerrno>
#include <future>

#include "fs/fs.h"
#include "fs/fs_format.h"
#include "paths.h"
#include "platform/os/file_names.h"
#include "platform/os/safe_write.h"
#include "session.h"

namespace app {

JobOutcome RunTransferJob(TransferJob &job, TransferReport &report, DriveInfoSource &drives) {
    TransferEngine engine(job, report, drives);
    return engine.Run();
}

TransferEngine::TransferEngine(TransferJob &job, TransferReport &report, DriveInfoSource &drives)
    : job_(job),
      rules_(RulesForJob(job.sourceOnComputer, job.mode == kModeDelete, job.destinationOnComputer)),
      report_(report), drives_(drives) {
    size_t workers = 0;
    if (!Deleting()) {
        pool_ = std::make_unique<os::task_pool>();
        workers = pool_->workers();
    }
    buffers_.resize(workers + 1); // each made by the one thread that uses it
}

char *TransferEngine::Buffer(size_t slot) {
    if (!buffers_[slot])
        buffers_[slot] = std::make_unique_for_overwrite<char[]>(2 * kSideBufferSize);
    return buffers_[slot].get();
}

static bool GoesOn(int result) {
    return result == kResultDone || result == kResultSkipped || result == kResultMerge;
}

JobOutcome TransferEngine::Run() {
    ReportPercent();
    outcome_.refused = CheckJobPaths(job_);
    if (outcome_.refused != kRefuseNone) {
        report_.Refused(outcome_.refused);
        outcome_.result = kResultCancelled;
        report_.Finished(outcome_);
        return outcome_;
    }
    // The vault's changes land together at the end, with the core's
    // batched writing (a pulled drive cuts the vault back to the state
    // before the job), and its folder indexes are read once. Not while
    // moving from the computer: a source is deleted as soon as its copy
    // closed, so that copy must be on the drive.
    const bool vaultSide = !job_.sourceOnComputer || (!Deleting() && !job_.destinationOnComputer);
    const bool batched = vaultSide && !(Moving() && job_.sourceOnComputer);
    if (batched)
        fs_set_batched(1);
    outcome_.result = SourcePass();
    if (!job_.sourceOnComputer)
        fs_read_ahead(nullptr, 0);
    if (batched && fs_set_batched(0) < 0 && GoesOn(outcome_.result))
        outcome_.result =
            Fail(job_.destinationFolder, "the vault's folders could not be written", errno);
    outcome_.cancelled = Cancelled();
    // A cancelled job never reports a failure.
    outcome_.failed =
        !GoesOn(outcome_.result) && outcome_.result != kResultCancelled && !Cancelled();
    if (outcome_.failed)
        report_.Failed(outcome_);
    else
        report_.Finished(outcome_);
    return outcome_;
}

int TransferEngine::SourcePass() {
    int result = WalkSources();
    Settle();
    if (workerFailed_ && GoesOn(result))
        result = kResultFailed;
    return result;
}

void TransferEngine::Settle() {
    if (pool_)
        pool_->drain([this] { ReportPercent(); });
    moving_.clear();
    vaultNames_.Forget(); // what landed meanwhile may be missing from folders it read
    ReportPercent();
}

int TransferEngine::WalkSources() {
    const bool fromComputer = job_.sourceOnComputer;
    if (!Deleting() && job_.destinationOnComputer && computer_.Open(job_.destinationFolder) < 0)
        return Fail(job_.destinationFolder, "the destination folder cannot be opened", errno);

    // Sizes first, once, before any data moves; the vault files to be read
    // are handed to the core's read-ahead meanwhile, all in walk order.
    VaultReadAhead ahead;
    std::vector<SourceItem> items;
    for (const std::string &source : job_.sources) {
        if (Cancelled())
            break;
        SourceItem item;
        std::string why;
        if (const char *unsafe = os::unsafe_name_reason(LastPathName(source))) {
            outcome_.leftOut.push_back({source, std::string("refused name (") + unsafe + ")"});
            continue;
        }
        if (!DescribeSource(source, fromComputer, rules_, &item, &why)) {
            outcome_.leftOut.push_back({source, why});
            continue;
        }
        job_.state.totalBytes += SourceTreeBytes(item, fromComputer, rules_, job_.state.cancel,
                                                 loops_, ReadsVaultFiles() ? &ahead : nullptr);
        items.push_back(std::move(item));
    }
    ahead.Flush();

    int result = kResultDone;
    for (const SourceItem &item : items) {
        if (Stopping())
            break;
        const std::string &name = item.name;
        Place target;
        if (!Deleting())
            target = {JoinOnSide(job_.destinationFolder, name, job_.destinationOnComputer), {name}};
        if (item.isDirectory && !Deleting()) {
            int c = CheckConflict(target, true);
            if (c == kResultSkipped)
                continue;
            if (c == kResultCancelled) {
                result = c;
                break;
            }
            if (c == kResultGoAhead && MakeDir(target) < 0) {
                result = Fail(target.path, "the folder cannot be created", errno);
                break;
            }
        }
        // A move decides on a folder once the files below it have landed.
        if (job_.mode != kModeCopy && item.isDirectory)
            Settle();
        int keptBefore = kept_;
        result = TransferTree(item, target);
        if (job_.mode != kModeCopy && item.isDirectory)
            Settle();
        if (result == kResultDone && item.isDirectory && job_.mode != kModeCopy && !Stopping() &&
            kept_ == keptBefore) {
            if (RemoveSourceDir(item) < 0) {
                result = Fail(item.path, "the emptied folder cannot be removed", errno);
                break;
            }
        } else if (!GoesOn(result)) {
            break;
        }
    }
    return result;
}

int TransferEngine::TransferTree(const SourceItem &source, const Place &destination) {
    if (!source.isDirectory)
        return CopyOneFile(source, destination);
    const bool fromVault = !job_.sourceOnComputer;
    if (fromVault && !loops_.Enter(source.path))
        return kResultDone; // the caller found the loop and said so
    int r = TransferChildren(source, destination);
    if (fromVault)
        loops_.Leave(source.path);
    return Cancelled() ? kResultDone : r;
}

int TransferEngine::TransferChildren(const SourceItem &source, const Place &destination) {
    SourceListing listing;
    if (!ListSourceFolder(source.path, job_.sourceOnComputer, rules_, &listing))
        return Fail(source.path, "the folder cannot be read", errno);
    kept_ += static_cast<int>(listing.leftOut.size());
    for (LeftOutItem &left : listing.leftOut)
        outcome_.leftOut.push_back(std::move(left));

    int r = kResultDone;
    for (const SourceItem &child : listing.children) {
        if (Stopping())
            break;
        if (child.isDirectory && !job_.sourceOnComputer && loops_.IsOpen(child.path)) {
            outcome_.leftOut.push_back(
                {child.path,
                 "leads back to a folder that holds it (the vault is damaged): left out"});
            ++kept_;
            continue;
        }
        Place target;
        if (!Deleting())
            target = Below(destination, child.name);
        if (child.isDirectory && !Deleting()) {
            // Cancel and a closed question go on: the walk below stops at
            // once on cancel, and a closed question about a folder merges.
            int c = CheckConflict(target, true);
            if (c == kResultSkipped) {
                ++kept_;
                continue;
            }
            if (c == kResultGoAhead && MakeDir(target) < 0)
                return Fail(target.path, "the folder cannot be created", errno);
        }
        if (job_.mode != kModeCopy && child.isDirectory)
            Settle();
        int keptBefore = kept_;
        r = TransferTree(child, target);
        if (job_.mode != kModeCopy && child.isDirectory)
            Settle();
        if (r == kResultDone && child.isDirectory && job_.mode != kModeCopy && !Stopping() &&
            kept_ == keptBefore) {
            if (RemoveSourceDir(child) < 0)
                return Fail(child.path, "the emptied folder cannot be removed", errno);
        } else if (!GoesOn(r)) {
            return r;
        }
    }
    return r;
}

// Files read from the vault: the core reads their stored data ahead, many
// requests at a time, while the workers write out the files before them.
bool TransferEngine::ReadsVaultFiles() const {
    // A move within the vault renames: nothing is read.
    return !job_.sourceOnComputer && !Deleting() &&
           (job_.destinationOnComputer || job_.mode == kModeCopy);
}

int TransferEngine::CopyOneFile(const SourceItem &source, const Place &destination) {
    if (Deleting()) {
        if (SideDeleteFile({source.path, job_.sourceOnComputer}) < 0)
            return Fail(source.path, "cannot be deleted", errno);
        job_.state.doneBytes += source.size;
        ReportPercent();
        return kResultDone;
    }
    int room = RoomForFile(source, destination);
    if (room != kResultGoAhead)
        return room;
    FileStep step{source, destination, false, nullptr};
    int c = CheckConflict(destination, false, &step.replace);
    if (c != kResultGoAhead) {
        if (c == kResultSkipped)
            ++kept_;
        if (c == kResultClosed) {
            std::lock_guard<std::mutex> lock(failureMutex_);
            if (outcome_.failure.path.empty())
                outcome_.failure = {destination.path,
                                    "the question whether to replace it was closed", 0};
        }
        return Cancelled() ? kResultDone : c;
    }
    if (job_.destinationOnComputer && !(step.folder = computer_.ParentOf(destination.steps)))
        return Fail(destination.path, "cannot be written", errno);
    if (source.size > static_cast<uint64_t>(kSideBufferSize)) {
        // Several pieces: alone, in order, reporting each piece.
        Settle();
        if (Stopping())
            return Cancelled() ? kResultDone : kResultFailed;
        int r = MoveFile(step, JobSlot());
        ReportPercent();
        return r;
    }
    moving_.insert(fs_name_key(destination.path));
    pool_->submit(
        [this, step](size_t w) {
            if (MoveFile(step, w) == kResultFailed)
                workerFailed_ = true;
        },
        [this] { ReportPercent(); });
    ReportPercent();
    return workerFailed_ ? kResultFailed : kResultDone;
}

int TransferEngine::MoveFile(const FileStep &step, size_t slot) {
    // Handed in before a cancel or another file's failure: it stays.
    if (Stopping()) {
        ++kept_;
        return kResultDone;
    }
    const SidePath from{step.source.path, job_.sourceOnComputer};
    SideFilePtr in = SideOpen(from, kSideRead, 0);
    if (!in)
        return Fail(step.source.path, "cannot be opened", errno);
    bool stopped = false;
    int r = job_.destinationOnComputer ? StoreOnComputer(*in, step, slot, &stopped)
                                       : StoreInVault(*in, step, slot, &stopped);
    SideClose(std::move(in));
    if (r < 0)
        return r;
    if (stopped) {
        ++kept_;
        return kResultDone;
    }
    // Only now is the copy complete and closed: the source may go.
    if (Moving() && SideDeleteFile(from) < 0)
        return Fail(step.source.path, "was copied but cannot be deleted", errno);
    return kResultDone;
}

int TransferEngine::RoomForFile(const SourceItem &source, const Place &destination) {
    const std::string drive =
        job_.destinationOnComputer ? PathParent(destination.path) : SessionDrive();
    auto room = room_.find(drive);
    if (room == room_.end() || room->second < source.size) {
        uint64_t free = 0;
        if (!drives_.FreeSpace(drive, &free))
            return Fail(drive, "the drive's free space cannot be read", errno);
        room = room_.insert_or_assign(drive, free).first;
    }
    if (room->second < source.size) {
        report_.DiskFull(destination.path);
        outcome_.diskFull = true;
        job_.state.cancel = true;
        return kResultDone;
    }
    // A file system does not change kind during a job: asked once per folder.
    auto known = kinds_.find(drive);
    if (known == kinds_.end())
        known = kinds_.emplace(drive, drives_.Kind(drive)).first;
    if (known->second == kVolumeFat && source.size > kFatLargestFile) {
        report_.FileTooLarge(source.path);
        outcome_.tooLarge.push_back(source.path);
        ++kept_;
        return kResultDone;
    }
    room->second -= source.size;
    return kResultGoAhead;
}

TransferEngine::Pumped TransferEngine::PumpBytes(SideFile &in, const SourceItem &item,
                                                 const std::string &destination, size_t slot,
                                                 const std::function<int(const char *, int)> &sink,
                                                 bool overlap) {
    char *buffer = Buffer(slot);
    char *probe = buffer + kSideBufferSize;
    if (overlap && !overlapBuffer_)
        overlapBuffer_ = std::make_unique_for_overwrite<char[]>(kSideBufferSize);
    char *pieces[2] = {buffer, overlapBuffer_.get()};
    int current = 0;
    // The piece handed to the second thread: 0, or the errno of its write.
    // Every return waits for it (the future's destructor), so no write
    // outlives the call.
    std::future<int> writing;
    auto written = [&] {
        int error = writing.valid() ? writing.get() : 0;
        if (error != 0) {
            errno = error;
            Fail(destination, "cannot be written", errno);
        }
        return error == 0;
    };
    // The size was declared before the first byte: a source that changes
    // size while read must fail before its last piece is written, or a
    // copy that closes cleanly would hide the change.
    auto changed = [&] {
        Fail(item.path, "changed size while it was read; it is kept as it is", 0);
        return Pumped::Failed;
    };
    if (item.size == 0 && SideRead(in, probe) != 0)
        return changed();
    uint64_t copied = 0;
    while (copied < item.size) {
        if (Cancelled())
            return Pumped::Stopped;
        char *piece = overlap ? pieces[current] : buffer;
        int n = SideRead(in, piece);
        if (n < 0) {
            Fail(item.path, "cannot be read", errno);
            return Pumped::Failed;
        }
        if (n == 0 || static_cast<uint64_t>(n) > item.size - copied)
            return changed();
        if (copied + static_cast<uint64_t>(n) == item.size && SideRead(in, probe) != 0)
            return changed();
        if (!written())
            return Pumped::Failed;
        if (overlap) {
            writing = std::async(std::launch::async, [&sink, piece, n] {
                errno = 0;
                return sink(piece, n) < 0 ? (errno != 0 ? errno : EIO) : 0;
            });
            current ^= 1;
        } else if (sink(piece, n) < 0) {
            Fail(destination, "cannot be written", errno);
            return Pumped::Failed;
        }
        copied += static_cast<uint64_t>(n);
        job_.state.doneBytes += static_cast<uint64_t>(n);
        if (slot == JobSlot())
            ReportPercent();
    }
    return written() ? Pumped::Done : Pumped::Failed;
}

int TransferEngine::StoreInVault(SideFile &in, const FileStep &step, size_t slot, bool *stopped) {
    const std::string &path = step.destination.path;
    SideFilePtr out = SideOpen({path, false}, kSideWrite, step.source.size);
    if (!out)
        return Fail(path, "cannot be created in the vault", errno);
    Pumped p = PumpBytes(in, step.source, path, slot, [&](const char *bytes, int n) {
        return SideWrite(*out, bytes, n) == n ? 0 : -1;
    });
    // The vault publishes a file at its close, and only when all its bytes
    // came: a stopped or failed one leaves the vault as it was.
    int closed = SideClose(std::move(out));
    if (p == Pumped::Failed)
        return kResultFailed;
    if (p == Pumped::Stopped) {
        *stopped = true;
        return kResultDone;
    }
    if (closed < 0)
        return Fail(path, "could not be stored in the vault", errno);
    return kResultDone;
}

int TransferEngine::StoreOnComputer(SideFile &in, const FileStep &step, size_t slot,
                                    bool *stopped) {
    const std::string &path = step.destination.path;
    Pumped p = Pumped::Done;
    int r = step.folder->WriteFile(step.destination.steps.back(), step.replace, [&](int fd) {
        // A file of several pieces is written out while its next piece is
        // read and decrypted.
        const bool overlap =
            slot == JobSlot() && step.source.size > static_cast<uint64_t>(kSideBufferSize);
        p = PumpBytes(
            in, step.source, path, slot,
            [fd](const char *bytes, int n) { return os::write_all(fd, bytes, n); }, overlap);
        if (p == Pumped::Done)
            return 0;
        errno = ECANCELED;
        return -1;
    });
    if (p == Pumped::Failed)
        return kResultFailed;
    if (p == Pumped::Stopped) {
        *stopped = true;
        return kResultDone;
    }
    if (r < 0)
        return Fail(path, "cannot be written", errno);
    return kResultDone;
}

int TransferEngine::CheckConflict(const Place &destination, bool isDirectory, bool *exists) {
    TransferState &s = job_.state;
    if (exists)
        *exists = false;
    if (Cancelled())
        return kResultCancelled;
    // A file still moving may land under this name: let it, then ask.
    if (moving_.count(fs_name_key(destination.path)))
        Settle();
    if (!Exists(destination))
        return kResultGoAhead;
    if (exists)
        *exists = true;
    if (s.applyToAll) {
        if (s.replaceChoice == 1)
            return isDirectory ? kResultMerge : kResultGoAhead;
        return kResultSkipped;
    }
    // The files decided on before land first: a cancel given in answer
    // stops only what comes after the question.
    Settle();
    ConflictAnswer answer = report_.Conflict(destination.path, isDirectory);
    if (answer.result == kResultCancelled) {
        s.cancel = true;
        return kResultCancelled;
    }
    s.applyToAll = answer.applyToAll;
    s.replaceChoice = answer.result == kResultGoAhead ? 1 : 0;
    if (answer.result == kResultGoAhead && isDirectory)
        return kResultMerge;
    return answer.result;
}

bool TransferEngine::Exists(const Place &destination) {
    if (job_.destinationOnComputer)
        return computer_.Exists(destination.steps);
    return vaultNames_.Exists(destination.path);
}

int TransferEngine::MakeDir(const Place &destination) {
    if (job_.destinationOnComputer)
        return computer_.MakeDir(destination.steps);
    return SideMakeDir({destination.path, false});
}

int TransferEngine::RemoveSourceDir(const SourceItem &source) {
    return SideRemoveDir({source.path, job_.sourceOnComputer});
}

TransferEngine::Place TransferEngine::Below(const Place &folder, const std::string &name) const {
    Place p{JoinOnSide(folder.path, name, job_.destinationOnComputer), folder.steps};
    p.steps.push_back(name);
    return p;
}

int TransferEngine::Fail(const std::string &path, const std::string &why, int error) {
    std::lock_guard<std::mutex> lock(failureMutex_);
    if (outcome_.failure.path.empty())
        outcome_.failure = {path, why, error};
    return kResultFailed;
}

// The job's thread only. Nothing more is reported once cancelled: files
// that were already moving may still land, but the window is closing.
void TransferEngine::ReportPercent() {
    if (Cancelled())
        return;
    int percent = job_.state.Percent();
    if (percent == job_.state.lastPercent)
        return;
    job_.state.lastPercent = percent;
    report_.Progress(percent);
}

} // namespace app
