// ls, find, mkdir, mv and rm end to end.
#include "cli_fixture.h"

namespace {

// Exercises the commands that list, search and rearrange the vault's tree, through the command
// line and its output. make_vault stores a small tree, and ls returns a listing that the tests
// compare as one string. The tables for mkdir, mv and rm run on one vault from top to bottom: a
// row builds on what earlier rows left behind, and a last listing checks the sum of them. Rows can
// therefore not be reordered or removed alone.
class tree_test : public cli_test {
  protected:
    // docs/{a.txt, B.txt, sub/c.pdf}, top.pdf
    void make_vault() {
        init_vault();
        write_file(at("src/docs/a.txt"), "aaa");
        write_file(at("src/docs/B.txt"), "bb");
        write_file(at("src/docs/sub/c.pdf"), "c");
        write_file(at("src/top.pdf"), "top");
        // docs and top.pdf are passed one by one, so src itself does not become a folder in the
        // vault.
        ASSERT_EQ(vl({"add", drive, at("src/docs"), at("src/top.pdf")}).exit_code, 0);
    }
    std::string ls(const std::vector<std::string> &extra = {}) {
        std::vector<std::string> args = {"ls", drive};
        args.insert(args.end(), extra.begin(), extra.end());
        run_result r = vl(args);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a string.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
};

TEST_F(tree_test, listings) {
    make_vault();
    EXPECT_EQ(ls(), "docs/\ntop.pdf\n");
    EXPECT_EQ(ls({"docs"}), "a.txt\nB.txt\nsub/\n"); // sorted without regard to case
    // Paths are relative to the listed folder here, while the JSON form below gives the path from
    // the vault root.
    EXPECT_EQ(ls({"docs", "-R"}), "a.txt\nB.txt\nsub/\nsub/c.pdf\n");
    EXPECT_EQ(ls({"top.pdf"}), "top.pdf\n");

    std::string long_form = ls({"docs", "-l"});
    EXPECT_NE(long_form.find("file                3  "), std::string::npos) << long_form;
    EXPECT_NE(long_form.find("folder              -  "), std::string::npos) << long_form;

    std::string json = ls({"docs", "-R", "--json"});
    EXPECT_EQ(json.front(), '[');
    EXPECT_NE(json.find("{\"path\": \"docs/sub/c.pdf\", \"name\": \"c.pdf\", \"type\": \"file\", "
                        "\"size\": 1, \"time\": "),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"name\": \"sub\", \"type\": \"folder\", \"size\": 0"), std::string::npos);
    // One object for each entry below docs: a.txt, B.txt, sub and sub/c.pdf.
    EXPECT_EQ(std::count(json.begin(), json.end(), '{'), 4);
    // The .. removes c.pdf from the path, so this lists docs/sub.
    EXPECT_EQ(ls({"docs/sub/c.pdf/..", "--json"}).substr(0, 3), "[\n ") << "a folder path";
}

TEST_F(tree_test, find_matches_names_without_regard_to_case) {
    make_vault();
    // A pattern is matched against the last name, but the output shows the path from the vault
    // root, even with --in. No match is a success with empty output.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"*.PDF"}, "docs/sub/c.pdf\ntop.pdf\n"},
        {{"*.pdf", "--in", "docs"}, "docs/sub/c.pdf\n"},
        {{"s?b"}, "docs/sub/\n"},
        {{"[ab].txt"}, "docs/a.txt\ndocs/B.txt\n"},
        {{"nothing*"}, ""},
    };
    for (const auto &[args, want] : cases) {
        std::vector<std::string> full = {"find", drive};
        full.insert(full.end(), args.begin(), args.end());
        run_result r = vl(full);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, want) << args[0];
    }
}

TEST_F(tree_test, mkdir) {
    init_vault();
    struct {
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {{"a"}, 0, ""},
        {{"a"}, 1, "already exists"},
        {{"A"}, 1, "already exists"},
        {{"x/y"}, 1, "parent folder does not exist"},
        {{"x/y/z", "-p"}, 0, ""},
        {{"x/y", "-p"}, 0, ""},
        {{"q?"}, 1, "names with '?' cannot be stored"},
        {{"../out"}, 1, "leaves the vault root"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"mkdir", drive};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
        // An empty message is found in any text, so for the successful rows only the exit code
        // decides.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ls({"-R"}), "a/\nx/\nx/y/\nx/y/z/\n");
}

TEST_F(tree_test, mv_renames_and_moves) {
    make_vault();
    ASSERT_EQ(vl({"mkdir", drive, "archive"}).exit_code, 0);
    struct {
        const char *from, *to;
        std::vector<std::string> flags;
        int exit_code;
        const char *message;
    } cases[] = {
        {"top.pdf", "renamed.pdf", {}, 0, ""},
        {"renamed.pdf", "RENAMED.PDF", {}, 0, ""}, // only the case changes
        {"RENAMED.PDF", "archive", {}, 0, ""},     // into an existing folder
        {"docs", "docs/sub/inner", {}, 1, "into itself or below itself"},
        {"docs", "DOCS/new", {}, 1, "into itself or below itself"},
        {"docs/a.txt", "docs/b.txt", {}, 1, "already exists"},
        {"docs/a.txt", "docs/b.txt", {"--skip-existing"}, 0, ""},
        {"docs/a.txt", "docs/what?.txt", {}, 1, "names with '?' cannot be stored"},
        {"absent", "x", {}, 1, "no such file or folder in the vault"},
        {"docs/a.txt", "nowhere/a.txt", {}, 1, "the target folder does not exist"},
        {"/", "x", {}, 1, "the vault root cannot be moved"},
        {"docs/a.txt", "docs/b.txt", {"--overwrite"}, 0, ""},
        {"docs/sub", "docs/b.txt", {"--overwrite"}, 1, "only a file can replace a file"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"mv", drive, c.from, c.to};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.from << " -> " << c.to << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // B.txt is now listed as b.txt: the replaced file's entry takes the spelling given on the
    // command line.
    EXPECT_EQ(ls({"-R"}),
              "archive/\narchive/RENAMED.PDF\ndocs/\ndocs/b.txt\ndocs/sub/\ndocs/sub/c.pdf\n");
    EXPECT_EQ(vl({"cat", drive, "docs/b.txt"}).out, "aaa") << "a.txt replaced b.txt";
    EXPECT_EQ(vl({"cat", drive, "archive/renamed.pdf"}).out, "top");
}

TEST_F(tree_test, rm) {
    make_vault();
    struct {
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {{"docs"}, 1, "is a folder (use -r"},
        {{"/", "-r"}, 1, "the vault root cannot be deleted"},
        {{"absent"}, 1, "no such file or folder in the vault"},
        {{"top.pdf", "absent"}, 1, "absent"}, // goes on after a failure
        {{"docs", "-r"}, 0, ""},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"rm", drive};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ls(), "");
    // An empty listing does not show that the stored data is gone too, so the object files are
    // checked separately.
    EXPECT_TRUE(object_files().empty()) << "every object was deleted";
}

} // namespace
