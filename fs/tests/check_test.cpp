// The vault check: a sound vault, damaged ones, and cleaning up.
#include <gtest/gtest.h>

#include <set>

#include "fs/index.h"
#include "fs/object.h"
#include "vault_fixture.h"

namespace {

struct problem {
    int kind;
    std::string item;
};

struct check_result {
    int result;
    std::vector<problem> problems;
    // Matches any part of the item's name, so an empty item_part asks whether there is any problem
    // of this kind.
    bool has(int kind, const std::string &item_part) const {
        for (auto &p : problems)
            if (p.kind == kind && p.item.find(item_part) != std::string::npos)
                return true;
        return false;
    }
};

check_result run_check(int flags = 0) {
    check_result r;
    fs_check_callbacks cb{};
    cb.ctx = &r;
    // A lambda without captures converts to a plain function pointer, so the result object travels
    // through ctx. The item is copied into a std::string, and callbacks not set here stay null.
    cb.problem = [](void *ctx, int kind, const char *item, const char *) {
        static_cast<check_result *>(ctx)->problems.push_back({kind, item});
    };
    r.result = fs_check(flags, &cb);
    return r;
}

class Check : public test::VaultTest {
  protected:
    // The base class sets up first, because the folder and files below need a vault that is open.
    void SetUp() override {
        VaultTest::SetUp();
        ASSERT_EQ(fs_mkdir("docs"), 0);
        test::write_vault_file("docs/a.txt", std::string(50000, 'a'));
        test::write_vault_file("b.txt", "bee");
    }
    // The host path of the first object of a vault file.
    std::filesystem::path object_of(const std::string &vault_path) {
        // The lookup goes through the folder indexes, so call this before damaging or removing
        // anything on the way to vault_path.
        dir_index idx;
        uint8_t id[id_size];
        EXPECT_GT(lookup_path(&idx, vault_path, id, nullptr), 0);
        return object_path(id);
    }
};

TEST_F(Check, SoundVaultHasNoProblem) {
    auto r = run_check();
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.problems.empty());
}

TEST_F(Check, NamesDamagedItemsAndLeavesThemAlone) {
    auto object = object_of("b.txt");
    auto bytes = test::read_host_file(object);
    // XOR with a nonzero value is certain to change the byte, whatever it held.
    bytes[bytes.size() - 1] ^= 0x55;
    test::write_host_file(object, bytes);

    auto r = run_check();
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.has(FS_CHECK_DAMAGED, "b.txt"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing 50000 characters.
    EXPECT_TRUE(test::read_vault_file("docs/a.txt") == std::string(50000, 'a'));

    // A damaged folder index: named, and cleaning is refused.
    std::filesystem::create_directories(vault_dir() / "11");
    // Folder "11" and 38 more digits form an object name that no index refers to. It would be
    // removed by cleaning if the vault had no damage.
    test::write_host_file(vault_dir() / "11" / std::string(38, '1'), std::string("orphan"));
    std::filesystem::resize_file(object_of("docs"), 32);
    r = run_check(FS_CHECK_CLEAN);
    EXPECT_TRUE(r.has(FS_CHECK_DAMAGED, "docs/"));
    EXPECT_TRUE(r.has(FS_CHECK_UNREFERENCED, std::string(38, '1')));
    EXPECT_FALSE(r.has(FS_CHECK_REMOVED, ""));
    EXPECT_TRUE(std::filesystem::exists(vault_dir() / "11" / std::string(38, '1')));
}

TEST_F(Check, CleanRemovesOrphansAndLeftovers) {
    std::filesystem::create_directories(vault_dir() / "11");
    test::write_host_file(vault_dir() / "11" / std::string(38, '1'), std::string("orphan"));
    test::write_host_file(vault_dir() / "index.tmp", std::string("partial"));
    test::write_host_file(vault_dir() / "config.lock", std::string(""));
    // The first pass runs without the clean flag: it has to report all three strays, return 0 and
    // leave them in place, so that the second pass has something to remove.
    auto r = run_check();
    EXPECT_EQ(r.result, 0) << "leftovers are not damage";
    EXPECT_TRUE(r.has(FS_CHECK_UNREFERENCED, std::string(38, '1')));
    EXPECT_TRUE(r.has(FS_CHECK_LEFTOVER, "index.tmp"));
    EXPECT_TRUE(r.has(FS_CHECK_LEFTOVER, "config.lock"));
    EXPECT_TRUE(std::filesystem::exists(vault_dir() / "index.tmp")) << "checking changes nothing";

    r = run_check(FS_CHECK_CLEAN);
    EXPECT_TRUE(r.has(FS_CHECK_REMOVED, std::string(38, '1')));
    // The folder goes too once its only object has been removed.
    EXPECT_FALSE(std::filesystem::exists(vault_dir() / "11"));
    EXPECT_FALSE(std::filesystem::exists(vault_dir() / "index.tmp"));
    EXPECT_FALSE(std::filesystem::exists(vault_dir() / "config.lock"));
    r = run_check();
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(test::read_vault_file("b.txt"), "bee");
}

TEST_F(Check, MissingDataIsReported) {
    std::filesystem::remove(object_of("b.txt"));
    auto r = run_check();
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.has(FS_CHECK_MISSING, "b.txt"));
}

// A folder whose index is gone lists as empty, but its files' data is still
// there, unnamed: check calls it missing, and cleaning, which would delete
// that data, is refused while anything is damaged or missing.
TEST_F(Check, MissingFolderIndexIsDamageAndStopsCleaning) {
    // Looked up first, since the path to a.txt cannot be followed once the index of docs is gone.
    auto data = object_of("docs/a.txt");
    std::filesystem::remove(object_of("docs"));
    // Three outcomes: 0 for a folder whose index is missing, 1 for one that has it (the empty path
    // is the root), and -1 with ENOTDIR for a file.
    EXPECT_EQ(fs_folder_index_present("docs"), 0);
    EXPECT_EQ(fs_folder_index_present(""), 1);
    EXPECT_EQ(fs_folder_index_present("b.txt"), -1);
    EXPECT_EQ(errno, ENOTDIR);

    auto r = run_check(FS_CHECK_CLEAN);
    // The unreferenced object reported below does not add to the result, which stays at 1 for the
    // missing index.
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.has(FS_CHECK_MISSING, "docs/"));
    EXPECT_TRUE(r.has(FS_CHECK_UNREFERENCED, data.filename().string()));
    EXPECT_FALSE(r.has(FS_CHECK_REMOVED, ""));
    EXPECT_TRUE(std::filesystem::exists(data));
}

TEST_F(Check, MissingFileDataStopsCleaning) {
    std::filesystem::create_directories(vault_dir() / "11");
    auto orphan = vault_dir() / "11" / std::string(38, '1');
    test::write_host_file(orphan, std::string("orphan"));
    // The orphan alone could be cleaned up. With the data of b.txt missing as well, cleaning must
    // leave it where it is.
    std::filesystem::remove(object_of("b.txt"));
    auto r = run_check(FS_CHECK_CLEAN);
    EXPECT_TRUE(r.has(FS_CHECK_MISSING, "b.txt"));
    EXPECT_FALSE(r.has(FS_CHECK_REMOVED, ""));
    EXPECT_TRUE(std::filesystem::exists(orphan));
}

} // namespace
