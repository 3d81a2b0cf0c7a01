// The real progress window and exist prompt of a transfer job, headless:
// the user ticks "Apply to all subsequent conflicts" and skips, so the
// second conflict is not asked, then cancels while the last file is copied;
// and a job held at its exist prompt stopped from outside the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/session.h"
#include "app/side_tree.h"
#include "fs/fs.h"
#include "fs/tests/vault_fixture.h"
#include "platform/ui/host_headless.h"
#include "platform/ui/strings.h"
#include "win/ui/progress_wnd.h"
#include "win/ui/transfer_jobs.h"

using namespace app;

namespace fsys = std::filesystem;
using namespace ui;
using vui::CExistPromptWnd;
using vui::CProcessWnd;
using vui::ProgressWindowReport;

namespace {

HeadlessHost *g_host = nullptr;

Point CentreOf(CPaintManager &pm, std::string_view name) {
    pm.LayoutIfNeeded();
    CControlUI *c = pm.FindControl(name);
    EXPECT_NE(c, nullptr) << name;
    if (!c)
        return {};
    const Rect &r = c->GetPos();
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// Passes everything to the window's report; holds the worker at its first
// percentage above 0 until the user's Cancel reached the job, so that the
// click lands while the last file is being copied.
class HoldAtFirstPercent : public TransferReport {
  public:
    HoldAtFirstPercent(TransferReport &inner, TransferJob &job) : inner_(inner), job_(job) {}
    void Progress(const JobProgress &progress) override {
        const int percent = progress.Percent();
        if (percent > 0 && !held_.exchange(true)) {
            holding = true; // before the message, so the window's idle turn sees it
            inner_.Progress(progress);
            while (!job_.state.cancel)
                std::this_thread::yield();
            return;
        }
        inner_.Progress(progress);
    }
    ConflictAnswer Conflict(const std::string &d, bool isDir) override {
        return inner_.Conflict(d, isDir);
    }
    void Finished(const JobOutcome &o) override { inner_.Finished(o); }
    void Failed(const JobOutcome &o) override { inner_.Failed(o); }
    std::atomic<bool> holding{false};

  private:
    TransferReport &inner_;
    TransferJob &job_;
    std::atomic<bool> held_{false};
};

std::string VaultFile(const std::string &path) {
    std::string content;
    return test::try_read_vault_file(path, content) ? content : "<missing>";
}

// A fresh vault in a temporary drive holding a.txt and b.txt ("old"), and
// a computer folder with newer files of those names ("new").
struct TempVault {
    std::string root, drive, pc;
    bool ready = false;
    TempVault() {
        char tmpl[] = "/tmp/transfer-window-XXXXXX";
        root = mkdtemp(tmpl);
        drive = root + "/drive";
        pc = root + "/pc";
        fsys::create_directories(drive);
        fsys::create_directories(pc);
        SessionSetDrive(drive);
        if (fs_mount(drive.c_str()) != ENOENT || fs_mkfs("correct horse", "hint") != 0)
            return;
        for (const char *name : {"a.txt", "b.txt"}) {
            int fd = fs_open(name, FS_MODE_WRITE, 3);
            if (fd < 0 || fs_write(fd, "old", 3) != 3 || fs_close(fd) != 0)
                return;
            std::ofstream(pc + "/" + name) << "new";
        }
        ready = true;
    }
    ~TempVault() {
        fs_umount();
        fsys::remove_all(root);
    }
};

// The exist prompt open now, if any.
CExistPromptWnd *OpenExistPrompt() {
    for (HWND h : ListWindows())
        if (auto *prompt = dynamic_cast<CExistPromptWnd *>(GetWindowObject(h)))
            return prompt;
    return nullptr;
}

} // namespace

TEST(TransferWindow, SkipWithApplyToAllThenCancel) {
    TempVault vault;
    ASSERT_TRUE(vault.ready);
    const std::string &pc = vault.pc;
    std::ofstream(pc + "/c.big") << std::string(16 << 20, 'c');

    auto job = MakeAddJob({pc + "/a.txt", pc + "/b.txt", pc + "/c.big"}, "");
    CProcessWnd window(job);
    ProgressWindowReport windowReport(window);
    HoldAtFirstPercent report(windowReport, *job);
    JobRunner runner;

    int prompts = 0;
    std::string promptText;
    bool cancelClicked = false, cancelDisabled = false;
    int percentWhenCancelled = -1;
    g_host->SetIdleHandler([&] {
        CExistPromptWnd *prompt = window.OpenPrompt();
        if (prompt && IsWindowVisible(prompt->GetHWND()) && !prompt->applyToAll) {
            ++prompts;
            CPaintManager &pm = prompt->GetPaintManager();
            promptText = pm.FindControl("txtPrompt")->GetText();
            g_host->Click(prompt->GetHWND(), CentreOf(pm, "optIgnore"));
            return g_host->Click(prompt->GetHWND(), CentreOf(pm, "btnSkip"));
        }
        if (report.holding && !cancelClicked) {
            cancelClicked = true;
            percentWhenCancelled = window.ShownPercent();
            g_host->Click(window.GetHWND(), CentreOf(window.GetPaintManager(), "btnCancel"));
            cancelDisabled = !window.GetPaintManager().FindControl("btnCancel")->IsEnabled();
            return true;
        }
        return false;
    });
    UINT result = window.Run(nullptr, [&] { return runner.StartJob(job, report); });
    g_host->SetIdleHandler(nullptr);
    JobOutcome outcome = runner.Wait();

    EXPECT_EQ(result, IDOK) << "closed by the job's end";
    EXPECT_EQ(prompts, 1) << "apply to all: the second conflict is not asked";
    EXPECT_EQ(promptText, "a.txt already existed. Copy and replace the existing file?");
    EXPECT_TRUE(cancelClicked);
    EXPECT_TRUE(cancelDisabled);
    EXPECT_GT(percentWhenCancelled, 0);
    EXPECT_LT(percentWhenCancelled, 100);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(VaultFile("a.txt"), "old");
    EXPECT_EQ(VaultFile("b.txt"), "old");
    EXPECT_EQ(VaultFile("c.big"), "<missing>") << "a cancelled file left an entry";
}

// Drive removal and shutdown stop a job through CancelRunningTransfer: a
// job held at its exist prompt gets Cancel as the answer and ends, and no
// later source is transferred.
TEST(TransferWindow, CancelledFromOutsideWhileAsking) {
    TempVault vault;
    ASSERT_TRUE(vault.ready);
    std::ofstream(vault.pc + "/c.txt") << "new";

    JobRunner runner;
    int prompts = 0;
    bool runningWhenAsked = false, cancelTaken = false;
    g_host->SetIdleHandler([&] {
        CExistPromptWnd *prompt = OpenExistPrompt();
        if (!prompt || !IsWindowVisible(prompt->GetHWND()) || prompts > 0)
            return false;
        ++prompts;
        runningWhenAsked = vui::TransferRunning();
        cancelTaken = vui::CancelRunningTransfer();
        return true;
    });
    JobOutcome outcome = vui::RunTransferWithProgress(
        nullptr, MakeAddJob({vault.pc + "/a.txt", vault.pc + "/c.txt"}, ""), runner);
    g_host->SetIdleHandler(nullptr);

    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(runningWhenAsked);
    EXPECT_TRUE(cancelTaken);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(vui::TransferRunning());
    EXPECT_FALSE(vui::CancelRunningTransfer()) << "nothing left to cancel";
    EXPECT_EQ(VaultFile("a.txt"), "old");
    EXPECT_EQ(VaultFile("c.txt"), "<missing>") << "a source after the cancel was added";
}

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    SetThreadUILanguage(kLangEnglish);
    g_host = &HeadlessHost::Install();
    return RUN_ALL_TESTS();
}
