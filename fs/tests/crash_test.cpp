// Crashes at every write point of each operation: the process dies there
// (what it wrote stays), or the power goes (what was not flushed is lost).
// Afterwards the vault opens with the old or the new password, every file
// that was complete before reads back unchanged, and the check finds
// nothing worse than unreferenced objects or leftover temporary files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

#include "crash_host.h"
#include "fault_host.h"
#include "fs/fs_format.h"
#include "fs/object.h"
#include "vault_fixture.h"

namespace {

namespace stdfs = std::filesystem;
using test::read_vault_file;

const char *const before_pass = "before-pass";
const char *const after_pass = "after-pass";

constexpr uint64_t huge_size = chunk_size + 1;

// Closes a file being written; the first failure's errno is the one kept.
int finish_write(int fd, int result) {
    int saved = errno;
    int closed = fs_close(fd);
    if (result < 0) {
        errno = saved;
        return -1;
    }
    return closed;
}

// Writes size zero bytes through a small buffer.
int write_zeros(const char *path, uint64_t size) {
    int fd = fs_open(path, FS_MODE_WRITE, size);
    if (fd < 0)
        return -1;
    std::vector<char> zeros(8 << 20);
    int r = 0;
    for (uint64_t done = 0; done < size && r == 0;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, zeros.size()));
        r = fs_write(fd, zeros.data(), static_cast<int>(n)) < 0 ? -1 : 0;
        done += n;
    }
    return finish_write(fd, r);
}

// Absent, or exactly size zero bytes.
bool absent_or_zeros(const char *path, uint64_t size) {
    int fd = fs_open(path, FS_MODE_READ, 0);
    if (fd < 0)
        return errno == ENOENT;
    std::vector<char> buf(8 << 20);
    uint64_t total = 0;
    bool zero = true;
    int n;
    while ((n = fs_read(fd, buf.data(), static_cast<int>(buf.size()))) > 0) {
        for (int i = 0; i < n; i++)
            zero = zero && buf[i] == 0;
        total += static_cast<uint64_t>(n);
    }
    fs_close(fd);
    return n == 0 && zero && total == size;
}

const std::pair<const char *, const char *> tree_files[] = {
    {"tree/one.txt", "one"}, {"tree/deeper/two.txt", "two"}, {"tree/deeper/three.txt", "three"}};

// The vault every crash starts from.
struct base_vault {
    test::temp_dir drive;
    base_vault() {
        EXPECT_EQ(fs_mount(drive.str().c_str()), ENOENT);
        EXPECT_EQ(fs_mkfs(before_pass, "old hint"), 0);
        EXPECT_EQ(fs_mkdir("docs"), 0);
        EXPECT_EQ(fs_mkdir("empty"), 0);
        test::write_vault_file("keep.txt", "kept");
        test::write_vault_file("docs/a.txt", std::string(70000, 'a'));
        test::write_vault_file("old.txt", "old content");
        EXPECT_EQ(fs_mkdir("tree"), 0);
        EXPECT_EQ(fs_mkdir("tree/deeper"), 0);
        for (const auto &[path, content] : tree_files)
            test::write_vault_file(path, content);
        EXPECT_EQ(fs_umount(), 0);
    }
};

std::optional<std::string> try_read(const std::string &path) {
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    std::vector<char> buf(1 << 20);
    int n;
    while ((n = fs_read(fd, buf.data(), static_cast<int>(buf.size()))) > 0)
        data.append(buf.data(), static_cast<size_t>(n));
    fs_close(fd);
    if (n < 0)
        return std::string("<unreadable>");
    return data;
}

int write_file(const char *path, const std::string &data) {
    int fd = fs_open(path, FS_MODE_WRITE, data.size());
    if (fd < 0)
        return -1;
    int r = 0;
    for (size_t done = 0; done < data.size() && r == 0;) {
        size_t n = std::min<size_t>(data.size() - done, 64 << 20);
        r = fs_write(fd, data.data() + done, static_cast<int>(n)) < 0 ? -1 : 0;
        done += n;
    }
    return finish_write(fd, r);
}

struct operation {
    const char *name;
    std::function<int()> run; // the operation's result
    // What may be seen of the files the operation touches: true if fine.
    std::function<bool()> outcome_ok;
    bool from_scratch = false; // creates the vault itself
    bool heavy = false;        // slow to repeat: fewer kinds of failure
};

bool is(const char *path, const std::optional<std::string> &want) {
    return try_read(path) == want;
}

const std::string old_content = "old content";

// Several changes in one batch, flushed together when the batch ends; the
// first failure's result and errno are kept.
int batch_of_changes() {
    if (fs_set_batched(1) < 0)
        return -1;
    int r = write_file("docs/b.txt", "bee");
    if (r == 0)
        r = write_file("new.txt", "fresh");
    if (r == 0)
        r = fs_unlink("old.txt");
    if (r == 0)
        r = fs_mkdir("newdir");
    if (r == 0)
        r = write_file("newdir/c.txt", "sea");
    int saved = errno;
    int flushed = fs_set_batched(0);
    if (r < 0) {
        errno = saved;
        return -1;
    }
    return flushed;
}

// What `vaultline rm -r tree` and `add --overwrite` do: deletions and a
// replacement in one batch.
int batch_of_deletions() {
    if (fs_set_batched(1) < 0)
        return -1;
    int r = 0;
    for (const auto &[path, content] : tree_files)
        if (r == 0)
            r = fs_unlink(path);
    if (r == 0)
        r = fs_rmdir("tree/deeper");
    if (r == 0)
        r = fs_rmdir("tree");
    if (r == 0)
        r = write_file("old.txt", "brand new");
    int saved = errno;
    int flushed = fs_set_batched(0);
    if (r < 0) {
        errno = saved;
        return -1;
    }
    return flushed;
}

std::vector<operation> operations() {
    return {
        {"store a small file", [] { return write_file("new.txt", "fresh"); },
         [] { return is("new.txt", std::nullopt) || is("new.txt", "fresh"); }},
        {"store across a chunk boundary", [] { return write_zeros("huge", huge_size); },
         [] { return absent_or_zeros("huge", huge_size); }, false, true},
        {"overwrite a file", [] { return write_file("old.txt", "brand new"); },
         [] { return is("old.txt", old_content) || is("old.txt", "brand new"); }},
        {"mkdir", [] { return fs_mkdir("newdir"); },
         [] {
             fs_dir *d = fs_opendir("newdir");
             bool ok = d ? d->count == 0 : errno == ENOENT;
             fs_closedir(d);
             return ok;
         }},
        {"rename", [] { return fs_rename("old.txt", "renamed.txt"); },
         [] { return is("old.txt", old_content) || is("renamed.txt", old_content); }},
        {"move between folders", [] { return fs_rename("old.txt", "docs/old.txt"); },
         [] { return is("old.txt", old_content) || is("docs/old.txt", old_content); }},
        {"unlink", [] { return fs_unlink("old.txt"); },
         [] { return is("old.txt", old_content) || is("old.txt", std::nullopt); }},
        {"rmdir", [] { return fs_rmdir("empty"); },
         [] {
             fs_dir *d = fs_opendir("empty");
             bool ok = d ? d->count == 0 : errno == ENOENT;
             fs_closedir(d);
             return ok;
         }},
        {"config set", [] { return fs_config_set("core.prompt", "new hint") == 0 ? 0 : -1; },
         [] {
             char *h = fs_get_prompt();
             bool ok = h && (strcmp(h, "old hint") == 0 || strcmp(h, "new hint") == 0);
             free(h);
             return ok;
         }},
        // The hint belongs to the password that opens the vault, before and
        // after the next writer finishes what was cut off; nothing it left
        // blocks the next change.
        {"password change",
         [] { return fs_chpwd(before_pass, after_pass, "new hint") < 0 ? -1 : 0; },
         [] {
             std::string expected = fs_login(after_pass) >= 0 ? "new hint" : "old hint";
             auto hint_is_expected = [&] {
                 char *h = fs_get_prompt();
                 bool ok = h && h == expected;
                 free(h);
                 return ok;
             };
             bool ok = hint_is_expected();
             ok = fs_lock(FS_LOCK_EXCLUSIVE) == 0 && ok && hint_is_expected();
             return ok && fs_config_set("core.other", "x") == FS_CONFIG_OK && hint_is_expected();
         }},
        {"mkfs", [] { return fs_mkfs(before_pass, "old hint"); }, [] { return true; }, true},
        // Each change of a batch is whole or absent; together they need not be.
        {"batch of changes", batch_of_changes,
         [] {
             return (is("docs/b.txt", std::nullopt) || is("docs/b.txt", "bee")) &&
                    (is("new.txt", std::nullopt) || is("new.txt", "fresh")) &&
                    (is("old.txt", old_content) || is("old.txt", std::nullopt)) &&
                    (is("newdir/c.txt", std::nullopt) || is("newdir/c.txt", "sea"));
         }},
        // A failure stops the batch and records what was done before it, so
        // the tree may be partly deleted; what is left of it reads back.
        {"batch of deletions", batch_of_deletions,
         [] {
             bool files_whole_or_absent = true;
             for (const auto &[path, content] : tree_files)
                 files_whole_or_absent = files_whole_or_absent &&
                                         (is(path, std::string(content)) || is(path, std::nullopt));
             return files_whole_or_absent &&
                    (is("old.txt", old_content) || is("old.txt", "brand new"));
         }},
    };
}

// Problems of kinds worse than unreferenced objects or leftover files.
int serious_problems() {
    fs_check_callbacks cb{};
    cb.problem = [](void *, int kind, const char *item, const char *detail) {
        if (kind == FS_CHECK_DAMAGED || kind == FS_CHECK_MISSING)
            std::cout << "  check: " << item << ": " << detail << "\n";
    };
    int r = fs_check(0, &cb);
    return r < 0 ? 1000 : r;
}

// A fresh drive for one run: a copy of the base vault (or nothing), mounted
// and unlocked.
struct run_drive {
    test::temp_dir drive;
    run_drive(const operation &op, const base_vault &base) {
        if (!op.from_scratch)
            stdfs::copy(base.drive.path, drive.path, stdfs::copy_options::recursive);
        EXPECT_EQ(fs_mount(drive.str().c_str()), op.from_scratch ? ENOENT : 0);
        if (!op.from_scratch) {
            EXPECT_GE(fs_login(before_pass), 0);
        }
    }
};

// After the disturbance: the vault opens with one password, what was
// complete before is intact, and it works again.
void verify_after(const operation &op, const run_drive &run, const std::string &where) {
    int m = fs_mount(run.drive.str().c_str());
    if (op.from_scratch && m == ENOENT) { // no vault yet: it can still be made
        EXPECT_EQ(fs_mkfs(before_pass, nullptr), 0) << where;
        fs_umount();
        return;
    }
    EXPECT_EQ(m, 0) << where;
    int before = fs_login(before_pass), after = fs_login(after_pass);
    if (std::string(op.name) == "password change") {
        EXPECT_TRUE((before >= 0) != (after >= 0)) << where;
    } else {
        EXPECT_GE(before, 0) << where;
    }
    if (!op.from_scratch) {
        EXPECT_EQ(try_read("keep.txt"), std::optional<std::string>("kept")) << where;
        EXPECT_EQ(try_read("docs/a.txt"), std::optional<std::string>(std::string(70000, 'a')))
            << where;
        EXPECT_TRUE(op.outcome_ok()) << where;
    }
    EXPECT_EQ(serious_problems(), 0) << where;
    EXPECT_EQ(write_file("after.txt", "works"), 0) << where;
    EXPECT_EQ(try_read("after.txt"), std::optional<std::string>("works")) << where;
    fs_umount();
}

struct figures {
    long runs = 0, power_cuts = 0;
};

// Runs op with a crash at write point `cut`; false once the operation
// finished before reaching it.
bool crash_once(const operation &op, const base_vault &base, long cut, bool power, figures *fig) {
    run_drive run(op, base);
    bool reached;
    {
        test::crash_host crash(run.drive.str());
        crash.cut_at(cut);
        op.run();
        fs_umount();
        reached = crash.cut_reached();
        if (reached && power)
            crash.power_cut();
    }
    if (!reached)
        return false;
    fig->runs++;
    fig->power_cuts += power;
    verify_after(op, run,
                 std::string(op.name) + (power ? ", power cut at " : ", crash at ") +
                     std::to_string(cut));
    return true;
}

// Runs op with host call number n failing once with err; false once the
// operation made fewer calls.
bool fail_once(const operation &op, const base_vault &base, long n, int err, figures *fig) {
    run_drive run(op, base);
    int r;
    bool fired;
    {
        test::fault_injector fault(test::CALL_ALL, n, err);
        r = op.run();
        fired = fault.fired();
    }
    if (!fired) {
        EXPECT_EQ(r, 0) << op.name;
        fs_umount();
        return false;
    }
    fig->runs++;
    std::string where =
        std::string(op.name) + ", call " + std::to_string(n) + " failing with " + strerror(err);
    // A failure is reported with its own errno; success only when the call
    // that failed did not matter (closing a file that was only read).
    if (r != 0) {
        EXPECT_EQ(errno, err) << where;
    }
    fs_umount();
    verify_after(op, run, where);
    return true;
}

void print(const char *what, const operation &op, const figures &fig,
           std::chrono::steady_clock::time_point t0) {
    std::cout << "[ figures  ] " << what << " " << op.name << ": " << fig.runs << " runs";
    if (fig.power_cuts)
        std::cout << " (" << fig.power_cuts << " with a power cut)";
    std::cout << ", "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
              << " s\n";
}

TEST(Crash, EveryWritePointOfEveryOperation) {
    base_vault base;
    for (const operation &op : operations()) {
        figures fig;
        auto t0 = std::chrono::steady_clock::now();
        for (bool power : {false, true})
            for (long cut = 0; crash_once(op, base, cut, power, &fig); cut++)
                if (::testing::Test::HasFailure())
                    return; // the first failure tells the story
        EXPECT_GT(fig.runs, 0) << op.name;
        print("crashes:", op, fig, t0);
    }
}

// A crash interrupts a batch only while it is being recorded, and this one
// changes only the root's index, which is replaced whole: afterwards the
// drive shows all of the batch or none of it, never a folder half deleted.
TEST(Crash, ABatchOfDeletionsIsRecordedWholeOrNotAtAll) {
    base_vault base;
    auto tree_whole = [] {
        for (const auto &[path, content] : tree_files)
            if (!is(path, std::string(content)))
                return false;
        return true;
    };
    auto tree_gone = [] {
        fs_dir *d = fs_opendir("tree");
        fs_closedir(d);
        return !d && errno == ENOENT;
    };
    operation op{"batch of deletions, whole or not at all", batch_of_deletions, [&] {
                     return (tree_whole() && is("old.txt", old_content)) ||
                            (tree_gone() && is("old.txt", "brand new"));
                 }};
    figures fig;
    auto t0 = std::chrono::steady_clock::now();
    for (bool power : {false, true})
        for (long cut = 0; crash_once(op, base, cut, power, &fig); cut++)
            if (::testing::Test::HasFailure())
                return;
    EXPECT_GT(fig.power_cuts, 0);
    print("crashes:", op, fig, t0);
}

TEST(Crash, EveryHostCallFailingOnce) {
    base_vault base;
    for (const operation &op : operations()) {
        figures fig;
        auto t0 = std::chrono::steady_clock::now();
        std::vector<int> errs = {EIO, ENOSPC, EROFS, EACCES};
        if (op.heavy)
            errs.resize(2);
        for (int err : errs)
            for (long n = 0; fail_once(op, base, n, err, &fig); n++)
                if (::testing::Test::HasFailure())
                    return;
        EXPECT_GT(fig.runs, 0) << op.name;
        print("failures:", op, fig, t0);
    }
}

} // namespace
