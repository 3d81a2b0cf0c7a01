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
    : job_(job), rules_([&job] {
          SourceRules rules =
              RulesForJob(job.sourceOnComputer, job.mode == kModeDelete, job.destinationOnComputer);
          rules.skipHidden = !job.hiddenInFolders;
          return rules;
      }()),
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

static bool GoesOn(StepResult result) {
    return result == StepResult::Done || result == StepResult::Skipped ||
           result == StepResult::Merge;
}

JobOutcome TransferEngine::Run() {
    ReportProgress();
    outcome_.refused = CheckJobPaths(job_);
    if (outcome_.refused != Refusal::None) {
        report_.Refused(outcome_.refused);
        outcome_.result = StepResult::Cancelled;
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
        !GoesOn(outcome_.result) && outcome_.result != StepResult::Cancelled && !Cancelled();
    if (outcome_.failed)
        report_.Failed(outcome_);
    else
        report_.Finished(outcome_);
    return outcome_;
}

StepResult TransferEngine::SourcePass() {
    StepResult result = WalkSources();
    Settle();
    if (workerFailed_ && GoesOn(result))
        result = StepResult::Failed;
    return result;
}

void TransferEngine::Settle() {
    if (pool_)
        pool_->drain([this] { ReportProgress(); });
    moving_.clear();
    vaultNames_.Forget(); // what landed meanwhile may be missing from folders it read
    ReportProgress();
}

StepResult TransferEngine::WalkSources() {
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

    StepResult r = TransferItems(items, {job_.destinationFolder, {}}, true);
    // Files still moving may fail after the walk: each failure is put to
    // the report as the walk's own are.
    for (;;) {
        Settle();
        if (!workerFailed_ || Cancelled() || !GoesOn(r))
            return r;
        if (!SkipFailure())
            return StepResult::Failed;
    }
}

StepResult TransferEngine::TransferTree(const SourceItem &source, const Place &destination) {
    if (!source.isDirectory)
        return CopyOneFile(source, destination);
    const bool fromVault = !job_.sourceOnComputer;
    if (fromVault && !loops_.Enter(source.path))
        return StepResult::Done; // the caller found the loop and said so
    SourceListing listing;
    StepResult r;
    if (!ListSourceFolder(source.path, job_.sourceOnComputer, rules_, &listing)) {
        r = Fail(source.path, "the folder cannot be read", errno);
    } else {
        kept_ += static_cast<int>(listing.leftOut.size());
        for (LeftOutItem &left : listing.leftOut)
            outcome_.leftOut.push_back(std::move(left));
        r = TransferItems(listing.children, destination, false);
    }
    if (fromVault)
        loops_.Leave(source.path);
    return Cancelled() ? StepResult::Done : r;
}

StepResult TransferEngine::TransferItems(const std::vector<SourceItem> &items, const Place &folder,
                                         bool sources) {
    StepResult r = StepResult::Done;
    for (size_t i = 0; i < items.size(); ++i) {
        const SourceItem &item = items[i];
        // A source folder is walked with no other source's files moving,
        // so that a failure below it is its own.
        const bool alone = item.isDirectory && (sources || job_.mode != kModeCopy);
        if (alone)
            Settle();
        // A file of an earlier source failed on a worker meanwhile.
        if (sources && workerFailed_ && !Cancelled() && !SkipFailure()) {
            r = StepResult::Failed;
            break;
        }
        if (Stopping())
            break;
        if (sources)
            source_ = i;
        if (item.isDirectory && !job_.sourceOnComputer && loops_.IsOpen(item.path)) {
            outcome_.leftOut.push_back(
                {item.path,
                 "leads back to a folder that holds it (the vault is damaged): left out"});
            ++kept_;
            continue;
        }
        Place target;
        if (!Deleting())
            target = Below(folder, item.name);
        if (item.isDirectory && !Deleting()) {
            // A closed question about a folder merges.
            StepResult c = CheckConflict(target, true);
            if (c == StepResult::Skipped) {
                ++kept_;
                continue;
            }
            if (c == StepResult::Cancelled) {
                r = c;
                break;
            }
            if (c == StepResult::GoAhead && MakeDir(target) < 0)
                r = Fail(target.path, "the folder cannot be created", errno);
        }
        int keptBefore = kept_;
        if (r != StepResult::Failed)
            r = TransferTree(item, target);
        if (alone)
            Settle();
        if (r == StepResult::Done && item.isDirectory && job_.mode != kModeCopy && !Stopping() &&
            kept_ == keptBefore) {
            if (RemoveSourceDir(item) < 0)
                r = Fail(item.path, "the emptied folder cannot be removed", errno);
        }
        if (GoesOn(r))
            continue;
        if (!(sources && r == StepResult::Failed && SkipFailure()))
            break;
        r = StepResult::Done;
        ++kept_;
    }
    return r;
}

bool TransferEngine::SkipFailure() {
    Settle();
    if (Cancelled() || failureStopped_)
        return false;
    TransferFailure failure;
    size_t failed;
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        failure = outcome_.failure;
        failed = workerFailed_ ? failedSource_ : source_;
    }
    FailureChoice choice =
        job_.state.skipAllFailures ? FailureChoice::SkipAll : report_.Failure(failure);
    if (choice == FailureChoice::Stop) {
        failureStopped_ = true; // asked once: the walk now ends
        return false;
    }
    if (choice == FailureChoice::SkipAll)
        job_.state.skipAllFailures = true;
    std::vector<FileStep> again;
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        outcome_.skipped.push_back(outcome_.failure);
        outcome_.failure = {};
        again.swap(stopped_);
    }
    workerFailed_ = false;
    // Other sources' files stopped by this failure move after all; the
    // failed source's own stay as they are, as the source does.
    for (const FileStep &step : again) {
        if (step.source_index == failed) {
            ++kept_;
            continue;
        }
        moving_.insert(fs_name_key(step.destination.path));
        Submit(step);
    }
    return true;
}

// Files read from the vault: the core reads their stored data ahead, many
// requests at a time, while the workers write out the files before them.
bool TransferEngine::ReadsVaultFiles() const {
    // A move within the vault renames: nothing is read.
    return !job_.sourceOnComputer && !Deleting() &&
           (job_.destinationOnComputer || job_.mode == kModeCopy);
}

StepResult TransferEngine::CopyOneFile(const SourceItem &source, Place destination) {
    current_ = source.name;
    if (Deleting()) {
        if (SideDeleteFile({source.path, job_.sourceOnComputer}) < 0)
            return Fail(source.path, "cannot be deleted", errno);
        job_.state.doneBytes += source.size;
        ReportProgress();
        return StepResult::Done;
    }
    StepResult room = RoomForFile(source, destination);
    if (room != StepResult::GoAhead)
        return room;
    bool replace = false;
    StepResult c = CheckConflict(destination, false, &replace);
    FileStep step{source, destination, replace, nullptr, source_};
    if (c != StepResult::GoAhead) {
        if (c == StepResult::Skipped)
            ++kept_;
        if (c == StepResult::Closed) {
            std::lock_guard<std::mutex> lock(failureMutex_);
            if (outcome_.failure.path.empty())
                outcome_.failure = {destination.path,
                                    "the question whether to replace it was closed", 0};
        }
        return Cancelled() ? StepResult::Done : c;
    }
    if (job_.destinationOnComputer && !(step.folder = computer_.ParentOf(destination.steps)))
        return Fail(destination.path, "cannot be written", errno);
    if (source.size > static_cast<uint64_t>(kSideBufferSize)) {
        // Several pieces: alone, in order, reporting each piece.
        Settle();
        if (Cancelled())
            return StepResult::Done;
        if (workerFailed_) { // another file's failure stopped it before it began
            std::lock_guard<std::mutex> lock(failureMutex_);
            stopped_.push_back(step);
            return StepResult::Failed;
        }
        StepResult r = MoveFile(step, JobSlot());
        ReportProgress();
        return r;
    }
    moving_.insert(fs_name_key(destination.path));
    Submit(step);
    ReportProgress();
    return workerFailed_ ? StepResult::Failed : StepResult::Done;
}

void TransferEngine::WorkerFailed(const FileStep &step) {
    std::lock_guard<std::mutex> lock(failureMutex_);
    if (!workerFailed_) {
        failedSource_ = step.source_index;
        workerFailed_ = true;
    } else if (step.source_index != failedSource_) {
        // Another source's failure at the same time: it is tried again if
        // the report lets the job go on past the first, and put to the
        // report itself should it fail again.
        stopped_.push_back(step);
    }
}

void TransferEngine::Submit(const FileStep &step) {
    pool_->submit(
        [this, step](size_t w) {
            if (MoveFile(step, w) == StepResult::Failed)
                WorkerFailed(step);
        },
        [this] { ReportProgress(); });
}

StepResult TransferEngine::MoveFile(const FileStep &step, size_t slot) {
    // Handed in before a cancel: it stays. Before another file's failure:
    // it waits for what the report says of that failure.
    if (Cancelled()) {
        ++kept_;
        return StepResult::Done;
    }
    if (workerFailed_) {
        std::lock_guard<std::mutex> lock(failureMutex_);
        stopped_.push_back(step);
        return StepResult::Done;
    }
    const SidePath from{step.source.path, job_.sourceOnComputer};
    SideFilePtr in = SideOpen(from, kSideRead, 0);
    if (!in)
        return Fail(step.source.path, "cannot be opened", errno);
    bool stopped = false;
    StepResult r = job_.destinationOnComputer ? StoreOnComputer(*in, step, slot, &stopped)
                                              : StoreInVault(*in, step, slot, &stopped);
    SideClose(std::move(in));
    if (r == StepResult::Failed)
        return r;
    if (stopped) {
        ++kept_;
        return StepResult::Done;
    }
    // Only now is the copy complete and closed: the source may go.
    if (Moving() && SideDeleteFile(from) < 0)
        return Fail(step.source.path, "was copied but cannot be deleted", errno);
    return StepResult::Done;
}

StepResult TransferEngine::RoomForFile(const SourceItem &source, const Place &destination) {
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
        return StepResult::Done;
    }
    // A file system does not change kind during a job: asked once per folder.
    auto known = kinds_.find(drive);
    if (known == kinds_.end())
        known = kinds_.emplace(drive, drives_.Kind(drive)).first;
    if (known->second == kVolumeFat && source.size > kFatLargestFile) {
        report_.FileTooLarge(source.path);
        outcome_.tooLarge.push_back(source.path);
        ++kept_;
        return StepResult::Done;
    }
    room->second -= source.size;
    return StepResult::GoAhead;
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
            ReportProgress();
    }
    return written() ? Pumped::Done : Pumped::Failed;
}

StepResult TransferEngine::StoreInVault(SideFile &in, const FileStep &step, size_t slot,
                                        bool *stopped) {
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
        return StepResult::Failed;
    if (p == Pumped::Stopped) {
        *stopped = true;
        return StepResult::Done;
    }
    if (closed < 0)
        return Fail(path, "could not be stored in the vault", errno);
    return StepResult::Done;
}

StepResult TransferEngine::StoreOnComputer(SideFile &in, const FileStep &step, size_t slot,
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
        return StepResult::Failed;
    if (p == Pumped::Stopped) {
        *stopped = true;
        return StepResult::Done;
    }
    if (r < 0)
        return Fail(path, "cannot be written", errno);
    return StepResult::Done;
}

StepResult TransferEngine::CheckConflict(Place &destination, bool isDirectory, bool *exists) {
    TransferState &s = job_.state;
    if (exists)
        *exists = false;
    if (Cancelled())
        return StepResult::Cancelled;
    // A file still moving may land under this name: let it, then ask.
    if (moving_.count(fs_name_key(destination.path)))
        Settle();
    if (!Exists(destination))
        return StepResult::GoAhead;
    ConflictChoice choice = s.standing;
    if (!s.applyToAll) {
        // The files decided on before land first: a cancel given in answer
        // stops only what comes after the question.
        Settle();
        // One of them failed: that is put to the user first, in the order
        // the items came.
        if (workerFailed_ && !Cancelled() && !SkipFailure())
            return StepResult::Failed;
        ConflictAnswer answer = report_.Conflict(destination.path, isDirectory);
        choice = answer.choice;
        if (answer.applyToAll && choice != ConflictChoice::Cancel) {
            s.applyToAll = true;
            // A question closed "for all" skips what follows.
            s.standing = choice == ConflictChoice::Closed ? ConflictChoice::Skip : choice;
        }
    }
    switch (choice) {
    case ConflictChoice::Replace:
    case ConflictChoice::Merge:
        if (exists)
            *exists = true;
        return isDirectory ? StepResult::Merge : StepResult::GoAhead;
    case ConflictChoice::Skip:
        return StepResult::Skipped;
    case ConflictChoice::KeepBoth:
        if (!TakeFreeNumberedName(destination))
            return Fail(destination.path, "no free name was found beside it", EEXIST);
        return StepResult::GoAhead;
    case ConflictChoice::Cancel:
        s.cancel = true;
        return StepResult::Cancelled;
    case ConflictChoice::Closed:
        if (exists)
            *exists = true;
        return StepResult::Closed;
    }
    return StepResult::Cancelled;
}

bool TransferEngine::TakeFreeNumberedName(Place &destination) {
    Settle(); // no file still moving takes the name meanwhile
    const std::string name =
        destination.steps.empty() ? LastPathName(destination.path) : destination.steps.back();
    const std::string folder = PathParent(destination.path);
    std::string ext = PathExtension(name);
    if (ext.size() == name.size())
        ext.clear(); // ".profile" is a name, not an extension
    const std::string stem = name.substr(0, name.size() - ext.size());
    for (int n = 0; n < 10000; ++n) {
        const std::string candidate = stem + "(" + std::to_string(n) + ")" + ext;
        Place place{JoinOnSide(folder, candidate, job_.destinationOnComputer), destination.steps};
        if (!place.steps.empty())
            place.steps.back() = candidate;
        if (!Exists(place)) {
            destination = std::move(place);
            return true;
        }
    }
    return false;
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

StepResult TransferEngine::Fail(const std::string &path, const std::string &why, int error) {
    std::lock_guard<std::mutex> lock(failureMutex_);
    if (outcome_.failure.path.empty())
        outcome_.failure = {path, why, error};
    return StepResult::Failed;
}

// The job's thread only. Nothing more is reported once cancelled: files
// that were already moving may still land, but the window is closing.
void TransferEngine::ReportProgress() {
    // A new current item alone is worth a report this often.
    constexpr auto kNameInterval = std::chrono::milliseconds(200);
    if (Cancelled())
        return;
    // Called for every piece and file: the report is built only when told.
    JobProgress progress{job_.state.totalBytes.load(), job_.state.doneBytes.load(), {}};
    int percent = progress.Percent();
    const auto now = std::chrono::steady_clock::now();
    if (percent == job_.state.lastPercent &&
        (current_ == reportedName_ || now - reportedAt_ < kNameInterval))
        return;
    job_.state.lastPercent = percent;
    reportedName_ = current_;
    reportedAt_ = now;
    progress.current = current_;
    report_.Progress(progress);
}

} // namespace app
