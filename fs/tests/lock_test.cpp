// fs_lock: the vault's one-writer lock, an flock on the vault directory. A
// descriptor of the directory opened here stands for another program: flock
// locks belong to open file descriptions, so it competes like one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include <thread>

#include "fs/host.h"
#include "vault_fixture.h"

namespace {

namespace stdfs = std::filesystem;

// The vault directory, opened apart from the core.
struct other_program {
    int fd;
    explicit other_program(const stdfs::path &dir)
        : fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~other_program() { close(fd); }
    // 0, or the errno of a lock that is not free.
    int try_lock(int op) { return flock(fd, op | LOCK_NB) == 0 ? 0 : errno; }
};

class Lock : public test::VaultTest {};

TEST_F(Lock, ExclusiveAndSharedAgainstAnotherProgram) {
    struct {
        int ours;   // FS_LOCK_*
        int theirs; // LOCK_SH or LOCK_EX, asked after ours
        int result; // 0 or the errno the other program gets
    } cases[] = {
        {FS_LOCK_EXCLUSIVE, LOCK_SH, EWOULDBLOCK},
        {FS_LOCK_EXCLUSIVE, LOCK_EX, EWOULDBLOCK},
        {FS_LOCK_SHARED, LOCK_SH, 0},
        {FS_LOCK_SHARED, LOCK_EX, EWOULDBLOCK},
    };
    for (const auto &c : cases) {
        other_program other(vault_dir());
        ASSERT_EQ(fs_lock(c.ours), 0) << strerror(errno);
        EXPECT_EQ(other.try_lock(c.theirs), c.result) << c.ours << " " << c.theirs;
        ASSERT_EQ(fs_unlock(), 0);
        EXPECT_EQ(other.try_lock(LOCK_EX), 0) << "released";
    }
}

TEST_F(Lock, BusyFailsAtOnceAndUmountReleases) {
    other_program other(vault_dir());
    ASSERT_EQ(other.try_lock(LOCK_SH), 0);
    EXPECT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(fs_lock(FS_LOCK_SHARED), 0) << "readers share";
    ASSERT_EQ(flock(other.fd, LOCK_UN), 0);

    ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), 0) << "a shared lock converts";
    EXPECT_EQ(other.try_lock(LOCK_SH), EWOULDBLOCK);
    ASSERT_EQ(fs_umount(), 0);
    EXPECT_EQ(other.try_lock(LOCK_EX), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
}

TEST_F(Lock, RefusesBadFlagsAndAMissingVault) {
    for (int flags : {0, FS_LOCK_WAIT, FS_LOCK_SHARED | FS_LOCK_EXCLUSIVE, 64}) {
        EXPECT_EQ(fs_lock(flags), -1) << flags;
        EXPECT_EQ(errno, EINVAL) << flags;
    }
    ASSERT_EQ(fs_umount(), 0);
    EXPECT_EQ(fs_lock(FS_LOCK_SHARED), -1);
    EXPECT_EQ(errno, EBADF) << "not mounted";

    test::temp_dir empty;
    ASSERT_EQ(fs_mount(empty.str().c_str()), ENOENT);
    EXPECT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(stdfs::exists(empty.path / ".CorvaneVaultline")) << "nothing created";
    ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE | FS_LOCK_CREATE), 0);
    other_program other(empty.path / ".CorvaneVaultline");
    EXPECT_EQ(other.try_lock(LOCK_SH), EWOULDBLOCK);
    EXPECT_EQ(fs_mkfs("pass-word", nullptr), 0) << "a vault is made in the locked folder";
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
}

// The descriptor holding the lock is not inherited by programs the caller starts.
TEST_F(Lock, DescriptorIsCloseOnExec) {
    ASSERT_EQ(fs_lock(FS_LOCK_SHARED), 0);
    std::string dir = stdfs::canonical(vault_dir()).string();
    int found = 0;
    for (auto &e : stdfs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        stdfs::path target = stdfs::read_symlink(e.path(), ec);
        if (ec || target != dir)
            continue;
        int fd = std::stoi(e.path().filename().string());
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        found++;
    }
    EXPECT_EQ(found, 1);
}

// Every host call goes through the replaceable table, this one too.
TEST_F(Lock, GoesThroughTheHostTable) {
    host_ops saved = host;
    host.flock = [](int, int) -> int {
        errno = ENOLCK;
        return -1;
    };
    EXPECT_EQ(fs_lock(FS_LOCK_EXCLUSIVE), -1);
    EXPECT_EQ(errno, ENOLCK);
    host = saved;
}

// A waiting program whose vault directory is replaced meanwhile (a restore)
// locks the directory now in its place, not the old one.
TEST_F(Lock, WaiterLocksTheDirectoryNowInPlace) {
    auto *other = new other_program(vault_dir());
    ASSERT_EQ(other->try_lock(LOCK_EX), 0);
    int result = -2;
    std::thread waiter([&] { result = fs_lock(FS_LOCK_EXCLUSIVE | FS_LOCK_WAIT); });
    // Swapped in one step: the vault's path never goes missing.
    stdfs::create_directory(drive.path / "old-vault");
    ASSERT_EQ(renameat2(AT_FDCWD, vault_dir().c_str(), AT_FDCWD, (drive.path / "old-vault").c_str(),
                        RENAME_EXCHANGE),
              0)
        << strerror(errno);
    delete other; // releases the old directory's lock
    waiter.join();
    EXPECT_EQ(result, 0) << strerror(errno);
    other_program new_one(vault_dir());
    EXPECT_EQ(new_one.try_lock(LOCK_SH), EWOULDBLOCK) << "the new directory is the one locked";
    other_program old_one(drive.path / "old-vault");
    EXPECT_EQ(old_one.try_lock(LOCK_EX), 0);
}

} // namespace
