// Spill files and the table of files being written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "pending_files.h"
#include "spill_file.h"

using namespace vault_fs;

namespace {

struct SpillFile : ::testing::Test {
    std::string folder;
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template is a writable array.
        char templ[] = "/tmp/spill-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        folder = templ;
    }
    // rmdir removes only an empty folder, which is enough as spill files leave no name in it.
    void TearDown() override { rmdir(folder.c_str()); }

    int entries_in_folder() {
        int n = 0;
        DIR *d = opendir(folder.c_str());
        // readdir also returns . and .., which are not counted: an empty folder gives 0.
        while (dirent *e = readdir(d))
            n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
        return n;
    }
};

} // namespace

TEST_F(SpillFile, LeavesNoNameInItsFolder) {
    spill_file s;
    ASSERT_EQ(s.create(folder), 0);
    ASSERT_EQ(s.write_at("secret", 6, 0), 6);
    // Checked while s is still open, since the name must be gone during use and not just at the
    // end.
    EXPECT_EQ(entries_in_folder(), 0);
}

TEST_F(SpillFile, WritesAtOffsetsReadsBackAndResizes) {
    spill_file s;
    ASSERT_EQ(s.create(folder), 0);
    ASSERT_EQ(s.write_at("tail", 4, 1000), 4);
    EXPECT_EQ(s.size(), 1004);
    // Filled with ones so that the zeros found below must come from the read.
    char buf[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(s.read_at(buf, 4, 10), 4); // the hole reads as zeros
    EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
    ASSERT_EQ(s.read_at(buf, 8, 1000), 4); // short only at the end
    EXPECT_EQ(std::string(buf, 4), "tail");
    ASSERT_EQ(s.resize(2), 0);
    EXPECT_EQ(s.size(), 2);
}

TEST_F(SpillFile, StreamsOutInOrderedPiecesAndStopsWhenRefused) {
    spill_file s;
    ASSERT_EQ(s.create(folder), 0);
    std::string content;
    for (int i = 0; i < 1000; i++)
        content += static_cast<char>('a' + i % 26);
    ASSERT_EQ(s.write_at(content.data(), content.size(), 0), 1000);

    std::string seen;
    int pieces = 0;
    EXPECT_EQ(s.stream_out(300,
                           [&](const char *p, size_t n) {
                               EXPECT_LE(n, 300u);
                               seen.append(p, n);
                               pieces++;
                               return true;
                           }),
              0);
    EXPECT_EQ(seen, content);
    // 1000 bytes in pieces of 300: three full ones and a last one of 100.
    EXPECT_EQ(pieces, 4);

    int calls = 0;
    // The sink takes the first piece (1 < 2) and refuses the second (2 < 2), after which it must
    // not be called again.
    EXPECT_EQ(s.stream_out(300, [&](const char *, size_t) { return ++calls < 2; }), -ECANCELED);
    EXPECT_EQ(calls, 2);
}

TEST(PendingFiles, FindsOneFileUnderEverySpelling) {
    pending_files t;
    auto f = std::make_shared<pending_file>();
    f->path = "Docs/Notes.md";
    t.add(f);
    EXPECT_EQ(t.find("docs/NOTES.MD"), f);
    EXPECT_EQ(t.find("Docs/Notes.mdx"), nullptr);
}

TEST(PendingFiles, MovesWhatIsBelowARenamedFolderOnly) {
    pending_files t;
    std::shared_ptr<pending_file> files[3];
    const char *paths[] = {"a/b", "a/sub/c", "ab/d"};
    for (int i = 0; i < 3; i++) {
        files[i] = std::make_shared<pending_file>();
        files[i]->path = paths[i];
        t.add(files[i]);
    }
    // A matches a/b and a/sub/c by whole components, whatever the case; ab/d lies outside and
    // keeps its path.
    t.moved("A", "x/y");
    EXPECT_EQ(files[0]->path, "x/y/b");
    EXPECT_EQ(files[1]->path, "x/y/sub/c");
    EXPECT_EQ(files[2]->path, "ab/d");
    EXPECT_EQ(t.find("x/y/SUB/c"), files[1]);
    EXPECT_EQ(t.find("a/b"), nullptr);
    // Only x/y/b counts: the other file's parent is x/y/sub.
    EXPECT_EQ(t.children("x/y").size(), 1u);
    // x holds both moved files, at two different depths.
    EXPECT_EQ(t.at_or_below("x").size(), 2u);
}

TEST(PendingFiles, RemovesOnlyTheFileItHolds) {
    pending_files t;
    auto old_file = std::make_shared<pending_file>();
    old_file->path = "f";
    t.add(old_file);
    t.remove(old_file.get());
    auto new_file = std::make_shared<pending_file>();
    // F has the same key as f, so only the pointer tells the new file from the old one.
    new_file->path = "F";
    t.add(new_file);
    t.remove(old_file.get()); // a late release of the replaced file
    EXPECT_EQ(t.find("f"), new_file);
}
