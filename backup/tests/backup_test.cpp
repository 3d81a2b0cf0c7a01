// Backup and restore on temporary folders: the decisions and the slot
// choice as tables, then the operations with failures injected into the
// host calls. The storage core is used directly, as a front end would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "backup/backup.h"
#include "backup/backup_slots.h"
#include "backup/format.h"
#include "backup/interrupted_swap.h"
#include "backup/leftovers.h"
#include "backup/restore.h"
#include "backup/vault_check.h"
#include "fs/fs.h"
#include "platform/os/host.h"
#include "platform/os/tests/file_snapshot.h"

using namespace backup;

namespace fsys = std::filesystem;

namespace {

// Settings kept in a map; it counts nothing written because it cannot write.
struct MapStore : SettingsReader {
    // A key missing from the map stands for a setting that was not written: Get then returns false
    // and leaves *v alone, which differs from a key stored with an odd value.
    std::map<std::string, std::string> values;
    bool Get(const std::string &k, std::string *v) override {
        auto it = values.find(k);
        if (it == values.end())
            return false;
        *v = it->second;
        return true;
    }
};

// The core mounted on drive with its writer lock, logged in: what a front
// end holds while it restores.
void MountAndLogIn(const std::string &drive, const char *password) {
    // The order matters: the lock and the login act on the drive just mounted. A failed ASSERT
    // returns from this helper only, so the calling test goes on and fails at its own checks.
    ASSERT_EQ(fs_mount(drive.c_str()), 0);
    ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), 0);
    ASSERT_GE(fs_login(password), 0);
}

// Copies the core's answer into a string and frees it, since the caller of fs_config_get owns the
// buffer. A key without a value becomes "(absent)", so a test can compare it like any other text;
// free accepts the null pointer.
std::string ConfigValue(const char *key) {
    char *v = fs_config_get(key);
    std::string out = v ? v : "(absent)";
    free(v);
    return out;
}

// Handed to RestoreVault and FormatVault as releaseCore. Unmounting gives up the core's writer
// lock, without which their own lock.Take would be refused. Tests on plain vaults pass it with
// nothing mounted.
void ReleaseCore() {
    fs_umount();
}

// Sets the access and modification times of path itself, not of a link's target. The modification
// time is what orders set-aside vaults in RecoverInterruptedSwap. Call it after the folder is
// filled, because adding an entry to a folder updates that time again.
void SetAge(const std::string &path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Host writes fail with ENOSPC once this many bytes were written.
long g_writeBudget = -1;
// Stands in for os_host.write. A piece larger than what is left is refused whole, with no short
// write, and the budget stays as it was: with 10 bytes left, a write of 4 passes and leaves 6,
// then a write of 8 fails with ENOSPC. A negative budget means no limit.
ssize_t WriteUntilFull(int fd, const void *buf, size_t n) {
    if (g_writeBudget >= 0 && static_cast<long>(n) > g_writeBudget) {
        errno = ENOSPC;
        return -1;
    }
    if (g_writeBudget >= 0)
        g_writeBudget -= static_cast<long>(n);
    return os_host_posix.write(fd, buf, n);
}

// Installed as os_host.rename_noreplace, it makes each rename fail, so an operation stops at its
// first attempt to move the vault out of its place.
int RenameRefused(const char *, const char *) {
    errno = EACCES;
    return -1;
}

// rmdir refuses every folder whose name ends so.
const char *g_refusedEnding = "";
// Comparing the end of the path lets a test name a folder without its temporary root. The folder
// itself is held back, while folders inside it, whose paths end differently, can still go. The
// size check comes first because the subtraction would wrap around for a path shorter than the
// ending.
int RmdirRefusedForEnding(const char *path) {
    std::string_view p(path), end(g_refusedEnding);
    if (p.size() >= end.size() && p.substr(p.size() - end.size()) == end) {
        errno = EACCES;
        return -1;
    }
    return os_host_posix.rmdir(path);
}

// The names directly in folder, sorted.
std::vector<std::string> NamesIn(const std::string &folder) {
    // A directory iterator gives entries in no set order, so the names are sorted before a test
    // compares them with a list. Names starting with a dot are included, and sort before those
    // starting with a letter.
    std::vector<std::string> names;
    for (const auto &e : fsys::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The three things that can carry a leftover's name. Only a real folder may be taken for one; a
// file or a link of the same name has to stay.
enum class Made { Folder, File, Link };

// Makes name in folder as kind; a folder holds a file and a link to
// outside, which a removal must not follow.
void Make(const std::string &folder, const std::string &name, Made kind,
          const std::string &outside) {
    std::string path = folder + "/" + name;
    switch (kind) {
    case Made::Folder:
        // The inner folder copies the layout of a slot, and its index holds the name the folder
        // was made under. After a rename that text still tells where the content came from:
        // Backup_1 then reads "Backup_1.replaced".
        fsys::create_directories(path + "/.CorvaneVaultline");
        WriteText(path + "/.CorvaneVaultline/index", name);
        fsys::create_directory_symlink(outside, path + "/.CorvaneVaultline/out");
        break;
    case Made::File:
        WriteText(path, name);
        break;
    case Made::Link:
        fsys::create_directory_symlink(outside, path);
        break;
    }
}

// Asks to cancel once the first piece went through.
struct CancelAfterFirstPiece : CopyProgress {
    // Progress and cancel flag live in one object: a test passes the object as the progress and
    // the address of this flag as the cancel argument, so the copy's own progress report triggers
    // the cancel.
    std::atomic<bool> cancel{false};
    // A report of zero bytes does not cancel, so the copy is stopped with something already
    // written, and there is a partial folder to clean up.
    void Bytes(uint64_t done, uint64_t) override {
        if (done > 0)
            cancel = true;
    }
};

// Gives each test its own temporary tree: a drive, a place for backups and a folder outside both
// that links point to. The backup folder is named but not created, so that a first backup has to
// make it; tests that put entries there beforehand create it themselves. The host call table is
// global, so a test may swap functions in it and TearDown puts the real ones back.
class Folders : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/backup-test-XXXXXX";
        // mkdtemp writes the final name into the template, which is why tmpl is a writable array
        // and not a string literal. The result points into that array and is copied into root_
        // before the array goes.
        root_ = mkdtemp(tmpl);
        drive_ = root_ + "/drive";
        base_ = root_ + "/Documents/CorvaneVaultline";
        outside_ = root_ + "/outside";
        fsys::create_directories(drive_);
        fsys::create_directories(outside_);
        WriteText(outside_ + "/secret.txt", "not the vault's");
    }
    void TearDown() override {
        // The real host calls come back first, since an injected failure would otherwise reach
        // into the clean-up and the next test. The core is unmounted before its folder is deleted.
        // TearDown also runs after a failed ASSERT, so a test need not undo these on each way out.
        os_host = os_host_posix;
        g_writeBudget = -1;
        fs_umount();
        fsys::remove_all(root_);
    }
    std::string Vault() const { return drive_ + "/.CorvaneVaultline"; }
    // A vault folder of plain files, enough for the copies.
    void MakePlainVault(const std::string &marker) {
        fsys::create_directories(Vault() + "/ab");
        WriteText(Vault() + "/index", marker);
        // At 3 MiB the object is larger than the write and read budgets the tests set (1 or 2
        // MiB), so those failures strike in the middle of this file.
        WriteText(Vault() + "/ab/object", std::string(3 * 1024 * 1024, 'x'));
    }
    void CopyFixtureVault() {
        // A vault the core can really mount and open with "correct horse". Tests that mount or log
        // in need this one; MakePlainVault's files only have to be copied and compared.
        fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic/.CorvaneVaultline", Vault(),
                   fsys::copy_options::recursive);
    }
    std::string root_, drive_, base_, outside_;
    CopyProgress quiet_;
};

} // namespace

// ---- decisions and the slot choice ------------------------------------------

TEST(BackupDecision, AutoBackupAndBackNumber) {
    const char *kAbsent = nullptr;
    // With "yes", the number decides: "1" and "100" back up, while "0", "-3", "abc", " 5" and a
    // missing number do not. With any other value in the table, or none, the number is ignored and
    // the backup goes ahead.
    struct {
        const char *autoBackup, *backNumber;
        bool backsUp;
    } cases[] = {
        {kAbsent, kAbsent, true}, {kAbsent, "0", true},   {kAbsent, "abc", true},
        {kAbsent, "-3", true},    {kAbsent, "100", true}, {"yes", kAbsent, false},
        {"yes", "0", false},      {"yes", "abc", false},  {"yes", "-3", false},
        {"yes", "100", true},     {"yes", "1", true},     {"yes", " 5", false},
        {"no", kAbsent, true},    {"no", "0", true},      {"no", "abc", true},
        {"YES", "0", true}, // only "yes" turns retention on
    };
    for (const auto &c : cases) {
        MapStore s;
        // A null entry leaves the key out of the map, so the code under test sees a missing
        // setting and not some text standing for one.
        if (c.autoBackup)
            s.values["auto.backup"] = c.autoBackup;
        if (c.backNumber)
            s.values["back.number"] = c.backNumber;
        EXPECT_EQ(ShouldBackUp(s), c.backsUp) << (c.autoBackup ? c.autoBackup : "(absent)") << " / "
                                              << (c.backNumber ? c.backNumber : "(absent)");
    }
}

TEST(BackupDecision, LocationPicksTheFolder) {
    SpecialFolders folders{"/home/u/Documents", "/home/u/.local/share"};
    // Only appData, in either letter case, selects the second folder. Any other value falls back
    // to the documents folder, so a path written into the setting, such as "/tmp/elsewhere", is
    // not used as a destination.
    struct {
        const char *location;
        const char *base;
    } cases[] = {
        {nullptr, "/home/u/Documents/CorvaneVaultline"},
        {"document", "/home/u/Documents/CorvaneVaultline"},
        {"appData", "/home/u/.local/share/CorvaneVaultline"},
        {"APPDATA", "/home/u/.local/share/CorvaneVaultline"},
        {"/tmp/elsewhere", "/home/u/Documents/CorvaneVaultline"},
    };
    for (const auto &c : cases) {
        MapStore s;
        if (c.location)
            s.values["backup.location"] = c.location;
        EXPECT_EQ(BackupBaseFolder(s, folders), c.base) << (c.location ? c.location : "absent");
    }
}

TEST(BackupSlots, OnlyBackupAndANumberIsASlotName) {
    // A slot name has exactly one spelling for each number: no leading zero, sign or trailing
    // text. That keeps "Backup_01" from being counted as a second slot 1. A number too large for
    // an int gives -1 too, instead of wrapping round to some other slot.
    struct {
        const char *name;
        int number;
    } cases[] = {
        {"Backup_0", 0},
        {"Backup_7", 7},
        {"Backup_42", 42},
        {"Backup_", -1},
        {"Backup_01", -1},
        {"Backup_x", -1},
        {"Backup_1a", -1},
        {"backup_1", -1},
        {"Backup_-1", -1},
        {"Backup_1.incomplete", -1},
        {"Backup_99999999999", -1},
        {"Other", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseSlotName(c.name), c.number) << c.name;
}

TEST(BackupSlots, ChoiceOfTheTargetSlot) {
    // Slots as number:age pairs (older is smaller).
    using Slots = std::vector<BackupSlot>;
    // Builds slots from number and time alone. The paths have no base folder, because the choice
    // is made from the list and does not look at the disk.
    auto slots = [](std::initializer_list<std::pair<int, int64_t>> list) {
        Slots out;
        for (auto [n, t] : list)
            out.push_back({n, "Backup_" + std::to_string(n), t});
        return out;
    };
    // With retention off, the lowest free number is taken: 0 and 2 present give 1. With a limit of
    // 3, only numbers 0 to 2 are candidates: a gap is filled first, otherwise the oldest of them
    // is replaced. Slot 3 with time 1 is the oldest of all in one case, yet slot 0 with time 20 is
    // chosen, because 3 lies outside the limit. A limit of 0 gives -1, no slot.
    struct {
        const char *what;
        Slots present;
        BackupRetention retention;
        int number;
        bool replaces;
    } cases[] = {
        {"off, none yet", slots({}), {false, 0}, 0, false},
        {"off, the next number", slots({{0, 10}, {1, 20}, {2, 30}}), {false, 0}, 3, false},
        {"off, a gap filled first", slots({{0, 10}, {2, 30}}), {false, 0}, 1, false},
        {"off, the count does not matter", slots({{0, 10}}), {false, 1}, 1, false},
        {"limit 3 full: the oldest", slots({{0, 20}, {1, 10}, {2, 30}}), {true, 3}, 1, true},
        {"limit 3 full, oldest last", slots({{0, 20}, {1, 25}, {2, 5}}), {true, 3}, 2, true},
        {"limit 3, a gap", slots({{0, 20}, {2, 30}}), {true, 3}, 1, false},
        {"limit 3, slots above it kept",
         slots({{0, 20}, {1, 30}, {2, 40}, {3, 1}}),
         {true, 3},
         0,
         true},
        {"limit 1", slots({{0, 50}}), {true, 1}, 0, true},
        {"limit 0: nothing", slots({}), {true, 0}, -1, false},
    };
    for (const auto &c : cases) {
        SlotChoice choice = ChooseBackupSlot(c.present, c.retention);
        EXPECT_EQ(choice.number, c.number) << c.what;
        EXPECT_EQ(choice.replaces, c.replaces) << c.what;
    }
}

TEST_F(Folders, ListingKeepsOnlyRealSlotFolders) {
    fsys::create_directories(base_);
    for (const char *d : {"Backup_0", "Backup_2", "Backup_x", "Backup_01", "Backup_5.incomplete"})
        fsys::create_directory(base_ + "/" + d);
    // Both names are valid slot names, so only the kind of entry can rule them out: one is a file,
    // the other a link to a folder.
    WriteText(base_ + "/Backup_3", "a file");
    fsys::create_directory_symlink(outside_, base_ + "/Backup_4");
    // Checks that a slot's creation time is read from the folder's own modification time. It also
    // shows that the list is ordered by number: slot 2 is older than slot 0 but comes second.
    SetAge(base_ + "/Backup_2", 1000);
    std::vector<BackupSlot> slots = ListBackupSlots(base_);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0].number, 0);
    EXPECT_EQ(slots[1].number, 2);
    EXPECT_EQ(slots[1].path, base_ + "/Backup_2");
    EXPECT_EQ(slots[1].created, 1000);
    // A backup folder that does not exist yet is an empty list, not an error; that is the state
    // before the first backup.
    EXPECT_TRUE(ListBackupSlots(root_ + "/none").empty());
}

// ---- backup ----------------------------------------------------------------

TEST_F(Folders, BackupMakesSlotsAndRetentionReplacesTheOldest) {
    MakePlainVault("first");
    // The first value turns the limit on or off, the second is the number of slots kept. With it
    // off, three runs make Backup_0, Backup_1 and Backup_2.
    BackupRetention off{false, 0};
    FolderOutcome a = RunBackup(Vault(), base_, off, quiet_);
    ASSERT_EQ(a.kind, FolderOutcome::Done);
    EXPECT_EQ(a.result, base_ + "/Backup_0");
    EXPECT_EQ(Snapshot(base_ + "/Backup_0/.CorvaneVaultline"), Snapshot(Vault()));
    ASSERT_EQ(RunBackup(Vault(), base_, off, quiet_).kind, FolderOutcome::Done);
    ASSERT_EQ(RunBackup(Vault(), base_, off, quiet_).kind, FolderOutcome::Done);
    // The three backups may have been made within the same second, so their ages are set by hand.
    // Otherwise which slot is the oldest would be left to chance.
    SetAge(base_ + "/Backup_0", 3000);
    SetAge(base_ + "/Backup_1", 1000); // the oldest
    SetAge(base_ + "/Backup_2", 2000);

    // New content in the vault tells the fourth copy from the first three: only the replaced slot
    // may read "second".
    WriteText(Vault() + "/index", "second");
    FolderOutcome d = RunBackup(Vault(), base_, {true, 3}, quiet_);
    ASSERT_EQ(d.kind, FolderOutcome::Done);
    EXPECT_EQ(d.result, base_ + "/Backup_1");
    EXPECT_EQ(ReadText(base_ + "/Backup_1/.CorvaneVaultline/index"), "second");
    EXPECT_EQ(ReadText(base_ + "/Backup_0/.CorvaneVaultline/index"), "first");
    EXPECT_EQ(ReadText(base_ + "/Backup_2/.CorvaneVaultline/index"), "first");
    std::vector<std::string> names;
    for (const auto &e : fsys::directory_iterator(base_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Backup_0", "Backup_1", "Backup_2"}))
        << "nothing beside the slots";

    // A limit of 0 leaves no slot to write to. The outcome is Nothing rather than Failed, and the
    // three slots already there stay.
    FolderOutcome none = RunBackup(Vault(), base_, {true, 0}, quiet_);
    EXPECT_EQ(none.kind, FolderOutcome::Nothing);
    EXPECT_EQ(ListBackupSlots(base_).size(), 3u);
}

TEST_F(Folders, AFailedOrCancelledBackupLeavesNoSlotAndKeepsTheOldest) {
    MakePlainVault("old");
    // Three runs under a limit of 3 fill slots 0 to 2 without replacing one, so the next run has
    // to replace.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RunBackup(Vault(), base_, {true, 3}, quiet_).kind, FolderOutcome::Done);
    SetAge(base_ + "/Backup_0", 1000); // the one a fourth backup replaces
    auto before = Snapshot(base_);
    WriteText(Vault() + "/index", "new");

    // The vault's object alone is 3 MiB, so a budget of 2 MiB runs out after the copy has begun
    // and before the old slot may be touched.
    g_writeBudget = 2 * 1024 * 1024; // the drive fills half-way through the object
    os_host.write = WriteUntilFull;
    FolderOutcome failed = RunBackup(Vault(), base_, {true, 3}, quiet_);
    EXPECT_EQ(failed.kind, FolderOutcome::Failed);
    EXPECT_EQ(failed.error, ENOSPC);
    EXPECT_EQ(Snapshot(base_), before) << "no slot made, none replaced, nothing left beside";
    // The real write has to be back before the next run, or the copy would fail with ENOSPC where
    // a cancel is expected.
    os_host = os_host_posix;

    CancelAfterFirstPiece cancelling;
    FolderOutcome cancelled = RunBackup(Vault(), base_, {true, 3}, cancelling, &cancelling.cancel);
    EXPECT_EQ(cancelled.kind, FolderOutcome::Cancelled);
    EXPECT_EQ(Snapshot(base_), before);
}

TEST_F(Folders, LinksInTheVaultAreNotFollowedByBackup) {
    MakePlainVault("linked");
    fsys::create_symlink(outside_ + "/secret.txt", Vault() + "/ab/file-link");
    fsys::create_directory_symlink(outside_, Vault() + "/dir-link");
    FolderOutcome out = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(out.kind, FolderOutcome::Done);
    auto copy = Snapshot(out.result + "/.CorvaneVaultline");
    // Links are left out of the copy altogether, neither copied as links nor followed. The third
    // key would appear if the linked folder's content had been copied in.
    EXPECT_EQ(copy.count("ab/file-link"), 0u);
    EXPECT_EQ(copy.count("dir-link"), 0u);
    EXPECT_EQ(copy.count("dir-link/secret.txt"), 0u);
    EXPECT_EQ(copy.at("index"), "linked");
}

// ---- restore ---------------------------------------------------------------

TEST_F(Folders, RestorePutsTheBackupInPlaceAndTheNextMountReadsIt) {
    CopyFixtureVault();
    MountAndLogIn(drive_, "correct horse");
    // Stored in the vault before the backup, this value marks the backed-up state. The later
    // change to "chinese" gives the restore something to undo.
    ASSERT_EQ(fs_config_set("language.type", "english"), 0);
    FolderOutcome backup = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(backup.kind, FolderOutcome::Done);
    auto backedUp = Snapshot(Vault());
    ASSERT_EQ(fs_config_set("language.type", "chinese"), 0);
    // Guards the test itself: if the change did not show in a snapshot, the equality after the
    // restore would prove nothing.
    ASSERT_NE(Snapshot(Vault()), backedUp);

    // The first argument is the vault folder inside the slot, not the slot. The core is still
    // mounted and locked here; RestoreVault calls ReleaseCore after the copy is complete and then
    // takes the lock itself.
    FolderOutcome out = RestoreVault(BackupCopyIn(backup.result), drive_, ReleaseCore, quiet_);
    ASSERT_EQ(out.kind, FolderOutcome::Done);
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_EQ(Snapshot(Vault()), backedUp);
    // The drive's snapshot holds the vault's entries plus one for the vault folder itself. A
    // staging or set-aside folder left on the drive would raise the count.
    EXPECT_EQ(Snapshot(drive_).size(), Snapshot(Vault()).size() + 1) << "only the vault folder";
    EXPECT_LT(fs_config_set("language.type", "x"), 0) << "the core was unmounted";

    // A fresh mount has to read the folder now in place, so the setting returns to the value it
    // had when the backup was made.
    MountAndLogIn(drive_, "correct horse");
    EXPECT_EQ(ConfigValue("language.type"), "english");
}

TEST_F(Folders, AFailedOrCancelledRestoreLeavesTheVaultAsItWas) {
    CopyFixtureVault();
    FolderOutcome backup = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(backup.kind, FolderOutcome::Done);
    std::string copy = backup.result + "/.CorvaneVaultline";
    // The padding goes into the backup only, so the copy is long enough to be cut in the middle
    // while the vault on the drive stays the plain fixture.
    WriteText(copy + "/padding", std::string(3 * 1024 * 1024, 'p')); // more than one piece
    ASSERT_EQ(fs_mount(drive_.c_str()), 0);
    ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), 0);
    // Taken after the mount and the lock, so that anything those write is already part of the
    // state each failed restore has to return to.
    auto before = Snapshot(drive_);

    // The copy fails in the restore's first step, before releaseCore is called. The core therefore
    // stays mounted and locked through this run and through the cancelled one after it.
    g_writeBudget = 1024 * 1024; // a full drive half-way
    os_host.write = WriteUntilFull;
    FolderOutcome full = RestoreVault(copy, drive_, ReleaseCore, quiet_);
    EXPECT_EQ(full.kind, FolderOutcome::Failed);
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(Snapshot(drive_), before) << "byte for byte, no staging folder left";
    os_host = os_host_posix;

    CancelAfterFirstPiece cancelling;
    FolderOutcome cancelled =
        RestoreVault(copy, drive_, ReleaseCore, cancelling, &cancelling.cancel);
    EXPECT_EQ(cancelled.kind, FolderOutcome::Cancelled);
    EXPECT_EQ(Snapshot(drive_), before);

    // This time the copy completes, ReleaseCore runs and the restore holds the lock when the first
    // rename is refused. It then deletes its staging folder and returns, with the vault not moved.
    os_host.rename_noreplace = RenameRefused;
    FolderOutcome refused = RestoreVault(copy, drive_, ReleaseCore, quiet_);
    EXPECT_EQ(refused.kind, FolderOutcome::Failed);
    os_host = os_host_posix;
    EXPECT_EQ(Snapshot(drive_), before) << "a swap refused changes nothing either";
    // The refused restore had unmounted the core, so it is mounted again here. That works only if
    // the restore gave the writer lock back on its way out.
    MountAndLogIn(drive_, "correct horse");
}

TEST_F(Folders, RestoreDoesNotFollowLinksInTheBackup) {
    MakePlainVault("current");
    fsys::create_directories(base_ + "/Backup_0/.CorvaneVaultline");
    WriteText(base_ + "/Backup_0/.CorvaneVaultline/index", "backed up");
    fsys::create_directory_symlink(outside_, base_ + "/Backup_0/.CorvaneVaultline/planted");
    FolderOutcome out =
        RestoreVault(base_ + "/Backup_0/.CorvaneVaultline", drive_, ReleaseCore, quiet_);
    ASSERT_EQ(out.kind, FolderOutcome::Done);
    // The vault is replaced, not merged: the earlier "ab/object" is gone along with the old index.
    // The planted link is not carried over either, so one file is all that remains.
    EXPECT_EQ(Snapshot(Vault()), (std::map<std::string, std::string>{{"index", "backed up"}}));
}

// The tool's read-back: a copy the check refuses replaces nothing.
TEST_F(Folders, ACopyTheCheckRefusesReplacesNothing) {
    MakePlainVault("kept");
    // With a limit of 1, the next backup has to replace the only slot there is, which makes a lost
    // slot visible if the check came too late.
    ASSERT_EQ(RunBackup(Vault(), base_, {true, 1}, quiet_).kind, FolderOutcome::Done);
    WriteText(Vault() + "/index", "newer");
    auto slotsBefore = Snapshot(base_);
    auto driveBefore = Snapshot(drive_);
    int looks = 0;
    // Called with the source and the finished copy while the copy still has its temporary name.
    // RestoreVault reports errno as the outcome's error, so a check that refuses has to set errno
    // before it returns a negative value.
    CopyCheck refuse = [&](const std::string &original, const std::string &copy) {
        ++looks;
        EXPECT_EQ(Snapshot(copy), Snapshot(original)) << "the check sees the complete copy";
        errno = EIO;
        return -1;
    };
    FolderOutcome backup = RunBackup(Vault(), base_, {true, 1}, quiet_, nullptr, refuse);
    EXPECT_EQ(backup.kind, FolderOutcome::Failed);
    EXPECT_EQ(backup.error, EIO);
    EXPECT_EQ(Snapshot(base_), slotsBefore) << "the one slot kept is not replaced";

    // Without releaseCore and with no core mounted, nothing is locked here. The check fails before
    // the restore reaches its locking step.
    FolderOutcome restore =
        RestoreVault(BackupCopyIn(base_ + "/Backup_0"), drive_, nullptr, quiet_, nullptr, refuse);
    EXPECT_EQ(restore.kind, FolderOutcome::Failed);
    EXPECT_EQ(Snapshot(drive_), driveBefore) << "no staging folder left, the vault as it was";
    // One look for the backup and one for the restore: each operation consults the check a single
    // time.
    EXPECT_EQ(looks, 2);
}

// Without releaseCore the caller's core keeps the vault's writer lock through
// the swap (the tool); the restore takes no lock of its own, which would be
// refused while the core holds it.
TEST_F(Folders, ACallerHoldingTheLockKeepsItThroughTheSwap) {
    CopyFixtureVault();
    // Made before "chinese" is stored, so this copy has no value for language.type. That absence
    // is what identifies the restored vault at the end.
    FolderOutcome backup = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(backup.kind, FolderOutcome::Done);
    MountAndLogIn(drive_, "correct horse");
    ASSERT_EQ(fs_config_set("language.type", "chinese"), 0);
    // With no releaseCore, the restore opens the vault's lock but releases it without calling
    // Take, then renames as usual. Had it called Take, the core's own lock would have refused it.
    FolderOutcome out = RestoreVault(BackupCopyIn(backup.result), drive_, nullptr, quiet_);
    EXPECT_EQ(out.kind, FolderOutcome::Done) << strerror(out.error);
    // The core is still mounted on the folder that was set aside and deleted. It has to be
    // unmounted before the same path can be mounted again and show the restored vault.
    fs_umount();
    MountAndLogIn(drive_, "correct horse");
    EXPECT_EQ(ConfigValue("language.type"), "(absent)");
}

// ---- leftovers of earlier operations ------------------------------------------

// The next backup removes the folders an earlier one left beside the slots,
// only those, without following links; a slot set aside by a backup cut off
// before its second rename is put back and counts again.
TEST_F(Folders, TheNextBackupRemovesOnlyItsOwnLeftovers) {
    MakePlainVault("new");
    struct Entry {
        const char *name;
        Made kind;
        bool removed;
    };
    // The numbered names test the parser: "-2" is a number a taken name gets, "-1" and "-02" are
    // not. Backup_6 is a link, so its name is taken and the replaced copy cannot move back, yet it
    // is no real slot either, so the copy is not deleted.
    const Entry entries[] = {
        {"Backup_0", Made::Folder, false},
        {"Backup_0.replaced", Made::Folder, true},
        {"Backup_0.replaced-2", Made::Folder, true},
        {"Backup_0.replaced-1", Made::Folder, false}, // not a number a taken name gets
        {"Backup_0.replaced-02", Made::Folder, false},
        {"Backup_0.replacedx", Made::Folder, false},
        {"Backup_3.incomplete", Made::Folder, true},
        {"Backup_x.incomplete", Made::Folder, false},
        {"Backup_01.incomplete", Made::Folder, false},
        {"notes.incomplete", Made::Folder, false},
        {"Backup_4.incomplete", Made::File, false},
        {"Backup_5.incomplete", Made::Link, false},
        {"Backup_6", Made::Link, false}, // not a slot: its replaced copy is not a leftover
        {"Backup_6.replaced", Made::Folder, false},
    };
    fsys::create_directories(base_);
    // Backup_1.replaced has no slot beside it and is renamed to Backup_1. With 0 and 1 then in
    // use, the lowest free number for the new backup is 2.
    std::vector<std::string> expected = {"Backup_1", "Backup_2"}; // put back, then the new one
    for (const Entry &e : entries) {
        Make(base_, e.name, e.kind, outside_);
        if (!e.removed)
            expected.push_back(e.name);
    }
    // Kept out of the table because it is neither deleted nor left under its own name: it comes
    // back as Backup_1, which is already in the expected list.
    Make(base_, "Backup_1.replaced", Made::Folder, outside_); // its slot is missing
    std::sort(expected.begin(), expected.end());
    auto outsideBefore = Snapshot(outside_);

    FolderOutcome out = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(out.kind, FolderOutcome::Done);
    EXPECT_EQ(out.result, base_ + "/Backup_2") << "the slot put back is taken";
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_EQ(NamesIn(base_), expected);
    // The index still holds the name the folder was made under, which shows that the replaced copy
    // itself was moved into place and not a new backup written there.
    EXPECT_EQ(ReadText(base_ + "/Backup_1/.CorvaneVaultline/index"), "Backup_1.replaced");
    EXPECT_EQ(Snapshot(outside_), outsideBefore) << "a link inside a leftover was followed";
}

// A leftover that cannot be deleted is named and the backup still counts;
// the next backup deletes it.
TEST_F(Folders, ALeftoverThatCannotBeDeletedIsNamedAndTriedAgain) {
    MakePlainVault("new");
    fsys::create_directories(base_);
    Make(base_, "Backup_7.incomplete", Made::Folder, outside_);
    // Only the removal of the leftover folder itself fails; the backup does its own work normally.
    // The outcome must stay Done, with the path listed in leftovers.
    g_refusedEnding = "Backup_7.incomplete";
    os_host.rmdir = RmdirRefusedForEnding;
    FolderOutcome first = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(first.kind, FolderOutcome::Done);
    EXPECT_EQ(first.leftovers, std::vector<std::string>{base_ + "/Backup_7.incomplete"});
    os_host = os_host_posix;

    // Nothing has to remember the failure between the two runs: the second finds the folder again
    // by its name and deletes it. The new slots are 0 and 1, so the unfinished Backup_7 did not
    // influence the numbering.
    FolderOutcome second = RunBackup(Vault(), base_, {false, 0}, quiet_);
    ASSERT_EQ(second.kind, FolderOutcome::Done);
    EXPECT_TRUE(second.leftovers.empty());
    EXPECT_EQ(NamesIn(base_), (std::vector<std::string>{"Backup_0", "Backup_1"}));
}

// Beside the vault folder: the names restore and format leave, and the
// ones that stay while the vault folder is missing (a restore cut off
// between its renames left the vault in them).
TEST_F(Folders, DriveLeftoversAreOnlyOursAndNeverTheOnlyVault) {
    struct Entry {
        const char *name;
        Made kind;
        bool withVault;    // a leftover while the vault folder is there
        bool withoutVault; // and while it is missing
    };
    // Erasing folders count in both states, since a format had already given them up. The previous
    // and restoring ones count only beside a vault, because without it they may be the only copy.
    // A restoring folder with a number is not a name a restore makes.
    const Entry entries[] = {
        {".CorvaneVaultline.erasing", Made::Folder, true, true},
        {".CorvaneVaultline.erasing-3", Made::Folder, true, true},
        {".CorvaneVaultline.previous", Made::Folder, true, false},
        {".CorvaneVaultline.previous-2", Made::Folder, true, false},
        {".CorvaneVaultline.restoring", Made::Folder, true, false},
        {".CorvaneVaultline.restoring-2", Made::Folder, false, false}, // never numbered
        {".CorvaneVaultline.old", Made::Folder, false, false},
        {"CorvaneVaultline.previous", Made::Folder, false, false},
        {".CorvaneVaultline.erasing-4", Made::File, false, false},
        {".CorvaneVaultline.previous-5", Made::Link, false, false},
    };
    for (const Entry &e : entries)
        Make(drive_, e.name, e.kind, outside_);
    // The entries are made once for both rounds, because FindDriveLeftovers only looks. The second
    // round removes the vault folder, and the same names are judged anew.
    for (bool vault : {true, false}) {
        SCOPED_TRACE(vault ? "with the vault" : "without the vault");
        if (vault)
            MakePlainVault("current");
        else
            fsys::remove_all(Vault());
        std::vector<std::string> expected;
        for (const Entry &e : entries)
            if (vault ? e.withVault : e.withoutVault)
                expected.push_back(drive_ + "/" + e.name);
        std::vector<std::string> found = FindDriveLeftovers(drive_);
        // The host lists a folder in no set order, so both lists are sorted before they are
        // compared.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

// A restore removes what an earlier restore or format left, with the old
// vault, and nothing else.
TEST_F(Folders, RestoreRemovesEarlierLeftoversBesideTheVault) {
    MakePlainVault("current");
    fsys::create_directories(base_ + "/Backup_0/.CorvaneVaultline");
    WriteText(base_ + "/Backup_0/.CorvaneVaultline/index", "backed up");
    Make(drive_, ".CorvaneVaultline.erasing", Made::Folder, outside_);
    // A numbered set-aside vault from an earlier restore. The restore under test sets the current
    // vault aside as well, and the search it makes after the swap finds both. The ".old" folder
    // has a suffix no operation makes, so it stays.
    Make(drive_, ".CorvaneVaultline.previous-2", Made::Folder, outside_);
    Make(drive_, ".CorvaneVaultline.old", Made::Folder, outside_);
    auto outsideBefore = Snapshot(outside_);
    FolderOutcome out =
        RestoreVault(base_ + "/Backup_0/.CorvaneVaultline", drive_, ReleaseCore, quiet_);
    ASSERT_EQ(out.kind, FolderOutcome::Done);
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_EQ(NamesIn(drive_),
              (std::vector<std::string>{".CorvaneVaultline", ".CorvaneVaultline.old"}));
    EXPECT_EQ(ReadText(Vault() + "/index"), "backed up");
    EXPECT_EQ(Snapshot(outside_), outsideBefore);
}

// ---- a look inside a copy --------------------------------------------------

namespace {

// Changes one bit in the middle of the file. The size stays the same, so only a check of the
// content can notice it. The write position is set again because reading the byte moved past it.
void FlipByteIn(const std::string &path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(fsys::file_size(path) / 2));
    char c = 0;
    f.get(c);
    f.seekp(static_cast<std::streamoff>(fsys::file_size(path) / 2));
    f.put(static_cast<char>(c ^ 0x40));
}

// The largest object file of a vault folder: a file's stored data.
std::string LargestObject(const std::string &vault) {
    // Files directly in the vault folder, the root index among them, are skipped. Damage then
    // falls on stored data and the vault still opens, which is what the "one flipped byte" case
    // needs. The result is empty when there is no file in a subfolder.
    std::string best;
    for (const auto &e : fsys::recursive_directory_iterator(vault))
        if (e.is_regular_file() && e.path().parent_path() != fsys::path(vault) &&
            (best.empty() || e.file_size() > fsys::file_size(best)))
            best = e.path().string();
    return best;
}

} // namespace

TEST_F(Folders, CheckVaultFolderOpensChecksAndNamesTheVault) {
    const std::string fixtures = VAULT_FIXTURE_DIR;
    fsys::copy(fixtures + "/vault-basic", root_ + "/basic", fsys::copy_options::recursive);
    // Only the vault's content, in a folder that does not have the vault's usual name.
    fsys::copy(fixtures + "/vault-basic/.CorvaneVaultline", root_ + "/bare-copy",
               fsys::copy_options::recursive);
    fsys::copy(fixtures + "/vault-basic", root_ + "/damaged", fsys::copy_options::recursive);
    FlipByteIn(LargestObject(root_ + "/damaged/.CorvaneVaultline"));
    fsys::copy(fixtures + "/vault-quirks", root_ + "/quirks", fsys::copy_options::recursive);
    fsys::create_directories(root_ + "/empty/.CorvaneVaultline");
    fsys::create_directories(root_ + "/tmp"); // where a copy under another name is linked from
    // Points temporary files at a folder of this test's own, so that the end of the test can see
    // whether the check left a link there.
    setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    // The sound vault's verdict is the reference that SameVault compares each later verdict with.
    const VaultVerdict basic =
        CheckVaultFolder(root_ + "/basic/.CorvaneVaultline", "correct horse");
    ASSERT_EQ(basic.opening, VaultVerdict::Opened);
    struct {
        const char *name;
        std::string folder;
        const char *password;
        VaultVerdict::Opening opening;
        bool damaged;
        bool sameAsBasic;
    } cases[] = {
        {"a sound vault", root_ + "/basic/.CorvaneVaultline", "correct horse", VaultVerdict::Opened,
         false, true},
        {"a copy under another name", root_ + "/bare-copy", "correct horse", VaultVerdict::Opened,
         false, true},
        {"one flipped byte", root_ + "/damaged/.CorvaneVaultline", "correct horse",
         VaultVerdict::Opened, true, true},
        {"a wrong password", root_ + "/basic/.CorvaneVaultline", "wrong",
         VaultVerdict::WrongPassword, false, false},
        {"another vault", root_ + "/quirks/.CorvaneVaultline", "Another-Pass-2",
         VaultVerdict::Opened, false, false},
        {"no root index", root_ + "/empty/.CorvaneVaultline", "correct horse",
         VaultVerdict::NoVault, false, false},
    };
    // The flipped byte counts as damage but the vault remains the same one: it opens and is still
    // recognised. With a wrong password nothing is learned about the vault, so it does not match
    // even though the folder is the reference itself.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        VaultVerdict v = CheckVaultFolder(c.folder, c.password,
                                          [&](const std::string &item, const std::string &detail) {
                                              problems.push_back(item + ": " + detail);
                                          });
        EXPECT_EQ(v.opening, c.opening);
        EXPECT_EQ(v.damaged > 0, c.damaged);
        // Each counted damage must have been reported once through the callback, so the number
        // shown to a user and the list of problems agree.
        EXPECT_EQ(problems.size(), static_cast<size_t>(v.damaged));
        EXPECT_EQ(SameVault(v, basic), c.sameAsBasic);
    }
    // The environment belongs to the whole process, so the variable is removed before later tests
    // run.
    unsetenv("TMPDIR");
    EXPECT_TRUE(NamesIn(root_ + "/tmp").empty()) << "no link left behind";
    EXPECT_EQ(fs_mount(drive_.c_str()), ENOENT) << "the core was unmounted";
}

// A restored vault that does not open in place sends the old one back.
TEST_F(Folders, ARestoredVaultThatDoesNotOpenPutsTheOldOneBack) {
    MakePlainVault("current");
    fsys::create_directories(base_ + "/Backup_0/.CorvaneVaultline");
    WriteText(base_ + "/Backup_0/.CorvaneVaultline/index", "backed up");
    auto before = Snapshot(drive_);
    std::string seenInPlace;
    // The callback runs after both renames, so it reads the backup's index under the vault's own
    // path. When it fails, RestoreVault moves the copy back to its staging name, returns the old
    // vault to its place and deletes the copy. The callback's errno is saved before those renames,
    // so EACCES is what the outcome reports.
    FolderOutcome out = RestoreVault(base_ + "/Backup_0/.CorvaneVaultline", drive_, ReleaseCore,
                                     quiet_, nullptr, {}, [&] {
                                         seenInPlace = ReadText(Vault() + "/index");
                                         errno = EACCES;
                                         return -1;
                                     });
    EXPECT_EQ(out.kind, FolderOutcome::Failed);
    EXPECT_EQ(out.error, EACCES);
    EXPECT_EQ(seenInPlace, "backed up") << "looked at in place";
    EXPECT_EQ(Snapshot(drive_), before) << "the old vault back, no copy left";
}

TEST_F(Folders, BackupMarksACopyOfADamagedVault) {
    MakePlainVault("current");
    ASSERT_EQ(RunBackup(Vault(), base_, {false, 0}, quiet_).kind, FolderOutcome::Done);
    // The last argument marks this backup as one of a damaged vault. The first backup, made
    // without it, shows that the mark belongs to a single slot.
    ASSERT_EQ(RunBackup(Vault(), base_, {false, 0}, quiet_, nullptr, {}, true).kind,
              FolderOutcome::Done);
    std::vector<BackupSlot> slots = ListBackupSlots(base_);
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_FALSE(slots[0].damaged);
    EXPECT_TRUE(slots[1].damaged);
    // The mark must not be inside the copied vault folder, or the copy would differ from the vault
    // and a restore would bring the mark along.
    EXPECT_EQ(Snapshot(BackupCopyIn(slots[1].path)), Snapshot(Vault())) << "the mark is beside it";
}

// ---- restore and format cut off --------------------------------------------

// The states a restore or format can leave when it is killed, or when the
// power goes and a rename that was never flushed is lost with it: each is
// put right by the next look, the vault in place holds the old or the new
// content, and no folder that may be the only copy of a vault is deleted.
TEST_F(Folders, ACutOffRestoreOrFormatIsUndoneOrFinished) {
    using K = SwapRecovery::Kind;
    // One state of the drive, who holds a lock in it, and what has to be there afterwards. The
    // order of the folders matters: later entries are given later times, so the last one is the
    // newest.
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> folders; // name beside the drive -> index
        const char *locked;  // a folder another program holds the lock of, or nullptr
        const char *inPlace; // the vault's index afterwards, nullptr: no vault
        std::vector<std::string> namesAfter;
        std::vector<K> steps;
    };
    const std::string v = ".CorvaneVaultline";
    // In the first case the old vault is renamed back, then the lock on it is taken and the copy
    // deleted. The path ".previous" no longer exists by then, so it is not reported as kept. In
    // the three cases with a lock held, the lock is refused and the function returns without a
    // step, leaving the folders as they are.
    const Case cases[] = {
        {"cut between the two renames (or power lost after the first)",
         {{v + ".previous", "old"}, {v + ".restoring", "new"}},
         nullptr,
         "old",
         {v},
         {K::VaultPutBack, K::CopyRemoved}},
        {"cut while copying, or power lost before the first rename",
         {{v, "old"}, {v + ".restoring", "new"}},
         nullptr,
         "old",
         {v},
         {K::CopyRemoved}},
        {"cut after the swap, before the old vault went",
         {{v, "new"}, {v + ".previous", "old"}},
         nullptr,
         "new",
         {v, v + ".previous"},
         {K::ReplacedVaultKept}},
        {"two set aside: the newest goes back",
         {{v + ".previous", "older"}, {v + ".previous-2", "old"}},
         nullptr,
         "old",
         {v, v + ".previous"},
         {K::VaultPutBack, K::ReplacedVaultKept}},
        {"a format cut while deleting",
         {{v + ".erasing", "old"}},
         nullptr,
         nullptr,
         {},
         {K::EraseFinished}},
        {"a format cut before its rename reached the drive",
         {{v, "old"}, {v + ".erasing-2", "older"}},
         nullptr,
         "old",
         {v},
         {K::EraseFinished}},
        {"a restore onto a drive without a vault, cut",
         {{v + ".restoring", "new"}},
         nullptr,
         nullptr,
         {v + ".restoring"},
         {K::CopyKept}},
        {"a restore under way now, between its renames",
         {{v + ".previous", "old"}, {v + ".restoring", "new"}},
         ".previous",
         nullptr,
         {v + ".previous", v + ".restoring"},
         {}},
        {"a restore under way now, copying",
         {{v, "old"}, {v + ".restoring", "new"}},
         "",
         "old",
         {v, v + ".restoring"},
         {}},
        {"a format under way now",
         {{v + ".erasing", "old"}},
         ".erasing",
         nullptr,
         {v + ".erasing"},
         {}},
        {"nothing cut off", {{v, "old"}}, nullptr, "old", {v}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fsys::remove_all(drive_);
        fsys::create_directories(drive_);
        // Times start 100 seconds back and go up by one second for each folder. With ".previous"
        // and ".previous-2" set aside, the second is one second newer and is the one put back.
        time_t when = time(nullptr) - 100;
        for (const auto &[name, index] : c.folders) {
            fsys::create_directories(drive_ + "/" + name + "/ab");
            WriteText(drive_ + "/" + name + "/index", index);
            // Last for each folder, because writing the index and making the subfolder both change
            // the folder's modification time.
            SetAge(drive_ + "/" + name, when++);
        }
        // Plays the other program from within this process: RecoverInterruptedSwap opens the same
        // folder through a lock object of its own and must be refused. Being local to the loop
        // body, the lock does not outlive its case.
        FolderLock other;
        if (c.locked) {
            ASSERT_EQ(other.Open(Vault() + c.locked), 0);
            ASSERT_EQ(other.Take(), 0);
        }
        std::vector<K> kinds;
        for (const SwapRecovery &step : RecoverInterruptedSwap(drive_))
            kinds.push_back(step.kind);
        EXPECT_EQ(kinds, c.steps);
        if (c.inPlace)
            EXPECT_EQ(ReadText(Vault() + "/index"), c.inPlace);
        else
            EXPECT_FALSE(fsys::exists(Vault()));
        EXPECT_EQ(NamesIn(drive_), c.namesAfter);
        // Folders that are kept on purpose are reported again at each look, so they are filtered
        // out. What is left would be work the first look did not finish.
        kinds.clear();
        for (const SwapRecovery &step : RecoverInterruptedSwap(drive_))
            if (step.kind != K::ReplacedVaultKept && step.kind != K::CopyKept)
                kinds.push_back(step.kind);
        if (!c.locked) {
            EXPECT_TRUE(kinds.empty()) << "a second look finds nothing more to do";
        }
    }
}

// ---- format ----------------------------------------------------------------

TEST_F(Folders, FormatRemovesTheVaultAndOnlyTheVault) {
    MakePlainVault("doomed");
    fsys::create_symlink(outside_ + "/secret.txt", Vault() + "/ab/file-link");
    fsys::create_directory_symlink(outside_, Vault() + "/dir-link");
    // A file of the user's beside the vault: formatting removes the vault folder and must not
    // empty the drive.
    WriteText(drive_ + "/beside.txt", "the user's");
    auto outsideBefore = Snapshot(outside_);

    FolderOutcome out = FormatVault(drive_, ReleaseCore);
    EXPECT_EQ(out.kind, FolderOutcome::Done);
    EXPECT_TRUE(out.leftovers.empty());
    EXPECT_EQ(Snapshot(drive_), (std::map<std::string, std::string>{{"beside.txt", "the user's"}}));
    EXPECT_EQ(Snapshot(outside_), outsideBefore) << "the links' targets are untouched";

    // The first format left neither a vault nor leftovers, so this one finds nothing at the
    // vault's path and says so instead of failing.
    EXPECT_EQ(FormatVault(drive_, ReleaseCore).kind, FolderOutcome::Nothing)
        << "no vault folder any more";
}

TEST_F(Folders, AFormatWhoseRenameFailsChangesNothing) {
    CopyFixtureVault();
    // The core holds the writer lock as in real use, so FormatVault can take it only after it has
    // called ReleaseCore.
    MountAndLogIn(drive_, "correct horse");
    auto before = Snapshot(drive_);
    os_host.rename_noreplace = RenameRefused;
    // The rename is the first step that changes the drive. Refused there, the format returns
    // before it deletes anything; the core is already unmounted, which is why the test mounts the
    // vault again to show that it still opens.
    FolderOutcome out = FormatVault(drive_, ReleaseCore);
    os_host = os_host_posix;
    EXPECT_EQ(out.kind, FolderOutcome::Failed);
    EXPECT_EQ(out.error, EACCES);
    EXPECT_EQ(Snapshot(drive_), before);
    MountAndLogIn(drive_, "correct horse");
}

// What a format could not delete is named, and the next format deletes it
// even with no vault left; an earlier restore's old vault goes with the
// vault it was replaced by, and a failed rename leaves both in place.
TEST_F(Folders, FormatNamesWhatItCouldNotDeleteAndTheNextOneDeletesIt) {
    MakePlainVault("doomed");
    // Has the name of a vault an earlier restore set aside. While the vault is in place, the
    // format may delete it along with the vault.
    fsys::create_directories(drive_ + "/.CorvaneVaultline.previous/ab");
    fsys::create_directory_symlink(outside_, drive_ + "/.CorvaneVaultline.previous/ab/out");
    WriteText(drive_ + "/beside.txt", "the user's");
    auto outsideBefore = Snapshot(outside_);

    os_host.rename_noreplace = RenameRefused;
    auto before = Snapshot(drive_);
    // FormatVault lists the earlier leftovers before its rename but removes them only after it. A
    // failed rename therefore leaves this folder too, not just the vault.
    EXPECT_EQ(FormatVault(drive_, ReleaseCore).kind, FolderOutcome::Failed);
    EXPECT_EQ(Snapshot(drive_), before) << "the earlier restore's folder went before the format";
    os_host = os_host_posix;

    // The vault is renamed to this name and then cannot be removed. From the rename on the format
    // counts as done, so the outcome is Done with the path in leftovers. The ".previous" folder
    // ends differently and is deleted as usual.
    g_refusedEnding = ".CorvaneVaultline.erasing";
    os_host.rmdir = RmdirRefusedForEnding;
    FolderOutcome first = FormatVault(drive_, ReleaseCore);
    os_host = os_host_posix;
    EXPECT_EQ(first.kind, FolderOutcome::Done);
    EXPECT_EQ(first.leftovers, std::vector<std::string>{drive_ + "/.CorvaneVaultline.erasing"});
    EXPECT_FALSE(fsys::exists(drive_ + "/.CorvaneVaultline.previous"));

    // There is no vault any more, so the outcome is Nothing, but that path also searches for
    // leftovers. An erasing folder counts without a vault, so it is found and deleted now that
    // rmdir works again.
    FolderOutcome second = FormatVault(drive_, ReleaseCore);
    EXPECT_EQ(second.kind, FolderOutcome::Nothing);
    EXPECT_TRUE(second.leftovers.empty());
    EXPECT_EQ(Snapshot(drive_), (std::map<std::string, std::string>{{"beside.txt", "the user's"}}));
    EXPECT_EQ(Snapshot(outside_), outsideBefore);
}

// ---- the copy's shape and its size check -----------------------------------

TEST_F(Folders, EmptyFoldersAreLeftOutOnRequestAndFoldersWithFilesKept) {
    MakePlainVault("shape");
    // "empty" holds nothing but another folder, and "deep/er/still" likewise, so both go with what
    // is below them. "deep/er" stays because of its file, and "deep" because it leads there.
    fsys::create_directories(Vault() + "/empty/below");
    fsys::create_directories(Vault() + "/deep/er/still");
    WriteText(Vault() + "/deep/er/file", "f");
    fsys::create_directories(Vault() + "/deep/er/still/empty");
    const std::string whole = root_ + "/whole", lean = root_ + "/lean";
    // Empty folders are copied unless the caller asks otherwise, so this copy has to match the
    // vault exactly.
    ASSERT_EQ(CopyVaultFolder(Vault(), whole, quiet_), CopyResult::Done);
    ASSERT_EQ(CopyVaultFolder(Vault(), lean, quiet_, nullptr, EmptyFolders::Left),
              CopyResult::Done);
    EXPECT_EQ(Snapshot(whole), Snapshot(Vault()));
    auto leanCopy = Snapshot(lean);
    auto expected = Snapshot(Vault());
    for (const char *gone : {"empty", "empty/below", "deep/er/still", "deep/er/still/empty"})
        expected.erase(gone);
    EXPECT_EQ(leanCopy, expected);
}

// A read that ends before the file's size (the file shrank while it was
// copied, or the drive went) fails the copy instead of keeping a short file.
ssize_t g_readCut = -1; // bytes a file's reads may still give; -1 no cut
// Stands in for os_host.read and caps what all reads together may return. Once the allowance is
// down to 0, it asks for zero bytes and so returns 0, which a reader takes for the end of the
// file. Failed reads do not use up the allowance.
ssize_t ReadCutShort(int fd, void *buf, size_t n) {
    if (g_readCut < 0)
        return os_host_posix.read(fd, buf, n);
    size_t allowed = std::min(n, static_cast<size_t>(g_readCut));
    ssize_t got = os_host_posix.read(fd, buf, allowed);
    if (got > 0)
        g_readCut -= got;
    return got;
}

TEST_F(Folders, AFileThatEndsBeforeItsSizeFailsTheCopy) {
    MakePlainVault("short");
    // The object has 3 MiB, so its data seems to end after at most 1 MiB. No read reports an
    // error; the copy has to notice by itself that the file is shorter than its size said, and
    // answers with EIO.
    g_readCut = 1024 * 1024;
    os_host.read = ReadCutShort;
    const std::string to = root_ + "/copy";
    EXPECT_EQ(CopyVaultFolder(Vault(), to, quiet_), CopyResult::Failed);
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(fsys::exists(to)) << "nothing partial left";
    // Reset by hand, since TearDown restores the host calls and the write budget but not this
    // counter.
    g_readCut = -1;
    os_host = os_host_posix;
}

TEST_F(Folders, OnlyARegularIndexFileMakesAVaultFolder) {
    const std::string f = root_ + "/candidate";
    // One folder goes through all the states in turn. Each wrong kind of "index" is removed before
    // the next is made, so a single entry decides each answer.
    fsys::create_directories(f);
    EXPECT_FALSE(HoldsRootIndex(f));
    fsys::create_directory(f + "/index");
    EXPECT_FALSE(HoldsRootIndex(f)) << "a folder named index";
    fsys::remove(f + "/index");
    fsys::create_symlink(outside_ + "/secret.txt", f + "/index");
    EXPECT_FALSE(HoldsRootIndex(f)) << "a link is not followed";
    fsys::remove(f + "/index");
    WriteText(f + "/index", "root");
    EXPECT_TRUE(HoldsRootIndex(f));
    // A folder that does not exist gives a plain false, so a caller can ask about any path without
    // checking for it first.
    EXPECT_FALSE(HoldsRootIndex(root_ + "/missing"));
}
