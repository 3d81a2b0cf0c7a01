/*
 * Hands out the first slot it finds free and later turns its number back into the locked slot.
 * Blocks fill in order and stay until the reset, so one count bounds the valid numbers. Lookups
 * rely on that count without taking the registry lock.
 */
#include "handles.h"

#include <atomic>
#include <cerrno>

namespace {
struct handle_block {
    handle_slot slots[handle_block_slots];
};
std::unique_ptr<handle_block> blocks[handle_blocks];
std::atomic<int> usable{0};
std::mutex registry_lock;
} // namespace

// Needs the slot's lock held, and leaves it held. Allocation wipes nothing, so leftovers would
// reach the next user.
void handle_slot::clear() {
    in_use = false;
    mode = 0;
    path.clear();
    size = position = 0;
    writer.reset();
    reader.reset();
    positioned.reset();
    dir_part.clear();
    base.clear();
    time = 0;
    chunk_ids.clear();
}

handle_slot *handle_alloc(int *fd_out) {
    std::lock_guard<std::mutex> guard(registry_lock);
    for (int b = 0; b < handle_blocks; b++) {
        if (!blocks[b]) {
            blocks[b] = std::make_unique<handle_block>();
            handle_slot *s = &blocks[b]->slots[0];
            s->lock.try_lock(); // a new block: always free
            s->in_use = true;
            // Raised only once the block exists, since handle_get indexes blocks on this count
            // alone.
            usable += handle_block_slots;
            *fd_out = b * handle_block_slots;
            return s;
        }
        for (int i = 0; i < handle_block_slots; i++) {
            handle_slot *s = &blocks[b]->slots[i];
            // A slot whose lock is held is busy with an operation: in use.
            if (!s->lock.try_lock())
                continue;
            if (s->in_use) {
                s->lock.unlock();
                continue;
            }
            s->in_use = true;
            *fd_out = b * handle_block_slots + i;
            return s;
        }
    }
    errno = EMFILE;
    return nullptr;
}

handle_slot *handle_get(int fd, std::unique_lock<std::mutex> *lock) {
    if (fd < 0 || fd >= usable.load()) {
        errno = EBADF;
        return nullptr;
    }
    // With 96 usable, handle 70 is slot 6 of block 2.
    handle_slot *s = &blocks[fd / handle_block_slots]->slots[fd % handle_block_slots];
    *lock = std::unique_lock<std::mutex>(s->lock);
    // The count covers whole blocks, so the slot may be unallocated, or freed while this call
    // waited.
    if (!s->in_use) {
        lock->unlock();
        errno = EBADF;
        return nullptr;
    }
    return s;
}

// No slot may be locked now: destroying a held mutex is undefined.
void handles_reset() {
    std::lock_guard<std::mutex> guard(registry_lock);
    for (auto &b : blocks)
        b.reset();
    usable = 0;
}
