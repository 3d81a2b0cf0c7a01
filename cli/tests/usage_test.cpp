// Help texts and usage errors.
#include "cli_fixture.h"

namespace {

// Checks the texts the tool prints about itself and how it rejects wrong command lines, without
// making a vault. The table of commands drives both help tests, so a command added to the tool
// needs an entry here to be covered. Mistakes must be told on the error output alone.
const char *const commands[] = {"init",   "ls",      "add",    "get",    "cat",   "mkdir",
                                "mv",     "rm",      "find",   "passwd", "hint",  "config",
                                "backup", "restore", "format", "check",  "mount", "umount"};

TEST(usage, the_tool_help_lists_every_command_with_an_example) {
    run_result r = run_vaultline({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    // The line break and two spaces in front tie the match to the start of a line; a bare "ls"
    // could be found inside other words.
    for (const char *c : commands)
        EXPECT_NE(r.out.find(std::string("\n  ") + c + " "), std::string::npos) << c;
    EXPECT_NE(r.out.find("Example:\n  vaultline "), std::string::npos);
    EXPECT_NE(r.out.find("Exit codes"), std::string::npos);
}

TEST(usage, every_command_has_help_with_an_example) {
    for (const char *c : commands) {
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{c, "--help"}, std::vector<std::string>{"help", c}}) {
            run_result r = run_vaultline(args);
            EXPECT_EQ(r.exit_code, 0) << c;
            EXPECT_EQ(r.err, "") << c;
            // rfind from position 0 can match only at the very start, so the help text has to
            // begin with its usage line.
            EXPECT_EQ(r.out.rfind(std::string("Usage: vaultline ") + c + " ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find(std::string("Example:\n  vaultline ") + c + " "),
                      std::string::npos)
                << r.out;
        }
    }
}

TEST(usage, mistakes_exit_2_with_one_line) {
    // The rows cover a missing or unknown command, missing and surplus arguments, an unknown
    // option, an option without its value and two flags that exclude each other.
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"ls"},
        {"ls", "d", "p", "extra"},
        {"ls", "d", "--bogus"},
        {"cat", "d"},
        {"mv", "d", "a"},
        {"add", "d", "x", "--to"},
        {"get", "d", "x", "--overwrite", "--skip-existing"},
    };
    for (const auto &args : cases) {
        run_result r = run_vaultline(args);
        std::string shown = testing::PrintToString(args);
        EXPECT_EQ(r.exit_code, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << shown << r.err;
    }
}

} // namespace
