// The handle table: up to 64 blocks of 32 slots (2048 handles); handle
// number = block * 32 + slot. A block is allocated when first needed and
// kept until fs_umount. Each slot has its own lock, held by any operation on
// it; allocation is serialised by one registry lock.
#ifndef FS_HANDLES_H
#define FS_HANDLES_H

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "object.h"
#include "positioned_read.h"

constexpr int handle_blocks = 64;
constexpr int handle_block_slots = 32;
constexpr int max_handles = handle_blocks * handle_block_slots;

struct handle_slot {
    std::mutex lock;
    bool in_use = false;
    int mode = 0;      // 1 writing, 0 reading
    std::string path;  // normalised vault path
    uint64_t size = 0; // declared (writing) or stored (reading)
    uint64_t position = 0;
    std::unique_ptr<object_writer> writer;
    std::unique_ptr<object_reader> reader;
    std::unique_ptr<positioned_reader> positioned; // fs_pread's, made at its first call
    // Writing: the file's entry and chunk entries are added to its folder
    // only when it is complete (fs_close), so a file being written or cut
    // off never replaces what the folder held.
    std::string dir_part; // the folder, with its '/' ("" for the root)
    std::string base;     // the file's name
    int64_t time = 0;     // when it was opened
    std::vector<std::array<uint8_t, id_size>> chunk_ids; // chunk k's object
    void clear();
};

// A new slot, in use and locked (the caller unlocks); nullptr when all 2048
// are taken.
handle_slot *handle_alloc(int *fd_out);
// The slot of fd, locked and in use; nullptr with EBADF otherwise.
handle_slot *handle_get(int fd, std::unique_lock<std::mutex> *lock);
// Frees every block (fs_umount).
void handles_reset();

#endif
