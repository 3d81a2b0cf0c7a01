// The backups of this program on temporary folders: the settings and their
// keys as tables, the dated layout with its pruning, failures and cancels,
// links planted in the backup root, the restore through backup/, and the
// manager's queued calls on a copy of a fixture vault.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>

#include "backup/vault_folder.h"
#include "fs/fs.h"
#include "fs/fs_format.h"
#include "mac/core/backup_settings.h"
#include "mac/core/backup_store.h"
#include "mac/core/disk_file_manager.h"
#include "mac/core/string_keys.h"
#include "platform/os/host.h"
#include "platform/os/tests/file_snapshot.h"
#include "test_support.h"

namespace fsys = std::filesystem;

namespace mac {
namespace {

using test::Tr;

// Settings in a map; Set fails for the keys in refused.
struct MapStore : BackupSettingsStore {
    std::map<std::string, std::string> values;
    std::set<std::string> refused;
    bool Get(const std::string &k, std::string *v) override {
        auto it = values.find(k);
        if (it == values.end())
            return false;
        *v = it->second;
        return true;
    }
    int Set(const std::string &k, const std::string &v) override {
        // A refused key keeps the value it had; the nonzero code is what tells the caller that the
        // write failed.
        if (refused.count(k))
            return FS_CONFIG_CANNOT_WRITE;
        values[k] = v;
        return 0;
    }
};

// ---- settings ---------------------------------------------------------------

TEST(BackupSettingsTest, DefaultsWithNoKeys) {
    // Get returns false for every key here, which is a different case from a key that is present
    // with an empty text.
    MapStore empty;
    BackupSettings s = ReadBackupSettings(empty);
    EXPECT_EQ(s.location, kLocationDocuments);
    EXPECT_TRUE(s.autoBackup);
    EXPECT_EQ(s.number, 5);
    EXPECT_EQ(s.fixLocation, kFixDiskArea);
}

TEST(BackupSettingsTest, EachKeyReadFromItsText) {
    struct Case {
        const char *key, *value;
        int expected; // the location, auto flag (1/0), number or fix location
    };
    // An empty text gives the default for each key. Unknown texts differ: a location falls back to
    // documents, the auto flag turns off, and a fix location counts as the app area. Case is
    // ignored for "APPDATA" but not for "YES". A number must be positive, fit an int and have
    // nothing after its digits, so "4x" and 99999999999 both give 5.
    const Case cases[] = {
        {"backup.location", "document", 0},
        {"backup.location", "appData", 1},
        {"backup.location", "APPDATA", 1},
        {"backup.location", "", 0},
        {"backup.location", "D:/backup", 0},
        {"backup.location", "1", 0},
        {"auto.backup", "yes", 1},
        {"auto.backup", "no", 0},
        {"auto.backup", "", 1},
        {"auto.backup", "YES", 0},
        {"auto.backup", "garbage", 0},
        {"back.number", "3", 3},
        {"back.number", "12", 12},
        {"back.number", "", 5},
        {"back.number", "0", 5},
        {"back.number", "-1", 5},
        {"back.number", "seven", 5},
        {"back.number", "4x", 5},
        {"back.number", "99999999999", 5},
        {"fix.location", "diskArea", 0},
        {"fix.location", "appArea", 1},
        {"fix.location", "", 0},
        {"fix.location", "elsewhere", 1},
    };
    for (const Case &c : cases) {
        // A fresh store for each case holds just the one key, so no earlier case can affect the
        // result.
        MapStore store;
        store.values[c.key] = c.value;
        BackupSettings s = ReadBackupSettings(store);
        int got = std::string(c.key) == "backup.location" ? s.location
                  : std::string(c.key) == "auto.backup"   ? int(s.autoBackup)
                  : std::string(c.key) == "back.number"   ? s.number
                                                          : s.fixLocation;
        EXPECT_EQ(got, c.expected) << c.key << " = \"" << c.value << "\"";
    }
}

TEST(BackupSettingsTest, SettersWriteCanonicalValuesAndReadThemBack) {
    MapStore store;
    EXPECT_TRUE(setCurrentBackupLocation(store, 1));
    EXPECT_EQ(store.values["backup.location"], "appData");
    EXPECT_TRUE(setCurrentBackupLocation(store, 0));
    EXPECT_EQ(store.values["backup.location"], "document");
    // 7 is no known location: an empty text is stored for it, and that reads back as documents.
    EXPECT_TRUE(setCurrentBackupLocation(store, 7));
    EXPECT_EQ(store.values["backup.location"], "");
    EXPECT_EQ(acquireCurrentLocationSetting(store), kLocationDocuments);
    EXPECT_TRUE(setBackupSetting(store, false));
    EXPECT_EQ(store.values["auto.backup"], "no");
    EXPECT_TRUE(setCurrentFixAppLocation(store, 0));
    EXPECT_EQ(store.values["fix.location"], "diskArea");
    EXPECT_TRUE(setCurrentFixAppLocation(store, 1));
    EXPECT_EQ(store.values["fix.location"], "appArea");

    store.values["back.number"] = "4";
    EXPECT_FALSE(setMaxBackupFileNum(store, ""));
    EXPECT_EQ(store.values["back.number"], "4") << "nothing written for an empty text";

    // One refused key must not stop the others. The result has a flag for each setting, and the
    // number 6 is stored although the auto flag could not be.
    store.refused = {"auto.backup"};
    BackupSettingsWritten w = WriteBackupSettings(store, {1, true, 6, 0});
    EXPECT_TRUE(w.location && w.number && w.fixLocation);
    EXPECT_FALSE(w.autoBackup);
    EXPECT_FALSE(w.all());
    EXPECT_EQ(store.values["back.number"], "6");
}

TEST(BackupSettingsTest, TheDialogsNumberStopsAtThreeGoingDown) {
    // The model is given fix location 1 but reports the disk area.
    LocationSettingModel model({0, true, 5, 1});
    EXPECT_EQ(model.settings().fixLocation, kFixDiskArea) << "one install location offered";
    // The first two calls go from 5 to 3 and the other three change nothing. Ten calls up from
    // there give 13, so no upper limit is met on the way.
    for (int i = 0; i < 5; ++i)
        model.down();
    EXPECT_EQ(model.settings().number, 3);
    for (int i = 0; i < 10; ++i)
        model.up();
    EXPECT_EQ(model.settings().number, 13);
    // Starting below three, down neither lowers the number nor lifts it to three.
    LocationSettingModel few({0, true, 1, 0});
    few.down();
    EXPECT_EQ(few.settings().number, 1) << "a smaller stored number is not raised by down";
}

// ---- texts --------------------------------------------------------------------

std::time_t Local(int y, int mo, int d, int h, int mi) {
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    // -1 lets mktime work out whether daylight saving applies on that day; a fixed 0 or 1 could
    // shift the result by an hour.
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST(BackupTexts, AgeOfABackup) {
    test::UseLanguage("en");
    // A fixed "now" keeps the ages independent of the day the test runs. The times are local, as
    // are the clock times in the expected texts.
    const std::time_t now = Local(2027, 3, 15, 18, 0);
    struct Case {
        std::time_t created;
        std::string expected;
    };
    // The form depends on the calendar day and not on the hours passed: today, the day before,
    // another day of the same year without its year, and an earlier year in full. Zero and
    // negative times mean that no time is known and give an empty text.
    const Case cases[] = {
        {Local(2027, 3, 15, 9, 5), "Today 09:05"},
        {Local(2027, 3, 14, 23, 59), "Yesterday 23:59"},
        {Local(2027, 3, 13, 8, 0), "03-13 08:00"},
        {Local(2027, 2, 28, 8, 0), "02-28 08:00"},
        {Local(2026, 12, 31, 8, 0), "2026-12-31 08:00"},
        {0, ""},
        {-5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgeText(c.created, now), c.expected) << c.created;
    // The day before across a month's end is not "yesterday".
    EXPECT_EQ(AgeText(Local(2027, 2, 28, 22, 0), Local(2027, 3, 1, 6, 0)), "02-28 22:00");
}

TEST(BackupTexts, PercentAndFraction) {
    // A total of 0 reads "0%" as text, yet counts as a finished copy (1.0) as a fraction. Both
    // stop at the full amount when more bytes are reported than the total, as with 1500 of 1000.
    EXPECT_EQ(RestorePercentText(0, 0), "0%");
    EXPECT_EQ(RestorePercentText(0, 50), "0%");
    EXPECT_EQ(RestorePercentText(1000, 125), "12.5%");
    EXPECT_EQ(RestorePercentText(1000, 1500), "100.0%");
    EXPECT_EQ(CopyFraction(0, 0), 1.0);
    EXPECT_EQ(CopyFraction(200, 50), 0.25);
    EXPECT_EQ(CopyFraction(200, 300), 1.0);
}

TEST(BackupTexts, TimeLeftOnThe20thReportAndEvery19thAfter) {
    test::UseLanguage("en");
    BackupTimeLeft timeLeft;
    std::vector<int> shown;
    std::optional<std::string> last;
    // Call n reports n times 10 MiB at second 100 + n. The calls go on well past the total of 200
    // MiB, which is reached at call 20, to show that the time left does not go below zero.
    for (int call = 1; call <= 80; ++call) {
        // 10 MiB a second from t = 100, 200 MiB in all
        auto text = timeLeft.report(200ull << 20, (uint64_t(call) * 10) << 20, 100.0 + call);
        if (text) {
            shown.push_back(call);
            last = text;
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{20, 39, 58, 77}));
    // at call 77: 770 MiB done of 200 MiB: nothing is left
    EXPECT_EQ(last, "Time left: 00:00:00");
    BackupTimeLeft early;
    // These 19 calls only build up the count and set the starting time of 1 s; their results are
    // not looked at.
    for (int call = 1; call < 20; ++call)
        early.report(1000ull << 20, uint64_t(call) << 20, call);
    // The 20th report comes at 20 s, 19 s after the first. 980 MiB at 20 MiB in 19 s take 980 * 19
    // / 20 = 931 s, which is 15 minutes and 31 seconds.
    EXPECT_EQ(early.report(1000ull << 20, 20ull << 20, 20.0), "Time left: 00:15:31")
        << "980 MiB left at 20 MiB in 19 s";
}

// ---- the dated layout -----------------------------------------------------------

// Asks to cancel once some bytes went through.
struct CancelHalfWay {
    std::atomic<bool> cancel{false};
    CopyProgressBlock block() {
        // The block holds a pointer to this object, so the object must outlive the copy. The flag
        // is not set by a first report of 0 bytes or by the last one, so the cancel falls while
        // bytes are still to be copied.
        return [this](uint64_t total, uint64_t done) {
            if (done > 0 && done < total)
                cancel = true;
        };
    }
};

class BackupLayout : public ::testing::Test {
  protected:
    // Builds a vault of two files, a folder beside it that no backup may touch, and the path of
    // the backup root. The root itself is not created here; the first backup has to do that.
    void SetUp() override {
        test::UseLanguage("en");
        drive_ = t_.path + "/drive";
        root_ = BackupRootFor(kLocationDocuments, {t_.path + "/Documents", t_.path + "/Data"});
        outside_ = t_.path + "/outside";
        fsys::create_directories(Vault() + "/ab");
        fsys::create_directories(outside_);
        WriteText(Vault() + "/index", "root index");
        // 3 MiB is more than the 1 MiB that the tests with a write limit let through, so those
        // copies break off inside this file.
        WriteText(Vault() + "/ab/object", std::string(3 * 1024 * 1024, 'x'));
        WriteText(outside_ + "/keep.txt", "not a backup");
    }
    // os_host is global. Putting it back here covers a test that leaves early at a failed ASSERT,
    // which would otherwise hand its failing calls to the next test.
    void TearDown() override { os_host = os_host_posix; }
    std::string Vault() const { return drive_ + "/.CorvaneVaultline"; }
    CopyOutcome Backup(const std::string &date, PruneRule prune = {},
                       const CopyProgressBlock &progress = {},
                       const std::atomic<bool> *cancel = nullptr) {
        return BackUpVaultFolder(Vault(), root_, date, prune, progress, cancel);
    }
    // Keeps the order of ListBackupFolders, so comparing the names also checks that the oldest
    // comes first.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (const BackupFolder &f : ListBackupFolders(root_))
            names.push_back(f.name);
        return names;
    }
    // Shows whatever lies in the root, including entries that do not count as backups.
    // directory_iterator gives no fixed order, hence the sort; it throws when the root does not
    // exist.
    std::vector<std::string> InRoot() const {
        std::vector<std::string> names;
        for (const auto &e : fsys::directory_iterator(root_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TempFolder t_;
    std::string drive_, root_, outside_;
};

TEST_F(BackupLayout, TheRootIsInTheChosenFolder) {
    backup::SpecialFolders folders{"/home/u/Documents", "/home/u/.local/share"};
    // Location 0 takes the first of the two special folders and 1 the second; the part below them
    // is the same.
    EXPECT_EQ(BackupRootFor(0, folders), "/home/u/Documents/CorvaneUSBENC/Backup");
    EXPECT_EQ(BackupRootFor(1, folders), "/home/u/.local/share/CorvaneUSBENC/Backup");
}

TEST_F(BackupLayout, PruningKeepsTheNewestAndOnlyWhenOn) {
    const char *dates[] = {"2027-01-05 10:00:01", "2027-01-05 10:00:02", "2027-01-05 10:00:03",
                           "2027-01-05 10:00:04", "2027-01-05 10:00:05", "2027-01-05 10:00:06"};
    for (const char *d : dates)
        ASSERT_TRUE(Backup(d).success) << d;
    // The second to the sixth date: five backups, the default number.
    std::vector<std::string> kept(dates + 1, dates + 6);
    EXPECT_EQ(Listed(), kept) << "the sixth with the defaults deletes the oldest";
    EXPECT_EQ(Snapshot(root_ + "/" + dates[5]), Snapshot(Vault())) << "a copy of the contents";

    // Pruning is off, so the number 5 in the rule has no effect and the seventh backup brings the
    // folders from five to six.
    ASSERT_TRUE(Backup("2027-01-05 10:00:07", {false, 5}).success);
    EXPECT_EQ(Listed().size(), 6u) << "with pruning off all are kept";
    // One backup can prune several: the eighth makes seven folders, and the five oldest go at once
    // to leave two.
    ASSERT_TRUE(Backup("2027-01-05 10:00:08", {true, 2}).success);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"2027-01-05 10:00:07", "2027-01-05 10:00:08"}));
    // A clock put back: the backup just made is older than the others by
    // name, and is kept anyway.
    ASSERT_TRUE(Backup("2027-01-04 09:00:00", {true, 1}).success);
    // Two newer names were there and the limit is 1, so both are deleted in favour of the backup
    // just made.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"2027-01-04 09:00:00"}));
}

TEST_F(BackupLayout, TwoBackupsInOneSecond) {
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    // The snapshot takes in the contents, so it would also show a second copy writing into the
    // first backup's folder.
    auto before = Snapshot(root_);
    CopyOutcome second = Backup("2027-01-05 10:00:00");
    EXPECT_FALSE(second.success);
    EXPECT_EQ(second.errorText, Tr("String_66"));
    EXPECT_EQ(Snapshot(root_), before);
}

TEST_F(BackupLayout, ACancelHalfWayLeavesNoFolder) {
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    auto before = Snapshot(root_);
    CancelHalfWay half;
    // The limit of 1 is what gives the test its point: if the cancelled copy counted as a new
    // backup, the earlier one would be pruned.
    CopyOutcome out = Backup("2027-01-05 10:00:01", {true, 1}, half.block(), &half.cancel);
    // A cancelled backup counts as a success that carries a text, unlike a cancelled restore,
    // which is a failure.
    EXPECT_TRUE(out.success);
    EXPECT_EQ(out.successText, Tr("String_65"));
    EXPECT_EQ(Snapshot(root_), before) << "no new folder, and nothing pruned";
}

// Writes fail once this many bytes went through.
long g_budget = -1;
ssize_t WriteUntilFull(int fd, const void *buf, size_t n) {
    // A write larger than what is left fails as a whole with "no space left", and the budget stays
    // as it is. A negative budget means no limit.
    if (g_budget >= 0 && static_cast<long>(n) > g_budget) {
        errno = ENOSPC;
        return -1;
    }
    if (g_budget >= 0)
        g_budget -= static_cast<long>(n);
    // Calls the real function through os_host_posix; going through os_host would call this
    // function again.
    return os_host_posix.write(fd, buf, n);
}

int MkdirRefused(const char *, mode_t) {
    // The caller sees an ordinary "permission denied", as from a folder without write access.
    errno = EACCES;
    return -1;
}

TEST_F(BackupLayout, AFailedBackupLeavesNothingAndPrunesNothing) {
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    auto before = Snapshot(root_);
    g_budget = 1024 * 1024;
    os_host.write = WriteUntilFull;
    CopyOutcome full = Backup("2027-01-05 10:00:01", {true, 1});
    // The real calls come back before anything is checked, so the snapshots and later backups are
    // not hit by the limit.
    os_host = os_host_posix;
    g_budget = -1;
    EXPECT_FALSE(full.success);
    EXPECT_EQ(full.errorText, Tr("String_81"));
    EXPECT_EQ(Snapshot(root_), before);

    os_host.mkdir = MkdirRefused; // an unwritable backup folder
    // Again with a limit of 1, so the old backup would be lost if pruning ran after a copy that
    // failed at its first step.
    CopyOutcome refused = Backup("2027-01-05 10:00:02", {true, 1});
    os_host = os_host_posix;
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.errorText, Tr("String_81"));
    EXPECT_EQ(Snapshot(root_), before);

    // With the vault folder gone there is nothing to copy. The tip is compared as a literal
    // because it is the same in every language, although the test runs in English.
    fsys::remove_all(Vault());
    CopyOutcome none = Backup("2027-01-05 10:00:03");
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.errorText, "未发现保险箱");
}

TEST_F(BackupLayout, TheDriveGoingAwayHalfWayLeavesNoFolder) {
    // A second large file makes sure that something is still unopened when the vault moves away.
    WriteText(Vault() + "/ab/second", std::string(2 * 1024 * 1024, 'y'));
    bool gone = false;
    CopyOutcome out = Backup("2027-01-05 10:00:00", {}, [&](uint64_t, uint64_t done) {
        // A file that is already open stays readable after the rename; the copy fails when it
        // opens the next one by its old path. gone keeps the rename from being repeated once it
        // has worked.
        if (done > 0 && !gone) // what is left of the vault cannot be opened any more
            gone = (rename(Vault().c_str(), (drive_ + "-away").c_str()) == 0);
    });
    // Without this check a rename that never happened would leave the test proving nothing about a
    // lost drive.
    ASSERT_TRUE(gone);
    EXPECT_FALSE(out.success);
    EXPECT_EQ(out.errorText, Tr("String_81"));
    EXPECT_TRUE(InRoot().empty()) << "no partial folder";
}

TEST_F(BackupLayout, EmptyFoldersOfTheVaultAreNotCopied) {
    // ff holds only another empty folder. The copy makes folders just for the files in them, so ab
    // appears in the backup and ff does not.
    fsys::create_directories(Vault() + "/ff/empty");
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    auto copy = Snapshot(root_ + "/2027-01-05 10:00:00");
    EXPECT_EQ(copy.count("ff"), 0u);
    EXPECT_EQ(copy.count("ab/object"), 1u);
}

TEST_F(BackupLayout, OnlyRealDateNamedFoldersAreBackups) {
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    ASSERT_TRUE(Backup("2027-01-05 10:00:01").success);
    // The link's name is a valid date. If links were followed, outside would be listed as the
    // oldest backup and be the first to be pruned.
    fsys::create_directory_symlink(outside_, root_ + "/2027-01-01 00:00:00");
    WriteText(root_ + "/2027-01-01 00:00:01", "a file");
    // In turn: no date at all, a date with something after it, a day that February does not have,
    // and a seconds field one digit short.
    for (const char *other :
         {"notes", "2027-01-01 00:00:02.incomplete", "2027-02-30 10:00:00", "2027-01-01 00:00:0"})
        fsys::create_directory(root_ + "/" + other);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"2027-01-05 10:00:00", "2027-01-05 10:00:01"}));
    std::vector<BackupFolder> listed = ListBackupFolders(root_);
    // 3 MiB for ab/object and 10 bytes for the text "root index"; folders add nothing.
    EXPECT_EQ(listed[0].size, 3u * 1024 * 1024 + 10) << "the files' bytes";

    // The expected listing is worked out from the one before: with a limit of 1 the two real
    // backups go, the new one comes, and the link, the file and the four other folders stay.
    auto others = InRoot();
    ASSERT_TRUE(Backup("2027-01-05 10:00:02", {true, 1}).success);
    std::erase(others, "2027-01-05 10:00:00");
    std::erase(others, "2027-01-05 10:00:01");
    others.push_back("2027-01-05 10:00:02");
    std::sort(others.begin(), others.end());
    EXPECT_EQ(InRoot(), others) << "only the backups were pruned";
    EXPECT_EQ(ReadText(outside_ + "/keep.txt"), "not a backup") << "the link's target intact";
}

// ---- restore ------------------------------------------------------------------

TEST_F(BackupLayout, RestoreReplacesTheVaultAndRefusesAFolderWithoutIndex) {
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    const std::string backupFolder = root_ + "/2027-01-05 10:00:00";
    auto backedUp = Snapshot(backupFolder);
    // This file is not in the backup. Copying the backup over the vault would leave it there, so
    // the comparison below tells a replacement from a merge.
    WriteText(Vault() + "/only-in-the-old-vault", "gone after the restore");
    // Counts how often the restore asks for the vault to be let go; released tells the caller
    // afterwards whether that happened.
    int releases = 0;
    bool released = false;
    CopyOutcome out = RestoreVaultFromFolder(
        backupFolder, drive_, [&] { ++releases; }, {}, nullptr, &released);
    ASSERT_TRUE(out.success) << out.errorText;
    EXPECT_EQ(Snapshot(Vault()), backedUp);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(released);
    // The drive's snapshot has the backup's entries plus one for the vault folder itself. A
    // leftover temporary or set-aside folder would raise the count.
    EXPECT_EQ(Snapshot(drive_).size(), backedUp.size() + 1) << "nothing beside the vault";

    WriteText(Vault() + "/newer", "kept");
    auto before = Snapshot(drive_);
    const std::string noIndex = root_ + "/2027-01-06 10:00:00";
    // A dated folder with data in it but no index file at its top, which is what the restore looks
    // for.
    fsys::create_directories(noIndex + "/ab");
    WriteText(noIndex + "/ab/object", "data without an index");
    // released is still true from the first restore, so finding it false below shows that the call
    // sets it even when it refuses.
    CopyOutcome refused = RestoreVaultFromFolder(
        noIndex, drive_, [&] { ++releases; }, {}, nullptr, &released);
    // The refusal comes before the release block is called, so an open vault can stay in use.
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.errorText, Tr(keys::kRestoreNoIndex));
    EXPECT_FALSE(released);
    EXPECT_EQ(releases, 1) << "the core keeps the vault";
    EXPECT_EQ(Snapshot(drive_), before);
}

TEST_F(BackupLayout, AFailedOrCancelledRestoreLeavesTheVaultAsItWas) {
    ASSERT_TRUE(Backup("2027-01-05 10:00:00").success);
    const std::string backupFolder = root_ + "/2027-01-05 10:00:00";
    // Makes the vault differ from the backup; otherwise a vault that was replaced by mistake would
    // look unchanged.
    WriteText(Vault() + "/index", "the vault now");
    auto before = Snapshot(drive_);

    // The limit is reached inside the 3 MiB file, when part of the backup is already written to
    // the drive. That part must be gone again as well, since the whole drive is compared.
    g_budget = 1024 * 1024;
    os_host.write = WriteUntilFull;
    CopyOutcome full = RestoreVaultFromFolder(backupFolder, drive_, {}, {}, nullptr);
    os_host = os_host_posix;
    g_budget = -1;
    EXPECT_FALSE(full.success);
    EXPECT_EQ(full.errorText, Tr("String_124"));
    EXPECT_EQ(Snapshot(drive_), before);

    // The same check for a cancel: it has its own tip, and nothing may be left on the drive.
    CancelHalfWay half;
    CopyOutcome cancelled =
        RestoreVaultFromFolder(backupFolder, drive_, {}, half.block(), &half.cancel);
    EXPECT_FALSE(cancelled.success) << "a cancelled restore is no success";
    EXPECT_EQ(cancelled.errorText, Tr(keys::kRestoreCancelled));
    EXPECT_EQ(Snapshot(drive_), before);
}

// ---- the manager's calls --------------------------------------------------------

class ManagerBackup : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseLanguage("en");
        // The tests read their results right after waitUntilIdle, so the callbacks must have been
        // delivered by then.
        manager_.setMainPoster(RunInline);
        drive_ = t_.path + "/drive";
        fsys::create_directories(drive_);
        // The tests change settings and files in the vault, so they work on a copy and leave the
        // fixture as it is.
        fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic", drive_,
                   fsys::copy_options::recursive);
        folders_ = {t_.path + "/Documents", t_.path + "/Data"};
        manager_.setBackupFolders(folders_);
        // Both callbacks share this value: the start sets it and the login combines its own result
        // with it. The login's callback reads *ok, so it relies on the start's callback having run
        // first.
        std::optional<bool> ok;
        manager_.startManagerWithDiskPath(drive_,
                                          [&](const XXDiskResultObjct &r) { ok = r.isSuccess(); });
        manager_.loginWithPassword("correct horse",
                                   [&](const XXDiskResultObjct &r) { ok = *ok && r.isSuccess(); });
        manager_.waitUntilIdle();
        // value_or(false) also fails the set-up when no callback came at all.
        ASSERT_TRUE(ok.value_or(false));
    }
    // Waits for the logout to finish, so no queued call is still using the vault when the manager
    // and the folder are destroyed.
    void TearDown() override {
        manager_.logOutComplate({});
        manager_.waitUntilIdle();
    }
    std::string Config(const char *key) {
        // The caller owns the returned string and has to free it. A null is turned into
        // "(absent)", so a missing key differs from one with an empty value.
        char *v = fs_config_get(key);
        std::string out = v ? v : "(absent)";
        free(v);
        return out;
    }
    test::TempFolder t_;
    std::string drive_;
    backup::SpecialFolders folders_;
    // Declared last and therefore destroyed first, while the paths and the temporary folder still
    // exist.
    XXDiskFileManager manager_;
};

TEST_F(ManagerBackup, SettingsKeepEveryOtherLine) {
    ASSERT_EQ(fs_config_set("language.type", "chinese"), 0);
    ASSERT_EQ(fs_config_set("other.thing", "kept"), 0);
    // Taken before the save, so that the check at the end compares with what the fixture really
    // holds.
    const std::string hint = Config("core.prompt");
    std::optional<BackupSettingsWritten> written;
    manager_.saveBackupSettings({1, false, 3, 0},
                                [&](const BackupSettingsWritten &w) { written = w; });
    std::optional<BackupSettings> read;
    // Queued behind the save without waiting in between, so it has to see the values just written.
    manager_.acquireBackupSettings([&](const BackupSettings &s) { read = s; });
    manager_.waitUntilIdle();
    ASSERT_TRUE(written && written->all());
    EXPECT_EQ(read->location, 1);
    EXPECT_FALSE(read->autoBackup);
    EXPECT_EQ(read->number, 3);
    // The settings are also read from the vault's configuration directly, which shows the stored
    // texts and not just that writing and reading agree with each other.
    EXPECT_EQ(Config("backup.location"), "appData");
    EXPECT_EQ(Config("auto.backup"), "no");
    EXPECT_EQ(Config("back.number"), "3");
    EXPECT_EQ(Config("fix.location"), "diskArea");
    // Saving must change its own four keys only; these belong to other parts of the program.
    EXPECT_EQ(Config("language.type"), "chinese");
    EXPECT_EQ(Config("other.thing"), "kept");
    EXPECT_EQ(Config("core.prompt"), hint);
}

TEST_F(ManagerBackup, BackUpListAndRestoreOnTheQueue) {
    std::optional<bool> saved;
    // Location 1 is saved first and the backup is queued behind it. The folder checked below shows
    // that the backup reads the settings when it runs.
    manager_.saveBackupSettings({1, true, 5, 0},
                                [&](const BackupSettingsWritten &w) { saved = w.all(); });
    uint64_t lastTotal = 0, lastDone = 0;
    int reports = 0;
    std::optional<std::string> result;
    manager_.backUpDiskDataProgressBlock(
        [&](uint64_t total, uint64_t done) {
            ++reports;
            lastTotal = total;
            lastDone = done;
        },
        [&](bool ok, const std::string &error, const std::string &text) {
            // The error and the text are both appended, so a result of exactly "ok " also proves
            // that both are empty; a cancelled backup would carry a text here.
            result = (ok ? "ok " : "fail ") + error + text;
        });
    std::vector<BackupFolder> listed;
    // Runs after the backup on the queue, so its list already holds the new folder.
    manager_.allBackUpFolders([&](const std::vector<BackupFolder> &f) { listed = f; });
    manager_.waitUntilIdle();
    ASSERT_TRUE(saved.value_or(false));
    ASSERT_EQ(result, "ok ");
    // More than one report means that there was progress during the copy, and the last one has to
    // reach the total.
    EXPECT_GT(reports, 1);
    EXPECT_EQ(lastDone, lastTotal);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(fsys::path(listed[0].path).parent_path(), t_.path + "/Data/CorvaneUSBENC/Backup")
        << "the location set is used";
    auto backedUp = Snapshot(listed[0].path);

    // Changed after the backup was made. The configuration is part of the vault, so the restore
    // has to undo this too.
    ASSERT_EQ(fs_config_set("language.type", "after the backup"), 0);
    // In the old vault only; it must be gone when the restored vault is compared with the backup.
    WriteText(drive_ + "/.CorvaneVaultline/stray", "only in the old vault");
    manager_.RestoreDiskDataWithSelectedPath(
        listed[0].path, {}, [&](bool ok, const std::string &error, const std::string &) {
            result = (ok ? "ok " : "fail ") + error;
        });
    manager_.waitUntilIdle();
    ASSERT_EQ(result, "ok ");
    // A restore takes the vault from under the manager, so it ends up neither mounted nor logged
    // in.
    EXPECT_FALSE(manager_.mountSucess()) << "the restored vault is read at the next login";
    EXPECT_FALSE(manager_.isLogin());
    EXPECT_EQ(Snapshot(drive_ + "/.CorvaneVaultline"), backedUp);

    std::optional<bool> ok;
    // The manager has to be started and logged in again before the configuration can be read. This
    // also shows that the password still opens the restored vault.
    manager_.startManagerWithDiskPath(drive_,
                                      [&](const XXDiskResultObjct &r) { ok = r.isSuccess(); });
    manager_.loginWithPassword("correct horse",
                               [&](const XXDiskResultObjct &r) { ok = *ok && r.isSuccess(); });
    manager_.waitUntilIdle();
    ASSERT_TRUE(ok.value_or(false));
    EXPECT_EQ(Config("language.type"), "(absent)") << "the backup's own settings came back";
    // Saved before the backup was made, so it is in the copy and comes back with it.
    EXPECT_EQ(Config("backup.location"), "appData");
}

} // namespace
} // namespace mac
