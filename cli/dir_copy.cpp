// Copying, comparing and deleting folders on the computer.
#include "dir_copy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "host_tree.h"
#include "interrupt.h"
#include "platform/os/safe_write.h"
#include "report.h"

namespace {

// Walks folder trees on the computer recursively to size, copy, compare and delete them. Copying
// and comparing read file data in pieces of up to 1 MiB, advance the progress bar by each piece
// handled, and give the path at fault in `what` and the reason in `why`. Sizing and deletion
// report their reason through errno instead, so clean-up has to preserve it. A failed copy leaves
// in place what it has made so far; remove_tree can delete it.
constexpr size_t piece = 1u << 20;

// Keeps errno of the first failure across clean-up.
int fail_keep(int fd1, int fd2) {
    // Either close may change errno. A negative descriptor stands for a file that was never
    // opened.
    int err = errno;
    if (fd1 >= 0)
        close(fd1);
    if (fd2 >= 0)
        close(fd2);
    errno = err;
    return -1;
}

ssize_t read_some(int fd, char *buf, size_t n) {
    for (;;) {
        ssize_t r = read(fd, buf, n);
        // A signal that did not ask for a stop only restarts the read; once interrupted() is true,
        // the caller gets -1 with EINTR.
        if (r >= 0 || errno != EINTR || interrupted())
            return r;
    }
}

int copy_file(const std::string &src, const std::string &dst, progress_bar &bar) {
    int in = open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return -1;
    int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0)
        return fail_keep(in, -1);
    std::unique_ptr<char[]> buf(new char[piece]);
    for (;;) {
        // Checked before each piece, because a signal that arrives between system calls makes none
        // of them fail. EINTR is set by hand so that the caller reports it like an interrupted
        // read.
        if (interrupted()) {
            errno = EINTR;
            return fail_keep(in, out);
        }
        ssize_t n = read_some(in, buf.get(), piece);
        if (n < 0)
            return fail_keep(in, out);
        if (n == 0)
            break;
        if (os::write_all(out, buf.get(), static_cast<size_t>(n), interrupted) < 0)
            return fail_keep(in, out);
        bar.add(static_cast<uint64_t>(n));
    }
    // close does not flush, so without this a copy could be reported as done while its data is
    // still only in memory.
    if (fsync(out) < 0)
        return fail_keep(in, out);
    close(in);
    return close(out);
}

// Reads both files in step; false at the first difference.
bool same_bytes(int a, int b, progress_bar &bar, std::string &why) {
    std::unique_ptr<char[]> x(new char[piece]), y(new char[piece]);
    for (;;) {
        ssize_t n = read_some(a, x.get(), piece);
        // b is asked for no more than a delivered, so both files stay at the same offset. At the
        // end of a, m becomes 0 without touching b.
        ssize_t m = n <= 0 ? n : read_some(b, y.get(), static_cast<size_t>(n));
        if (n < 0 || m < 0) {
            why = "cannot read it back: " + host_reason(errno);
            return false;
        }
        if (n != m || memcmp(x.get(), y.get(), static_cast<size_t>(n)) != 0) {
            why = "the copy differs from the original";
            return false;
        }
        if (n == 0) {
            // All of a matched, but b may be longer. With 5 bytes in a and 7 in b, the first round
            // compares 5 with 5, the second gets n = 0, and this read returns 1: they differ. A
            // read error is not 0 either and fails too.
            char extra;
            if (read_some(b, &extra, 1) != 0) {
                why = "the copy differs from the original";
                return false;
            }
            return true;
        }
        bar.add(static_cast<uint64_t>(n));
    }
}

int compare_files(const std::string &a, const std::string &b, progress_bar &bar, std::string &why) {
    int fa = open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int fb = open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = fa >= 0 && fb >= 0;
    if (!ok)
        why = "cannot open it: " + host_reason(errno);
    else
        ok = same_bytes(fa, fb, bar, why);
    if (fa >= 0)
        close(fa);
    if (fb >= 0)
        close(fb);
    return ok ? 0 : -1;
}

} // namespace

int64_t tree_bytes(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) < 0)
        return -1;
    // lstat does not follow links, so a link counts 0 bytes and cannot lead the walk out of the
    // tree.
    if (!S_ISDIR(st.st_mode))
        return S_ISREG(st.st_mode) ? st.st_size : 0;
    std::vector<std::string> names;
    if (list_host_folder(path, names) < 0)
        return -1;
    int64_t total = 0;
    for (const std::string &n : names) {
        int64_t b = tree_bytes(join_host_path(path, n));
        if (b < 0)
            return -1;
        total += b;
    }
    return total;
}

int copy_tree(const std::string &src, const std::string &dst, progress_bar &bar, std::string &what,
              std::string &why) {
    what = src;
    struct stat st;
    if (lstat(src.c_str(), &st) < 0) {
        why = "cannot read: " + host_reason(errno);
        return -1;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        why = "is neither a file nor a folder, which a vault never holds";
        return -1;
    }
    std::vector<std::string> names;
    // For a regular file names stays empty, and the loop over the children does nothing.
    if (S_ISDIR(st.st_mode) && list_host_folder(src, names) < 0) {
        why = "cannot list: " + host_reason(errno);
        return -1;
    }
    what = dst;
    int r = S_ISREG(st.st_mode) ? copy_file(src, dst, bar) : mkdir(dst.c_str(), 0777);
    if (r < 0) {
        why = "cannot copy: " + host_reason(errno);
        return -1;
    }
    for (const std::string &n : names)
        if (copy_tree(join_host_path(src, n), join_host_path(dst, n), bar, what, why) < 0)
            return -1;
    // Flushed after the children, when the folder holds all its entries.
    if (S_ISDIR(st.st_mode) && sync_folder(dst) < 0) {
        why = "cannot flush to the disk: " + host_reason(errno);
        return -1;
    }
    return 0;
}

int compare_trees(const std::string &a, const std::string &b, progress_bar &bar, std::string &what,
                  std::string &why) {
    what = b;
    struct stat sa, sb;
    if (lstat(a.c_str(), &sa) < 0 || lstat(b.c_str(), &sb) < 0) {
        why = "missing in the copy: " + host_reason(errno);
        return -1;
    }
    if (S_ISDIR(sa.st_mode) != S_ISDIR(sb.st_mode)) {
        why = "a file in one tree is a folder in the other";
        return -1;
    }
    if (!S_ISDIR(sa.st_mode))
        return compare_files(a, b, bar, why);
    std::vector<std::string> na, nb;
    if (list_host_folder(a, na) < 0 || list_host_folder(b, nb) < 0) {
        why = "cannot list: " + host_reason(errno);
        return -1;
    }
    // Both lists come sorted, so the order in which the system returns entries does not matter; a
    // missing or an extra name fails alike.
    if (na != nb) {
        why = "the copy does not hold the same names as the original";
        return -1;
    }
    for (const std::string &n : na)
        if (compare_trees(join_host_path(a, n), join_host_path(b, n), bar, what, why) < 0)
            return -1;
    return 0;
}

int remove_tree(const std::string &path, std::string &what) {
    what = path;
    struct stat st;
    if (lstat(path.c_str(), &st) < 0)
        return errno == ENOENT ? 0 : -1;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str());
    std::vector<std::string> names;
    if (list_host_folder(path, names) < 0)
        return -1;
    for (const std::string &n : names)
        if (remove_tree(join_host_path(path, n), what) < 0)
            return -1;
    // The recursion left a child's path in `what`, but a failing rmdir is about this folder.
    what = path;
    return rmdir(path.c_str());
}

int sync_folder(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int r = fsync(fd);
    int err = errno;
    close(fd);
    errno = err;
    return r;
}
