// The main window's file lists on the headless host, over a vault folder
// of 120 files and a computer folder of as many: the wheel over the rows
// (or the icons) scrolls the list, and the navigation keys move the
// selection by the lists' selection rules and keep it in view.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "fs/fs.h"
#include "win/ui/computer_pane.h"
#include "win/ui/tests/main_window_fixture.h"

using namespace ui;

namespace {

constexpr int kFiles = 120;

std::string NameOf(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    return name;
}

class FileListWindow : public MainWindowTest {
  protected:
    void FillVault() override {
        ASSERT_EQ(fs_mkdir("Many"), 0);
        for (int i = 0; i < kFiles; ++i) {
            int fd = fs_open(("Many/" + NameOf(i)).c_str(), FS_MODE_WRITE, 1);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(fs_write(fd, "x", 1), 1);
            ASSERT_EQ(fs_close(fd), 0);
            std::ofstream(pc_ + "/" + NameOf(i)) << "x";
        }
    }
    CControlUI *Body(CListUI &list) { return list.GetList(); }
    // The first row wholly or partly in view.
    int FirstShownRow(CListUI &list) {
        Pm().LayoutIfNeeded();
        for (int i = 0; i < list.GetCount(); ++i)
            if (CControlUI *row = list.GetItemAt(i);
                row && row->GetPos().bottom > Body(list)->GetPos().top)
                return i;
        return -1;
    }
    // Row `index` exists and lies wholly inside the list's view.
    bool InView(CListUI &list, int index) {
        Pm().LayoutIfNeeded();
        CControlUI *row = list.GetItemAt(index);
        const Rect &body = Body(list)->GetPos();
        return row && row->GetPos().top >= body.top && row->GetPos().bottom <= body.bottom;
    }
    // The selected names, as "first..last (count)".
    std::string Selection() {
        std::vector<std::string> names = SelectedNames();
        if (names.empty())
            return "none";
        return names.front() + ".." + names.back() + " (" + std::to_string(names.size()) + ")";
    }
};

TEST_F(FileListWindow, TheWheelOverTheRowsScrollsEveryView) {
    Open("/Many");
    struct {
        const char *what;
        int view;
    } const views[] = {{"details", 0}, {"list", 1}, {"icons", 2}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.what);
        vault_->SetViewMode(v.view);
        Pm().LayoutIfNeeded();
        ASSERT_EQ(vault_->GetList()->GetScrollPos(), 0);
        CControlUI *row = vault_->GetItemAt(1);
        ASSERT_NE(row, nullptr);
        // Over the row (or the first icon of the second line of icons).
        Point over{row->GetPos().left + 30, row->GetPos().top + 10};
        g_host->Wheel(Hwnd(), over, -240); // two notches: more than a line of icons
        EXPECT_GT(vault_->GetList()->GetScrollPos(), 0);
        EXPECT_GT(FirstShownRow(*vault_), 0);
        int down = vault_->GetList()->GetScrollPos();
        g_host->Wheel(Hwnd(), over, 120);
        EXPECT_LT(vault_->GetList()->GetScrollPos(), down);
    }

    // The computer pane's list alike.
    auto *computer = dynamic_cast<vui::CComputerListUI *>(Pm().FindControl("computerList"));
    ASSERT_NE(computer, nullptr);
    computer->ShowFolder(pc_);
    Pm().LayoutIfNeeded();
    ASSERT_EQ(computer->GetCount(), kFiles);
    CControlUI *row = computer->GetItemAt(2);
    ASSERT_NE(row, nullptr);
    g_host->Wheel(Hwnd(), CentreOf(row->GetPos()), -120 * 3);
    EXPECT_GT(FirstShownRow(*computer), 3);
}

TEST_F(FileListWindow, KeysMoveTheSelectionAndKeepItInView) {
    Open("/Many");
    g_host->Click(Hwnd(), RowOf(NameOf(2)));
    Pump();
    ASSERT_EQ(Selection(), "f002.txt..f002.txt (1)");
    const int page = vault_->LinesPerPage();
    ASSERT_GT(page, 2);
    struct {
        UINT key;
        UINT modifiers;
        std::string selection;
        int current;
    } const steps[] = {
        {VK_DOWN, 0, "f003.txt..f003.txt (1)", 3},
        {VK_DOWN, MK_SHIFT, "f003.txt..f004.txt (2)", 4},
        {VK_DOWN, MK_SHIFT, "f003.txt..f005.txt (3)", 5},
        {VK_UP, 0, "f004.txt..f004.txt (1)", 4},
        {VK_END, 0, NameOf(kFiles - 1) + ".." + NameOf(kFiles - 1) + " (1)", kFiles - 1},
        {VK_UP, MK_SHIFT, NameOf(kFiles - 2) + ".." + NameOf(kFiles - 1) + " (2)", kFiles - 2},
        {VK_HOME, 0, "f000.txt..f000.txt (1)", 0},
        {VK_NEXT, 0, NameOf(page) + ".." + NameOf(page) + " (1)", page},
        {VK_NEXT, MK_SHIFT,
         NameOf(page) + ".." + NameOf(2 * page) + " (" + std::to_string(page + 1) + ")", 2 * page},
        {VK_PRIOR, 0, NameOf(page) + ".." + NameOf(page) + " (1)", page},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE("key " + std::to_string(s.key) + (s.modifiers ? " with Shift" : ""));
        g_host->KeyPress(Hwnd(), s.key, s.modifiers);
        Pump();
        EXPECT_EQ(Selection(), s.selection);
        EXPECT_TRUE(InView(*vault_, s.current));
    }
    // The window heard of the selection: Copy works on what the keys chose.
    EXPECT_TRUE(Pm().FindControl("btnCopy")->IsEnabled());
    EXPECT_EQ(wnd_->CurrentPage(), vui::kPageOperate);
}

TEST_F(FileListWindow, InTheIconViewTheArrowsMoveAlongAndAcrossTheLines) {
    Open("/Many");
    vault_->SetViewMode(2);
    Pm().LayoutIfNeeded();
    auto *firstLine = dynamic_cast<CContainerUI *>(vault_->GetItemAt(0));
    ASSERT_NE(firstLine, nullptr);
    g_host->Click(Hwnd(), CentreOf(firstLine->GetItemAt(0)->GetPos()));
    Pump();
    ASSERT_EQ(Selection(), "f000.txt..f000.txt (1)");
    Pm().LayoutIfNeeded();
    const int perLine = vault_->GetList()->GetPos().Width() / vui::CFileListUI::kIconWidth;
    ASSERT_GT(perLine, 2);
    g_host->KeyPress(Hwnd(), VK_RIGHT);
    EXPECT_EQ(Selection(), "f001.txt..f001.txt (1)");
    g_host->KeyPress(Hwnd(), VK_DOWN);
    EXPECT_EQ(Selection(), NameOf(1 + perLine) + ".." + NameOf(1 + perLine) + " (1)");
    g_host->KeyPress(Hwnd(), VK_END);
    EXPECT_EQ(Selection(), NameOf(kFiles - 1) + ".." + NameOf(kFiles - 1) + " (1)");
    EXPECT_TRUE(InView(*vault_, (kFiles - 1) / perLine));
}

} // namespace
