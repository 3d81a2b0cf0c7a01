// Writing a file out in order with its long runs of zeros left as holes,
// so that a sparse file (a disk image, a database with free pages) does not
// come back fully allocated.
//
// A run of at least min_hole bytes of zeros, made of whole blocks of block
// bytes from the start of each piece written (pieces that start at
// multiples of block, as get's do, give the file's own blocks, which file
// systems allocate), is skipped; shorter runs are written. Skipped bytes
// read back as zeros whatever their alignment: the file is new and empty.
// finish sets the size when the file ends in a hole.
#ifndef CLI_HOLE_WRITER_H
#define CLI_HOLE_WRITER_H

#include <cstddef>
#include <cstdint>

class hole_writer {
  public:
    static constexpr size_t block = 4096;
    static constexpr uint64_t min_hole = 65536;

    // stop, when given, is asked between writes (as os::write_all does).
    explicit hole_writer(int fd, bool (*stop)() = nullptr) : fd_(fd), stop_(stop) {}

    // The next n bytes of the file. -1 with errno.
    int write(const char *p, size_t n);
    // After the last write. -1 with errno.
    int finish();

    // Bytes left as holes so far.
    uint64_t skipped() const { return skipped_; }

  private:
    int flush(const char *piece, uint64_t piece_at, uint64_t to);

    int fd_;
    bool (*stop_)();
    uint64_t end_ = 0;        // bytes handed so far
    uint64_t written_to_ = 0; // everything before this offset is written or a hole
    uint64_t zeros_from_ = 0; // start of the run of zero blocks that ends at end_
    bool in_zeros_ = false;
    uint64_t skipped_ = 0;
};

#endif
