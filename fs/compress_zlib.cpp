// The compressor on plain zlib.
#include <zlib.h>

#include <climits>

#include "compress.h"

namespace {

// zlib counts buffer room in uInt, so a longer buffer is offered only up to this many bytes per
// call; *consumed and *produced tell the caller where to go on.
constexpr size_t max_step = UINT_MAX;

struct zlib_deflater final : deflater {
    z_stream z{};
    // Whether deflateInit succeeded: make_deflater hands out no stream without it, and the
    // destructor then has nothing to end.
    bool ok = false;
    zlib_deflater() { ok = deflateInit(&z, 1) == Z_OK; }
    void reset() override { deflateReset(&z); }
    ~zlib_deflater() override {
        if (ok)
            deflateEnd(&z);
    }
    int run(const uint8_t *in, size_t in_len, uint8_t *out, size_t out_cap, bool finish,
            size_t *consumed, size_t *produced) override {
        z.next_in = const_cast<uint8_t *>(in);
        z.avail_in = static_cast<uInt>(in_len < max_step ? in_len : max_step);
        z.next_out = out;
        z.avail_out = static_cast<uInt>(out_cap < max_step ? out_cap : max_step);
        // Z_FINISH may go only with the last of the input, or the stream would end early. With a
        // 32-bit uInt, 5 GiB of input is first offered as 4 GiB - 1 with Z_NO_FLUSH, even when
        // finish is set.
        bool all_in = z.avail_in == in_len;
        int r = deflate(&z, finish && all_in ? Z_FINISH : Z_NO_FLUSH);
        *consumed = static_cast<size_t>(z.next_in - in);
        *produced = static_cast<size_t>(z.next_out - out);
        if (r == Z_STREAM_END)
            return 1;
        // Z_BUF_ERROR only means no progress was possible with this input and room; the stream can
        // go on.
        return r == Z_OK || r == Z_BUF_ERROR ? 0 : -1;
    }
};

struct zlib_inflater final : inflater {
    z_stream z{};
    bool ok = false;
    zlib_inflater() { ok = inflateInit(&z) == Z_OK; }
    // Window bits of 15 bring back the zlib wrapper, which a plain inflateReset would leave off
    // after resume.
    void reset() override { inflateReset2(&z, 15); }
    int resume(const uint8_t *window, size_t window_len, int bits, int value) override {
        // The reset comes first because it drops held bits and the old window; negative window
        // bits select raw deflate, where a dictionary can be set without the stream asking for
        // one.
        if (inflateReset2(&z, -15) != Z_OK || (bits && inflatePrime(&z, bits, value) != Z_OK) ||
            (window_len && inflateSetDictionary(&z, window, static_cast<uInt>(window_len)) != Z_OK))
            return -1;
        return 0;
    }
    ~zlib_inflater() override {
        if (ok)
            inflateEnd(&z);
    }
    int run(const uint8_t *in, size_t in_len, uint8_t *out, size_t out_cap, size_t *consumed,
            size_t *produced) override {
        z.next_in = const_cast<uint8_t *>(in);
        z.avail_in = static_cast<uInt>(in_len < max_step ? in_len : max_step);
        z.next_out = out;
        z.avail_out = static_cast<uInt>(out_cap < max_step ? out_cap : max_step);
        int r = inflate(&z, Z_NO_FLUSH);
        *consumed = static_cast<size_t>(z.next_in - in);
        *produced = static_cast<size_t>(z.next_out - out);
        if (r == Z_STREAM_END)
            return 1;
        // Z_NEED_DICT also ends up as -1, since no preset dictionary is supplied here.
        return r == Z_OK || r == Z_BUF_ERROR ? 0 : -1;
    }
};

} // namespace

std::unique_ptr<deflater> make_deflater() {
    auto d = std::make_unique<zlib_deflater>();
    return d->ok ? std::move(d) : nullptr;
}

std::unique_ptr<inflater> make_inflater() {
    auto i = std::make_unique<zlib_inflater>();
    return i->ok ? std::move(i) : nullptr;
}

const char *compressor_name() {
    return "zlib";
}
