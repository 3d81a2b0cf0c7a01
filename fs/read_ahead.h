// Reading many small files in a row: the objects of the files a caller is
// about to read are read ahead on one thread, up to a few dozen requests
// handed to the kernel in one call (io_uring). One request per file, each
// from a thread of its own, costs the kernel (and a virtual machine's disk)
// a round of its own per file; handed in together, the disk works on them
// while the readers decrypt and inflate. Where the kernel offers no
// io_uring, nothing is read ahead and every object is read as usual.
//
// What was read ahead is handed over only while it is certainly the
// object's content: objects never change once written, but the name of a
// removed one can be taken by a new object, so removing any object forgets
// everything read ahead before it.
#ifndef FS_READ_AHEAD_H
#define FS_READ_AHEAD_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "object.h"

struct read_ahead_item {
    object_id id;
    size_t most; // bytes the object can hold at most
};

// Files up to this size are read ahead; a larger one is worth a request of
// its own (and is read in slices rather than whole).
constexpr uint64_t read_ahead_file_limit = 256 << 10;

// The most bytes the object of a file of size bytes can take: the stream's
// header, deflate's worst case on incompressible data, the padding.
inline size_t object_size_bound(uint64_t size) {
    // "blob <20 digits>\0", the zlib header and checksum, five bytes per
    // stored block of at most 16 KiB, a final empty block, 16 of padding.
    return static_cast<size_t>(size + 32 + 6 + 5 * (size / 16384 + 2) + 16);
}

// Adds these objects to those read ahead, in this order.
void read_ahead_add(std::vector<read_ahead_item> items);
// Stops reading ahead and frees what was read and not taken.
void read_ahead_stop();

// A claim on an object's read-ahead.
struct read_ahead_entry;
using read_ahead_claim = std::shared_ptr<read_ahead_entry>;

// With object_removal_lock held (shared), having looked the object up: its
// read-ahead, which is then certainly its content; null when it was not
// read ahead, and the caller reads the object itself.
read_ahead_claim read_ahead_claim_object(const object_id &id);
// Without object_removal_lock: waits for a claimed read to finish and takes
// its bytes; false when it failed (the caller then reads the object).
bool read_ahead_collect(const read_ahead_claim &claim, std::unique_ptr<unsigned char[]> *bytes,
                        size_t *len);

// Waits until every object of the list has been read ahead or given up,
// for tests (with a list that fits in the memory read-ahead may hold).
void read_ahead_wait();

// With object_removal_lock held exclusively, before objects are removed.
void read_ahead_forget();

#endif
