// Reading a stored file at any offset (fs_pread) without inflating each
// chunk from its start every time.
//
// As a chunk's stream is first inflated, an access point is kept at the
// first deflate block boundary after every `spacing` bytes of output: where
// the block starts in the compressed stream (a byte and the bits of the
// byte before it that the block already uses), the 32 KiB of output before
// it (the window the block's matches may reach into) and the CBC state
// there (the ciphertext block before the first one read back). A later read
// starts at the nearest point at or before its offset; a read that goes on
// where the last one ended continues the same stream.
//
// Two decoders: finding block boundaries takes zlib's inflate (it stops at
// each one and says how many bits of the last byte it used), which reads
// every part of a chunk the first time; a read within what that pass has
// been through starts the core's own inflater (compress.h, the sequential
// reader's, faster where ISA-L is installed) at a point instead.
//
// Invariants: a chunk's points are sorted by output offset, at least
// `spacing` apart, and never more than max_points for the whole file (the
// spacing grows with the file's size), so a file's points take at most
// max_points * 32 KiB, and all readers' points within the process budget.
// Only one chunk's object is open at a time. The
// compressed bytes are read with pread, not mapped, so memory stays bounded
// by the points and three 64 KiB buffers whatever the reads touch.
//
// Not thread-safe: one per open handle, used under the handle's lock.
#ifndef FS_POSITIONED_READ_H
#define FS_POSITIONED_READ_H

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compress.h"
#include "crypto.h"
#include "host.h"

struct access_point {
    uint64_t out = 0; // plain-stream bytes before the point, the object header included
    uint64_t in = 0;  // compressed bytes before the point's first whole byte
    int bits = 0;     // bits of the byte at in - 1 that belong to the point's block
    uint8_t iv[16]{}; // ciphertext block before the block holding the first byte read
    std::unique_ptr<uint8_t[]> window;
    size_t window_len = 0;
};

class positioned_reader {
  public:
    static constexpr uint64_t min_spacing = 1 << 20;
    static constexpr size_t max_points = 1024;
    static constexpr size_t window_size = 32768;
    static constexpr size_t slice_size = 65536;

    // Opens chunk k's object file of the file being read: a descriptor, and
    // the object's path (which names its key). -1 with errno.
    using chunk_opener = std::function<int(uint64_t k, std::string *object_path)>;

    positioned_reader(uint64_t file_size, uint64_t chunk_size, chunk_opener open_chunk);
    ~positioned_reader();
    positioned_reader(const positioned_reader &) = delete;
    positioned_reader &operator=(const positioned_reader &) = delete;

    // Up to n bytes at offset, fewer only at the file's end (0 there and
    // past it); -1 with errno (EACCES damaged data, or the host's error).
    long long read(uint8_t *dst, size_t n, uint64_t offset);

    uint64_t spacing() const { return spacing_; }
    size_t point_count() const;

    // The windows of every reader's points together stay within a budget
    // (48 MiB unless set): past it no new point is kept, and reads go on
    // from the points there are. Returns the budget it replaces.
    static size_t set_process_budget(size_t bytes);
    // The bytes the points of all readers hold now.
    static size_t process_point_bytes();

  private:
    struct chunk_points {
        std::vector<access_point> points;
        size_t header_len = 0; // known once the chunk was opened from its start
        uint64_t built_to = 0; // plain-stream bytes zlib's pass has been through
    };
    enum decoder { BUILD, FAST };

    int open_chunk(uint64_t k);
    int start_at(const access_point *p, decoder d);
    int read_header();
    int fetch();
    int step(uint8_t *out, size_t cap, size_t *made);
    int step_build(uint8_t *out, size_t cap, size_t *made);
    void note_point();
    int seek(uint64_t target, uint64_t end);
    long long read_chunk(uint8_t *dst, size_t n, uint64_t offset);

    uint64_t file_size_, chunk_size_, spacing_;
    size_t held_ = 0; // this reader's share of the process's point bytes
    chunk_opener open_chunk_;
    std::vector<chunk_points> chunks_;

    // The chunk whose stream is open.
    uint64_t cur_ = UINT64_MAX;
    fd_holder fd_;
    uint64_t cipher_len_ = 0;
    uint8_t key_[32]{}, iv_[16]{};
    aes_cbc cipher_;
    z_stream z_{};
    bool z_ok_ = false;
    std::unique_ptr<inflater> fast_;
    decoder mode_ = BUILD;
    bool stream_ok_ = false;           // out_ is where the stream stands
    bool ended_ = false;               // the stream ended
    uint64_t out_ = 0;                 // plain-stream bytes produced so far
    uint64_t file_pos_ = 0;            // next ciphertext byte to fetch
    uint64_t in_base_ = 0;             // compressed offset of plain_[0]
    size_t in_len_ = 0;                // bytes in plain_
    const uint8_t *in_next_ = nullptr; // the next input byte in plain_
    size_t in_avail_ = 0;              // and how many follow it
    uint8_t slice_iv_[16]{};           // ciphertext block before cipher_buf_[0]
    std::unique_ptr<uint8_t[]> cipher_buf_, plain_, scratch_;
};

#endif
