// What add plans before it writes: names equal apart from letter case,
// links, "SOURCE/.", a missing target folder, the depth limit it shares
// with ls and get, and files whose size is not what they hold.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "fs/fs.h"
#include "progress.h"
#include "vault_io.h"

namespace fsys = std::filesystem;

namespace {

class add_plan_test : public cli_test {
  protected:
    std::string ls_tree() {
        run_result r = vl({"ls", drive, "-R"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
};

TEST_F(add_plan_test, names_equal_apart_from_case_are_each_reported_and_the_rest_stored) {
    init_vault();
    write_file(at("src/CASE.txt"), "1");
    write_file(at("src/Case.txt"), "2");
    write_file(at("src/case.txt"), "3");
    write_file(at("src/Dir Same/a.txt"), "a");
    write_file(at("src/dir same/b.txt"), "b");
    write_file(at("src/other.txt"), "o");
    write_file(at("elsewhere/SRC/x.txt"), "x"); // a second source of the same name

    run_result r = vl({"add", drive, at("src"), at("elsewhere/SRC")});
    EXPECT_EQ(r.exit_code, 1);
    for (const char *skipped : {"src/Case.txt", "src/case.txt"})
        EXPECT_NE(r.err.find(std::string(skipped) + ": same name as 'CASE.txt' apart from letter "
                                                    "case; the vault ignores case: skipped"),
                  std::string::npos)
            << r.err;
    EXPECT_NE(r.err.find("src/dir same: same name as 'Dir Same' apart from letter case"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("elsewhere/SRC: same name as 'src' apart from letter case"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
    EXPECT_EQ(ls_tree(), "src/\nsrc/CASE.txt\nsrc/Dir Same/\nsrc/Dir Same/a.txt\nsrc/other.txt\n");
    EXPECT_EQ(vl({"cat", drive, "src/case.txt"}).out, "1") << "the first name kept its content";
}

TEST_F(add_plan_test, links_named_on_the_command_line_are_followed_and_links_inside_are_not) {
    init_vault();
    write_file(at("real/file.txt"), "file");
    write_file(at("real/dir/inner.txt"), "inner");
    fsys::create_symlink(at("real/file.txt"), at("file-link"));
    fsys::create_directory_symlink(at("real/dir"), at("dir-link"));
    fsys::create_symlink(at("real/file.txt"), at("real/dir/inside-link"));

    run_result r = vl({"add", drive, at("file-link"), at("dir-link")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("dir-link/inside-link: symbolic links are not added"), std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(ls_tree(), "dir-link/\ndir-link/inner.txt\nfile-link\n");
    EXPECT_EQ(vl({"cat", drive, "file-link"}).out, "file");
}

TEST_F(add_plan_test, source_dot_adds_the_contents_and_a_missing_target_is_made) {
    init_vault();
    write_file(at("src/a.txt"), "a");
    write_file(at("src/sub/b.txt"), "b");
    run_result r = vl({"add", drive, at("src") + "/.", "--to", "new/deeper"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ls_tree(),
              "new/\nnew/deeper/\nnew/deeper/a.txt\nnew/deeper/sub/\nnew/deeper/sub/b.txt\n");

    r = vl({"add", drive, at("src/a.txt"), "--to", "new/deeper/a.txt"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("new/deeper/a.txt: the target must be a folder in the vault"),
              std::string::npos)
        << r.err;
}

// A tree one level deeper than the tool goes: add stores what ls and get
// read back, reports the rest, and the three agree.
TEST_F(add_plan_test, add_ls_and_get_agree_on_the_deepest_level) {
    init_vault();
    std::string deep = "src";
    for (int i = 1; i < 256; i++)
        deep += "/d";
    write_file(at(deep + "/last.txt"), "255 folders and a file"); // 257 components
    write_file(at("src/top.txt"), "top");

    run_result add = vl({"add", drive, at("src")});
    EXPECT_EQ(add.exit_code, 1);
    EXPECT_NE(add.err.find("/d: what it holds lies deeper than 256 folder levels"),
              std::string::npos)
        << add.err;
    run_result ls = vl({"ls", drive, "-R"});
    EXPECT_EQ(ls.exit_code, 0) << ls.err;
    EXPECT_EQ(std::count(ls.out.begin(), ls.out.end(), '\n'), 257) << "256 folders and top.txt";

    fsys::create_directory(at("out"));
    run_result get = vl({"get", drive, "src", "--to", at("out")});
    EXPECT_EQ(get.exit_code, 0) << get.err;
    EXPECT_TRUE(fsys::is_directory(at("out/" + deep)));
    EXPECT_FALSE(exists(at("out/" + deep + "/last.txt")));
}

TEST_F(add_plan_test, a_file_that_reports_size_zero_is_stored_with_what_it_holds) {
    const char *unsized = "/proc/version"; // size 0, content that does not change
    if (!exists(unsized))
        GTEST_SKIP() << unsized << " is not there";
    init_vault();
    run_result r = vl({"add", drive, unsized});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string held = read_file(unsized);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(vl({"cat", drive, "version"}).out, held);
}

// The files of an add are recorded in the vault at the end: when that
// fails, the add fails too, though every file was written.
TEST_F(add_plan_test, a_failed_final_recording_fails_the_add) {
    init_vault();
    write_file(at("f.txt"), "f");
    fsys::create_directories(vault_dir() + "/index.tmp/in-the-way"); // the root index's next copy
    run_result r = vl({"add", drive, at("f.txt")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("the last files could not be recorded in the vault"), std::string::npos)
        << r.err;
    fsys::remove_all(vault_dir() + "/index.tmp");
    EXPECT_EQ(vl({"ls", drive}).out, "") << "the vault does not name what it could not record";
}

// A file that changes between being measured and being read, in process:
// it grew or shrank: nothing is stored (the entry would leave out bytes the
// file has, or claim bytes it lacks).
TEST_F(add_plan_test, a_file_that_changes_while_read_is_warned_about_and_never_stored_wrong) {
    init_vault();
    ASSERT_EQ(fs_mount(drive.c_str()), 0);
    ASSERT_GE(fs_login(password), 0);
    struct {
        const char *name;
        const char *before, *after; // content when measured, when read
        int result;
        const char *message;
        const char *stored; // nullptr: not stored
    } cases[] = {
        {"grew", "12345", "1234567", -1, "grew while it was read; not stored", nullptr},
        {"shrank", "12345", "123", -1, "became shorter while it was read; not stored", nullptr},
        {"unsized", "", "held", 0, "", "held"},
    };
    for (const auto &c : cases) {
        std::string host = at(c.name);
        write_file(host, c.before);
        int src = open(host.c_str(), O_RDONLY);
        ASSERT_GE(src, 0);
        struct stat st;
        ASSERT_EQ(fstat(src, &st), 0);
        write_file(host, c.after);
        progress_bar bar(false, 0);
        std::string why;
        EXPECT_EQ(write_vault_file(c.name, src, static_cast<uint64_t>(st.st_size), bar, why),
                  c.result)
            << c.name;
        close(src);
        EXPECT_NE(why.find(c.message), std::string::npos) << c.name << ": " << why;
        int fd = fs_open(c.name, FS_MODE_READ, 0);
        EXPECT_EQ(fd >= 0, c.stored != nullptr) << c.name;
        if (fd >= 0) {
            char buf[16];
            int n = fs_read(fd, buf, sizeof buf);
            EXPECT_EQ(std::string(buf, n > 0 ? n : 0), c.stored) << c.name;
            fs_close(fd);
        }
    }
    EXPECT_EQ(fs_umount(), 0);
}

} // namespace
