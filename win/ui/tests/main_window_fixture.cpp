/*
 * Makes a vault in a temporary folder, opens the main window over it, logs in through the login
 * page, and drives the window with messages and clicks. The vault is filled and unmounted before
 * the window is made. Message windows are answered from the host's idle handler, which keeps their
 * texts in messages_. Open, Command and Paste pump before they return, so a test can check the
 * vault and messages_ straight after them. main has to set g_host before the tests run.
 */
#include "win/ui/tests/main_window_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

#include "app/session.h"
#include "fs/fs.h"
#include "fs/tests/vault_fixture.h"
#include "platform/ui/strings.h"
#include "win/ui/kept_copy_wnd.h"
#include "win/ui/message_wnd.h"

using namespace app;
using namespace winapp;

namespace fsys = std::filesystem;
using namespace ui;

WindowTestHost *g_host = nullptr;

// The hook is cleared before it runs, so it fires once even if it leads to the clipboard being
// asked again. The targets are read after it.
std::vector<std::string> WindowTestHost::ClipboardTargets() {
    if (auto run = std::exchange(whileClipboardAsked, nullptr))
        run();
    return HeadlessHost::ClipboardTargets();
}

std::string VaultFile(const std::string &path) {
    std::string content;
    return test::try_read_vault_file(path, content) ? content : "<missing>";
}

Point CentreOf(const Rect &r) {
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

void MainWindowTest::SetUp() {
    char tmpl[] = "/tmp/main-window-XXXXXX";
    root_ = mkdtemp(tmpl);
    drive_ = root_ + "/drive";
    pc_ = root_ + "/pc";
    for (const char *d : {"/drive", "/pc", "/temp", "/staging"})
        fsys::create_directories(root_ + d);
    SessionSetDrive(drive_);
    // The drive folder is still empty, so the mount has to fail with ENOENT before fs_mkfs makes
    // the vault.
    ASSERT_EQ(fs_mount(drive_.c_str()), ENOENT);
    ASSERT_EQ(fs_mkfs(kPassword, "hint"), 0);
    for (const char *dir : {"Docs", "Docs/Docsub", "Other"})
        ASSERT_EQ(fs_mkdir(dir), 0);
    int fd = fs_open("Docs/a.txt", FS_MODE_WRITE, 5);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fs_write(fd, "alpha", 5), 5);
    ASSERT_EQ(fs_close(fd), 0);
    // Runs with the vault mounted and no window yet, so an override can also leave copies in
    // root_/temp for the login to find.
    FillVault();
    if (chinese_)
        ASSERT_EQ(fs_config_set("language.type", "chinese"), 0);
    ASSERT_EQ(fs_umount(), 0);

    g_host->SetIdleHandler([this] { return AnswerMessages(); });
    wnd_ = std::make_unique<vui::CMainWnd>(vui::MainOptions{
        root_ + "/temp", root_ + "/staging", [this](const std::string &path, std::string *) {
            launched_.push_back(path);
            return true;
        }});
    ASSERT_TRUE(wnd_->Open());
    Pump();
    ASSERT_EQ(wnd_->CurrentPage(), vui::kPageLogin);
    Pm().FindControl("edtPwd")->SetText(kPassword);
    Pm().LayoutIfNeeded();
    g_host->Click(Hwnd(), CentreOf(Pm().FindControl("btnLogin")->GetPos()));
    Pump();
    ASSERT_EQ(wnd_->CurrentPage(), vui::kPageOperate)
        << (messages_.empty() ? "" : messages_.front());
    vault_ = dynamic_cast<vui::CVaultListUI *>(Pm().FindControl("vaultList"));
    ASSERT_NE(vault_, nullptr);
}

void MainWindowTest::TearDown() {
    // The hook may refer to locals of the finished test, and the Pump below could still run it.
    g_host->whileClipboardAsked = nullptr;
    if (wnd_ && IsWindow(Hwnd()))
        DestroyWindow(Hwnd());
    Pump();
    // A Chinese vault switches the thread's language, which would carry over into the next test.
    SetThreadUILanguage(kLangEnglish);
    wnd_.reset();
    g_host->SetIdleHandler(nullptr);
    fs_umount();
    fsys::remove_all(root_);
}

// Ends at the first idle moment with no message window to answer. With one open, the first idle
// call clicks it and returns true, the work that follows runs, and the next idle call sets idle.
void MainWindowTest::Pump() {
    bool idle = false;
    auto answer = [this, &idle] {
        if (AnswerMessages())
            return true;
        idle = true;
        return false;
    };
    g_host->SetIdleHandler(answer);
    g_host->RunUntil([&] { return idle; });
    // The handler above refers to the local idle, so it must not outlive this call.
    g_host->SetIdleHandler([this] { return AnswerMessages(); });
}

// Answers at most one window per call, since the click may close windows in the list being walked.
// The text is kept before the click for the same reason.
bool MainWindowTest::AnswerMessages() {
    for (HWND h : ListWindows()) {
        if (!IsWindowVisible(h))
            continue;
        if (auto *kept = dynamic_cast<vui::CKeptCopyWnd *>(GetWindowObject(h))) {
            CPaintManager &pm = kept->GetPaintManager();
            pm.LayoutIfNeeded();
            messages_.push_back(pm.FindControl("txtPrompt")->GetText());
            return g_host->Click(h, CentreOf(pm.FindControl(keptAnswer_)->GetPos()));
        }
        auto *msg = dynamic_cast<vui::CMessageWnd *>(GetWindowObject(h));
        if (!msg)
            continue;
        CPaintManager &pm = msg->GetPaintManager();
        pm.LayoutIfNeeded();
        std::string text = pm.FindControl("txtMsg")->GetText();
        messages_.push_back(text);
        // An empty cancelFor_ would be found in every text, hence the first test.
        bool cancel = !cancelFor_.empty() && text.find(cancelFor_) != std::string::npos;
        return g_host->Click(h, CentreOf(pm.FindControl(cancel ? "btnCancel" : "btnOK")->GetPos()));
    }
    return false;
}

void MainWindowTest::Open(const std::string &folder) {
    vault_->OpenFolder(folder);
    Pump();
}

void MainWindowTest::Select(const std::string &name) {
    ASSERT_TRUE(vault_->SelectByName(name)) << name;
    ui::SendMessage(Hwnd(), vui::MsgVaultListChanged);
}

void MainWindowTest::Command(int type) {
    ui::SendMessage(Hwnd(), vui::MsgRunMenuCommand, static_cast<WPARAM>(type));
    Pump();
}

void MainWindowTest::Paste() {
    ui::SendMessage(Hwnd(), MsgCmdPaste);
    Pump();
}

bool MainWindowTest::PasteEnabled() {
    return Pm().FindControl("btnPaste")->IsEnabled();
}

// Takes row i to be list item i, which does not hold in the icon view, where an item is a line of
// several icons.
Point MainWindowTest::RowOf(const std::string &name) {
    Pm().LayoutIfNeeded();
    const auto &rows = vault_->Rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->name == name)
            if (CControlUI *row = vault_->GetItemAt(static_cast<int>(i)))
                return CentreOf(row->GetPos());
    ADD_FAILURE() << "no row " << name;
    return {};
}

std::vector<std::string> MainWindowTest::RowNames() const {
    std::vector<std::string> names;
    for (const FileEntry *e : vault_->Rows())
        names.push_back(e->name);
    return names;
}

std::vector<std::string> MainWindowTest::SelectedNames() const {
    std::vector<std::string> names;
    for (const FileEntry *e : vault_->SelectedEntries())
        names.push_back(e->name);
    return names;
}

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    SetThreadUILanguage(kLangEnglish);
    auto host = std::make_unique<WindowTestHost>();
    // The pointer is taken before the move leaves host empty.
    g_host = host.get();
    InstallHost(std::move(host));
    return RUN_ALL_TESTS();
}
