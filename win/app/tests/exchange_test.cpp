// Copy, cut, paste and drops without windows: the desktop's file lists,
// the private target, the Paste rule, where a drop lands, and pastes and
// drops run through the engine into a vault made in the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/export_staging.h"
#include "app/paths.h"
#include "app/session.h"
#include "app/side.h"
#include "app/transfer_engine.h"
#include "fs/fs.h"
#include "fs/tests/vault_fixture.h"
#include "platform/os/desktop_files.h"
#include "platform/os/tests/clipboard_offer.h"
#include "win/app/drop_rules.h"
#include "win/app/vault_clipboard.h"

using namespace os;
using namespace app;
using namespace winapp;

namespace fsys = std::filesystem;

namespace {

using namespace os_test;

// ---------------------------------------------------------------------------
// The private target and the Paste rule
// ---------------------------------------------------------------------------

TEST(VaultClipboard, OnlyThisRunsTokenMarksItsOwnItems) {
    // The token tells this run's clipboard items from those of another run. OwnVaultItems gives
    // back the number stored with the token when the token is its own, and nullopt otherwise.
    const std::string token = MakeProgramToken();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, MakeProgramToken()) << "two runs share a token";
    EXPECT_EQ(OwnVaultItems(VaultItemsContent(token, 7), token), 7u);
    const std::string other = MakeProgramToken();
    // Near misses that have to be refused: another run's token, no number, a space with nothing
    // after it, a number with text behind it, and a number without the space. A lenient parse
    // would take some of them for this run's items.
    for (const std::string &content :
         {VaultItemsContent(other, 7), token, token + " ", token + " 7x", token + "7",
          std::string("{a3400eea-bad6-460e-af9c-3140a6287030}"), std::string()})
        EXPECT_EQ(OwnVaultItems(content, token), std::nullopt) << content;
    // Content made with an empty token would match an empty token, so that pair is refused
    // outright.
    EXPECT_EQ(OwnVaultItems(VaultItemsContent("", 1), ""), std::nullopt);
}

TEST(VaultClipboard, PasteFollowsWhatTheClipboardHolds) {
    const std::string token = MakeProgramToken();
    VaultClipboard copied, cut, none;
    copied.Put({"Docs/a.txt"}, kClipCopy);
    cut.Put({"Docs/a.txt"}, kClipCut);
    // One offer carries several targets at once. The vault's own target wins although file lists
    // stand beside it, so a paste inside the program does not turn into a paste of desktop files.
    const Contents own = {{kVaultItemsTarget, VaultItemsContent(token, 1)},
                          {kCopiedFilesTarget, "copy\nfile:///staged"},
                          {kUriListTarget, "file:///staged\r\n"}};
    const Contents stale = {{kVaultItemsTarget, VaultItemsContent(token, 0)}};
    // Another run's vault target does not count, so this offer falls back to its file list.
    const Contents otherRun = {{kVaultItemsTarget, VaultItemsContent("f00d", 1)},
                               {kCopiedFilesTarget, "copy\nfile:///x"}};
    const Contents desktop = {{kCopiedFilesTarget, "cut\nfile:///home/me/a"}};
    const Contents text = {{"UTF8_STRING", "hello"}};
    // A uri-list alone does not enable Paste. The copied-files target does, and its first line
    // also says whether the files were copied or cut.
    const Contents bareList = {{kUriListTarget, "file:///a\r\n"}};
    // source and pasteEnabled are separate answers: on the home view the source is still found,
    // but the command stays off.
    const struct {
        const char *what;
        const Contents &offer;
        const VaultClipboard &clip;
        bool home;
        PasteSource source;
        bool pasteEnabled;
    } cases[] = {
        {"our copy", own, copied, false, PasteSource::Vault, true},
        {"our cut", own, cut, false, PasteSource::Vault, true},
        {"our copy, home view", own, copied, true, PasteSource::Vault, false},
        {"desktop files", desktop, none, false, PasteSource::Desktop, true},
        {"desktop files after our copy", desktop, copied, false, PasteSource::Desktop, true},
        {"desktop files, home view", desktop, none, true, PasteSource::Desktop, false},
        {"another run's items are desktop files", otherRun, none, false, PasteSource::Desktop,
         true},
        {"text, nothing kept", text, none, false, PasteSource::None, false},
        {"a bare uri-list", bareList, none, false, PasteSource::None, false},
        {"our earlier offer, nothing kept", stale, none, false, PasteSource::None, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The reader notes which targets have their content fetched. Judging the clipboard may
        // look at the names of all targets, but may read the content of the vault's own one alone.
        std::vector<std::string> asked;
        ClipboardView view =
            ViewClipboard(TargetsOf(c.offer), Reader(c.offer, &asked), token, c.clip);
        EXPECT_EQ(ChoosePaste(view, c.clip), c.source);
        for (const std::string &t : asked)
            EXPECT_EQ(t, kVaultItemsTarget) << "reading it would start an export";
        MenuState state;
        state.page = 2;
        state.homeView = c.home;
        // SetPasteState carries the clipboard's view into the menu state, and 14 is the number of
        // the paste command.
        SetPasteState(state, view, c.clip);
        EXPECT_EQ(IsCommandEnabled(14, state), c.pasteEnabled);
    }
}

TEST(VaultClipboard, GenerationsAndClear) {
    VaultClipboard clip;
    EXPECT_FALSE(clip.Holds());
    clip.Put({"a", "b"}, kClipCopy);
    // The number has to grow with a new Put, so that code holding an older one can tell that the
    // clipboard was filled again since.
    uint64_t first = clip.Generation();
    clip.Put({"c"}, kClipCut);
    EXPECT_GT(clip.Generation(), first);
    EXPECT_EQ(clip.Items(), std::vector<std::string>{"c"});
    EXPECT_EQ(clip.Mode(), kClipCut);
    // Clear drops the items and the mode together, so no copy or cut mode is left behind without
    // items.
    clip.Clear();
    EXPECT_FALSE(clip.Holds());
    EXPECT_EQ(clip.Mode(), kClipNone);
    EXPECT_TRUE(clip.Items().empty());
}

// ---------------------------------------------------------------------------
// Where a drop lands
// ---------------------------------------------------------------------------

TEST(DropRules, WhereADragMayBeDropped) {
    using R = DropRow;
    const DragFrom V = DragFrom::VaultPane, C = DragFrom::ComputerPane, D = DragFrom::Desktop;
    // The defaults serve the refused rows, which state nothing beyond allowed. Pane 1 is the
    // vault, 2 the computer, 0 neither. A drop on a folder in the pane the drag came from moves;
    // between the panes and from the desktop it copies. A selected row in the drag's own pane is
    // part of what is being dragged, so a drop on it is refused, while for a drag from elsewhere
    // the selection does not matter.
    struct Case {
        const char *what;
        DragFrom from;
        DropPoint at;
        bool allowed;
        std::string folder = "";
        bool toComputer = false;
        TransferMode mode = kModeCopy;
        int message = 0;
    } cases[] = {
        // pane, home, pane folder, row, row path, row selected
        {"vault file onto a vault folder",
         V,
         {1, false, "/Docs", R::Folder, "/Docs/sub", false},
         true,
         "/Docs/sub",
         false,
         kModeMove,
         0},
        {"vault folder onto itself", V, {1, false, "/Docs", R::Folder, "/Docs/sub", true}, false},
        {"vault items onto a file row",
         V,
         {1, false, "/Docs", R::File, "/Docs/a.txt", false},
         false},
        {"vault items onto their own pane's space",
         V,
         {1, false, "/Docs", R::None, "", false},
         false},
        {"vault items onto the computer pane",
         V,
         {2, false, "/home/me", R::None, "", false},
         true,
         "/home/me",
         true,
         kModeCopy,
         0},
        {"vault items onto a computer folder",
         V,
         {2, false, "/home/me", R::Folder, "/home/me/out", true},
         true,
         "/home/me/out",
         true,
         kModeCopy,
         0},
        {"vault items onto a computer pane without folder",
         V,
         {2, false, "", R::None, "", false},
         false},
        {"computer items onto the vault pane",
         C,
         {1, false, "/Docs", R::None, "", false},
         true,
         "/Docs",
         false,
         kModeCopy,
         0},
        {"computer items onto a selected vault folder",
         C,
         {1, false, "/", R::Folder, "/Docs", true},
         true,
         "/Docs",
         false,
         kModeCopy,
         0},
        {"computer items onto the vault drive",
         C,
         {1, true, "/", R::VaultDrive, "/", false},
         true,
         "/",
         false,
         kModeCopy,
         0},
        {"computer items onto the home view's space", C, {1, true, "/", R::None, "", false}, false},
        {"computer items onto a computer folder",
         C,
         {2, false, "/home/me", R::Folder, "/home/me/sub", false},
         true,
         "/home/me/sub",
         true,
         kModeMove,
         0},
        {"computer folder onto itself",
         C,
         {2, false, "/home/me", R::Folder, "/home/me/sub", true},
         false},
        {"computer items onto their own pane's space",
         C,
         {2, false, "/home/me", R::None, "", false},
         false},
        {"own items outside the panes", V, {0, false, "", R::None, "", false}, false},
        {"desktop files onto the vault pane",
         D,
         {1, false, "/Docs", R::File, "/Docs/a", false},
         true,
         "/Docs",
         false,
         kModeCopy,
         0},
        {"desktop files onto a vault folder",
         D,
         {1, false, "/", R::Folder, "/Docs", true},
         true,
         "/Docs",
         false,
         kModeCopy,
         0},
        {"desktop files onto the home view",
         D,
         {1, true, "/", R::None, "", false},
         true,
         "/",
         false,
         kModeCopy,
         0},
        {"desktop files onto the computer pane",
         D,
         {2, false, "/home/me", R::None, "", false},
         true,
         "/home/me",
         true,
         kModeCopy,
         0},
        {"desktop files, computer pane without folder",
         D,
         {2, false, "", R::None, "", false},
         true,
         "",
         false,
         kModeCopy,
         kMsgChooseFolder},
        {"desktop files outside the panes",
         D,
         {0, false, "", R::None, "", false},
         true,
         "",
         false,
         kModeCopy,
         kMsgDropOnList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Desktop drags are allowed in all rows of the table; where there is no folder to land in,
        // the answer carries a message for the user. The program's own drags are simply refused in
        // those places.
        DropAnswer a = JudgeDrop(c.from, c.at);
        EXPECT_EQ(a.allowed, c.allowed);
        // A refused drop has no target, so its other fields are not looked at. An answer with a
        // message is left early below for the same reason.
        if (!c.allowed)
            continue;
        EXPECT_EQ(a.message, c.message);
        if (c.message)
            continue;
        EXPECT_EQ(a.folder, c.folder);
        EXPECT_EQ(a.toComputer, c.toComputer);
        EXPECT_EQ(a.mode, c.mode);
        // The row lights up when the drop goes into it. Over a file row, desktop files land in the
        // pane's folder instead, so that row stays plain.
        EXPECT_EQ(a.highlightRow, c.at.row == R::Folder || c.at.row == R::VaultDrive);
    }
}

// The refusals of a planned drop or paste, as the engine compares paths.
TEST(DropRules, RefusalsOfPlannedDropsComeFromTheEngine) {
    // JudgeDrop gets the row under the pointer but not the paths of the items, so it cannot see
    // these conflicts. They show once PlanDrop has joined the items and the target in a job.
    struct Case {
        const char *what;
        DragFrom from;
        std::vector<std::string> items;
        DropPoint at;
        Refusal want;
    } cases[] = {
        {"a vault folder onto its own subfolder (a search shows both)",
         DragFrom::VaultPane,
         {"/Docs"},
         {1, false, "/", DropRow::Folder, "/Docs/Sub", false},
         Refusal::IntoItself},
        {"the same, other letter case",
         DragFrom::VaultPane,
         {"/docs"},
         {1, false, "/", DropRow::Folder, "/DOCS/sub/deeper", false},
         Refusal::IntoItself},
        {"a name that begins another is not above it",
         DragFrom::VaultPane,
         {"/Doc"},
         {1, false, "/", DropRow::Folder, "/Docs", false},
         Refusal::None},
        {"a computer folder onto its own subfolder",
         DragFrom::ComputerPane,
         {"/tmp/x"},
         {2, false, "/tmp", DropRow::Folder, "/tmp/x/y", false},
         Refusal::IntoItself},
        {"a vault file moved where it is",
         DragFrom::VaultPane,
         {"/Docs/a.txt"},
         {1, false, "/", DropRow::Folder, "/Docs", false},
         Refusal::SameCutPath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TransferPlan plan = PlanDrop(c.from, c.items, JudgeDrop(c.from, c.at));
        // A job is made even where its paths will be refused, so CheckJobPaths has to run before
        // the job does.
        ASSERT_TRUE(plan.job);
        // Vault paths are compared without regard to letter case and by whole components: /docs is
        // above /DOCS/sub/deeper, while /Doc is not above /Docs.
        EXPECT_EQ(CheckJobPaths(*plan.job), c.want);
    }
}

// ---------------------------------------------------------------------------
// Pastes and drops through the engine
// ---------------------------------------------------------------------------

constexpr char kPassword[] = "correct horse";

// Gives each test a new, empty, mounted vault on drive_, and pc_ as the computer's side. The tests
// build a TransferPlan, check its job and hand it to Run, then read both sides to see what was
// copied or moved.
class Exchange : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/exchange-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        drive_ = root_ + "/drive";
        pc_ = root_ + "/pc";
        fsys::create_directory(drive_);
        fsys::create_directory(pc_);
        SessionSetDrive(drive_);
        // ENOENT is the expected answer for a drive that has no vault yet. fs_mkfs takes no path,
        // so it relies on the drive named in this call; afterwards the vault is open and the tests
        // use it at once.
        ASSERT_EQ(fs_mount(drive_.c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs(kPassword, "hint"), 0);
    }
    void TearDown() override {
        // The vault is closed while its folder still exists.
        fs_umount();
        fsys::remove_all(root_);
    }
    std::string Pc(const std::string &rel) const { return pc_ + "/" + rel; }
    void WritePc(const std::string &rel, const std::string &data) {
        fsys::create_directories(fsys::path(Pc(rel)).parent_path());
        std::ofstream(Pc(rel)) << data;
    }
    static void WriteVault(const std::string &path, const std::string &data) {
        // The size is given when the file is opened, and fs_write below has to take the whole
        // content in one call.
        int fd = fs_open(path.c_str(), FS_MODE_WRITE, data.size());
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(fs_write(fd, data.data(), static_cast<int>(data.size())),
                  static_cast<int>(data.size()));
        ASSERT_EQ(fs_close(fd), 0);
    }
    static std::string ReadVault(const std::string &path) {
        std::string content;
        // The marker sets a missing file apart from an empty one.
        return test::try_read_vault_file(path, content) ? content : "<missing>";
    }
    static JobOutcome Run(const TransferPlan &plan) {
        TransferReport quiet;
        // The job must not be null here, so the tests assert plan.job before they call Run.
        return RunTransferJob(*plan.job, quiet);
    }
    std::string root_, drive_, pc_;
};

TEST_F(Exchange, ADesktopCutMovesIntoTheVaultAndAVanishedFileIsLeftOut) {
    WritePc("a.txt", "alpha");
    WritePc("dir/b.txt", "beta");
    ASSERT_EQ(fs_mkdir("Docs"), 0);
    // gone.txt is never written, so it is in the desktop's list but not on the disk. It has to end
    // up in leftOut without stopping the other two items. The true marks the list as cut.
    const Contents offer = {
        {kCopiedFilesTarget, CopiedFilesOf(true, {Pc("a.txt"), Pc("gone.txt"), Pc("dir")})}};
    std::optional<DesktopFiles> files = ReadDesktopFiles(TargetsOf(offer), Reader(offer));
    ASSERT_TRUE(files);
    TransferPlan plan = PlanDesktopPaste(*files, "/Docs");
    EXPECT_EQ(plan.leftOut, std::vector<std::string>{Pc("gone.txt")});
    ASSERT_TRUE(plan.job);
    // A cut list becomes a move job, so its sources have to be gone after the run.
    EXPECT_EQ(plan.job->mode, kModeMove);
    EXPECT_EQ(CheckJobPaths(*plan.job), Refusal::None);
    JobOutcome outcome = Run(plan);
    EXPECT_FALSE(outcome.failed) << outcome.failure.why;
    EXPECT_EQ(ReadVault("Docs/a.txt"), "alpha");
    EXPECT_EQ(ReadVault("Docs/dir/b.txt"), "beta");
    EXPECT_FALSE(fsys::exists(Pc("a.txt"))) << "a cut source stays";
    // The folder goes as a whole, not just the file in it.
    EXPECT_FALSE(fsys::exists(Pc("dir")));
}

TEST_F(Exchange, ADesktopCopyKeepsItsSourcesAndLeavesTheVaultClipboardAlone) {
    WritePc("a.txt", "alpha");
    VaultClipboard clip;
    clip.Put({"x.txt"}, kClipCopy);
    // Noted before the paste: if a desktop paste raised the generation, an own copy still waiting
    // to be pasted would look replaced.
    const uint64_t generation = clip.Generation();
    // The false marks the list as copied and not cut, so a.txt has to stay on the disk.
    TransferPlan plan = PlanDesktopPaste({false, {Pc("a.txt")}}, "/");
    ASSERT_TRUE(plan.job);
    Run(plan);
    EXPECT_EQ(ReadVault("a.txt"), "alpha");
    EXPECT_TRUE(fsys::exists(Pc("a.txt")));
    EXPECT_EQ(clip.Mode(), kClipCopy) << "a desktop paste changed the vault's own mode";
    EXPECT_EQ(clip.Generation(), generation);
}

TEST_F(Exchange, VaultCopyAndCutPastedInAnotherFolder) {
    ASSERT_EQ(fs_mkdir("Docs"), 0);
    ASSERT_EQ(fs_mkdir("Docs/sub"), 0);
    ASSERT_EQ(fs_mkdir("Other"), 0);
    WriteVault("Docs/a.txt", "alpha");
    WriteVault("Docs/sub/s.txt", "sub");

    VaultClipboard clip;
    // A file and a folder together, so the copy also has to go down into sub to bring s.txt along.
    clip.Put({"/Docs/a.txt", "/Docs/sub"}, kClipCopy);
    TransferPlan copy = PlanVaultPaste(clip, "/Other");
    ASSERT_TRUE(copy.job);
    EXPECT_EQ(copy.job->mode, kModeCopy);
    Run(copy);
    EXPECT_EQ(ReadVault("Other/a.txt"), "alpha");
    EXPECT_EQ(ReadVault("Other/sub/s.txt"), "sub");
    EXPECT_EQ(ReadVault("Docs/a.txt"), "alpha") << "a copy removed its source";

    // Into its own folder, and a folder into itself: refused before anything moves.
    EXPECT_EQ(CheckJobPaths(*PlanVaultPaste(clip, "/Docs").job), Refusal::SameCopyPath);
    // The clipboard holds /Docs/sub itself, so this target is one of the items.
    EXPECT_EQ(CheckJobPaths(*PlanVaultPaste(clip, "/Docs/sub").job), Refusal::IntoItself);
    // Docs/sub/x was never made. The check goes by the paths, in which Sub and sub are the same,
    // so the missing target makes no difference.
    EXPECT_EQ(CheckJobPaths(*PlanVaultPaste(clip, "/DOCS/Sub/x").job), Refusal::IntoItself);

    clip.Put({"/Docs/a.txt"}, kClipCut);
    // The item's own folder again, in other letters. A cut gets a refusal of its own here, where
    // the copy above got SameCopyPath.
    EXPECT_EQ(CheckJobPaths(*PlanVaultPaste(clip, "/docs").job), Refusal::SameCutPath);
    // Docs/sub lies below the item's folder but not below the item, so this move is allowed.
    TransferPlan cut = PlanVaultPaste(clip, "/Docs/sub");
    ASSERT_TRUE(cut.job);
    EXPECT_EQ(cut.job->mode, kModeMove);
    Run(cut);
    EXPECT_EQ(ReadVault("Docs/sub/a.txt"), "alpha");
    EXPECT_EQ(ReadVault("Docs/a.txt"), "<missing>") << "a cut left its source";
}

TEST_F(Exchange, DroppedDesktopFilesIntoBothPanes) {
    WritePc("in/a.txt", "alpha");
    fsys::create_directory(Pc("out"));
    // vanished.txt is never created and stands for a file that went away before the drop.
    const std::vector<std::string> dropped = {Pc("in/a.txt"), Pc("in/vanished.txt")};

    // On the home view's empty space a desktop drop goes to the vault's root, so a.txt lands at
    // the top.
    DropAnswer onVault = JudgeDrop(DragFrom::Desktop, {1, true, "/", DropRow::None, "", false});
    TransferPlan toVault = PlanDrop(DragFrom::Desktop, dropped, onVault);
    EXPECT_EQ(toVault.leftOut, std::vector<std::string>{Pc("in/vanished.txt")});
    ASSERT_TRUE(toVault.job);
    Run(toVault);
    EXPECT_EQ(ReadVault("a.txt"), "alpha");

    DropAnswer onOut =
        JudgeDrop(DragFrom::Desktop, {2, false, Pc("out"), DropRow::None, "", false});
    // The same list now goes from one computer folder to another. The job still copies, because
    // the drag came from the desktop and not from the computer pane.
    TransferPlan toOut = PlanDrop(DragFrom::Desktop, dropped, onOut);
    ASSERT_TRUE(toOut.job);
    EXPECT_EQ(CheckJobPaths(*toOut.job), Refusal::None);
    Run(toOut);
    std::ifstream copied(Pc("out/a.txt"));
    std::stringstream text;
    text << copied.rdbuf();
    EXPECT_EQ(text.str(), "alpha");
    EXPECT_TRUE(fsys::exists(Pc("in/a.txt"))) << "a drop from the desktop moved its file";

    // Onto the computer pane showing the files' own folder: an item onto itself.
    DropAnswer onIn = JudgeDrop(DragFrom::Desktop, {2, false, Pc("in"), DropRow::None, "", false});
    EXPECT_EQ(CheckJobPaths(*PlanDrop(DragFrom::Desktop, dropped, onIn).job),
              Refusal::SameCopyPath);
    // With its one item left out the plan has no job at all, so callers have to test job before
    // they use it.
    EXPECT_FALSE(PlanDrop(DragFrom::Desktop, {Pc("in/vanished.txt")}, onVault).job)
        << "nothing left to drop";
}

// ---------------------------------------------------------------------------
// The staging folder
// ---------------------------------------------------------------------------

TEST(ExportStaging, ItemsOfOneNameLandApart) {
    const std::vector<std::string> items = {"Docs/a.txt", "b", "Other/a.txt", "x/b", "y/a.txt"};
    // Items collide by their last name, not by their path. The first a.txt and the first b go into
    // the folder itself, the second of each into subfolder 2, and the third a.txt into 3. In a
    // single folder the later files would meet the earlier ones of the same name.
    std::vector<ExportStaging::Batch> batches = ExportStaging::PlanBatches("/s/clip-1", items);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].folder, "/s/clip-1");
    EXPECT_EQ(batches[0].items, (std::vector<std::string>{"Docs/a.txt", "b"}));
    EXPECT_EQ(batches[1].folder, "/s/clip-1/2");
    EXPECT_EQ(batches[1].items, (std::vector<std::string>{"Other/a.txt", "x/b"}));
    EXPECT_EQ(batches[2].folder, "/s/clip-1/3");
    EXPECT_EQ(batches[2].items, (std::vector<std::string>{"y/a.txt"}));
    // StagedPaths foretells where these batches put the items, one path for each. This is work on
    // names alone: /s/clip-1 is never created here.
    EXPECT_EQ(ExportStaging::StagedPaths("/s/clip-1", items),
              (std::vector<std::string>{"/s/clip-1/a.txt", "/s/clip-1/b", "/s/clip-1/2/a.txt",
                                        "/s/clip-1/2/b", "/s/clip-1/3/a.txt"}));
}

TEST_F(Exchange, AnExportIsReusedWhileItsFilesAreThereAndRemovedByTheNextOfItsKind) {
    ASSERT_EQ(fs_mkdir("Docs"), 0);
    WriteVault("Docs/a.txt", "alpha");
    WriteVault("a.txt", "root alpha");
    const std::string root = Pc("staging");
    fsys::create_directory(root);
    ExportStaging staging(root);
    // This file was not made through the staging object, so the next clip export has to find it in
    // the folder by its name.
    std::ofstream(root + "/clip-0-leftover") << "from a crashed run";

    // The order matters: Begin prepares the folder for the key, the save jobs fill it batch by
    // batch, and Finish takes the staged paths, which Reusable can then give back for that key.
    auto exportOf = [&](const std::string &key, const std::vector<std::string> &items) {
        std::vector<ExportStaging::Batch> batches =
            ExportStaging::PlanBatches(JoinPath(root, key), items);
        std::string folder = staging.Begin(key, batches);
        EXPECT_FALSE(folder.empty());
        for (const auto &b : batches) {
            TransferReport quiet;
            auto job = MakeSaveJob(b.items, b.folder);
            RunTransferJob(*job, quiet);
        }
        return staging.Finish(key, ExportStaging::StagedPaths(folder, items));
    };
    // Both items are called a.txt, so the second one goes into subfolder 2.
    std::vector<std::string> first = exportOf("clip-1", {"Docs/a.txt", "a.txt"});
    ASSERT_EQ(first, (std::vector<std::string>{root + "/clip-1/a.txt", root + "/clip-1/2/a.txt"}));
    std::ifstream in(first[1]);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The content proves that the second path holds the file from the vault's root and not another
    // copy of Docs/a.txt.
    EXPECT_EQ(text, "root alpha");
    EXPECT_EQ(staging.Reusable("clip-1"), first);
    EXPECT_FALSE(fsys::exists(root + "/clip-0-leftover")) << "an earlier export of its kind stays";

    // Exports of the kinds clip and drag replace just their own kind. A drag must not remove files
    // that the clipboard still offers for pasting.
    std::vector<std::string> drag = exportOf("drag-1", {"a.txt"});
    EXPECT_EQ(staging.Reusable("clip-1"), first) << "a drag's export removed the clipboard's";
    fsys::remove(drag[0]); // a file manager moved it away
    // Reusable has to look at the disk: with a staged file gone the export cannot be offered
    // again, and the empty list tells the caller so.
    EXPECT_TRUE(staging.Reusable("drag-1").empty());

    // A newer clip export takes the older one's place, on the disk as well as in what Reusable
    // answers.
    exportOf("clip-2", {"a.txt"});
    EXPECT_TRUE(staging.Reusable("clip-1").empty());
    EXPECT_FALSE(fsys::exists(root + "/clip-1"));
    EXPECT_EQ(ReadVault("Docs/a.txt"), "alpha") << "an export changed the vault";

    // Clear empties the staging root but keeps the root itself; is_empty would throw if the folder
    // were gone.
    EXPECT_TRUE(staging.Clear());
    EXPECT_TRUE(fsys::is_empty(root));
}

} // namespace
