// The session layer on both sides, in a temporary drive holding a copy of
// a vault written by another implementation of the format.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/drive_info.h"
#include "app/folder_jobs.h"
#include "app/job_runner.h"
#include "app/job_unit.h"
#include "app/session.h"
#include "app/side.h"
#include "app/side_tree.h"
#include "app/transfer_job.h"
#include "backup/unfinished_note.h"
#include "fs/fs.h"
#include "platform/os/host.h"
#include "platform/os/tests/file_snapshot.h"

using namespace backup;
using namespace app;

namespace fsys = std::filesystem;

namespace {

// mkdtemp writes the name it chose over the X's, so the template has to be a writable array. The
// returned string is a copy and outlives it.
std::string MakeTempFolder() {
    char tmpl[] = "/tmp/app-test-XXXXXX";
    return mkdtemp(tmpl);
}

// Sorted so that tests can compare whole lists without relying on the order of the walk. The order
// is by byte: capitals come before small letters, and names starting with a non-ASCII letter come
// last.
std::vector<std::string> Names(const FileEntryList &list) {
    std::vector<std::string> names;
    for (const auto &e : list)
        names.push_back(e->fullPath);
    std::sort(names.begin(), names.end());
    return names;
}

// What a read-only check of the logged-in vault finds that a cut-off write
// leaves: objects nothing names and leftover files.
int UnusedInVault() {
    int unused = 0;
    // The callback captures nothing so that it can serve as a plain C function pointer; the
    // counter reaches it through ctx, the last member set here.
    fs_check_callbacks cb = {[](void *ctx, int kind, const char *, const char *) {
                                 if (kind == FS_CHECK_UNREFERENCED || kind == FS_CHECK_LEFTOVER)
                                     ++*static_cast<int *>(ctx);
                             },
                             nullptr, &unused};
    // A check that could not run gives -1, which fails both the "more than 0" and the "equal to 0"
    // expectations of the callers.
    return fs_check(0, &cb) == 0 ? unused : -1;
}

// In a process of its own: the program's login and an add of files, killed
// (SIGKILL) once half their bytes have moved.
void AddUntilKilledHalfWay(const std::string &drive, const std::vector<std::string> &files) {
    // SIGKILL cannot be caught, so no destructor or clean-up of the job runs and the vault stays
    // as the last write left it.
    struct KillHalfWay : PercentReport {
        void Percent(int percent) override {
            if (percent >= 50)
                raise(SIGKILL);
        }
    } report;
    SessionSetDrive(drive);
    // _exit ends the child without running the exit handlers it inherited from the test program.
    // The codes 2 and 3 are ordinary exits, so a test waiting for death by SIGKILL fails on
    // either.
    if (SessionOpen() != MountOutcome::VaultPresent || SessionLogin("correct horse") < 0)
        _exit(2);
    TransferUnit(MakeAddJob(files, ""))->Run(report);
    _exit(3); // the job ended before half its bytes had moved
}

// Gives each test its own temporary root with an empty drive folder in it. Sources, copies and
// password files go beside the drive, not into it, so they do not mix with the vault. A test that
// opens the vault without Mount sets mounted_ itself, or unmounts before it ends.
class Session : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTempFolder();
        drive_ = root_ + "/drive";
        fsys::create_directory(drive_);
    }
    void TearDown() override {
        if (mounted_)
            fs_umount();
        // os_host is global, and some tests replace its functions. Putting it back here also
        // covers a test that an ASSERT ended early, so the next test does not inherit a failing
        // host.
        os_host = os_host_posix;
        fsys::remove_all(root_);
    }
    // The fixture's drive folder becomes the test's drive.
    void CopyFixture(const char *name) {
        // Copies what is inside the fixture folder, so the vault folder lands directly in the
        // drive. It works on an empty drive folder and also creates one that was removed.
        fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/" + name, drive_,
                   fsys::copy_options::recursive);
    }
    MountOutcome Mount() {
        SessionSetDrive(drive_);
        int r = SessionMount();
        // A drive without a vault gives a result of 0 or above too and counts as mounted, so it
        // needs the unmount as much as one with a vault. Negative results are failures with
        // nothing to undo.
        mounted_ = r >= 0;
        return ClassifyMount(r);
    }

    std::string root_, drive_;
    bool mounted_ = false;
};

} // namespace

TEST_F(Session, MountDecidesThePage) {
    EXPECT_EQ(Mount(), MountOutcome::NoVaultYet) << "an empty drive";
    // Unmounted by hand because the next mounts are meant to fail on their own account. The flag
    // is cleared with it, or TearDown would unmount a second time.
    fs_umount();
    mounted_ = false;

    SessionSetDrive(root_ + "/missing");
    EXPECT_EQ(ClassifyMount(SessionMount()), MountOutcome::Failed);
    WriteText(root_ + "/file", "x");
    SessionSetDrive(root_ + "/file");
    EXPECT_EQ(ClassifyMount(SessionMount()), MountOutcome::Failed);

    // The same drive that had no vault at the start now holds one, and Mount points the session
    // back at it after the two bad paths.
    CopyFixture("vault-basic");
    EXPECT_EQ(Mount(), MountOutcome::VaultPresent);
}

// A failed mount leaves nothing attached: a drive whose vault folder is a
// file, then a good drive, in one process.
TEST_F(Session, AFailedMountLeavesTheNextOneFree) {
    const std::string bad = root_ + "/bad";
    fsys::create_directory(bad);
    WriteText(bad + "/.CorvaneVaultline", "not a folder");
    SessionSetDrive(bad);
    EXPECT_EQ(SessionOpen(), MountOutcome::Failed);
    CopyFixture("vault-basic");
    SessionSetDrive(drive_);
    MountOutcome good = SessionOpen();
    // SessionOpen does not go through the fixture's Mount, so the flag is set here, and before the
    // expectation, so that TearDown unmounts whatever was opened.
    mounted_ = good != MountOutcome::Failed;
    EXPECT_EQ(good, MountOutcome::VaultPresent) << strerror(errno);
}

// While the program waits at the login page other programs may read the
// vault; from the login on it is the vault's one writer. A login while
// another program changes the vault is refused as such and waits again.
TEST_F(Session, TheLoginPageLetsReadersInAndLoginTakesTheWriterLock) {
    CopyFixture("vault-basic");
    SessionSetDrive(drive_);
    ASSERT_EQ(SessionOpen(), MountOutcome::VaultPresent);
    mounted_ = true;
    // Another program's lock: its own open of the vault folder.
    auto other_may = [&](int op) {
        // An flock lock belongs to the open that took it, so a second open in this process
        // conflicts just as another program's would. LOCK_NB turns waiting into a failure, and the
        // close drops a lock that was granted, so a probe leaves nothing behind.
        int fd = open((drive_ + "/.CorvaneVaultline").c_str(), O_RDONLY | O_DIRECTORY);
        bool ok = fd >= 0 && flock(fd, op | LOCK_NB) == 0;
        if (fd >= 0)
            close(fd);
        return ok;
    };
    EXPECT_TRUE(other_may(LOCK_SH)) << "a reader at the login page";
    EXPECT_FALSE(other_may(LOCK_EX)) << "a writer at the login page";
    {
        int fd = open((drive_ + "/.CorvaneVaultline").c_str(), O_RDONLY | O_DIRECTORY);
        // A shared lock is enough to stop the login, which needs the vault for itself. It has to
        // be closed again before the next login is tried.
        ASSERT_EQ(flock(fd, LOCK_SH), 0);
        EXPECT_LT(SessionLogin("correct horse"), 0) << "another program holds the vault";
        EXPECT_EQ(errno, EWOULDBLOCK);
        close(fd);
    }
    // Succeeds without a new SessionOpen: the refused login left the session waiting at the login
    // page.
    ASSERT_GE(SessionLogin("correct horse"), 0);
    EXPECT_FALSE(other_may(LOCK_SH)) << "a reader after the login";
}

// The password kept for the login in force follows logins that worked and
// password changes, and is gone once forgotten.
TEST_F(Session, AccountAndSettingsOfAFixtureVault) {
    CopyFixture("vault-basic");
    ASSERT_EQ(Mount(), MountOutcome::VaultPresent);
    // Clears a password that an earlier test in the same process may have left, so that the check
    // after the refused login speaks of that login alone.
    SessionForgetPassword();
    EXPECT_LT(SessionLogin("wrong horse"), 0);
    EXPECT_TRUE(SessionPassword().Empty()) << "a refused password is not kept";
    ASSERT_GE(SessionLogin("correct horse"), 0);
    EXPECT_EQ(SessionPassword().Text(), "correct horse");
    EXPECT_EQ(SessionGetHint(), "battery");
    EXPECT_FALSE(ConfigHas("language.type"));
    // A missing setting reads as an empty string; ConfigHas is what tells it from one that is set
    // to nothing.
    EXPECT_EQ(ConfigGet("language.type"), "");
    EXPECT_EQ(ConfigSet("language.type", "chinese"), 0);
    EXPECT_EQ(ConfigGet("language.type"), "chinese");
    // A successful change returns a count of 0 or above, and the login with the new password
    // further down must return the same one.
    int entries = SessionChangePassword("correct horse", "new password", "new hint");
    EXPECT_GE(entries, 0);
    EXPECT_EQ(SessionPassword().Text(), "new password");
    // The old password is refused now, and that refusal must not disturb the kept one, which stays
    // the password of the login in force.
    EXPECT_LT(SessionLogin("correct horse"), 0);
    EXPECT_EQ(SessionPassword().Text(), "new password");
    EXPECT_EQ(SessionLogin("new password"), entries);
    EXPECT_EQ(SessionGetHint(), "new hint");
    SessionForgetPassword();
    EXPECT_TRUE(SessionPassword().Empty());
}

TEST_F(Session, VaultSideListsSizesAndTellsKinds) {
    CopyFixture("vault-basic");
    ASSERT_EQ(Mount(), MountOutcome::VaultPresent);
    ASSERT_GE(SessionLogin("correct horse"), 0);

    FileEntryList all;
    // The last two arguments choose the vault side and a walk into subfolders; the entries then
    // carry paths from the vault's root, such as Docs/notes.md.
    ASSERT_TRUE(SideListDir(all, "", false, true));
    EXPECT_EQ(Names(all),
              (std::vector<std::string>{"Docs", "Docs/Empty", "Docs/notes.md", "Docs/report.pdf",
                                        "hello.txt", "zero.bin", "Ärger ü.txt", "中文名.txt"}));
    for (const auto &e : all)
        EXPECT_EQ(e->onComputer, 0);

    EXPECT_TRUE(SideExists({"Docs", false}))
        << "a folder exists though it cannot be opened as a file";
    EXPECT_TRUE(SideIsDir({"docs", false})) << "vault names ignore case";
    EXPECT_TRUE(SideExists({"hello.txt", false}));
    EXPECT_FALSE(SideIsDir({"hello.txt", false}));
    EXPECT_FALSE(SideExists({"nothing", false}));
    EXPECT_EQ(SideFileSize({"Docs/report.pdf", false}), 40000u);
    EXPECT_EQ(SideFileSize({"nothing", false}), 0u);
    // The sum of the two files in Docs, 3509 + 40000 = 43509 bytes; the folder Docs/Empty adds
    // nothing.
    EXPECT_EQ(SideTreeSize({"Docs", true, false}), 3509u + 40000u);

    FileEntryList none;
    // A folder that is not there is a failure, so a caller can tell it from an empty folder, which
    // also leaves the list empty.
    EXPECT_FALSE(SideListDir(none, "nothing", false, true));
    EXPECT_TRUE(none.empty());
}

TEST_F(Session, FilesCrossBothWaysAndTreesAreDeleted) {
    ASSERT_EQ(Mount(), MountOutcome::NoVaultYet);
    ASSERT_EQ(SessionCreateVault("secret words", "hint"), 0);
    std::string source = root_ + "/source.txt", back = root_ + "/back.txt";
    // Three full buffers and 17 bytes more, so the copy loop goes round several times and ends on
    // a short block.
    std::string content(3 * kSideBufferSize + 17, 'x');
    // A letter every 4096 bytes, moving on by 14 places each time (a, o, c and so on), so blocks
    // written in the wrong order can show up in the comparison.
    for (size_t i = 0; i < content.size(); i += 4096)
        content[i] = static_cast<char>('a' + i % 26);
    WriteText(source, content);

    // Copies one file between the sides in either direction. The size is asked first because
    // SideOpen takes it when opening for writing. An ASSERT in here leaves the lambda, not the
    // test, so the caller still goes on to its own checks.
    auto copy = [](const SidePath &from, const SidePath &to) {
        uint64_t size = SideFileSize(from);
        SideFilePtr in = SideOpen(from, kSideRead, 0);
        SideFilePtr out = SideOpen(to, kSideWrite, size);
        ASSERT_TRUE(in && out);
        std::vector<char> buf(kSideBufferSize);
        int n;
        // SideRead gives the bytes read, 0 at the end and a negative number on failure. The loop
        // stops on both of the last two, so the check after it is what tells a finished copy from
        // a broken one.
        while ((n = SideRead(*in, buf.data())) > 0)
            ASSERT_EQ(SideWrite(*out, buf.data(), n), n);
        ASSERT_EQ(n, 0);
        EXPECT_EQ(SideClose(std::move(in)), 0);
        EXPECT_EQ(SideClose(std::move(out)), 0);
    };
    ASSERT_EQ(SideMakeDir({"dir", false}), 0);
    copy({source, true}, {"dir/file.txt", false});
    copy({"dir/file.txt", false}, {back, true});
    EXPECT_EQ(ReadText(back), content);
    struct stat st;
    ASSERT_EQ(stat(back.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "decrypted copies are the owner's alone";

    EXPECT_EQ(SideRename("dir/file.txt", "dir/renamed.txt", false), 0);
    ASSERT_EQ(SideMakeDir({"dir/sub", false}), 0);
    copy({source, true}, {"dir/sub/deep.txt", false});
    EXPECT_EQ(SideDeleteTree("dir", false), 0);
    EXPECT_FALSE(SideExists({"dir", false}));
    FileEntryList root;
    ASSERT_TRUE(SideListDir(root, "", false, false));
    EXPECT_TRUE(root.empty());
}

TEST_F(Session, ComputerWalksNeverFollowLinksOrOpenSpecialFiles) {
    std::string outside = root_ + "/outside", tree = root_ + "/tree";
    fsys::create_directories(outside + "/keep");
    WriteText(outside + "/keep/precious.txt", "do not lose");
    fsys::create_directories(tree + "/sub");
    WriteText(tree + "/a.txt", "12345");
    WriteText(tree + "/sub/b.txt", "123");
    // Two traps for a walk: a folder link that leads out of the tree, and a file link back into
    // it.
    fsys::create_directory_symlink(outside, tree + "/sub/link-to-outside");
    fsys::create_symlink(tree + "/a.txt", tree + "/link-to-file");
    // Opening a FIFO for reading normally blocks until a writer comes, so a walk that opened it
    // would hang the test.
    ASSERT_EQ(mkfifo((tree + "/pipe").c_str(), 0600), 0);

    FileEntryList all;
    ASSERT_TRUE(SideListDir(all, tree, true, true));
    EXPECT_EQ(Names(all),
              (std::vector<std::string>{tree + "/a.txt", tree + "/link-to-file", tree + "/sub",
                                        tree + "/sub/b.txt", tree + "/sub/link-to-outside"}))
        << "the FIFO is left out; the folder link is listed, not entered";
    // a.txt counts 5, the link to it another 5 and b.txt 3, in all 13; what lies behind the folder
    // link would have added 11.
    EXPECT_EQ(SideTreeSize({tree, true, true}), 5u + 5u + 3u)
        << "a file link counts, a folder link not";

    SideFilePtr fifo = SideOpen({tree + "/pipe", true}, kSideRead, 0);
    EXPECT_EQ(fifo, nullptr) << "a FIFO is refused without hanging";

    // A plain POSIX rename would replace b.txt without a word, so the refusal has to come from
    // SideRename.
    EXPECT_EQ(SideRename(tree + "/a.txt", tree + "/sub/b.txt", true), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadText(tree + "/sub/b.txt"), "123") << "a rename never replaces";

    // The delete has to remove the FIFO as well, although the listing leaves it out, or the folder
    // holding it could not go.
    EXPECT_EQ(SideDeleteTree(tree, true), 0);
    EXPECT_FALSE(fsys::exists(tree));
    EXPECT_EQ(ReadText(outside + "/keep/precious.txt"), "do not lose") << "only the link went";
}

TEST_F(Session, ComputerFailuresAreResults) {
    std::string tree = root_ + "/tree";
    fsys::create_directories(tree + "/sub");
    for (const char *n : {"1", "2", "3"})
        WriteText(tree + "/sub/" + n, n);

    // The second delete fails: the walk stops, the folder stays, -1.
    static int unlinks;
    // Static so that the lambda can count without capturing; set to 0 here because a static keeps
    // its value when the test is repeated in one process.
    unlinks = 0;
    os_host.unlink = [](const char *path) {
        if (++unlinks == 2) {
            errno = EIO;
            return -1;
        }
        return ::unlink(path);
    };
    EXPECT_EQ(SideDeleteTree(tree, true), -1);
    EXPECT_TRUE(fsys::exists(tree + "/sub"));
    // Of three files the first is deleted, the second refused and the third not tried, which
    // leaves two. A walk that went on after the error would leave one.
    size_t left =
        std::distance(fsys::directory_iterator(tree + "/sub"), fsys::directory_iterator());
    EXPECT_EQ(left, 2u);
    os_host = os_host_posix;

    // A folder that cannot be read must not pass for an empty one: the listing reports failure,
    // and the delete gives -1 with the tree still there for the next step.
    os_host.list_dir = [](const char *, std::vector<std::string> *) {
        errno = EACCES;
        return -1;
    };
    FileEntryList list;
    EXPECT_FALSE(SideListDir(list, tree, true, true));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(SideDeleteTree(tree, true), -1);
    os_host = os_host_posix;

    std::atomic<bool> cancel{true};
    FileEntryList cancelled;
    // A cancelled listing still returns true, here with no entries because the flag was set
    // beforehand. True therefore does not mean complete; a caller that passes a flag has to look
    // at it afterwards.
    EXPECT_TRUE(SideListDir(cancelled, tree, true, true, &cancel));
    EXPECT_TRUE(cancelled.empty());
    EXPECT_TRUE(cancel.load()) << "a listing only reads the flag";
}

TEST_F(Session, DriveSpaceAndKindOfTheDrive) {
    uint64_t free = 0, total = 0;
    ASSERT_TRUE(GetDriveSpace(drive_, &free, &total));
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_FALSE(GetDriveSpace(root_ + "/missing", &free, &total));
    SessionSetDrive(drive_);
    EXPECT_NE(GetVaultVolumeKind(), kVolumeUnknown);
    // A file system of a type outside the known families is "other"; "unknown" is kept for a type
    // that could not be told. No mount is needed for the question.
    SessionSetDrive("/proc");
    EXPECT_EQ(GetVaultVolumeKind(), kVolumeOther);
}

// The password crosses to the core as UTF-8: the tool, given the same
// text, opens the vault the program created.
TEST_F(Session, ANonAsciiPasswordOpensInTheTool) {
    const std::string password = "Pässwort 密码 7";
    ASSERT_EQ(Mount(), MountOutcome::NoVaultYet);
    ASSERT_EQ(SessionCreateVault(password, "hint"), 0);
    // The tool is a separate process that opens the vault from the drive, so the program lets go
    // of it first.
    ASSERT_EQ(fs_umount(), 0);
    mounted_ = false;
    // The newline ends the line in the file and is not part of the password, so the tool has to
    // drop it to match.
    WriteText(root_ + "/password", password + "\n");
    // The single quotes keep the shell from splitting the paths. The listing is thrown away, since
    // the exit status alone is the answer.
    std::string ls = std::string(VAULTLINE_TOOL) + " ls '" + drive_ + "' --password-file '" +
                     root_ + "/password' >/dev/null";
    EXPECT_EQ(std::system(ls.c_str()), 0);
    // One letter differs, a for ä. If non-ASCII letters were folded or lost on the way, this
    // password would open the vault too.
    WriteText(root_ + "/password", "Passwort 密码 7\n");
    EXPECT_NE(std::system(ls.c_str()), 0) << "a different password is refused";
}

// At start-up the program first puts right a restore or format that was cut
// off: a vault set aside with none in place is opened again, not taken for
// a drive without a vault; a cut-off format's folder is deleted.
TEST_F(Session, OpeningPutsRightACutOffRestoreOrFormat) {
    struct Case {
        const char *what;
        const char *besideName; // the vault folder's name after the cut
        MountOutcome outcome;
        SwapRecovery::Kind done;
    };
    const Case cases[] = {
        {"a restore cut between its renames", ".CorvaneVaultline.previous",
         MountOutcome::VaultPresent, SwapRecovery::VaultPutBack},
        {"a format cut while deleting", ".CorvaneVaultline.erasing", MountOutcome::NoVaultYet,
         SwapRecovery::EraseFinished},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from a fresh copy, since the round before changed or deleted its
        // vault.
        fsys::remove_all(drive_);
        CopyFixture("vault-basic");
        // Renaming the whole vault folder stands for the cut: nothing is under the usual name, and
        // the full content is under the side name.
        fsys::rename(drive_ + "/.CorvaneVaultline", drive_ + "/" + c.besideName);
        SessionSetDrive(drive_);
        EXPECT_EQ(SessionOpen(), c.outcome);
        // An ASSERT, because the next line reads the first element and must not do so on an empty
        // list.
        ASSERT_EQ(SessionRecovered().size(), 1u);
        EXPECT_EQ(SessionRecovered()[0].kind, c.done);
        EXPECT_FALSE(fsys::exists(drive_ + "/" + c.besideName));
        if (c.outcome == MountOutcome::VaultPresent) {
            EXPECT_GE(SessionLogin("correct horse"), 0);
        }
        // The second open finds a drive already put right and must report nothing, so the list
        // speaks of the latest open and does not pile up. Both opens are undone here, which is why
        // mounted_ stays false.
        SessionUnmount();
        SessionOpen();
        EXPECT_TRUE(SessionRecovered().empty()) << "nothing left to put right";
        SessionUnmount();
    }
}

// A job of the program killed half-way leaves its note (the one the tool
// keeps, which the tool then reads as the program's), and the next login's
// tidy removes what it left and the note.
TEST_F(Session, AJobCutOffIsTidiedAtTheNextLogin) {
    CopyFixture("vault-basic");
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(root_ + "/file" + std::to_string(i) + ".bin");
        std::ofstream out(files.back(), std::ios::binary);
        for (int k = 0; k < (1 << 20) / 8; ++k)
            out << static_cast<uint64_t>(k * 2654435761u + i); // 1 MiB each
    }
    // The job runs in a child process, so the kill leaves this one alive. Nothing is mounted here
    // yet, and the child's lock on the vault ends with the child.
    EXPECT_EXIT(AddUntilKilledHalfWay(drive_, files), ::testing::KilledBySignal(SIGKILL), "");

    std::string password = root_ + "/password";
    WriteText(password, "correct horse\n");
    std::string tool = std::string(VAULTLINE_TOOL) + " check '" + drive_ + "' --password-file '" +
                       password + "' 2>&1";
    // Both output streams are read to their end before pclose, so a full pipe cannot stall the
    // tool. The expected status is 0: leftovers are told but do not make the check fail.
    FILE *pipe = popen(tool.c_str(), "r");
    std::string told;
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        told.append(buf, n);
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << told;
    EXPECT_NE(told.find("left by a job of corvane-vaultline that was cut off"), std::string::npos)
        << told;

    SessionSetDrive(drive_);
    ASSERT_EQ(SessionOpen(), MountOutcome::VaultPresent);
    mounted_ = true;
    ASSERT_GE(SessionLogin("correct horse"), 0);
    // The note is still there after the login, so logging in does not tidy by itself; the job
    // started below does.
    UnfinishedNote note = ReadUnfinishedNote();
    EXPECT_TRUE(note.present);
    EXPECT_EQ(note.writer, kProgramUnfinishedWriter);
    EXPECT_GT(UnusedInVault(), 0) << "the kill left nothing to tidy: the test proves nothing";

    struct Ended : TransferReport {
        int finished = 0, failed = 0;
        void Finished(const JobOutcome &) override { ++finished; }
        void Failed(const JobOutcome &) override { ++failed; }
    } report;
    // Started says that the job was accepted, not that it is over. Wait has to come before the
    // counters are read, and report has to live until then.
    ASSERT_EQ(ProgramJobRunner().StartJob(MakeTidyJob(), report), JobRunner::Start::Started);
    ProgramJobRunner().Wait();
    EXPECT_EQ(report.finished, 1);
    EXPECT_EQ(report.failed, 0);
    // Also proves that the check itself ran, as a failed one would give -1.
    EXPECT_EQ(UnusedInVault(), 0);
    EXPECT_FALSE(ReadUnfinishedNote().present);
}

// A job that changes the vault is noted while it runs; one that ends, even
// failed, takes its note away; a note already there (another writer's, cut
// off) stays for the tidy.
TEST_F(Session, AJobThatEndsLeavesNoNote) {
    CopyFixture("vault-basic");
    WriteText(root_ + "/new.txt", "new\n");
    SessionSetDrive(drive_);
    ASSERT_EQ(SessionOpen(), MountOutcome::VaultPresent);
    mounted_ = true;
    ASSERT_GE(SessionLogin("correct horse"), 0);
    // The note as the job's last report finds it, before the job returns.
    struct NoteAtTheEnd : TransferReport {
        // A start value no note would give: a job that never reported its end cannot pass for one
        // that ended without a note, whose writer is empty.
        std::string writer = "<no end>";
        void Finished(const JobOutcome &) override { writer = ReadUnfinishedNote().writer; }
        void Failed(const JobOutcome &) override { writer = ReadUnfinishedNote().writer; }
    };
    const std::string program = kProgramUnfinishedWriter;
    struct Case {
        const char *what;
        TransferJobPtr job;
        const char *noteBefore;
        std::string whileRunning, after;
    } cases[] = {
        {"an add", MakeAddJob({root_ + "/new.txt"}, ""), nullptr, program, ""},
        {"an add of a missing file", MakeAddJob({root_ + "/missing.txt"}, ""), nullptr, program,
         ""},
        {"a save to the computer", MakeSaveJob({"new.txt"}, root_), nullptr, "", ""},
        {"a delete", MakeDeleteJob({"new.txt"}, false), nullptr, program, ""},
        {"an add after the tool's cut-off add", MakeAddJob({root_ + "/new.txt"}, ""), "add", "add",
         "add"},
    };
    // The rows share one vault and build on each other: the first adds new.txt, the save and the
    // delete need it there, and the delete frees the name for the last add. The save changes only
    // the computer's side, so it expects no note.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // This row has to stay last, because its note outlives the job and would be found by any
        // row after it.
        if (c.noteBefore)
            ASSERT_TRUE(WriteUnfinishedNote(c.noteBefore));
        NoteAtTheEnd report;
        TransferUnit(c.job)->Run(report);
        EXPECT_EQ(report.writer, c.whileRunning);
        EXPECT_EQ(ReadUnfinishedNote().writer, c.after);
    }
}
