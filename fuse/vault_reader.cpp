#include "vault_reader.h"

#include <cerrno>
#include <climits>

#include "fs/fs.h"

namespace vault_fs {

namespace {

// The most one core call moves.
constexpr size_t max_call = 1u << 30;

} // namespace

void vault_reader::close() {
    if (fd_ >= 0)
        fs_close(fd_);
    fd_ = -1;
}

int vault_reader::open_core() {
    close();
    int fd = fs_open(path_.c_str(), FS_MODE_READ, 0);
    if (fd < 0)
        return -errno;
    uint64_t st[2];
    if (fs_fstat(fd, st) < 0) {
        int err = errno;
        fs_close(fd);
        return -err;
    }
    fd_ = fd;
    size_ = st[0];
    position_ = 0;
    opens_++;
    return 0;
}

// Reads at the handle's position, stopping at the file's size: the core
// looks for a further chunk past a size that is a multiple of the chunk
// size, and fails.
ssize_t vault_reader::read_forward(char *buffer, size_t length) {
    size_t done = 0;
    while (done < length && position_ < size_) {
        size_t want = length - done;
        if (want > max_call)
            want = max_call;
        if (size_ - position_ < want)
            want = static_cast<size_t>(size_ - position_);
        int got = fs_read(fd_, buffer + done, static_cast<int>(want));
        if (got < 0)
            return -errno;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
        position_ += static_cast<uint64_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// A read where the last one ended streams on through fs_read (its
// pipelined reader); any other offset is a positioned read, which starts
// from the core's nearest access point and leaves fs_read's position alone.
ssize_t vault_reader::read_at(char *buffer, size_t length, uint64_t offset) {
    if (fd_ < 0) {
        int r = open_core();
        if (r < 0)
            return r;
    }
    if (offset >= size_)
        return 0;
    if (offset == position_)
        return read_forward(buffer, length);
    size_t done = 0;
    while (done < length && offset + done < size_) {
        size_t want = length - done < max_call ? length - done : max_call;
        int got = fs_pread(fd_, buffer + done, static_cast<int>(want), offset + done);
        if (got < 0)
            return -errno;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
        positioned_reads_++;
    }
    return static_cast<ssize_t>(done);
}

} // namespace vault_fs
