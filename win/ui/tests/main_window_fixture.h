// The real main window on the headless host, logged in to a vault made in
// the test, for the tests that drive the whole window: the vault holds
// Docs/a.txt, Docs/Docsub/ and Other/, and the computer pane's folder pc_
// is a fresh folder. Message windows are answered with OK and their texts
// kept. A test program that uses it installs the headless host into g_host
// in its main.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fs/fs.h"
#include "fs/tests/vault_fixture.h"
#include "platform/ui/host_headless.h"
#include "platform/ui/strings.h"
#include "win/app/desktop_files.h"
#include "win/app/session.h"
#include "win/ui/main_wnd.h"
#include "win/ui/message_wnd.h"

namespace main_window_test {

namespace fsys = std::filesystem;
using namespace ui;

inline HeadlessHost *g_host = nullptr;
inline constexpr char kPassword[] = "correct horse";

inline std::string VaultFile(const std::string &path) {
    std::string content;
    return test::try_read_vault_file(path, content) ? content : "<missing>";
}

inline Point CentreOf(const Rect &r) {
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

// The main window logged in to a fresh vault holding Docs/a.txt,
// Docs/Docsub/ and Other/. Message windows are answered with OK and their
// texts kept.
class MainWindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/main-window-XXXXXX";
        root_ = mkdtemp(tmpl);
        drive_ = root_ + "/drive";
        pc_ = root_ + "/pc";
        for (const char *d : {"/drive", "/pc", "/temp", "/staging"})
            fsys::create_directories(root_ + d);
        SessionSetDrive(drive_);
        ASSERT_EQ(fs_mount(drive_.c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs(kPassword, "hint"), 0);
        for (const char *dir : {"Docs", "Docs/Docsub", "Other"})
            ASSERT_EQ(fs_mkdir(dir), 0);
        int fd = fs_open("Docs/a.txt", FS_MODE_WRITE, 5);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fs_write(fd, "alpha", 5), 5);
        ASSERT_EQ(fs_close(fd), 0);
        if (chinese_) {
            ASSERT_EQ(fs_config_set("language.type", "chinese"), 0);
        }
        ASSERT_EQ(fs_umount(), 0);

        g_host->SetIdleHandler([this] { return AnswerMessages(); });
        wnd_ =
            std::make_unique<vui::CMainWnd>(vui::MainOptions{root_ + "/temp", root_ + "/staging"});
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
    void TearDown() override {
        if (wnd_ && IsWindow(Hwnd()))
            DestroyWindow(Hwnd());
        Pump();
        SetThreadUILanguage(kLangEnglish);
        wnd_.reset();
        g_host->SetIdleHandler(nullptr);
        fs_umount();
        fsys::remove_all(root_);
    }

    HWND Hwnd() { return wnd_->GetHWND(); }
    CPaintManager &Pm() { return wnd_->GetPaintManager(); }
    // Runs what is posted (jobs included) until nothing is left.
    void Pump() {
        bool idle = false;
        auto answer = [this, &idle] {
            if (AnswerMessages())
                return true;
            idle = true;
            return false;
        };
        g_host->SetIdleHandler(answer);
        g_host->RunUntil([&] { return idle; });
        g_host->SetIdleHandler([this] { return AnswerMessages(); });
    }
    bool AnswerMessages() {
        for (HWND h : ListWindows()) {
            auto *msg = dynamic_cast<vui::CMessageWnd *>(GetWindowObject(h));
            if (!msg || !IsWindowVisible(h))
                continue;
            CPaintManager &pm = msg->GetPaintManager();
            pm.LayoutIfNeeded();
            messages_.push_back(pm.FindControl("txtMsg")->GetText());
            return g_host->Click(h, CentreOf(pm.FindControl("btnOK")->GetPos()));
        }
        return false;
    }
    void Open(const std::string &folder) {
        vault_->OpenFolder(folder);
        Pump();
    }
    void Select(const std::string &name) {
        ASSERT_TRUE(vault_->SelectByName(name)) << name;
        ui::SendMessage(Hwnd(), vui::MsgVaultListChanged);
    }
    void Command(int type) {
        ui::SendMessage(Hwnd(), vui::MsgRunMenuCommand, static_cast<WPARAM>(type));
        Pump();
    }
    void Paste() {
        ui::SendMessage(Hwnd(), MsgCmdPaste);
        Pump();
    }
    bool PasteEnabled() { return Pm().FindControl("btnPaste")->IsEnabled(); }
    // The middle of the row showing name in the vault list.
    Point RowOf(const std::string &name) {
        Pm().LayoutIfNeeded();
        const auto &rows = vault_->Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->name == name)
                if (CControlUI *row = vault_->GetItemAt(static_cast<int>(i)))
                    return CentreOf(row->GetPos());
        ADD_FAILURE() << "no row " << name;
        return {};
    }

    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const FileEntry *e : vault_->Rows())
            names.push_back(e->name);
        return names;
    }
    std::vector<std::string> SelectedNames() const {
        std::vector<std::string> names;
        for (const FileEntry *e : vault_->SelectedEntries())
            names.push_back(e->name);
        return names;
    }

    bool chinese_ = false; // the vault's language setting
    std::string root_, drive_, pc_;
    std::unique_ptr<vui::CMainWnd> wnd_;
    vui::CVaultListUI *vault_ = nullptr;
    std::vector<std::string> messages_;
};

} // namespace main_window_test
