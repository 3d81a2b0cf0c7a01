// Reading one vault file at any offset through the core: reads in order
// stream through one core handle's fs_read, any other offset is an fs_pread
// on the same handle (which keeps the file's access points until close).
//
// Not thread-safe: one reader per open handle, used under that handle's
// lock. The core handle is opened at the first read, so opening a file
// only to look at it costs nothing.
#ifndef FUSE_VAULT_READER_H
#define FUSE_VAULT_READER_H

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vault_fs {

class vault_reader {
  public:
    explicit vault_reader(std::string path) : path_(std::move(path)) {}
    ~vault_reader() { close(); }
    vault_reader(const vault_reader &) = delete;
    vault_reader &operator=(const vault_reader &) = delete;

    // Up to length bytes from offset: fewer only at the file's end. The
    // byte count, or -errno from the core.
    ssize_t read_at(char *buffer, size_t length, uint64_t offset);
    void close();

    // Core handles opened so far (one), and the positioned reads made.
    int opens() const { return opens_; }
    int positioned_reads() const { return positioned_reads_; }

  private:
    int open_core();
    ssize_t read_forward(char *buffer, size_t length);

    std::string path_;
    int fd_ = -1;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    int opens_ = 0;
    int positioned_reads_ = 0;
};

} // namespace vault_fs

#endif
