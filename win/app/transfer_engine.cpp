/*
 * Carries out one copy, move or delete job between the vault and the computer, or within one of
 * them. Run checks the paths, then SourcePass measures every source it accepts before it transfers
 * the first. TransferTree and TransferChildren call each other down the folders, and CopyOneFile
 * handles each file, with PumpBytes feeding the store of the destination's side. The methods share
 * the job's state (byte counts, cancel, the remembered answer), outcome_ and kept_, the count of
 * things left behind that stops a source folder from being removed. A cancel is mostly read from
 * the state, while the result codes often say kResultDone after one.
 */
#include "transfer_engine.h"

#include <cerrno>

#include "fs/fs.h"
#include "paths.h"
#include "platform/os/file_names.h"
#include "platform/os/safe_write.h"
#include "session.h"

JobOutcome RunTransferJob(TransferJob &job, TransferReport &report, DriveInfoSource &drives) {
    TransferEngine engine(job, report, drives);
    return engine.Run();
}

TransferEngine::TransferEngine(TransferJob &job, TransferReport &report, DriveInfoSource &drives)
    : job_(job), report_(report), drives_(drives) {
    // A delete job leaves CopyOneFile before PumpBytes, which is what uses the buffer, so it gets
    // none.
    if (!Deleting())
        buffer_ = std::make_unique<char[]>(2 * kSideBufferSize); // a piece and a look past its end
}

// Results after which the walk continues with the next item. A failure, a cancel or a closed
// question about a file is not among them and ends it.
static bool GoesOn(int result) {
    return result == kResultDone || result == kResultSkipped || result == kResultMerge;
}

JobOutcome TransferEngine::Run() {
    ReportPercent();
    outcome_.refused = CheckJobPaths(job_);
    // A refused job touches no source: it reports the refusal, then ends through Finished with a
    // cancelled result, not through Failed.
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
    // Deleting in the vault or copying into it is batched; moving from the computer into the vault
    // is not, nor is a job that stays on the computer.
    const bool batched = vaultSide && !(Moving() && job_.sourceOnComputer);
    if (batched)
        fs_set_batched(1);
    outcome_.result = SourcePass();
    // Batching is switched off whatever the pass returned, since the call stands before the GoesOn
    // test. That test keeps an earlier failure or cancel from being replaced by this one.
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
    const bool fromComputer = job_.sourceOnComputer;
    // Opened once, before any transfer: later work on the computer side names its targets by steps
    // below this folder.
    if (!Deleting() && job_.destinationOnComputer && computer_.Open(job_.destinationFolder) < 0)
        return Fail(job_.destinationFolder, "the destination folder cannot be opened", errno);

    // Sizes first, once, before any data moves.
    std::vector<SourceItem> items;
    for (const std::string &source : job_.sources) {
        if (Cancelled())
            break;
        SourceItem item;
        std::string why;
        // A source with a refused name, or one that cannot be described, is listed in leftOut and
        // the others still go ahead.
        if (const char *unsafe = os::unsafe_name_reason(LastPathName(source))) {
            outcome_.leftOut.push_back({source, std::string("refused name (") + unsafe + ")"});
            continue;
        }
        if (!DescribeSource(source, fromComputer, Deleting(), &item, &why)) {
            outcome_.leftOut.push_back({source, why});
            continue;
        }
        // The total must be complete before the first byte is counted, or the percentage could
        // fall when a later source is added.
        job_.state.totalBytes += SourceTreeBytes(item, fromComputer, job_.state.cancel, loops_);
        items.push_back(std::move(item));
    }

    int result = kResultDone;
    for (const SourceItem &item : items) {
        if (Cancelled())
            break;
        std::string name = LastPathName(item.path);
        Place target;
        // The path serves messages and the vault side, the steps serve computer_; both must name
        // the same place.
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
            // For a folder, kResultGoAhead means that nothing stands at the target, as an accepted
            // replacement comes back as kResultMerge. So the folder is made only here, and a merge
            // uses the existing one.
            if (c == kResultGoAhead && MakeDir(target) < 0) {
                result = Fail(target.path, "the folder cannot be created", errno);
                break;
            }
        }
        // If kept_ goes from 2 to 3 during the walk, something inside stayed behind, and the
        // source folder must stay with it.
        int keptBefore = kept_;
        result = TransferTree(item, target);
        if (result == kResultDone && item.isDirectory && job_.mode != kModeCopy && !Cancelled() &&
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
    // Enter and Leave must stay paired, so that loops_ holds just the folders on the current path;
    // a folder left open would make a later visit look like a loop.
    if (fromVault && !loops_.Enter(source.path))
        return kResultDone; // the caller found the loop and said so
    int r = TransferChildren(source, destination);
    if (fromVault)
        loops_.Leave(source.path);
    // After a cancel the children's result is dropped and Run reads the cancel from the state.
    // Callers therefore test Cancelled() as well as kResultDone before they remove a source
    // folder.
    return Cancelled() ? kResultDone : r;
}

int TransferEngine::TransferChildren(const SourceItem &source, const Place &destination) {
    SourceListing listing;
    if (!ListSourceFolder(source.path, job_.sourceOnComputer, Deleting(), &listing))
        return Fail(source.path, "the folder cannot be read", errno);
    // What the listing left out is still in the source folder, so it counts as kept and the folder
    // is not removed.
    kept_ += static_cast<int>(listing.leftOut.size());
    for (LeftOutItem &left : listing.leftOut)
        outcome_.leftOut.push_back(std::move(left));

    int r = kResultDone;
    for (const SourceItem &child : listing.children) {
        if (Cancelled())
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
            target = Below(destination, LastPathName(child.path));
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
        // The same rule as for the top folders, applied at each level: a file kept deep down
        // raises kept_ for every folder above it, so all of them stay.
        int keptBefore = kept_;
        r = TransferTree(child, target);
        if (r == kResultDone && child.isDirectory && job_.mode != kModeCopy && !Cancelled() &&
            kept_ == keptBefore) {
            if (RemoveSourceDir(child) < 0)
                return Fail(child.path, "the emptied folder cannot be removed", errno);
        } else if (!GoesOn(r)) {
            return r;
        }
    }
    return r;
}

// The order matters: room and conflict are settled before the source is opened, and a move deletes
// the source only after both files are closed.
int TransferEngine::CopyOneFile(const SourceItem &source, const Place &destination) {
    const SidePath from{source.path, job_.sourceOnComputer};
    if (Deleting()) {
        if (SideDeleteFile(from) < 0)
            return Fail(source.path, "cannot be deleted", errno);
        job_.state.doneBytes += source.size;
        ReportPercent();
        return kResultDone;
    }
    // Any answer but kResultGoAhead leaves the file uncopied and its source in place, even though
    // the answer is kResultDone for a full drive or a file that is too large.
    int room = RoomForFile(source, destination);
    if (room != kResultGoAhead)
        return room;
    int c = CheckConflict(destination, false);
    if (c != kResultGoAhead) {
        if (c == kResultSkipped)
            ++kept_;
        // A closed question ends the job as a failure, so it needs a path and a reason; a failure
        // recorded earlier is kept.
        if (c == kResultClosed && outcome_.failure.path.empty())
            outcome_.failure = {destination.path, "the question whether to replace it was closed",
                                0};
        return Cancelled() ? kResultDone : c;
    }
    SideFilePtr in = SideOpen(from, kSideRead, 0);
    if (!in)
        return Fail(source.path, "cannot be opened", errno);
    bool stopped = false;
    int r = job_.destinationOnComputer ? StoreOnComputer(*in, source, destination, &stopped)
                                       : StoreInVault(*in, source, destination, &stopped);
    SideClose(std::move(in));
    if (r < 0)
        return r;
    // The copy was cut short by a cancel, so this returns before the source could be deleted.
    if (stopped) {
        ++kept_;
        return kResultDone;
    }
    // Only now is the copy complete and closed: the source may go.
    if (Moving() && SideDeleteFile(from) < 0)
        return Fail(source.path, "was copied but cannot be deleted", errno);
    ReportPercent();
    return kResultDone;
}

int TransferEngine::RoomForFile(const SourceItem &source, const Place &destination) {
    const std::string drive =
        job_.destinationOnComputer ? PathParent(destination.path) : SessionDrive();
    uint64_t free = 0;
    if (!drives_.FreeSpace(drive, &free))
        return Fail(drive, "the drive's free space cannot be read", errno);
    // Asked anew for each file, as the copies before it used up space. A file exactly as large as
    // the free space goes ahead; a larger one cancels the whole job, which then ends through
    // Finished with diskFull set.
    if (free < source.size) {
        report_.DiskFull(destination.path);
        outcome_.diskFull = true;
        job_.state.cancel = true;
        return kResultDone;
    }
    // A file system does not change kind during a job: asked once per folder.
    auto known = kinds_.find(drive);
    if (known == kinds_.end())
        known = kinds_.emplace(drive, drives_.Kind(drive)).first;
    // A file of exactly kFatLargestFile bytes is still copied. A larger one is reported and kept,
    // and the job goes on with the next.
    if (known->second == kVolumeFat && source.size > kFatLargestFile) {
        report_.FileTooLarge(source.path);
        outcome_.tooLarge.push_back(source.path);
        ++kept_;
        return kResultDone;
    }
    return kResultGoAhead;
}

// Passes exactly item.size bytes to sink or does not return Done. With a size of 10, a first read
// of 6 leaves 4: a second read of 6 or of 0 counts as changed, and a read of 4 is written only if
// the next read finds the end.
TransferEngine::Pumped
TransferEngine::PumpBytes(SideFile &in, const SourceItem &item, const std::string &destination,
                          const std::function<int(const char *, int)> &sink) {
    char *buffer = buffer_.get();
    char *probe = buffer + kSideBufferSize;
    // The size was declared before the first byte: a source that changes
    // size while read must fail before its last piece is written, or a
    // copy that closes cleanly would hide the change.
    auto changed = [&] {
        Fail(item.path, "changed size while it was read; it is kept as it is", 0);
        return Pumped::Failed;
    };
    // The loop below does not run for an empty item, so a source that has grown since it was
    // measured is noticed here.
    if (item.size == 0 && SideRead(in, probe) != 0)
        return changed();
    uint64_t copied = 0;
    while (copied < item.size) {
        if (Cancelled())
            return Pumped::Stopped;
        int n = SideRead(in, buffer);
        if (n < 0) {
            Fail(item.path, "cannot be read", errno);
            return Pumped::Failed;
        }
        if (n == 0 || static_cast<uint64_t>(n) > item.size - copied)
            return changed();
        // The look ahead reads into the second half of the buffer, so the piece waiting to be
        // written is not overwritten. A read error here counts as a change too.
        if (copied + static_cast<uint64_t>(n) == item.size && SideRead(in, probe) != 0)
            return changed();
        if (sink(buffer, n) < 0) {
            Fail(destination, "cannot be written", errno);
            return Pumped::Failed;
        }
        copied += static_cast<uint64_t>(n);
        job_.state.doneBytes += static_cast<uint64_t>(n);
        ReportPercent();
    }
    return Pumped::Done;
}

int TransferEngine::StoreInVault(SideFile &in, const SourceItem &item, const Place &destination,
                                 bool *stopped) {
    SideFilePtr out = SideOpen({destination.path, false}, kSideWrite, item.size);
    if (!out)
        return Fail(destination.path, "cannot be created in the vault", errno);
    // A short write counts as a failure, as the rest of the piece would be lost.
    Pumped p = PumpBytes(in, item, destination.path, [&](const char *bytes, int n) {
        return SideWrite(*out, bytes, n) == n ? 0 : -1;
    });
    // The vault publishes a file at its close, and only when all its bytes
    // came: a stopped or failed one leaves the vault as it was.
    int closed = SideClose(std::move(out));
    // The close result is looked at only after a full pump; otherwise the failure is already
    // recorded, or the user cancelled.
    if (p == Pumped::Failed)
        return kResultFailed;
    if (p == Pumped::Stopped) {
        *stopped = true;
        return kResultDone;
    }
    if (closed < 0)
        return Fail(destination.path, "could not be stored in the vault", errno);
    return kResultDone;
}

int TransferEngine::StoreOnComputer(SideFile &in, const SourceItem &item, const Place &destination,
                                    bool *stopped) {
    bool replace = computer_.Exists(destination.steps);
    Pumped p = Pumped::Done;
    int r = computer_.WriteFile(destination.steps, replace, [&](int fd) {
        p = PumpBytes(in, item, destination.path,
                      [fd](const char *bytes, int n) { return os::write_all(fd, bytes, n); });
        if (p == Pumped::Done)
            return 0;
        // The -1 tells WriteFile that the content is incomplete; the errno set here is not
        // reported, because p is looked at first.
        errno = ECANCELED;
        return -1;
    });
    // p comes before r, since a stop makes r negative as well and would be reported as a write
    // error. A negative r with p still Done is a failure of WriteFile itself.
    if (p == Pumped::Failed)
        return kResultFailed;
    if (p == Pumped::Stopped) {
        *stopped = true;
        return kResultDone;
    }
    if (r < 0)
        return Fail(destination.path, "cannot be written", errno);
    return kResultDone;
}

int TransferEngine::CheckConflict(const Place &destination, bool isDirectory) {
    TransferState &s = job_.state;
    if (Cancelled())
        return kResultCancelled;
    if (!Exists(destination))
        return kResultGoAhead;
    // One remembered answer serves files and folders alike: "replace" given for a file also merges
    // later folders, and "skip" passes over both.
    if (s.applyToAll) {
        if (s.replaceChoice == 1)
            return isDirectory ? kResultMerge : kResultGoAhead;
        return kResultSkipped;
    }
    ConflictAnswer answer = report_.Conflict(destination.path, isDirectory);
    if (answer.result == kResultCancelled) {
        s.cancel = true;
        return kResultCancelled;
    }
    s.applyToAll = answer.applyToAll;
    // Stored after each answer but read only while applyToAll is set, so a single answer does not
    // affect the next question.
    s.replaceChoice = answer.result == kResultGoAhead ? 1 : 0;
    if (answer.result == kResultGoAhead && isDirectory)
        return kResultMerge;
    return answer.result;
}

bool TransferEngine::Exists(const Place &destination) {
    if (job_.destinationOnComputer)
        return computer_.Exists(destination.steps);
    return SideExists({destination.path, false});
}

int TransferEngine::MakeDir(const Place &destination) {
    if (job_.destinationOnComputer)
        return computer_.MakeDir(destination.steps);
    return SideMakeDir({destination.path, false});
}

int TransferEngine::RemoveSourceDir(const SourceItem &source) {
    return SideRemoveDir({source.path, job_.sourceOnComputer});
}

// Extends the path and the steps together: steps {"a"} and the name "b" give {"a", "b"}.
TransferEngine::Place TransferEngine::Below(const Place &folder, const std::string &name) const {
    Place p{JoinOnSide(folder.path, name, job_.destinationOnComputer), folder.steps};
    p.steps.push_back(name);
    return p;
}

// Keeps the first failure, so one that follows from it cannot hide the cause. The fixed return
// value lets callers record and return in one statement.
int TransferEngine::Fail(const std::string &path, const std::string &why, int error) {
    if (outcome_.failure.path.empty())
        outcome_.failure = {path, why, error};
    return kResultFailed;
}

void TransferEngine::ReportPercent() {
    // Called after every piece, but the report hears a percentage only when it differs from the
    // last one told.
    int percent = job_.state.Percent();
    if (percent == job_.state.lastPercent)
        return;
    job_.state.lastPercent = percent;
    report_.Progress(percent);
}
