// init, password sources, wrong passwords, passwd, hint and config.
#include <filesystem>

#include "cli_fixture.h"

namespace fsys = std::filesystem;

namespace {

// Runs vaultline commands through the fixture and judges them by exit code, output and the files
// left in the vault. Tables pair arguments and password sources with what is expected: 1 for a
// failed operation, 2 for a wrong command line, 3 for no vault or a wrong password. vl() calls get
// the usual password without naming it, while run_vaultline() serves where a test picks the
// sources itself. Steps within a test build on each other, so their order matters.
class account_test : public cli_test {};

TEST_F(account_test, init_creates_a_vault_once) {
    run_result r = vl({"init", drive, "--hint", "the usual"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Success is silent on both streams.
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_TRUE(exists(vault_dir() + "/index"));
    EXPECT_EQ(vl({"hint", drive}).out, "the usual\n");

    // The command line is right but the operation is refused, so this is 1 and not 2.
    r = vl({"init", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("a vault already exists"), std::string::npos) << r.err;
}

TEST_F(account_test, init_refuses_bad_passwords_and_revealing_hints) {
    // The lengths lie just past the limits: "short" has 5 characters where 6 are needed, and 33 is
    // one more than the 32 allowed for a password or a hint. The third case has a good password
    // and a hint that contains it.
    struct {
        std::string password;
        std::vector<std::string> extra;
        const char *message;
    } cases[] = {
        {"short", {}, "too short"},
        {std::string(33, 'x'), {}, "too long"},
        {"sesame-open", {"--hint", "it is sesame-open"}, "must not contain the password"},
        {"long-enough", {"--hint", std::string(33, 'h')}, "the hint is too long"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"init", drive};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        run_result r = run_vaultline(args, with_env({{"VAULTLINE_PASSWORD", c.password}}));
        EXPECT_EQ(r.exit_code, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The refusal has to come before anything is created; that also lets the next case start
        // without a vault.
        EXPECT_FALSE(exists(vault_dir() + "/index")) << c.message;
    }
}

// Every source of a password unlocks the vault; the first one given wins.
TEST_F(account_test, password_sources) {
    init_vault();
    // The line ends as on Windows: the "\r" must not count as part of the password.
    write_file(at("pw.txt"), std::string(password) + "\r\n");
    write_file(at("wrong.txt"), "not the password\n");
    // A wrong password is 3, a source that yields none is 1, and no source at all is 2. Where the
    // file meets a wrong password in the environment, exit 0 proves that the file was used. Two
    // password options together are a usage error instead of a matter of order.
    struct {
        const char *name;
        std::vector<std::string> args;
        run_options opt;
        int exit_code;
    } cases[] = {
        {"environment", {}, {{{"VAULTLINE_PASSWORD", password}}, "", ""}, 0},
        {"file", {"--password-file", at("pw.txt")}, {}, 0},
        {"stdin", {"--password-stdin"}, {{}, std::string(password) + "\nmore\n", ""}, 0},
        {"file before environment",
         {"--password-file", at("pw.txt")},
         {{{"VAULTLINE_PASSWORD", "wrong-one"}}, "", ""},
         0},
        {"wrong file", {"--password-file", at("wrong.txt")}, {}, 3},
        {"missing file", {"--password-file", at("none.txt")}, {}, 1},
        {"empty stdin", {"--password-stdin"}, {}, 1},
        {"nothing and no terminal", {}, {}, 2},
        {"two sources", {"--password-stdin", "--password-file", at("pw.txt")}, {}, 2},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"ls", drive};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = run_vaultline(args, c.opt);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
        // Checked for failures as well as successes: no error message may repeat the password.
        EXPECT_EQ(r.err.find(password), std::string::npos) << c.name;
    }
}

TEST_F(account_test, no_vault_and_wrong_password_exit_3) {
    // Three different causes share exit code 3, so only the message tells them apart. The first
    // two have the right password, which shows that the drive is the reason.
    struct {
        const char *name;
        std::string drive;
        std::string password;
        const char *message;
    } cases[] = {
        {"no vault", root, password, "no vault on this drive"},
        {"no drive", at("missing"), password, "cannot open the drive folder"},
        {"wrong password", drive, "wrong-password", "wrong password"},
    };
    // The table above holds only paths and texts, so the vault can be made after it.
    init_vault();
    for (const auto &c : cases) {
        run_result r =
            run_vaultline({"ls", c.drive}, with_env({{"VAULTLINE_PASSWORD", c.password}}));
        EXPECT_EQ(r.exit_code, 3) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST_F(account_test, passwd_changes_the_password_and_keeps_the_files) {
    init_vault();
    write_file(at("keep.txt"), "kept across the change");
    ASSERT_EQ(vl({"add", drive, at("keep.txt")}).exit_code, 0);

    run_options change;
    // Only the new password is set here; vl() brings the old one.
    change.env["VAULTLINE_NEW_PASSWORD"] = "brand new pw";
    run_result r = vl({"passwd", drive, "--hint", "new hint"}, change);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    EXPECT_EQ(vl({"ls", drive}).exit_code, 3) << "the old password is refused";
    run_options fresh{{{"VAULTLINE_PASSWORD", "brand new pw"}}, "", ""};
    // Reading the content back shows more than a login would: a file added under the old password
    // still decrypts under the new one.
    EXPECT_EQ(run_vaultline({"cat", drive, "keep.txt"}, fresh).out, "kept across the change");
    EXPECT_EQ(vl({"hint", drive}).out, "new hint\n");
}

TEST_F(account_test, passwd_refusals_change_nothing) {
    init_vault();
    // Used only by the last check, to log in with the password that finally took effect.
    write_file(at("new.txt"), "brand new pw\n");
    // Each case breaks one thing. With --password-stdin the old password is the first line and the
    // new one the second, so a single line fails with 1, while no source for the new password is
    // 2. The hint has 33 characters, one too many.
    struct {
        const char *name;
        run_options opt;
        std::vector<std::string> extra;
        int exit_code;
    } cases[] = {
        {"wrong old password",
         {{{"VAULTLINE_PASSWORD", "not-it-at-all"}, {"VAULTLINE_NEW_PASSWORD", "brand new pw"}},
          "",
          ""},
         {},
         3},
        {"new too short",
         {{{"VAULTLINE_PASSWORD", password}, {"VAULTLINE_NEW_PASSWORD", "tiny"}}, "", ""},
         {},
         1},
        {"no new password", {{{"VAULTLINE_PASSWORD", password}}, "", ""}, {}, 2},
        {"no second line on standard input",
         {{}, std::string(password) + "\n", ""},
         {"--password-stdin"},
         1},
        {"hint too long",
         {{{"VAULTLINE_PASSWORD", password}, {"VAULTLINE_NEW_PASSWORD", "brand new pw"}}, "", ""},
         {"--hint", "ünïcödé counts characters, not 33"},
         1},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"passwd", drive};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(run_vaultline(args, c.opt).exit_code, c.exit_code) << c.name;
        // Logging in with the old password proves that nothing was changed, and that the next case
        // starts from the same vault.
        EXPECT_EQ(vl({"ls", drive}).exit_code, 0) << c.name << ": old password still works";
    }
    // The table checked only the exit code of this case; here the message must also say where the
    // second line belongs.
    run_result missing = run_vaultline({"passwd", drive, "--password-stdin"},
                                       {{}, std::string(password) + "\n", ""});
    EXPECT_NE(missing.err.find("no new password on standard input: give it on the second line"),
              std::string::npos)
        << missing.err;
    // 32 characters of more bytes are fine.
    run_result hinted = vl({"passwd", drive, "--hint", std::string(16, 'h') + "ünïcödé ünïcödé!"},
                           with_env({{"VAULTLINE_NEW_PASSWORD", password}}));
    // The hint is 16 + 16 = 32 characters but 40 bytes, as eight of its letters take two bytes
    // each; a limit on bytes would refuse it. The new password equals the old one, so the next
    // step can still use it.
    EXPECT_EQ(hinted.exit_code, 0) << hinted.err;
    // Old and new on standard input, one line each.
    run_result r = run_vaultline({"passwd", drive, "--password-stdin"},
                                 {{}, std::string(password) + "\nbrand new pw\n", ""});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Nothing but the file is given as a source, so this passes only if the second line became the
    // password.
    EXPECT_EQ(run_vaultline({"ls", drive, "--password-file", at("new.txt")}).exit_code, 0);
}

// A lock file of the configuration left by a cut-off change blocks nothing:
// the writer's lock proves it stale, and the new hint goes with the new
// password.
TEST_F(account_test, passwd_with_a_leftover_config_lock) {
    ASSERT_EQ(vl({"init", drive, "--hint", "old hint"}).exit_code, 0);
    std::string lock = vault_dir() + "/config.lock";
    // An empty file made by hand stands in for the lock of a change that was cut off.
    write_file(lock, "");
    run_result r = vl({"passwd", drive, "--hint", "new hint"},
                      with_env({{"VAULTLINE_NEW_PASSWORD", "brand new pw"}}));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The leftover must be gone too, not just ignored.
    EXPECT_FALSE(exists(lock));
    // Hint and password are checked separately, since a change that stopped halfway could leave
    // the new one of either beside the old other.
    EXPECT_EQ(vl({"hint", drive}).out, "new hint\n");
    EXPECT_EQ(
        run_vaultline({"ls", drive}, with_env({{"VAULTLINE_PASSWORD", "brand new pw"}})).exit_code,
        0);
}

// Damage to the root index is not a wrong password: where the bytes show it,
// the tool says the root index is damaged (exit 1).
TEST_F(account_test, damaged_root_index_is_not_a_wrong_password) {
    init_vault();
    write_file(at("doc.txt"), "x");
    ASSERT_EQ(vl({"add", drive, at("doc.txt")}).exit_code, 0);
    std::string index = vault_dir() + "/index";
    // Kept so that each kind of damage starts from the intact bytes and the index can be put back
    // at the end.
    const std::string sound = read_file(index);
    // The first case flips the lowest bit of byte 40 and keeps the length, so it needs an index of
    // at least 41 bytes. The others only shorten the file: to 32 bytes, by 3 bytes, and to 16
    // bytes.
    struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"a flipped byte", sound.substr(0, 40) + char(sound[40] ^ 1) + sound.substr(41)},
        {"cut to 32 bytes", sound.substr(0, 32)},
        {"not whole blocks", sound.substr(0, sound.size() - 3)},
        {"cut to 16 bytes", sound.substr(0, 16)},
    };
    for (const auto &c : cases) {
        write_file(index, c.bytes);
        for (const char *command : {"ls", "check"}) {
            // The password is right here, so an answer of "wrong password" would send the user
            // looking in the wrong place.
            run_result r = vl({command, drive});
            EXPECT_EQ(r.exit_code, 1) << c.name << ", " << command;
            EXPECT_NE(r.err.find("the vault's root index is damaged"), std::string::npos)
                << c.name << ": " << r.err;
        }
    }
    write_file(index, sound);
    // The opposite check: with the intact index back, a wrong password must still be called wrong
    // and not damage.
    run_result r = run_vaultline({"ls", drive}, with_env({{"VAULTLINE_PASSWORD", "not the one"}}));
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("wrong password"), std::string::npos) << r.err;
}

TEST_F(account_test, hint_and_config) {
    init_vault();
    // init_vault() sets no hint, and asking for one that is missing is a failure, not empty
    // output.
    run_result r = vl({"hint", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("no password hint"), std::string::npos);

    EXPECT_EQ(vl({"config", drive, "set", "backup.location", " /with space #x"}).exit_code, 0);
    // The key is found in other upper and lower case. The value has to come back whole, with its
    // leading space and the # that a configuration file could take for padding and a comment.
    EXPECT_EQ(vl({"config", drive, "get", "Backup.Location"}).out, " /with space #x\n");
    // The first two cases below rely on this key being gone.
    EXPECT_EQ(vl({"config", drive, "unset", "backup.location"}).exit_code, 0);

    // A key or value that is not acceptable, or a key that is not set, gives 1; an unknown action
    // or a missing argument is a wrong command line and gives 2. "Core.Prompt" shows that the rule
    // for hints holds however the key is spelled.
    struct {
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {{"get", "backup.location"}, 1, "the key is not set"},
        {{"unset", "backup.location"}, 1, "the key is not set"},
        {{"set", "nosection", "x"}, 1, "needs a section and a name"},
        {{"set", "core.1x", "x"}, 1, "must start with a letter"},
        {{"frob", "x"}, 2, "unknown action"},
        {{"set", "core.x"}, 2, "wrong number of arguments"},
        // The hint obeys the rules of init and passwd.
        {{"set", "core.prompt", std::string(33, 'h')}, 1, "the hint is too long"},
        {{"set", "Core.Prompt", std::string("it is ") + password},
         1,
         "the hint must not contain the password"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"config", drive};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = vl(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Reading needs no password; changing does.
    ASSERT_EQ(vl({"config", drive, "set", "language.type", "2052"}).exit_code, 0);
    // run_vaultline() is given no password source here, so exit 0 shows that get does not ask for
    // one.
    r = run_vaultline({"config", drive, "get", "language.type"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "2052\n");
    // The same bare call with set ends with 2: a password is needed, and there is neither a source
    // nor a terminal.
    EXPECT_EQ(run_vaultline({"config", drive, "set", "language.type", "1033"}).exit_code, 2);
}

} // namespace
