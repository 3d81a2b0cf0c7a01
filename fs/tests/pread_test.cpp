// fs_pread: reads at any offset against the plain bytes, for sizes at the
// edges of the access points' spacing (1 MiB) and data that deflate
// compresses (matches reach back into the window a point keeps) or stores.
// The chunk boundary (512 MiB + 1) is in large_file_test.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include "fs/positioned_read.h"
#include "vault_fixture.h"

namespace {

enum kind { TEXT, RANDOM, MIXED };

// Word-like text, random bytes, or 192 KiB runs of each in turn.
std::string make_data(kind k, size_t size, uint32_t seed) {
    static const char *words[] = {"vault ", "drive ", "chunk ", "window ", "point ",
                                  "the ",   "of ",    "a ",     "stream\n"};
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) {
        bool text = k == TEXT || (k == MIXED && (s.size() / (192 << 10)) % 2 == 0);
        if (text)
            s += words[rng() % 9];
        else
            s += static_cast<char>(rng());
    }
    s.resize(size);
    return s;
}

class Pread : public test::VaultTest {};

TEST_F(Pread, RandomOffsetsMatchThePlainBytes) {
    constexpr size_t mib = 1 << 20;
    struct {
        size_t size;
        kind k;
    } cases[] = {
        {0, TEXT},           {1, TEXT},
        {1, RANDOM},         {mib - 1, TEXT},
        {mib, TEXT},         {mib + 1, TEXT},
        {mib - 1, RANDOM},   {mib, RANDOM},
        {mib + 1, RANDOM},   {9 * mib + 5, MIXED},
        {9 * mib + 5, TEXT},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " kind " << c.k);
        std::string data = make_data(c.k, c.size, 7 + i);
        std::string name = "f" + std::to_string(i++);
        test::write_vault_file(name, data);
        test::check_positioned_reads(
            name, data.size(), [&](uint64_t o, size_t n) { return data.substr(o, n); }, 60, i);
        if (HasFatalFailure())
            return;
    }
}

// Past the process's budget for points, reads are still right, and what
// the points held is given back at close.
TEST_F(Pread, ThePointsStayWithinTheProcessBudget) {
    const size_t before = positioned_reader::process_point_bytes();
    const size_t budget = before + 2 * positioned_reader::window_size;
    const size_t old = positioned_reader::set_process_budget(budget);
    std::string data = make_data(TEXT, (9 << 20) + 5, 11);
    test::write_vault_file("big", data);
    test::check_positioned_reads(
        "big", data.size(), [&](uint64_t o, size_t n) { return data.substr(o, n); }, 40, 3);
    int fd = fs_open("big", FS_MODE_READ, 0);
    ASSERT_GE(fd, 0);
    std::string got(4096, '\0');
    for (uint64_t o : {uint64_t(8 << 20), uint64_t(1 << 20), uint64_t(5 << 20)}) {
        ASSERT_EQ(fs_pread(fd, got.data(), 4096, o), 4096);
        EXPECT_EQ(got, data.substr(o, 4096)) << o;
    }
    EXPECT_LE(positioned_reader::process_point_bytes(), budget);
    EXPECT_GT(positioned_reader::process_point_bytes(), before) << "points within the budget";
    EXPECT_EQ(fs_close(fd), 0);
    EXPECT_EQ(positioned_reader::process_point_bytes(), before) << "given back at close";
    positioned_reader::set_process_budget(old);
}

TEST_F(Pread, RefusesWriteHandlesAndBadLengths) {
    int w = fs_open("w", FS_MODE_WRITE, 1);
    ASSERT_GE(w, 0);
    char b = 'x';
    EXPECT_EQ(fs_pread(w, &b, 1, 0), -1);
    EXPECT_EQ(errno, EBADF);
    ASSERT_EQ(fs_write(w, &b, 1), 1);
    ASSERT_EQ(fs_close(w), 0);
    int r = fs_open("w", FS_MODE_READ, 0);
    ASSERT_GE(r, 0);
    EXPECT_EQ(fs_pread(r, &b, -1, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(fs_close(r), 0);
    EXPECT_EQ(fs_pread(r, &b, 1, 0), -1) << "closed";
    EXPECT_EQ(errno, EBADF);
}

} // namespace
