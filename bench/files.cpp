// Host file helpers of the benchmark.
#include "files.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/os/safe_write.h"

namespace fsys = std::filesystem;

namespace {

// Fills buf completely unless the file ends; returns the bytes read or -1.
ssize_t read_full(int fd, uint8_t *buf, size_t n) {
    // read may return fewer bytes than asked for, so the loop goes on until n bytes are there. A
    // result below n therefore means that the file has ended, which same_file and read_blocks rely
    // on.
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += size_t(r);
    }
    return ssize_t(got);
}

// Reads both files in step, 1 MiB at a time, and needs both to end in the same round. Two equal
// files of 1.5 MiB give rounds of 1048576, 524288 and 0 bytes; the last one ends the loop with ok
// still true.
bool same_file(const std::string &a, const std::string &b, std::string &why) {
    int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fa >= 0 && fb >= 0;
    constexpr size_t block = 1 << 20;
    std::unique_ptr<uint8_t[]> ba(new uint8_t[block]), bb(new uint8_t[block]);
    while (ok) {
        ssize_t na = read_full(fa, ba.get(), block), nb = read_full(fb, bb.get(), block);
        // The test for na >= 0 has to come first: two failed reads would both give -1 and match,
        // and -1 cast to size_t would be a huge length for memcmp.
        ok = na >= 0 && na == nb && memcmp(ba.get(), bb.get(), size_t(na)) == 0;
        if (na <= 0)
            break;
    }
    if (fa >= 0)
        close(fa);
    if (fb >= 0)
        close(fb);
    if (!ok)
        why = b + " differs from " + a;
    return ok;
}

} // namespace

bool write_file(const std::string &path, const void *data, size_t n) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = os::write_all(fd, static_cast<const char *>(data), n) == 0;
    // close stands first so that the descriptor is released after a failed write too. Its own
    // result counts because some file systems report a write error only there.
    return close(fd) == 0 && ok;
}

bool read_blocks(const std::string &path, size_t block,
                 const std::function<void(const uint8_t *, size_t)> &fn) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One buffer for every call: a fresh one per small file would cost
    // page faults that the measured operation does not cause.
    static thread_local std::vector<uint8_t> buf;
    if (buf.size() < block)
        buf.resize(block);
    ssize_t n;
    // Only the last call can get fewer than block bytes: 2500 bytes with a block of 1000 arrive as
    // 1000, 1000 and 500. The loop leaves n at 0 at the end of the file and at -1 on an error.
    while ((n = read_full(fd, buf.data(), block)) > 0)
        fn(buf.data(), size_t(n));
    close(fd);
    return n == 0;
}

std::vector<tree_file> list_files(const std::string &root) {
    std::vector<tree_file> out;
    std::error_code ec;
    if (fsys::is_regular_file(root, ec)) {
        // An empty rel says that root itself is the file; evict_tree and same_tree then use root
        // alone as the path.
        out.push_back({"", fsys::file_size(root, ec)});
        return out;
    }
    for (auto it = fsys::recursive_directory_iterator(root, ec);
         !ec && it != fsys::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            out.push_back({fsys::relative(it->path(), root, ec).string(), it->file_size(ec)});
    // Directory iteration has no fixed order, and same_tree pairs the entries of two lists by
    // index.
    std::sort(out.begin(), out.end(),
              [](const tree_file &a, const tree_file &b) { return a.rel < b.rel; });
    return out;
}

uint64_t total_size(const std::vector<tree_file> &files) {
    uint64_t n = 0;
    for (const tree_file &f : files)
        n += f.size;
    return n;
}

bool flush_written(const std::string &path) {
    std::error_code ec;
    bool dir = fsys::is_directory(path, ec);
    int fd = open(path.c_str(), (dir ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync on a folder would not cover the contents of the files in it, hence syncfs.
    bool ok = (dir ? syncfs(fd) : fsync(fd)) == 0;
    close(fd);
    return ok;
}

void evict_tree(const std::string &root) {
    flush_written(root); // dirty pages cannot be dropped
    for (const tree_file &f : list_files(root)) {
        std::string path = f.rel.empty() ? root : root + "/" + f.rel;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Offset 0 with length 0 means the whole file.
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

bool same_tree(const std::string &a, const std::string &b, std::string &why) {
    std::vector<tree_file> fa = list_files(a), fb = list_files(b);
    if (fa.size() != fb.size()) {
        why =
            b + " holds " + std::to_string(fb.size()) + " files, not " + std::to_string(fa.size());
        return false;
    }
    for (size_t i = 0; i < fa.size(); i++) {
        if (fa[i].rel != fb[i].rel || fa[i].size != fb[i].size) {
            why = b + ": " + fb[i].rel + " does not match " + fa[i].rel;
            return false;
        }
        std::string pa = fa[i].rel.empty() ? a : a + "/" + fa[i].rel;
        std::string pb = fb[i].rel.empty() ? b : b + "/" + fb[i].rel;
        if (!same_file(pa, pb, why))
            return false;
    }
    return true;
}

void remove_tree(const std::string &root) {
    std::error_code ec;
    fsys::remove_all(root, ec);
}

bool make_dirs(const std::string &path) {
    return os::make_host_folders(path, os::usual_modes.folder) == 0;
}
