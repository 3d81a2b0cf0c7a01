// Files across the 512 MiB chunk boundary. Slow: a few GiB pass through the
// compressor, so these run in their own test program.
#include <gtest/gtest.h>

#include <cstring>

#include "vault_fixture.h"

namespace {

constexpr uint64_t chunk = 536870912;

// Compressible data that differs in every 4 KiB block.
void fill(std::vector<char> &v, uint64_t offset) {
    // Each byte depends only on its absolute offset, so any range can be made again without the
    // data before it. The first 8 bytes of a 4 KiB block spell the offset, low byte first: at 4097
    // the shift is 8 and 4097 >> 8 gives 16. The rest repeats every 251 bytes, which keeps it
    // compressible.
    for (size_t i = 0; i < v.size(); i++) {
        uint64_t p = offset + i;
        v[i] = static_cast<char>((p & 0xFFF) < 8 ? p >> (8 * (p & 7)) : (p % 251));
    }
}

class LargeFiles : public test::VaultTest {
  protected:
    void write(const char *name, uint64_t size, size_t piece) {
        int fd = fs_open(name, FS_MODE_WRITE, size);
        ASSERT_GE(fd, 0);
        std::vector<char> buf;
        for (uint64_t done = 0; done < size;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(piece, size - done));
            buf.resize(n);
            fill(buf, done);
            ASSERT_EQ(fs_write(fd, buf.data(), static_cast<int>(n)), static_cast<int>(n));
            done += n;
            // Uneven pieces: vary the size so that a piece straddles the boundary.
            if (piece < chunk)
                piece += 4096 * 3 + 7;
        }
        ASSERT_EQ(fs_close(fd), 0);
    }
    void verify(const char *name, uint64_t size) {
        int fd = fs_open(name, FS_MODE_READ, 0);
        ASSERT_GE(fd, 0);
        std::vector<char> got(24 << 20), want;
        uint64_t done = 0;
        int n;
        // Reads may come back short, so the expected bytes are made for the n received. A full
        // read from 504 MiB asks for bytes on both sides of the boundary.
        while ((n = fs_read(fd, got.data(), static_cast<int>(got.size()))) > 0) {
            want.resize(static_cast<size_t>(n));
            fill(want, done);
            ASSERT_EQ(0, memcmp(got.data(), want.data(), want.size())) << "at " << done;
            done += static_cast<uint64_t>(n);
        }
        EXPECT_EQ(n, 0) << name;
        EXPECT_EQ(done, size) << name;
        EXPECT_EQ(fs_read(fd, got.data(), 1), 0) << "a read at the end returns 0";
        EXPECT_EQ(fs_close(fd), 0);
    }
};

TEST_F(LargeFiles, ExactlyOneChunkHasNoSecondEntry) {
    write("exact", chunk, chunk); // one call
    verify("exact", chunk);
    fs_dir *d = fs_opendir("");
    ASSERT_NE(d, nullptr);
    // The count includes hidden entries, which fs_readdir skips, so 1 rules out an empty second
    // chunk.
    EXPECT_EQ(d->count, 1);
    fs_closedir(d);
    ASSERT_EQ(fs_rename("exact", "moved"), 0);
    verify("moved", chunk);
    ASSERT_EQ(fs_unlink("moved"), 0);
    EXPECT_EQ(count_objects(), 0);
}

TEST_F(LargeFiles, OneByteMoreMakesAHiddenChunk) {
    write("plus1", chunk + 1, chunk + 1); // one call crossing the boundary
    // After 135 pieces 535881555 bytes are written; the 136th is cut to the 989358 left and so
    // crosses the boundary at 536870912.
    write("pieces", chunk + 1, 3 << 20);  // uneven pieces
    for (const char *name : {"plus1", "pieces"})
        verify(name, chunk + 1);
    test::check_positioned_reads(
        "plus1", chunk + 1,
        [](uint64_t o, size_t n) {
            std::vector<char> v(n);
            fill(v, o);
            return std::string(v.data(), n);
        },
        40, 1);
    // Each read asks for 8 bytes but gets only those up to the end: 4 at chunk - 3, 2 at chunk - 1
    // and 1 at chunk.
    for (uint64_t at : {chunk - 3, chunk, chunk - 1}) { // across and at the boundary
        std::string got(8, '\0');
        int fd = fs_open("pieces", FS_MODE_READ, 0);
        ASSERT_GE(fd, 0);
        int n = fs_pread(fd, got.data(), 8, at);
        std::vector<char> want(static_cast<size_t>(chunk + 1 - at));
        fill(want, at);
        EXPECT_EQ(n, static_cast<int>(want.size()));
        EXPECT_EQ(got.substr(0, want.size()), std::string(want.data(), want.size())) << at;
        EXPECT_EQ(fs_close(fd), 0);
    }
    fs_dir *d = fs_opendir("");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->count, 4) << "each file and its ?1 entry";
    int shown = 0;
    while (fs_dirent *e = fs_readdir(d)) {
        // The shown entry carries the size of the whole file, not that of its first chunk.
        EXPECT_EQ(e->size, chunk + 1);
        shown++;
    }
    EXPECT_EQ(shown, 2);
    fs_closedir(d);
    EXPECT_EQ(count_objects(), 4);

    ASSERT_EQ(fs_mkdir("sub"), 0);
    // A rename into another folder must take the hidden entry along, or the read below would end
    // at the boundary.
    ASSERT_EQ(fs_rename("pieces", "sub/moved"), 0);
    verify("sub/moved", chunk + 1);
    ASSERT_EQ(fs_unlink("plus1"), 0);
    ASSERT_EQ(fs_unlink("sub/moved"), 0);
    EXPECT_EQ(count_objects(), 1) << "only the folder's index is left";
}

} // namespace
