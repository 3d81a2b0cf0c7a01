// The disk file manager's transfer jobs: add, save, copy and move, run on
// the manager's queue by the shared transfer engine, with the windows'
// questions through a JobWatcher.
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "app/transfer_engine.h"
#include "disk_file_manager.h"
#include "platform/os/file_names.h"
#include "platform/os/private_folder.h"
#include "platform/os/special_folders.h"
#include "xx_tool.h"

namespace mac {

namespace {

constexpr const char *kAddArea = "8+1";
constexpr const char *kSaveArea = "7+1";
constexpr const char *kOperateArea = "12+1";

// How often a job waiting for an answer looks whether it was cancelled.
constexpr std::chrono::milliseconds kAnswerPoll{50};

// Whether path lies below one of the job's sources: that source is a
// folder, whose failure the windows tell as a folder's.
bool BelowASource(const app::TransferJob &job, const std::string &path) {
    for (const std::string &source : job.sources)
        if (path.size() > source.size() + 1 && path.compare(0, source.size(), source) == 0 &&
            path[source.size()] == '/')
            return true;
    return false;
}

// Hands a reply function to post and waits for the reply; nothing when
// cancelled() turns true first.
template <class T, class Post>
std::optional<T> AskAndWait(Post post, const std::function<bool()> &cancelled) {
    auto promise = std::make_shared<std::promise<T>>();
    auto once = std::make_shared<std::once_flag>();
    std::future<T> future = promise->get_future();
    post(std::function<void(T)>(
        [promise, once](T value) { std::call_once(*once, [&] { promise->set_value(value); }); }));
    while (future.wait_for(kAnswerPoll) != std::future_status::ready)
        if (cancelled())
            return std::nullopt;
    return future.get();
}

// The engine's questions, asked through the watcher on the main poster;
// the job's thread waits for each answer.
class WatcherReport : public app::TransferReport {
  public:
    WatcherReport(const JobWatcher &watcher, const MainPoster &poster, app::TransferJob &job)
        : watcher_(watcher), poster_(poster), job_(job) {}

    void Progress(const app::JobProgress &progress) override {
        if (watcher_.progress)
            RunThrough(poster_, [progress, tell = watcher_.progress] { tell(progress); });
    }

    app::ConflictAnswer Conflict(const std::string &destination, bool isDirectory) override {
        // After "skip every failure", a conflict is skipped unasked too.
        if (skippingFailures_)
            return {app::ConflictChoice::Skip, false};
        if (!watcher_.conflict)
            return {app::ConflictChoice::KeepBoth, false};
        auto answer = AskAndWait<app::ConflictAnswer>(
            [&](auto reply) {
                RunThrough(poster_, [ask = watcher_.conflict, name = app::LastPathName(destination),
                                     isDirectory, reply] { ask(name, isDirectory, reply); });
            },
            [this] { return job_.state.cancel.load(); });
        app::ConflictAnswer given =
            answer.value_or(app::ConflictAnswer{app::ConflictChoice::Cancel});
        if (given.choice == app::ConflictChoice::Cancel)
            endedByUser_ = true;
        return given;
    }

    app::FailureChoice Failure(const app::TransferFailure &failure) override {
        if (!watcher_.failure) {
            endedByUser_ = false;
            return app::FailureChoice::Stop;
        }
        bool isDirectory = BelowASource(job_, failure.path);
        auto answer = AskAndWait<app::FailureChoice>(
            [&](auto reply) {
                RunThrough(poster_, [ask = watcher_.failure, failure, isDirectory, reply] {
                    ask(failure, isDirectory, reply);
                });
            },
            [this] { return job_.state.cancel.load(); });
        app::FailureChoice given = answer.value_or(app::FailureChoice::Stop);
        if (given == app::FailureChoice::Stop)
            endedByUser_ = true;
        if (given == app::FailureChoice::SkipAll)
            skippingFailures_ = true;
        return given;
    }

    bool endedByUser() const { return endedByUser_ || job_.state.cancel.load(); }

  private:
    const JobWatcher &watcher_;
    const MainPoster &poster_;
    app::TransferJob &job_;
    bool endedByUser_ = false;
    bool skippingFailures_ = false;
};

bool IsVaultFolder(const ProtectWrapperPtr &w) {
    return w && w->isDirectory && !w->isRootContainerWrapper;
}

std::vector<std::string> FullPaths(const std::vector<ProtectWrapperPtr> &selected) {
    std::vector<std::string> paths;
    for (const ProtectWrapperPtr &w : selected)
        if (w && !w->isRootContainerWrapper && !w->isRootWrapper)
            paths.push_back(w->fullPath());
    return paths;
}

} // namespace

XXDiskResultObjct XXDiskFileManager::runJobOnQueue(const char *area, const app::TransferJobPtr &job,
                                                   const JobWatcher &watcher,
                                                   const std::stop_token &stop) {
    MainPoster poster;
    {
        std::lock_guard lock(mutex_);
        poster = poster_;
        runningJob_ = job;
    }
    // A lock, a format or the end stops the job as a cancel does.
    std::stop_callback onStop(stop, [job] { job->state.cancel = true; });
    WatcherReport report(watcher, poster, *job);
    JobEnd end;
    end.outcome = app::RunTransferJob(*job, report);
    {
        std::lock_guard lock(mutex_);
        runningJob_.reset();
    }
    end.endedByUser = report.endedByUser();
    if (app::ChangesVault(*job) && mounted_)
        loadTreeOnQueue(stop);
    end.tree = copyOnQueue({});

    const app::JobOutcome &out = end.outcome;
    XXDiskResultObjct result = XXDiskResultObjct::success(0);
    if (out.refused != app::Refusal::None) {
        result = XXDiskResultObjct(-1, area, out.refused == app::Refusal::IntoItself ? "9" : "10");
    } else if (out.cancelled || (out.failed && end.endedByUser)) {
        result = XXDiskResultObjct(-1, area, "11");
    } else if (out.failed) {
        result = XXDiskResultObjct(-1, area, BelowASource(*job, out.failure.path) ? "7" : "8");
        result.errorFileName = app::LastPathName(out.failure.path);
        g_log(kLogDomain, G_LOG_LEVEL_MESSAGE, "job failed at %s: %s",
              os::repaired_utf8(out.failure.path).c_str(), out.failure.why.c_str());
    }
    result.successValue = std::move(end);
    return result;
}

void XXDiskFileManager::startEncoderSelectedFilePath(const std::vector<std::string> &computerPaths,
                                                     const ProtectWrapperPtr &toFolder,
                                                     JobWatcher watcher, DiskResultBlock complate) {
    std::string target = IsVaultFolder(toFolder) ? toFolder->fullPath() : std::string();
    bool hasTarget = IsVaultFolder(toFolder);
    enqueue(
        kAddArea,
        [this, computerPaths, target, hasTarget, watcher](const std::stop_token &stop) {
            if (!mounted_)
                return XXDiskResultObjct(-1, kAddArea, "1");
            if (!loggedIn_)
                return XXDiskResultObjct(-1, kAddArea, "2");
            if (computerPaths.empty())
                return XXDiskResultObjct(-1, kAddArea, "3");
            if (!hasTarget)
                return XXDiskResultObjct(-1, kAddArea, "4");
            app::TransferJobPtr job = app::MakeAddJob(computerPaths, target);
            job->hiddenInFolders = false; // a folder's dot-names stay out of the vault
            return runJobOnQueue(kAddArea, job, watcher, stop);
        },
        std::move(complate));
}

void XXDiskFileManager::startDecoderSelectedProtectFile(
    const std::vector<ProtectWrapperPtr> &selected, const std::string &toComputerFolder,
    JobWatcher watcher, DiskResultBlock complateBlock) {
    std::vector<std::string> sources = FullPaths(selected);
    enqueue(
        kSaveArea,
        [this, sources, toComputerFolder, watcher](const std::stop_token &stop) {
            if (!mounted_)
                return XXDiskResultObjct(-1, kSaveArea, "1");
            if (!loggedIn_)
                return XXDiskResultObjct(-1, kSaveArea, "2");
            if (sources.empty())
                return XXDiskResultObjct(-1, kSaveArea, "3");
            if (toComputerFolder.empty())
                return XXDiskResultObjct(-1, kSaveArea, "4");
            return runJobOnQueue(kSaveArea, app::MakeSaveJob(sources, toComputerFolder), watcher,
                                 stop);
        },
        std::move(complateBlock));
}

void XXDiskFileManager::operateDiskFile(const std::vector<ProtectWrapperPtr> &selected,
                                        const ProtectWrapperPtr &toFolder, bool isCopy,
                                        JobWatcher watcher, DiskResultBlock complate) {
    std::vector<std::string> sources = FullPaths(selected);
    bool hasTarget = IsVaultFolder(toFolder);
    std::string target = hasTarget ? toFolder->fullPath() : std::string();
    // Already in the target: the first entry's folder is the target.
    bool alreadyThere = false;
    if (hasTarget && !selected.empty() && selected.front())
        alreadyThere = app::NormalVaultPath(selected.front()->parentFolderPath) ==
                       app::NormalVaultPath(target);
    enqueue(
        kOperateArea,
        [this, selectedPaths = sources, target, hasTarget, alreadyThere, isCopy,
         watcher](const std::stop_token &stop) {
            std::vector<std::string> sources = selectedPaths;
            if (!mounted_)
                return XXDiskResultObjct(-1, kOperateArea, "1");
            if (!loggedIn_)
                return XXDiskResultObjct(-1, kOperateArea, "2");
            if (sources.empty())
                return XXDiskResultObjct(-1, kOperateArea, "3");
            if (!hasTarget)
                return XXDiskResultObjct(-1, kOperateArea, "4");
            if (alreadyThere)
                return XXDiskResultObjct(-1, kOperateArea, "10");
            auto make = [&](const std::vector<std::string> &items) {
                return isCopy ? app::MakeTransferJob(items, false, target, false, app::kModeCopy)
                              : app::MakeMoveJob(items, target);
            };
            // Of several entries, a folder that would go into itself is put
            // to the user: skipped (with every other such folder), or the
            // job stops. One entry alone is refused ("9").
            std::vector<std::string> rest, intoItself;
            for (const std::string &source : sources)
                (app::CheckJobPaths(*make({source})) == app::Refusal::IntoItself ? intoItself
                                                                                 : rest)
                    .push_back(source);
            if (sources.size() > 1 && !intoItself.empty()) {
                bool skip = false;
                if (watcher.intoItself) {
                    MainPoster poster;
                    {
                        std::lock_guard lock(mutex_);
                        poster = poster_;
                    }
                    std::string name = app::LastPathName(intoItself.front());
                    skip = AskAndWait<bool>(
                               [&](auto reply) {
                                   RunThrough(poster, [ask = watcher.intoItself, name, reply] {
                                       ask(name, reply);
                                   });
                               },
                               [&stop] { return stop.stop_requested(); })
                               .value_or(false);
                }
                if (!skip)
                    return XXDiskResultObjct(-1, kOperateArea, "11");
                sources = rest;
            }
            app::TransferJobPtr job = make(sources);
            return runJobOnQueue(kOperateArea, job, watcher, stop);
        },
        std::move(complate));
}

std::vector<std::string>
XXDiskFileManager::exportForOtherProgram(const std::vector<std::string> &vaultPaths,
                                         const std::string &folder) {
    {
        std::lock_guard lock(mutex_);
        if (runningJob_ || vaultPaths.empty())
            return {};
    }
    auto done = std::make_shared<std::promise<std::vector<std::string>>>();
    std::future<std::vector<std::string>> answer = done->get_future();
    queue_.post(
        [this, vaultPaths, folder, done](std::stop_token stop) {
            std::vector<std::string> copies;
            if (mounted_ && loggedIn_) {
                // Not a job of the windows' (no runningJob_): a fresh folder,
                // nothing to ask; a lock or the end stops it.
                app::TransferJobPtr job = app::MakeSaveJob(vaultPaths, folder);
                std::stop_callback onStop(stop, [job] { job->state.cancel = true; });
                app::TransferReport quiet;
                app::RunTransferJob(*job, quiet);
                for (const std::string &item : vaultPaths) {
                    std::string copy = folder + "/" + app::LastPathName(item);
                    std::error_code ec;
                    if (std::filesystem::exists(std::filesystem::symlink_status(copy, ec)))
                        copies.push_back(copy);
                }
            }
            done->set_value(std::move(copies));
        },
        [done] { done->set_value({}); });
    // A transfer job queued before this export may start first and ask a
    // question, which needs the main loop this call holds: then nothing.
    while (answer.wait_for(kAnswerPoll) != std::future_status::ready) {
        std::lock_guard lock(mutex_);
        if (runningJob_)
            return {};
    }
    return answer.get();
}

void XXDiskFileManager::setCacheFolder(const std::string &folder) {
    std::lock_guard lock(mutex_);
    cacheFolder_ = folder;
}

std::string XXDiskFileManager::cacheFolder() const {
    std::lock_guard lock(mutex_);
    return cacheFolder_.empty() ? os::app_data_folder() + "/CorvaneUSBENC/cacheFolder"
                                : cacheFolder_;
}

std::vector<std::string> XXDiskFileManager::copiesKeptEarlier() const {
    std::vector<std::string> kept;
    std::set<std::string> mine;
    {
        std::lock_guard lock(mutex_);
        for (const auto &[copy, stamp] : opened_)
            mine.insert(copy);
    }
    std::error_code ec;
    namespace fsys = std::filesystem;
    // Links are neither followed nor listed: only files an open wrote.
    for (auto it = fsys::recursive_directory_iterator(cacheFolder(), ec);
         !ec && it != fsys::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && !mine.count(it->path().string()))
            kept.push_back(it->path().string());
    std::sort(kept.begin(), kept.end());
    return kept;
}

void XXDiskFileManager::cacheFileToComputer(const ProtectWrapperPtr &file,
                                            std::function<void(const std::string &)> complete) {
    const bool isFile = file && !file->isDirectory;
    const std::string source = isFile ? file->fullPath() : std::string();
    const uint64_t size = isFile ? file->fileSize : 0;
    enqueue(
        kSaveArea,
        [this, source, size](const std::stop_token &stop) {
            XXDiskResultObjct none(-1, kSaveArea, "8");
            if (!mounted_ || !loggedIn_ || source.empty())
                return none;
            const std::string root = cacheFolder();
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(root).parent_path(), ec);
            if (os::make_private_folder(std::filesystem::path(root).parent_path().string(),
                                        std::filesystem::path(root).filename().string())
                    .empty())
                return none;
            std::string tmpl = root + "/XXXXXX"; // mkdtemp makes it 0700
            if (!mkdtemp(tmpl.data()))
                return none;
            app::TransferJobPtr job = app::MakeSaveJob({source}, tmpl);
            JobWatcher quiet; // a fresh folder: nothing to ask
            XXDiskResultObjct saved = runJobOnQueue(kSaveArea, job, quiet, stop);
            const std::string copy = tmpl + "/" + app::LastPathName(source);
            app::CopyStamp stamp;
            if (!saved.isSuccess() || !app::ReadCopyStamp(copy, &stamp) ||
                static_cast<uint64_t>(stamp.size) != size) {
                std::filesystem::remove_all(tmpl, ec);
                return none;
            }
            chmod(copy.c_str(), os::private_file_mode);
            app::ReadCopyStamp(copy, &stamp);
            {
                std::lock_guard lock(mutex_);
                opened_.emplace_back(copy, stamp);
            }
            XXDiskResultObjct result = XXDiskResultObjct::success(0);
            result.successValue = copy;
            return result;
        },
        [complete](const XXDiskResultObjct &r) {
            const auto *path = std::any_cast<std::string>(&r.successValue);
            if (complete)
                complete(r.isSuccess() && path ? *path : std::string());
        });
}

std::vector<std::string> XXDiskFileManager::cleanCacheFiles() {
    std::vector<std::pair<std::string, app::CopyStamp>> opened;
    {
        std::lock_guard lock(mutex_);
        opened.swap(opened_);
    }
    std::vector<std::string> kept;
    for (const auto &[copy, written] : opened) {
        app::CopyStamp now;
        if (!app::ReadCopyStamp(copy, &now))
            continue; // gone or replaced by something else: nothing of ours
        if (now == written) {
            std::error_code ec;
            std::filesystem::remove(copy, ec);
            std::filesystem::remove(std::filesystem::path(copy).parent_path(), ec); // if empty
        } else {
            g_log(kLogDomain, G_LOG_LEVEL_WARNING, "an opened copy was changed and is kept: %s",
                  copy.c_str());
            kept.push_back(copy);
        }
    }
    return kept;
}

void XXDiskFileManager::cancelJob() {
    std::lock_guard lock(mutex_);
    if (runningJob_)
        runningJob_->state.cancel = true;
}

} // namespace mac
