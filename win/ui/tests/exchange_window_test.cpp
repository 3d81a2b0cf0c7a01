// The real main window on the headless host, over a vault made in the
// test: copy, cut and paste through the window's commands, another program
// taking the clipboard, a drag of a folder onto its own subfolder, and
// files of another program dropped on the vault pane and on the computer
// pane's own folder; a refused drop leaves the panes as they were.
#include "win/ui/tests/main_window_fixture.h"

using namespace main_window_test;

namespace {

using ExchangeWindow = MainWindowFixture;

// A vault set to Chinese: both panes' column headers are in Chinese.
class ChineseWindow : public ExchangeWindow {
  protected:
    void SetUp() override {
        chinese_ = true;
        ExchangeWindow::SetUp();
    }
};

} // namespace

TEST_F(ExchangeWindow, CopyPastedInAnotherFolderCopies) {
    Open("/Docs");
    EXPECT_FALSE(PasteEnabled());
    Select("a.txt");
    Command(12);
    EXPECT_TRUE(PasteEnabled());
    EXPECT_TRUE(g_host->ClipboardOwnedBy(Hwnd()));
    Open("/Other");
    Paste();
    EXPECT_EQ(VaultFile("Other/a.txt"), "alpha");
    EXPECT_EQ(VaultFile("Docs/a.txt"), "alpha");
    EXPECT_TRUE(PasteEnabled()) << "a copy can be pasted again";
    EXPECT_TRUE(messages_.empty()) << messages_.front();

    // Into its own folder: refused, nothing written.
    Open("/Docs");
    Paste();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], LoadUiString(5301));
}

TEST_F(ExchangeWindow, CutPastedMovesAndDisablesPaste) {
    Open("/Docs");
    Select("a.txt");
    Command(13);
    EXPECT_TRUE(PasteEnabled());
    Open("/Other");
    Paste();
    EXPECT_EQ(VaultFile("Other/a.txt"), "alpha");
    EXPECT_EQ(VaultFile("Docs/a.txt"), "<missing>");
    EXPECT_FALSE(PasteEnabled());
    EXPECT_FALSE(g_host->ClipboardOwnedBy(Hwnd()));
}

TEST_F(ExchangeWindow, AnotherOwnerTakesTheClipboardAndPasteIsDisabled) {
    Open("/Docs");
    Select("a.txt");
    Command(12);
    ASSERT_TRUE(PasteEnabled());
    g_host->ForeignOwnClipboard({{"UTF8_STRING", "some text"}});
    Pump();
    EXPECT_FALSE(PasteEnabled());
    Open("/Other");
    Paste();
    EXPECT_EQ(VaultFile("Other/a.txt"), "<missing>") << "the lost copy was pasted";

    // A file manager's cut is pasted, and moves the file in.
    std::ofstream(pc_ + "/b.txt") << "beta";
    g_host->ForeignOwnClipboard({{kCopiedFilesTarget, CopiedFilesOf(true, {pc_ + "/b.txt"})}});
    Pump();
    EXPECT_TRUE(PasteEnabled());
    Paste();
    EXPECT_EQ(VaultFile("Other/b.txt"), "beta");
    EXPECT_FALSE(fsys::exists(pc_ + "/b.txt"));
}

TEST_F(ExchangeWindow, AFolderDraggedOntoItsOwnSubfolderIs816) {
    Open("/");
    vault_->Search("Doc"); // Docs and Docs/Docsub side by side
    Pump();
    Select("Docs");
    ui::SendMessage(Hwnd(), vui::MsgDragStarted, vui::kPaneVault);
    ASSERT_TRUE(g_host->Dragging());
    EXPECT_EQ(g_host->DragOver(Hwnd(), RowOf("Docs")), kDropNone) << "onto itself";
    EXPECT_EQ(g_host->DragOver(Hwnd(), RowOf("Docsub")), kDropMove);
    EXPECT_EQ(g_host->Drop(Hwnd(), RowOf("Docsub")), kDropMove);
    Pump();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], LoadUiString(816));
    EXPECT_EQ(VaultFile("Docs/a.txt"), "alpha");
    // Nothing moved, so the pane stays as it was: the search's results, Docs chosen.
    EXPECT_TRUE(vault_->Searching());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Docs", "Docsub"}));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"Docs"}));
}

TEST_F(ExchangeWindow, FilesOfTheComputerPanesOwnFolderDroppedOnItAre5301AndChangeNothing) {
    std::ofstream(pc_ + "/e.txt") << "epsilon";
    std::ofstream(pc_ + "/f.txt") << "phi";
    auto &computer = dynamic_cast<vui::CComputerListUI &>(*Pm().FindControl("computerList"));
    computer.ShowFolder(pc_);
    ASSERT_TRUE(computer.SelectByName("f.txt"));
    Pm().LayoutIfNeeded();
    Rect listRect = computer.GetPos();
    Point empty = {listRect.left + 40, listRect.bottom - 10};
    ASSERT_EQ(computer.EntryAt(empty), -1) << "the drop point is on a row";
    EXPECT_EQ(g_host->ForeignDrop(Hwnd(), empty, {{kUriListTarget, UriListOf({pc_ + "/e.txt"})}},
                                  kDropCopy),
              kDropCopy);
    Pump();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], LoadUiString(5301));
    EXPECT_EQ(std::distance(fsys::directory_iterator(pc_), fsys::directory_iterator()), 2);
    // The refused drop leaves the pane's selection alone.
    ASSERT_EQ(computer.SelectedEntries().size(), 1u);
    EXPECT_EQ(computer.SelectedEntries()[0]->name, "f.txt");
}

TEST_F(ExchangeWindow, FilesDroppedByAnotherProgramAreAddedAndAVanishedOneLeftOut) {
    Open("/Other");
    std::ofstream(pc_ + "/c.txt") << "gamma";
    const std::string list = UriListOf({pc_ + "/gone.txt", pc_ + "/c.txt"});
    Pm().LayoutIfNeeded();
    Rect listRect = vault_->GetPos();
    Point empty = {listRect.left + 40, listRect.bottom - 10};
    EXPECT_EQ(g_host->ForeignDrop(Hwnd(), empty, {{kUriListTarget, list}}, kDropCopy | kDropMove),
              kDropCopy);
    Pump();
    EXPECT_EQ(VaultFile("Other/c.txt"), "gamma");
    EXPECT_TRUE(fsys::exists(pc_ + "/c.txt")) << "a drop moved another program's file";
    EXPECT_TRUE(messages_.empty());

    // Outside the lists: where to drop is said, nothing is added.
    std::ofstream(pc_ + "/d.txt") << "delta";
    EXPECT_EQ(g_host->ForeignDrop(Hwnd(), {5, 5}, {{kUriListTarget, UriListOf({pc_ + "/d.txt"})}},
                                  kDropCopy),
              kDropCopy);
    Pump();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], LoadUiString(809));
    EXPECT_EQ(VaultFile("Other/d.txt"), "<missing>");
}

TEST_F(ChineseWindow, BothPanesHeadersFollowTheLanguage) {
    ASSERT_EQ(GetThreadUILanguage(), kLangChinese);
    for (const char *list : {"vaultList", "computerList"}) {
        auto *files = dynamic_cast<CListUI *>(Pm().FindControl(list));
        ASSERT_NE(files, nullptr) << list;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(files->GetHeader()->GetItemAt(i)->GetText(),
                      LoadUiString(static_cast<UINT>(5201 + i)))
                << list << " column " << i;
    }
    EXPECT_NE(LoadUiString(5201), "Name") << "the Chinese table is in force";
}

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    SetThreadUILanguage(kLangEnglish);
    g_host = &HeadlessHost::Install();
    return RUN_ALL_TESTS();
}
