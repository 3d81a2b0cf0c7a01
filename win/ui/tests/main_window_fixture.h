// The real main window on the headless host, logged in to a vault made in
// the test (Docs/a.txt, Docs/Docsub/, Other/, and whatever FillVault adds),
// for the window tests of win/ui. Message windows are answered with OK
// (Cancel for a text holding cancelFor_) and their texts kept; the question
// about a kept copy is answered with the button keptAnswer_. Opened vault
// files are recorded in launched_, not started. Linking the fixture gives
// the test program its main.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/host_headless.h"
#include "win/ui/main_wnd.h"

// The headless host, and what the desktop does while a window waits for it.
class WindowTestHost : public ui::HeadlessHost {
  public:
    // Runs once, the next time a window asks what the clipboard holds: a
    // real host runs the desktop's events (presses, moves) while it waits
    // for the answer.
    std::function<void()> whileClipboardAsked;
    std::vector<std::string> ClipboardTargets() override;
};

extern WindowTestHost *g_host;

std::string VaultFile(const std::string &path);
ui::Point CentreOf(const ui::Rect &r);

class MainWindowTest : public ::testing::Test {
  protected:
    static constexpr char kPassword[] = "correct horse";

    void SetUp() override;
    void TearDown() override;
    // Adds to the vault before the window opens (it is mounted meanwhile),
    // or leaves on the computer what an earlier run left.
    virtual void FillVault() {}

    ui::HWND Hwnd() { return wnd_->GetHWND(); }
    ui::CPaintManager &Pm() { return wnd_->GetPaintManager(); }
    // Runs what is posted (jobs included) until nothing is left.
    void Pump();
    bool AnswerMessages();
    void Open(const std::string &folder);
    void Select(const std::string &name);
    void Command(int type);
    void Paste();
    bool PasteEnabled();
    // The middle of the row showing name in the vault list.
    ui::Point RowOf(const std::string &name);
    std::vector<std::string> RowNames() const;
    std::vector<std::string> SelectedNames() const;

    bool chinese_ = false; // the vault's language setting
    std::string root_, drive_, pc_;
    std::unique_ptr<vui::CMainWnd> wnd_;
    vui::CVaultListUI *vault_ = nullptr;
    std::vector<std::string> messages_;
    std::string cancelFor_;
    std::string keptAnswer_ = "btnWriteBack";
    std::vector<std::string> launched_;
};
