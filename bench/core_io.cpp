// Host files in and out of the vault through fs_*.
#include "core_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "files.h"
#include "fs/fs.h"
#include "platform/os/parallel.h"

namespace {

// Lengths up to this size are cast to int for fs_read and fs_write, so the value must fit in an
// int.
constexpr size_t block = 1048576;

// Returns false in every case so that callers can write "return fail(...)". The text comes from
// errno, so nothing that may change errno should run between the failing call and this one, unless
// errno is saved and put back.
bool fail(std::string &error, const std::string &what) {
    error = what + ": " + strerror(errno);
    return false;
}

struct vault_entry {
    std::string name;
    bool dir;
    uint64_t size;
};

// Appends to out and closes the handle before returning. Callers therefore recurse or delete with
// a finished list, not while the folder is still being read.
bool list_vault(const std::string &vdir, std::vector<vault_entry> &out, std::string &error) {
    fs_dir *d = fs_opendir(vdir.c_str());
    if (!d)
        return fail(error, "cannot list vault folder '" + vdir + "'");
    while (fs_dirent *e = fs_readdir(d))
        out.push_back({e->name, e->type == FS_DIRENT_DIR, e->size});
    fs_closedir(d);
    return true;
}

// An empty dir stands for the top of the vault, and the result then has no leading slash: "" and
// "data" give "data", "tree" and "d00" give "tree/d00".
std::string join(const std::string &dir, const std::string &name) {
    return dir.empty() ? name : dir + "/" + name;
}

// Reads one vault file; each block goes to check (when given), which may refuse it.
bool read_file(const std::string &vpath, read_totals &t, std::string &error,
               bool (*check)(void *, const uint8_t *, size_t), void *ctx) {
    int fd = fs_open(vpath.c_str(), FS_MODE_READ, 0);
    if (fd < 0)
        return fail(error, "cannot open vault file '" + vpath + "'");
    // One buffer per thread, allocated at its first read and reused for later files, so files read
    // in parallel never share it. Its content is valid for check only until the next block is
    // read.
    static thread_local std::unique_ptr<uint8_t[]> buf(new uint8_t[block]);
    int n;
    bool ok = true;
    // Three things end the loop: 0 at the end of the file, a negative result on an error, or a
    // refusal by check. The lines below tell them apart through ok and n.
    while (ok && (n = fs_read(fd, buf.get(), int(block))) > 0) {
        t.bytes += uint64_t(n);
        ok = !check || check(ctx, buf.get(), size_t(n));
    }
    // fs_close may change errno, and the message for a failed read needs the value left by
    // fs_read.
    int saved = errno;
    bool read_ok = ok && n == 0;
    fs_close(fd);
    errno = saved;
    if (!ok)
        error = "vault file '" + vpath + "' differs from its original";
    else if (!read_ok)
        return fail(error, "cannot read vault file '" + vpath + "'");
    t.files++;
    return ok;
}

// Compares each block read from the vault with the same bytes of a host file.
bool matches_host(void *ctx, const uint8_t *p, size_t n) {
    // The position in the host file is kept by the descriptor itself, so the blocks must arrive in
    // order from the start of the file, each exactly once.
    int fd = *static_cast<int *>(ctx);
    std::vector<uint8_t> host(n);
    size_t got = 0;
    // read may return fewer bytes than asked for, so it is repeated until the block is full. A
    // host file that ends first gives 0 and counts as a difference, which catches a vault file
    // longer than its original.
    while (got < n) {
        ssize_t r = read(fd, host.data() + got, n - got);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return memcmp(host.data(), p, n) == 0;
}

bool same_file(const std::string &vpath, const std::string &host, std::string &error) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, "cannot open " + host);
    read_totals t;
    bool ok = read_file(vpath, t, error, matches_host, &fd);
    char extra;
    // matches_host sees only as many bytes as the vault holds. With 8 bytes in the vault and 10 on
    // the host, all 8 match, and only this extra read finds that the host file goes on.
    if (ok && read(fd, &extra, 1) != 0) {
        error = "vault file '" + vpath + "' is shorter than " + host;
        ok = false;
    }
    close(fd);
    return ok;
}

// A probe outside the timed walk: a path that opens for reading is a file.
bool is_vault_file(const std::string &vpath) {
    int fd = fs_open(vpath.c_str(), FS_MODE_READ, 0);
    if (fd < 0)
        return false;
    fs_close(fd);
    return true;
}

// The paths (and sizes, when given) of every file below vdir.
bool list_tree(const std::string &vdir, std::vector<std::string> &files, std::string &error,
               std::vector<uint64_t> *sizes = nullptr) {
    // Walks depth first and appends to the same vectors at every level. A path and its size are
    // pushed together, so files[i] and sizes[i] describe the same file, which read_tree relies on.
    std::vector<vault_entry> entries;
    if (!list_vault(vdir, entries, error))
        return false;
    for (const vault_entry &e : entries) {
        std::string path = join(vdir, e.name);
        if (e.dir) {
            if (!list_tree(path, files, error, sizes))
                return false;
            continue;
        }
        files.push_back(path);
        if (sizes)
            sizes->push_back(e.size);
    }
    return true;
}

// Runs job on every index below count several at a time, as the vaultline
// tool does with the files of a tree; the first failure's message wins.
bool run_parallel(const std::vector<uint64_t> &sizes,
                  const std::function<bool(size_t, std::string &)> &job, std::string &error) {
    // Guards failed and error, which the jobs share across threads. The job itself runs outside
    // the lock and writes to its own why, so the lock is held just long enough to record a
    // failure.
    std::mutex lock;
    bool failed = false;
    os::for_each_parallel(
        sizes,
        [&](size_t i, size_t) {
            std::string why;
            if (!job(i, why)) {
                std::lock_guard<std::mutex> g(lock);
                if (!failed)
                    error = why;
                failed = true;
            }
        },
        [&] {
            std::lock_guard<std::mutex> g(lock);
            return failed;
        });
    // Read without the lock, which relies on for_each_parallel returning only after its jobs have
    // ended. The jobs also refer to locals of this function.
    return !failed;
}

// Reads every file below vdir.
bool read_tree(const std::string &vdir, read_totals &t, std::string &error) {
    std::vector<std::string> files;
    std::vector<uint64_t> sizes;
    if (!list_tree(vdir, files, error, &sizes))
        return false;
    // One element per file, so parallel jobs write to separate totals and need no lock. They are
    // summed into t after the run, also when it failed.
    std::vector<read_totals> each(files.size());
    // The core reads the small files' objects ahead, as vaultline get asks.
    std::vector<const char *> paths;
    // These pointers point into the strings of files, so files must not change until the
    // read-ahead is ended below. That call is made on failure too, before both vectors go out of
    // scope.
    for (const std::string &f : files)
        paths.push_back(f.c_str());
    fs_read_ahead(paths.data(), paths.size());
    bool ok = run_parallel(
        sizes,
        [&](size_t i, std::string &why) {
            return read_file(files[i], each[i], why, nullptr, nullptr);
        },
        error);
    fs_read_ahead(nullptr, 0);
    for (const read_totals &r : each)
        t.bytes += r.bytes, t.files += r.files;
    return ok;
}

} // namespace

bool core_open(const std::string &drive, std::string &error) {
    int r = fs_mount(drive.c_str());
    if (r < 0)
        return fail(error, "cannot mount " + drive);
    // fs_mount gives a negative value on failure, but a positive ENOENT when the drive has no
    // vault yet. Only then is one created; any other result leads to a login.
    if (r == ENOENT ? fs_mkfs(bench_password, "benchmark") < 0 : fs_login(bench_password) < 0) {
        // The message is built before fs_umount, which could change errno.
        fail(error, "cannot open the vault on " + drive);
        fs_umount();
        return false;
    }
    return true;
}

void core_close() {
    fs_umount();
}

bool core_put(const std::string &vpath, const void *data, size_t n, std::string &error) {
    int fd = fs_open(vpath.c_str(), FS_MODE_WRITE, n);
    if (fd < 0)
        return fail(error, "cannot create vault file '" + vpath + "'");
    const uint8_t *p = static_cast<const uint8_t *>(data);
    bool ok = true;
    for (size_t done = 0; ok && done < n;) {
        // The last block may be short: 2621440 bytes go out as 1048576, 1048576 and 524288. With n
        // of 0 the loop is skipped, and the file is just opened and closed.
        int len = int(n - done < block ? n - done : block);
        ok = fs_write(fd, p + done, len) == len;
        done += size_t(len);
    }
    int saved = errno;
    // The file is closed even after a failed write, and a failed close also fails the whole put.
    // The saved errno is put back only when the write failed, so a failure of the close keeps its
    // own reason.
    bool closed = fs_close(fd) == 0;
    if (!ok)
        errno = saved;
    return ok && closed ? true : fail(error, "cannot write vault file '" + vpath + "'");
}

bool core_add_file(const std::string &host, const std::string &vpath, std::string &error) {
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(host, ec);
    if (ec)
        return fail(error, "cannot read " + host);
    int fd = fs_open(vpath.c_str(), FS_MODE_WRITE, size);
    if (fd < 0)
        return fail(error, "cannot create vault file '" + vpath + "'");
    bool ok = true;
    // The callback returns nothing and so cannot stop read_blocks. After the first failed write ok
    // stays false, and the remaining blocks are read but not written.
    bool read_ok = read_blocks(host, block, [&](const uint8_t *p, size_t n) {
        ok = ok && fs_write(fd, p, int(n)) == int(n);
    });
    int saved = errno;
    bool closed = fs_close(fd) == 0;
    if (!ok || !read_ok)
        errno = saved;
    return ok && read_ok && closed ? true
                                   : fail(error, "cannot store " + host + " as '" + vpath + "'");
}

namespace {

struct host_file {
    std::string host, vpath;
    uint64_t size;
};

// Collects the files below host_dir; with create, makes vdir and the
// folders below it on the way.
bool collect_files(const std::string &host_dir, const std::string &vdir, bool create,
                   std::vector<host_file> &files, std::string &error) {
    // The folder is made before its content is visited, so a parent exists before its children.
    // Since collect_files finishes before add_files starts, the parallel jobs find every folder in
    // place.
    if (create && fs_mkdir(vdir.c_str()) < 0)
        return fail(error, "cannot create vault folder '" + vdir + "'");
    std::error_code ec;
    // A folder that cannot be opened yields an empty range with ec set, so the loop is skipped and
    // the check after it reports the failure.
    for (const auto &e : std::filesystem::directory_iterator(host_dir, ec)) {
        std::string name = e.path().filename().string();
        if (!e.is_directory(ec))
            files.push_back({e.path().string(), join(vdir, name), e.file_size(ec)});
        else if (!collect_files(e.path().string(), join(vdir, name), create, files, error))
            return false;
    }
    return !ec || fail(error, "cannot list " + host_dir);
}

bool add_files(const std::vector<host_file> &files, std::string &error) {
    // Built in the order of files, because run_parallel hands the job an index that must mean the
    // same file in both vectors.
    std::vector<uint64_t> sizes;
    for (const host_file &f : files)
        sizes.push_back(f.size);
    return run_parallel(
        sizes,
        [&](size_t i, std::string &why) {
            return core_add_file(files[i].host, files[i].vpath, why);
        },
        error);
}

} // namespace

bool core_add_tree(const std::string &host_dir, const std::string &vdir, std::string &error) {
    std::vector<host_file> files;
    return collect_files(host_dir, vdir, true, files, error) && add_files(files, error);
}

bool core_overwrite_tree(const std::string &host_dir, const std::string &vdir, std::string &error) {
    std::vector<host_file> files;
    return collect_files(host_dir, vdir, false, files, error) && add_files(files, error);
}

bool core_remove_tree(const std::string &vdir, std::string &error) {
    std::vector<vault_entry> entries;
    if (!list_vault(vdir, entries, error))
        return false;
    // Everything inside goes before the folder itself is removed at the end. The first failure
    // stops the walk and leaves the rest in place, with what was deleted before it gone.
    for (const vault_entry &e : entries) {
        std::string path = join(vdir, e.name);
        if (e.dir) {
            if (!core_remove_tree(path, error))
                return false;
        } else if (fs_unlink(path.c_str()) < 0) {
            return fail(error, "cannot delete vault file '" + path + "'");
        }
    }
    return fs_rmdir(vdir.c_str()) == 0 || fail(error, "cannot delete vault folder '" + vdir + "'");
}

bool core_batched(const std::function<bool()> &fn, std::string &error) {
    if (fs_set_batched(1) < 0)
        return fail(error, "cannot turn batched writing on");
    bool ok = fn();
    // Batching is turned off even when fn failed, so the mode does not leak into later work. A
    // failure here is reported only if fn succeeded; otherwise the message fn left in error is
    // kept.
    if (fs_set_batched(0) < 0 && ok)
        return fail(error, "cannot flush the batched changes");
    return ok;
}

bool core_read(const std::string &vpath, read_totals &totals, std::string &error) {
    if (is_vault_file(vpath))
        return read_file(vpath, totals, error, nullptr, nullptr);
    return read_tree(vpath, totals, error);
}

bool core_same(const std::string &vpath, const std::string &host, std::string &error) {
    std::vector<tree_file> files = list_files(host);
    // An empty rel means that host is itself a single file, which is compared with vpath directly.
    for (const tree_file &f : files)
        if (!same_file(f.rel.empty() ? vpath : join(vpath, f.rel),
                       f.rel.empty() ? host : host + "/" + f.rel, error))
            return false;
    std::vector<std::string> stored;
    if (is_vault_file(vpath))
        stored.push_back(vpath);
    else if (!list_tree(vpath, stored, error))
        return false;
    // The loop above shows that each host file has an equal in the vault, but not that the vault
    // holds nothing more. With 3 host files and 4 stored ones every comparison passes, and only
    // the count differs.
    if (stored.size() != files.size()) {
        error = "vault '" + vpath + "' holds " + std::to_string(stored.size()) + " files, not " +
                std::to_string(files.size());
        return false;
    }
    return true;
}
