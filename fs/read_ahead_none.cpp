// Reading ahead where the kernel has no io_uring (Windows): nothing is read
// ahead, and every reader opens its own objects, as read_ahead.cpp does
// when io_uring is disabled.
#include "read_ahead.h"

void read_ahead_add(std::vector<read_ahead_item>) {}

void read_ahead_stop() {}

read_ahead_claim read_ahead_claim_object(const object_id &) {
    return nullptr;
}

bool read_ahead_collect(const read_ahead_claim &, std::unique_ptr<unsigned char[]> *, size_t *) {
    return false;
}

void read_ahead_wait() {}

void read_ahead_forget() {}
