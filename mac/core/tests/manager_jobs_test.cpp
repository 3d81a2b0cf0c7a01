// The disk file manager's transfer jobs on tiny files, with a scripted
// answerer: numbered names on keep both, questions asked again, names
// equal apart from letter case, folders into themselves, hidden and
// special files, a cancel in the middle of a file, skip-all.
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <random>

#include "app/side.h"
#include "app/side_tree.h"
#include "fs/fs.h"
#include "fs/tests/hostile_vault.h"
#include "mac/core/disk_file_manager.h"
#include "test_support.h"

namespace fsys = std::filesystem;

namespace mac {
namespace {

using V = std::vector<std::string>;
using test::VaultNames;
constexpr const char *kPassword = "correct horse";

void WriteFile(const std::string &path, const std::string &text) {
    fsys::create_directories(fsys::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Each test begins with a copy of the fixture vault open, logged in and its tree read, and then
// runs jobs through Call, which waits for them and keeps what they returned. The questions of a
// job are answered from the two script queues, and what was asked is noted for the checks.
class ManagerJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseLanguage("en");
        // Set before the first call, since completions are delivered through this poster. Run
        // inline, they need no main loop.
        manager_.setMainPoster(RunInline);
        drive_ = t_.path + "/drive";
        computer_ = t_.path + "/computer";
        fsys::create_directories(computer_);
        // The vault is copied because the jobs change it, and the fixture has to stay the same for
        // the next test.
        fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic", drive_,
                   fsys::copy_options::recursive);
        // The order matters: login needs an open vault, and the tree can be read after login. This
        // third call fills tree_, without which Folder finds nothing.
        Call([&](auto done) { manager_.startManagerWithDiskPath(drive_, done); });
        Call([&](auto done) { manager_.loginWithPassword(kPassword, done); });
        Call([&](auto done) { manager_.acquireProtectFileWithComplate(done); });
    }
    void TearDown() override {
        // The vault core is shared by the whole process, as fs_open takes no handle of a vault.
        // Without the log out the next test could not open its own, and the temporary folder would
        // go while still in use.
        Call([&](auto done) { manager_.logOutComplate(done); });
    }

    // Gives the completion to the call, waits for the queue and returns "ok" or the area and code,
    // such as "12+1 9". On the way it stores the tree that came back. The pointer form of any_cast
    // yields null for another type, so a result that carries neither kind leaves tree_ and end_ as
    // they were.
    template <class C> std::string Call(C call) {
        std::optional<std::string> got;
        call([&](const XXDiskResultObjct &r) {
            got = r.isSuccess() ? "ok" : r.errorEare() + " " + r.errorCodeText();
            if (const auto *tree = std::any_cast<VaultTreeCopy>(&r.successValue))
                tree_ = *tree;
            if (const auto *end = std::any_cast<JobEnd>(&r.successValue)) {
                end_ = *end;
                tree_ = end->tree;
            }
            failedName_ = r.errorFileName;
        });
        // The completion writes to got by reference, so the function must not return before the
        // queue is idle. A completion that was never called shows up as its own text.
        manager_.waitUntilIdle();
        return got.value_or("no completion");
    }

    // The watcher: conflicts answered from the script, asked names noted.
    JobWatcher Watcher() {
        JobWatcher w;
        w.conflict = [this](const std::string &name, bool, auto answer) {
            asked_.push_back(name);
            // With the script used up the answer is Cancel, and for a failure it is Stop. A
            // question the test did not expect thus ends the job with an error instead of leaving
            // it waiting.
            app::ConflictAnswer a{app::ConflictChoice::Cancel};
            if (!conflicts_.empty()) {
                a = conflicts_.front();
                conflicts_.pop_front();
            }
            answer(a);
        };
        w.failure = [this](const app::TransferFailure &f, bool, auto answer) {
            // Just the last part of the path is noted, so the checks do not depend on the
            // temporary folder.
            failed_.push_back(app::LastPathName(f.path));
            app::FailureChoice c = app::FailureChoice::Stop;
            if (!failures_.empty()) {
                c = failures_.front();
                failures_.pop_front();
            }
            answer(c);
        };
        w.intoItself = [this](const std::string &name, auto answer) {
            askedIntoItself_.push_back(name);
            answer(skipIntoItself_);
        };
        return w;
    }

    // Looks in the tree of the latest result and gives null when the folder is not there. A
    // wrapper found earlier belongs to an older tree once a job has ended.
    ProtectWrapperPtr Folder(const std::string &path) {
        return findProtectWrapper(tree_.container, path, true);
    }
    std::string Add(const V &paths, const std::string &folder) {
        return Call([&](auto done) {
            manager_.startEncoderSelectedFilePath(paths, Folder(folder), Watcher(), done);
        });
    }

    test::TempFolder t_;
    std::string drive_, computer_;
    XXDiskFileManager manager_;
    VaultTreeCopy tree_;
    JobEnd end_;
    std::string failedName_;
    std::deque<app::ConflictAnswer> conflicts_;
    std::deque<app::FailureChoice> failures_;
    V asked_, failed_, askedIntoItself_;
    bool skipIntoItself_ = false;
};

TEST_F(ManagerJobs, KeepBothNumbersFromZeroAndAsksAgain) {
    WriteFile(computer_ + "/hello.txt", "new");
    // The flag false makes each answer good for one question, so two jobs use up two entries. With
    // "hello.txt" taken the first copy becomes "hello(0).txt", and with that taken too the second
    // becomes "hello(1).txt".
    conflicts_ = {{app::ConflictChoice::KeepBoth, false}, {app::ConflictChoice::KeepBoth, false}};
    EXPECT_EQ(Add({computer_ + "/hello.txt"}, "/"), "ok");
    EXPECT_EQ(Add({computer_ + "/hello.txt"}, "/"), "ok");
    EXPECT_EQ(asked_, (V{"hello.txt", "hello.txt"})) << "a once-only answer asks again";
    V names = VaultNames("");
    EXPECT_TRUE(std::count(names.begin(), names.end(), "hello(0).txt"));
    EXPECT_TRUE(std::count(names.begin(), names.end(), "hello(1).txt"));
    EXPECT_TRUE(findProtectWrapper(tree_.container, "/hello(1).txt", false))
        << "the tree handed back holds the new entries";
}

TEST_F(ManagerJobs, TheSameFolderTwiceWithKeepBothForAll) {
    WriteFile(computer_ + "/one/Docs/a.txt", "1");
    WriteFile(computer_ + "/two/Docs/b.txt", "2");
    WriteFile(computer_ + "/two/Docs/.hidden", "h");
    // The vault already has a "Docs", so both folders conflict. The flag true carries the one
    // answer over to the second, and each folder's files go below the new name: a.txt into
    // "Docs(0)", b.txt into "Docs(1)".
    conflicts_ = {{app::ConflictChoice::KeepBoth, true}};
    EXPECT_EQ(Add({computer_ + "/one/Docs", computer_ + "/two/Docs"}, "/"), "ok");
    EXPECT_EQ(asked_, (V{"Docs"})) << "asked once, for all";
    EXPECT_EQ(VaultNames("Docs(0)"), (V{"a.txt"}));
    EXPECT_EQ(VaultNames("Docs(1)"), (V{"b.txt"})) << "a dot-name inside a folder is not added";
}

TEST_F(ManagerJobs, NamesEqualApartFromCaseConflict) {
    WriteFile(computer_ + "/HELLO.TXT", "upper");
    // If the two names were taken as different, no question would be asked and the file would be
    // added beside the old one.
    conflicts_ = {{app::ConflictChoice::Skip, false}};
    EXPECT_EQ(Add({computer_ + "/HELLO.TXT"}, "/"), "ok");
    EXPECT_EQ(asked_, (V{"HELLO.TXT"}));
    char buf[64] = {};
    // Reads from the open vault through the core, not from the disk, to see the content that is
    // kept there.
    int fd = fs_open("hello.txt", 0, 0);
    ASSERT_GE(fd, 0);
    int n = fs_read(fd, buf, sizeof buf);
    fs_close(fd);
    // A failed read returns a negative count, which must not become the length of a string.
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "Hello, vault!\n") << "the file there is kept";
}

TEST_F(ManagerJobs, SpecialFilesAreLeftOutAndTheJobEnds) {
    WriteFile(computer_ + "/Box/a.txt", "a");
    // Opening a pipe to read waits until somebody writes, so a job that tried it would hang here.
    // The link below points back to its own parent folder, and a job that followed it would go
    // round in circles.
    ASSERT_EQ(mkfifo((computer_ + "/Box/pipe").c_str(), 0600), 0);
    fsys::create_directory_symlink(computer_ + "/Box", computer_ + "/Box/loop");
    EXPECT_EQ(Add({computer_ + "/Box"}, "/Docs"), "ok");
    EXPECT_EQ(VaultNames("Docs/Box"), (V{"a.txt"}));
    V leftOut;
    for (const auto &item : end_.outcome.leftOut)
        leftOut.push_back(app::LastPathName(item.path));
    // Sorted because a folder is read in no fixed order.
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (V{"loop", "pipe"}));
}

TEST_F(ManagerJobs, CopiesAndMovesRefuseTheirOwnFolders) {
    Call([&](auto d) { manager_.createDirInFolderPath("/Docs", "B", d); });
    // "DocsX" is there to have a name that begins with "Docs" without lying below it.
    Call([&](auto d) { manager_.createDirInFolderPath("", "DocsX", d); });
    // The source is looked up in the current tree at every call, because each job replaces the
    // tree.
    auto op = [&](const char *source, bool isDirectory, const char *target, bool isCopy) {
        ProtectWrapperPtr s = findProtectWrapper(tree_.container, source, isDirectory);
        return Call(
            [&](auto d) { manager_.operateDiskFile({s}, Folder(target), isCopy, Watcher(), d); });
    };
    // A single entry that would go into itself is refused at once with code 9. The list of
    // questions further down proves this, as it holds just the two asked for the pair.
    EXPECT_EQ(op("/Docs", true, "/Docs/B", false), "12+1 9");
    EXPECT_EQ(op("/Docs", true, "/Docs", true), "12+1 9");
    EXPECT_EQ(op("/hello.txt", false, "/", true), "12+1 10") << "already in that folder";
    // Of two entries, the folder into itself is asked about.
    auto two = [&](bool skip) {
        skipIntoItself_ = skip;
        std::vector<ProtectWrapperPtr> both = {
            Folder("/Docs"), findProtectWrapper(tree_.container, "/zero.bin", false)};
        return Call([&](auto d) {
            manager_.operateDiskFile(both, Folder("/Docs/B"), false, Watcher(), d);
        });
    };
    // Stop ends the whole job before anything moves: zero.bin, which could have gone, is not in
    // the folder. With skip the folder stays and zero.bin goes.
    EXPECT_EQ(two(false), "12+1 11") << "stop";
    EXPECT_EQ(VaultNames("Docs/B"), V{});
    EXPECT_EQ(two(true), "ok") << "skip";
    EXPECT_EQ(VaultNames("Docs/B"), (V{"zero.bin"}));
    EXPECT_EQ(askedIntoItself_, (V{"Docs", "Docs"}));
    // "/DocsX" starts with the text "/Docs", but no slash follows, so this move is allowed.
    EXPECT_EQ(op("/Docs", true, "/DocsX", false), "ok") << "a longer name is not below";
    EXPECT_EQ(VaultNames("DocsX"), (V{"Docs"}));
    // The move carried the content along and left no entry at the old place.
    EXPECT_FALSE(Folder("/Docs"));
    EXPECT_TRUE(findProtectWrapper(tree_.container, "/DocsX/Docs/notes.md", false));
}

TEST_F(ManagerJobs, ACancelInTheMiddleOfAFileLeavesNoEntry) {
    // 10 MiB should take several progress reports, so that one comes while the file is partly
    // done. The fixed seed makes the same bytes in every run.
    std::string big(10 << 20, '\0');
    std::mt19937 random(7);
    for (char &c : big)
        c = static_cast<char>(random());
    WriteFile(computer_ + "/big.bin", big);
    JobWatcher w = Watcher();
    bool cancelled = false;
    w.progress = [&](const app::JobProgress &p) {
        // Both bounds are strict: at zero nothing has been written yet, and at the total there is
        // nothing left to stop. The flag keeps later reports from cancelling again. cancelJob is
        // called here from inside the job's own report, so it must not wait for the job to end.
        if (p.done > 0 && p.done < p.total && !cancelled) {
            cancelled = true;
            manager_.cancelJob();
        }
    };
    std::string r = Call([&](auto d) {
        manager_.startEncoderSelectedFilePath({computer_ + "/big.bin"}, Folder("/"), w, d);
    });
    // Without a report in the middle of the file the checks below would prove nothing.
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(r, "8+1 11");
    EXPECT_TRUE(end_.endedByUser);
    V names = VaultNames("");
    EXPECT_FALSE(std::count(names.begin(), names.end(), "big.bin"));
}

TEST_F(ManagerJobs, SkipAllAfterAFailureSkipsALaterConflict) {
    WriteFile(computer_ + "/ok.txt", "fine");
    // A file named and gone before the job reads it.
    WriteFile(computer_ + "/hello.txt", "other");
    // The single answer covers two different problems: gone.txt cannot be read, and hello.txt
    // exists in the vault. Had the conflict been asked about, the empty script would have answered
    // Cancel and the result would not be "ok". The third file shows that the job goes on.
    failures_ = {app::FailureChoice::SkipAll};
    EXPECT_EQ(Add({computer_ + "/gone.txt", computer_ + "/hello.txt", computer_ + "/ok.txt"}, "/"),
              "ok");
    EXPECT_EQ(failed_, (V{"gone.txt"}));
    EXPECT_TRUE(asked_.empty()) << "the conflict was skipped unasked";
    V names = VaultNames("");
    EXPECT_TRUE(std::count(names.begin(), names.end(), "ok.txt"));
    EXPECT_FALSE(std::count(names.begin(), names.end(), "gone.txt"));
}

TEST_F(ManagerJobs, SavesIntoAComputerFolder) {
    ProtectWrapperPtr docs = Folder("/Docs");
    ProtectWrapperPtr hello = findProtectWrapper(tree_.container, "/hello.txt", false);
    fsys::create_directories(computer_ + "/out");
    EXPECT_EQ(Call([&](auto d) {
                  manager_.startDecoderSelectedProtectFile({docs, hello}, computer_ + "/out",
                                                           Watcher(), d);
              }),
              "ok");
    // Sizes of the fixture's files; the 14 bytes are "Hello, vault!" and its line end.
    EXPECT_EQ(fsys::file_size(computer_ + "/out/Docs/report.pdf"), 40000u);
    EXPECT_EQ(fsys::file_size(computer_ + "/out/hello.txt"), 14u);
    // An empty selection is an error with its own code, not a job that succeeds with nothing to
    // do.
    EXPECT_EQ(Call([&](auto d) {
                  manager_.startDecoderSelectedProtectFile({}, computer_ + "/out", Watcher(), d);
              }),
              "7+1 3");
}

// A damaged vault: names equal apart from case in one folder, and "..".
TEST_F(ManagerJobs, HostileNamesAreLeftOutOfASave) {
    // The entries are written behind the manager's back, so the vault is closed first. It is then
    // opened, logged in and read again, as the tree held from SetUp does not know them.
    Call([&](auto done) { manager_.logOutComplate(done); });
    // "NOTES.md" differs from the existing "notes.md" in case alone, and an entry named ".." would
    // point to the parent of the folder being saved.
    add_raw_entries(
        drive_, kPassword,
        {{"Docs", "NOTES.md", false, "Docs/notes.md"}, {"Docs", "..", false, "hello.txt"}});
    Call([&](auto done) { manager_.startManagerWithDiskPath(drive_, done); });
    Call([&](auto done) { manager_.loginWithPassword(kPassword, done); });
    Call([&](auto done) { manager_.acquireProtectFileWithComplate(done); });
    fsys::create_directories(computer_ + "/out");
    EXPECT_EQ(Call([&](auto d) {
                  manager_.startDecoderSelectedProtectFile({Folder("/Docs")}, computer_ + "/out",
                                                           Watcher(), d);
              }),
              "ok");
    V saved;
    for (const auto &e : fsys::directory_iterator(computer_ + "/out/Docs"))
        saved.push_back(e.path().filename().string());
    std::sort(saved.begin(), saved.end());
    // Both names of the pair are left out, not just the later one, since on a disk that ignores
    // case one would overwrite the other. The remaining entries are saved and the job still ends
    // with "ok".
    EXPECT_EQ(saved, (V{"Empty", "report.pdf"})) << "neither twin, nothing outside the folder";
    V leftOut;
    for (const auto &item : end_.outcome.leftOut)
        leftOut.push_back(app::LastPathName(item.path));
    std::sort(leftOut.begin(), leftOut.end());
    // Capitals sort before small letters, and the dot before both.
    EXPECT_EQ(leftOut, (V{"..", "NOTES.md", "notes.md"}));
    EXPECT_FALSE(fsys::exists(computer_ + "/out/hello.txt"));
}

TEST_F(ManagerJobs, CopiesForAnotherProgramAreMadeWhole) {
    // 12 MiB, so that a copy handed over before it is complete would show in the size.
    std::string big(12 << 20, '\0');
    std::mt19937 random(3);
    for (char &c : big)
        c = static_cast<char>(random());
    WriteFile(computer_ + "/big.bin", big);
    ASSERT_EQ(Add({computer_ + "/big.bin"}, "/"), "ok");
    fsys::create_directories(computer_ + "/staged");
    // Returns the paths of the copies directly, in the order asked, without a completion. A
    // missing entry shortens the list, so positions in the result need not match those in the
    // request.
    V copies =
        manager_.exportForOtherProgram({"/big.bin", "/Docs", "/gone.txt"}, computer_ + "/staged");
    EXPECT_EQ(copies, (V{computer_ + "/staged/big.bin", computer_ + "/staged/Docs"}))
        << "an entry that is not there gives no copy";
    EXPECT_EQ(fsys::file_size(computer_ + "/staged/big.bin"), big.size());
    EXPECT_EQ(fsys::file_size(computer_ + "/staged/Docs/report.pdf"), 40000u);
    EXPECT_TRUE(manager_.exportForOtherProgram({}, computer_ + "/staged").empty());
}

TEST_F(ManagerJobs, OpenedCopiesArePrivateAndKeptOnlyWhenChanged) {
    // Set before the first open. The folder does not exist yet, nor does its parent, so the
    // manager has to create both.
    manager_.setCacheFolder(t_.path + "/cache/cacheFolder");
    ProtectWrapperPtr hello = findProtectWrapper(tree_.container, "/hello.txt", false);
    auto open = [&](const ProtectWrapperPtr &w) {
        // "none" means that the callback never ran, which keeps it apart from the empty path that
        // reports a refusal.
        std::string got = "none";
        manager_.cacheFileToComputer(w, [&](const std::string &path) { got = path; });
        manager_.waitUntilIdle();
        return got;
    };
    // The same entry is opened twice, so that one copy can be edited while the other is left as it
    // was.
    std::string first = open(hello), second = open(hello);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(fsys::path(first).parent_path(), fsys::path(second).parent_path())
        << "each open has its own folder";
    std::ifstream in(first);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Hello, vault!\n");
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    // The mask leaves just the permission bits: the owner may read and write the file, and the
    // 0700 of its folder keeps other users from even listing it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(fsys::path(first).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(open(Folder("/Docs")), "") << "a folder does not open";

    // Appending changes the second copy alone. The stream closes with the statement, so the edit
    // is on disk before the cleaning below compares.
    std::ofstream(second, std::ios::app) << "edited";
    EXPECT_TRUE(manager_.copiesKeptEarlier().empty()) << "this run's copies";
    // The cleaning returns the changed copies it kept. The unchanged one is deleted together with
    // the folder made for it.
    EXPECT_EQ(manager_.cleanCacheFiles(), (V{second}));
    EXPECT_EQ(manager_.copiesKeptEarlier(), (V{second})) << "what the next run tells of";
    EXPECT_FALSE(fsys::exists(first));
    EXPECT_FALSE(fsys::exists(fsys::path(first).parent_path()));
    EXPECT_TRUE(fsys::exists(second)) << "the user's edits stay";
}

} // namespace
} // namespace mac
