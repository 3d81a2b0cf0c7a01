// Opening vault files in place, headless: a program's side that runs the
// jobs at once (or answers "busy"), records what was launched and told, and whose
// passes of the watcher are called by the test, never by a clock (but for
// one test of the watcher's own thread). Failures
// are real ones: the copy cannot be read while it is written back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "app/open_in_place.h"
#include "app/session.h"
#include "app/transfer_engine.h"
#include "fs/fs.h"
#include "platform/os/host.h"

using namespace app;

namespace fsys = std::filesystem;

namespace {

std::string g_failOpenOf; // opening this computer file fails with EIO

int FailingOpen(const char *path, int flags, mode_t mode) {
    // Only an exact match of the whole path fails, so a test can break one copy while the others
    // still open. The empty string turns this off.
    if (!g_failOpenOf.empty() && g_failOpenOf == path) {
        errno = EIO;
        return -1;
    }
    // Goes to the untouched table: os_host.open is this very function during a test, and calling
    // it would recurse without end.
    return os_host_posix.open(path, flags, mode);
}

// One call of Tell, kept in order so that a test can count notices or look at the last one.
struct Told {
    OpenNotice notice;
    std::string detail;
};

// Answers each question from fields the test sets beforehand and records each call for the checks
// afterwards. It has no locking, so it suits tests that make all calls from one thread.
class FakeProgram : public OpenInPlaceProgram {
  public:
    // Stands for another job under way: RunJob and WithVault then refuse without doing anything,
    // and jobsRun does not move.
    bool busy = false;
    int jobsRun = 0;
    // The answer to each kept-copy question. With the default, a test that doesn't expect the
    // question sees its open end in CopyKept rather than a changed file.
    KeptCopyChoice choice = KeptCopyChoice::Cancel;
    std::vector<std::string> askedKept;
    std::vector<std::string> writeBackLeftovers; // the leftovers answered "yes"
    std::vector<std::string> askedLeftovers;
    std::vector<std::string> launched;
    std::vector<Told> told;
    std::vector<std::string> writtenBack;

    bool RunJob(TransferJobPtr job, JobOutcome *outcome) override {
        if (busy)
            return false;
        ++jobsRun;
        TransferReport quiet;
        *outcome = RunTransferJob(*job, quiet);
        return true;
    }
    bool Launch(const std::string &path, std::string *) override {
        launched.push_back(path);
        return true;
    }
    void Tell(OpenNotice notice, const std::string &detail) override {
        told.push_back({notice, detail});
    }
    void WrittenBack(const std::string &vaultPath) override { writtenBack.push_back(vaultPath); }
    bool WithVault(const std::function<void()> &read) override {
        if (busy)
            return false;
        read();
        return true;
    }
    KeptCopyChoice AskKeptCopy(const std::string &copyPath) override {
        askedKept.push_back(copyPath);
        return choice;
    }
    bool AskWriteBackLeftover(const std::string &copyPath) override {
        askedLeftovers.push_back(copyPath);
        // A copy the test did not list is answered "no", so forgetting one can never change the
        // vault.
        return std::find(writeBackLeftovers.begin(), writeBackLeftovers.end(), copyPath) !=
               writeBackLeftovers.end();
    }
    int Count(OpenNotice notice) const {
        int n = 0;
        for (const Told &t : told)
            n += t.notice == notice;
        return n;
    }
};

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads through the storage core rather than the code under test. A file that cannot be opened
// gives a marker that differs from all contents used here, so a mismatch shows plainly in the
// failure message.
std::string ReadVault(const std::string &path) {
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (fd < 0)
        return "<missing>";
    std::string out;
    char buf[4096];
    int n;
    while ((n = fs_read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    fs_close(fd);
    return out;
}

void WriteVault(const std::string &path, const std::string &content) {
    int fd = fs_open(path.c_str(), FS_MODE_WRITE, content.size());
    // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
    // failed but goes on.
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(fs_write(fd, content.data(), static_cast<int>(content.size())),
              static_cast<int>(content.size()));
    // The close is checked too, since a vault file whose close fails was not stored.
    ASSERT_EQ(fs_close(fd), 0);
}

// An editor's save: in place (same inode) or a new file renamed over it.
void EditorSave(const std::string &path, const std::string &content, bool byRename) {
    if (byRename) {
        std::string tmp = path + ".new";
        // The stream is a temporary, closed at the end of this statement, so the content is
        // complete before the rename. The new file lies beside the old one, which keeps the rename
        // within one file system.
        std::ofstream(tmp, std::ios::binary) << content;
        fsys::rename(tmp, path);
    } else {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
}

// Gives each test a temporary folder with a fresh vault on "drive" and an empty private folder for
// the copies. The vault holds two documents in docs and one picture at its root, so tests can tell
// watched files from others.
class OpenInPlaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this buffer, so it must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/open-in-place-XXXXXX";
        top_ = mkdtemp(tmpl);
        drive_ = top_ + "/drive";
        root_ = top_ + "/private";
        fsys::create_directory(drive_);
        ASSERT_EQ(mkdir(root_.c_str(), 0700), 0);
        SessionSetDrive(drive_);
        // A new drive holds no vault, hence ENOENT. fs_mkfs then makes one, and the calls below
        // use it without mounting again.
        ASSERT_EQ(fs_mount(drive_.c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs("correct horse", "hint"), 0);
        ASSERT_EQ(fs_mkdir("docs"), 0);
        WriteVault("docs/a.txt", "first version\n");
        WriteVault("docs/b.txt", "other\n");
        WriteVault("pic.jpg", "JPEG bytes");
        // Installed last, and with no path set, so the vault is built with nothing failing.
        os_host.open = FailingOpen;
        g_failOpenOf.clear();
    }
    void TearDown() override {
        // The real functions come back first, so that neither the unmount nor a later test meets
        // the failing open.
        os_host = os_host_posix;
        fs_umount();
        fsys::remove_all(top_);
    }
    std::string top_, drive_, root_;
    FakeProgram program_;
};

TEST_F(OpenInPlaceTest, OpenExportsIntoThePrivateFolderAndLaunches) {
    OpenInPlace open(root_, program_);
    // The vault path is repeated below the private folder: docs/a.txt becomes root_/docs/a.txt,
    // and the docs folder is made on the way.
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    const std::string copy = root_ + "/docs/a.txt";
    ASSERT_EQ(program_.launched, std::vector<std::string>{copy});
    EXPECT_EQ(ReadFile(copy), "first version\n");
    struct stat st;
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // only its owner, never executable
    ASSERT_EQ(stat((root_ + "/docs").c_str(), &st), 0);
    // The folder made for the copy is as closed as the private folder itself, so other users
    // cannot even list the names in it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(open.Watching(copy));
}

TEST(WatchedExtensions, DocumentsAreWatchedPicturesAreNot) {
    // The rows fix the rule: case does not matter, only the part after the last dot counts
    // (t.txt.bak is a .bak), a dot in a folder's name is not an extension (dir.txt/x has none),
    // and a name that is nothing but an extension still counts (.c).
    struct Case {
        const char *name;
        bool watched;
    } cases[] = {{"a.txt", true},      {"A.DOCX", true},     {"r.pdf", true},  {"m.cpp", true},
                 {"x.h", true},        {"s.Xlsx", true},     {"p.jpg", false}, {"noext", false},
                 {"t.txt.bak", false}, {"dir.txt/x", false}, {".c", true}};
    for (const Case &c : cases)
        EXPECT_EQ(IsWatchedExtension(c.name), c.watched) << c.name;
}

// One pass of the watcher in each situation, from a fresh open.
TEST_F(OpenInPlaceTest, WatcherPassTable) {
    // Each row makes its edit after the open, then allows a single pass. The three numbers are how
    // often Busy was told, how often CopyKept was told, and how many files were reported as
    // written back.
    struct Case {
        const char *what;
        bool edit, byRename, busy, failCopy;
        const char *vaultAfter;
        int told807, toldKept, writtenBack;
    } cases[] = {
        {"unchanged: nothing", false, false, false, false, "first version\n", 0, 0, 0},
        {"saved in place: written back", true, false, false, false, "edited\n", 0, 0, 1},
        {"saved by rename: written back", true, true, false, false, "edited\n", 0, 0, 1},
        {"saved while a job runs: 807", true, false, true, false, "first version\n", 1, 0, 0},
        {"write-back fails: vault kept, told", true, false, false, true, "first version\n", 0, 1,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier rows leave "edited\n" in the vault, so each row puts the first version back
        // before opening.
        WriteVault("docs/a.txt", "first version\n");
        fsys::remove_all(root_); // the last case's end removed it
        ASSERT_EQ(mkdir(root_.c_str(), 0700), 0);
        FakeProgram program;
        OpenInPlace open(root_, program);
        ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
        const std::string copy = root_ + "/docs/a.txt";
        if (c.edit)
            EditorSave(copy, "edited\n", c.byRename);
        // Set only now, because the export in Open needs a job as well and would be refused.
        program.busy = c.busy;
        // Writing back has to read the copy, so refusing to open it makes a real job fail.
        g_failOpenOf = c.failCopy ? copy : "";
        open.Pass();
        g_failOpenOf.clear();
        EXPECT_EQ(ReadVault("docs/a.txt"), c.vaultAfter);
        EXPECT_EQ(program.Count(OpenNotice::Busy), c.told807);
        EXPECT_EQ(program.Count(OpenNotice::CopyKept), c.toldKept);
        EXPECT_EQ(static_cast<int>(program.writtenBack.size()), c.writtenBack);
        // Whatever the pass did, the user's copy must be unchanged: a failed or refused write-back
        // would otherwise lose the edit.
        EXPECT_EQ(ReadFile(copy), c.edit ? "edited\n" : "first version\n");
        open.CleanUp();
    }
}

TEST_F(OpenInPlaceTest, AChangeSeenWhileBusyIsToldOnceAndWrittenBackAfterTheJob) {
    OpenInPlace open(root_, program_);
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    EditorSave(root_ + "/docs/a.txt", "saved during a backup\n", false);
    program_.busy = true;
    // Three passes see the same unsent change, yet the notice is expected once; repeating it on
    // each pass would flood the user for as long as the job runs.
    open.Pass();
    open.Pass();
    open.Pass();
    EXPECT_EQ(program_.Count(OpenNotice::Busy), 1);
    EXPECT_EQ(ReadVault("docs/a.txt"), "first version\n");
    program_.busy = false;
    // No new save was made since the refusals, so the change must have been remembered as unsent
    // and not taken as dealt with when it was told.
    open.Pass();
    EXPECT_EQ(ReadVault("docs/a.txt"), "saved during a backup\n");
    EXPECT_EQ(program_.writtenBack, std::vector<std::string>{"docs/a.txt"});
    int jobs = program_.jobsRun;
    open.Pass(); // consumed: nothing more runs
    // Compared with the count before the pass, because the export already ran a job of its own.
    EXPECT_EQ(program_.jobsRun, jobs);
}

TEST_F(OpenInPlaceTest, APictureIsOpenedButNotWrittenBack) {
    OpenInPlace open(root_, program_);
    ASSERT_EQ(open.Open("pic.jpg"), OpenNotice::None);
    EXPECT_EQ(program_.launched.size(), 1u);
    // A real change, so the untouched vault below shows that the extension decides and not a lack
    // of edits.
    EditorSave(root_ + "/pic.jpg", "painted over", false);
    open.Pass();
    EXPECT_EQ(ReadVault("pic.jpg"), "JPEG bytes");
    EXPECT_FALSE(open.Watching(root_ + "/pic.jpg"));
    // Not a document: nothing of it is kept at the end.
    EXPECT_TRUE(open.CleanUp().empty());
    // With no copy kept, the private folder itself goes too.
    EXPECT_FALSE(fsys::exists(root_));
}

TEST_F(OpenInPlaceTest, AFailedWriteBackKeepsTheCopyAtTheEnd) {
    OpenInPlace open(root_, program_);
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    // A second, unedited copy shows that the clean-up judges each file by itself: one is kept, the
    // other deleted.
    ASSERT_EQ(open.Open("docs/b.txt"), OpenNotice::None);
    const std::string copy = root_ + "/docs/a.txt";
    EditorSave(copy, "only here\n", false);
    g_failOpenOf = copy;
    open.Pass();
    g_failOpenOf.clear();
    ASSERT_EQ(program_.Count(OpenNotice::CopyKept), 1);
    // The notice carries the full path of the copy, so the user can be told where the only version
    // of the edit lies.
    EXPECT_EQ(program_.told.back().detail, copy);
    EXPECT_EQ(ReadVault("docs/a.txt"), "first version\n");
    // CleanUp returns the copies it left on disk. The failure is switched off by now, so a.txt is
    // kept for holding unsent bytes and not because it cannot be read.
    std::vector<std::string> kept = open.CleanUp();
    EXPECT_EQ(kept, std::vector<std::string>{copy});
    EXPECT_EQ(ReadFile(copy), "only here\n");
    EXPECT_FALSE(fsys::exists(root_ + "/docs/b.txt")); // the rest is gone
}

// CleanUp makes no pass of its own and does not write back: it must notice the unseen save itself
// and keep the copy. Finish, tested further down, makes the pass first.
TEST_F(OpenInPlaceTest, ASaveJustBeforeTheEndIsKept) {
    OpenInPlace open(root_, program_);
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    EditorSave(root_ + "/docs/a.txt", "saved in the last moment\n", true);
    // No pass came after the save.
    EXPECT_EQ(open.CleanUp(), std::vector<std::string>{root_ + "/docs/a.txt"});
    EXPECT_EQ(ReadFile(root_ + "/docs/a.txt"), "saved in the last moment\n");
}

TEST_F(OpenInPlaceTest, EverythingWrittenBackLeavesNoCopyAtTheEnd) {
    OpenInPlace open(root_, program_);
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    EditorSave(root_ + "/docs/a.txt", "done\n", false);
    open.Pass();
    // The counterpart of the kept copies: once the vault has the edit, the copy is no longer
    // needed and nothing is reported.
    EXPECT_TRUE(open.CleanUp().empty());
    EXPECT_FALSE(fsys::exists(root_));
}

TEST_F(OpenInPlaceTest, ReopenRules) {
    const std::string copy = root_ + "/docs/a.txt";
    // The launches include the first open, so 2 means the second open launched again and 1 means
    // it was refused.
    struct Case {
        const char *what;
        bool editCopy, busy;
        OpenNotice result;
        const char *copyAfter, *vaultAfter;
        int launches;
    } cases[] = {
        // The vault changed meanwhile and the copy holds nothing new: a
        // fresh export.
        {"clean copy: exported again", false, false, OpenNotice::None, "vault changed\n",
         "vault changed\n", 2},
        {"edited copy: written back first, copy kept", true, false, OpenNotice::None,
         "unsent edit\n", "unsent edit\n", 2},
        {"edited copy while busy: 807, copy kept", true, true, OpenNotice::Busy, "unsent edit\n",
         "vault changed\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteVault("docs/a.txt", "first version\n");
        fsys::remove_all(root_); // the last case's end removed it
        ASSERT_EQ(mkdir(root_.c_str(), 0700), 0);
        FakeProgram program;
        OpenInPlace open(root_, program);
        ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
        // Changed behind the copy's back, so the three contents differ and each check shows which
        // one won. In the second row the unsent edit replaces this text in the vault; in the third
        // neither side is touched.
        WriteVault("docs/a.txt", "vault changed\n");
        if (c.editCopy)
            EditorSave(copy, "unsent edit\n", false);
        // Applies to the second open only; the first has already exported the copy.
        program.busy = c.busy;
        EXPECT_EQ(open.Open("docs/a.txt"), c.result);
        EXPECT_EQ(ReadFile(copy), c.copyAfter);
        EXPECT_EQ(ReadVault("docs/a.txt"), c.vaultAfter);
        EXPECT_EQ(static_cast<int>(program.launched.size()), c.launches);
        program.busy = false;
        open.CleanUp();
    }
}

TEST_F(OpenInPlaceTest, ACopyLeftByAnEarlierRunIsNotReplaced) {
    fsys::create_directories(root_ + "/docs");
    std::ofstream(root_ + "/docs/a.txt") << "kept from yesterday\n";
    OpenInPlace open(root_, program_);
    // The leftover differs from the vault's file, so the question is put, and the default answer
    // Cancel leaves it in place with nothing launched.
    EXPECT_EQ(open.Open("docs/a.txt"), OpenNotice::CopyKept);
    EXPECT_EQ(ReadFile(root_ + "/docs/a.txt"), "kept from yesterday\n");
    EXPECT_TRUE(program_.launched.empty());
    ASSERT_EQ(open.Open("docs/b.txt"), OpenNotice::None);
    // CleanUp deletes only what this object exported or took over. A cancelled open does neither,
    // so the older copy outlives it.
    open.CleanUp(); // this run's copies go, the earlier one stays
    EXPECT_EQ(ReadFile(root_ + "/docs/a.txt"), "kept from yesterday\n");
    EXPECT_FALSE(fsys::exists(root_ + "/docs/b.txt"));
}

TEST_F(OpenInPlaceTest, UnsafeVaultPathsAreRefused) {
    OpenInPlace open(root_, program_);
    // Climbing out is refused even when it starts inside (docs/../../x.txt), and so is a "." part,
    // although docs/./a.txt would still land in docs. The empty path names no file.
    for (const char *path : {"../escape.txt", "docs/../../x.txt", "docs/./a.txt", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(open.CopyPathOf(path), "");
        EXPECT_EQ(open.Open(path), OpenNotice::UnsafeVaultPath);
    }
    EXPECT_TRUE(program_.launched.empty());
    // The path is judged before anything is exported, so not even a failed job may show up here.
    EXPECT_EQ(program_.jobsRun, 0);
}

TEST_F(OpenInPlaceTest, ALinkPlantedInThePrivateFolderIsNotWrittenThrough) {
    const std::string outside = top_ + "/outside";
    fsys::create_directory(outside);
    // The link points to a folder that exists, so an export that followed it would succeed and put
    // a.txt outside the private folder.
    fsys::create_directory_symlink(outside, root_ + "/docs");
    OpenInPlace open(root_, program_);
    // Only success is ruled out; which notice is given is left open.
    EXPECT_NE(open.Open("docs/a.txt"), OpenNotice::None);
    // Empty means that not even a temporary or partial file was left there.
    EXPECT_TRUE(fsys::is_empty(outside));
    EXPECT_TRUE(program_.launched.empty());
}

TEST_F(OpenInPlaceTest, SomethingElseWhereTheCopyGoesIsLeftAlone) {
    // A folder (or a link) where the copy would be: 806, nothing replaced.
    fsys::create_directories(root_ + "/docs/a.txt/inside");
    // The folder in the copy's place has something inside, so a check that survives shows that
    // nothing was cleared away to make room.
    OpenInPlace open(root_, program_);
    EXPECT_EQ(open.Open("docs/a.txt"), OpenNotice::FileLocked);
    EXPECT_TRUE(fsys::is_directory(root_ + "/docs/a.txt/inside"));
    // A dangling link: writing through it would create elsewhere.txt, so that file's absence below
    // shows the link was not followed.
    fsys::create_symlink(top_ + "/elsewhere.txt", root_ + "/docs/b.txt");
    EXPECT_EQ(open.Open("docs/b.txt"), OpenNotice::FileLocked);
    EXPECT_FALSE(fsys::exists(top_ + "/elsewhere.txt"));
    EXPECT_TRUE(program_.launched.empty());
    // Both are refused before a job starts, not by an export that failed halfway.
    EXPECT_EQ(program_.jobsRun, 0);
}

TEST_F(OpenInPlaceTest, NothingIsLaunchedAfterAFailedExport) {
    OpenInPlace open(root_, program_);
    // There is no such file in the vault, so the export itself fails. A launch after that would
    // hand the editor a path with no file behind it.
    EXPECT_EQ(open.Open("docs/missing.txt"), OpenNotice::Failed);
    EXPECT_TRUE(program_.launched.empty());
    program_.busy = true;
    // A file that exists gives the other reason for having no copy: the job was never run.
    EXPECT_EQ(open.Open("docs/a.txt"), OpenNotice::Busy);
    EXPECT_TRUE(program_.launched.empty());
}

TEST_F(OpenInPlaceTest, TheLastPassWritesBackASaveJustBeforeTheEnd) {
    // Both ways of saving are tried, because a rename puts a new inode at the path while saving in
    // place keeps the old one.
    for (bool byRename : {false, true}) {
        SCOPED_TRACE(byRename ? "saved by rename" : "saved in place");
        WriteVault("docs/a.txt", "first version\n");
        fsys::remove_all(root_);
        ASSERT_EQ(mkdir(root_.c_str(), 0700), 0);
        FakeProgram program;
        OpenInPlace open(root_, program);
        ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
        // This pass comes before the edit and finds nothing to do, so the save that follows is one
        // no pass has seen.
        open.Pass();
        EditorSave(root_ + "/docs/a.txt", "saved a moment before Quit\n", byRename);
        // No watcher pass came after the save: the end makes one.
        EXPECT_TRUE(open.Finish().empty());
        // Unlike CleanUp alone, which would have kept the copy, Finish puts the edit into the
        // vault first and then has nothing left to keep.
        EXPECT_EQ(ReadVault("docs/a.txt"), "saved a moment before Quit\n");
        EXPECT_EQ(program.writtenBack, std::vector<std::string>{"docs/a.txt"});
        EXPECT_FALSE(fsys::exists(root_));
    }
}

// The program's side as a real program gives it: called from the watcher's
// thread while
// another thread opens files, so what it records is guarded, and one job
// runs at a time (the one job runner).
class ThreadedProgram : public FakeProgram {
  public:
    // Each override locks and then calls the base version. The mutex is not recursive, so the base
    // versions must not call these overrides. Holding it through the whole job is what lets only
    // one run at a time.
    bool RunJob(TransferJobPtr job, JobOutcome *outcome) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return FakeProgram::RunJob(std::move(job), outcome);
    }
    bool Launch(const std::string &path, std::string *error) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return FakeProgram::Launch(path, error);
    }
    void Tell(OpenNotice notice, const std::string &detail) override {
        std::lock_guard<std::mutex> lock(mutex_);
        FakeProgram::Tell(notice, detail);
    }
    void WrittenBack(const std::string &vaultPath) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            FakeProgram::WrittenBack(vaultPath);
        }
        // Notified after the lock is released, so the waiting thread does not wake only to block
        // on the mutex.
        changed_.notify_all();
    }
    // Waits until each of paths was written back at least once.
    bool WaitWrittenBack(const std::vector<std::string> &paths, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is checked under the lock before waiting as well, so a write-back that
        // came earlier is not missed. A file written back twice does no harm; false means the
        // limit passed first.
        return changed_.wait_for(lock, limit, [&] {
            return std::all_of(paths.begin(), paths.end(), [&](const std::string &p) {
                return std::find(writtenBack.begin(), writtenBack.end(), p) != writtenBack.end();
            });
        });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The watcher on its own thread, as the program runs it: files opened and
// saved from another thread (in the open worker's place) are written back
// by the watcher's passes alone, each call to the program's side made from
// its thread.
TEST_F(OpenInPlaceTest, TheWatcherThreadWritesBackWhatIsSavedWhileOthersOpen) {
    ThreadedProgram program;
    // The watcher refers to open, and open to program. Declared in this order, they are destroyed
    // in reverse, so neither outlives what it uses.
    OpenInPlace open(root_, program);
    CopyWatcher watcher(open);
    // Started before any file is open, so both opens and saves happen while passes may be running.
    watcher.Start();
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    EditorSave(root_ + "/docs/a.txt", "edited a\n", true);
    ASSERT_EQ(open.Open("docs/b.txt"), OpenNotice::None);
    EditorSave(root_ + "/docs/b.txt", "edited b\n", true);
    // The 20 seconds are only a limit for a slow machine; the wait ends as soon as both paths have
    // been recorded.
    EXPECT_TRUE(program.WaitWrittenBack({"docs/a.txt", "docs/b.txt"}, std::chrono::seconds(20)))
        << "the watcher wrote back without being called";
    // Stopped before the checks below, which read the program's records without taking its lock.
    watcher.Stop();
    EXPECT_EQ(ReadVault("docs/a.txt"), "edited a\n");
    EXPECT_EQ(ReadVault("docs/b.txt"), "edited b\n");
    EXPECT_TRUE(open.Finish().empty()) << "everything is in the vault: no copy kept";
    // Passes and opens overlapped, yet none was turned away: this program makes a second job wait
    // instead of refusing it.
    EXPECT_EQ(program.Count(OpenNotice::Busy), 0);
    EXPECT_EQ(program.launched.size(), 2u);
}

TEST_F(OpenInPlaceTest, AnUnsentCopyWithTheVaultsBytesIsNotKeptAtTheEnd) {
    OpenInPlace open(root_, program_);
    ASSERT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    ASSERT_EQ(open.Open("docs/b.txt"), OpenNotice::None);
    EditorSave(root_ + "/docs/a.txt", "same on both sides\n", false);
    EditorSave(root_ + "/docs/b.txt", "only in the copy\n", false);
    // Each file gets one failed write-back, in separate passes since only one path can fail at a
    // time. Afterwards both count as unsent, though b.txt's first edit did arrive.
    g_failOpenOf = root_ + "/docs/a.txt";
    open.Pass(); // a.txt fails; b.txt goes in
    g_failOpenOf.clear();
    EditorSave(root_ + "/docs/b.txt", "edited again\n", false);
    g_failOpenOf = root_ + "/docs/b.txt";
    open.Pass(); // b.txt's second edit fails
    g_failOpenOf.clear();
    // a.txt reached the vault another way (the tool, another machine).
    WriteVault("docs/a.txt", "same on both sides\n");
    // The bytes decide, not the failed attempt: a.txt now equals the vault's file and is deleted,
    // while b.txt still says "edited again\n" against "only in the copy\n" and is kept.
    EXPECT_EQ(open.CleanUp(), std::vector<std::string>{root_ + "/docs/b.txt"});
    EXPECT_FALSE(fsys::exists(root_ + "/docs/a.txt"));
    EXPECT_EQ(ReadFile(root_ + "/docs/b.txt"), "edited again\n");
}

TEST_F(OpenInPlaceTest, ALeftoverWithTheVaultsBytesOpensAsIfAbsent) {
    fsys::create_directories(root_ + "/docs");
    // The same bytes that SetUp put into the vault, so replacing this leftover can lose nothing
    // and no question is needed.
    std::ofstream(root_ + "/docs/a.txt") << "first version\n";
    OpenInPlace open(root_, program_);
    EXPECT_EQ(open.Open("docs/a.txt"), OpenNotice::None);
    EXPECT_TRUE(program_.askedKept.empty());
    EXPECT_EQ(program_.launched, std::vector<std::string>{root_ + "/docs/a.txt"});
    EXPECT_TRUE(open.Watching(root_ + "/docs/a.txt"));
    // Once opened, the leftover counts as this run's copy: it is watched, and removed at the end
    // like any other.
    EXPECT_TRUE(open.CleanUp().empty());
    EXPECT_FALSE(fsys::exists(root_));
}

// A kept copy that differs from the vault's file: each answer of the
// question does what it says, and none leaves the file blocked.
TEST_F(OpenInPlaceTest, AKeptCopyThatDiffersIsPutToTheUser) {
    const std::string copy = root_ + "/docs/a.txt";
    // Where "keep both" moves the older copy: a number before the extension, so it still opens as
    // a text file.
    const std::string aside = root_ + "/docs/a (2).txt";
    struct Case {
        const char *what;
        KeptCopyChoice choice;
        OpenNotice result;
        const char *copyAfter, *vaultAfter, *asideAfter;
        bool launched;
    } cases[] = {
        {"write back", KeptCopyChoice::WriteBack, OpenNotice::None, "kept edit\n", "kept edit\n",
         nullptr, true},
        {"open the vault's version", KeptCopyChoice::OpenVaultVersion, OpenNotice::None,
         "first version\n", "first version\n", nullptr, true},
        {"keep both", KeptCopyChoice::KeepBoth, OpenNotice::None, "first version\n",
         "first version\n", "kept edit\n", true},
        {"closed", KeptCopyChoice::Cancel, OpenNotice::CopyKept, "kept edit\n", "first version\n",
         nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteVault("docs/a.txt", "first version\n");
        fsys::remove_all(root_);
        fsys::create_directories(root_ + "/docs");
        // Written before the object exists, as a copy kept by an earlier run would be; it differs
        // from the vault's "first version\n".
        std::ofstream(copy) << "kept edit\n";
        FakeProgram program;
        program.choice = c.choice;
        OpenInPlace open(root_, program);
        EXPECT_EQ(open.Open("docs/a.txt"), c.result);
        // Asked exactly once, with the copy's full path, whatever the answer.
        EXPECT_EQ(program.askedKept, std::vector<std::string>{copy});
        EXPECT_EQ(ReadFile(copy), c.copyAfter);
        EXPECT_EQ(ReadVault("docs/a.txt"), c.vaultAfter);
        // Only "keep both" may leave a second file; a null asideAfter demands that there is none.
        EXPECT_EQ(fsys::exists(aside), c.asideAfter != nullptr);
        if (c.asideAfter)
            EXPECT_EQ(ReadFile(aside), c.asideAfter);
        EXPECT_EQ(program.launched.size(), c.launched ? 1u : 0u);
        // Watched exactly when launched: after a cancel, a later pass must not write the old copy
        // into the vault by itself.
        EXPECT_EQ(open.Watching(copy), c.launched);
        // A cancelled question comes back as Open's result and is not also sent through Tell,
        // which would report the user's own answer to them.
        EXPECT_EQ(program.Count(OpenNotice::CopyKept), 0);
    }
}

TEST_F(OpenInPlaceTest, AKeptCopyIsComparedOnlyWhenNoJobRuns) {
    fsys::create_directories(root_ + "/docs");
    // The bytes match the vault's, so when idle this would open without a question. While busy the
    // vault cannot be read, so the open gives up rather than guess that they match.
    std::ofstream(root_ + "/docs/a.txt") << "first version\n";
    OpenInPlace open(root_, program_);
    program_.busy = true;
    EXPECT_EQ(open.Open("docs/a.txt"), OpenNotice::Busy);
    EXPECT_EQ(program_.Count(OpenNotice::Busy), 1);
    EXPECT_TRUE(program_.launched.empty());
    EXPECT_EQ(ReadFile(root_ + "/docs/a.txt"), "first version\n");
}

TEST(FreeNumberedNames, TheFirstFreeNumberBesideTheFile) {
    char tmpl[] = "/tmp/numbered-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    // Numbering starts at 2 even though a.txt itself was never created here: the name given is
    // taken as in use.
    EXPECT_EQ(FreeNumberedName(dir + "/a.txt"), dir + "/a (2).txt");
    std::ofstream(dir + "/a (2).txt") << "taken";
    // A check that follows links would call this name free, as its target does not exist, and a
    // later move would then replace the link.
    fsys::create_symlink(dir + "/nowhere", dir + "/a (3).txt"); // a dangling link counts
    EXPECT_EQ(FreeNumberedName(dir + "/a.txt"), dir + "/a (4).txt");
    // Without an extension the number goes at the very end.
    EXPECT_EQ(FreeNumberedName(dir + "/noext"), dir + "/noext (2)");
    fsys::remove_all(dir);
}

TEST_F(OpenInPlaceTest, LeftoversOfAnEarlierRunAreSweptOnce) {
    fsys::create_directories(root_ + "/docs");
    // Folders without any file, one inside the other: the sweep has to clear both, although no
    // copy leads it there.
    fsys::create_directories(root_ + "/empty/below");
    std::ofstream(root_ + "/docs/a.txt") << "first version\n";      // as in the vault
    std::ofstream(root_ + "/docs/b.txt") << "edited, never sent\n"; // the user lets it go in
    std::ofstream(root_ + "/pic.jpg") << "painted over";            // the user keeps it
    // Only b.txt gets a "yes"; pic.jpg is refused by not being listed.
    program_.writeBackLeftovers = {root_ + "/docs/b.txt"};
    OpenInPlace open(root_, program_);
    std::vector<LeftoverStep> steps = open.SweepLeftovers();
    // Collected by path because the order in which the sweep meets the files is not promised; the
    // questions are sorted below for the same reason.
    std::map<std::string, LeftoverStep::Kind> kinds;
    for (const LeftoverStep &step : steps) {
        // Each step names the same file on both sides: the copy's path is the private folder plus
        // the vault path.
        EXPECT_EQ(root_ + "/" + step.vaultPath, step.copyPath);
        kinds[step.vaultPath] = step.kind;
    }
    EXPECT_EQ(kinds,
              (std::map<std::string, LeftoverStep::Kind>{{"docs/a.txt", LeftoverStep::Removed},
                                                         {"docs/b.txt", LeftoverStep::WrittenBack},
                                                         {"pic.jpg", LeftoverStep::Kept}}));
    std::sort(program_.askedLeftovers.begin(), program_.askedLeftovers.end());
    // a.txt is missing here: its bytes equal the vault's, so it is removed without a question. The
    // picture is asked about although its extension is not watched.
    EXPECT_EQ(program_.askedLeftovers,
              (std::vector<std::string>{root_ + "/docs/b.txt", root_ + "/pic.jpg"}));
    EXPECT_EQ(ReadVault("docs/b.txt"), "edited, never sent\n");
    // Keeping a leftover changes neither side; the vault still has its own bytes and the copy
    // stays where it was.
    EXPECT_EQ(ReadVault("pic.jpg"), "JPEG bytes");
    EXPECT_FALSE(fsys::exists(root_ + "/docs"));
    EXPECT_FALSE(fsys::exists(root_ + "/empty"));
    EXPECT_EQ(ReadFile(root_ + "/pic.jpg"), "painted over");
    EXPECT_TRUE(fsys::is_directory(root_)); // this run's copies go there
    // Once per run: what the user kept is not asked about again.
    EXPECT_TRUE(open.SweepLeftovers().empty());
    // Still the two questions of the first sweep, although pic.jpg is still there and still
    // differs.
    EXPECT_EQ(program_.askedLeftovers.size(), 2u);
}

} // namespace
