#include "hole_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/os/safe_write.h"

namespace {

const char zero_block[hole_writer::block] = {};

} // namespace

// Writes [written_to_, to): what lies before the piece can only be zeros
// held back at the end of the pieces before it.
int hole_writer::flush(const char *piece, uint64_t piece_at, uint64_t to) {
    if (to <= written_to_)
        return 0;
    if (lseek(fd_, static_cast<off_t>(written_to_), SEEK_SET) < 0)
        return -1;
    while (written_to_ < std::min(to, piece_at)) {
        size_t n =
            static_cast<size_t>(std::min<uint64_t>(block, std::min(to, piece_at) - written_to_));
        if (os::write_all(fd_, zero_block, n, stop_) < 0)
            return -1;
        written_to_ += n;
    }
    if (to > written_to_) {
        if (os::write_all(fd_, piece + (written_to_ - piece_at),
                          static_cast<size_t>(to - written_to_), stop_) < 0)
            return -1;
        written_to_ = to;
    }
    return 0;
}

int hole_writer::write(const char *p, size_t n) {
    uint64_t at = end_, stop = end_ + n;
    for (uint64_t a = at, e; a < stop; a = e) {
        e = std::min(a + block, stop);
        if (memcmp(p + (a - at), zero_block, static_cast<size_t>(e - a)) == 0) {
            if (!in_zeros_)
                zeros_from_ = a, in_zeros_ = true;
            continue;
        }
        if (in_zeros_ && a - zeros_from_ >= min_hole) {
            if (flush(p, at, zeros_from_) < 0)
                return -1;
            skipped_ += a - zeros_from_;
            written_to_ = a;
        }
        in_zeros_ = false;
    }
    // Everything but the zeros at the end, which the next bytes may extend.
    if (flush(p, at, in_zeros_ ? zeros_from_ : stop) < 0)
        return -1;
    end_ = stop;
    return 0;
}

int hole_writer::finish() {
    if (in_zeros_ && end_ - zeros_from_ >= min_hole) {
        skipped_ += end_ - zeros_from_;
        return ftruncate(fd_, static_cast<off_t>(end_));
    }
    return flush(nullptr, end_, end_);
}
