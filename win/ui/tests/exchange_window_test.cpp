// The real main window on the headless host, over a vault made in the
// test: copy, cut and paste through the window's commands, another program
// taking the clipboard, a drag of a folder onto its own subfolder, and
// files of another program dropped on the vault pane and on the computer
// pane's own folder; a refused drop leaves the panes as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "fs/fs.h"
#include "fs/tests/vault_fixture.h"
#include "platform/os/desktop_files.h"
#include "platform/ui/list.h"
#include "platform/ui/strings.h"
#include "win/ui/kept_copy_wnd.h"
#include "win/ui/message_wnd.h"
#include "win/ui/tests/main_window_fixture.h"

using namespace os;
using namespace app;

namespace fsys = std::filesystem;
using namespace ui;

namespace {

class ExchangeWindow : public MainWindowTest {
  protected:
    // Pumps until done holds (the open workers post from their threads).
    bool PumpUntil(const std::function<bool()> &done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Double-clicks a vault file of the folder shown and waits until its
    // copy was started.
    void OpenInPlace(const std::string &name) {
        size_t before = launched_.size();
        g_host->DoubleClick(Hwnd(), RowOf(name));
        ASSERT_TRUE(PumpUntil([&] { return launched_.size() > before; })) << name;
    }
    // The program's end as a logout ends it, then the vault as it was left.
    std::string VaultFileAfterTheEnd(const std::string &path) {
        ui::PostMessage(Hwnd(), WM_CLOSE);
        Pump();
        EXPECT_FALSE(IsWindow(Hwnd()));
        EXPECT_EQ(fs_mount(drive_.c_str()), 0);
        EXPECT_GE(fs_login(kPassword), 0);
        return VaultFile(path);
    }
};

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

namespace {

std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void PutFile(const std::string &path, const std::string &content) {
    fsys::create_directories(fsys::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

// An edit saved a moment before the end (no watcher pass came after it)
// reaches the vault, and no decrypted copy stays.
TEST_F(ExchangeWindow, AnEditSavedJustBeforeTheEndIsWrittenBack) {
    Open("/Docs");
    OpenInPlace("a.txt");
    const std::string copy = root_ + "/temp/Docs/a.txt";
    ASSERT_EQ(launched_.back(), copy);
    PutFile(copy, "alpha, edited just before the end");
    EXPECT_EQ(VaultFileAfterTheEnd("Docs/a.txt"), "alpha, edited just before the end");
    EXPECT_FALSE(fsys::exists(copy));
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Copies an earlier run left: the one the same as the vault's file goes,
// the one the user lets in is written back, the one the user keeps stays;
// one message lists it all.
class LeftoverWindow : public ExchangeWindow {
  protected:
    void FillVault() override {
        test::write_vault_file("Other/c.txt", "the vault's c");
        PutFile(root_ + "/temp/Docs/a.txt", "alpha");
        PutFile(root_ + "/temp/Docs/b.txt", "b, never written back");
        PutFile(root_ + "/temp/Other/c.txt", "c, edited");
        cancelFor_ = vui::FormatUiString(5408, root_ + "/temp/Other/c.txt"); // kept
    }
};

TEST_F(LeftoverWindow, CopiesOfAnEarlierRunAreSweptAfterTheLogin) {
    const std::string temp = root_ + "/temp";
    EXPECT_EQ(VaultFile("Docs/b.txt"), "b, never written back");
    EXPECT_EQ(VaultFile("Other/c.txt"), "the vault's c");
    EXPECT_FALSE(fsys::exists(temp + "/Docs"));
    EXPECT_EQ(FileText(temp + "/Other/c.txt"), "c, edited");
    ASSERT_EQ(messages_.size(), 3u);
    std::vector<std::string> questions(messages_.begin(), messages_.end() - 1);
    std::sort(questions.begin(), questions.end());
    EXPECT_EQ(questions,
              (std::vector<std::string>{vui::FormatUiString(5408, temp + "/Docs/b.txt"),
                                        vui::FormatUiString(5408, temp + "/Other/c.txt")}));
    const std::string &told = messages_.back();
    for (const std::string &line : {LoadUiString(5410), vui::FormatUiString(5411, "Docs/b.txt"),
                                    vui::FormatUiString(5412, "Docs/a.txt"),
                                    vui::FormatUiString(5413, temp + "/Other/c.txt")})
        EXPECT_NE(told.find(line), std::string::npos) << line << " not in " << told;
}

// A copy kept at the sweep no longer blocks its file: opened again, the
// user chooses, and each answer does what it says.
struct KeptCopyCase {
    const char *button;
    const char *copyAfter, *vaultAfter, *asideAfter;
};

class KeptCopyWindow : public LeftoverWindow, public ::testing::WithParamInterface<KeptCopyCase> {
  protected:
    void FillVault() override {
        LeftoverWindow::FillVault();
        keptAnswer_ = GetParam().button;
    }
};

TEST_P(KeptCopyWindow, OpeningItAgainAsksThreeWays) {
    const KeptCopyCase &c = GetParam();
    const std::string copy = root_ + "/temp/Other/c.txt";
    const std::string aside = root_ + "/temp/Other/c (2).txt";
    messages_.clear();
    Open("/Other");
    OpenInPlace("c.txt");
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.front(), vui::FormatUiString(vui::kMsgKeptCopyQuestion, copy));
    EXPECT_EQ(launched_.back(), copy);
    EXPECT_EQ(FileText(copy), c.copyAfter);
    EXPECT_EQ(VaultFile("Other/c.txt"), c.vaultAfter);
    EXPECT_EQ(fsys::exists(aside), c.asideAfter != nullptr);
    if (c.asideAfter)
        EXPECT_EQ(FileText(aside), c.asideAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KeptCopyWindow,
    ::testing::Values(KeptCopyCase{"btnWriteBack", "c, edited", "c, edited", nullptr},
                      KeptCopyCase{"btnOpenVault", "the vault's c", "the vault's c", nullptr},
                      KeptCopyCase{"btnKeepBoth", "the vault's c", "the vault's c", "c, edited"}),
    [](const ::testing::TestParamInfo<KeptCopyCase> &info) {
        return std::string(info.param.button + 3);
    });
