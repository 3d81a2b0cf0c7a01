// Computer-side services: the mount table, drives, space, private folders,
// the single-instance lock and the interface language.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/drive_presence.h"
#include "platform/os/file_names.h"
#include "platform/os/host.h"
#include "platform/os/instance_lock.h"
#include "platform/os/mounts.h"
#include "platform/os/parallel.h"
#include "platform/os/private_folder.h"
#include "platform/os/safe_write.h"
#include "platform/os/space.h"
#include "platform/os/ui_language.h"
#include "text/utf8.h"

namespace fsys = std::filesystem;

namespace {

// A fresh folder for one test, removed with everything in it when the test's scope ends, also when
// an ASSERT returns early.
struct temp_folder {
    std::string path;
    temp_folder() {
        char tmpl[] = "/tmp/os-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~temp_folder() {
        std::error_code ec;
        // The owner's rights are added back first, since remove_all cannot empty a folder it may
        // not list and enter. Both calls report into ec, which is ignored, so the destructor does
        // not throw.
        fsys::permissions(path, fsys::perms::owner_all, fsys::perm_options::add, ec);
        fsys::remove_all(path, ec);
    }
};

// Tests replace single system calls in the global table os_host. Declaring one of these first puts
// the real calls back however the test ends, so a call made to fail does not leak into the next
// test.
struct host_restorer {
    ~host_restorer() { os_host = os_host_posix; }
};

// The mount point is the fifth field, and the type and source follow the lone dash. Between them
// stand optional fields in varying number: one on the first line, none on the second, two on the
// third. The doubled backslash leaves the text \040, octal for a space, as the kernel writes it.
const char *kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:5 / /proc rw,nosuid - proc proc rw\n"
    "61 22 8:17 / /media/me/USB\\040STICK rw,nosuid shared:30 master:2 - vfat /dev/sdb1 rw\n"
    "62 22 8:33 / /media/me/USB rw - exfat /dev/sdc1 rw\n"
    "garbage line\n"
    "63 22 0:40 / /media/me/USB/inner rw - fuse.sshfs host:/x rw\n";

} // namespace

// Six lines go in and five entries come out: the line without the fields is skipped and does not
// end the parse, so m[4] is the line after it.
TEST(Mounts, ParsesMountInfoWithEscapesAndOptionalFields) {
    std::vector<os::mount_entry> m = os::parse_mountinfo(kMountInfo);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].mount_point, "/");
    EXPECT_EQ(m[0].type, "ext4");
    EXPECT_EQ(m[2].mount_point, "/media/me/USB STICK");
    EXPECT_EQ(m[2].type, "vfat");
    EXPECT_EQ(m[2].source, "/dev/sdb1");
    EXPECT_EQ(m[4].type, "fuse.sshfs");
}

// A mount holds a path when its mount point is a prefix ending at a component boundary, and the
// longest such one wins. /media/me/USB/inner/deep lies under "/", /media/me/USB and
// /media/me/USB/inner, so the last is chosen; /procfs only shares letters with /proc and belongs
// to "/".
TEST(Mounts, TheLongestComponentPrefixHoldsAPath) {
    std::vector<os::mount_entry> m = os::parse_mountinfo(kMountInfo);
    struct {
        const char *path;
        const char *mount_point;
    } cases[] = {
        {"/", "/"},
        {"/home/me/file", "/"},
        {"/proc", "/proc"},
        {"/procfs", "/"},
        {"/media/me/USB STICK/a/b", "/media/me/USB STICK"},
        {"/media/me/USB", "/media/me/USB"},
        {"/media/me/USBX", "/"},
        {"/media/me/USB/inner/deep", "/media/me/USB/inner"},
        {"/media/me/USB/innerX", "/media/me/USB"},
    };
    for (const auto &c : cases) {
        const os::mount_entry *e = os::mount_holding(m, c.path);
        ASSERT_NE(e, nullptr) << c.path;
        EXPECT_EQ(e->mount_point, c.mount_point) << c.path;
    }
    // Even the root entry does not hold a relative path, so callers have to expect a null.
    EXPECT_EQ(os::mount_holding(m, "relative/path"), nullptr);
}

TEST(Mounts, RealDrivesAndTypes) {
    EXPECT_EQ(os::drive_root_of("/proc/self"), "/proc");
    EXPECT_EQ(os::file_system_type("/proc/self/status"), "proc");
    temp_folder t;
    std::string root = os::drive_root_of(t.path);
    ASSERT_FALSE(root.empty());
    // The path is made canonical before the comparison, because the temporary folder may itself be
    // reached through a link and the drive's root is given without one.
    EXPECT_TRUE(os::path_has_prefix(fsys::canonical(t.path).string(), root));
    errno = 0;
    EXPECT_EQ(os::drive_root_of(t.path + "/missing"), "");
    EXPECT_EQ(errno, ENOENT);
}

// FAT keeps a file's size in 32 bits, so a file there ends one byte short of 4 GiB. exFAT does not
// share the limit in spite of its name, which rules out matching on "fat" anywhere in the type.
TEST(Mounts, OnlyTheFatFamilyHasTheFourGibLimit) {
    for (const char *t : {"vfat", "msdos", "fat"})
        EXPECT_TRUE(os::has_4gib_file_limit(t)) << t;
    for (const char *t : {"exfat", "ntfs", "ntfs3", "fuseblk", "ext4", "xfs", "btrfs", "tmpfs"})
        EXPECT_FALSE(os::has_4gib_file_limit(t)) << t;
}

TEST(Space, ReportsTheDriveOrTheFailure) {
    host_restorer restore;
    temp_folder t;
    os::drive_space s;
    ASSERT_TRUE(os::query_drive_space(t.path, &s));
    EXPECT_GT(s.total, 0u);
    EXPECT_LE(s.free, s.unused) << "the reserve for the administrator counts as unused";
    EXPECT_LE(s.unused, s.total);
    // The real drive is asked first; then the call is made to fail, to show that its errno reaches
    // the caller unchanged.
    os_host.statvfs = [](const char *, struct statvfs *) {
        errno = EIO;
        return -1;
    };
    errno = 0;
    EXPECT_FALSE(os::query_drive_space(t.path, &s));
    EXPECT_EQ(errno, EIO);
}

// Each refusal is told apart by errno: ELOOP for a link, EPERM for a folder open to others or
// owned by someone else, ENOTDIR for a plain file. The empty string is the sign of failure in all
// of them.
TEST(PrivateFolder, MadeOrAcceptedOnlyWhenPrivate) {
    temp_folder t;
    std::string made = os::make_private_folder(t.path, "a");
    ASSERT_EQ(made, t.path + "/a");
    struct stat st;
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(os::make_private_folder(t.path, "a"), made) << "an existing private folder is used";

    // A link planted under the name: refused, and nothing made at its target.
    fsys::create_directory(t.path + "/elsewhere");
    fsys::create_directory_symlink(t.path + "/elsewhere", t.path + "/link");
    errno = 0;
    EXPECT_EQ(os::make_private_folder(t.path, "link"), "");
    EXPECT_EQ(errno, ELOOP);

    fsys::create_directory(t.path + "/open");
    // The mode is set separately because the one given at creation is cut by the umask; under a
    // umask of 077 the folder would come out private and be accepted.
    chmod((t.path + "/open").c_str(), 0755);
    errno = 0;
    EXPECT_EQ(os::make_private_folder(t.path, "open"), "");
    EXPECT_EQ(errno, EPERM);

    FILE *f = fopen((t.path + "/file").c_str(), "w");
    fclose(f);
    errno = 0;
    EXPECT_EQ(os::make_private_folder(t.path, "file"), "");
    EXPECT_EQ(errno, ENOTDIR);

    if (geteuid() == 0) { // only root can give a folder away
        fsys::create_directory(t.path + "/theirs");
        // The mode is exactly what a private folder needs, so the refusal below can come only from
        // the owner.
        chmod((t.path + "/theirs").c_str(), 0700);
        ASSERT_EQ(chown((t.path + "/theirs").c_str(), 65534, 65534), 0);
        errno = 0;
        EXPECT_EQ(os::make_private_folder(t.path, "theirs"), "");
        EXPECT_EQ(errno, EPERM);
    }
}

TEST(PrivateFolder, AFailedCreateIsReported) {
    host_restorer restore;
    temp_folder t;
    os_host.mkdir = [](const char *, mode_t) {
        errno = EROFS;
        return -1;
    };
    errno = 0;
    EXPECT_EQ(os::make_private_folder(t.path, "a"), "");
    EXPECT_EQ(errno, EROFS);
}

// The second instance is a real process: flock is per open file, so only
// another process shows what a second start of the program sees.
static int lock_in_child(const std::string &folder) {
    pid_t pid = fork();
    if (pid == 0) {
        os::instance_lock lock;
        // The result travels back as the exit status. _exit skips the exit handlers and the
        // buffered output copied from the parent, which would otherwise run or be printed twice.
        _exit(static_cast<int>(lock.acquire(folder, "program")));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so it gives -1 instead of being read as a lock
    // result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLock, ASecondProcessIsToldTheFirstRuns) {
    temp_folder t;
    EXPECT_EQ(lock_in_child(t.path), os::instance_lock::acquired) << "nobody holds it yet";
    {
        os::instance_lock first;
        ASSERT_EQ(first.acquire(t.path, "program"), os::instance_lock::acquired);
        // The forked child also inherits a copy of the descriptor behind first. Its exit closes
        // just that copy, and since flock lasts until the final copy is closed, the parent still
        // holds the lock afterwards.
        EXPECT_EQ(lock_in_child(t.path), os::instance_lock::already_running);
        struct stat st;
        ASSERT_EQ(stat((t.path + "/program.lock").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(lock_in_child(t.path), os::instance_lock::acquired) << "released with its holder";
}

TEST(InstanceLock, ALinkAsTheLockFileIsRefused) {
    temp_folder t;
    // The link's target does not exist. An open that creates files and follows links would make
    // it, which the last check of this test rules out.
    fsys::create_symlink(t.path + "/target", t.path + "/program.lock");
    os::instance_lock lock;
    EXPECT_EQ(lock.acquire(t.path, "program"), os::instance_lock::failed);
    EXPECT_FALSE(fsys::exists(t.path + "/target"));
}

// What counts is the folder that was watched, not its path: another folder under the same name is
// not present, while the first one renamed back is, without a second call of watch().
TEST(DrivePresence, AFolderRemovedMovedOrReplacedIsGone) {
    temp_folder t;
    std::string drive = t.path + "/drive";
    fsys::create_directory(drive);
    os::drive_presence p;
    ASSERT_TRUE(p.watch(drive));
    EXPECT_TRUE(p.present());

    fsys::rename(drive, t.path + "/moved");
    EXPECT_FALSE(p.present()) << "moved away";
    fsys::create_directory(drive);
    EXPECT_FALSE(p.present()) << "another folder at the same path";
    fsys::remove(drive);
    fsys::rename(t.path + "/moved", drive);
    EXPECT_TRUE(p.present()) << "the same folder back";
    fsys::remove_all(drive);
    EXPECT_FALSE(p.present()) << "removed";

    os::drive_presence file;
    FILE *f = fopen((t.path + "/file").c_str(), "w");
    fclose(f);
    // A plain file cannot be watched, and after the failed watch() the object answers that nothing
    // is present.
    EXPECT_FALSE(file.watch(t.path + "/file"));
    EXPECT_FALSE(file.present());
}

// 2052 is the answer for Simplified Chinese and 1033 for everything else. Letter case and the
// choice of '-' or '_' do not matter, and zh alone counts as Simplified. A Hant script outranks
// the region, so zh-Hant-CN gives 1033, and zha is a different language that merely begins with
// the same letters.
TEST(UiLanguage, SimplifiedChineseLocalesOnly) {
    struct {
        const char *locale;
        int language;
    } cases[] = {
        {"zh_CN.UTF-8", 2052},   {"zh_SG", 2052},       {"zh", 2052},    {"zh-Hans", 2052},
        {"ZH_cn.gb18030", 2052}, {"zh_TW.UTF-8", 1033}, {"zh_HK", 1033}, {"zh_MO", 1033},
        {"zh-Hant-CN", 1033},    {"en_US.UTF-8", 1033}, {"C", 1033},     {"", 1033},
        {"zha", 1033},           {"de_DE@euro", 1033},
    };
    for (const auto &c : cases)
        EXPECT_EQ(os::ui_language_of_locale(c.locale), c.language) << c.locale;
}

// LC_ALL goes before LC_MESSAGES and that before LANG, with LANGUAGE ahead of them. The exception
// is the locale "C", which switches LANGUAGE off as it does in gettext: "zh_CN:en" gives 2052
// beside an English LANG but 1033 beside LC_ALL=C.
TEST(UiLanguage, FromTheEnvironmentInTheLibraryOrder) {
    struct {
        const char *language, *lc_all, *lc_messages, *lang;
        int expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", 2052},
        {nullptr, "en_US.UTF-8", nullptr, "zh_CN.UTF-8", 1033},
        {nullptr, nullptr, "zh_CN.UTF-8", "en_US.UTF-8", 2052},
        {"zh_CN:en", nullptr, nullptr, "en_US.UTF-8", 2052},
        {"zh_CN:en", "C", nullptr, nullptr, 1033},
        {nullptr, nullptr, nullptr, nullptr, 1033},
    };
    const char *names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const auto &c : cases) {
        const char *values[] = {c.language, c.lc_all, c.lc_messages, c.lang};
        for (int i = 0; i < 4; ++i) {
            // Variables a row leaves null are removed, so neither the row before nor the tester's
            // own environment can decide the answer.
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(os::ui_language(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

// Names from outside (a vault, a user's typing) never leave the folder they
// are joined to.
TEST(FileNames, OnlyOneStepNamesAreSafe) {
    // A backslash is refused because it separates folders on Windows, although Linux allows it in
    // a name; a question mark passes. The name with a NUL is built with its length, as the literal
    // alone would end at the NUL and become the harmless "a".
    const std::pair<std::string, bool> cases[] = {
        {"file.txt", true}, {"..hidden", true}, {"a b", true},   {"名前", true},
        {"why?.txt", true}, {"", false},        {".", false},    {"..", false},
        {"a/b", false},     {"/", false},       {"a\\b", false}, {std::string("a\0b", 3), false},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(os::unsafe_name_reason(name) == nullptr, safe) << testing::PrintToString(name);
}

// Text that is not UTF-8 (a name written by another program) is shown with
// U+FFFD for each stray byte; well-formed text passes unchanged.
TEST(FileNames, RepairedUtf8ReplacesEachStrayByte) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Replacement goes by byte, not by sequence. In "a\xE5\x90z" the first stray byte announces
    // three bytes but z cannot continue it, so two marks appear and z is kept. Overlong forms,
    // surrogates and values past the Unicode range count as stray in each of their bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"名前.txt", "名前.txt"},
        {"caf\xE9", "caf" + fffd},                       // Latin-1
        {"\xC3", fffd},                                  // cut short at the end
        {"a\xE5\x90z", "a" + fffd + fffd + "z"},         // cut short inside
        {"\xC0\xAF", fffd + fffd},                       // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},            // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // past U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},        // U+1F600, kept
    };
    for (const auto &[text, repaired] : cases) {
        EXPECT_EQ(os::repaired_utf8(text), repaired) << testing::PrintToString(text);
        // Ties the two functions together: text is valid exactly when repairing leaves it as it
        // was, and repaired text is valid in each case.
        EXPECT_EQ(utf8::valid(text), text == repaired) << testing::PrintToString(text);
        EXPECT_TRUE(utf8::valid(os::repaired_utf8(text))) << testing::PrintToString(text);
    }
    // Offsets: each byte of the input, and its end, in the output.
    std::vector<size_t> offsets;
    // The literal is split because \xE9b would be read as a single hexadecimal escape. The stray
    // byte at offset 1 grows to the three bytes of U+FFFD, so b moves from 2 to 4 and the end from
    // 3 to 5; three bytes of input give four offsets.
    EXPECT_EQ(os::repaired_utf8("a\xE9"
                                "b",
                                &offsets),
              "a" + fffd + "b");
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 1, 4, 5}));
}

namespace {

// The folder open_folder_steps gives for steps, compared by identity with
// the folder at `expected` (relative to root); "" when it must fail.
struct folder_case {
    std::vector<std::string> steps;
    bool create;
    // A null pointer marks a case that must fail, while "" stands for the root itself, which is
    // what an empty list of steps opens.
    const char *expected;
};

// Inode numbers identify a folder within one file system, which is enough here as the compared
// folders lie in one temporary tree. 0 means the descriptor could not be examined.
ino_t inode_of(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Every case twice: with the one-call open the kernel offers, and with the
// step-by-step walk it falls back to where that is missing.
TEST(SafeWrite, FolderStepsNeverFollowALinkInEitherWay) {
    host_restorer restore;
    for (bool one_call : {true, false}) {
        temp_folder t, outside;
        fsys::create_directories(t.path + "/a/b/c");
        fsys::create_directory_symlink(t.path + "/a", t.path + "/link");
        // This link stays inside the tree, unlike the one below that leads outside; both have to
        // be refused, so checking where a link ends would not be enough.
        fsys::create_directory_symlink("b", t.path + "/a/lb");
        fsys::create_directory_symlink(outside.path, t.path + "/a/out");
        std::FILE *f = std::fopen((t.path + "/file").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        int root = open(t.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(root, 0);
        os_host = os_host_posix;
        // ENOSYS is what a kernel answers for a call it does not have, and it sends
        // open_folder_steps to the walk.
        if (!one_call) {
            os_host.open_folder_beneath = [](int, const char *) {
                errno = ENOSYS;
                return -1;
            };
        }
        // The cases share one tree and run in order, so the one that really makes new folders
        // stands last. With create set, a link is still refused and not replaced, and an empty
        // step fails instead of being skipped.
        folder_case cases[] = {
            {{}, false, ""},
            {{"a"}, false, "a"},
            {{"a", "b", "c"}, false, "a/b/c"},
            {{"a", "b", "c"}, true, "a/b/c"},
            {{"link"}, false, nullptr},
            {{"link", "b"}, true, nullptr},
            {{"a", "lb"}, false, nullptr},
            {{"a", "lb", "c"}, false, nullptr},
            {{"a", "out"}, true, nullptr},
            {{"a", "out", "new"}, true, nullptr},
            {{"file"}, false, nullptr},
            {{"a", "missing"}, false, nullptr},
            {{"a", "", "b"}, false, nullptr},
            {{"a", "new", "deeper"}, true, "a/new/deeper"},
        };
        for (const folder_case &c : cases) {
            std::string what = std::string(one_call ? "one call: " : "walk: ") +
                               (c.create ? "create " : "") + std::to_string(c.steps.size()) +
                               " steps" + (c.steps.empty() ? "" : " from " + c.steps[0]);
            errno = 0;
            int fd = os::open_folder_steps(root, c.steps, c.create, 0700);
            if (!c.expected) {
                EXPECT_LT(fd, 0) << what;
                EXPECT_NE(errno, 0) << what;
                // An unexpected success is closed too, so a failing case does not leak its
                // descriptor into the rest.
                if (fd >= 0)
                    close(fd);
                continue;
            }
            ASSERT_GE(fd, 0) << what << ": " << strerror(errno);
            struct stat want;
            ASSERT_EQ(stat((t.path + "/" + c.expected).c_str(), &want), 0) << what;
            EXPECT_EQ(inode_of(fd), want.st_ino) << what;
            close(fd);
        }
        EXPECT_TRUE(fsys::is_empty(outside.path)) << "a folder was made through a link";
        close(root);
    }
}

TEST(SafeWrite, AnExistingFolderOpensInOneCall) {
    host_restorer restore;
    temp_folder t;
    fsys::create_directories(t.path + "/a/b/c");
    int root = open(t.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    // The lambda below captures nothing, so what it records goes into static variables. calls is
    // set to 0 explicitly because statics keep their value when the test is repeated in one
    // process.
    static int calls, opened, failure;
    calls = 0;
    os_host.open_folder_beneath = [](int dir, const char *path) {
        calls++;
        opened = os_host_posix.open_folder_beneath(dir, path);
        failure = opened < 0 ? errno : 0;
        return opened;
    };
    // create is set although the folders all exist: being allowed to make folders must not by
    // itself cause the slower walk.
    int fd = os::open_folder_steps(root, {"a", "b", "c"}, true, 0700);
    ASSERT_GE(fd, 0) << strerror(errno);
    close(fd);
    close(root);
    // Where the kernel lacks the call, the walk is the right behaviour and the counts below would
    // say nothing.
    if (failure == ENOSYS)
        GTEST_SKIP() << "the kernel cannot open a path without links in one call";
    EXPECT_EQ(calls, 1);
    // Both descriptors are closed by now and only their numbers are compared. Equal numbers show
    // that the result of the single call was handed back directly.
    EXPECT_EQ(fd, opened) << "the folder was opened step by step";
}

namespace {

// Lists hidden names as well, so a temporary file left behind would show up whatever it is called.
// Sorting is needed because the directory gives its entries in no fixed order.
std::vector<std::string> folder_names(const std::string &path) {
    std::vector<std::string> names;
    for (const auto &e : fsys::directory_iterator(path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as empty. c is an int so that a byte of 0xFF is not mistaken
// for EOF.
std::string file_text(const std::string &path) {
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    for (int c; f && (c = fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    if (f)
        fclose(f);
    return text;
}

} // namespace

// A written file appears under its name only whole, never replaces one
// unless asked, and a failed one leaves nothing in the folder, not even its
// temporary file.
TEST(SafeWrite, AFileAppearsOnlyWhole) {
    temp_folder t;
    int dir = open(t.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // Makes a fill function for a given text. The inner lambda copies the pointer, since the outer
    // call has returned by the time write_file_at runs it; the texts are literals and outlive
    // both.
    auto writes = [](const char *text) {
        return [text](int fd) { return os::write_all(fd, text, strlen(text), nullptr); };
    };
    ASSERT_EQ(os::write_file_at(dir, "a", false, 1000000, 0600, writes("first")), 0);
    struct stat st;
    ASSERT_EQ(stat((t.path + "/a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    errno = 0;
    EXPECT_EQ(os::write_file_at(dir, "a", false, -1, 0600, writes("second")), -1);
    EXPECT_EQ(errno, EEXIST);
    // Some bytes are written before the failure, so there is a partly filled temporary file to
    // clean up. errno is set last because the write could change it, and it has to survive the
    // cleanup to reach the caller.
    auto fails = [](int fd) {
        os::write_all(fd, "part", 4, nullptr);
        errno = EIO;
        return -1;
    };
    errno = 0;
    EXPECT_EQ(os::write_file_at(dir, "b", false, -1, 0600, fails), -1);
    EXPECT_EQ(errno, EIO);
    // Even with replace set, the old file stays until the new one is whole: the rename comes after
    // fill has succeeded, so "a" still reads "first" below.
    EXPECT_EQ(os::write_file_at(dir, "a", true, -1, 0600, fails), -1);
    EXPECT_EQ(folder_names(t.path), std::vector<std::string>{"a"});
    EXPECT_EQ(file_text(t.path + "/a"), "first");

    ASSERT_EQ(os::write_file_at(dir, "a", true, -1, 0600, writes("third")), 0);
    EXPECT_EQ(folder_names(t.path), std::vector<std::string>{"a"});
    EXPECT_EQ(file_text(t.path + "/a"), "third");
    close(dir);
}

// Files moved at once: as many tasks run together as the pool has workers,
// never more, each exactly once. The first tasks wait for each other, so a
// pool running one at a time would never let them through (the wait is
// bounded only so that such a pool fails rather than hangs).
TEST(TaskPool, RunsAsManyTasksTogetherAsItHasWorkersAndNoMore) {
    constexpr size_t workers = 3, tasks = 12;
    std::mutex m;
    std::condition_variable cv;
    size_t running = 0, most = 0;
    // Stays true once set. Waiting on running == workers instead could strand a task, because the
    // first one to wake lowers running before the others look.
    bool gathered = false;
    std::vector<int> runs(tasks, 0);
    std::vector<size_t> seenWorkers;
    {
        os::task_pool pool(workers);
        for (size_t i = 0; i < tasks; ++i)
            pool.submit([&, i](size_t w) {
                std::unique_lock<std::mutex> lock(m);
                ++runs[i];
                seenWorkers.push_back(w);
                most = std::max(most, ++running);
                if (running == workers)
                    gathered = true;
                cv.notify_all();
                // Only the first three tasks wait, one for each worker. The wait gives up m, which
                // lets the others enter and be counted; the nine later tasks pass straight
                // through.
                if (i < workers)
                    cv.wait_for(lock, std::chrono::seconds(30), [&] { return gathered; });
                --running;
            });
        pool.drain();
        std::lock_guard<std::mutex> lock(m);
        EXPECT_TRUE(gathered) << "the first tasks never ran together";
        EXPECT_EQ(running, 0u) << "drain returned while tasks ran";
    }
    EXPECT_EQ(most, workers);
    EXPECT_EQ(runs, std::vector<int>(tasks, 1));
    for (size_t w : seenWorkers)
        EXPECT_LT(w, workers);
}

// The feeding thread reports progress: woken runs on its own thread, after
// it slept because too many tasks were pending; drain returns only once
// every task has finished, however late their gate opens.
TEST(TaskPool, WakesTheFeedingThreadOnItsOwnThreadAndDrainsEverything) {
    const std::thread::id feeder = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int finished = 0, woken = 0;
    bool elsewhere = false;
    // woken and elsewhere are changed without the mutex, which is sound as long as the callback
    // runs on the feeding thread, the very thing elsewhere records.
    auto onWake = [&] {
        ++woken;
        elsewhere = elsewhere || std::this_thread::get_id() != feeder;
    };
    std::thread opener;
    {
        os::task_pool pool(2);
        for (int i = 0; i < 9; ++i) {
            pool.submit(
                [&](size_t) {
                    std::unique_lock<std::mutex> lock(m);
                    cv.wait(lock, [&] { return open; });
                    ++finished;
                },
                onWake);
            // The gate needs a thread of its own: the feeder may be asleep inside submit() and
            // could not open it, while the workers are all waiting for it.
            if (i == 3) // four pending: the next submit sleeps, unless the gate opened first
                opener = std::thread([&] {
                    std::lock_guard<std::mutex> lock(m);
                    open = true;
                    cv.notify_all();
                });
        }
        pool.drain(onWake);
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(finished, 9) << "drain returned while tasks were pending";
    }
    opener.join();
    // Nine calls of submit() and one of drain() can wait, which allows ten wakes at one for each.
    EXPECT_LE(woken, 10) << "woken more often than the feeder waited";
    EXPECT_FALSE(elsewhere);
}

TEST(TaskPool, ForEachParallelStartsNothingOnceToldToStop) {
    std::vector<uint64_t> sizes(400, 4096);
    // Each count is atomic because the workers raise them at the same time. The vector is built by
    // size, as atomics cannot be copied into it.
    std::vector<std::atomic<int>> runs(sizes.size());
    std::atomic<bool> stop{false};
    os::for_each_parallel(
        sizes,
        [&](size_t i, size_t w) {
            EXPECT_LT(w, os::parallel_workers());
            ++runs[i];
            if (i == 20)
                stop = true;
        },
        [&] { return stop.load(); });
    size_t ran = 0;
    for (auto &r : runs) {
        EXPECT_LE(r.load(), 1);
        ran += static_cast<size_t>(r.load());
    }
    // Items start in order, so by the time item 20 sets the flag, items 0 to 20 have been handed
    // out: 21 at least. Each worker may have passed its check just before the flag was set and
    // start one more, hence the upper bound.
    EXPECT_GE(ran, 21u);
    EXPECT_LE(ran, 21u + os::parallel_workers()) << "items went on starting after the stop";
}
