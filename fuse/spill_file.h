// The computer-side copy of a file being written through the mount.
//
// The vault stores a file in one go with its size declared first, while
// programs write files piece by piece, seek, truncate and read back. So a
// file open for writing lives in a spill file until it is stored: in a
// folder only this user can enter, on the computer (never beside the vault,
// whose drive may be read by others), without a name (O_TMPFILE, or
// unlinked at once), so that nothing decrypted is left behind when the
// mount process ends, however it ends.
#ifndef FUSE_SPILL_FILE_H
#define FUSE_SPILL_FILE_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vault_fs {

// The private folder for spill files: "vaultline-spill-UID" below $TMPDIR
// (or /var/tmp, which unlike /tmp is rarely a small memory file system).
// Empty with errno when it cannot be made safely.
std::string default_spill_folder();

class spill_file {
  public:
    spill_file() = default;
    ~spill_file();
    spill_file(const spill_file &) = delete;
    spill_file &operator=(const spill_file &) = delete;

    // Creates an empty, nameless file in folder. 0, or an errno value.
    int create(const std::string &folder);

    // pread/pwrite that go on until everything is moved: the byte count,
    // or -errno.
    ssize_t read_at(void *buffer, size_t length, uint64_t offset) const;
    ssize_t write_at(const void *bytes, size_t length, uint64_t offset);
    // 0 or -errno.
    int resize(uint64_t size);
    // The current size, or -errno.
    int64_t size() const;

    // Hands the whole content to sink in pieces of at most piece bytes, in
    // order. Stops at the first piece sink refuses (returns false). 0, or
    // -errno when the spill file cannot be read, or -ECANCELED.
    int stream_out(size_t piece, const std::function<bool(const char *, size_t)> &sink) const;

  private:
    int fd_ = -1;
};

} // namespace vault_fs

#endif
