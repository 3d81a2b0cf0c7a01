/*
 * Keeps the core in batched mode for the object's lifetime; failed writes are reported to
 * failures_, since neither file_done nor the destructor returns a result.
 */
#include "write_batch.h"

#include <cerrno>
#include <utility>

#include "fs/fs.h"

write_batch::write_batch(failure_count &failures, std::string changes)
    : failures_(failures), changes_(std::move(changes)) {
    fs_set_batched(1);
}

write_batch::~write_batch() {
    if (fs_set_batched(0) < 0)
        failures_.fail("", "the last " + changes_ +
                               " could not be recorded in the vault: " + vault_reason(errno));
}

void write_batch::file_done() {
    std::lock_guard<std::mutex> lock(lock_);
    auto now = std::chrono::steady_clock::now();
    if (now - last_sync_ < interval)
        return;
    if (fs_sync() < 0)
        failures_.fail("",
                       "cannot record the " + changes_ + " in the vault: " + vault_reason(errno));
    // Read again after the sync, even a failed one: the next is due 5 seconds from its end,
    // however long it took.
    last_sync_ = std::chrono::steady_clock::now();
}
