// Reading small files ahead: the same bytes as without it, in any order and
// with files skipped, and never an object's old content once its name was
// taken by a new object.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fs/index.h"
#include "fs/read_ahead.h"
#include "vault_fixture.h"

namespace {

using test::VaultTest;

class ReadAhead : public VaultTest {};

std::string content(int i, size_t size) {
    std::string s(size, '\0');
    for (size_t k = 0; k < size; k++)
        s[k] = static_cast<char>('a' + (k * 7 + static_cast<size_t>(i) * 5 + k / 91) % 26);
    return s;
}

TEST_F(ReadAhead, FilesReadInAnyOrderGiveTheirOwnBytes) {
    ASSERT_EQ(fs_mkdir("d0"), 0);
    ASSERT_EQ(fs_mkdir("d1"), 0);
    std::vector<std::string> paths, data;
    for (int i = 0; i < 120; i++) {
        paths.push_back("d" + std::to_string(i % 2) + "/f" + std::to_string(i));
        // An empty file, one over the size read ahead, small ones.
        size_t size = i == 3 ? 0 : i == 5 ? (read_ahead_file_limit + 5000) : 100 + i * 97;
        data.push_back(content(i, size));
        test::write_vault_file(paths.back(), data.back());
    }
    remount("secret-pass");
    std::vector<const char *> list;
    for (const std::string &p : paths)
        list.push_back(p.c_str());
    list.push_back("d0");      // a folder
    list.push_back("missing"); // no such file
    // In two calls: the second adds to the first.
    ASSERT_EQ(fs_read_ahead(list.data(), 50), 0);
    ASSERT_EQ(fs_read_ahead(list.data() + 50, list.size() - 50), 0);
    // Every third file is never read; the rest backwards, then forwards.
    std::vector<size_t> order;
    for (size_t i = paths.size(); i-- > 60;)
        order.push_back(i);
    for (size_t i = 0; i < 60; i++)
        order.push_back(i);
    for (size_t i : order) {
        if (i % 3) {
            EXPECT_EQ(test::read_vault_file(paths[i]), data[i]) << paths[i];
        }
    }
    EXPECT_EQ(fs_read_ahead(nullptr, 0), 0);
    EXPECT_EQ(test::read_vault_file(paths[0]), data[0]);
}

object_id object_of(const char *path) {
    dir_index idx;
    object_id id{};
    uint64_t size;
    std::lock_guard<std::mutex> tree(tree_lock);
    EXPECT_EQ(lookup_path(&idx, path, id.data(), &size), 1);
    return id;
}

// A file written twice over with the same size stores its last content
// under the name of its first object.
TEST_F(ReadAhead, AnObjectNameTakenAgainIsReadAfresh) {
    const std::string first = content(1, 3000), second = content(2, 3000), third = content(3, 3000);
    test::write_vault_file("f", first);
    object_id before = object_of("f");
    const char *list[] = {"f"};
    ASSERT_EQ(fs_read_ahead(list, 1), 0);
    read_ahead_wait();
    test::write_vault_file("f", second);
    test::write_vault_file("f", third);
    ASSERT_EQ(object_of("f"), before) << "the name was not used again";
    EXPECT_EQ(test::read_vault_file("f"), third);
}

// Under the thread sanitizer too: readers with read-ahead while files are
// replaced and deleted.
TEST_F(ReadAhead, ThreadsReadWhileFilesAreReplaced) {
    const int files = 60;
    std::vector<std::string> paths;
    for (int i = 0; i < files; i++) {
        paths.push_back("f" + std::to_string(i));
        test::write_vault_file(paths.back(), content(i, 2000));
    }
    std::vector<const char *> list;
    for (const std::string &p : paths)
        list.push_back(p.c_str());
    std::atomic<int> bad = 0;
    for (int round = 0; round < 5; round++) {
        ASSERT_EQ(fs_read_ahead(list.data(), list.size()), 0);
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; t++)
            readers.emplace_back([&, t] {
                for (int i = t; i < files; i += 3) {
                    std::string got;
                    bool opened, whole = test::try_read_vault_file(paths[i], got, &opened);
                    // Gone, or whole in one of its two contents.
                    bad += opened &&
                           (!whole || (got != content(i, 2000) && got != content(i + 1000, 2000)));
                }
            });
        for (int i = round; i < files; i += 5) {
            std::string next = content(i + 1000, 2000);
            int fd = fs_open(paths[i].c_str(), FS_MODE_WRITE, next.size());
            ASSERT_GE(fd, 0);
            ASSERT_EQ(fs_write(fd, next.data(), static_cast<int>(next.size())), int(next.size()));
            ASSERT_EQ(fs_close(fd), 0);
        }
        for (std::thread &r : readers)
            r.join();
        for (int i = round; i < files; i += 5)
            test::write_vault_file(paths[i], content(i, 2000));
    }
    EXPECT_EQ(fs_read_ahead(nullptr, 0), 0);
    EXPECT_EQ(bad, 0);
}

} // namespace
