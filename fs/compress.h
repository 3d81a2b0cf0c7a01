// The compressor of stored data: a zlib-wrapped deflate stream at level 1
// (any conforming zlib stream is read back). One implementation is chosen
// at build time: ISA-L when available, zlib otherwise.
#ifndef FS_COMPRESS_H
#define FS_COMPRESS_H

#include <cstddef>
#include <cstdint>
#include <memory>

struct deflater {
    virtual ~deflater() = default;
    // Back to the state of a new stream.
    virtual void reset() = 0;
    // Compresses from in into out. With finish set, ends the stream once all
    // input is taken. Sets *consumed and *produced; returns 1 when the stream
    // has ended, 0 otherwise, -1 on failure.
    virtual int run(const uint8_t *in, size_t in_len, uint8_t *out, size_t out_cap, bool finish,
                    size_t *consumed, size_t *produced) = 0;
};

struct inflater {
    virtual ~inflater() = default;
    // Back to the state of a new zlib-wrapped stream.
    virtual void reset() = 0;
    // Makes this a raw deflate stream (no zlib header, no checksum) that
    // starts at a block boundary in the middle of a stream: window is the
    // output before it (up to 32 KiB) and the first `bits` bits (0-7) come
    // from value, the rest of the byte before the input that follows. -1
    // when the state cannot be set.
    virtual int resume(const uint8_t *window, size_t window_len, int bits, int value) = 0;
    // Decompresses from in into out. Returns 1 at the end of the stream, 0
    // when more input or output room is needed, -1 on damaged data.
    virtual int run(const uint8_t *in, size_t in_len, uint8_t *out, size_t out_cap,
                    size_t *consumed, size_t *produced) = 0;
};

std::unique_ptr<deflater> make_deflater(); // nullptr when out of memory
std::unique_ptr<inflater> make_inflater();
const char *compressor_name();

// A stream from this thread's spares, ready to start (a new one is costly
// to set up, which shows when storing many small files), and back.
std::unique_ptr<deflater> take_deflater();
std::unique_ptr<inflater> take_inflater();
void give_back(std::unique_ptr<deflater> d);
void give_back(std::unique_ptr<inflater> i);

#endif
