// The compressor on ISA-L: the same zlib-wrapped deflate format, several
// times faster than zlib at level 1 on this kind of machine.
#include <isa-l/igzip_lib.h>

#include <climits>
#include <memory>

#include "compress.h"

namespace {

constexpr size_t max_step = UINT32_MAX;

uint32_t clamp(size_t n) {
    return static_cast<uint32_t>(n < max_step ? n : max_step);
}

// Level 1 builds Huffman tables for each stream from its own data. Measured
// on trees of 1-16 KiB files, that is about a tenth of the compression time,
// and nothing cheaper keeps the size: level 1 ignores tables set in advance;
// level 0 with the static or the library's default tables is a fifth faster
// but stores text at 77-85 % instead of 55 %; level 0 with tables reused
// from other files is as small only on data like theirs (source text with
// tables from prose: 47 % instead of 36 %; random bytes: 153 %).
struct isal_deflater final : deflater {
    isal_zstream z{};
    std::unique_ptr<uint8_t[]> level_buf{new uint8_t[ISAL_DEF_LVL1_DEFAULT]};
    isal_deflater() { reset(); }
    void reset() override {
        isal_deflate_init(&z);
        z.level = 1;
        z.level_buf = level_buf.get();
        z.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
        z.gzip_flag = IGZIP_ZLIB;
    }
    int run(const uint8_t *in, size_t in_len, uint8_t *out, size_t out_cap, bool finish,
            size_t *consumed, size_t *produced) override {
        z.next_in = const_cast<uint8_t *>(in);
        z.avail_in = clamp(in_len);
        z.next_out = out;
        z.avail_out = clamp(out_cap);
        z.end_of_stream = finish && z.avail_in == in_len;
        int r = isal_deflate(&z);
        *consumed = static_cast<size_t>(z.next_in - in);
        *produced = static_cast<size_t>(z.next_out - out);
        if (r != COMP_OK)
            return -1;
        return z.internal_state.state == ZSTATE_END ? 1 : 0;
    }
};

struct isal_inflater final : inflater {
    inflate_state s{};
    isal_inflater() { reset(); }
    void reset() override {
        isal_inflate_init(&s);
        s.crc_flag = ISAL_ZLIB;
    }
    // The bits of a partly used byte go where the inflater keeps the input
    // bits it has taken and not used yet, lowest first, as deflate reads
    // them.
    int resume(const uint8_t *window, size_t window_len, int bits, int value) override {
        isal_inflate_init(&s);
        s.crc_flag = ISAL_DEFLATE;
        if (window_len && isal_inflate_set_dict(&s, const_cast<uint8_t *>(window),
                                                static_cast<uint32_t>(window_len)) != COMP_OK)
            return -1;
        s.read_in = static_cast<uint64_t>(value);
        s.read_in_length = bits;
        return 0;
    }
    int run(const uint8_t *in, size_t in_len, uint8_t *out, size_t out_cap, size_t *consumed,
            size_t *produced) override {
        s.next_in = const_cast<uint8_t *>(in);
        s.avail_in = clamp(in_len);
        s.next_out = out;
        s.avail_out = clamp(out_cap);
        int r = isal_inflate(&s);
        *consumed = static_cast<size_t>(s.next_in - in);
        *produced = static_cast<size_t>(s.next_out - out);
        if (r < 0 || r == ISAL_NEED_DICT)
            return -1;
        return s.block_state == ISAL_BLOCK_FINISH ? 1 : 0;
    }
};

} // namespace

std::unique_ptr<deflater> make_deflater() {
    return std::make_unique<isal_deflater>();
}
std::unique_ptr<inflater> make_inflater() {
    return std::make_unique<isal_inflater>();
}
const char *compressor_name() {
    return "isa-l";
}
