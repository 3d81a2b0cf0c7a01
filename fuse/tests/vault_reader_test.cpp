// Reading a stored file at any offset through one core handle, on a vault
// made in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fs/fs.h"
#include "vault_reader.h"

using namespace vault_fs;

namespace {

// Gives each test a fresh vault in its own temporary folder, holding one stored file, data.bin,
// whose bytes are also kept in content for comparison.
struct VaultReader : ::testing::Test {
    std::string drive;
    std::string content;

    void SetUp() override {
        // An array rather than a pointer to a literal, because mkdtemp replaces the X's in place.
        char templ[] = "/tmp/vault-reader-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        drive = templ;
        ASSERT_GE(fs_mount(drive.c_str()), 0);
        ASSERT_EQ(fs_lock(FS_LOCK_EXCLUSIVE | FS_LOCK_CREATE), 0);
        ASSERT_GE(fs_mkfs("reader-pass", ""), 0);
        // 3 MiB that tell every offset apart.
        for (uint32_t i = 0; content.size() < (3u << 20); i++)
            content.append(reinterpret_cast<const char *>(&i), sizeof i);
        // The size is declared at open, so the write below has to deliver exactly that many bytes
        // before the close.
        int fd = fs_open("data.bin", FS_MODE_WRITE, content.size());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fs_write(fd, content.data(), static_cast<int>(content.size())),
                  static_cast<int>(content.size()));
        ASSERT_EQ(fs_close(fd), 0);
    }
    void TearDown() override {
        // The core lets go of the vault before its folder is deleted.
        fs_umount();
        std::string cmd = "rm -rf '" + drive + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // Cuts the result to the bytes actually read, so a short read shows up as a shorter string and
    // a failed one as an empty string.
    std::string read(vault_reader &r, uint64_t offset, size_t length) {
        std::string buf(length, '\0');
        ssize_t n = r.read_at(buf.data(), length, offset);
        EXPECT_GE(n, 0);
        buf.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return buf;
    }
};

} // namespace

// The first two reads end at 4096 + 131072 = 135168. The jumps ahead and back count as positioned
// and must leave the stream where it was, so the read at 135168 continues it without raising the
// count or opening the file again.
TEST_F(VaultReader, ReadsInOrderStreamAndOthersArePositioned) {
    vault_reader r("data.bin");
    EXPECT_EQ(read(r, 0, 4096), content.substr(0, 4096));
    EXPECT_EQ(read(r, 4096, 131072), content.substr(4096, 131072));
    EXPECT_EQ(r.positioned_reads(), 0);
    EXPECT_EQ(read(r, 2u << 20, 1000), content.substr(2u << 20, 1000)); // ahead
    EXPECT_EQ(read(r, 10, 100), content.substr(10, 100));               // back
    EXPECT_EQ(r.positioned_reads(), 2);
    EXPECT_EQ(read(r, 135168, 50), content.substr(135168, 50)) << "in order again";
    EXPECT_EQ(r.positioned_reads(), 2);
    EXPECT_EQ(r.opens(), 1);
}

// Only 10 of the 4096 bytes asked for exist at the first offset; at or past the end the answer is
// zero bytes, not an error.
TEST_F(VaultReader, StopsAtTheEnd) {
    vault_reader r("data.bin");
    EXPECT_EQ(read(r, content.size() - 10, 4096), content.substr(content.size() - 10));
    EXPECT_EQ(read(r, content.size(), 4096), "");
    EXPECT_EQ(read(r, content.size() + 5000, 10), "");
}

// The constructor reports nothing, so a missing file shows only as the negative errno of read_at.
TEST_F(VaultReader, AMissingFileFailsAtTheFirstRead) {
    vault_reader r("nothing-here");
    char buf[4];
    EXPECT_EQ(r.read_at(buf, sizeof buf, 0), -ENOENT);
}
