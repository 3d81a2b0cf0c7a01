// hole_writer: the bytes come back as written, and which runs of zeros
// became holes, for pieces of the size get uses and for odd ones.
#include "hole_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A layout: runs of data ('d', bytes of 0x5a) and zeros ('z').
struct run {
    char what;
    size_t bytes;
};

// Turns a layout into the exact bytes to write, so {'d', 2}, {'z', 3} gives two bytes of 0x5a and
// then three zero bytes.
std::string bytes_of(const std::vector<run> &layout) {
    std::string s;
    for (const run &r : layout)
        s.append(r.bytes, r.what == 'd' ? '\x5a' : '\0');
    return s;
}

TEST(HoleWriter, WritesTheBytesAndSkipsLongZeroRuns) {
    constexpr size_t K = 1024;
    // The expected counts fit blocks of 4 KiB and a shortest hole of 64 KiB. In the layout of 100
    // data bytes, 100 KiB of zeros and 7 data bytes, the zeros cover bytes 100 to 102499, but only
    // the whole blocks from 4096 up to 102400 can be skipped: 24 blocks, or 96 KiB.
    const struct {
        const char *name;
        std::vector<run> layout;
        uint64_t skipped; // with pieces at multiples of the block
    } cases[] = {
        {"a long run between data", {{'d', 4 * K}, {'z', 1024 * K}, {'d', 4 * K}}, 1024 * K},
        {"a run just too short", {{'d', 4 * K}, {'z', 60 * K}, {'d', 4 * K}}, 0},
        {"a run of exactly 64 KiB", {{'d', 4 * K}, {'z', 64 * K}, {'d', 1}}, 64 * K},
        {"zeros at the end", {{'d', 8 * K}, {'z', 200 * K}}, 200 * K},
        {"short zeros at the end", {{'d', 8 * K}, {'z', 12 * K}}, 0},
        {"nothing but zeros", {{'z', 3000 * K + 5}}, 3000 * K + 5},
        {"zeros in a block with data", {{'d', 100}, {'z', 100 * K}, {'d', 7}}, 96 * K},
        {"empty", {}, 0},
    };
    char dir[] = "/tmp/hole-writer-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    for (const auto &c : cases)
        for (size_t piece : {size_t(1) << 20, size_t(4096), size_t(5000)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            std::string want = bytes_of(c.layout), path = std::string(dir) + "/f";
            // Each round reuses the same path, so O_TRUNC must drop the bytes of the round before;
            // reading is needed for the pread below.
            int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            hole_writer out(fd);
            // The last piece may be short, and the empty layout makes no write at all, only
            // finish.
            for (size_t at = 0; at < want.size(); at += piece)
                ASSERT_EQ(out.write(want.data() + at, std::min(piece, want.size() - at)), 0);
            ASSERT_EQ(out.finish(), 0);
            // Pieces of 5000 bytes start inside blocks, so only an upper bound with two blocks of
            // slack is checked for them.
            if (piece % hole_writer::block == 0)
                EXPECT_EQ(out.skipped(), c.skipped);
            else
                EXPECT_LE(out.skipped(), c.skipped + 2 * hole_writer::block);
            // One byte more than expected, so that a file that came out too long makes pread
            // return a larger count.
            std::string got(want.size() + 1, '?');
            EXPECT_EQ(pread(fd, got.data(), got.size(), 0), static_cast<ssize_t>(want.size()));
            got.resize(want.size());
            EXPECT_TRUE(got == want);
            close(fd);
        }
    std::string rm = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
}

} // namespace
