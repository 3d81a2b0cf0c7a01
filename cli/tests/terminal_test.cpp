// The tool on a terminal: passwords are asked without echo, destructive
// commands ask for confirmation, long work shows a progress bar.
#include "cli_fixture.h"

namespace {

// Runs the tool on a terminal with a script of prompts and the answers typed to them, then checks
// the exit code, the terminal output and what is left on the drive. Output and error text arrive
// together in out, which is why messages and echoed passwords are both searched there. The tests
// cover setting and entering a password, the two levels of confirmation before a format, and the
// progress bar.
class terminal_test : public cli_test {
  protected:
    run_result on_terminal(const std::vector<std::string> &args,
                           const std::vector<std::pair<std::string, std::string>> &answers) {
        return run_on_terminal(args, answers); // no VAULTLINE_PASSWORD: the tool must ask
    }
};

TEST_F(terminal_test, passwords_are_asked_without_echo) {
    const std::string pw = "typed secret 1";
    run_result r =
        on_terminal({"init", drive}, {{"New password: ", pw}, {"Repeat the new password: ", pw}});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find(pw), std::string::npos) << "echoed: " << r.out;

    // Adding a file with the same password from the environment proves that the typed text, and
    // nothing else, became the vault's password.
    write_file(at("f.txt"), "x");
    run_result add =
        run_vaultline({"add", drive, at("f.txt")}, with_env({{"VAULTLINE_PASSWORD", pw}}));
    ASSERT_EQ(add.exit_code, 0) << add.err;
    r = on_terminal({"ls", drive}, {{"Password: ", pw}});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("f.txt"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(pw), std::string::npos) << r.out;
}

// A person may mistype: three tries, with the hint after a wrong one.
TEST_F(terminal_test, three_tries_with_the_hint) {
    ASSERT_EQ(vl({"init", drive, "--hint", "the usual"}).exit_code, 0);
    run_result r = on_terminal(
        {"ls", drive},
        {{"Password: ", "not the one"}, {"Password: ", "nor this"}, {"Password: ", password}});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("wrong password (hint: the usual)"), std::string::npos) << r.out;

    r = on_terminal({"ls", drive},
                    {{"Password: ", "one"}, {"Password: ", "two"}, {"Password: ", "three"}});
    // The third wrong answer ends the run with 3, the exit code for a password that does not open
    // the vault.
    EXPECT_EQ(r.exit_code, 3) << r.out;
}

TEST_F(terminal_test, new_passwords_must_match) {
    run_result r = on_terminal({"init", drive}, {{"New password: ", "first one"},
                                                 {"Repeat the new password: ", "second one"}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("the two passwords differ"), std::string::npos) << r.out;
    // A mismatch must leave no index behind, or the drive would look as if it held a vault.
    EXPECT_FALSE(exists(vault_dir() + "/index"));
}

TEST_F(terminal_test, format_asks_for_the_password_and_confirmation) {
    init_vault();
    run_result r =
        on_terminal({"format", drive}, {{"Password: ", password}, {"Type 'yes' to go on: ", "no"}});
    // The right password alone erases nothing: the answer "no" still stops the run and the vault
    // folder stays.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("cancelled"), std::string::npos) << r.out;
    EXPECT_TRUE(exists(vault_dir()));
    r = on_terminal({"format", drive},
                    {{"Password: ", password}, {"Type 'yes' to go on: ", "yes"}});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(exists(vault_dir()));
}

TEST_F(terminal_test, format_without_the_password_asks_twice) {
    init_vault();
    // Without a password to prove the choice, two questions with different words stand before the
    // erasing, so a repeated "yes" cannot pass both.
    run_result r =
        on_terminal({"format", drive, "--forgot-password"},
                    {{"Type 'yes' to go on: ", "yes"}, {"Type 'erase' to erase it: ", "no"}});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_TRUE(exists(vault_dir() + "/index"));
    r = on_terminal({"format", drive, "--forgot-password"},
                    {{"Type 'yes' to go on: ", "yes"}, {"Type 'erase' to erase it: ", "erase"}});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(exists(vault_dir()));
}

TEST_F(terminal_test, long_work_shows_a_progress_bar_unless_quiet) {
    init_vault();
    // 64 << 20 is 67108864 bytes, which the bar prints as 64.0 MiB.
    write_file(at("data.bin"), std::string(64 << 20, 'p'));
    // The file ends in a line break that is not part of the password; the run succeeds only if it
    // is dropped.
    write_file(at("pw"), std::string(password) + "\n");
    run_result r = run_on_terminal({"add", drive, at("data.bin"), "--password-file", at("pw")}, {});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("64.0 MiB  "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" left"), std::string::npos) << r.out;
    // The carriage return goes back to the start of the line and the escape sequence erases from
    // there to its end.
    EXPECT_NE(r.out.find("\r\033[K"), std::string::npos) << "the bar is cleared at the end";

    r = run_on_terminal({"get", drive, "data.bin", "--to", root, "--overwrite", "--quiet",
                         "--password-file", at("pw")},
                        {});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "") << "quiet";
}

} // namespace
