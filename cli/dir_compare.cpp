// Reading copied folders back on the computer.
#include "dir_compare.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "host_tree.h"
#include "interrupt.h"
#include "report.h"

namespace {

// Measures folder trees and checks that a copy matches its original by reading both back.
// compare_trees walks the two trees together, matching kinds and names before it descends, and
// hands pairs of files to compare_files, which opens them for same_bytes to compare piece by
// piece. The first failure ends the walk, and the path and reason travel back through what and
// why. tree_bytes counts regular-file bytes, the same unit same_bytes adds to the progress bar.
constexpr size_t piece = 1u << 20;

// Retries a read that a signal broke off, unless interrupted() says to stop; then the -1 goes back
// to the caller as a failure.
ssize_t read_some(int fd, char *buf, size_t n) {
    for (;;) {
        ssize_t r = read(fd, buf, n);
        if (r >= 0 || errno != EINTR || interrupted())
            return r;
    }
}

// Reads both files in step; false at the first difference.
bool same_bytes(int a, int b, progress_bar &bar, std::string &why) {
    std::unique_ptr<char[]> x(new char[piece]), y(new char[piece]);
    for (;;) {
        ssize_t n = read_some(a, x.get(), piece);
        // When the first read fails or reaches the end, m takes its value and b is not read.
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
            char extra;
            // The original has ended, so one more byte from b shows a copy that is longer, such as
            // 6 bytes against 5.
            if (read_some(b, &extra, 1) != 0) {
                why = "the copy differs from the original";
                return false;
            }
            return true;
        }
        bar.add(static_cast<uint64_t>(n));
    }
}

// O_NOFOLLOW makes a link fail to open instead of comparing its target.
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
    // Links and special files count as 0, as lstat does not follow them.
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

namespace {

// The names in folder that a copy holds: folders and regular files.
int copied_names(const std::string &folder, std::vector<std::string> &names) {
    // Links and special files in the original are left out, so their absence from the copy is no
    // difference.
    std::vector<std::string> all;
    if (list_host_folder(folder, all) < 0)
        return -1;
    for (const std::string &n : all) {
        struct stat st;
        if (lstat(join_host_path(folder, n).c_str(), &st) < 0)
            return -1;
        if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))
            names.push_back(n);
    }
    return 0;
}

} // namespace

int compare_trees(const std::string &a, const std::string &b, progress_bar &bar, std::string &what,
                  std::string &why) {
    // Set again at each level, so after a failure it names the deepest path reached.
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
    if (copied_names(a, na) < 0 || list_host_folder(b, nb) < 0) {
        why = "cannot list: " + host_reason(errno);
        return -1;
    }
    // The copy's list is unfiltered, so an extra link there is a mismatch. Order counts too: both
    // listings must be sorted alike.
    if (na != nb) {
        why = "the copy does not hold the same names as the original";
        return -1;
    }
    for (const std::string &n : na)
        if (compare_trees(join_host_path(a, n), join_host_path(b, n), bar, what, why) < 0)
            return -1;
    return 0;
}
