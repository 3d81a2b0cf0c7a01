// Backup and restore as jobs of the one runner, headless: what their report
// hears (percentages, the end, a full disk, a failure, a restore's
// questions), a cancel injected half-way through the copy the way drive
// removal sends it, a second job refused while one runs, and the backups a
// restore checks first (damaged, another vault's, sound), each refused or
// confirmed. The library's own steps are tested in backup/tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "app/job_runner.h"
#include "backup/backup.h"
#include "fs/fs.h"
#include "platform/os/host.h"
#include "platform/os/tests/file_snapshot.h"
#include "win/app/vault_jobs.h"

using namespace backup;
using namespace app;
using namespace winapp;

namespace fsys = std::filesystem;

namespace {

// Host writes fail with g_writeError once this many bytes were written.
long g_writeBudget = -1;
int g_writeError = ENOSPC;
ssize_t WriteUntilBudget(int fd, const void *buf, size_t n) {
    if (g_writeBudget >= 0 && static_cast<long>(n) > g_writeBudget) {
        errno = g_writeError;
        return -1;
    }
    if (g_writeBudget >= 0)
        g_writeBudget -= static_cast<long>(n);
    return os_host_posix.write(fd, buf, n);
}

constexpr const char *kPassword = "correct horse"; // the fixture vault's

// Everything a job tells; onProgress runs on the worker at each percentage.
// A restore's questions are answered with restoreAnyway.
struct RecordingReport : PercentReport {
    std::vector<int> percents;
    std::vector<RestoreDoubt> doubts;
    bool restoreAnyway = false;
    int diskFull = 0, finished = 0, failed = 0;
    JobOutcome last;
    std::function<void(int)> onProgress;
    void Percent(int percent) override {
        percents.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }
    void DiskFull(const std::string &) override { ++diskFull; }
    bool RestoreAnyway(RestoreDoubt doubt) override {
        doubts.push_back(doubt);
        return restoreAnyway;
    }
    void Finished(const JobOutcome &o) override {
        ++finished;
        last = o;
    }
    void Failed(const JobOutcome &o) override {
        ++failed;
        last = o;
    }
    bool HeardNothing() const { return percents.empty() && finished + failed + diskFull == 0; }
};

// A copy of the fixture vault (password kPassword) as drive's vault folder.
void CopyFixtureVault(const std::string &drive) {
    fsys::create_directories(drive);
    fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic/.CorvaneVaultline",
               drive + "/.CorvaneVaultline", fsys::copy_options::recursive);
}

// One flipped byte in the middle of the vault's largest object: the vault
// opens, and its check finds the object damaged.
void DamageAnObject(const std::string &vault) {
    std::string largest;
    for (const auto &e : fsys::recursive_directory_iterator(vault))
        if (e.is_regular_file() && e.path().parent_path() != fsys::path(vault) &&
            (largest.empty() || e.file_size() > fsys::file_size(largest)))
            largest = e.path().string();
    std::fstream f(largest, std::ios::in | std::ios::out | std::ios::binary);
    auto middle = static_cast<std::streamoff>(fsys::file_size(largest) / 2);
    char byte = 0;
    f.seekg(middle);
    f.get(byte);
    f.seekp(middle);
    f.put(static_cast<char>(byte ^ 0x40));
}

// A new vault on drive, made with password and, with changedTo, its
// password changed to that. The key id follows the first password.
void MakeVault(const std::string &drive, const char *password, const char *changedTo = nullptr) {
    fsys::create_directories(drive);
    ASSERT_EQ(fs_mount(drive.c_str()), ENOENT);
    ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE | FS_LOCK_CREATE), 0);
    ASSERT_EQ(fs_mkfs(password, ""), 0);
    if (changedTo) {
        ASSERT_GE(fs_login(password), 0);
        ASSERT_GE(fs_chpwd(password, changedTo, ""), 0);
    }
    fs_umount();
}

// The program's session on drive: mounted, the writer lock held, logged in.
void LogIn(const std::string &drive) {
    ASSERT_EQ(fs_mount(drive.c_str()), 0);
    ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), 0);
    ASSERT_GE(fs_login(kPassword), 0);
}

// Whether the vault on drive opens with password, and its key id.
bool OpensWith(const std::string &drive, const char *password, uint8_t keyId[20]) {
    bool opens = fs_mount(drive.c_str()) == 0 && fs_login(password) >= 0 && fs_key_id(keyId) == 0;
    fs_umount();
    return opens;
}

void fs_umount_void() {
    fs_umount();
}

// Holds the worker at its first percentage above 0 until Release.
class Gate {
  public:
    void Hold() {
        std::unique_lock<std::mutex> lock(m_);
        held_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
    }
    void WaitHeld() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return held_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false, open_ = false;
};

class VaultJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vault-jobs-XXXXXX";
        root_ = mkdtemp(tmpl);
        drive_ = root_ + "/drive";
        base_ = root_ + "/documents/CorvaneVaultline";
        // Several pieces of the copy, so that it can be stopped half-way.
        fsys::create_directories(Vault() + "/ab");
        WriteText(Vault() + "/index", "current");
        WriteText(Vault() + "/ab/object", std::string(4 * 1024 * 1024, 'x'));
    }
    void TearDown() override {
        ClearFaults();
        fsys::remove_all(root_);
    }
    // One case of a table: a cancel at the first percentage above 0, and
    // host writes failing with writeError (0: none) after 2 MiB.
    // A restore's copy is the percentages above 50 (cancelAbove).
    static void Arrange(JobRunner &runner, RecordingReport &report, bool cancelHalfWay,
                        int writeError, int cancelAbove = 0) {
        if (cancelHalfWay)
            report.onProgress = [&runner, cancelAbove](int percent) {
                if (percent > cancelAbove)
                    runner.CancelRunning();
            };
        if (writeError) {
            g_writeBudget = 2 * 1024 * 1024;
            g_writeError = writeError;
            os_host.write = WriteUntilBudget;
        }
    }
    static void ClearFaults() {
        os_host = os_host_posix;
        g_writeBudget = -1;
    }
    std::string Vault() const { return drive_ + "/.CorvaneVaultline"; }
    JobUnitPtr Backup(BackupRetention retention = {false, 0}) {
        return MakeBackupJob(Vault(), base_, retention);
    }
    // Two slots kept: Backup_0 the older, which a third backup replaces.
    void MakeTwoSlots() {
        CopyProgress quiet;
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(RunBackup(Vault(), base_, {true, 2}, quiet).kind, FolderOutcome::Done);
        struct timespec old[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (base_ + "/Backup_0").c_str(), old, 0), 0);
        WriteText(Vault() + "/index", "newer");
    }
    std::string root_, drive_, base_;
};

} // namespace

TEST_F(VaultJobs, ABackupThroughTheRunnerReportsProgressAndEndsWithASlot) {
    JobRunner runner;
    RecordingReport report;
    ASSERT_EQ(runner.StartJob(Backup(), report), JobRunner::Start::Started);
    JobOutcome outcome = runner.Wait();

    EXPECT_EQ(report.finished, 1);
    EXPECT_EQ(report.failed, 0);
    EXPECT_FALSE(outcome.cancelled);
    ASSERT_GE(report.percents.size(), 3u) << "a percentage per piece";
    EXPECT_EQ(report.percents.front(), 0);
    EXPECT_EQ(report.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(report.percents.begin(), report.percents.end()));
    EXPECT_EQ(std::adjacent_find(report.percents.begin(), report.percents.end()),
              report.percents.end())
        << "a percentage told twice";
    EXPECT_EQ(Snapshot(base_ + "/Backup_0/.CorvaneVaultline"), Snapshot(Vault()));
    EXPECT_EQ(fsys::directory_iterator(base_)->path().filename(), "Backup_0");
}

// However a backup that would replace the oldest slot stops (a cancel
// half-way, as drive removal sends it; a full disk; a write error), its
// report hears how, no slot is made and the oldest is kept.
TEST_F(VaultJobs, ABackupThatStopsLeavesNoSlotAndKeepsTheOldest) {
    MakeTwoSlots();
    const auto before = Snapshot(base_);
    struct Case {
        const char *what;
        bool cancelHalfWay;
        int writeError; // 0: writes go through
        int diskFull, finished, failed;
        bool cancelled;
    };
    const Case cases[] = {
        {"cancelled half-way", true, 0, 0, 1, 0, true},
        {"the disk fills", false, ENOSPC, 1, 1, 0, true},
        {"a write fails", false, EIO, 0, 0, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        JobRunner runner;
        RecordingReport report;
        Arrange(runner, report, c.cancelHalfWay, c.writeError);
        ASSERT_EQ(runner.StartJob(Backup({true, 2}), report), JobRunner::Start::Started);
        JobOutcome outcome = runner.Wait();
        ClearFaults();

        EXPECT_EQ(report.diskFull, c.diskFull);
        EXPECT_EQ(report.finished, c.finished);
        EXPECT_EQ(report.failed, c.failed);
        EXPECT_EQ(outcome.cancelled, c.cancelled);
        if (c.cancelHalfWay) {
            EXPECT_LT(report.percents.back(), 100) << "the copy went on after the cancel";
        }
        if (c.failed) {
            EXPECT_EQ(outcome.failure.path, base_);
            EXPECT_EQ(outcome.failure.error, c.writeError);
        }
        EXPECT_EQ(Snapshot(base_), before) << "no slot made, the oldest kept, nothing beside";
    }
}

TEST_F(VaultJobs, ASecondJobIsRefusedWhileABackupRuns) {
    JobRunner runner;
    Gate gate;
    RecordingReport report;
    report.onProgress = [&gate](int percent) {
        if (percent > 0)
            gate.Hold();
    };
    ASSERT_EQ(runner.StartJob(Backup(), report), JobRunner::Start::Started);
    gate.WaitHeld();
    EXPECT_TRUE(runner.Busy());

    RecordingReport refused;
    EXPECT_EQ(runner.StartJob(Backup(), refused), JobRunner::Start::Busy);
    EXPECT_EQ(runner.StartJob(MakeRestoreJob(Vault(), drive_, {}, SecretText(kPassword)), refused),
              JobRunner::Start::Busy);
    EXPECT_EQ(runner.StartJob(MakeAddJob({Vault() + "/index"}, ""), refused),
              JobRunner::Start::Busy);
    EXPECT_TRUE(refused.HeardNothing());

    gate.Release();
    JobOutcome outcome = runner.Wait();
    EXPECT_FALSE(runner.Busy());
    EXPECT_EQ(report.finished, 1);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(ListBackupSlots(base_).size(), 1u) << "only the first backup ran";
    EXPECT_EQ(Snapshot(base_ + "/Backup_0/.CorvaneVaultline"), Snapshot(Vault()));
}

// A restore through the runner: its progress and end; a cancel or a full
// drive leaves the vault as it was, and the full drive is a failure (the
// wizard's "Data Recovery Failed"), not an end. The program's core is
// logged in, as when the wizard starts the job; it is let go before the
// backup is checked, whatever follows.
TEST_F(VaultJobs, ARestoreThroughTheRunnerReplacesTheVaultOrNothing) {
    fsys::remove_all(drive_);
    CopyFixtureVault(drive_);
    // Several pieces of the copy, so that it can be stopped half-way.
    WriteText(Vault() + "/filler", std::string(4 * 1024 * 1024, 'x'));
    CopyProgress quiet;
    FolderOutcome slot = RunBackup(Vault(), base_, {false, 0}, quiet);
    ASSERT_EQ(slot.kind, FolderOutcome::Done);
    WriteText(Vault() + "/filler", "changed after the backup");
    const auto changed = Snapshot(drive_);
    struct Case {
        const char *what;
        bool cancelHalfWay;
        bool fullDrive;
        int finished, failed;
        bool replaced;
    };
    const Case cases[] = {
        {"cancelled half-way", true, false, 1, 0, false},
        {"the drive fills", false, true, 0, 1, false},
        {"done", false, false, 1, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        JobRunner runner;
        RecordingReport report;
        Arrange(runner, report, c.cancelHalfWay, c.fullDrive ? ENOSPC : 0, 50);
        LogIn(drive_);
        int released = 0;
        ASSERT_EQ(runner.StartJob(MakeRestoreJob(
                                      BackupCopyIn(slot.result), drive_,
                                      [&released] {
                                          ++released;
                                          fs_umount();
                                      },
                                      SecretText(kPassword)),
                                  report),
                  JobRunner::Start::Started);
        JobOutcome outcome = runner.Wait();
        ClearFaults();
        fs_umount();

        EXPECT_EQ(report.finished, c.finished);
        EXPECT_EQ(report.failed, c.failed);
        EXPECT_EQ(report.diskFull, 0) << "the wizard shows no 804";
        EXPECT_EQ(outcome.diskFull, c.fullDrive);
        EXPECT_TRUE(report.doubts.empty()) << "a sound backup of this vault asks nothing";
        EXPECT_EQ(report.percents.front(), 0);
        EXPECT_TRUE(std::is_sorted(report.percents.begin(), report.percents.end()));
        EXPECT_EQ(released, 1) << "the core let go once, before the check";
        if (c.cancelHalfWay) {
            EXPECT_LT(report.percents.back(), 100) << "the copy went on after the cancel";
        }
        if (c.replaced)
            EXPECT_EQ(Snapshot(Vault()), Snapshot(BackupCopyIn(slot.result)));
        else
            EXPECT_EQ(Snapshot(drive_), changed) << "byte for byte, no staging folder left";
    }
}

// The backup is checked with the logged-in password before anything is
// replaced: a damaged one, one that no password opens, one of another vault
// whose password was changed to this one's, and one that does not open with it are each put
// to the user once; refused, the job ends cancelled with the
// drive byte for byte as it was; confirmed, the backup is in place and
// opens with its own password. A sound backup of this vault asks nothing.
TEST_F(VaultJobs, ARestoreAsksBeforeADamagedOrAnotherVaultsBackupReplacesTheVault) {
    const std::string sound = root_ + "/sound", damaged = root_ + "/damaged",
                      rootDamaged = root_ + "/root-damaged", otherKeys = root_ + "/other-keys",
                      otherPassword = root_ + "/other-password";
    CopyFixtureVault(sound);
    WriteText(sound + "/.CorvaneVaultline/made-before", "a file the current vault lacks");
    CopyFixtureVault(damaged);
    DamageAnObject(damaged + "/.CorvaneVaultline");
    CopyFixtureVault(rootDamaged);
    fsys::resize_file(rootDamaged + "/.CorvaneVaultline/index", 3);
    MakeVault(otherKeys, "other words", kPassword);
    MakeVault(otherPassword, "other words");
    uint8_t currentKey[20] = {};
    fsys::remove_all(drive_);
    CopyFixtureVault(drive_);
    ASSERT_TRUE(OpensWith(drive_, kPassword, currentKey));

    struct Case {
        const char *what;
        std::string backup;
        std::vector<RestoreDoubt> doubts;
        bool answer;
        bool replaced;
        const char *opensWith; // the password that opens the restored vault
    };
    using D = RestoreDoubt;
    const Case cases[] = {
        {"sound", sound, {}, false, true, kPassword},
        {"damaged, refused", damaged, {D::Damaged}, false, false, nullptr},
        {"damaged, confirmed", damaged, {D::Damaged}, true, true, kPassword},
        {"no password opens it, refused", rootDamaged, {D::RootDamaged}, false, false, nullptr},
        {"no password opens it, confirmed", rootDamaged, {D::RootDamaged}, true, true, nullptr},
        {"another vault, refused", otherKeys, {D::OtherVault}, false, false, nullptr},
        {"another vault, confirmed", otherKeys, {D::OtherVault}, true, true, kPassword},
        {"another password, refused", otherPassword, {D::OtherPassword}, false, false, nullptr},
        {"another password, confirmed",
         otherPassword,
         {D::OtherPassword},
         true,
         true,
         "other words"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fsys::remove_all(drive_);
        CopyFixtureVault(drive_);
        const auto before = Snapshot(drive_);
        const std::string backup = c.backup + "/.CorvaneVaultline";
        JobRunner runner;
        RecordingReport report;
        report.restoreAnyway = c.answer;
        LogIn(drive_);
        ASSERT_EQ(
            runner.StartJob(MakeRestoreJob(backup, drive_, fs_umount_void, SecretText(kPassword)),
                            report),
            JobRunner::Start::Started);
        JobOutcome outcome = runner.Wait();
        fs_umount();

        EXPECT_EQ(report.doubts, c.doubts);
        EXPECT_EQ(report.finished, 1);
        EXPECT_EQ(report.failed, 0);
        EXPECT_EQ(outcome.cancelled, !c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(Snapshot(drive_), before) << "byte for byte, no staging folder left";
            continue;
        }
        EXPECT_EQ(Snapshot(Vault()), Snapshot(backup));
        EXPECT_EQ(std::distance(fsys::directory_iterator(drive_), fsys::directory_iterator()), 1)
            << "the old vault is deleted once the restored one is in place";
        uint8_t key[20] = {};
        if (c.opensWith) {
            ASSERT_TRUE(OpensWith(drive_, c.opensWith, key));
            EXPECT_EQ(memcmp(key, currentKey, sizeof key) == 0,
                      c.backup != otherKeys && c.backup != otherPassword);
        }
    }
}

// The program's backup checks the vault it is logged in to first: a damaged
// one is not copied, and the slot it would replace is kept.
TEST_F(VaultJobs, ABackupThatChecksFirstRefusesADamagedVault) {
    struct Case {
        const char *what;
        bool damage;
        int finished, failed;
    };
    const Case cases[] = {{"a sound vault", false, 1, 0}, {"one flipped byte", true, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fsys::remove_all(root_);
        CopyFixtureVault(drive_);
        if (c.damage)
            DamageAnObject(Vault());
        ASSERT_EQ(fs_mount(drive_.c_str()), 0);
        ASSERT_GE(fs_login(kPassword), 0);
        JobRunner runner;
        RecordingReport report;
        ASSERT_EQ(runner.StartJob(MakeBackupJob(Vault(), base_, {true, 1}, true), report),
                  JobRunner::Start::Started);
        JobOutcome outcome = runner.Wait();
        fs_umount();
        EXPECT_EQ(report.finished, c.finished);
        EXPECT_EQ(report.failed, c.failed);
        EXPECT_EQ(fsys::exists(base_ + "/Backup_0"), !c.damage);
        if (c.damage) {
            EXPECT_EQ(outcome.failure.path, Vault());
            EXPECT_EQ(outcome.failure.error, EIO);
        }
    }
}
