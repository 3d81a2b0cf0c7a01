// Path mapping and the vault's name rules as the mount applies them.
#include <gtest/gtest.h>

#include <cerrno>

#include "mount_paths.h"

using namespace vault_fs;

// The vault path has no slash at either end, so the root becomes the empty string, and an entry
// directly below the root has an empty parent.
TEST(MountPaths, KernelPathsBecomeVaultPaths) {
    struct {
        const char *given, *vault, *parent, *base;
    } cases[] = {
        {"/", "", "", ""},
        {"/hello.txt", "hello.txt", "", "hello.txt"},
        {"/Docs/notes.md", "Docs/notes.md", "Docs", "notes.md"},
        {"/a/b/c/", "a/b/c", "a/b", "c"},
    };
    for (const auto &c : cases) {
        std::string v = vault_path_of(c.given);
        EXPECT_EQ(v, c.vault) << c.given;
        EXPECT_EQ(parent_of(v), c.parent) << c.given;
        EXPECT_EQ(base_of(v), c.base) << c.given;
    }
}

// The names are std::string with a length given where needed: "nul\0byte" is 8 bytes, and a plain
// C string would end after "nul" and pass as valid. The surrogate row encodes U+D800 and the last
// row U+110000, one past the end of Unicode.
TEST(MountPaths, NamesTheVaultCannotHoldAreInvalid) {
    struct {
        std::string name;
        int error;
    } cases[] = {
        {"notes.md", 0},
        {"Ärger ü.txt", 0},
        {"中文名.txt", 0},
        {"emoji \xF0\x9F\x98\x80", 0},
        {"", EINVAL},
        {".", EINVAL},
        {"..", EINVAL},
        {"what?", EINVAL},
        {"big?1", EINVAL},
        {"back\\slash", EINVAL},
        {std::string("nul\0byte", 8), EINVAL},
        {"latin1 \xE4", EINVAL},            // not UTF-8
        {"cut \xE4\xB8", EINVAL},           // a sequence cut short at the end
        {"overlong \xC0\xAF", EINVAL},      // '/' in two bytes
        {"surrogate \xED\xA0\x80", EINVAL}, // UTF-16 half
        {"past end \xF4\x90\x80\x80", EINVAL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storable_name_error(c.name), c.error) << c.name;
}

TEST(MountPaths, LetterCaseMakesOneEntry) {
    EXPECT_TRUE(same_entry("Docs/Notes.MD", "docs/notes.md"));
    EXPECT_FALSE(same_entry("Docs/notes.md", "Docs/notes.mdx"));
    // Only ASCII letters fold, as in the vault's own comparison.
    EXPECT_FALSE(same_entry("Ärger", "ärger"));
    // The inode number must ignore case just as same_entry does, since the mount hands it to the
    // kernel as the identity of an entry.
    EXPECT_EQ(inode_of("Docs/Notes.MD"), inode_of("docs/notes.md"));
    EXPECT_NE(inode_of("Docs/notes.md"), inode_of("Docs/report.pdf"));
    // The root has number 1 to itself; other entries must stay above it.
    EXPECT_EQ(inode_of(""), 1u);
    EXPECT_GT(inode_of("a"), 1u);
}

// A plain prefix test would wrongly put "ab" below "a". A folder counts as below itself, and the
// empty root path holds everything.
TEST(MountPaths, BelowAFolderComparesWholeComponents) {
    struct {
        const char *folder, *path;
        bool below;
    } cases[] = {
        {"a", "a", true},    {"a", "a/b", true},       {"A", "a/b/c", true},   {"a", "ab", false},
        {"a/b", "a", false}, {"a/b", "a/bc/d", false}, {"", "anything", true}, {"x", "y/x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_same_or_below(c.folder, c.path), c.below) << c.folder << " " << c.path;
}

TEST(MountPaths, RebaseReplacesTheLeadingFolder) {
    EXPECT_EQ(rebase("a/b/c.txt", "a/b", "x"), "x/c.txt");
    EXPECT_EQ(rebase("a/b", "a/b", "x/y"), "x/y");
    // The leading folder is matched without regard to case, while the rest keeps its spelling.
    EXPECT_EQ(rebase("A/b", "a", "z"), "z/b");
}

TEST(MountPaths, PathsBeyondTheToolsLimitsAreTooLong) {
    // Joins levels components of one letter: deep(3) gives "d/d/d".
    auto deep = [](int levels) {
        std::string p;
        for (int i = 0; i < levels; i++)
            p += (i ? "/d" : "d");
        return p;
    };
    // The byte limit applies to each component, not to the whole path: "folder/" plus this name
    // still passes, while one byte more fails even in the middle of a path.
    std::string longest(FS_NAME_MAX_BYTES, 'n');
    struct {
        std::string path;
        int max_depth, error;
    } cases[] = {
        {"", 3, 0},
        {"a/b/c", 3, 0},
        {"a/b/c/d", 3, ENAMETOOLONG},
        {deep(256), 256, 0},
        {deep(257), 256, ENAMETOOLONG},
        {longest, 1, 0},
        {"folder/" + longest, 2, 0},
        {longest + "x", 1, ENAMETOOLONG},
        {"folder/" + longest + "x/file", 3, ENAMETOOLONG},
    };
    for (const auto &c : cases)
        EXPECT_EQ(path_limit_error(c.path, c.max_depth), c.error)
            << c.path.size() << " bytes, depth limit " << c.max_depth;
}
