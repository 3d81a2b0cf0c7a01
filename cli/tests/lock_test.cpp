// One program at a time changes a vault: every command takes the vault's
// lock (an flock on the vault folder), exclusive to change it, shared to
// read it. Another program holding it is a real second process here.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli_fixture.h"

namespace fsys = std::filesystem;

namespace {

// A child process that holds a lock on a folder until it is released.
class other_program {
  public:
    other_program(const std::string &folder, int op) {
        // Not inherited by the commands the test starts: they would keep
        // the release pipe open.
        int ready[2], release[2];
        if (pipe2(ready, O_CLOEXEC) < 0 || pipe2(release, O_CLOEXEC) < 0)
            abort();
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            char ok = fd >= 0 && flock(fd, op) == 0 ? 'y' : 'n';
            if (write(ready[1], &ok, 1) != 1)
                _exit(1);
            char c;
            while (read(release[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char ok = 'n';
        locked_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
    }
    ~other_program() { release(); }
    bool locked() const { return locked_; }
    void release() {
        if (release_ < 0)
            return;
        close(release_);
        release_ = -1;
        int status;
        waitpid(pid_, &status, 0);
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// Whether some process is blocked waiting for a lock on the folder.
bool someone_waits_on(const std::string &folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) < 0)
        return false;
    std::ifstream locks("/proc/locks");
    std::string line, inode = ":" + std::to_string(st.st_ino) + " ";
    while (std::getline(locks, line))
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    return false;
}

class lock_test : public cli_test {
  protected:
    void make_vault() {
        init_vault();
        write_file(at("doc.txt"), "kept as it is");
        ASSERT_EQ(vl({"add", drive, at("doc.txt")}).exit_code, 0);
        ASSERT_EQ(vl({"config", drive, "set", "core.prompt", "a hint"}).exit_code, 0);
        fsys::create_directories(at("out"));
        run_result b = vl({"backup", drive});
        ASSERT_EQ(b.exit_code, 0) << b.err;
    }
};

const std::string in_use = "the vault is in use by another program";

TEST_F(lock_test, writers_are_refused_while_another_program_reads) {
    make_vault();
    write_file(at("new.txt"), "new");
    std::vector<std::vector<std::string>> writers = {
        {"add", drive, at("new.txt")},
        {"mkdir", drive, "folder"},
        {"mv", drive, "doc.txt", "moved.txt"},
        {"rm", drive, "doc.txt"},
        {"passwd", drive},
        {"config", drive, "set", "backup.location", root},
        {"check", drive, "--clean"},
        {"format", drive, "--yes"},
        {"restore", drive, "0", "--yes"},
    };
    auto before = tree_of(vault_dir());
    other_program reader(vault_dir(), LOCK_SH);
    ASSERT_TRUE(reader.locked());
    for (const auto &args : writers) {
        run_result r = vl(args, with_env({{"VAULTLINE_NEW_PASSWORD", "another one"}}));
        EXPECT_EQ(r.exit_code, 1) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(drive + ": " + in_use), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_EQ(tree_of(vault_dir()), before) << args[0] << " changed the vault";
    }
    EXPECT_EQ(tree_of(drive).size(), tree_of(vault_dir()).size() + 1) << "nothing beside the vault";
}

TEST_F(lock_test, readers_share_the_vault) {
    make_vault();
    other_program reader(vault_dir(), LOCK_SH);
    ASSERT_TRUE(reader.locked());
    std::vector<std::vector<std::string>> readers = {
        {"ls", drive},
        {"cat", drive, "doc.txt"},
        {"get", drive, "doc.txt", "--to", at("out")},
        {"find", drive, "*.txt"},
        {"hint", drive},
        {"config", drive, "get", "core.prompt"},
        {"check", drive},
        {"backup", drive},
    };
    for (const auto &args : readers) {
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, 0) << args[0] << ": " << r.err;
    }
    EXPECT_EQ(read_file(at("out/doc.txt")), "kept as it is");
    reader.release();

    other_program writer(vault_dir(), LOCK_EX);
    ASSERT_TRUE(writer.locked());
    run_result r = vl({"ls", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(in_use), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(lock_test, wait_waits_for_the_other_program) {
    make_vault();
    auto before = tree_of(vault_dir());
    other_program writer(vault_dir(), LOCK_EX);
    ASSERT_TRUE(writer.locked());
    run_result waited;
    std::thread second([&] { waited = vl({"mkdir", drive, "later", "--wait"}); });
    // Until the second command is seen waiting for the lock (no time limit
    // is asserted: the test's own timeout ends a hang).
    while (!someone_waits_on(vault_dir()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(tree_of(vault_dir()), before) << "nothing is done while waiting";
    writer.release();
    second.join();
    EXPECT_EQ(waited.exit_code, 0) << waited.err;
    EXPECT_EQ(vl({"ls", drive}).out, "doc.txt\nlater/\n");
}

// A second init while the first is creating the vault (its folder made and
// locked, no index yet) is refused and creates nothing; once the first is
// done, init finds the vault and leaves it alone.
TEST_F(lock_test, init_beside_an_init_in_progress) {
    fsys::create_directory(vault_dir());
    other_program first(vault_dir(), LOCK_EX);
    ASSERT_TRUE(first.locked());
    run_result r = vl({"init", drive});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(in_use), std::string::npos) << r.err;
    EXPECT_TRUE(fsys::is_empty(vault_dir()));
    first.release();

    init_vault();
    auto made = tree_of(vault_dir());
    r = vl({"init", drive, "--wait"}, with_env({{"VAULTLINE_PASSWORD", "other password"}}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("a vault already exists"), std::string::npos) << r.err;
    EXPECT_EQ(tree_of(vault_dir()), made);
}

} // namespace
