// A backup run by the one job runner with the real progress window,
// headless: the window's title and percentage while it runs, and its
// Cancel clicked half-way, after which no slot exists and the oldest is
// kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "backup/backup.h"
#include "platform/os/tests/file_snapshot.h"
#include "platform/ui/host_headless.h"
#include "platform/ui/strings.h"
#include "win/app/vault_jobs.h"
#include "win/ui/progress_wnd.h"
#include "win/ui/transfer_jobs.h"

using namespace backup;
using namespace winapp;
using namespace app;

namespace fsys = std::filesystem;
using namespace ui;
using vui::CProcessWnd;
using vui::ProgressWindowReport;

namespace {

// Set in main before the tests run; the tests use it without a null check.
HeadlessHost *g_host = nullptr;

// The progress window open now, if any.
CProcessWnd *OpenProgressWindow() {
    for (HWND h : ListWindows())
        if (auto *w = dynamic_cast<CProcessWnd *>(GetWindowObject(h)))
            return w;
    return nullptr;
}

std::string TextOf(CPaintManager &pm, std::string_view name) {
    CControlUI *c = pm.FindControl(name);
    // A missing control yields a text such as "<no txtTitle>", so the comparison fails with the
    // control's name in its message instead of crashing.
    return c ? c->GetText() : "<no " + std::string(name) + ">";
}

// Passes everything to the window's report; holds the worker at its first
// percentage above 0 until the job's cancel is set.
class HoldUntilCancelled : public TransferReport {
  public:
    HoldUntilCancelled(TransferReport &inner, JobUnit &unit) : inner_(inner), unit_(unit) {}
    void Progress(const JobProgress &progress) override {
        const int percent = progress.Percent();
        if (percent == 0 || holding.exchange(true)) {
            inner_.Progress(progress);
            return;
        }
        // Set before the message, so that the window's idle turn after it
        // sees it.
        inner_.Progress(progress);
        while (!unit_.CancelFlag())
            std::this_thread::yield();
    }
    void DiskFull(const std::string &d) override { inner_.DiskFull(d); }
    void Finished(const JobOutcome &o) override { inner_.Finished(o); }
    void Failed(const JobOutcome &o) override { inner_.Failed(o); }
    std::atomic<bool> holding{false};

  private:
    TransferReport &inner_;
    JobUnit &unit_;
};

struct Folders {
    std::string root, vault, base;
    Folders() {
        // mkdtemp writes the unique name into this buffer, so it has to be a writable array.
        char tmpl[] = "/tmp/backup-window-XXXXXX";
        root = mkdtemp(tmpl);
        vault = root + "/drive/.CorvaneVaultline";
        // Only the path is set; unlike the vault, this folder is not created here, so the backup
        // has to make it.
        base = root + "/documents/CorvaneVaultline";
        fsys::create_directories(vault);
        WriteText(vault + "/index", "current");
        WriteText(vault + "/object", std::string(8 * 1024 * 1024, 'x')); // several pieces
    }
    ~Folders() { fsys::remove_all(root); }
};

} // namespace

TEST(BackupWindow, ShowsBackingUpAndItsPercentageThenEndsWithASlot) {
    Folders f;
    JobRunner runner;
    std::string title, windowTitle;
    // Starts below 0, so the check for at least 0 also proves that the handler saw an open window.
    int highest = -1;
    g_host->SetIdleHandler([&] {
        CProcessWnd *w = OpenProgressWindow();
        if (!w)
            return false;
        title = TextOf(w->GetPaintManager(), "txtTitle");
        windowTitle = GetWindowTitle(w->GetHWND());
        highest = std::max(highest, w->ShownPercent());
        return false;
    });
    JobOutcome outcome =
        vui::RunJobWithProgress(nullptr, MakeBackupJob(f.vault, f.base, {false, 0}), runner);
    // The handler refers to this test's locals, so it is removed before they go out of scope.
    g_host->SetIdleHandler(nullptr);

    EXPECT_EQ(title, "Backing up...");
    EXPECT_EQ(windowTitle, "Backing up...");
    EXPECT_GE(highest, 0) << "the window never showed a percentage";
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(Snapshot(f.base + "/Backup_0/.CorvaneVaultline"), Snapshot(f.vault));
    EXPECT_FALSE(vui::TransferRunning());
}

TEST(BackupWindow, CancelHalfWayLeavesNoSlotAndKeepsTheOldest) {
    Folders f;
    CopyProgress quiet;
    // A finished backup comes first, so that the cancelled run has an older slot it could wrongly
    // replace.
    ASSERT_EQ(RunBackup(f.vault, f.base, {true, 1}, quiet).kind, FolderOutcome::Done);
    // The vault now differs from that slot, so replacing the slot would show up in the snapshot
    // comparison.
    WriteText(f.vault + "/index", "newer");
    const auto before = Snapshot(f.base);

    JobUnitPtr job = MakeBackupJob(f.vault, f.base, {true, 1});
    CProcessWnd window(job);
    ProgressWindowReport windowReport(window);
    // The window is built by hand and not through RunJobWithProgress, so that this report can sit
    // between the job and the window.
    HoldUntilCancelled report(windowReport, *job);
    JobRunner runner;
    int percentWhenCancelled = -1;
    bool cancelDisabled = false;
    g_host->SetIdleHandler([&] {
        // Waits until the worker is held, and the second condition keeps later idle turns from
        // clicking again.
        if (!report.holding || percentWhenCancelled >= 0)
            return false;
        percentWhenCancelled = window.ShownPercent();
        CPaintManager &pm = window.GetPaintManager();
        // Positions are only valid after layout, and the click needs the button's centre: left 100
        // and width 80 give x = 140.
        pm.LayoutIfNeeded();
        const Rect &r = pm.FindControl("btnCancel")->GetPos();
        g_host->Click(window.GetHWND(), {r.left + r.Width() / 2, r.top + r.Height() / 2});
        // Read straight after the click, while the job is still winding down, to show that Cancel
        // cannot be pressed twice.
        cancelDisabled = !pm.FindControl("btnCancel")->IsEnabled();
        return true;
    });
    UINT result = window.Run(nullptr, [&] { return runner.StartJob(job, report); });
    g_host->SetIdleHandler(nullptr);
    // The modal result tells only how the window closed; whether the job was cancelled or failed
    // comes from the runner.
    JobOutcome outcome = runner.Wait();

    EXPECT_EQ(result, IDOK) << "closed by the job's end";
    EXPECT_GT(percentWhenCancelled, 0);
    EXPECT_LT(percentWhenCancelled, 100);
    EXPECT_TRUE(cancelDisabled);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(Snapshot(f.base), before) << "a slot was made or the oldest replaced";
}

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // The tests compare against English titles, so the language is fixed before any window loads
    // its texts.
    SetThreadUILanguage(kLangEnglish);
    g_host = &HeadlessHost::Install();
    return RUN_ALL_TESTS();
}
