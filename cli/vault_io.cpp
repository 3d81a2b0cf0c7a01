// Copy loops between computer files and vault files.
#include "vault_io.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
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
size_t buffer_for(uint64_t size, size_t whole = piece) {
    return size < whole ? std::max<size_t>(size, 1) : whole;
}

// Fills buf with n bytes of src, short only at the end of the file. It asks
// for up to room bytes (room >= n), so that a file that grew since it was
// measured shows in the same read: more than n bytes come back.
ssize_t read_full(int src, char *buf, size_t n, size_t room) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(src, buf + got, room - got);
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

// Copies size bytes; returns -1 (why set) on failure, a file that turned
// out shorter or longer than size included: its last piece is then never
// written, so the vault does not take the file.
int copy_in(int fd, int src, uint64_t size, progress_bar &bar, std::string &why) {
    std::unique_ptr<char[]> buf(new char[buffer_for(size) + 1]);
    uint64_t left = size;
    while (left > 0) {
        if (interrupted()) {
            why = "interrupted";
            return -1;
        }
        size_t n = left < piece ? static_cast<size_t>(left) : piece;
        ssize_t got = read_full(src, buf.get(), n, n == left ? n + 1 : n);
        if (got < 0) {
            why = "cannot read the file: " + host_reason(errno);
            return -1;
        }
        if (static_cast<size_t>(got) < n) {
            why = "the file became shorter while it was read; not stored";
            return -1;
        }
        if (static_cast<size_t>(got) > n) {
            why = "the file grew while it was read; not stored";
            return -1;
        }
        if (fs_write(fd, buf.get(), static_cast<int>(n)) < 0) {
            why = "cannot write into the vault: " + vault_reason(errno);
            return -1;
        }
        left -= n;
        bar.add(n);
    }
    return 0;
}

// Reads a file that measured 0 bytes to its end. -1 with why when it
// cannot be read or holds more than the limit.
int read_unsized(int src, std::string &data, std::string &why) {
    data.resize(4096);
    size_t got = 0;
    while (true) {
        if (got == data.size())
            data.resize(data.size() * 2);
        size_t room = std::min(data.size(), unsized_file_limit + 1) - got;
        ssize_t r = read(src, data.data() + got, room);
        if (r < 0 && errno == EINTR && !interrupted())
            continue;
        if (r < 0) {
            why = "cannot read the file: " + host_reason(errno);
            return -1;
        }
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
        if (got > unsized_file_limit) {
            why = "reports a size of 0 but holds more than " + format_bytes(unsized_file_limit) +
                  " (a special file?); not stored";
            return -1;
        }
    }
    data.resize(got);
    return 0;
}

// Opens the vault file for size bytes, lets fill write them (0, 1 or -1 as
// copy_in) and finishes it.
int write_through(const std::string &path, uint64_t size, std::string &why,
                  const std::function<int(int fd)> &fill) {
    int fd = fs_open(path.c_str(), FS_MODE_WRITE, size);
    if (fd < 0) {
        why = "cannot create it in the vault: " + vault_reason(errno);
        return -1;
    }
    int r = fill(fd);
    if (fs_close(fd) < 0 && r >= 0) {
        why = "cannot finish writing into the vault: " + vault_reason(errno);
        r = -1;
    }
    // A file the core could not finish is not stored, and a file it replaces
    // stays as it was.
    return r;
}

// Why fs_read returned n (0 or -1 with errno) before the recorded size.
std::string damage_reason(int n) {
    if (n == 0)
        return "damaged: the stored data ends before the recorded size";
    if (errno == ENOENT)
        return "damaged: a part of the stored data is missing";
    return "damaged: the stored data cannot be decrypted or unpacked, or goes on past the "
           "recorded size";
}

struct file_stamp {
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const file_stamp &o) const {
        auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return size == o.size && same(modified, o.modified) && same(changed, o.changed);
    }
};

// What tells that a file was written to: its size, modification and change
// times. A failed fstat gives a stamp that matches nothing.
#ifdef _WIN32
// Windows' stat keeps whole seconds: the times come from the system itself.
file_stamp stamp_of(int fd) {
    struct stat st;
    file_stamp stamp;
    if (fstat(fd, &st) < 0 || fstat_times(fd, &stamp.modified, &stamp.changed) < 0)
        return {-1, {}, {}};
    stamp.size = st.st_size;
    return stamp;
}
#else
file_stamp stamp_of(int fd) {
    struct stat st;
    if (fstat(fd, &st) < 0)
        return {-1, {}, {}};
    return {st.st_size, st.st_mtim, st.st_ctim};
}
#endif

// Copies the file in and tells when it was written to during the read: a
// program that rewrote it in place may have left the stored copy with old
// and new parts mixed (0, 1 or -1 as copy_in).
int copy_in_unchanged(int fd, int src, uint64_t size, progress_bar &bar, std::string &why) {
    file_stamp before = stamp_of(src);
    int r = copy_in(fd, src, size, bar, why);
    if (r == 0 && !(stamp_of(src) == before)) {
        why = "the file changed while it was read; the stored copy may mix old and new content: "
              "add it again once no program writes it";
        r = 1;
    }
    return r;
}

} // namespace

int write_vault_file(const std::string &path, int src, uint64_t size, progress_bar &bar,
                     std::string &why) {
    if (size > 0)
        return write_through(path, size, why,
                             [&](int fd) { return copy_in_unchanged(fd, src, size, bar, why); });
    std::string data;
    if (read_unsized(src, data, why) < 0)
        return -1;
    bar.adjust_total(static_cast<int64_t>(data.size()));
    return write_through(path, data.size(), why, [&](int fd) {
        if (!data.empty() && fs_write(fd, data.data(), static_cast<int>(data.size())) < 0) {
            why = "cannot write into the vault: " + vault_reason(errno);
            return -1;
        }
        bar.add(data.size());
        return 0;
    });
}

int read_vault_file(const std::string &path, uint64_t size,
                    const std::function<int(const char *, size_t)> &sink, progress_bar &bar,
                    std::string &why) {
    int fd = fs_open(path.c_str(), FS_MODE_READ, 0);
    if (fd < 0) {
        // The caller found the entry (and holds the vault's lock): a file
        // that is not found then is one whose stored data is gone.
        why = errno == ENOENT ? "damaged: its stored data is missing"
                              : "cannot open it: " + vault_reason(errno);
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
    // An empty file is read once all the same: the core then checks that
    // its stored data ends there too.
    if (size == 0 && fs_read(fd, bufs[0].get(), 0) < 0) {
        why = damage_reason(-1);
        result = -1;
    }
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
            why = damage_reason(n);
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
