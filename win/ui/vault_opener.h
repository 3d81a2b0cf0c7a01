// Opening vault files in place, for the main window: each double-clicked
// vault file is opened by a worker thread of its own, and one watcher
// writes changed copies back (win/app/open_in_place.h). What those threads
// need of windows (a job with its progress window, a message, a question,
// starting the application, the pane's refresh, a look into the vault)
// they ask of the user-interface thread through a posted request and wait
// for; the same requests made on that thread itself (the sweep after a
// login, the last pass) are carried out at once. At the end the waits are
// released, the threads joined, one last pass writes back what changed and
// the private folder is cleaned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/open_in_place.h"
#include "platform/ui/window.h"

namespace vui {

// Posted to the main window when a worker has a request.
constexpr ui::UINT MsgOpenRequest = 1146;

class CVaultOpener : private app::OpenInPlaceProgram {
  public:
    // Starts a document with its default application; false with a reason.
    using Launcher = std::function<bool(const std::string &path, std::string *error)>;

    // Runs a job of the opener (an export, a write-back) with its progress
    // window, on the user-interface thread.
    using JobRun = std::function<app::JobOutcome(app::TransferJobPtr job)>;

    // root: the private folder of this run; writtenBack runs on the
    // user-interface thread with the vault path written back; runJob runs
    // the opener's jobs (the window's own job path); launch starts the
    // copies (the desktop's default application when empty).
    CVaultOpener(ui::CWindowWnd &window, std::string root,
                 std::function<void(const std::string &)> writtenBack, JobRun runJob,
                 Launcher launch = {});
    ~CVaultOpener() override;

    // User-interface thread: opens vaultPath on a worker.
    void Open(const std::string &vaultPath);
    // User-interface thread, on MsgOpenRequest: carries out the requests.
    void HandleRequests();
    // User-interface thread, after a login: the copies an earlier run left
    // (OpenInPlace::SweepLeftovers), the user asked about those that
    // differ from the vault; one message says what was done.
    void SweepLeftovers();
    // Stops the threads and cleans the private folder; with the vault
    // still there (lastPass), one last pass first writes back what changed.
    // Returns the copies kept because their edits are not in the vault
    // (told on stderr too). Only the first call does anything.
    std::vector<std::string> Shutdown(bool lastPass = false);

  private:
    struct Request;
    bool RunJob(app::TransferJobPtr job, app::JobOutcome *outcome) override;
    bool Launch(const std::string &path, std::string *error) override;
    void Tell(app::OpenNotice notice, const std::string &detail) override;
    void WrittenBack(const std::string &vaultPath) override;
    bool WithVault(const std::function<void()> &read) override;
    app::KeptCopyChoice AskKeptCopy(const std::string &copyPath) override;
    bool AskWriteBackLeftover(const std::string &copyPath) override;
    // Worker side: posts the request and waits for it (false when the
    // program ends first).
    bool Ask(const std::shared_ptr<Request> &request);
    void Carry(Request &request);

    ui::CWindowWnd &window_;
    std::function<void(const std::string &)> writtenBack_;
    JobRun runJob_;
    Launcher launch_;
    const std::thread::id uiThread_ = std::this_thread::get_id();
    app::OpenInPlace open_;
    app::CopyWatcher watcher_;
    bool watching_ = false;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<std::shared_ptr<Request>> queue_;
    bool closing_ = false;
    bool shutDown_ = false;
};

} // namespace vui
