// The disk file manager on real vaults: copies of the fixture vaults (and
// empty folders) as drives in a temporary folder, completions run at once.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <regex>

#include "mac/core/disk_file_manager.h"
#include "mac/core/disk_tool.h"
#include "mac/core/drive_sources.h"
#include "mac/core/string_keys.h"
#include "test_support.h"

namespace fsys = std::filesystem;

namespace mac {
namespace {

using test::Tr;

// What a completion got, as one comparable text: "ok N" or
// "fail AREA CODE | TIPS".
std::string Describe(const XXDiskResultObjct &r) {
    if (r.isSuccess())
        return "ok " + std::to_string(r.successCode());
    return "fail " + r.errorEare() + " " + r.errorCodeText() + " | " + r.errorTips();
}

// No vault is open at the start, unlike in a test that needs one throughout: each test makes its
// drive and opens it. Every call goes through Run or Hint, which wait for the queue and turn the
// outcome into text.
class Manager : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseLanguage("en");
        manager_.setMainPoster(RunInline);
    }
    void TearDown() override {
        // Comes before the temporary folder is removed, and works as well when nothing is open.
        // The core holds one vault for the process, so one left open would fail the next test's
        // Open.
        LogOut();
        if (lockFd_ >= 0)
            close(lockFd_);
    }
    // A drive folder below the test's folder, holding a copy of a fixture
    // vault when one is named.
    std::string Drive(const char *name, const char *fixture = nullptr) {
        // The folder is made first, so the recursive copy puts the fixture's content directly into
        // it.
        std::string drive = t_.path + "/" + name;
        fsys::create_directories(drive);
        if (fixture)
            fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/" + fixture, drive,
                       fsys::copy_options::recursive);
        return drive;
    }
    // Runs one call of the manager and returns what its completion got.
    template <class Call> std::string Run(Call call) {
        std::optional<std::string> got;
        call([&](const XXDiskResultObjct &r) { got = Describe(r); });
        // The completion refers to got on this stack, so the queue has to be idle before the
        // function returns.
        manager_.waitUntilIdle();
        return got.value_or("no completion");
    }
    std::string Open(const std::string &path) {
        return Run([&](auto done) { manager_.startManagerWithDiskPath(path, done); });
    }
    std::string Login(const std::string &password) {
        return Run([&](auto done) { manager_.loginWithPassword(password, done); });
    }
    std::string LogOut() {
        return Run([&](auto done) { manager_.logOutComplate(done); });
    }
    std::string Hint() {
        // This callback receives a plain string, so Run cannot serve it. The starting text tells a
        // callback that never came from an empty hint.
        std::string hint = "no completion";
        manager_.acquirePasswordTip([&](const std::string &h) { hint = h; });
        manager_.waitUntilIdle();
        return hint;
    }
    // Another program's lock on the vault folder of drive.
    void OtherProgramLocks(const std::string &drive, int op) {
        // A flock belongs to the open file, not to the process, so this second descriptor
        // conflicts with the manager's lock just as another program's would.
        lockFd_ = open((drive + "/.CorvaneVaultline").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(lockFd_, 0);
        // LOCK_NB makes a lock that cannot be had fail the test at once instead of blocking it.
        ASSERT_EQ(flock(lockFd_, op | LOCK_NB), 0);
    }
    void OtherProgramLetsGo() {
        // Closing the one descriptor gives up the lock. The -1 keeps TearDown from closing a
        // number that may by then belong to something else.
        close(lockFd_);
        lockFd_ = -1;
    }

    test::TempFolder t_;
    XXDiskFileManager manager_;
    int lockFd_ = -1;
};

TEST_F(Manager, OpenResults) {
    std::string file = t_.path + "/file";
    std::ofstream(file) << "x";
    std::string vaultIsAFile = Drive("vault-is-a-file");
    std::ofstream(vaultIsAFile + "/.CorvaneVaultline") << "not a folder";
    // The words of a vault that does not open, with the core's code.
    auto cannotOpen = [](const std::string &code) {
        // Puts the code where the text has "%s"; a text without it would make replace throw. The
        // code is a function's name, two dashes and a number, so -1 gives "fs_mount---1" with
        // three dashes.
        std::string text = Tr("VaultCannotOpen");
        return "fail 1+0 " + code + " | " + text.replace(text.find("%s"), 2, code);
    };
    // The expected number tells whether the drive has a vault: 0 for none yet, 1 for one that is
    // there. An empty path is refused under area "1+1", while errors from the core come under
    // "1+0". The last row opens a good drive after three failures, which works if none of them
    // left anything attached.
    struct {
        const char *what;
        std::string path, expected;
        bool opened;
    } cases[] = {
        {"an empty folder: no vault yet", Drive("empty"), "ok 0", true},
        {"a vault", Drive("basic", "vault-basic"), "ok 1", true},
        {"a vault without a configuration file", Drive("quirks", "vault-quirks"), "ok 1", true},
        {"no path", "", "fail 1+1 1 | " + Tr("String_103"), false},
        {"a missing folder", t_.path + "/missing", cannotOpen("fs_mount---1"), false},
        {"a file", file, cannotOpen("fs_mount---1"), false},
        // The core attaches, then cannot look below the vault "folder".
        {"a vault folder that is a file", vaultIsAFile,
         cannotOpen("fs_mount--" + std::to_string(ENOTDIR)), false},
        {"and then a good drive again", Drive("basic2", "vault-basic"), "ok 1", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Open(c.path), c.expected) << c.what;
        EXPECT_EQ(manager_.mountSucess(), c.opened) << c.what;
        if (c.opened) {
            EXPECT_EQ(manager_.currentDiskPath(), c.path) << c.what;
        }
        // Logging out succeeds after a failed open too, and gives the next row a clean start.
        EXPECT_EQ(LogOut(), "ok 0");
        EXPECT_FALSE(manager_.mountSucess());
    }
}

TEST_F(Manager, ASecondOpenFailsAndKeepsTheVaultOpen) {
    std::string first = Drive("first", "vault-basic");
    ASSERT_EQ(Open(first), "ok 1");
    std::string words = Tr("VaultCannotOpen");
    // An empty folder would open by itself, as the test above shows, so the failure comes from the
    // vault already open.
    EXPECT_EQ(Open(Drive("second")),
              "fail 1+0 fs_mount---1 | " + words.replace(words.find("%s"), 2, "fs_mount---1"));
    EXPECT_TRUE(manager_.mountSucess());
    EXPECT_EQ(manager_.currentDiskPath(), first);
    // The login proves that the first vault still works, beyond the path still being reported.
    EXPECT_EQ(Login("correct horse"), "ok 0");
}

TEST_F(Manager, LoginWrongThenRight) {
    EXPECT_EQ(Login("correct horse"), "fail 3+1 1 | " + Tr("String_104")) << "nothing open";
    ASSERT_EQ(Open(Drive("basic", "vault-basic")), "ok 1");
    // An empty password is refused under area "3+1", before the core is asked; a wrong one comes
    // back from the core under "3+0".
    EXPECT_EQ(Login(""), "fail 3+1 2 | " + Tr("String_142"));
    std::string wrong = Login("wrong horse");
    // The pattern takes two or three dashes because the core's number may be negative, and the
    // number itself is not fixed here. The words are checked separately below.
    EXPECT_TRUE(std::regex_match(wrong, std::regex("fail 3\\+0 fs_login---?[0-9]+ \\| (.*)")))
        << wrong;
    EXPECT_NE(wrong.find("| " + Tr("String_142")), std::string::npos) << wrong;
    EXPECT_FALSE(manager_.isLogin());
    EXPECT_EQ(Login("correct horse"), "ok 0");
    EXPECT_TRUE(manager_.isLogin());
    EXPECT_EQ(LogOut(), "ok 0");
    EXPECT_FALSE(manager_.isLogin());
}

// Another program holding the vault fails the open, or the login, with
// its own message; once it lets go the same drive opens.
TEST_F(Manager, AVaultInUse) {
    std::string drive = Drive("basic", "vault-basic");
    // An exclusive lock keeps even a reader out, so the open itself fails.
    OtherProgramLocks(drive, LOCK_EX);
    EXPECT_EQ(Open(drive), "fail 1+0 fs_lock---1 | " + Tr(keys::kVaultInUse));
    EXPECT_FALSE(manager_.mountSucess());
    OtherProgramLetsGo();
    ASSERT_EQ(Open(drive), "ok 1");
    // This lock is granted, so the manager holds no exclusive lock between opening and login. The
    // login then fails against a mere reader, so that is where it needs the vault to itself.
    OtherProgramLocks(drive, LOCK_SH); // a reader while we wait at the login page
    EXPECT_EQ(Login("correct horse"), "fail 3+0 fs_lock---1 | " + Tr(keys::kVaultInUse));
    EXPECT_FALSE(manager_.isLogin());
    OtherProgramLetsGo();
    // The failed login left the vault open, so it can be tried again without a new Open.
    EXPECT_EQ(Login("correct horse"), "ok 0");
    // Makes sure that the message has words of its own. If the lookup gave back the key, the
    // comparisons above would pass with the bare key on both sides.
    EXPECT_NE(Tr(keys::kVaultInUse), keys::kVaultInUse);
}

// A root index no password could open is no wrong password; nothing stays
// open, so the next drive opens.
TEST_F(Manager, ADamagedVault) {
    std::string damaged = Drive("damaged", "vault-basic");
    // Three bytes are left of the index, so the damage is found at the open, before any password
    // is asked for.
    fsys::resize_file(damaged + "/.CorvaneVaultline/index", 3);
    EXPECT_EQ(Open(damaged), "fail 1+0 fs_diagnose_root--2 | " + Tr(keys::kVaultDamaged));
    EXPECT_FALSE(manager_.mountSucess());
    EXPECT_EQ(Open(Drive("good", "vault-basic")), "ok 1");
}

TEST_F(Manager, CreateTheAccountThenLogIn) {
    auto create = [&](const std::string &pw, const std::string &tip) {
        return Run([&](auto done) { manager_.createAccountWithPassword(pw, tip, done); });
    };
    // The check for an open vault comes first, then the one for an empty password, and each has
    // its own code.
    EXPECT_EQ(create("secret words", "my hint"), "fail 2+1 1 | " + Tr("String_104"));
    std::string drive = Drive("new");
    ASSERT_EQ(Open(drive), "ok 0");
    EXPECT_EQ(create("", "my hint"), "fail 2+1 2 | " + Tr("String_105"));
    EXPECT_EQ(create("secret words", "my hint"), "ok 0");
    EXPECT_FALSE(manager_.isLogin()) << "creating does not log in";
    EXPECT_EQ(Hint(), "my hint");
    EXPECT_EQ(Login("secret words"), "ok 0");
    // The vault has to be closed before the same drive can be opened again. The second open then
    // returns 1 where the first returned 0.
    EXPECT_EQ(LogOut(), "ok 0");
    EXPECT_EQ(Open(drive), "ok 1") << "the vault is there now";
    EXPECT_EQ(Login("secret words"), "ok 0");
}

TEST_F(Manager, ChangeThePassword) {
    auto change = [&](const std::string &old, const std::string &fresh, const std::string &tip) {
        return Run([&](auto done) { manager_.changePasswordWithOld(old, fresh, tip, done); });
    };
    EXPECT_EQ(change("a", "b", ""), "fail 4+1 1 | " + Tr("String_104"));
    std::string drive = Drive("basic", "vault-basic");
    ASSERT_EQ(Open(drive), "ok 1");
    ASSERT_EQ(Login("correct horse"), "ok 0");
    EXPECT_EQ(change("", "new words", ""), "fail 4+1 2 | " + Tr("String_105"));
    EXPECT_EQ(change("correct horse", "", ""), "fail 4+1 3 | " + Tr("String_105"));
    // Here the text of the message also stands in the place of the code, unlike the other failures
    // of the core, which name a function and a number.
    EXPECT_EQ(change("wrong horse", "new words", "x"),
              "fail 4+0 " + Tr("String_156") + " | " + Tr("String_156"));
    EXPECT_EQ(change("correct horse", "new words", "new hint"), "ok 0");
    EXPECT_EQ(LogOut(), "ok 0");
    ASSERT_EQ(Open(drive), "ok 1");
    // The hint can be read before login, which is when a user needs it.
    EXPECT_EQ(Hint(), "new hint");
    // Both directions are checked after reopening: the old password is refused and the new one
    // works, so the change reached the disk.
    EXPECT_NE(Login("correct horse"), "ok 0");
    EXPECT_EQ(Login("new words"), "ok 0");
}

TEST_F(Manager, TheHint) {
    // The callback runs with an empty hint even when no vault is open.
    EXPECT_EQ(Hint(), "") << "nothing open";
    ASSERT_EQ(Open(Drive("basic", "vault-basic")), "ok 1");
    EXPECT_EQ(Hint(), "battery");
    EXPECT_EQ(LogOut(), "ok 0");
    ASSERT_EQ(Open(Drive("quirks", "vault-quirks")), "ok 1");
    EXPECT_EQ(Hint(), "") << "no configuration file: there is none";
    EXPECT_EQ(Login("Another-Pass-2"), "ok 0");
}

// Log out drops the calls still waiting (each completes as "not opened"),
// waits for the running one, and only then closes the vault.
TEST_F(Manager, LogOutDropsWaitingCallsAndWaitsForTheRunningOne) {
    ASSERT_EQ(Open(Drive("basic", "vault-basic")), "ok 1");
    // The first promise tells the test that the completion is running, the second lets it go on.
    // Together they hold the queue at a known point.
    std::promise<void> inside, release;
    std::vector<std::string> order;
    std::mutex m;
    // Entries come from the queue's thread and possibly from the test's own, hence the mutex.
    auto note = [&](std::string what) {
        std::lock_guard lock(m);
        order.push_back(std::move(what));
    };
    // The first login's completion runs on the queue (inline poster) and
    // holds it there until released.
    manager_.loginWithPassword("correct horse", [&](const XXDiskResultObjct &r) {
        inside.set_value();
        release.get_future().wait();
        note("first " + Describe(r));
    });
    // Makes sure that the first login is running and not still waiting; otherwise the log out
    // could drop it with the others.
    inside.get_future().wait();
    for (int i = 0; i < 3; ++i)
        manager_.loginWithPassword(
            "correct horse", [&](const XXDiskResultObjct &r) { note("waiting " + Describe(r)); });
    // The suffix would appear in the list if the log out completed before the login state was
    // cleared.
    manager_.logOutComplate([&](const XXDiskResultObjct &r) {
        note("logout " + Describe(r) + (manager_.isLogin() ? " still in" : ""));
    });
    EXPECT_TRUE(manager_.mountSucess()) << "not closed while the first call runs";
    release.set_value();
    manager_.waitUntilIdle();
    std::string dropped = "waiting fail 3+1 1 | " + Tr("String_104");
    // The three dropped calls complete before the first one, although that one still blocks the
    // queue's thread, so they are not completed on that thread. The log out comes last, after the
    // call that was running.
    EXPECT_EQ(order,
              (std::vector<std::string>{dropped, dropped, dropped, "first ok 0", "logout ok 0"}));
    EXPECT_FALSE(manager_.mountSucess());
    EXPECT_FALSE(manager_.isLogin());
}

TEST_F(Manager, UsageText) {
    // With nothing open the text is fixed, with zeros, and does not follow the language, which is
    // English here.
    EXPECT_EQ(manager_.diskUsedStateString(), "已使用: 0%     剩余容量: 0GB/0GB");
    ASSERT_EQ(Open(Drive("basic", "vault-basic")), "ok 1");
    std::string usage = manager_.diskUsedStateString();
    // The figures depend on the disk the test runs on, so just the form is checked: two decimals
    // for each.
    EXPECT_TRUE(std::regex_match(
        usage, std::regex("Used: [0-9]+\\.[0-9]{2}%     Free: [0-9]+\\.[0-9]{2}GB")))
        << usage;
    XXTool::shareTool().setLanguageName("zh-Hans");
    usage = manager_.diskUsedStateString();
    // rfind with position 0 looks at the start alone, so this asks whether the text begins with
    // the translated word.
    EXPECT_EQ(usage.rfind("已使用: ", 0), 0u) << usage;
    // The language is kept in an object shared by the whole process and would otherwise carry
    // over.
    XXTool::shareTool().setLanguageName("en");
}

// The drive served going away ends the program; another drive does not.
TEST_F(Manager, TheServedDriveGoingAwayEndsTheProgram) {
    // Serves as the tool's media folder, so that a drive in the temporary folder lies where the
    // tool accepts it. With USB and 8 GB both drives qualify, and their removals are therefore
    // reported.
    std::string media = t_.path + "/media";
    std::string drive = media + "/USB";
    fsys::create_directories(drive);
    fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/vault-basic", drive,
               fsys::copy_options::recursive);
    int ended = 0;
    manager_.setTerminateHandler([&] { ++ended; });
    XXDiskTool tool({media});
    // This is the link under test: the tool reports the path that went, and the manager compares
    // it with the one it serves.
    tool.addMoveoutObserver([&](const std::string &p) { manager_.diskRemoved(p); });
    auto source = std::make_unique<FakeDriveSource>();
    FakeDriveSource *fake = source.get();
    ASSERT_EQ(tool.startWithSource(std::move(source)), 0);
    DriveInfo own{"sdb1", drive, kProtocolUSB, 8000000000ull, false};
    DriveInfo other{"sdc1", media + "/USB 2", kProtocolUSB, 8000000000ull, false};
    fake->arrive(own);
    fake->arrive(other);

    manager_.diskRemoved(drive);
    EXPECT_EQ(ended, 0) << "nothing served yet";
    // The path found here is the one given to Open, so the later removal names the same text.
    OwnDrive found = tool.findOwnDrive(drive + "/bin", "/");
    ASSERT_EQ(found.outcome, OwnDriveOutcome::Found);
    ASSERT_EQ(Open(found.volumePath), "ok 1");
    // "USB 2" begins with the name of the served drive, so the whole path has to be compared for
    // the program to go on.
    fake->remove(other);
    EXPECT_EQ(ended, 0);
    fake->remove(own);
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace mac
