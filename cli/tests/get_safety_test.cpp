// What get does with what it saves and with vaults no writer makes: modes
// for the owner only, the target folder made on demand, leftovers of a
// killed get, hostile names and duplicates, loops, an object longer than its
// entry, and names that are not UTF-8 given back as ls prints them.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "fs/tests/hostile_vault.h"

namespace fsys = std::filesystem;

namespace {

// Runs get and the commands that read beside it on small vaults, some altered behind the tool's
// back, and compares exit codes, messages and saved files. Each test first builds its vault with
// make_vault or init_vault, then alters it with add_raw_entries or set_entry_size where needed,
// and last runs the tool. The expected trees show both that bad entries left nothing behind and
// that good ones were still saved.
class get_safety_test : public cli_test {
  protected:
    // src/{a.txt, sub/b.txt} in the vault.
    void make_vault() {
        init_vault();
        write_file(at("src/a.txt"), "a");
        write_file(at("src/sub/b.txt"), "b");
        // The folder is stored under its last name, so vault paths begin with src/ and not with
        // the temporary path.
        run_result r = vl({"add", drive, at("src")});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    static unsigned mode_of(const std::string &path) {
        struct stat st;
        // The mask drops the file type and keeps the permission bits. A missing path gives 0,
        // which matches none of the expected modes, so the comparison fails.
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_F(get_safety_test, saved_files_are_for_the_owner_only_unless_asked) {
    make_vault();
    // The child inherits this mask, so the expected modes do not depend on who runs the tests:
    // 0666 without 022 is 0644, and 0777 without 022 is 0755.
    mode_t old = umask(022);
    struct {
        std::vector<std::string> flags;
        unsigned file, folder;
    } cases[] = {{{}, 0600, 0700}, {{"--umask-modes"}, 0644, 0755}};
    for (const auto &c : cases) {
        // The mode is printed in decimal, 0600 as out384 and 0644 as out420, which gives each case
        // a fresh folder.
        std::string out = at("out" + std::to_string(c.file));
        std::vector<std::string> args = {"get", drive, "src", "--to", out + "/made/here"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_file(out + "/made/here/src/sub/b.txt"), "b") << "--to is made with parents";
        EXPECT_EQ(mode_of(out + "/made/here/src/a.txt"), c.file);
        EXPECT_EQ(mode_of(out + "/made/here/src/sub"), c.folder);
        // Parents made for --to get the same mode as folders that come from the vault.
        EXPECT_EQ(mode_of(out + "/made"), c.folder);
    }
    umask(old);
}

TEST_F(get_safety_test, leftovers_of_a_killed_get_go_when_their_process_is_gone) {
    make_vault();
    // A child that has exited and been waited for leaves a process number with no process behind
    // it. The test's own number stands for a get that is still running.
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    std::string dead = ".a.txt.vaultline-" + std::to_string(gone) + "-0";
    std::string alive = ".a.txt.vaultline-" + std::to_string(getpid()) + "-0";
    // Leftovers lie both in the target and in a folder below it, as get has to look in each folder
    // it saves into.
    for (const std::string &folder : {at("out"), at("out/src")}) {
        write_file(folder + "/" + dead, "partial");
        write_file(folder + "/" + alive, "being written");
    }
    run_result r = vl({"get", drive, "src", "--to", at("out")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string &folder : {at("out"), at("out/src")}) {
        EXPECT_FALSE(exists(folder + "/" + dead)) << folder;
        EXPECT_TRUE(exists(folder + "/" + alive)) << folder;
    }
}

TEST_F(get_safety_test, each_hostile_entry_is_skipped_with_its_own_message) {
    make_vault();
    // The messages show how a row reads: parent "src" and name "/etc/passwd" are reported as
    // src//etc/passwd. SAME.txt and same.txt have different content, and both are refused, so
    // neither can replace the other where letter case is ignored.
    add_raw_entries(drive, password,
                    {
                        {"", "", false, "src/a.txt"},
                        {"", "..", true, "src/sub"},
                        {"src", "/etc/passwd", false, "src/a.txt"},
                        {"src/sub", "..", false, "src/a.txt"},
                        {"src", "SAME.txt", false, "src/a.txt"},
                        {"src", "same.txt", false, "src/sub/b.txt"},
                    });
    run_result r = vl({"get", drive, ".", "--to", at("out")});
    EXPECT_EQ(r.exit_code, 1);
    const char *messages[] = {
        "/: refused: the name is empty; skipped",
        "..: refused: the name is '.' or '..'; skipped",
        "src//etc/passwd: refused: the name contains '/'; skipped",
        "src/sub/..: refused: the name is '.' or '..'; skipped",
        "src/SAME.txt: another entry of its folder has this name apart from letter case",
        "src/same.txt: another entry of its folder has this name apart from letter case",
    };
    for (const char *m : messages)
        EXPECT_NE(r.err.find(m), std::string::npos) << m << "\n" << r.err;
    // Six entries, six lines: no entry is reported twice and no summary follows.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 6) << r.err;
    // Naming a refused entry directly does not get round the rule, and cat prints none of its
    // content.
    run_result cat = vl({"cat", drive, "src/same.txt"});
    EXPECT_EQ(cat.exit_code, 1);
    EXPECT_EQ(cat.out, "");
    EXPECT_NE(cat.err.find("src/same.txt: another entry of its folder"), std::string::npos)
        << cat.err;
    EXPECT_EQ(tree_of(at("out")),
              (std::map<std::string, std::string>{
                  {"src/", ""}, {"src/a.txt", "a"}, {"src/sub/", ""}, {"src/sub/b.txt", "b"}}));
}

TEST_F(get_safety_test, a_folder_loop_is_found_before_anything_below_it_is_written) {
    make_vault();
    // loop leads back to src, the folder above its own parent, so following it would go on as
    // src/sub/loop/sub/loop without end. twin is no loop but a second way into src/sub, and it is
    // refused by the same rule.
    add_raw_entries(drive, password,
                    {{"src/sub", "loop", true, "src"}, {"", "twin", true, "src/sub"}});
    const char *loop = "names a folder met before in this walk";
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"get", drive, ".", "--to", at("out")},
          std::vector<std::string>{"ls", drive, "-R"}}) {
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, 1) << args[0];
        EXPECT_NE(r.err.find("src/sub/loop: " + std::string(loop)), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("twin: " + std::string(loop)), std::string::npos) << r.err;
    }
    // Neither loop nor twin appears, not even as an empty folder.
    EXPECT_EQ(tree_of(at("out")),
              (std::map<std::string, std::string>{
                  {"src/", ""}, {"src/a.txt", "a"}, {"src/sub/", ""}, {"src/sub/b.txt", "b"}}));
}

TEST_F(get_safety_test, get_and_check_agree_on_an_object_longer_than_its_entry) {
    make_vault();
    // The object still holds the one byte "a" while the entry now says 0, hence "1 bytes instead
    // of 0" from check.
    set_entry_size(drive, password, "src/a.txt", 0);
    run_result check = vl({"check", drive});
    EXPECT_EQ(check.exit_code, 1);
    EXPECT_NE(check.err.find("src/a.txt: holds 1 bytes instead of 0"), std::string::npos)
        << check.err;
    run_result get = vl({"get", drive, "src/a.txt", "--to", at("out")});
    EXPECT_EQ(get.exit_code, 1);
    EXPECT_NE(get.err.find("src/a.txt: damaged"), std::string::npos) << get.err;
    // is_empty throws on a missing path, so this also shows that the target folder was made. No
    // partial file stays in it.
    EXPECT_TRUE(fsys::is_empty(at("out")));
}

TEST_F(get_safety_test, names_print_one_way_and_come_back_from_json) {
    init_vault();
    // The byte ff cannot occur in UTF-8 and 01 is a control character. Each is printed as four
    // characters, a backslash, x and two hex digits.
    const std::string odd = "bad\xff name\x01.txt";
    write_file(at("src/" + odd), "odd");
    ASSERT_EQ(vl({"add", drive, at("src")}).exit_code, 0);
    const std::string printed = "src/bad\\xff name\\x01.txt";

    EXPECT_EQ(vl({"ls", drive, "-R"}).out, "src/\n" + printed + "\n");
    EXPECT_EQ(vl({"find", drive, "bad*"}).out, printed + "\n");
    run_result json = vl({"ls", drive, "src", "--json"});
    // JSON escapes the backslash itself, so it is doubled here. Decoding the value gives the
    // printed form again.
    std::string quoted = "\"path\": \"src/bad\\\\xff name\\\\x01.txt\"";
    EXPECT_NE(json.out.find(quoted), std::string::npos) << json.out;
    // The added x makes a name that is not in the vault, which shows that error messages use the
    // same printed form.
    run_result missing = vl({"cat", drive, printed + "x"});
    EXPECT_NE(missing.err.find(printed + "x: no such file"), std::string::npos) << missing.err;

    run_result get = vl({"get", drive, printed, "--to", at("out")}); // the JSON value, decoded
    ASSERT_EQ(get.exit_code, 0) << get.err;
    // The file on disk has the raw bytes in its name again, not the printed escapes.
    EXPECT_EQ(read_file(at("out/" + odd)), "odd");
}

} // namespace
