/*
 * Opens vault files on worker threads while windows, launches and jobs are handled on the
 * user-interface thread. Open starts a worker, and the calls made back into this object each fill
 * a Request and hand it to Ask, which queues it, posts a message and waits. HandleRequests takes
 * requests in order, Carry does the work and leaves the answer in the request. Shutdown sets
 * closing_ to release waiting workers before it joins them. mutex_ guards queue_, closing_ and the
 * done flag.
 */
#include "win/ui/vault_opener.h"

#include <cstdio>

#include "app/job_runner.h"
#include "platform/os/launch.h"
#include "platform/ui/strings.h"
#include "win/ui/kept_copy_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/strings/string_ids.h"

using namespace app;

namespace vui {

using ui::LoadUiString;

namespace {

// The message that says notice.
int NoticeMessageId(OpenNotice notice) {
    switch (notice) {
    case OpenNotice::FileLocked:
        return strings::kFileInUse;
    case OpenNotice::Busy:
        return strings::kJobRunning;
    case OpenNotice::CopyKept:
        return strings::kCopyKept;
    case OpenNotice::UnsafeVaultPath:
        return strings::kUnsafeVaultPath;
    case OpenNotice::None:
    case OpenNotice::Failed:
        break;
    }
    return strings::kOperationFailed;
}

} // namespace

// One task for the user-interface thread; kind decides which fields are input and which carry the
// answer. Launch, for example, reads the path from text and may get an error back in it. Ownership
// is shared because a worker released by shutdown can drop its request while the queue or
// HandleRequests still holds it.
struct CVaultOpener::Request {
    enum class Kind { Job, Launch, Tell, WrittenBack, Read, AskKept, AskLeftover } kind;
    TransferJobPtr job;
    JobOutcome outcome;
    // Job and Read leave this false when the runner is busy; AskLeftover uses it for the user's
    // OK.
    bool ran = false;
    std::function<void()> read;
    KeptCopyChoice choice = KeptCopyChoice::Cancel;
    OpenNotice notice = OpenNotice::None;
    std::string text; // the path, the detail or the error
    // Set under mutex_ after Carry, so a worker that sees it true can read the answer fields
    // without the lock.
    bool done = false;
};

CVaultOpener::CVaultOpener(ui::CWindowWnd &window, std::string root,
                           std::function<void(const std::string &)> writtenBack, JobRun runJob,
                           Launcher launch)
    : window_(window), writtenBack_(std::move(writtenBack)), runJob_(std::move(runJob)),
      launch_(std::move(launch)), open_(std::move(root), *this), watcher_(open_) {
    if (!launch_)
        launch_ = os::launch_document;
}

// Returns at once if Shutdown was already called; otherwise the threads must be joined here, since
// destroying a joinable std::thread ends the program.
CVaultOpener::~CVaultOpener() {
    Shutdown();
}

void CVaultOpener::Open(const std::string &vaultPath) {
    if (shutDown_)
        return;
    if (!watching_) {
        watcher_.Start();
        watching_ = true;
    }
    // The path is captured by value because the caller's string may be gone when the thread runs.
    workers_.emplace_back([this, vaultPath] { open_.Open(vaultPath); });
}

// True means that Carry ran, not that the task succeeded; that is in ran or the other answer
// fields.
bool CVaultOpener::Ask(const std::shared_ptr<Request> &request) {
    // Queueing from this thread would never finish: the thread that serves the queue would be the
    // one asleep.
    if (std::this_thread::get_id() == uiThread_) {
        // Already where windows live (the sweep, the last pass): no wait.
        Carry(*request);
        return true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // Tested under the lock Shutdown sets it with, so no request joins the queue after closing.
    if (closing_)
        return false;
    queue_.push_back(request);
    window_.PostMessage(MsgOpenRequest);
    // notify_all wakes every waiting worker, and the predicate sends those whose own request is
    // not done back to sleep.
    answered_.wait(lock, [&] { return request->done || closing_; });
    return request->done;
}

// Drains the queue instead of taking one request per message, so a later message may find it empty
// and simply return.
void CVaultOpener::HandleRequests() {
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty() || closing_)
                return;
            request = queue_.front();
            queue_.pop_front();
        }
        // Carried out without the lock: a dialog can stay open for long, and workers must still be
        // able to queue while Shutdown sets closing_.
        Carry(*request);
        {
            // Changing done under the lock keeps a worker from missing the notification between
            // its test and its sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            request->done = true;
        }
        answered_.notify_all();
    }
}

void CVaultOpener::Carry(Request &r) {
    switch (r.kind) {
    case Request::Kind::Job:
        // The one runner: while another job runs, the worker hears "busy".
        if (ProgramJobRunner().Busy())
            return;
        r.outcome = runJob_(r.job);
        r.ran = true;
        return;
    case Request::Kind::Launch:
        r.ran = launch_(r.text, &r.text);
        return;
    case Request::Kind::Read:
        // The core is the job's while one runs.
        if (ProgramJobRunner().Busy())
            return;
        r.read();
        r.ran = true;
        return;
    case Request::Kind::AskKept: {
        CKeptCopyWnd question;
        r.choice = question.Ask(&window_, r.text);
        return;
    }
    case Request::Kind::AskLeftover:
        r.ran = ShowMessageQuestion(&window_, LoadUiString(strings::kProductName),
                                    FormatUiString(strings::kLeftCopyDiffers, r.text),
                                    LoadUiString(strings::kWriteBack),
                                    LoadUiString(strings::kKeep)) == ui::IDOK;
        return;
    case Request::Kind::Tell: {
        const int id = NoticeMessageId(r.notice);
        // These two messages are formatted with the detail; for the others it appears only in the
        // line Tell prints.
        if (r.notice == OpenNotice::CopyKept || r.notice == OpenNotice::UnsafeVaultPath)
            ShowMessageError(&window_, LoadUiString(strings::kProductName),
                             FormatUiString(id, r.text), LoadUiString(strings::kConfirm));
        else if (r.notice == OpenNotice::Busy)
            ShowMessageWarningId(&window_, id);
        else
            ShowMessageErrorId(&window_, id);
        return;
    }
    case Request::Kind::WrittenBack:
        if (writtenBack_)
            writtenBack_(r.text);
        return;
    }
}

// False, with outcome untouched, when the program is closing or the runner is busy. A job that ran
// and failed still gives true, with the failure in outcome.
bool CVaultOpener::RunJob(TransferJobPtr job, JobOutcome *outcome) {
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::Job;
    r->job = std::move(job);
    if (!Ask(r) || !r->ran)
        return false;
    *outcome = r->outcome;
    return true;
}

bool CVaultOpener::Launch(const std::string &path, std::string *error) {
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::Launch;
    r->text = path;
    if (!Ask(r)) {
        *error = "the program is ending";
        return false;
    }
    if (!r->ran)
        *error = r->text;
    return r->ran;
}

// Printed before asking, so the notice reaches stderr even when closing keeps its window from
// opening.
void CVaultOpener::Tell(OpenNotice notice, const std::string &detail) {
    std::fprintf(stderr, "corvane-vaultline: message %d%s%s\n", NoticeMessageId(notice),
                 detail.empty() ? "" : ": ", detail.c_str());
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::Tell;
    r->notice = notice;
    r->text = detail;
    Ask(r);
}

void CVaultOpener::WrittenBack(const std::string &vaultPath) {
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::WrittenBack;
    r->text = vaultPath;
    Ask(r);
}

bool CVaultOpener::WithVault(const std::function<void()> &read) {
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::Read;
    r->read = read;
    return Ask(r) && r->ran;
}

KeptCopyChoice CVaultOpener::AskKeptCopy(const std::string &copyPath) {
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::AskKept;
    r->text = copyPath;
    return Ask(r) ? r->choice : KeptCopyChoice::Cancel;
}

// Keep and a closing program both give false, so only a clear OK leads to writing back.
bool CVaultOpener::AskWriteBackLeftover(const std::string &copyPath) {
    auto r = std::make_shared<Request>();
    r->kind = Request::Kind::AskLeftover;
    r->text = copyPath;
    return Ask(r) && r->ran;
}

void CVaultOpener::SweepLeftovers() {
    std::vector<LeftoverStep> steps = open_.SweepLeftovers();
    if (steps.empty())
        return;
    std::string text = LoadUiString(strings::kLeftCopies);
    for (const LeftoverStep &step : steps) {
        switch (step.kind) {
        case LeftoverStep::WrittenBack:
            text += "\n" + FormatUiString(strings::kLeftWrittenBack, step.vaultPath);
            break;
        case LeftoverStep::Removed:
            text += "\n" + FormatUiString(strings::kLeftRemoved, step.vaultPath);
            break;
        // A kept copy is named by its own path, the other two by their path in the vault.
        case LeftoverStep::Kept:
            text += "\n" + FormatUiString(strings::kLeftKept, step.copyPath);
            break;
        }
    }
    ShowMessageSuccess(&window_, LoadUiString(strings::kProductName), text,
                       LoadUiString(strings::kConfirm));
}

std::vector<std::string> CVaultOpener::Shutdown(bool lastPass) {
    if (shutDown_)
        return {};
    // Set first, so a second call returns an empty list and Open starts no further threads.
    shutDown_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    answered_.notify_all();
    // A running job is the runner's: it is cancelled with the others.
    ProgramJobRunner().CancelRunning();
    // The watcher and the workers use open_, so both end before the final pass goes over it. The
    // joins rely on closing_ being set already, or a worker waiting in Ask for this thread would
    // never return.
    watcher_.Stop();
    for (std::thread &t : workers_)
        t.join();
    workers_.clear();
    // Questions from this pass are still answered on the user-interface thread, because Ask serves
    // that thread before it looks at closing_.
    std::vector<std::string> kept = lastPass ? open_.Finish() : open_.CleanUp();
    for (const std::string &k : kept)
        std::fprintf(stderr,
                     "corvane-vaultline: the edited copy %s is not in the vault; it is kept\n",
                     k.c_str());
    return kept;
}

} // namespace vui
