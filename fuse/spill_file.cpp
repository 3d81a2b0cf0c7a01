/*
 * Keeps the bytes of one file in a nameless temporary file that lives as long as its descriptor.
 * create has to succeed first, because the other methods work on the descriptor it stores. Reads
 * and writes carry their own offset, so they share no file position, and stream_out uses size and
 * read_at to pass the content on in order. The methods report failure as -errno, except create,
 * which returns the positive value.
 */
#include "spill_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/os/private_folder.h"

namespace vault_fs {

std::string default_spill_folder() {
    const char *tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string parent = tmp && *tmp ? tmp : "/var/tmp";
    return os::make_private_folder(parent, "vaultline-spill-" + std::to_string(geteuid()));
}

spill_file::~spill_file() {
    if (fd_ >= 0)
        close(fd_);
}

int spill_file::create(const std::string &folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, os::private_file_mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without nameless files: a named one, unlinked at once.
        std::string name = folder + "/spill-XXXXXX";
        // mkostemp writes the chosen name over the X's, so the unlink below removes the file just
        // made.
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            unlink(name.c_str());
    }
    if (fd < 0)
        return errno;
    // The former file is closed only once the new one is open: a failed create leaves it in use.
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
    return 0;
}

ssize_t spill_file::read_at(void *buffer, size_t length, uint64_t offset) const {
    auto *p = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(fd_, p + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -errno;
        // End of file: the caller gets a count below length, not an error.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t spill_file::write_at(const void *bytes, size_t length, uint64_t offset) {
    const auto *p = static_cast<const char *>(bytes);
    size_t done = 0;
    while (done < length) {
        ssize_t n = pwrite(fd_, p + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -errno;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int spill_file::resize(uint64_t size) {
    return ftruncate(fd_, static_cast<off_t>(size)) < 0 ? -errno : 0;
}

int64_t spill_file::size() const {
    struct stat st;
    if (fstat(fd_, &st) < 0)
        return -errno;
    return st.st_size;
}

int spill_file::stream_out(size_t piece,
                           const std::function<bool(const char *, size_t)> &sink) const {
    int64_t total = size();
    if (total < 0)
        return static_cast<int>(total);
    // No larger than the file: a small file's store then costs no fresh,
    // zeroed pages of a full piece.
    std::vector<char> buffer(std::min<uint64_t>(piece, static_cast<uint64_t>(total)));
    // With a piece of 2 MiB, a 5 MiB file goes out as 2, 2 and 1 MiB; an empty file never calls
    // sink.
    for (uint64_t at = 0; at < static_cast<uint64_t>(total);) {
        size_t want = static_cast<uint64_t>(total) - at < piece
                          ? static_cast<size_t>(static_cast<uint64_t>(total) - at)
                          : piece;
        ssize_t got = read_at(buffer.data(), want, at);
        if (got < 0)
            return static_cast<int>(got);
        if (static_cast<size_t>(got) != want)
            return -EIO; // shorter than its own size: changed under us
        if (!sink(buffer.data(), want))
            return -ECANCELED;
        at += want;
    }
    return 0;
}

} // namespace vault_fs
