// add, get and cat end to end: a tree round trip, name conflicts, refused
// names, a link planted in the target, and one file larger than a chunk.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cli_fixture.h"

namespace fsys = std::filesystem;

namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Only the low
// byte of each generated number is kept.
std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen());
    return s;
}

// Compares two files in pieces (they may be too large to hold at once).
bool same_content(const std::string &a, const std::string &b) {
    // A file that cannot be opened starts in a failed state without being at its end, so the loop
    // is skipped and the result is false.
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::string x(1 << 20, '\0'), y(1 << 20, '\0');
    // The read that reaches the end fails but still reports its short count, so the last piece is
    // compared before the loop stops. Two equal files of exactly 513 MiB take 513 full reads, and
    // then a read of 0 bytes on both sides ends the loop.
    while (fa && fb) {
        fa.read(x.data(), x.size());
        fb.read(y.data(), y.size());
        if (fa.gcount() != fb.gcount() || x.compare(0, fa.gcount(), y, 0, fb.gcount()) != 0)
            return false;
    }
    return fa.eof() && fb.eof();
}

// What du reports for path, in bytes: allocated, or the apparent size.
uint64_t du_bytes(const std::string &path, bool apparent) {
    // The path goes to the shell in single quotes, so it may hold spaces but no single quote of
    // its own.
    std::string cmd =
        std::string("du -B1 ") + (apparent ? "--apparent-size " : "") + "'" + path + "'";
    FILE *p = popen(cmd.c_str(), "r");
    unsigned long long n = 0;
    // du prints the number first and then the path, so reading one number is enough. A failure is
    // recorded against the running test and 0 is returned, without ending the test here.
    if (!p || fscanf(p, "%llu", &n) != 1)
        ADD_FAILURE() << cmd;
    if (p)
        pclose(p);
    return n;
}

// Nothing is set up on its own here: a test calls init_vault, and make_tree if it wants the tree,
// before it runs a command.
class transfer_test : public cli_test {
  protected:
    // One example of each shape that could get lost on the way: an empty file, an empty folder, a
    // 5 MiB file three folders down and names outside ASCII.
    void make_tree() {
        write_file(at("src/empty.txt"), "");
        write_file(at("src/a.txt"), "hello\n");
        write_file(at("src/nested/deeper/deepest/z.bin"), random_bytes(5 << 20, 1));
        write_file(at("src/名前/файл ü.txt"), "non-ASCII names\n");
        fsys::create_directories(at("src/empty folder"));
    }
};

TEST_F(transfer_test, tree_round_trip_keeps_names_folders_and_bytes) {
    init_vault();
    make_tree();
    run_result add = vl({"add", drive, at("src")});
    ASSERT_EQ(add.exit_code, 0) << add.err;
    EXPECT_EQ(add.out + add.err, "") << "success is quiet";

    // The list is sorted by name with a folder before what it holds. "empty folder" comes before
    // "empty.txt" because a space sorts before a dot.
    run_result ls = vl({"ls", drive, "-R"});
    EXPECT_EQ(ls.out, "src/\n"
                      "src/a.txt\n"
                      "src/empty folder/\n"
                      "src/empty.txt\n"
                      "src/nested/\n"
                      "src/nested/deeper/\n"
                      "src/nested/deeper/deepest/\n"
                      "src/nested/deeper/deepest/z.bin\n"
                      "src/名前/\n"
                      "src/名前/файл ü.txt\n");

    fsys::create_directory(at("out"));
    run_result get = vl({"get", drive, "src", "--to", at("out")});
    ASSERT_EQ(get.exit_code, 0) << get.err;
    // tree_of lists folders as well as files, so a lost empty folder would show here, not only
    // wrong bytes.
    EXPECT_EQ(tree_of(at("out/src")), tree_of(at("src")));

    for (const char *file : {"a.txt", "nested/deeper/deepest/z.bin", "名前/файл ü.txt"}) {
        run_result cat = vl({"cat", drive, std::string("SRC/") + file}); // names ignore case
        EXPECT_EQ(cat.exit_code, 0) << file << cat.err;
        EXPECT_EQ(cat.out, read_file(at(std::string("src/") + file))) << file;
    }
}

TEST_F(transfer_test, get_of_the_root_saves_its_contents) {
    init_vault();
    write_file(at("one.txt"), "1");
    write_file(at("two/three.txt"), "3");
    ASSERT_EQ(vl({"add", drive, at("one.txt"), at("two")}).exit_code, 0);
    fsys::create_directory(at("out"));
    run_result get = vl({"get", drive, "/", "--to", at("out")});
    ASSERT_EQ(get.exit_code, 0) << get.err;
    // The vault's root has no name of its own, so its entries land directly in the target without
    // a folder around them.
    EXPECT_EQ(tree_of(at("out")), (std::map<std::string, std::string>{
                                      {"one.txt", "1"}, {"two/", ""}, {"two/three.txt", "3"}}));
}

// One choice of conflict flags and what it must lead to. The same row serves both add and get, so
// the two commands are held to the same rules.
struct conflict_case {
    const char *name;
    std::vector<std::string> flags;
    int exit_code;
    const char *doc_after; // content of doc.txt at the destination afterwards
    bool other_written;    // whether the non-clashing file arrived
};

// Without a flag a single clash stops the whole command: the file that does not clash is not
// written either. The two flags contradict each other, which gives exit code 2 and also leaves
// everything as it was.
const conflict_case conflict_cases[] = {
    {"none", {}, 1, "old", false},
    {"overwrite", {"--overwrite"}, 0, "new", true},
    {"skip", {"--skip-existing"}, 0, "old", true},
    {"both", {"--overwrite", "--skip-existing"}, 2, "old", false},
};

// GoogleTest finds this function through the parameter's namespace, so it must stay beside
// conflict_case. Without it a failure would print the struct as raw bytes.
void PrintTo(const conflict_case &c, std::ostream *os) {
    *os << c.name;
}

// Every TEST_P of this class runs once for each row of conflict_cases, each time with a fresh
// fixture object.
class conflict_test : public transfer_test, public ::testing::WithParamInterface<conflict_case> {};

TEST_P(conflict_test, add_into_an_existing_name) {
    const conflict_case &c = GetParam();
    init_vault();
    write_file(at("old/doc.txt"), "old");
    ASSERT_EQ(vl({"add", drive, at("old/doc.txt")}).exit_code, 0);
    write_file(at("new/doc.TXT"), "new"); // a clash without regard to case
    write_file(at("new/other.txt"), "other");

    std::vector<std::string> args = {"add", drive, at("new/doc.TXT"), at("new/other.txt")};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    run_result r = vl(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // The lookup ignores case, so this reads the entry whether it is now spelled doc.txt or
    // doc.TXT.
    EXPECT_EQ(vl({"cat", drive, "doc.txt"}).out, c.doc_after);
    EXPECT_EQ(vl({"cat", drive, "other.txt"}).exit_code, c.other_written ? 0 : 1);
    if (c.exit_code == 1) {
        // The message gives the name as the vault holds it, doc.txt, and not doc.TXT as it was
        // typed.
        EXPECT_NE(r.err.find("doc.txt: already exists"), std::string::npos) << r.err;
    }
}

// Files named at the top, and a folder's files below folders: one that is
// there (its files are looked up) and one that is not (nothing below it can
// be in the way).
TEST_P(conflict_test, get_onto_an_existing_file) {
    const conflict_case &c = GetParam();
    init_vault();
    for (const char *folder : {"src", "tree/deep/a"})
        write_file(at(std::string(folder) + "/doc.txt"), "new");
    write_file(at("src/other.txt"), "other");
    write_file(at("tree/deep/b/other.txt"), "other");
    ASSERT_EQ(vl({"add", drive, at("src/doc.txt"), at("src/other.txt"), at("tree")}).exit_code, 0);
    // In the second layout the clash is in tree/deep/a while the other file belongs in
    // tree/deep/b, which does not exist at the target. With no flags, the clash in one folder must
    // also keep the other from being filled.
    struct {
        std::vector<std::string> sources;
        const char *to, *clash, *other;
    } layouts[] = {
        {{"doc.txt", "other.txt"}, "out", "out/doc.txt", "out/other.txt"},
        {{"tree"}, "out2", "out2/tree/deep/a/doc.txt", "out2/tree/deep/b/other.txt"},
    };
    for (const auto &l : layouts) {
        // Writing the old file also makes the folders above it, and so the target folder that get
        // is given.
        write_file(at(l.clash), "old");
        std::vector<std::string> args = {"get", drive};
        args.insert(args.end(), l.sources.begin(), l.sources.end());
        args.insert(args.end(), {"--to", at(l.to)});
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        run_result r = vl(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << l.clash << ": " << r.err;
        EXPECT_EQ(read_file(at(l.clash)), c.doc_after) << l.clash;
        EXPECT_EQ(exists(at(l.other)), c.other_written) << l.other;
        if (c.exit_code == 1) {
            EXPECT_NE(r.err.find(std::string(l.clash) + ": already exists"), std::string::npos)
                << r.err;
        }
    }
}

// The row's name becomes the end of the test's name, as in
// policies/conflict_test.get_onto_an_existing_file/skip, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(policies, conflict_test, ::testing::ValuesIn(conflict_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(transfer_test, names_the_vault_cannot_hold_are_refused_and_the_rest_is_added) {
    init_vault();
    write_file(at("src/what?.txt"), "q");
    write_file(at("src/back\\slash.txt"), "b");
    write_file(at("src/fine.txt"), "f");
    run_result r = vl({"add", drive, at("src")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("what?.txt: names with '?' cannot be stored"), std::string::npos) << r.err;
    // The backslash in the file's name is printed as the four characters \x5c, while the reason
    // after it shows the character itself.
    EXPECT_NE(r.err.find("back\\x5cslash.txt: names with '\\' cannot be stored"), std::string::npos)
        << r.err;
    // The refused files make add exit with 1, yet the folder and its one valid file are stored.
    EXPECT_EQ(vl({"ls", drive, "src"}).out, "fine.txt\n");
}

// A tree whose paths are longer than the system takes in one call (4096
// bytes) is added whole.
TEST_F(transfer_test, add_takes_paths_longer_than_the_system_takes_at_once) {
    init_vault();
    fsys::create_directory(at("long"));
    const std::string name(200, 'p');
    std::string vault_path = "long";
    // The folders are made one level at a time relative to an open descriptor, because a single
    // call with the full path would fail once it passes the limit.
    int dir = open(at("long").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    for (int level = 0; level < 24; level++) { // 24 x 201 bytes: beyond 4096
        ASSERT_EQ(mkdirat(dir, name.c_str(), 0700), 0);
        int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(dir);
        ASSERT_GE(next, 0);
        dir = next;
        // Keeps the same path as a string for cat. At the end it is 4 + 24 x 201 = 4828 bytes
        // long.
        vault_path += "/" + name;
    }
    int f = openat(dir, "deep.txt", O_WRONLY | O_CREAT, 0600);
    close(dir);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, "bottom", 6), 6);
    close(f);
    // Guards the test itself: with fewer levels or a shorter name it would still pass but no
    // longer try a long path.
    ASSERT_GT(at("long").size() + vault_path.size(), 4096u);

    run_result r = vl({"add", drive, at("long")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(vl({"cat", drive, vault_path + "/deep.txt"}).out, "bottom");
    fsys::remove_all(at("long"));
}

// A file that a program rewrites in place (same size) while add reads it
// may be stored with old and new parts mixed: add says so and fails. The
// reads are slowed so that the rewriting surely falls into one.
TEST_F(transfer_test, a_file_rewritten_while_added_is_warned_about) {
    if (access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    init_vault();
    const size_t size = 12u << 20;
    write_file(at("busy.bin"), std::string(size, 'a'));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The letters run from b to z and start again at b, never a, so each round differs from
        // the original content and from the round before.
        for (char c = 'b'; !done; c = c == 'z' ? 'b' : static_cast<char>(c + 1)) {
            // Opened without O_TRUNC, so the file keeps its size and only 4096 bytes at 6 MiB
            // change.
            int fd = open(at("busy.bin").c_str(), O_WRONLY);
            std::string block(4096, c);
            if (fd >= 0) {
                EXPECT_EQ(pwrite(fd, block.data(), block.size(), size / 2), 4096);
                close(fd);
            }
            // The injected delay is 200000 microseconds, or 200 ms, for each read; with a pause of
            // 5 ms up to about 40 rewrites fit into one.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    run_options slow;
    slow.wrapper = {"/usr/bin/strace",
                    "-f",
                    "-qq",
                    "-o",
                    "/dev/null",
                    "-e",
                    "trace=read",
                    "-e",
                    "inject=read:delay_exit=200000"};
    run_result r = vl({"add", drive, at("busy.bin")}, slow);
    // The flag must be set before join, or the writer would loop forever. Between starting the
    // thread and joining it no ASSERT may be used: its early return would destroy a running thread
    // object, which ends the whole test program.
    done = true;
    writer.join();
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find("busy.bin: the file changed while it was read"), std::string::npos)
        << r.err;
}

TEST_F(transfer_test, get_does_not_follow_a_link_planted_in_the_target) {
    init_vault();
    write_file(at("src/secret.txt"), "data");
    ASSERT_EQ(vl({"add", drive, at("src")}).exit_code, 0);
    fsys::create_directories(at("out"));
    fsys::create_directories(at("elsewhere"));
    // The link stands exactly where get has to make its src folder, so following it would put
    // secret.txt into elsewhere.
    fsys::create_directory_symlink(at("elsewhere"), at("out/src"));

    run_result r = vl({"get", drive, "src", "--to", at("out")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_TRUE(fsys::is_empty(at("elsewhere")));
}

TEST_F(transfer_test, missing_sources_and_targets_are_named) {
    init_vault();
    write_file(at("a-file"), "not a folder");
    // The file x exists neither on the computer nor in the vault, yet the two cases that name it
    // expect only the message about the bad target. The target must therefore be checked before
    // the sources, or the wrong message would appear.
    struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"add", drive, at("nowhere.txt")}, "nowhere.txt: no such file or folder"},
        {{"add", drive, at("x"), "--to", "a/../.."}, "a/../..: not a valid vault path"},
        {{"get", drive, "absent.txt", "--to", root},
         "absent.txt: no such file or folder in the vault"},
        {{"get", drive, "x", "--to", at("a-file/below")},
         "a-file/below: the target must be a folder"},
        {{"cat", drive, "absent.txt"}, "absent.txt: no such file or folder in the vault"},
        {{"cat", drive, "/"}, "/: is a folder"},
    };
    for (const auto &c : cases) {
        run_result r = vl(c.args);
        EXPECT_EQ(r.exit_code, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Counting the line ends makes sure that one mistake gives one message, with no second
        // error following from the first.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
}

// A file's modification time goes into the vault with add and comes back
// with get (whole seconds); --no-times on either side gives the time of
// that command instead.
TEST_F(transfer_test, file_times_round_trip_unless_no_times) {
    init_vault();
    write_file(at("src/old.txt"), "kept since 2001\n");
    // The extra 0.75 s shows that the fraction is cut off: rounding would give a time one second
    // later than old_time.
    ASSERT_EQ(
        std::system(("touch -d '2001-02-03 04:05:06.75 UTC' '" + at("src/old.txt") + "'").c_str()),
        0);
    constexpr time_t old_time = 981173106;
    // Taken before any command runs, so a file that gets the time of its command cannot be older
    // than this.
    time_t started = time(nullptr);
    const struct {
        std::vector<std::string> add_extra, get_extra;
        bool kept;
    } cases[] = {{{}, {}, true}, {{"--no-times"}, {}, false}, {{}, {"--no-times"}, false}};
    int n = 0;
    for (const auto &c : cases) {
        // A folder for each case, in the vault and at the target, keeps one case's copy of old.txt
        // from clashing with the next.
        std::string folder = "case" + std::to_string(n++);
        std::vector<std::string> add = {"add", drive, at("src/old.txt"), "--to", folder};
        add.insert(add.end(), c.add_extra.begin(), c.add_extra.end());
        ASSERT_EQ(vl(add).exit_code, 0) << folder;
        std::vector<std::string> get = {"get", drive, folder, "--to", at("out")};
        get.insert(get.end(), c.get_extra.begin(), c.get_extra.end());
        run_result got = vl(get);
        ASSERT_EQ(got.exit_code, 0) << folder << got.err;
        struct stat st;
        ASSERT_EQ(stat(at("out/" + folder + "/old.txt").c_str(), &st), 0);
        if (c.kept)
            EXPECT_EQ(st.st_mtime, old_time) << folder;
        else
            EXPECT_GE(st.st_mtime, started) << folder;
        bool shown_old =
            vl({"ls", drive, folder + "/old.txt", "--json"})
                .out.find("\"time\": " + std::to_string(old_time)) != std::string::npos;
        // Only the flag on add changes what the vault holds. In the third case get is told to
        // ignore times, so the saved file is new while the vault still lists the time from 2001.
        EXPECT_EQ(shown_old, c.add_extra.empty()) << folder << ": the vault's time after add";
    }
}

// One file larger than a chunk (512 MiB), sparse on the computer, with
// marks on both sides of the chunk boundary and at the end.
TEST_F(transfer_test, file_larger_than_a_chunk_round_trips) {
    // The size is 536870912 + 1048576 = 537919488 bytes, so the file needs one full chunk and a
    // second one of 1 MiB.
    constexpr off_t chunk = 536870912, size = chunk + (1 << 20);
    // A and B are the last byte of the first chunk and the first byte of the second. The letters
    // all differ, so a byte lost, repeated or swapped at the boundary changes the result.
    const std::pair<off_t, char> marks[] = {
        {0, 'S'}, {chunk - 1, 'A'}, {chunk, 'B'}, {size - 1, 'E'}};
    init_vault();
    {
        int fd = open(at("big.bin").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length without writing, so everything but the marks reads as zeros and takes no
        // space on the computer.
        ASSERT_EQ(ftruncate(fd, size), 0);
        for (auto [at_offset, c] : marks)
            ASSERT_EQ(pwrite(fd, &c, 1, at_offset), 1);
        close(fd);
    }
    ASSERT_EQ(vl({"add", drive, at("big.bin")}).exit_code, 0);
    EXPECT_NE(vl({"ls", drive, "big.bin", "--json"}).out.find("\"size\": 537919488"),
              std::string::npos);
    fsys::create_directory(at("out"));
    run_result get = vl({"get", drive, "big.bin", "--to", at("out")});
    ASSERT_EQ(get.exit_code, 0) << get.err;
    EXPECT_EQ(fsys::file_size(at("out/big.bin")), static_cast<uintmax_t>(size));
    EXPECT_TRUE(same_content(at("big.bin"), at("out/big.bin")));
    // It comes back sparse: du finds a few blocks where the apparent size
    // is 513 MiB.
    EXPECT_EQ(du_bytes(at("out/big.bin"), true), static_cast<uint64_t>(size));
    // Each of the four marks lies in a block of its own, 16 KiB in all with blocks of 4 KiB, so 1
    // MiB leaves ample room while a copy written out in full would be far above it.
    EXPECT_LT(du_bytes(at("out/big.bin"), false), uint64_t(1) << 20);
    EXPECT_EQ(vl({"check", drive}).exit_code, 0);
}

} // namespace
