// Copy loops between computer files and vault files.
#include "vault_io.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <unistd.h>

#include "fs/fs.h"
#include "interrupt.h"
#include "report.h"

namespace {

// The core allocates a scratch buffer per fs_write call, so large pieces
// cost less per byte when writing. Reading inflates straight into the
// caller's buffer, which a second thread then writes out: a piece that
// stays in the processor's cache between the two is faster (a quarter
// faster here than 4 MiB).
constexpr size_t piece = 4u << 20;
constexpr size_t read_piece = 1u << 20;

// A small file gets a buffer of its own size.
size_t buffer_for(uint64_t size, size_t whole = piece)
{
    return size < whole ? std::max<size_t>(size, 1) : whole;
}

// Fills buf with up to n bytes of src; short only at the end of the file.
ssize_t read_full(int src, char *buf, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(src, buf + got, n - got);
        if (r < 0 && errno == EINTR && !interrupted())
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

// Copies the bytes; returns false with why set.
bool copy_in(int fd, int src, uint64_t size, progress_bar &bar, std::string &why)
{
    std::unique_ptr<char[]> buf(new char[buffer_for(size)]);
    uint64_t left = size;
    while (left > 0) {
        if (interrupted()) {
            why = "interrupted";
            return false;
        }
        size_t n = left < piece ? static_cast<size_t>(left) : piece;
        ssize_t got = read_full(src, buf.get(), n);
        if (got < 0) {
            why = "cannot read the file: " + host_reason(errno);
            return false;
        }
        if (static_cast<size_t>(got) < n) {
            why = "the file became shorter while it was read";
            return false;
        }
        if (fs_write(fd, buf.get(), static_cast<int>(n)) < 0) {
            why = "cannot write into the vault: " + vault_reason(errno);
            return false;
        }
        left -= n;
        bar.add(n);
    }
    return true;
}

} // namespace

int write_vault_file(const std::string &path, int src, uint64_t size, progress_bar &bar,
                     std::string &why)
{
    int fd = fs_open(path.c_str(), FS_MODE_WRITE, size);
    if (fd < 0) {
        why = "cannot create it in the vault: " + vault_reason(errno);
        return -1;
    }
    bool ok = copy_in(fd, src, size, bar, why);
    if (fs_close(fd) < 0 && ok) {
        why = "cannot finish writing into the vault: " + vault_reason(errno);
        ok = false;
    }
    // A file the core could not finish is not stored, and a file it replaces
    // stays as it was.
    return ok ? 0 : -1;
}

int read_vault_file(const std::string &path, uint64_t size,
                    const std::function<int(const char *, size_t)> &sink, progress_bar &bar,
                    std::string &why)
{
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (fd < 0) {
        why = "cannot open it: " + vault_reason(errno);
        return -1;
    }
    // A large file is written out on a second thread while the next piece is
    // read and decrypted: the two take turns with two buffers.
    bool overlap = size > read_piece;
    std::unique_ptr<char[]> bufs[2] = {
        std::unique_ptr<char[]>(new char[buffer_for(size, read_piece)]),
        std::unique_ptr<char[]>(overlap ? new char[read_piece] : nullptr)};
    std::future<int> writing; // 0, or the errno of a failed write
    auto written = [&]() {
        int err = writing.valid() ? writing.get() : 0;
        if (err) {
            why = "cannot write: " + host_reason(err);
            errno = err;
        }
        return err == 0;
    };
    int cur = 0;
    uint64_t left = size;
    int result = 0;
    // Stop at the recorded size: reading past the end of a file whose size
    // is a whole number of chunks looks for a chunk that does not exist.
    while (left > 0 && result == 0) {
        if (interrupted()) {
            why = "interrupted";
            result = -1;
            break;
        }
        int want = static_cast<int>(left < read_piece ? left : read_piece);
        char *buf = bufs[cur].get();
        int n = fs_read(fd, buf, want);
        if (n <= 0) {
            why = n == 0             ? "damaged: the stored data ends before the recorded size"
                  : errno == ENOENT ? "damaged: a part of the stored data is missing"
                                    : "damaged: the stored data cannot be decrypted or unpacked";
            result = -1;
            break;
        }
        if (!written()) {
            result = -1;
            break;
        }
        if (overlap) {
            writing = std::async(std::launch::async, [&sink, buf, n] {
                return sink(buf, static_cast<size_t>(n)) < 0 ? (errno ? errno : EIO) : 0;
            });
            cur ^= 1;
        } else if (sink(buf, static_cast<size_t>(n)) < 0) {
            why = "cannot write: " + host_reason(errno);
            result = -1;
            break;
        }
        left -= static_cast<uint64_t>(n);
        bar.add(static_cast<uint64_t>(n));
    }
    if (!written() && result == 0)
        result = -1;
    fs_close(fd);
    return result;
}
