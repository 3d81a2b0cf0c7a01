// The computer folder a job writes into: what it answers about names in
// the folders it made itself, and that what another program put there is
// never replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/computer_target.h"

namespace fsys = std::filesystem;

namespace {

struct temp_folder {
    std::string path;
    temp_folder() {
        char tmpl[] = "/tmp/target-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~temp_folder() {
        std::error_code ec;
        fsys::remove_all(path, ec);
    }
};

int Write(os::ComputerTarget &target, const std::vector<std::string> &steps,
          const std::string &text, bool replace = false) {
    os::ComputerFolderPtr folder = target.ParentOf(steps);
    if (!folder)
        return -1;
    return folder->WriteFile(steps.back(), replace, [&](int fd) {
        return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : -1;
    });
}

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool OnDisk(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

TEST(ComputerTarget, AnswersAsTheSystemForWhatTheCallerWroteInAFolderItMade) {
    temp_folder t;
    fsys::create_directory(t.path + "/old");
    std::ofstream(t.path + "/old/there.txt") << "there";
    os::ComputerTarget target;
    ASSERT_EQ(target.Open(t.path), 0);
    // A folder it did not make is asked of the system.
    EXPECT_TRUE(target.Exists({"old", "there.txt"}));
    EXPECT_FALSE(target.Exists({"old", "not.txt"}));
    EXPECT_FALSE(target.Exists({"new"}));
    ASSERT_EQ(target.MakeDir({"new"}), 0);
    EXPECT_FALSE(target.Exists({"new", "A.txt"}));
    ASSERT_EQ(Write(target, {"new", "A.txt"}, "a"), 0);
    EXPECT_FALSE(target.Exists({"new", "sub"}));
    ASSERT_EQ(target.MakeDir({"new", "sub"}), 0);
    EXPECT_FALSE(target.Exists({"new", "sub", "x"}));
    // Back in the folder made first: every name asked about again, under
    // its own name or in other letter case, is the system's answer.
    for (const std::vector<std::string> &steps : {std::vector<std::string>{"new", "A.txt"},
                                                  {"new", "a.txt"},
                                                  {"new", "SUB"},
                                                  {"new", "sub"}})
        EXPECT_EQ(target.Exists(steps), OnDisk(t.path + "/" + steps[0] + "/" + steps[1]))
            << steps[1];
    EXPECT_FALSE(target.Exists({"new", "other"}));
}

// Another program writes into a folder the job made: the file it wrote
// stays as it is, and the job's file of that name fails.
TEST(ComputerTarget, AFileAnotherProgramPutInAFolderItMadeIsNeverReplaced) {
    temp_folder t;
    os::ComputerTarget target;
    ASSERT_EQ(target.Open(t.path), 0);
    ASSERT_EQ(target.MakeDir({"made"}), 0);
    std::ofstream(t.path + "/made/theirs.txt") << "theirs";
    fsys::create_directory_symlink("/", t.path + "/made/link");
    EXPECT_FALSE(target.Exists({"made", "theirs.txt"})) << "not seen: it was not asked about";
    EXPECT_LT(Write(target, {"made", "theirs.txt"}, "ours"), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read(t.path + "/made/theirs.txt"), "theirs");
    EXPECT_FALSE(target.Exists({"made", "link"}));
    EXPECT_LT(target.MakeDir({"made", "link"}), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(target.ParentOf({"made", "link", "x"}), nullptr) << "a link is never followed";
    std::vector<std::string> names;
    for (const auto &e : fsys::directory_iterator(t.path + "/made"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link", "theirs.txt"})) << "a temporary left behind";
}
