// restore and format killed at each of their renames, deletions, flushes and
// writes (strace's fault injection kills the tool as the call starts): the
// next command finds the drive's vault in place with the old or the new
// content, or finds it erased, and never a set-aside vault hidden beside
// "no vault".
#include <filesystem>

#include "cli_fixture.h"

namespace fsys = std::filesystem;

namespace {

class cut_off_test : public cli_test {
  protected:
    // The tool under strace, killed at the when-th call of any of syscalls
    // (counted for each system call on its own).
    run_result killed_at(const std::vector<std::string> &args, const std::string &syscalls,
                         int when) {
        run_options killed;
        killed.wrapper = {"/usr/bin/strace",
                          "-f",
                          "-qq",
                          "-o",
                          "/dev/null",
                          "-e",
                          "trace=" + syscalls,
                          "-e",
                          "inject=" + syscalls + ":signal=SIGKILL:when=" + std::to_string(when)};
        return vl(args, killed);
    }
    void save_drive() {
        fsys::remove_all(at("saved"));
        fsys::copy(drive, at("saved"), fsys::copy_options::recursive);
    }
    void reset_drive() {
        fsys::remove_all(drive);
        fsys::copy(at("saved"), drive, fsys::copy_options::recursive);
    }
    std::vector<std::string> drive_names() const {
        std::vector<std::string> names;
        for (const auto &e : fsys::directory_iterator(drive))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void put_doc(const std::string &content) {
        write_file(at("doc.txt"), content);
        ASSERT_EQ(vl({"add", drive, at("doc.txt"), "--overwrite"}).exit_code, 0);
    }
};

const char *const kill_points[] = {"renameat2", "unlink,unlinkat,rmdir", "fsync", "write"};
constexpr int most_calls = 200; // more than any of these commands makes

TEST_F(cut_off_test, a_killed_restore_is_undone_or_kept_by_the_next_command) {
    init_vault();
    put_doc("backed up");
    ASSERT_EQ(vl({"backup", drive}).exit_code, 0);
    put_doc("current");
    save_drive();
    const std::string vault = ".CorvaneVaultline", aside = vault + ".previous";
    for (const char *calls : kill_points) {
        int kills = 0;
        for (int when = 1; when < most_calls; when++) {
            SCOPED_TRACE(std::string(calls) + " #" + std::to_string(when));
            reset_drive();
            if (killed_at({"restore", drive, "0", "--yes", "--quiet"}, calls, when).exit_code != -1)
                break;
            kills++;
            run_result next = vl({"cat", drive, "doc.txt"});
            ASSERT_EQ(next.exit_code, 0) << next.err;
            EXPECT_TRUE(next.out == "current" || next.out == "backed up") << next.out;
            std::vector<std::string> names = drive_names();
            if (names.size() == 2) {
                // Killed after the swap, before the old vault was deleted:
                // it is kept and named, and the next restore deletes it.
                EXPECT_EQ(names, (std::vector<std::string>{vault, aside}));
                EXPECT_EQ(next.out, "backed up");
                EXPECT_NE(next.err.find("still on the drive"), std::string::npos) << next.err;
            } else {
                EXPECT_EQ(names, std::vector<std::string>{vault});
            }
            EXPECT_EQ(vl({"check", drive}).exit_code, 0);
            run_result again = vl({"restore", drive, "0", "--yes"});
            EXPECT_EQ(again.exit_code, 0) << again.err;
            EXPECT_EQ(drive_names(), std::vector<std::string>{vault});
        }
        EXPECT_GT(kills, 0) << calls;
    }
}

// The case first seen: killed at the second rename, the next command put
// the old vault back instead of reporting no vault; init then refuses.
TEST_F(cut_off_test, killed_between_the_renames_the_old_vault_is_put_back) {
    init_vault();
    put_doc("backed up");
    ASSERT_EQ(vl({"backup", drive}).exit_code, 0);
    put_doc("current");
    ASSERT_EQ(killed_at({"restore", drive, "0", "--yes"}, "renameat2", 2).exit_code, -1);
    run_result next = vl({"ls", drive});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_NE(next.err.find("the vault from before it was put back"), std::string::npos)
        << next.err;
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, "current");
    EXPECT_NE(vl({"init", drive}).exit_code, 0) << "a vault is there";
    EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"});
}

TEST_F(cut_off_test, a_killed_format_is_finished_by_the_next_command) {
    init_vault();
    put_doc("current");
    save_drive();
    for (const char *calls : {"rename,renameat,renameat2", "unlink,unlinkat,rmdir", "fsync"}) {
        int kills = 0;
        for (int when = 1; when < most_calls; when++) {
            SCOPED_TRACE(std::string(calls) + " #" + std::to_string(when));
            reset_drive();
            if (killed_at({"format", drive, "--yes"}, calls, when).exit_code != -1)
                break;
            kills++;
            run_result next = vl({"cat", drive, "doc.txt"});
            if (next.exit_code == 0) {
                EXPECT_EQ(next.out, "current");
                EXPECT_EQ(drive_names(), std::vector<std::string>{".CorvaneVaultline"});
            } else {
                EXPECT_EQ(next.exit_code, 3) << next.err;
                EXPECT_NE(next.err.find("no vault on this drive"), std::string::npos) << next.err;
                EXPECT_TRUE(drive_names().empty()) << "the erase was finished";
            }
        }
        EXPECT_GT(kills, 0) << calls;
    }
}

} // namespace
