// The transfer engine, headless: a scripted report answers each conflict
// question from a table (an unexpected question fails the test) and can
// cancel at a chosen percentage; a fake drive-information source plays a
// full or FAT drive; host calls are replaced to fail a read half-way or to
// change a file while it is read. Vaults are made in the test with the
// core's own functions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "app/job_runner.h"
#include "app/session.h"
#include "app/side_tree.h"
#include "app/transfer_engine.h"
#include "fs/fs.h"
#include "fs/tests/fault_host.h"
#include "fs/tests/hostile_vault.h"
#include "fs/tests/vault_fixture.h"
#include "platform/os/host.h"

using namespace app;

namespace fsys = std::filesystem;

namespace {

// The vault made in SetUp takes this password, so code that opens the same vault again, such as
// add_raw_entries and fs_login in the hostile-names test, must pass the same one.
constexpr const char *kPassword = "correct horse";

// ---- a scripted report ---------------------------------------------------

struct Question {
    // Only the last path component is compared, so a script can't tell two files of the same name
    // in different folders apart; the order of the questions has to do that.
    std::string name; // the last name of the conflicting destination
    // True when the report is asked about a folder. Replace then means merging into the existing
    // folder, after which conflicts inside it are asked about one by one.
    bool isDirectory;
    ConflictChoice answer;
    // Answers the later conflicts of the same job too, so a script that sets it must not list
    // those questions; ExpectDone would find them unasked.
    bool applyToAll = false;
};
// Cancel and Closed are different answers: a cancelled job still ends as finished, while closing
// the question about a file makes the job fail with StepResult::Closed.
constexpr ConflictChoice kReplace = ConflictChoice::Replace, kSkip = ConflictChoice::Skip,
                         kCancel = ConflictChoice::Cancel, kClosed = ConflictChoice::Closed,
                         kKeepBoth = ConflictChoice::KeepBoth;

// Plays the user for one job. Conflict questions are answered strictly in script order, everything
// the engine reports is recorded for the test to inspect, and ExpectDone closes the account. One
// object serves one job, because neither the position in the script nor the counters are ever
// reset.
class ScriptedReport : public PercentReport {
  public:
    // Cancelling needs both a job and a percentage of 0 or more. With the defaults the report only
    // records, and any conflict question is a test failure.
    explicit ScriptedReport(std::vector<Question> script = {}, TransferJob *job = nullptr,
                            int cancelAtPercent = -1)
        : script_(std::move(script)), job_(job), cancelAt_(cancelAtPercent) {}

    // The full report is stored before the base class sees it, so reports keeps every call,
    // including those that repeat a percentage.
    void Progress(const JobProgress &p) override {
        reports.push_back(p);
        PercentReport::Progress(p);
    }
    void Percent(int percent) override {
        percents.push_back(percent);
        // The test is "at least", not "equal", because percentages can jump: with cancelAt_ 50, a
        // step from 48 to 53 still cancels. The flag is only a request in the job's shared state;
        // the engine stops when it next looks at it.
        if (cancelAt_ >= 0 && percent >= cancelAt_ && job_)
            job_->state.cancel = true;
    }
    ConflictAnswer Conflict(const std::string &destination, bool isDirectory) override {
        if (asked_ >= script_.size()) {
            ADD_FAILURE() << "unexpected question about " << destination;
            // Cancel ends the job soon after the unexpected question, so a wrong script gives one
            // clear failure and not a run of follow-up ones.
            return {ConflictChoice::Cancel, false};
        }
        // The counter moves on before the checks, so the number in the failure message counts from
        // 1.
        const Question &q = script_[asked_++];
        EXPECT_EQ(LastPathName(destination), q.name) << "question " << asked_;
        EXPECT_EQ(isDirectory, q.isDirectory) << destination;
        return {q.answer, q.applyToAll};
    }
    void DiskFull(const std::string &destination) override { diskFull.push_back(destination); }
    void FileTooLarge(const std::string &source) override { tooLarge.push_back(source); }
    void Refused(Refusal why) override { refused.push_back(why); }
    FailureChoice Failure(const TransferFailure &f) override {
        // The name is recorded before the answer is chosen, so failures.size() is at least 1 below
        // and counts this failure.
        failures.push_back(LastPathName(f.path));
        if (failureAnswers.empty())
            return FailureChoice::Stop;
        // Picks the answer with the failure's own number, or the last one when the list is
        // shorter. With answers {Skip}, the second failure gives min(2, 1) - 1 = 0 and is skipped
        // too. The empty list has to be handled first, since 0 - 1 would wrap round to a huge
        // index.
        return failureAnswers[std::min(failures.size(), failureAnswers.size()) - 1];
    }
    void Finished(const JobOutcome &) override { ++finished; }
    void Failed(const JobOutcome &) override { ++failed; }

    // Every question of the script was asked, and the job ended once.
    void ExpectDone(const std::string &what) const {
        EXPECT_EQ(asked_, script_.size()) << what << ": questions left unasked";
        // The sum catches a job that never reported its end as well as one that reported both
        // endings. Cancelled, refused and disk-full jobs are not failures; the cancel tests expect
        // them under finished.
        EXPECT_EQ(finished + failed, 1) << what;
    }

    // Filled by Percent. The tests expect these to rise strictly, whereas reports may hold several
    // entries for one percentage.
    std::vector<int> percents;
    std::vector<JobProgress> reports;
    std::vector<FailureChoice> failureAnswers; // the last one answers every later failure
    std::vector<std::string> failures;         // the names asked about
    std::vector<std::string> diskFull, tooLarge;
    std::vector<Refusal> refused;
    int finished = 0, failed = 0;

  private:
    std::vector<Question> script_;
    // Index of the next question to answer, and so also the number of questions asked so far.
    size_t asked_ = 0;
    // Not owned. The test holds the job's pointer for as long as the report is in use; null means
    // this report can't cancel.
    TransferJob *job_;
    int cancelAt_;
};

// ---- a fake drive-information source -------------------------------------

class FakeDrives : public DriveInfoSource {
  public:
    // The path is logged before the outcome is decided, so a query that fails is still visible in
    // spaceAsked.
    bool FreeSpace(const std::string &path, uint64_t *out) override {
        spaceAsked.push_back(path);
        if (failSpace) {
            // The engine is expected to pass this errno on: the disk-full test looks for EIO in
            // outcome.failure.error.
            errno = EIO;
            return false;
        }
        *out = free;
        return true;
    }
    VolumeKind Kind(const std::string &path) override {
        kindAsked.push_back(path);
        return kind;
    }
    // 2^50 bytes, far more than any job here moves, so space matters only in tests that lower it.
    // The value does not shrink as files are written.
    uint64_t free = uint64_t{1} << 50;
    bool failSpace = false;
    VolumeKind kind = kVolumeOther;
    // The logs run on through all jobs of one test, so a count checked after two jobs covers both.
    std::vector<std::string> spaceAsked, kindAsked;
};

// ---- host calls that misbehave on one file --------------------------------

struct HostHooks {
    // Compared with the path exactly as the engine passes it to open, so it must be spelled the
    // way the job spells it; Pc() does this.
    std::string watched; // the computer file whose reads are hooked
    // Set by HookedOpen when the watched file is opened. Until then it is -1, which no open file
    // has, so every read passes straight through.
    int watchedFd = -1;
    // Counts reads of the watched file from 0, the failing one included; failReadAt is compared
    // with this count.
    int reads = 0;
    int failReadAt = -1;                  // this read of the file fails with EIO
    std::function<void()> afterFirstRead; // changes the file while it is read
    // Every path that reached the real open, whether or not that succeeded. Paths in refusedOpens
    // are turned away earlier and do not appear here.
    std::vector<std::string> opened;
    std::set<std::string> refusedOpens; // opening these fails with EIO
};
// Global because the host table holds plain function pointers, which can't carry state. SetUp
// resets it so that no test inherits another's hooks.
HostHooks g_hooks;
std::mutex g_hooksMutex; // the engine's workers open files at once

int HookedOpen(const char *path, int flags, mode_t mode) {
    // Read without the lock: the tests fill refusedOpens before the job starts and leave it alone
    // while workers run.
    if (g_hooks.refusedOpens.count(path)) {
        errno = EIO;
        return -1;
    }
    int fd = os_host_posix.open(path, flags, mode);
    // Taken only after the real open, so opens still run side by side and just the shared log and
    // descriptor are guarded.
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks.opened.push_back(path);
    if (fd >= 0 && path == g_hooks.watched)
        g_hooks.watchedFd = fd;
    return fd;
}

// Reads of other files go directly to the real call. For the watched file, each call takes a
// number and may fail or trigger the change.
ssize_t HookedRead(int fd, void *buf, size_t n) {
    if (fd != g_hooks.watchedFd)
        return os_host_posix.read(fd, buf, n);
    int at = g_hooks.reads++;
    if (at == g_hooks.failReadAt) {
        errno = EIO;
        return -1;
    }
    // The real read comes before the hook, so the first piece holds the old content and the change
    // shows up only in what the engine reads or checks afterwards.
    ssize_t r = os_host_posix.read(fd, buf, n);
    if (at == 0 && g_hooks.afterFirstRead)
        g_hooks.afterFirstRead();
    return r;
}

// ---- files on both sides --------------------------------------------------

using Tree = std::map<std::string, std::string>; // path -> content; "dir/" for a folder

// Parent folders are made on demand, so a tree needs a "dir/" key only for a folder without files.
// An existing file is overwritten from the start, which lets a test restore a source between
// cases.
void WriteComputerTree(const std::string &root, const Tree &tree) {
    for (const auto &[path, content] : tree) {
        fsys::path p = fsys::path(root) / path;
        if (path.back() == '/') {
            fsys::create_directories(p);
            continue;
        }
        fsys::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
}

// Gives paths relative to root, with folders marked by a trailing slash, so the result compares
// directly with the tree that was written. The map sorts its keys, so the order in which the disk
// lists entries does not matter.
Tree ReadComputerTree(const std::string &root) {
    Tree tree;
    // The iterator does not descend into links to folders, which is its default; such a link would
    // appear as one folder entry.
    for (auto it = fsys::recursive_directory_iterator(root); it != fsys::end(it); ++it) {
        std::string rel = fsys::relative(it->path(), root).string();
        if (it->is_directory()) {
            tree[rel + "/"] = "";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            tree[rel] = ss.str();
        }
    }
    return tree;
}

// Unlike WriteComputerTree this makes no parents: a folder must have its own key or exist already.
// Map order then suffices, since "docs/" sorts before "docs/a.txt". The assertions leave only this
// helper, so the calling test runs on after a failure.
void WriteVaultTree(const Tree &tree) {
    for (const auto &[path, content] : tree) {
        if (path.back() == '/') {
            // The trailing slash is only this test's mark for a folder and is cut off: "docs/"
            // becomes fs_mkdir("docs").
            ASSERT_EQ(fs_mkdir(path.substr(0, path.size() - 1).c_str()), 0) << path;
            continue;
        }
        // The length is announced when the file is opened, before any data is written; the test of
        // a file stored in parts does the same with its full size.
        int fd = fs_open(path.c_str(), FS_MODE_WRITE, content.size());
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(fs_write(fd, content.data(), static_cast<int>(content.size())),
                  static_cast<int>(content.size()));
        ASSERT_EQ(fs_close(fd), 0) << path;
    }
}

// Fills a tree passed in and returns nothing, because ASSERT_NE can be used only in a function
// returning void.
void ReadVaultFolder(const std::string &folder, Tree &tree) {
    fs_dir *d = fs_opendir(folder.c_str());
    ASSERT_NE(d, nullptr) << folder;
    while (fs_dirent *e = fs_readdir(d)) {
        // The full path is built before recursing, and the entry is not touched afterwards, so
        // nothing here depends on the entry outliving the nested listing. The false selects the
        // vault side, as in the other Side helpers.
        std::string path = JoinOnSide(folder, e->name, false);
        if (e->type == FS_DIRENT_DIR) {
            tree[path + "/"] = "";
            ReadVaultFolder(path, tree);
        } else {
            tree[path] = test::read_vault_file(path);
        }
    }
    fs_closedir(d);
}

// Keys keep the folder they were read from: ReadVaultTree("dst") gives "dst/1.txt", not "1.txt",
// and the folder itself gets no key. ReadComputerTree differs here, as its keys are relative to
// the root.
Tree ReadVaultTree(const std::string &folder = "") {
    Tree tree;
    ReadVaultFolder(folder, tree);
    return tree;
}

// Word-like text: compresses well, as documents do.
std::string Compressible(size_t bytes) {
    static const char *words[] = {"vault ", "drive ", "folder ", "corvane ", "line ", "text "};
    std::string s;
    for (size_t i = 0; s.size() < bytes; ++i)
        s += words[(i * 7 + i / 5) % 6];
    // The loop stops at the first whole word that reaches the length, so the text is cut back to
    // exactly the bytes asked for, possibly in mid-word. The same length gives the same text each
    // time.
    s.resize(bytes);
    return s;
}

// A plain generator with a caller-chosen seed: the data barely compresses, yet each run gets the
// same bytes, so a failure can be repeated.
std::string Random(size_t bytes, unsigned seed) {
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23. The lowest bits of such a generator repeat after very few steps and
        // would make the data regular.
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

// Each test gets a temporary directory with three siblings, drive_ for the vault, pc_ for sources
// and out_ for saved files, and a new empty vault that is already open. Tests may therefore write
// to the vault at once, without logging in.
class Transfer : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/transfer-test-XXXXXX";
        // mkdtemp writes the chosen name over the X's, which is why tmpl is a writable array and
        // not a string constant.
        root_ = mkdtemp(tmpl);
        drive_ = root_ + "/drive";
        pc_ = root_ + "/pc";
        out_ = root_ + "/out";
        for (const std::string &d : {drive_, pc_, out_})
            fsys::create_directory(d);
        SessionSetDrive(drive_);
        // The drive is still empty, so mounting must report that there is no vault before one is
        // made on it.
        ASSERT_EQ(fs_mount(drive_.c_str()), ENOENT);
        ASSERT_EQ(fs_mkfs(kPassword, "hint"), 0);
        g_hooks = HostHooks();
    }
    void TearDown() override {
        // The real host calls come back first, so that unmounting does not run through a hook a
        // test left in place.
        os_host = os_host_posix;
        fs_umount();
        fsys::remove_all(root_);
    }
    std::string Pc(const std::string &rel) const { return pc_ + "/" + rel; }
    // Replaces only open and read. The calls behave as usual until g_hooks names a file, apart
    // from logging what is opened.
    void HookHost() {
        os_host.open = HookedOpen;
        os_host.read = HookedRead;
    }

    std::string root_, drive_, pc_, out_;
    FakeDrives drives_;
};

} // namespace

TEST_F(Transfer, AddsATreeIntoTheVaultAndReportsEachPercentOnce) {
    const Tree tree = {
        {"top/", ""},
        {"top/a.txt", "alpha"},
        {"top/empty", ""},
        {"top/docs/", ""},
        {"top/docs/b.bin", Random(5 << 20, 1)}, // three pieces of 2 MiB
        {"top/docs/deep/", ""},
        {"top/docs/deep/c.txt", Compressible(70000)},
        {"top/none/", ""},
    };
    WriteComputerTree(pc_, tree);
    auto job = MakeAddJob({Pc("top")}, "");
    ScriptedReport report;
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("add");
    EXPECT_EQ(report.finished, 1);
    EXPECT_EQ(outcome.result, StepResult::Done);
    // Whole trees are compared, so the empty file and the empty folder must arrive as well and
    // nothing extra may be there.
    EXPECT_EQ(ReadVaultTree(), tree);
    ASSERT_FALSE(report.percents.empty());
    EXPECT_EQ(report.percents.front(), 0);
    EXPECT_EQ(report.percents.back(), 100);
    for (size_t i = 1; i < report.percents.size(); ++i)
        EXPECT_LT(report.percents[i - 1], report.percents[i]) << "a percentage sent twice";
    // Each report names where the job is; one that repeats the percentage
    // names a new item.
    const JobProgress &last = report.reports.back();
    EXPECT_EQ(last.done, last.total);
    // The total counts file bytes only: 5242880 for b.bin, 5 for "alpha" and 70000 for c.txt. The
    // empty file and the folders add nothing.
    EXPECT_EQ(last.total, (5u << 20) + 5 + 70000);
    for (size_t i = 1; i < report.reports.size(); ++i) {
        const JobProgress &a = report.reports[i - 1], &b = report.reports[i];
        EXPECT_EQ(b.total, last.total);
        EXPECT_LE(a.done, b.done);
        if (a.Percent() == b.Percent())
            EXPECT_NE(a.current, b.current) << "report " << i << " tells nothing new";
        // The current name comes without a usable path, so it is looked up in each folder of the
        // tree that holds files. An empty name is allowed, as no item need be under way.
        EXPECT_TRUE(b.current.empty() || tree.count("top/" + b.current) ||
                    tree.count("top/docs/" + b.current) || tree.count("top/docs/deep/" + b.current))
            << b.current;
    }
    // Since empty names pass the check above, a job that never named an item would pass too; a
    // report from the middle must therefore have one.
    EXPECT_EQ(report.reports[report.reports.size() / 2].current.empty(), false);
    // The add asks the vault's drive, not the computer's.
    ASSERT_FALSE(drives_.kindAsked.empty());
    EXPECT_EQ(drives_.kindAsked.front(), drive_);
}

TEST_F(Transfer, ConflictAnswersDecideWhatIsReplaced) {
    // Both a.txt and b.txt exist already while c.txt is new, so each case shows what happens to
    // answered conflicts and to a file that needs no question.
    const Tree old = {{"docs/", ""}, {"docs/a.txt", "old a"}, {"docs/b.txt", "old b"}};
    const Tree added = {{"docs/a.txt", "new a"}, {"docs/b.txt", "new b"}, {"docs/c.txt", "new c"}};
    WriteComputerTree(pc_, added);
    const Tree allNew = {
        {"docs/", ""}, {"docs/a.txt", "new a"}, {"docs/b.txt", "new b"}, {"docs/c.txt", "new c"}};
    // One run: the questions with their answers, the vault's content afterwards, and whether the
    // job must end as failed. Each case starts from the tree "old".
    struct Case {
        const char *what;
        std::vector<Question> script;
        Tree expected;
        bool failed;
    } cases[] = {
        {"merge, replace each",
         {{"docs", true, kReplace}, {"a.txt", false, kReplace}, {"b.txt", false, kReplace}},
         allNew,
         false},
        {"merge, skip each",
         {{"docs", true, kReplace}, {"a.txt", false, kSkip}, {"b.txt", false, kSkip}},
         {{"docs/", ""}, {"docs/a.txt", "old a"}, {"docs/b.txt", "old b"}, {"docs/c.txt", "new c"}},
         false},
        {"replace, then cancel",
         {{"docs", true, kReplace}, {"a.txt", false, kReplace}, {"b.txt", false, kCancel}},
         {{"docs/", ""}, {"docs/a.txt", "new a"}, {"docs/b.txt", "old b"}},
         false},
        {"the question about a file closed with its title-bar button",
         {{"docs", true, kReplace}, {"a.txt", false, kClosed}},
         old,
         true},
        {"apply-to-all replace",
         {{"docs", true, kReplace}, {"a.txt", false, kReplace, true}},
         allNew,
         false},
        {"apply-to-all skip",
         {{"docs", true, kReplace}, {"a.txt", false, kSkip, true}},
         {{"docs/", ""}, {"docs/a.txt", "old a"}, {"docs/b.txt", "old b"}, {"docs/c.txt", "new c"}},
         false},
        {"apply-to-all on the folder's question", {{"docs", true, kReplace, true}}, allNew, false},
        {"the folder skipped", {{"docs", true, kSkip}}, old, false},
        {"keep both, each",
         {{"docs", true, kReplace}, {"a.txt", false, kKeepBoth}, {"b.txt", false, kSkip}},
         {{"docs/", ""},
          {"docs/a.txt", "old a"},
          {"docs/a(0).txt", "new a"},
          {"docs/b.txt", "old b"},
          {"docs/c.txt", "new c"}},
         false},
        {"keep both for all, the folder first",
         {{"docs", true, kKeepBoth, true}},
         {{"docs/", ""},
          {"docs/a.txt", "old a"},
          {"docs/b.txt", "old b"},
          {"docs(0)/", ""},
          {"docs(0)/a.txt", "new a"},
          {"docs(0)/b.txt", "new b"},
          {"docs(0)/c.txt", "new c"}},
         false},
        {"the question about the folder closed: merged",
         {{"docs", true, kClosed}, {"a.txt", false, kReplace}, {"b.txt", false, kReplace}},
         allNew,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left. Only one case makes "docs(0)", and in the first
        // round neither folder exists, so the results are ignored and the empty tree is asserted
        // instead.
        SideDeleteTree("docs", false);
        SideDeleteTree("docs(0)", false);
        ASSERT_EQ(ReadVaultTree(), Tree{});
        WriteVaultTree(old);
        auto job = MakeAddJob({Pc("docs")}, "");
        ScriptedReport report(c.script);
        JobOutcome outcome = RunTransferJob(*job, report, drives_);
        report.ExpectDone(c.what);
        EXPECT_EQ(report.failed, c.failed ? 1 : 0);
        EXPECT_EQ(outcome.failed, c.failed);
        if (c.failed) {
            // A closed question is reported as a failure of the file it was about. The "cancel"
            // case differs: it keeps a.txt replaced and ends without failure.
            EXPECT_EQ(outcome.result, StepResult::Closed);
            EXPECT_EQ(LastPathName(outcome.failure.path), "a.txt");
        }
        // Shows how far each job got. After the cancel at b.txt, for example, a.txt is new, b.txt
        // is old and c.txt was never added.
        EXPECT_EQ(ReadVaultTree(), c.expected);
    }
}

// KeepBoth takes the first free "name(n).ext", counting from 0; in the
// vault, names differing only in letter case are taken too.
TEST_F(Transfer, KeepBothTakesTheFirstFreeNumberedName) {
    // The old entries set the traps: "A(0).TXT" occupies a(0).txt in other letter case, README has
    // no extension, and the dot of .profile begins the name and does not start an extension.
    WriteVaultTree({{"a.txt", "old"},
                    {"A(0).TXT", "old"},
                    {"README", "old"},
                    {".profile", "old"},
                    {"Photos/", ""}});
    WriteComputerTree(
        pc_, {{"a.txt", "new"}, {"README", "new"}, {".profile", "new"}, {"Photos/x.txt", "new"}});
    auto add = MakeAddJob({Pc("a.txt"), Pc("README"), Pc(".profile"), Pc("Photos")}, "");
    // One answer covers all four sources, the folder included. Photos becomes Photos(0) as a
    // whole, so x.txt keeps its own name inside it.
    ScriptedReport report({{"a.txt", false, kKeepBoth, true}});
    EXPECT_FALSE(RunTransferJob(*add, report, drives_).failed);
    report.ExpectDone("add");
    EXPECT_EQ(ReadVaultTree(), (Tree{{"a.txt", "old"},
                                     {"A(0).TXT", "old"},
                                     {"a(1).txt", "new"},
                                     {"README", "old"},
                                     {"README(0)", "new"},
                                     {".profile", "old"},
                                     {".profile(0)", "new"},
                                     {"Photos/", ""},
                                     {"Photos(0)/", ""},
                                     {"Photos(0)/x.txt", "new"}}));

    // Saved beside a file of its name on the computer.
    WriteComputerTree(out_, {{"a.txt", "mine"}, {"a(0).txt", "mine too"}});
    // Here a(0).txt is taken on the computer, so the copy becomes a(1).txt. Its content is "old"
    // because the add above left the vault's a.txt alone.
    auto save = MakeSaveJob({"a.txt"}, out_);
    ScriptedReport saving({{"a.txt", false, kKeepBoth}});
    EXPECT_FALSE(RunTransferJob(*save, saving, drives_).failed);
    saving.ExpectDone("save");
    EXPECT_EQ(ReadComputerTree(out_),
              (Tree{{"a.txt", "mine"}, {"a(0).txt", "mine too"}, {"a(1).txt", "old"}}));
}

// A source that fails is put to the report: Stop ends the job as it always
// did; Skip and SkipAll leave it and go on, and every other source lands
// whole, also the small files that were moving on workers when it failed.
TEST_F(Transfer, AFailedSourceIsSkippedOrStopsTheJobAsTheReportAnswers) {
    Tree files;
    std::vector<std::string> sources;
    // Puts the failing items among the good ones: bad.txt follows s3.txt, and the folder with
    // worse.txt follows s20.txt. Small files are thus pending on both sides of each failure.
    for (int i = 0; i < 40; ++i) {
        std::string name = "s" + std::to_string(i) + ".txt";
        files[name] = "file " + std::to_string(i);
        sources.push_back(Pc(name));
        if (i == 3)
            sources.push_back(Pc("bad.txt"));
        if (i == 20)
            sources.push_back(Pc("dir"));
    }
    WriteComputerTree(pc_, files);
    WriteComputerTree(pc_, {{"bad.txt", "unreadable"}, {"dir/worse.txt", "unreadable"}});
    HookHost();
    // The files exist and can be listed; only opening them fails, so the error appears when the
    // copy starts and not while the sources are gathered.
    g_hooks.refusedOpens = {Pc("bad.txt"), Pc("dir/worse.txt")};
    const std::vector<std::string> bothBad = {"bad.txt", "worse.txt"};
    // "answers" is what the report replies, "asked" the names it must be asked about. SkipAll is
    // asked once only, though both files fail.
    struct Case {
        const char *what;
        std::vector<FailureChoice> answers;
        std::vector<std::string> asked;
        bool failed;
    } cases[] = {
        {"stop", {FailureChoice::Stop}, {"bad.txt"}, true},
        {"skip each", {FailureChoice::Skip}, bothBad, false},
        {"skip all at the first", {FailureChoice::SkipAll}, {"bad.txt"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds into a vault folder named after itself, so earlier results can't cause
        // conflicts and need no cleaning up.
        const std::string folder = c.what;
        ASSERT_EQ(SideMakeDir({folder, false}), 0);
        auto job = MakeAddJob(sources, folder);
        ScriptedReport report;
        report.failureAnswers = c.answers;
        JobOutcome outcome = RunTransferJob(*job, report, drives_);
        EXPECT_EQ(report.failures, c.asked);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(report.failed, c.failed ? 1 : 0);
        Tree vault = ReadVaultTree(folder);
        EXPECT_FALSE(vault.count(folder + "/bad.txt"));
        EXPECT_FALSE(vault.count(folder + "/dir/worse.txt"));
        if (c.failed) {
            EXPECT_EQ(LastPathName(outcome.failure.path), "bad.txt");
            // After Stop the test does not say which of the other files arrived, so only the
            // failing files are checked.
            continue;
        }
        // A missing file shows up as well: the lookup then gives an empty string, and none of
        // these files is empty.
        for (const auto &[name, content] : files)
            EXPECT_EQ(vault[folder + "/" + name], content) << name;
        std::vector<std::string> skipped;
        for (const TransferFailure &f : outcome.skipped)
            skipped.push_back(LastPathName(f.path));
        // Both files must be listed, in the order of the sources, even when SkipAll meant that no
        // question was asked about the second.
        EXPECT_EQ(skipped, bothBad);
    }
}

TEST_F(Transfer, ApplyToAllEndsWithItsJobAndTheRunnerRefusesASecondJob) {
    WriteComputerTree(pc_, {{"a.txt", "new a"}, {"b.txt", "new b"}});
    WriteVaultTree({{"a.txt", "old a"}, {"b.txt", "old b"}});
    JobRunner runner;

    // The first job holds in its first report until the second was refused.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Blocks the job's thread inside its first percentage report. That makes the job certain to be
    // running when the second is started, without relying on timing.
    class HeldReport : public ScriptedReport {
      public:
        HeldReport(std::vector<Question> s, std::function<void()> hold)
            : ScriptedReport(std::move(s)), hold_(std::move(hold)) {}
        void Percent(int p) override {
            // The list is still empty only at the first call, so the hold must come before the
            // base class adds to it.
            if (percents.empty())
                hold_();
            ScriptedReport::Percent(p);
        }

      private:
        std::function<void()> hold_;
    } first({{"a.txt", false, kSkip, true}}, [&] {
        std::unique_lock<std::mutex> lock(m);
        // Waiting on a flag guarded by the mutex, not on the signal alone, means a release that
        // comes before the wait begins is not missed.
        cv.wait(lock, [&] { return release; });
    });
    auto job1 = MakeAddJob({Pc("a.txt"), Pc("b.txt")}, "");
    ASSERT_EQ(runner.StartJob(job1, first, drives_), JobRunner::Start::Started);
    EXPECT_TRUE(runner.Busy());
    // Belongs to the job that must be turned away; it has to stay untouched, neither finished nor
    // failed.
    ScriptedReport idle;
    EXPECT_EQ(runner.StartJob(MakeAddJob({Pc("b.txt")}, ""), idle, drives_),
              JobRunner::Start::Busy);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    JobOutcome o1 = runner.Wait();
    EXPECT_FALSE(runner.Busy());
    first.ExpectDone("first job");
    // Both files were skipped by the one answer, so the job as a whole counts as skipped, not
    // done.
    EXPECT_EQ(o1.result, StepResult::Skipped);
    EXPECT_EQ(idle.finished + idle.failed, 0) << "the refused job ran";

    // The next job asks again.
    ScriptedReport second({{"a.txt", false, kReplace}, {"b.txt", false, kReplace}});
    ASSERT_EQ(runner.StartJob(MakeAddJob({Pc("a.txt"), Pc("b.txt")}, ""), second, drives_),
              JobRunner::Start::Started);
    runner.Wait();
    second.ExpectDone("second job");
    EXPECT_EQ(ReadVaultTree(), (Tree{{"a.txt", "new a"}, {"b.txt", "new b"}}));
}

TEST_F(Transfer, CancelHalfWayThroughALargeFileKeepsWhatWasFinished) {
    // The neighbours are 5 and 4 bytes long against 32 MiB, so the 50 % mark falls inside 2.big,
    // after 1.txt has finished and before 3.txt begins.
    const std::string big = Compressible(32 << 20);
    const Tree vaultBefore = {{"src/", ""},
                              {"src/1.txt", "first"},
                              {"src/2.big", big},
                              {"src/3.txt", "last"},
                              {"dst/", ""}};
    // The job is made by a function, because its sources must exist again first: every round
    // rebuilds the vault folders and the output folder.
    struct Case {
        const char *what;
        // Run only after the round's files are in place. The expected trees share one rule: 1.txt
        // is complete at the destination, 2.big leaves nothing partial and 3.txt is untouched. For
        // the move, 2.big and 3.txt also stay in src.
        std::function<TransferJobPtr()> job;
        std::function<Tree()> read;
        Tree expected;
    } cases[] = {
        {"add from the computer",
         [&] {
             return MakeAddJob({Pc("1.txt"), Pc("2.big"), Pc("3.txt")}, "dst");
         },
         [] { return ReadVaultTree("dst"); }, Tree{{"dst/1.txt", "first"}}},
        {"move within the vault",
         [&] {
             return MakeMoveJob({"src/1.txt", "src/2.big", "src/3.txt"}, "dst");
         },
         [] { return ReadVaultTree(); },
         Tree{{"src/", ""},
              {"src/2.big", big},
              {"src/3.txt", "last"},
              {"dst/", ""},
              {"dst/1.txt", "first"}}},
        {"save over an older copy on the computer",
         [&] {
             return MakeSaveJob({"src/1.txt", "src/2.big", "src/3.txt"}, out_);
         },
         [&] { return ReadComputerTree(out_); },
         Tree{{"1.txt", "first"}, {"2.big", "the older copy"}}},
    };
    WriteComputerTree(pc_, {{"1.txt", "first"}, {"2.big", big}, {"3.txt", "last"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SideDeleteTree("src", false);
        SideDeleteTree("dst", false);
        WriteVaultTree(vaultBefore);
        fsys::remove_all(out_);
        // Also brings the removed output folder back, as the file's parent. The old 2.big must
        // survive the cancelled save, so the new copy may not take its place before it is whole.
        WriteComputerTree(out_, {{"2.big", "the older copy"}});
        auto job = c.job();
        std::vector<Question> script;
        // Only the save finds a 2.big at its destination; both other jobs write into an empty dst
        // and must ask nothing.
        if (job->destinationOnComputer)
            script.push_back({"2.big", false, kReplace});
        ScriptedReport report(script, job.get(), 50);
        JobOutcome outcome = RunTransferJob(*job, report, drives_);
        report.ExpectDone(c.what);
        EXPECT_EQ(report.finished, 1);
        EXPECT_TRUE(outcome.cancelled);
        // The cancel is set inside the report of 50, so a higher value here would mean that the
        // copy went on after the request.
        EXPECT_EQ(report.percents.back(), 50) << "cancelled later than asked";
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(Transfer, DiskFullStopsTheJobAndAFailedSpaceQueryFailsIt) {
    const std::string data = Random(100000, 2);
    WriteComputerTree(pc_, {{"a.bin", data}, {"b.txt", "after"}});
    // a.bin needs 100000 bytes. With 99999 free the job stops, and b.txt is not tried although its
    // 5 bytes would fit; with exactly 100000 both pass, because the fake's free space stays the
    // same.
    struct Case {
        const char *what;
        uint64_t free;
        bool failSpace;
        Tree expected;
        bool diskFull, failed;
    } cases[] = {
        {"one byte short", data.size() - 1, false, {}, true, false},
        {"exactly enough", data.size(), false, {{"a.bin", data}, {"b.txt", "after"}}, false, false},
        {"the drive cannot be asked", 1u << 30, true, {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the "exactly enough" case stores these files; in the other rounds they are absent,
        // so the results are ignored.
        fs_unlink("a.bin");
        fs_unlink("b.txt");
        drives_.free = c.free;
        drives_.failSpace = c.failSpace;
        auto job = MakeAddJob({Pc("a.bin"), Pc("b.txt")}, "");
        ScriptedReport report({}, job.get());
        JobOutcome outcome = RunTransferJob(*job, report, drives_);
        report.ExpectDone(c.what);
        // A full disk is told through DiskFull and the job still ends as finished. Failure is
        // reserved for the case where the space can't be found out.
        EXPECT_EQ(report.diskFull.size(), c.diskFull ? 1u : 0u);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(report.failed, c.failed ? 1 : 0);
        if (c.failed) {
            EXPECT_EQ(outcome.failure.error, EIO);
        }
        EXPECT_EQ(ReadVaultTree(), c.expected);
    }
}

TEST_F(Transfer, AFatDestinationRefusesOnlyFilesOver4GiB) {
    // Sparse files: 2^32 + 1 bytes is refused with the rest going on; 2^32
    // passes (its copy starts; the job is cancelled at 1 % to keep it short).
    const uint64_t fourGiB = uint64_t{1} << 32;
    WriteComputerTree(pc_, {{"small.txt", "small"}});
    for (auto [name, size] :
         {std::pair{"over.bin", fourGiB + 1}, std::pair{"exact.bin", fourGiB}}) {
        std::ofstream(Pc(name)).close();
        // Sets the length without writing data, so the files of 4 GiB take hardly any room where
        // the file system supports holes.
        ASSERT_EQ(truncate(Pc(name).c_str(), static_cast<off_t>(size)), 0) << name;
    }
    drives_.kind = kVolumeFat;
    // The order matters: small.txt after the refused file shows that the job goes on, and
    // exact.bin comes last so that the cancel finds small.txt already stored.
    auto job = MakeAddJob({Pc("over.bin"), Pc("small.txt"), Pc("exact.bin")}, "");
    ScriptedReport report({}, job.get(), 1);
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("fat");
    EXPECT_EQ(report.tooLarge, std::vector<std::string>{Pc("over.bin")});
    EXPECT_EQ(outcome.tooLarge, std::vector<std::string>{Pc("over.bin")});
    EXPECT_TRUE(outcome.cancelled);
    // Reaching 1 % takes about 43 MB, which small.txt can't supply, so exact.bin must have been
    // accepted and partly read.
    EXPECT_EQ(report.percents.back(), 1) << "the 4 GiB file was not copied";
    // The cancelled exact.bin leaves no entry, and neither does the refused file.
    EXPECT_EQ(ReadVaultTree(), (Tree{{"small.txt", "small"}}));
}

TEST_F(Transfer, SavingAsksTheComputerDestinationForItsFileSystem) {
    WriteVaultTree({{"a.txt", "alpha"}});
    drives_.kind = kVolumeFat;
    auto job = MakeSaveJob({"a.txt"}, out_);
    ScriptedReport report;
    RunTransferJob(*job, report, drives_);
    report.ExpectDone("save");
    // Exact lists, not just first entries: the destination is asked once for each and the vault's
    // drive not at all.
    EXPECT_EQ(drives_.kindAsked, std::vector<std::string>{out_});
    EXPECT_EQ(drives_.spaceAsked, std::vector<std::string>{out_});
    EXPECT_EQ(ReadComputerTree(out_), (Tree{{"a.txt", "alpha"}}));
    struct stat st;
    ASSERT_EQ(stat((out_ + "/a.txt").c_str(), &st), 0);
    // Masked to the permission bits, so the check fails if group or others may do anything with
    // the saved file.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a decrypted file is for its owner only";
}

TEST_F(Transfer, AReadFailingHalfWayFailsTheJobAndLeavesLaterSourcesAlone) {
    WriteComputerTree(pc_, {{"a.txt", "first"}, {"b.bin", Random(8 << 20, 3)}, {"c.txt", "last"}});
    HookHost();
    g_hooks.watched = Pc("b.bin");
    // Reads count from 0 and carry 2 MiB each, so reads 0 and 1 succeed and the third fails.
    g_hooks.failReadAt = 2; // after 4 MiB of 8
    auto job = MakeAddJob({Pc("a.txt"), Pc("b.bin"), Pc("c.txt")}, "");
    ScriptedReport report;
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("read failure");
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(outcome.failure.path, Pc("b.bin"));
    EXPECT_EQ(outcome.failure.error, EIO);
    EXPECT_EQ(ReadVaultTree(), (Tree{{"a.txt", "first"}})) << "a partial entry, or a later source";
    // Stronger than finding c.txt missing in the vault: after the failure the engine must not even
    // have opened it.
    EXPECT_EQ(std::count(g_hooks.opened.begin(), g_hooks.opened.end(), Pc("c.txt")), 0);
}

TEST_F(Transfer, ASourceThatChangesSizeDuringAMoveIsKept) {
    const std::string data = Random(6 << 20, 4);
    // Each case alters the file from inside its first read. sizeAfter is the changed length: 3 MiB
    // after the cut, or 6 MiB plus the 4 bytes of "more".
    struct Case {
        const char *what;
        std::function<void(const std::string &)> change;
        uint64_t sizeAfter;
    } cases[] = {
        {"shrinks", [](const std::string &p) { ASSERT_EQ(truncate(p.c_str(), 3 << 20), 0); },
         3u << 20},
        {"grows", [](const std::string &p) { std::ofstream(p, std::ios::app) << "more"; },
         (6u << 20) + 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the full 6 MiB again, because the previous case left a file of another length.
        WriteComputerTree(pc_, {{"f.bin", data}});
        HookHost();
        // Clears the read counter; otherwise the first read of the second case would not count as
        // read 0 and the change would never happen.
        g_hooks = HostHooks();
        g_hooks.watched = Pc("f.bin");
        g_hooks.afterFirstRead = [&] { c.change(Pc("f.bin")); };
        // A cut of files pasted from the desktop: computer to vault, moving.
        auto job = MakeAddJob({Pc("f.bin")}, "");
        job->mode = kModeMove;
        ScriptedReport report;
        JobOutcome outcome = RunTransferJob(*job, report, drives_);
        // Back to the real calls before the checks, so that reading the vault is not hooked.
        os_host = os_host_posix;
        report.ExpectDone(c.what);
        EXPECT_EQ(report.failed, 1);
        EXPECT_EQ(outcome.failure.path, Pc("f.bin"));
        // A move may delete its source only after a faithful copy. The file must still be there
        // with its changed length, and the vault must hold no partial entry.
        EXPECT_EQ(fsys::file_size(Pc("f.bin")), c.sizeAfter) << "the source was not kept";
        EXPECT_EQ(ReadVaultTree(), Tree{});
    }
}

TEST_F(Transfer, AMoveKeepsItsSourceWhenTheVaultCannotStoreTheCopy) {
    WriteComputerTree(pc_, {{"f.txt", "keep me"}});
    auto job = MakeAddJob({Pc("f.txt")}, "");
    job->mode = kModeMove;
    ScriptedReport report;
    // Declared outside the block because the fault injector has to be gone before the vault is
    // read back, while the outcome is needed there.
    JobOutcome outcome;
    {
        // Every rename of the core fails: the file cannot be published.
        test::fault_injector faults(test::CALL_RENAME, 0, EIO, true);
        outcome = RunTransferJob(*job, report, drives_);
        // Makes sure a rename really was refused, so that the failure below isn't due to something
        // else.
        EXPECT_TRUE(faults.fired());
    }
    report.ExpectDone("store fails");
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(outcome.failure.why, "could not be stored in the vault");
    EXPECT_TRUE(fsys::exists(Pc("f.txt")));
    EXPECT_EQ(ReadVaultTree(), Tree{});
}

TEST_F(Transfer, AMoveRemovesEmptiedFoldersAndKeepsOneWhoseChildWasSkipped) {
    WriteVaultTree({{"src/", ""},
                    {"src/a.txt", "a"},
                    {"src/x.txt", "source x"},
                    {"src/sub/", ""},
                    {"src/sub/deep/", ""},
                    {"src/sub/deep/d.txt", "d"},
                    {"dst/", ""},
                    {"dst/src/", ""},
                    {"dst/src/x.txt", "kept x"}});
    auto job = MakeMoveJob({"src"}, "dst");
    // Replace on the folder merges src into dst/src; Skip on x.txt leaves that one file behind.
    ScriptedReport report({{"src", true, kReplace}, {"x.txt", false, kSkip}});
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("move");
    EXPECT_EQ(report.finished, 1) << outcome.failure.why;
    // src stays because x.txt is still in it, while sub and sub/deep are gone from it: folders are
    // judged one by one, from the inside out.
    EXPECT_EQ(ReadVaultTree(), (Tree{{"src/", ""},
                                     {"src/x.txt", "source x"},
                                     {"dst/", ""},
                                     {"dst/src/", ""},
                                     {"dst/src/a.txt", "a"},
                                     {"dst/src/x.txt", "kept x"},
                                     {"dst/src/sub/", ""},
                                     {"dst/src/sub/deep/", ""},
                                     {"dst/src/sub/deep/d.txt", "d"}}));
}

TEST_F(Transfer, ItemsOntoThemselvesAndFoldersIntoThemselvesAreRefused) {
    const Tree before = {
        {"Docs/", ""}, {"Docs/a.txt", "a"}, {"Docs/sub/", ""}, {"Doc/", ""}, {"Doc/z.txt", "z"}};
    WriteVaultTree(before);
    // Vault paths are compared without regard to letter case. A file in its own folder is told
    // apart by mode, SameCopyPath or SameCutPath, while a folder put into itself gives IntoItself
    // in either mode.
    struct Case {
        const char *what;
        std::vector<std::string> sources;
        std::string folder;
        TransferMode mode;
        Refusal expected;
    } cases[] = {
        {"a file copied into its own folder",
         {"Docs/a.txt"},
         "Docs",
         kModeCopy,
         Refusal::SameCopyPath},
        {"the same in other letter case", {"docs/A.TXT"}, "DOCS", kModeCopy, Refusal::SameCopyPath},
        {"a file moved into its own folder",
         {"Docs/a.txt"},
         "docs",
         kModeMove,
         Refusal::SameCutPath},
        {"a folder moved where it is", {"Docs"}, "", kModeMove, Refusal::SameCutPath},
        {"a folder into itself", {"Docs"}, "Docs", kModeMove, Refusal::IntoItself},
        {"a folder below itself, other case", {"Docs"}, "DOCS/Sub", kModeMove, Refusal::IntoItself},
        {"a folder into itself, copying", {"Docs"}, "docs/sub", kModeCopy, Refusal::IntoItself},
        {"a name that begins another is not above it", {"Doc"}, "Docs", kModeMove, Refusal::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto job = MakeMoveJob(c.sources, c.folder);
        // MakeMoveJob serves both modes; the copy cases only change the mode afterwards.
        job->mode = c.mode;
        EXPECT_EQ(CheckJobPaths(*job), c.expected);
        // "Doc" into "Docs" checks that whole path components are compared and not mere
        // beginnings. The job is not run, so the vault stays as the other cases expect it.
        if (c.expected == Refusal::None)
            continue;
        ScriptedReport report;
        JobOutcome outcome = RunTransferJob(*job, report, drives_);
        EXPECT_EQ(report.refused, std::vector<Refusal>{c.expected});
        EXPECT_EQ(outcome.refused, c.expected);
        // The starting report of 0 is allowed; anything beyond it would mean that work began
        // before the refusal.
        EXPECT_EQ(report.percents, std::vector<int>{0}) << "data moved";
        EXPECT_EQ(ReadVaultTree(), before);
        JobRunner runner;
        ScriptedReport early;
        // The runner makes the same check before starting, so the refusal reaches the report at
        // once and there is no job to wait for.
        EXPECT_EQ(runner.StartJob(job, early, drives_), JobRunner::Start::Refused);
        EXPECT_EQ(early.refused, std::vector<Refusal>{c.expected});
    }
    // Computer folders compare with their letter case: "A" is not "a".
    fsys::create_directories(Pc("A/b"));
    fsys::create_directories(Pc("a"));
    TransferJob job;
    job.sources = {Pc("A")};
    job.destinationFolder = Pc("A/b");
    job.destinationOnComputer = true;
    EXPECT_EQ(CheckJobPaths(job), Refusal::IntoItself);
    job.destinationFolder = Pc("a");
    EXPECT_EQ(CheckJobPaths(job), Refusal::None);
}

TEST_F(Transfer, SavingLeavesOutHostileVaultNamesAndWritesNothingOutside) {
    WriteVaultTree({{"docs/", ""}, {"docs/a.txt", "a"}, {"docs/b.txt", "b"}});
    // The raw entries are written to the drive behind the core's back, so the vault is closed
    // first, then mounted and logged into again to read them.
    ASSERT_EQ(fs_umount(), 0);
    add_raw_entries(drive_, kPassword,
                    {
                        {"docs", "..", true, "docs"},
                        {"docs", "../escape.txt", false, "docs/a.txt"},
                        {"docs", "back\\slash", false, "docs/a.txt"},
                        {"docs", "B.TXT", false, "docs/a.txt"}, // a twin of b.txt
                        {"docs", "loop", true, "docs"},         // leads back to docs
                        {"", "..", true, "docs"},
                    });
    ASSERT_EQ(fs_mount(drive_.c_str()), 0);
    ASSERT_GE(fs_login(kPassword), 0);

    // ".." is also given as a source itself, so names have to be checked at the top level as well
    // as inside folders.
    auto job = MakeSaveJob({"docs", ".."}, out_);
    ScriptedReport report;
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("hostile save");
    EXPECT_EQ(report.finished, 1) << outcome.failure.path << ": " << outcome.failure.why;
    // b.txt is missing although its own name is harmless: it and B.TXT differ only in case, and
    // both twins are left out.
    EXPECT_EQ(ReadComputerTree(out_), (Tree{{"docs/", ""}, {"docs/a.txt", "a"}}));
    std::vector<std::string> left;
    for (const LeftOutItem &l : outcome.leftOut)
        left.push_back(l.path);
    // Sorted because only the set of left-out items matters here. The sort is by byte, which puts
    // B.TXT before b.txt.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"..", "docs/..", "docs/../escape.txt", "docs/B.TXT",
                                              "docs/b.txt", "docs/back\\slash", "docs/loop"}));
    std::vector<std::string> top;
    // A ".." followed from out_ would end up in root_, so anything beside the three known folders
    // was written outside the destination.
    for (const auto &e : fsys::directory_iterator(root_))
        top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"drive", "out", "pc"})) << "written outside";
}

TEST_F(Transfer, AddingLeavesOutFifosUnopenedAndDoesNotFollowFolderLinks) {
    WriteComputerTree(pc_, {{"t/a.txt", "a"}});
    WriteComputerTree(root_ + "/elsewhere", {{"secret.txt", "not to be added"}});
    // Opening a FIFO for reading normally blocks until a writer appears, so an engine that opened
    // this one could hang.
    ASSERT_EQ(mkfifo(Pc("t/pipe").c_str(), 0600), 0);
    fsys::create_directory_symlink(root_ + "/elsewhere", Pc("t/folder-link"));
    // A link to a file is followed, unlike one to a folder: the vault gets an ordinary file with
    // the target's content.
    fsys::create_symlink(Pc("t/a.txt"), Pc("t/file-link"));
    HookHost();
    auto job = MakeAddJob({Pc("t")}, "");
    ScriptedReport report;
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("special files");
    EXPECT_EQ(report.finished, 1);
    EXPECT_EQ(ReadVaultTree(), (Tree{{"t/", ""}, {"t/a.txt", "a"}, {"t/file-link", "a"}}));
    // Checked by position, so the order of the report is fixed too: folder-link before pipe.
    ASSERT_EQ(outcome.leftOut.size(), 2u);
    EXPECT_EQ(outcome.leftOut[0].path, Pc("t/folder-link"));
    EXPECT_NE(outcome.leftOut[0].why.find("not followed"), std::string::npos);
    EXPECT_EQ(outcome.leftOut[1].path, Pc("t/pipe"));
    EXPECT_NE(outcome.leftOut[1].why.find("FIFO"), std::string::npos);
    EXPECT_EQ(std::count(g_hooks.opened.begin(), g_hooks.opened.end(), Pc("t/pipe")), 0)
        << "the FIFO was opened";
}

// Into the vault, what it cannot hold as it is stays out, each named, and
// nothing is renamed: names with '\\' or '?', names that are not UTF-8, and
// the vault's own folder (adding the whole drive). Between computer
// folders the same names are copied as they are.
TEST_F(Transfer, AddingLeavesOutWhatTheVaultCannotHoldAndNeverRenames) {
    // 0xE9 is a Latin-1 letter. In UTF-8 it would have to be followed by continuation bytes, and
    // the dot is not one, so the name is invalid.
    const std::string notUtf8 = std::string("caf") + char(0xE9) + ".txt";
    // slash.txt is there to expose a backslash taken as a separator or dropped, as either could
    // make the two files meet.
    WriteComputerTree(pc_, {{"t/back\\slash.txt", "backslash"},
                            {"t/slash.txt", "the real one"},
                            {"t/q?mark.txt", "question"},
                            {"t/" + notUtf8, "latin-1"},
                            {"t/plain.txt", "plain"}});
    WriteComputerTree(drive_, {{"on-drive.txt", "beside the vault"}});
    // The second source is the whole drive, which holds an ordinary file and the vault's own
    // folder; the first must go in and the second stay out.
    auto job = MakeAddJob({Pc("t"), drive_}, "");
    ScriptedReport report;
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    EXPECT_EQ(ReadVaultTree(), (Tree{{"t/", ""},
                                     {"t/slash.txt", "the real one"},
                                     {"t/plain.txt", "plain"},
                                     {"drive/", ""},
                                     {"drive/on-drive.txt", "beside the vault"}}));
    std::map<std::string, std::string> leftOut;
    for (const LeftOutItem &l : outcome.leftOut)
        leftOut[l.path] = l.why;
    const std::map<std::string, std::string> expected = {
        {Pc("t/back\\slash.txt"), "a name with '\\'"},
        {Pc("t/q?mark.txt"), "a name with '?'"},
        {Pc("t/" + notUtf8), "not UTF-8"},
        {drive_ + "/.CorvaneVaultline", "the vault's own folder"},
    };
    // Equal sizes together with the lookups below mean that exactly these items were left out.
    ASSERT_EQ(leftOut.size(), expected.size());
    for (const auto &[path, why] : expected) {
        ASSERT_EQ(leftOut.count(path), 1u) << path;
        EXPECT_NE(leftOut[path].find(why), std::string::npos) << path << ": " << leftOut[path];
    }

    // The two flags say that source and destination are both on the computer, so the vault's
    // naming rules must not apply.
    auto copy = MakeTransferJob({Pc("t")}, true, out_, true, kModeCopy);
    ScriptedReport copyReport;
    EXPECT_EQ(RunTransferJob(*copy, copyReport, drives_).result, StepResult::Done);
    EXPECT_EQ(ReadComputerTree(out_ + "/t"), ReadComputerTree(Pc("t")));
}

// A file over 512 MiB is stored in parts, hidden entries beside it. Every
// folder job sees one entry per file: a copy and a save carry it whole, a
// delete removes it, and the vault stays sound.
TEST_F(Transfer, FolderJobsCarryAFileStoredInParts) {
    // 512 MiB plus 4096 bytes, 536875008 in all: just enough to go over the limit for a single
    // entry.
    const uint64_t size = (uint64_t{512} << 20) + 4096;
    ASSERT_EQ(fs_mkdir("big"), 0);
    ASSERT_EQ(fs_mkdir("other"), 0);
    WriteVaultTree({{"big/small.txt", "small"}});
    int fd = fs_open("big/huge.bin", FS_MODE_WRITE, size);
    ASSERT_GE(fd, 0);
    const std::string piece(1 << 20, 'z');
    // Writes 512 pieces of 1 MiB and then one of 4096 bytes; the minimum keeps the last write from
    // passing the announced size.
    for (uint64_t left = size; left > 0;) {
        int n = static_cast<int>(std::min<uint64_t>(left, piece.size()));
        ASSERT_EQ(fs_write(fd, piece.data(), n), n);
        left -= static_cast<uint64_t>(n);
    }
    ASSERT_EQ(fs_close(fd), 0);
    // Asks for the size through an open file, so it gives the length of the whole file and not of
    // one stored part.
    auto vaultSize = [](const char *path) {
        uint64_t st[2] = {};
        int f = fs_open(path, FS_MODE_READ, 0);
        EXPECT_GE(f, 0) << path;
        EXPECT_EQ(fs_fstat(f, st), 0);
        fs_close(f);
        return st[0];
    };
    // Runs the core's own check and returns how many damaged or missing items it named, or -1 if
    // the check itself failed. Other kinds of problem are ignored.
    auto serious = [] {
        fs_check_callbacks cb{};
        cb.problem = [](void *ctx, int kind, const char *item, const char *detail) {
            if (kind == FS_CHECK_DAMAGED || kind == FS_CHECK_MISSING) {
                ++*static_cast<int *>(ctx);
                ADD_FAILURE() << item << ": " << detail;
            }
        };
        int n = 0;
        // The callback is a plain function pointer and can't capture n, so the counter travels
        // through ctx.
        cb.ctx = &n;
        return fs_check(0, &cb) < 0 ? -1 : n;
    };

    ScriptedReport copyReport;
    // The job is a temporary, which is fine here because it lives until RunTransferJob has
    // returned.
    JobOutcome copied = RunTransferJob(*MakeTransferJob({"big"}, false, "other", false, kModeCopy),
                                       copyReport, drives_);
    EXPECT_EQ(copied.result, StepResult::Done);
    EXPECT_TRUE(copied.leftOut.empty());
    EXPECT_EQ(vaultSize("other/big/huge.bin"), size);
    EXPECT_EQ(serious(), 0);

    ASSERT_EQ(fs_mkdir("moved"), 0);
    ScriptedReport moveReport;
    JobOutcome moved = RunTransferJob(*MakeMoveJob({"big"}, "moved"), moveReport, drives_);
    EXPECT_EQ(moved.result, StepResult::Done);
    EXPECT_EQ(vaultSize("moved/big/huge.bin"), size);

    ScriptedReport saveReport;
    // Saves the copy, not the original, so this also shows that the copied parts can be read back
    // in full.
    JobOutcome saved = RunTransferJob(*MakeSaveJob({"other/big"}, out_), saveReport, drives_);
    EXPECT_EQ(saved.result, StepResult::Done);
    EXPECT_EQ(fsys::file_size(out_ + "/big/huge.bin"), size);
    EXPECT_EQ(ReadComputerTree(out_ + "/big").at("small.txt"), "small");
    fsys::remove_all(out_ + "/big");

    ScriptedReport deleteReport;
    JobOutcome deleted =
        RunTransferJob(*MakeDeleteJob({"other/big", "moved/big"}, false), deleteReport, drives_);
    EXPECT_EQ(deleted.result, StepResult::Done);
    // "big" itself is missing because the move emptied it. The parents of the two deleted folders
    // stay.
    EXPECT_EQ(ReadVaultTree(), (Tree{{"other/", ""}, {"moved/", ""}}));
    EXPECT_EQ(serious(), 0);
}

TEST_F(Transfer, DeletingAComputerFolderRemovesLinksNotWhatTheyPointTo) {
    WriteComputerTree(pc_, {{"t/a.txt", "a"}, {"t/sub/b.txt", "b"}});
    WriteComputerTree(root_ + "/elsewhere", {{"keep.txt", "keep"}});
    // The link sits one level down, so the delete meets it while walking the tree and not as a
    // source of its own.
    fsys::create_directory_symlink(root_ + "/elsewhere", Pc("t/sub/link"));
    ASSERT_EQ(mkfifo(Pc("t/pipe").c_str(), 0600), 0);
    auto job = MakeDeleteJob({Pc("t")}, true);
    ScriptedReport report;
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("delete");
    EXPECT_EQ(report.finished, 1) << outcome.failure.why;
    EXPECT_FALSE(fsys::exists(Pc("t")));
    // The link had to go for the folder above it to be removed; the file behind it proves that it
    // was unlinked and not entered.
    EXPECT_TRUE(fsys::exists(root_ + "/elsewhere/keep.txt"));
}

// ---- many small files: moved by several workers at once --------------------

namespace {

// Builds top/dN/fM.txt with sizes growing by 37 bytes. The number at the end makes each content
// unique: d1/f5.txt has 1185 bytes of text followed by "1005". Two files swapped by workers would
// therefore be noticed.
Tree SmallFiles(const std::string &top, int folders, int perFolder) {
    Tree tree = {{top + "/", ""}};
    for (int d = 0; d < folders; ++d) {
        std::string folder = top + "/d" + std::to_string(d);
        tree[folder + "/"] = "";
        for (int f = 0; f < perFolder; ++f)
            tree[folder + "/f" + std::to_string(f) + ".txt"] =
                Compressible(1000 + 37 * static_cast<size_t>(f)) + std::to_string(d * 1000 + f);
    }
    return tree;
}

// The first reads of an added tree's files hold until two are inside at
// once: an engine moving one file at a time never gets there (the wait is
// bounded only so that it fails rather than hangs).
struct Overlap {
    std::mutex m;
    std::condition_variable cv;
    // "inside" counts the reads waiting now, "gated" those ever held, at most two, after which
    // reads pass freely.
    int inside = 0, gated = 0;
    // Set once two reads were held together and not cleared by the reads, so the first reader
    // still sees it however late it wakes.
    bool together = false;
} g_overlap;

// The first read waits, which releases the lock; the second enters, makes inside 2, sets together
// and wakes the first. If no second read comes, the wait ends after 10 seconds and together stays
// false, which the test then reports.
ssize_t OverlappingRead(int fd, void *buf, size_t n) {
    {
        std::unique_lock<std::mutex> lock(g_overlap.m);
        if (g_overlap.gated < 2) {
            ++g_overlap.gated;
            if (++g_overlap.inside == 2)
                g_overlap.together = true;
            g_overlap.cv.notify_all();
            g_overlap.cv.wait_for(lock, std::chrono::seconds(10),
                                  [] { return g_overlap.together; });
            --g_overlap.inside;
        }
    }
    // Done after the lock is released, so the gate itself doesn't force the reads into single
    // file.
    return os_host_posix.read(fd, buf, n);
}

} // namespace

TEST_F(Transfer, ATreeOfSmallFilesMovesOnSeveralThreadsAndReportsEachPercentOnce) {
    const Tree tree = SmallFiles("tree", 3, 60);
    WriteComputerTree(pc_, tree);
    os_host.read = OverlappingRead;
    auto add = MakeAddJob({Pc("tree")}, "");
    ScriptedReport added;
    JobOutcome outcome = RunTransferJob(*add, added, drives_);
    // The save below runs with the real calls; only the add is used to show overlapping reads.
    os_host = os_host_posix;
    added.ExpectDone("add");
    EXPECT_EQ(added.finished, 1) << outcome.failure.path << ": " << outcome.failure.why;
    EXPECT_TRUE(g_overlap.together) << "the files were read one at a time";
    EXPECT_EQ(ReadVaultTree(), tree);

    auto save = MakeSaveJob({"tree"}, out_);
    ScriptedReport saved;
    outcome = RunTransferJob(*save, saved, drives_);
    saved.ExpectDone("save");
    EXPECT_EQ(saved.finished, 1) << outcome.failure.path << ": " << outcome.failure.why;
    EXPECT_EQ(ReadComputerTree(out_), tree);
    for (const ScriptedReport *r : {&added, &saved}) {
        ASSERT_FALSE(r->percents.empty());
        EXPECT_EQ(r->percents.front(), 0);
        EXPECT_EQ(r->percents.back(), 100);
        for (size_t i = 1; i < r->percents.size(); ++i)
            EXPECT_LT(r->percents[i - 1], r->percents[i]) << "a percentage sent twice";
    }
    // The free space is asked once per destination folder, not per file.
    EXPECT_EQ(drives_.spaceAsked.size(), 1u + 3u)
        << "the vault's drive, then the three folders of files";
}

TEST_F(Transfer, ACancelAmongSmallFilesLeavesOnlyWholeFilesAndReportsNothingAfter) {
    const Tree tree = SmallFiles("tree", 2, 100);
    WriteComputerTree(pc_, tree);
    auto job = MakeAddJob({Pc("tree")}, "");
    ScriptedReport report({}, job.get(), 50);
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("cancel");
    EXPECT_TRUE(outcome.cancelled);
    ASSERT_GE(report.percents.size(), 2u);
    // Not exactly 50: with workers finishing side by side, the report that triggers the cancel may
    // already be higher. The one before it must be below 50, so nothing was reported afterwards.
    EXPECT_GE(report.percents.back(), 50);
    EXPECT_LT(report.percents[report.percents.size() - 2], 50) << "reported after the cancel";
    Tree stored = ReadVaultTree();
    size_t files = 0;
    for (const auto &[path, content] : stored) {
        ASSERT_EQ(tree.count(path), 1u) << path;
        // Which files were stored depends on the workers' timing, so the test asks only that each
        // stored one matches its source completely.
        EXPECT_EQ(content, tree.at(path)) << path << " is not whole";
        // Folder keys end in a slash and are not counted, so the bounds below are about the 200
        // files alone.
        files += path.back() == '/' ? 0 : 1;
    }
    EXPECT_GT(files, 0u);
    EXPECT_LT(files, 200u) << "the cancel stopped nothing";
}

// Names the vault takes for one another never move at once: the later one
// finds the earlier stored and is asked about, as when files went singly.
TEST_F(Transfer, NamesDifferingOnlyInCaseAreAskedAboutInTurn) {
    WriteComputerTree(pc_, {{"t/A.txt", "upper"}, {"t/a.txt", "lower"}, {"t/b.txt", "b"}});
    auto job = MakeAddJob({Pc("t")}, "");
    // The question is about a.txt, so A.txt must have been stored first. Skip then leaves "upper"
    // in place and only b.txt joins it.
    ScriptedReport report({{"a.txt", false, kSkip}});
    RunTransferJob(*job, report, drives_);
    report.ExpectDone("case twins");
    EXPECT_EQ(ReadVaultTree(), (Tree{{"t/", ""}, {"t/A.txt", "upper"}, {"t/b.txt", "b"}}));
}

// A folder the job made on its own thread takes the name from a file of the
// same name apart from case that comes after it, though the vault folder
// holding both was read before the folder was made.
TEST_F(Transfer, AFileNamedAsAFolderJustMadeIsAskedAbout) {
    WriteComputerTree(pc_, {{"t/A.txt", "a"}, {"t/B/x.txt", "x"}, {"t/b", "file b"}});
    auto job = MakeAddJob({Pc("t")}, "");
    // The question says it is not about a folder, though a folder, B, holds the name: the flag
    // describes the item being added. Skipping it leaves B and its content as they are.
    ScriptedReport report({{"b", false, kSkip}});
    JobOutcome outcome = RunTransferJob(*job, report, drives_);
    report.ExpectDone("a file after a folder of its name");
    EXPECT_FALSE(outcome.failed) << outcome.failure.path << ": " << outcome.failure.why;
    EXPECT_EQ(ReadVaultTree(),
              (Tree{{"t/", ""}, {"t/A.txt", "a"}, {"t/B/", ""}, {"t/B/x.txt", "x"}}));
}
