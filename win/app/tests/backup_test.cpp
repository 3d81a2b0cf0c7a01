// The restore list's rows as a table, and format on temporary folders with
// failures injected into the host calls. Backup and restore themselves are
// tested beside their code (backup/tests).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/session.h"
#include "backup/backup.h"
#include "backup/format.h"
#include "backup/restore.h"
#include "fs/fs.h"
#include "platform/os/host.h"
#include "platform/os/tests/file_snapshot.h"
#include "win/app/backup_rows.h"
#include "win/app/settings.h"

using namespace backup;
using namespace app;
using namespace winapp;

namespace fsys = std::filesystem;

namespace {

// Runs the program's backup core and the command-line tool against one temporary vault, and checks
// that each can use what the other wrote. Folders owns the temporary tree and puts the real host
// calls back at the end; SharedBackups adds a fixture vault, the tool's environment and a login
// helper. A round trip goes: back up, change hello.txt, restore, read it again with the tool. The
// program unmounts its session before the tool works on the vault. The row test needs no folder,
// but sets the time zone for the whole process.
int RenameRefused(const char *, const char *) {
    errno = EACCES;
    return -1;
}

// rmdir refuses the folders of a format's renamed vault.
int RmdirRefusedInErasing(const char *path) {
    if (std::string(path).find(".CorvaneVaultline.erasing") != std::string::npos) {
        errno = EACCES;
        return -1;
    }
    return os_host_posix.rmdir(path);
}

class Folders : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X, so the template has to be a writable
        // array and not a string literal.
        char tmpl[] = "/tmp/backup-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        drive_ = root_ + "/drive";
        outside_ = root_ + "/outside";
        fsys::create_directories(drive_);
        fsys::create_directories(outside_);
        WriteText(outside_ + "/secret.txt", "not the vault's");
    }
    void TearDown() override {
        // The real host calls come back first, so that the unmount and the removal below do not
        // run into an injected failure. The vault is unmounted before its folder goes.
        os_host = os_host_posix;
        fs_umount();
        fsys::remove_all(root_);
    }
    std::string Vault() const { return drive_ + "/.CorvaneVaultline"; }
    // A vault folder of plain files, enough for the copies.
    void MakePlainVault(const std::string &marker) {
        fsys::create_directories(Vault() + "/ab");
        WriteText(Vault() + "/index", marker);
        WriteText(Vault() + "/ab/object", std::string(3 * 1024 * 1024, 'x'));
    }
    void CopyFixtureVault() {
        // The tests change the vault, so they work on a copy and the fixture stays as it was for
        // the next run.
        fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic/.CorvaneVaultline", Vault(),
                   fsys::copy_options::recursive);
    }
    std::string root_, drive_, outside_;
};

// The real vaultline tool beside the program's core, both with the same
// user folders: documents in root/documents, application data in
// root/data.
class SharedBackups : public Folders {
  protected:
    void SetUp() override {
        Folders::SetUp();
        fsys::create_directories(root_ + "/config");
        // The tool finds the documents folder through this file, since Tool points XDG_CONFIG_HOME
        // at root/config. UserFolders must name the same two folders, or the program and the tool
        // would look for backups in different places.
        WriteText(root_ + "/config/user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"" + root_ + "/documents\"\n");
        WriteText(root_ + "/password", "correct horse\n");
        fsys::create_directories(root_ + "/new");
        WriteText(root_ + "/new/hello.txt", "changed after the backup\n");
        CopyFixtureVault();
    }
    SpecialFolders UserFolders() const { return {root_ + "/documents", root_ + "/data"}; }
    // Runs the tool; its output, and its exit status in status.
    std::string Tool(const std::string &args, int *status = nullptr) {
        // Standard error joins the output, so a failure's text shows up in the assertion messages.
        // The paths stand in single quotes for the shell.
        std::string command = "XDG_CONFIG_HOME='" + root_ + "/config' XDG_DATA_HOME='" + root_ +
                              "/data' " + VAULTLINE_TOOL + " " + args + " 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
            out.append(buf, n);
        // A pipe that could not be opened gives empty output and status -1. pclose returns a wait
        // status, which is 0 just for a normal exit with code 0; on Linux an exit code of 1
        // arrives as 256.
        int r = pipe ? pclose(pipe) : -1;
        if (status)
            *status = r;
        return out;
    }
    std::string Drive() const { return "'" + drive_ + "'"; }
    std::string Password() const { return " --password-file '" + root_ + "/password'"; }
    std::string Hello() { return Tool("cat " + Drive() + " hello.txt" + Password()); }
    void ChangeHelloWithTheTool() {
        int status = 0;
        std::string out = Tool("add " + Drive() + " '" + root_ +
                                   "/new/hello.txt' --quiet --overwrite" + Password(),
                               &status);
        // ASSERT_ macros return from the function they stand in, so this helper and LogIn have to
        // return void.
        ASSERT_EQ(status, 0) << out;
        ASSERT_EQ(Hello(), "changed after the backup\n");
    }
    void LogIn() {
        SessionSetDrive(drive_);
        ASSERT_EQ(SessionOpen(), MountOutcome::VaultPresent);
        ASSERT_GE(SessionLogin("correct horse"), 0);
    }
    CopyProgress quiet_;
};

} // namespace

// ---- the tool and the program share their backups ----------------------------

TEST_F(SharedBackups, TheProgramListsAndRestoresABackupTheToolMade) {
    LogIn();
    // The other test leaves this setting alone and gets root/documents. Here the backup must land
    // in root/data, which shows that the tool follows the setting the program stored.
    ASSERT_EQ(ConfigSet(kKeyBackupLocation, "appData"), 0); // as the backup-location window writes
    SessionUnmount();
    std::string original = Hello();
    // The length tells the fixture's text from the 25 bytes that ChangeHelloWithTheTool puts
    // there, and from an error text of another length.
    ASSERT_EQ(original.size(), 14u) << "the fixture's hello.txt: " << original;
    int status = 0;
    std::string made = Tool("backup " + Drive() + " --quiet" + Password(), &status);
    ASSERT_EQ(status, 0) << made;
    EXPECT_EQ(made, root_ + "/data/CorvaneVaultline/Backup_0\n");
    ChangeHelloWithTheTool();

    LogIn();
    std::vector<BackupSlot> slots =
        ListBackupSlots(BackupBaseFolder(VaultSettings(), UserFolders()));
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].number, 0);
    // The session is open here. RestoreVault gets SessionUnmount as a callback to close it with,
    // and LogIn then has to open the restored vault afresh.
    FolderOutcome out = RestoreVault(BackupCopyIn(slots[0].path), drive_, SessionUnmount, quiet_);
    ASSERT_EQ(out.kind, FolderOutcome::Done);
    LogIn();
    SessionUnmount();
    EXPECT_EQ(Hello(), original);
}

TEST_F(SharedBackups, TheToolRestoresABackupTheProgramMade) {
    std::string original = Hello();
    ASSERT_EQ(original.size(), 14u) << "the fixture's hello.txt: " << original;
    LogIn();
    SettingsStore &settings = VaultSettings();
    FolderOutcome made = RunBackup(VaultFolderOf(drive_), BackupBaseFolder(settings, UserFolders()),
                                   ReadRetention(settings), quiet_);
    ASSERT_EQ(made.kind, FolderOutcome::Done);
    EXPECT_EQ(made.result, root_ + "/documents/CorvaneVaultline/Backup_0");
    SessionUnmount();
    ChangeHelloWithTheTool();

    int status = 0;
    std::string listed = Tool("backup " + Drive() + " --list", &status);
    ASSERT_EQ(status, 0) << listed;
    // The newline in front means the name starts a line after the first, and the space behind it
    // keeps a longer name from matching.
    EXPECT_NE(listed.find("\nBackup_0 "), std::string::npos) << listed;
    std::string restored = Tool("restore " + Drive() + " 0 --yes --quiet" + Password(), &status);
    ASSERT_EQ(status, 0) << restored;
    EXPECT_EQ(Hello(), original);
    LogIn(); // the program opens what the tool put in place
}

// ---- the list rows ---------------------------------------------------------

TEST(BackupRows, AgeCountsLocalCalendarDays) {
    // Central Europe: the clocks go forward on 2024-03-31 (a 23-hour day).
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    auto local = [](int y, int mo, int d, int h, int mi, int s) {
        struct tm tm = {};
        tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
        // With tm_isdst at -1, mktime itself works out whether summer time applies on that date.
        tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s, tm.tm_isdst = -1;
        return static_cast<int64_t>(mktime(&tm));
    };
    BackupRowTexts texts{"Disk", "Today", "%d days ago", "Disk (damaged copy)"};
    // Days are counted between calendar dates, not from the seconds passed. Two seconds across
    // midnight give 1, and the 6 days 20 hours from May 3 to May 10 give 7. From March 30 23:30 to
    // April 1 00:30 just 24 hours pass, yet the answer is 2; the local midnights of those dates
    // are 47 hours apart, so cutting 47 / 24 down to a whole number would give 1.
    struct {
        const char *what;
        int64_t created, now;
        const char *age;
    } cases[] = {
        {"yesterday 23:59:59, just after midnight", local(2024, 5, 9, 23, 59, 59),
         local(2024, 5, 10, 0, 0, 1), "1 days ago"},
        {"today at midnight", local(2024, 5, 10, 0, 0, 0), local(2024, 5, 10, 23, 0, 0), "Today"},
        {"today, a minute ago", local(2024, 5, 10, 12, 0, 0), local(2024, 5, 10, 12, 1, 0),
         "Today"},
        {"a week ago", local(2024, 5, 3, 12, 0, 0), local(2024, 5, 10, 8, 0, 0), "7 days ago"},
        {"two calendar days over the short day", local(2024, 3, 30, 23, 30, 0),
         local(2024, 4, 1, 0, 30, 0), "2 days ago"},
        {"made after now (a clock put back)", local(2024, 5, 11, 9, 0, 0),
         local(2024, 5, 10, 9, 0, 0), "Today"},
    };
    for (const auto &c : cases) {
        BackupRow row = MakeBackupRow(c.created, 1536, c.now, texts);
        EXPECT_EQ(row.age, c.age) << c.what;
        EXPECT_EQ(row.name, "Disk");
        // 1536 bytes divided by 1024 are 1.5, shown with two decimals.
        EXPECT_EQ(row.size, "1.50 KB");
    }
    EXPECT_EQ(MakeBackupRow(0, 0, 0, texts, true).name, "Disk (damaged copy)")
        << "a copy of a damaged vault is named so";
    EXPECT_EQ(LocalDateText(local(2024, 5, 9, 23, 59, 59)), "2024-05-09 23:59:59");
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(LocalDateText(0), "1970-01-01 00:00:00");
    // The zone belongs to the whole process, so it is dropped again and tzset makes the C library
    // notice. Later tests would otherwise run in UTC0.
    unsetenv("TZ");
    tzset();
}
