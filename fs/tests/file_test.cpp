// Files and folders through handles: round trips, listings, rename and
// move, removal of every object, errors, and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <thread>

#include "fault_host.h"
#include "vault_fixture.h"

namespace {

using test::VaultTest;
using names = std::vector<std::string>;

class Files : public VaultTest {};

TEST_F(Files, SmallRoundTripsAndNames) {
    // 3 MiB and 17 bytes, so the length is not a round one. The values of i * 131 repeat after 256
    // bytes; the i >> 9 term changes every 512 bytes, so that exchanged pieces are likely to show
    // up as a difference.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>((i * 131) ^ (i >> 9));
    struct {
        const char *path;
        std::string data;
    } files[] = {
        {"empty", ""},
        {"one", "1"},
        {"with space.txt", "spaced"},
        {"\xC3\x84rger \xC3\xBC.txt", "umlaut"},
        {"\xE4\xB8\xAD\xE6\x96\x87/\xE6\x96\x87.txt", "chinese"},
        {"a/b/c/deep.bin", big},
    };
    ASSERT_EQ(fs_mkdir("\xE4\xB8\xAD\xE6\x96\x87"), 0);
    ASSERT_EQ(fs_mkdir("a"), 0);
    // Parents are made before children, because nothing creates missing folders on the way. A
    // trailing slash and backslashes as separators must lead to the same folders as the plain
    // spelling used for writing below.
    ASSERT_EQ(fs_mkdir("a/b/"), 0);
    ASSERT_EQ(fs_mkdir("a\\b\\c"), 0);
    for (auto &f : files)
        test::write_vault_file(f.path, f.data);
    // Mounting anew makes the reads below depend on what was stored, not on state left over from
    // writing.
    remount("secret-pass");
    for (auto &f : files)
        EXPECT_TRUE(test::read_vault_file(f.path) == f.data) << f.path;

    // Names that differ only in letter case are the same name.
    test::write_vault_file("ONE", "replaced");
    EXPECT_EQ(test::read_vault_file("one"), "replaced");
    // The replaced file takes the spelling of the last write, and there is still only one entry.
    // The order ignores letter case: by plain byte values "ONE" would come before "a/".
    EXPECT_EQ(test::list_names(""),
              (names{"a/", "empty", "ONE", "with space.txt", "\xC3\x84rger \xC3\xBC.txt",
                     "\xE4\xB8\xAD\xE6\x96\x87/"}));
}

TEST_F(Files, ReadingStopsAtTheEnd) {
    test::write_vault_file("f", "0123456789");
    int fd = fs_open("f", FS_MODE_READ, 0);
    ASSERT_GE(fd, 0);
    uint64_t st[2];
    ASSERT_EQ(fs_fstat(fd, st), 0);
    EXPECT_EQ(st[0], 10u);
    char buf[64];
    EXPECT_EQ(fs_read(fd, buf, 4), 4);
    // The buffer has room for 64 bytes but only 10 - 4 = 6 are left, so the count is short. The
    // next read returns 0, which means the end and not an error.
    EXPECT_EQ(fs_read(fd, buf, sizeof buf), 6);
    EXPECT_EQ(0, memcmp(buf, "456789", 6));
    EXPECT_EQ(fs_read(fd, buf, sizeof buf), 0);
    // The handle is valid but was opened for reading, and that gives the same errno as a handle
    // that is not open at all.
    EXPECT_EQ(fs_write(fd, "x", 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(fs_close(fd), 0);
    // A closed handle stays refused for closing and reading as long as no later open has taken its
    // number.
    EXPECT_EQ(fs_close(fd), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(fs_read(fd, buf, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(Files, Errors) {
    ASSERT_EQ(fs_mkdir("dir"), 0);
    test::write_vault_file("dir/inside", "x");
    test::write_vault_file("file", "x");
    // The cases share one tree and must all fail, so none of them may change what the next one
    // finds. "DIR" and "DIR/a/b" check that the tests for an existing name and for a move below
    // itself ignore letter case too.
    struct {
        const char *what;
        std::function<int()> call;
        int err;
    } cases[] = {
        {"open null", [] { return fs_open(nullptr, FS_MODE_READ, 0); }, EINVAL},
        {"open mode 2", [] { return fs_open("file", 2, 0); }, EBADF},
        {"open a folder", [] { return fs_open("dir", FS_MODE_READ, 0); }, EISDIR},
        {"open the root", [] { return fs_open("", FS_MODE_READ, 0); }, EISDIR},
        {"write over a folder", [] { return fs_open("dir", FS_MODE_WRITE, 1); }, EISDIR},
        {"open missing", [] { return fs_open("none", FS_MODE_READ, 0); }, ENOENT},
        {"missing folder part", [] { return fs_open("none/x", FS_MODE_WRITE, 1); }, ENOENT},
        {"folder part is a file", [] { return fs_open("file/x", FS_MODE_WRITE, 1); }, ENOENT},
        {"above the root", [] { return fs_open("../x", FS_MODE_READ, 0); }, EINVAL},
        {"unlink a folder", [] { return fs_unlink("dir"); }, EISDIR},
        {"unlink missing", [] { return fs_unlink("none"); }, ENOENT},
        {"mkdir existing file", [] { return fs_mkdir("file"); }, EEXIST},
        {"mkdir existing folder", [] { return fs_mkdir("DIR"); }, EEXIST},
        {"mkdir under a file", [] { return fs_mkdir("file/sub"); }, ENOENT},
        {"mkdir null", [] { return fs_mkdir(nullptr); }, EINVAL},
        {"rmdir a file", [] { return fs_rmdir("file"); }, EINVAL},
        {"rmdir missing", [] { return fs_rmdir("none"); }, ENOENT},
        {"rmdir null", [] { return fs_rmdir(nullptr); }, EINVAL},
        {"rmdir not empty", [] { return fs_rmdir("dir"); }, ENOTEMPTY},
        {"rename missing", [] { return fs_rename("none", "x"); }, ENOENT},
        {"rename onto existing", [] { return fs_rename("file", "dir"); }, EEXIST},
        {"rename only the case", [] { return fs_rename("file", "FILE"); }, EEXIST},
        {"folder into itself", [] { return fs_rename("dir", "dir/inner"); }, EINVAL},
        {"folder below itself", [] { return fs_rename("dir", "DIR/a/b"); }, EINVAL},
        {"read handle -1", [] { return fs_read(-1, nullptr, 0); }, EBADF},
        {"write handle 5000", [] { return fs_write(5000, "x", 1); }, EBADF},
    };
    for (auto &c : cases) {
        // Cleared so that an errno left by the case before cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(errno, c.err) << c.what;
    }
    EXPECT_EQ(fs_opendir("file"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Files, HandleLimit) {
    test::write_vault_file("f", "x");
    std::vector<int> fds;
    for (int i = 0; i < 2048; i++) {
        int fd = fs_open("f", FS_MODE_READ, 0);
        // Handles are numbered from 0 and an open takes the lowest free number. This holds only
        // while nothing else in the test has a file open.
        ASSERT_EQ(fd, i);
        fds.push_back(fd);
    }
    EXPECT_EQ(fs_open("f", FS_MODE_READ, 0), -1);
    EXPECT_EQ(errno, EMFILE);
    ASSERT_EQ(fs_close(fds[77]), 0);
    // The one free number is handed out again, so the table is full once more and the loop below
    // closes all 2048 handles through the old list.
    EXPECT_EQ(fs_open("f", FS_MODE_READ, 0), 77);
    for (int fd : fds)
        fs_close(fd);
}

TEST_F(Files, RenameAndMove) {
    ASSERT_EQ(fs_mkdir("x"), 0);
    ASSERT_EQ(fs_mkdir("x/sub"), 0);
    test::write_vault_file("x/sub/f.txt", "deep");
    test::write_vault_file("a.txt", "alpha");
    ASSERT_EQ(fs_mkdir("y"), 0);

    fs_dir *d = fs_opendir("");
    ASSERT_NE(d, nullptr);
    // The listing is sorted, so the first entry is a.txt here and b.txt after the renames.
    // Comparing the first entries therefore compares the time of the same file before and after.
    int64_t time_a = fs_readdir(d)->time;
    fs_closedir(d);
    auto objects = count_objects();

    ASSERT_EQ(fs_rename("a.txt", "b.txt"), 0);
    // The folder moves with its subfolder and file, and the handful of paths below it must resolve
    // under the new parent after a remount.
    ASSERT_EQ(fs_rename("x", "y/x"), 0);
    EXPECT_EQ(count_objects(), objects) << "moving rewrites no object";
    remount("secret-pass");
    EXPECT_EQ(test::list_names(""), (names{"b.txt", "y/"}));
    EXPECT_EQ(test::list_names("y/x/sub"), (names{"f.txt"}));
    EXPECT_EQ(test::read_vault_file("y/x/sub/f.txt"), "deep");
    EXPECT_EQ(test::read_vault_file("b.txt"), "alpha");
    d = fs_opendir("");
    EXPECT_EQ(fs_readdir(d)->time, time_a);
    fs_closedir(d);

    // A new file at a moved file's old path gets the id counted up by one.
    test::write_vault_file("a.txt", "new alpha");
    // Had the new file taken over the object that b.txt still uses, this would read "new alpha".
    EXPECT_EQ(test::read_vault_file("b.txt"), "alpha");
    EXPECT_EQ(test::read_vault_file("a.txt"), "new alpha");
}

TEST_F(Files, DeletingEverythingLeavesNoObject) {
    ASSERT_EQ(fs_mkdir("d"), 0);
    ASSERT_EQ(fs_mkdir("d/e"), 0);
    test::write_vault_file("d/e/f", std::string(100000, 'f'));
    test::write_vault_file("g", "g");
    test::write_vault_file("g", "overwritten"); // the old object goes at once
    // Two folders and two files at one object each; the root's index is not counted. A leftover
    // from the first "g" would make it 5.
    EXPECT_EQ(count_objects(), 4);
    ASSERT_EQ(fs_unlink("d/e/f"), 0);
    // Contents go before their folder, since rmdir refuses a folder that is not empty.
    ASSERT_EQ(fs_rmdir("d/e/"), 0);
    ASSERT_EQ(fs_rmdir("d"), 0);
    ASSERT_EQ(fs_unlink("g"), 0);
    std::vector<std::string> left;
    // Looks at the vault folder itself instead of counting objects, so stray files of other kinds
    // would be noticed as well.
    for (auto &e : std::filesystem::directory_iterator(vault_dir()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (names{"config", "index"}));
}

TEST_F(Files, ListingHidesChunkNames) {
    test::write_vault_file("what?.txt", "hidden name");
    test::write_vault_file("shown", "s");
    EXPECT_EQ(test::list_names(""), (names{"shown"}));
    fs_dir *d = fs_opendir("");
    ASSERT_NE(d, nullptr);
    // The count includes the hidden entry, so it can be larger than the number of records
    // fs_readdir returns. Loops must stop at null, not at count.
    EXPECT_EQ(d->count, 2);
    // These sizes and offsets pin the binary layout of the listing. With the name at 24, a record
    // of 808 bytes leaves 784 bytes from there to its end.
    EXPECT_EQ(sizeof(fs_dirent), 808u);
    EXPECT_EQ(offsetof(fs_dirent, size), 8u);
    EXPECT_EQ(offsetof(fs_dirent, time), 16u);
    EXPECT_EQ(offsetof(fs_dirent, name), 24u);
    EXPECT_EQ(offsetof(fs_dir, entries), 8u);
    fs_readdir(d);
    // The first call returned "shown"; this one skips the hidden name and reports the end as null
    // with ENOENT.
    EXPECT_EQ(fs_readdir(d), nullptr);
    EXPECT_EQ(errno, ENOENT);
    fs_closedir(d);
}

TEST_F(Files, AFileAppearsOnlyWhenComplete) {
    test::write_vault_file("f", "old content");
    int objects = count_objects();
    // The last argument declares the size in bytes. Nine are promised and three written at first,
    // so the file is incomplete for as long as this handle is open.
    int fd = fs_open("f", FS_MODE_WRITE, 9);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fs_write(fd, "new", 3), 3);
    EXPECT_EQ(test::read_vault_file("f"), "old content") << "still the complete old file";
    {
        // Fails the first host write and those after it, like a drive that stays full, so a retry
        // or a later flush cannot succeed.
        test::fault_injector fault(test::CALL_WRITE, 0, ENOSPC, true);
        std::string rest(4 << 20, '\0'); // incompressible, to reach the drive
        uint32_t x = 1;
        // Takes the top byte of a linear congruential generator, as its low bits repeat after
        // short cycles and would compress.
        for (char &c : rest)
            c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
        // The declared nine bytes are far exceeded here, but the size is only checked at close, so
        // the host's error is the one reported.
        EXPECT_EQ(fs_write(fd, rest.data(), static_cast<int>(rest.size())), -1);
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(fs_close(fd), -1);
    }
    EXPECT_EQ(test::read_vault_file("f"), "old content");
    EXPECT_EQ(count_objects(), objects) << "the unfinished file's objects are gone";

    // Fewer or more bytes than declared: not stored.
    for (int written : {3, 12}) {
        fd = fs_open("f", FS_MODE_WRITE, 9);
        ASSERT_GE(fd, 0);
        // Both writes succeed, even the one of 12 bytes into a file declared as 9. The mismatch
        // comes out at close, which is why callers must check its result.
        ASSERT_EQ(fs_write(fd, "0123456789ab", written), written);
        EXPECT_EQ(fs_close(fd), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(test::read_vault_file("f"), "old content");
    }
    EXPECT_EQ(count_objects(), objects);

    fd = fs_open("new-file", FS_MODE_WRITE, 3);
    ASSERT_GE(fd, 0);
    // An open new file has no entry yet; the successful close below is what adds it.
    EXPECT_EQ(test::list_names(""), (names{"f"}));
    ASSERT_EQ(fs_write(fd, "abc", 3), 3);
    ASSERT_EQ(fs_close(fd), 0);
    EXPECT_EQ(test::list_names(""), (names{"f", "new-file"}));
}

TEST_F(Files, BatchedChangesReachTheDriveAtSync) {
    test::write_vault_file("kept", "k");
    test::write_vault_file("doomed", "d");
    auto index_before = test::read_host_file(vault_dir() / "index");
    int objects = count_objects();
    ASSERT_EQ(fs_set_batched(1), 0);
    ASSERT_EQ(fs_mkdir("sub"), 0);
    // File i holds i * 100 equal letters, so f0 is empty and f7 is 700 times 'h'. The empty file
    // still counts as one object below.
    for (int i = 0; i < 30; i++)
        test::write_vault_file("sub/f" + std::to_string(i), std::string(i * 100, 'a' + i % 26));
    ASSERT_EQ(fs_unlink("doomed"), 0);
    ASSERT_EQ(fs_rename("kept", "sub/kept"), 0);
    // Listings show the batched state at once: "doomed" is gone and "kept" has moved, which leaves
    // "sub" alone in the root and 30 + 1 entries in it.
    EXPECT_EQ(test::list_names("").size(), 1u);
    EXPECT_EQ(test::list_names("sub").size(), 31u);
    EXPECT_EQ(test::read_host_file(vault_dir() / "index"), index_before)
        << "nothing written to the root index yet";
    // Starts from 2 objects: with the folder and its 30 files that makes 33, "doomed" still among
    // them. The sync brings it to 32.
    EXPECT_EQ(count_objects(), objects + 1 + 30) << "no object deleted before the sync";

    ASSERT_EQ(fs_sync(), 0);
    EXPECT_NE(test::read_host_file(vault_dir() / "index"), index_before);
    EXPECT_EQ(count_objects(), objects - 1 + 1 + 30);
    // Batching is still on after the sync, so this file depends on the remount to reach the drive,
    // giving 31 + 1 entries.
    test::write_vault_file("sub/after-sync", "x");
    remount("secret-pass"); // unmounting syncs too
    auto listed = test::list_names("sub");
    EXPECT_EQ(listed.size(), 32u);
    EXPECT_EQ(test::read_vault_file("sub/f7"), std::string(700, 'h'));
    EXPECT_EQ(test::read_vault_file("sub/kept"), "k");
    EXPECT_EQ(fs_open("doomed", FS_MODE_READ, 0), -1);
}

// Deleting a tree in a batch: nothing changes on the drive until the sync;
// then only the indexes that remain are written (the deleted folders' own
// indexes go with them), and every object of the tree is gone.
TEST_F(Files, BatchedDeletesWriteOnlyTheIndexesThatRemain) {
    test::write_vault_file("kept", "k");
    ASSERT_EQ(fs_mkdir("tree"), 0);
    ASSERT_EQ(fs_mkdir("tree/deeper"), 0);
    // Multiples of 3 go to the inner folder, 50 files, and the other 100 to the outer one. With
    // two folders and "kept" that makes 153 objects.
    for (int i = 0; i < 150; i++)
        test::write_vault_file((i % 3 ? "tree/f" : "tree/deeper/f") + std::to_string(i),
                               std::string(100 + i, 'a' + i % 26));
    int objects_before = count_objects();
    auto index_before = test::read_host_file(vault_dir() / "index");

    ASSERT_EQ(fs_set_batched(1), 0);
    for (int i = 0; i < 150; i++)
        ASSERT_EQ(fs_unlink(((i % 3 ? "tree/f" : "tree/deeper/f") + std::to_string(i)).c_str()), 0);
    ASSERT_EQ(fs_rmdir("tree/deeper"), 0);
    ASSERT_EQ(fs_rmdir("tree"), 0);
    EXPECT_EQ(test::list_names(""), (names{"kept"}));
    EXPECT_EQ(test::read_host_file(vault_dir() / "index"), index_before);
    EXPECT_EQ(count_objects(), objects_before) << "no object deleted before the sync";

    long indexes_written;
    {
        // Used as a counter only: no call is made to fail. One rename is taken as one index
        // written, so the injector must surround the sync and nothing else.
        test::fault_injector renames(test::CALL_RENAME, LONG_MAX, EIO);
        ASSERT_EQ(fs_sync(), 0);
        indexes_written = renames.calls();
    }
    EXPECT_EQ(indexes_written, 1) << "the root's index only";
    EXPECT_EQ(count_objects(), 1) << "the object of 'kept'";
    ASSERT_EQ(fs_set_batched(0), 0);
    remount("secret-pass");
    EXPECT_EQ(test::list_names(""), (names{"kept"}));
    EXPECT_EQ(test::read_vault_file("kept"), "k");
}

// Folders made in a batch are flushed with it, not one by one.
TEST_F(Files, FoldersMadeInABatchAreFlushedWithIt) {
    ASSERT_EQ(fs_set_batched(1), 0);
    long flushes;
    {
        // Counts flushes without failing any. The scope ends before batching is switched off,
        // because that step may flush.
        test::fault_injector fsyncs(test::CALL_FSYNC, LONG_MAX, EIO);
        ASSERT_EQ(fs_mkdir("a"), 0);
        ASSERT_EQ(fs_mkdir("a/b"), 0);
        test::write_vault_file("a/b/c", "deep");
        // The file exists only in the batch so far, yet it must already keep its folder from being
        // removed.
        ASSERT_EQ(fs_rmdir("a/b"), -1);
        EXPECT_EQ(errno, ENOTEMPTY);
        ASSERT_EQ(fs_mkdir("e"), 0);
        ASSERT_EQ(fs_rmdir("e"), 0);
        ASSERT_EQ(fs_mkdir("e"), 0) << "made again under a new index file";
        flushes = fsyncs.calls();
    }
    EXPECT_EQ(flushes, 0);
    ASSERT_EQ(fs_set_batched(0), 0);
    remount("secret-pass");
    EXPECT_EQ(test::list_names(""), (names{"a/", "e/"}));
    EXPECT_EQ(test::read_vault_file("a/b/c"), "deep");
    EXPECT_EQ(test::list_names("e"), names{});
    // Value-initialized, so no callback is set; only the return value of the check matters here.
    fs_check_callbacks quiet{};
    EXPECT_EQ(fs_check(FS_CHECK_CLEAN, &quiet), 0);
}

TEST_F(Files, CachedIndexesFollowTheDrive) {
    test::write_vault_file("a", "1");
    // Taken between the two writes, this index knows "a" but not "b".
    auto older = test::read_host_file(vault_dir() / "index");
    test::write_vault_file("b", "2");
    EXPECT_EQ(test::list_names(""), (names{"a", "b"}));
    // Another program puts an older index back.
    test::write_host_file(vault_dir() / "index", older);
    // The listing must follow the file on the drive although the newer index was just in use; a
    // stale cache would still show "b".
    EXPECT_EQ(test::list_names(""), (names{"a"}));
    // A wrong password is refused even while the index is cached.
    ASSERT_EQ(fs_umount(), 0);
    ASSERT_EQ(fs_mount(drive.str().c_str()), 0);
    // Login returns 1 on success, unlike the calls here that return 0. It comes before the wrong
    // password so that the index has been opened once by then.
    EXPECT_EQ(fs_login("secret-pass"), 1);
    EXPECT_EQ(fs_login("not-the-password"), -1);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(Files, ThreadsOnDifferentHandles) {
    constexpr int threads = 4;
    std::vector<std::string> data(threads);
    for (int t = 0; t < threads; t++) {
        // The first file is large and incompressible: its object is written
        // and read through the second-thread stages.
        data[t].resize(t == 0 ? 12 << 20 : 600000 + t * 1000);
        uint32_t x = t + 1;
        for (size_t i = 0; i < data[t].size(); i++)
            data[t][i] = t == 0 ? static_cast<char>((x = x * 1103515245 + 12345) >> 24)
                                : static_cast<char>((i * (t + 3)) >> 2);
        test::write_vault_file("in" + std::to_string(t), data[t]);
    }
    // Ints rather than bools: a vector of bool packs its elements into shared words, and threads
    // setting neighbouring ones would race.
    std::vector<int> ok(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            // Each thread writes its copy while reading the original, in pieces.
            std::string name = "out" + std::to_string(t);
            int in = fs_open(("in" + std::to_string(t)).c_str(), FS_MODE_READ, 0);
            // The size has to be declared up front and match what is written, or the close at the
            // end fails.
            int out = fs_open(name.c_str(), FS_MODE_WRITE, data[t].size());
            // Leaves ok at 0, so the main thread reports the failure after joining.
            if (in < 0 || out < 0)
                return;
            // An odd size that divides none of the file lengths, so the last read is a short one
            // and pieces do not line up with round block borders.
            char buf[7777];
            int n;
            std::string seen;
            while ((n = fs_read(in, buf, sizeof buf)) > 0) {
                seen.append(buf, static_cast<size_t>(n));
                if (fs_write(out, buf, n) != n)
                    return;
            }
            // Closing the output belongs to the result, because the copy only appears in the
            // listing after a successful close.
            ok[t] = n == 0 && seen == data[t] && fs_close(in) == 0 && fs_close(out) == 0;
        });
    for (auto &th : pool)
        th.join();
    for (int t = 0; t < threads; t++) {
        EXPECT_TRUE(ok[t]) << t;
        EXPECT_TRUE(test::read_vault_file("out" + std::to_string(t)) == data[t]) << t;
    }
}

// Opening an object to read it takes a while, and happens after the lookup,
// outside the tree lock: unless the looked-up object is kept until it is
// open, a replacement of the file could delete it, or a new object take its
// name, in between.
int slow_object_open(const char *path, int flags, mode_t mode) {
    std::string_view p(path);
    // Delays only read-only opens of files other than an index. The access mode is masked and
    // compared because O_RDONLY is 0 on POSIX systems and cannot be tested as a bit.
    if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_DIRECTORY) && !p.ends_with("/index"))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Goes to the POSIX table directly; calling through host would come back to this function
    // while it is installed.
    return host_posix.open(path, flags, mode);
}

// Readers read objects outside the core's tree lock; a file replaced while
// one opens it must still open, with the old or the new content.
TEST_F(Files, ReadersSeeAWholeFileWhileItIsReplaced) {
    const std::string a(5000, 'a'), b(7000, 'b');
    test::write_vault_file("f", a);
    // The table is changed before the reader starts and put back after it is joined, so no thread
    // reads it while it changes.
    host_ops saved_host = host;
    host.open = slow_object_open;
    std::atomic<bool> done = false;
    std::atomic<int> bad = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            std::string got;
            // The two contents differ in letter and length, so a mixture or a cut-off file matches
            // neither. A read that fails counts as bad too.
            bad += !test::try_read_vault_file("f", got) || (got != a && got != b);
            reads++;
        }
    });
    // Failures are counted and checked after the join. An ASSERT inside the loop would return with
    // the thread still joinable, and destroying it then ends the program.
    int failed_writes = 0;
    // Runs at least 200 replacements and goes on until 50 reads are done, so a slow reader still
    // overlaps with the writer. It starts with b, as the file holds a, so each round changes the
    // content.
    for (int i = 0; i < 200 || reads < 50; i++) {
        const std::string &next = i % 2 ? a : b;
        int fd = fs_open("f", FS_MODE_WRITE, next.size());
        bool ok =
            fd >= 0 && fs_write(fd, next.data(), static_cast<int>(next.size())) == int(next.size());
        // The close stands before ok in the condition, so a failed write does not skip it and leak
        // the handle.
        ok = fd >= 0 && fs_close(fd) == 0 && ok;
        failed_writes += !ok;
    }
    done = true;
    reader.join();
    host = saved_host;
    EXPECT_EQ(failed_writes, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
}

} // namespace
