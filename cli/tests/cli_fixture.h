// A temporary folder with a drive folder in it, and helpers to run the tool
// on that drive and to make and read computer files.
#ifndef CLI_TESTS_CLI_FIXTURE_H
#define CLI_TESTS_CLI_FIXTURE_H

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "cli_runner.h"

class cli_test : public ::testing::Test {
  public:
    static std::string read_file(const std::string &path);

  protected:
    static constexpr const char *password = "correct horse";

    void SetUp() override;
    void TearDown() override;

    // Runs vaultline with the test password in VAULTLINE_PASSWORD.
    run_result vl(const std::vector<std::string> &args, run_options opt = {},
                  const std::vector<std::string> &under = {});
    // Creates the vault on drive (asserting success).
    void init_vault();

    // Paths inside the temporary folder.
    std::string at(const std::string &rel) const { return root + "/" + rel; }
    std::string vault_dir() const { return drive + "/.CorvaneVaultline"; }
    // Where the tool keeps backups: the documents folder the test's
    // environment names, and the application-data folder.
    std::string backups_dir() const { return at("documents/CorvaneVaultline"); }
    std::string app_data_backups_dir() const { return at("data/CorvaneVaultline"); }

    // Writes a computer file, making its folders.
    void write_file(const std::string &path, const std::string &content);
    static bool exists(const std::string &path);
    // Object files of the vault (the files in its two-hex-digit folders).
    std::vector<std::string> object_files() const;

    std::string root, drive;
};

// Every regular file below folder, as "relative path" -> content, with
// folders as "relative path/" -> "".
std::map<std::string, std::string> tree_of(const std::string &folder);

#endif
