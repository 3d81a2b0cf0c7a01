// The disk file manager's calls on the vault tree, on copies of the
// fixture vaults and on vaults made hostile by the core's test tools: new
// folder, rename, remove, search, format, and loading a folder loop.
// Completions run at once, on the manager's queue.
#include <cstdlib>
#include <ctime>

#include "app/side.h"
#include "app/side_tree.h"
#include "fs/fs.h"
#include "fs/tests/hostile_vault.h"
#include "mac/core/disk_file_manager.h"
#include "mac/core/string_keys.h"
#include "test_support.h"

namespace fsys = std::filesystem;

namespace mac {
namespace {

using test::Tr;
using V = std::vector<std::string>;
using test::VaultNames;

constexpr const char *kBasicPassword = "correct horse";
constexpr const char *kQuirksPassword = "Another-Pass-2";

// Flattens a result to one line, so a single comparison covers success, both error fields and the
// text. With "6+1", "1" and a text it gives "fail 6+1 1 | text"; with an empty errorEare two
// spaces stand after "fail", as in the rename test's expected strings.
std::string Describe(const XXDiskResultObjct &r) {
    if (r.isSuccess())
        return "ok";
    return "fail " + r.errorEare() + " " + r.errorCodeText() + " | " + r.errorTips();
}

// Keeps the order of the list, so comparisons against it check the order as well as the names.
V Names(const std::vector<ProtectWrapperPtr> &list) {
    V out;
    for (const auto &w : list)
        out.push_back(w->fileName);
    return out;
}

// Each test gets a fresh manager and a fresh temporary folder. Tests drive the manager through
// Call and then look at last_ or lastValue_, or ask the vault itself through VaultNames and the
// app::Side functions.
class ManagerTree : public ::testing::Test {
  protected:
    void SetUp() override {
        test::UseLanguage("en");
        manager_.setMainPoster(RunInline);
    }
    void TearDown() override {
        // Going through Call waits for the logout to finish, so no work of the manager is pending
        // when the members are destroyed.
        Call([&](auto done) { manager_.logOutComplate(done); });
    }

    // A drive holding a copy of fixture, made hostile with entries.
    std::string Drive(const char *fixture, const char *password,
                      const std::vector<raw_entry> &entries = {}) {
        // The fixture's contents land directly in the temporary folder, which then plays the
        // drive. Tests change and even format this copy, so the fixture directory is never written
        // to.
        fsys::copy(std::string(VAULT_FIXTURE_DIR) + "/" + fixture, t_.path,
                   fsys::copy_options::recursive);
        // The extra entries are written before the manager opens the drive, and they need the
        // vault's password. An empty list leaves the copy as the fixture has it.
        if (!entries.empty())
            add_raw_entries(t_.path, password, entries);
        return t_.path;
    }
    // The three steps build on each other: open the drive, log in, read the tree into last_. An
    // ASSERT here returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // otherwise a test would go on with no tree loaded.
    void OpenAndLogIn(const char *fixture, const char *password,
                      const std::vector<raw_entry> &entries = {}) {
        std::string drive = Drive(fixture, password, entries);
        ASSERT_EQ(Call([&](auto done) { manager_.startManagerWithDiskPath(drive, done); }), "ok");
        ASSERT_EQ(Call([&](auto done) { manager_.loginWithPassword(password, done); }), "ok");
        ASSERT_EQ(Call([&](auto done) { manager_.acquireProtectFileWithComplate(done); }), "ok");
    }
    // Runs one call; last_ keeps what its completion got.
    template <class C> std::string Call(C call) {
        // Starts empty so that a call which never completes shows up as "no completion" and not as
        // an old or blank result.
        std::optional<std::string> got;
        call([&](const XXDiskResultObjct &r) {
            got = Describe(r);
            // The pointer form of any_cast gives null for another type, so a result without a tree
            // leaves last_ as the previous call set it. Checks on last_ after such a call
            // therefore see the older tree, while lastValue_ is replaced by each completion.
            if (const auto *tree = std::any_cast<VaultTreeCopy>(&r.successValue))
                last_ = *tree;
            lastValue_ = r.successValue;
        });
        // The completion writes to got, a local, by reference. Returning before the queue is idle
        // would lose the result and leave the lambda with a dangling reference.
        manager_.waitUntilIdle();
        return got.value_or("no completion");
    }
    // Looks in the tree handed over last, so a pointer found before another successful call may
    // belong to an older copy than the one found after it.
    ProtectWrapperPtr Find(const std::string &path, bool isDirectory) const {
        return findProtectWrapper(last_.container, path, isDirectory);
    }
    // The container's first child is the vault's root, so this lists the entries one level below
    // it, in the tree's own order.
    V RootNames() const { return Names(last_.container->allSubFileArray.at(0)->allSubFileArray); }

    // Declared before manager_ and so destroyed after it: the manager is gone before its drive's
    // folder is.
    test::TempFolder t_;
    XXDiskFileManager manager_;
    VaultTreeCopy last_;
    std::any lastValue_;
};

// Walks through the refusals in the order of the states: code 1 with no drive open, 2 before the
// login, then 3 for an empty name and 4 for a name that is not allowed.
TEST_F(ManagerTree, NewFolders) {
    EXPECT_EQ(Call([&](auto d) { manager_.createDirInFolderPath("", "New", d); }),
              "fail 6+1 1 | " + Tr(keys::kNotOpened));
    std::string drive = Drive("vault-basic", kBasicPassword);
    ASSERT_EQ(Call([&](auto done) { manager_.startManagerWithDiskPath(drive, done); }), "ok");
    EXPECT_EQ(Call([&](auto d) { manager_.createDirInFolderPath("", "New", d); }),
              "fail 6+1 2 | " + Tr(keys::kNotLoggedIn));
    ASSERT_EQ(Call([&](auto done) { manager_.loginWithPassword(kBasicPassword, done); }), "ok");
    // Keeps hold of the first tree, while later calls put new ones in last_. The last check of the
    // test reads it again and must still find the five original entries.
    const VaultTreeCopy before = [&] {
        Call([&](auto done) { manager_.acquireProtectFileWithComplate(done); });
        return last_;
    }();

    const std::string badName = " | " + Tr(keys::kNameRefused);
    // The rows share one vault and run in order: "/Docs/Sub" has to be made before a folder can go
    // into it. "DOCS" is a well-formed name but collides with "Docs" regardless of case, so that
    // failure carries 6+0 and the text from fs_mkdir instead of a 6+1 code.
    struct Case {
        const char *folder, *name;
        std::string expected;
        const char *path; // of the new folder, when made
    } const cases[] = {
        {"", "New", "ok", "/New"},
        {"/", "Other", "ok", "/Other"},
        {"/Docs", "Sub", "ok", "/Docs/Sub"},
        {"/Docs/Sub", "中文 ü", "ok", "/Docs/Sub/中文 ü"},
        {"", "", "fail 6+1 3 | " + Tr(keys::kEmptyName), nullptr},
        {"", "a/b", "fail 6+1 4" + badName, nullptr},
        {"", "a?b", "fail 6+1 4" + badName, nullptr},
        {"", "..", "fail 6+1 4" + badName, nullptr},
        {"", "x\xff", "fail 6+1 4" + badName, nullptr},
        {"", "DOCS", "fail 6+0 fs_mkdir--17 | fs_mkdir--17", nullptr},
    };
    for (const Case &c : cases) {
        // Emptied so that the one item checked below must come from this call and cannot be left
        // over from the row before.
        last_.items.clear();
        EXPECT_EQ(Call([&](auto d) { manager_.createDirInFolderPath(c.folder, c.name, d); }),
                  c.expected)
            << c.folder << " + " << c.name;
        if (!c.path)
            continue;
        ASSERT_EQ(last_.items.size(), 1u);
        const ProtectWrapperPtr &made = last_.items[0];
        EXPECT_EQ(made->fullPath(), c.path);
        EXPECT_TRUE(made->isDirectory);
        EXPECT_EQ(made->iconName(), "NSFolder");
        EXPECT_EQ(made->createDateString, XXTool::shareTool().formattedDate(made->createTime));
        // Compares pointers, not contents: the item reported as new must be the very wrapper that
        // hangs in the returned tree.
        EXPECT_EQ(Find(c.path, true), made) << "the new folder is in the tree handed over";
        EXPECT_TRUE(app::SideIsDir({c.path, false})) << c.path;
    }
    // New folders are appended in the order they were made, after the files, instead of being
    // sorted in. Sub is missing here because it lies below Docs.
    EXPECT_EQ(RootNames(),
              (V{"Docs", "hello.txt", "zero.bin", "Ärger ü.txt", "中文名.txt", "New", "Other"}));
    EXPECT_EQ(Names(findProtectWrapper(before.container, "/", true)->allSubFileArray).size(), 5u)
        << "a copy handed over earlier does not change";
}

// The tree is read on the first call that needs it; one read before the
// login (which lists nothing) is read again after it.
TEST_F(ManagerTree, TheTreeIsReadAgainAfterTheLogin) {
    std::string drive = Drive("vault-basic", kBasicPassword);
    ASSERT_EQ(Call([&](auto done) { manager_.startManagerWithDiskPath(drive, done); }), "ok");
    EXPECT_EQ(Call([&](auto d) { manager_.searchFileWithKeyString("o", "", d); }), "ok");
    EXPECT_TRUE(last_.items.empty());
    EXPECT_TRUE(RootNames().empty());
    ASSERT_EQ(Call([&](auto done) { manager_.loginWithPassword(kBasicPassword, done); }), "ok");
    // No acquire call comes between the login and this search, so the search itself has to replace
    // the empty tree. The five matches are Docs, notes.md, report.pdf, hello.txt and zero.bin.
    EXPECT_EQ(Call([&](auto d) { manager_.searchFileWithKeyString("o", "", d); }), "ok");
    EXPECT_EQ(last_.items.size(), 5u);
    EXPECT_EQ(RootNames(), (V{"Docs", "hello.txt", "zero.bin", "Ärger ü.txt", "中文名.txt"}));
}

TEST_F(ManagerTree, RenamesKeepExtensionsAndRefuseTakenNames) {
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-basic", kBasicPassword));
    // A file without an extension, written beside the manager.
    int fd = fs_open("/README", FS_MODE_WRITE, 2);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fs_write(fd, "hi", 2), 2);
    ASSERT_EQ(fs_close(fd), 0);
    ASSERT_EQ(Call([&](auto done) { manager_.acquireProtectFileWithComplate(done); }), "ok");

    // Two kinds of failure: String_97 when the name is taken or the entry is gone, String_98 when
    // the typed name itself is not allowed.
    const std::string refused = "fail  String_97 | " + Tr(keys::kRenameFailed);
    const std::string badName = "fail  String_98 | " + Tr(keys::kNameRefused);
    // Each row starts from what the one before left. Typing "summary" for hello.txt gives
    // "summary.txt", but "SUMMARY.TXT" gets no second extension and does not collide with the
    // entry's own old name. "Zero.BIN" is refused because zero.bin is there; the folder may become
    // "summary", since a folder has no extension added and "SUMMARY.TXT" is a different name.
    struct Case {
        const char *path;
        bool isDirectory;
        const char *typed;
        std::string expected;
        V root; // the vault's names at the root afterwards
    } const cases[] = {
        {"/hello.txt",
         false,
         "summary",
         "ok",
         {"Docs", "README", "summary.txt", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/README",
         false,
         "notes",
         "ok",
         {"Docs", "notes", "summary.txt", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/summary.txt",
         false,
         "SUMMARY.TXT",
         "ok",
         {"Docs", "notes", "SUMMARY.TXT", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/notes",
         false,
         "Zero.BIN",
         refused,
         {"Docs", "notes", "SUMMARY.TXT", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/notes",
         false,
         "a/b",
         badName,
         {"Docs", "notes", "SUMMARY.TXT", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/notes",
         false,
         "..",
         badName,
         {"Docs", "notes", "SUMMARY.TXT", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/notes",
         false,
         "",
         badName,
         {"Docs", "notes", "SUMMARY.TXT", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/gone.txt",
         false,
         "x",
         refused,
         {"Docs", "notes", "SUMMARY.TXT", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
        {"/Docs",
         true,
         "summary",
         "ok",
         {"notes", "SUMMARY.TXT", "summary", "zero.bin", "Ärger ü.txt", "中文名.txt"}},
    };
    for (const Case &c : cases) {
        // Built by hand and in no tree, so the manager has to find its own entry from the folder
        // path, the name and the directory flag.
        ProtectWrapperPtr w = XXProtectFileWrapper::make(); // as a window's copy names it
        w->parentFolderPath = "/";
        // Skips the leading slash, so "/hello.txt" becomes "hello.txt". This works for entries
        // directly below the root, which all rows are.
        w->fileName = c.path + 1;
        w->isDirectory = c.isDirectory;
        EXPECT_EQ(Call([&](auto d) { manager_.renameProtectWrapper(w, c.typed, d); }), c.expected)
            << c.path << " -> " << c.typed;
        // The vault's own listing is compared name by name; of the manager's tree the next line
        // compares just the count, which is six in each row.
        EXPECT_EQ(VaultNames(""), c.root) << c.path << " -> " << c.typed;
        EXPECT_EQ(RootNames().size(), c.root.size());
    }
    // The children of the renamed folder, in the tree handed over.
    ASSERT_EQ(last_.items.size(), 1u);
    // The last row renamed Docs, so the single item is that folder. Its children store their
    // folder's path as text, and each must have been rewritten from "/Docs" to "/summary".
    const ProtectWrapperPtr &folder = last_.items[0];
    EXPECT_EQ(folder->fullPath(), "/summary");
    for (const ProtectWrapperPtr &child : folder->allSubFileArray)
        EXPECT_EQ(child->parentFolderPath, "/summary") << child->fileName;
    EXPECT_EQ(Names(folder->allSubFileArray), (V{"Empty", "notes.md", "report.pdf"}));
    EXPECT_TRUE(Find("/summary/notes.md", false));
    EXPECT_FALSE(Find("/Docs/notes.md", false));
    EXPECT_EQ(app::SideFileSize({"/summary/notes.md", false}), 3509u);
    EXPECT_EQ(Find("/SUMMARY.TXT", false)->fileType, kFileDocument);
}

TEST_F(ManagerTree, AFolderThatCannotGoStaysAndTheRestGoes) {
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-quirks", kQuirksPassword));
    ASSERT_EQ(RootNames(), (V{"a.txt", "b.txt", "Sub"}));
    // Sub holds "what?.txt", which no listing shows and the core keeps.
    EXPECT_EQ(Call([&](auto d) { manager_.removeProtectedFiles({Find("/Sub", true)}, d); }),
              "fail 9+1 1 | " + Tr(keys::kRemoveFailed));
    EXPECT_EQ(RootNames(), (V{"a.txt", "b.txt", "Sub"})) << "the folder stays";
    EXPECT_TRUE(Find("/Sub", true)->allSubFileArray.empty()) << "what could go went";
    EXPECT_EQ(VaultNames(""), (V{"a.txt", "b.txt", "Sub"}));
    EXPECT_EQ(VaultNames("Sub"), V{});
    // The failure before does not stand in the way of a later removal, and two files go in one
    // call.
    EXPECT_EQ(Call([&](auto d) {
                  manager_.removeProtectedFiles({Find("/a.txt", false), Find("/b.txt", false)}, d);
              }),
              "ok");
    EXPECT_EQ(RootNames(), V{"Sub"});
    EXPECT_EQ(VaultNames(""), V{"Sub"});
}

TEST_F(ManagerTree, RemovingFoldersDeepestFirst) {
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-basic", kBasicPassword));
    // Makes the nesting three deep, Docs, Empty and Deeper, so the removal has to empty each
    // folder before it can delete it.
    EXPECT_EQ(Call([&](auto d) { manager_.createDirInFolderPath("/Docs/Empty", "Deeper", d); }),
              "ok");
    EXPECT_EQ(Call([&](auto d) {
                  // The list names Docs and also Empty inside it. An entry that goes along with
                  // its parent must not turn the whole call into a failure.
                  manager_.removeProtectedFiles(
                      {Find("/Docs", true), Find("/zero.bin", false), Find("/Docs/Empty", true)},
                      d);
              }),
              "ok");
    EXPECT_EQ(RootNames(), (V{"hello.txt", "Ärger ü.txt", "中文名.txt"}));
    EXPECT_EQ(VaultNames(""), (V{"hello.txt", "Ärger ü.txt", "中文名.txt"}));
    EXPECT_EQ(Call([&](auto d) { manager_.removeProtectedFiles({Find("/hello.txt", false)}, d); }),
              "ok");
    // Find would give null for the removed file, so a wrapper with the old path is built by hand,
    // like one a window still holds.
    ProtectWrapperPtr stale = XXProtectFileWrapper::make();
    stale->parentFolderPath = "/";
    stale->fileName = "hello.txt";
    EXPECT_EQ(Call([&](auto d) { manager_.removeProtectedFiles({stale}, d); }),
              "fail 9+1 1 | " + Tr(keys::kRemoveFailed))
        << "an entry no longer there";
}

TEST_F(ManagerTree, SearchIsCaseSensitiveFoldersFirst) {
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-basic", kBasicPassword));
    // Names are matched, not paths: "/Docs/Empty" has an "o" in its path but is no match for "o".
    // The folder searched in counts too, as the "/Docs" row shows. "e" finds nothing in Empty,
    // whose one such letter is a capital, and an empty key matches nothing.
    struct Case {
        const char *key, *folder;
        V expected; // full paths
    } const cases[] = {
        {"o", "", {"/Docs", "/Docs/notes.md", "/Docs/report.pdf", "/hello.txt", "/zero.bin"}},
        {"o", "/Docs", {"/Docs", "/Docs/notes.md", "/Docs/report.pdf"}},
        {"E", "/", {"/Docs/Empty"}},
        {"e", "/Docs/Empty", {}},
        {"ü", "", {"/Ärger ü.txt"}},
        {"中文", "", {"/中文名.txt"}},
        {".txt", "", {"/hello.txt", "/Ärger ü.txt", "/中文名.txt"}},
        {"O", "", {}},
        {"", "", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Call([&](auto d) { manager_.searchFileWithKeyString(c.key, c.folder, d); }),
                  "ok");
        V paths;
        for (const ProtectWrapperPtr &w : last_.items)
            paths.push_back(w->fullPath());
        EXPECT_EQ(paths, c.expected) << c.key << " in " << c.folder;
        for (const ProtectWrapperPtr &w : last_.items)
            EXPECT_EQ(Find(w->fullPath(), w->isDirectory), w) << "matches are the copy's own";
    }
}

TEST_F(ManagerTree, AFoldersAttributesCountItsFilesBelow) {
    EXPECT_EQ(Call([&](auto d) { manager_.protectWrapperSizeAndFileNum("/Docs", d); }),
              "fail 5+1 1 | " + Tr(keys::kUnknownError));
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-basic", kBasicPassword));
    // Files at any depth are counted, folders are not: Docs has two files and the folder Empty.
    // For the whole vault that makes 6 files and 48531 bytes, with zero.bin adding to the count
    // but not to the size.
    struct Case {
        const char *folder;
        int64_t files;
        uint64_t size;
    } const cases[] = {
        {"/Docs", 2, 3509 + 40000},
        {"/Docs/Empty", 0, 0},
        {"", 6, 3509 + 40000 + 14 + 0 + 8 + 5000},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Call([&](auto d) { manager_.protectWrapperSizeAndFileNum(c.folder, d); }), "ok");
        const auto *got = std::any_cast<SizeAndFileNum>(&lastValue_);
        ASSERT_TRUE(got) << c.folder;
        EXPECT_EQ(got->number, c.files) << c.folder;
        EXPECT_EQ(got->size, c.size) << c.folder;
    }
    // A file is refused with code 2, an unopened vault above with code 1; the text is the same for
    // both, so the code alone tells them apart.
    EXPECT_EQ(Call([&](auto d) { manager_.protectWrapperSizeAndFileNum("/hello.txt", d); }),
              "fail 5+1 2 | " + Tr(keys::kUnknownError));
}

// A damaged vault: a folder entry that names the index of a folder above
// it, and names that are not UTF-8.
TEST_F(ManagerTree, AFolderLoopLoadsOnceAndOddNamesReachTheirEntries) {
    // Each entry gives its folder, its name, whether it is a directory, and the existing entry it
    // points to. "loop" in Docs points back to Docs, so a loader that followed it would descend
    // through /Docs/loop/loop without end.
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-basic", kBasicPassword,
                                         {
                                             {"Docs", "loop", true, "Docs"},
                                             {"Docs/Empty", "up", true, "Docs"},
                                             {"", "bad\xff.txt", false, "hello.txt"},
                                             {"", "gone\xfe", false, "Docs/notes.md"},
                                         }));
    EXPECT_EQ(last_.loopedFolders, (V{"/Docs/Empty/up", "/Docs/loop"}));
    ProtectWrapperPtr loop = Find("/Docs/loop", true);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->isLoopedFolder);
    // The looped folder stays in the tree as an entry, marked and without children; the real Docs
    // it points to is not marked.
    EXPECT_TRUE(loop->allSubFileArray.empty());
    EXPECT_TRUE(Find("/Docs/Empty/up", true)->isLoopedFolder);
    EXPECT_FALSE(Find("/Docs", true)->isLoopedFolder);

    ProtectWrapperPtr bad = Find("/bad\xff.txt", false);
    ASSERT_TRUE(bad);
    // For display the invalid byte becomes U+FFFD, which is EF BF BD in UTF-8. fileName keeps the
    // raw byte, since that is the name the vault's entry is found by.
    EXPECT_EQ(bad->displayName(), "bad\xef\xbf\xbd.txt");
    EXPECT_EQ(Find("/gone\xfe", false)->displayName(), "gone\xef\xbf\xbd");
    EXPECT_EQ(Call([&](auto d) { manager_.renameProtectWrapper(bad, "good", d); }), "ok");
    EXPECT_EQ(last_.items.at(0)->fileName, "good.txt") << "the old extension stays";
    // The entry was made to point to hello.txt, so its 14 bytes show that the rename kept the
    // content.
    EXPECT_EQ(app::SideFileSize({"/good.txt", false}), 14u);
    EXPECT_EQ(Call([&](auto d) { manager_.removeProtectedFiles({Find("/gone\xfe", false)}, d); }),
              "ok");
    EXPECT_FALSE(Find("/gone\xfe", false));
    // Looks for the plain part of the name, so the entry would be noticed however the listing
    // gives its last byte.
    for (const std::string &name : VaultNames(""))
        EXPECT_EQ(name.find("gone"), std::string::npos) << name;
    EXPECT_TRUE(app::SideExists({"/good.txt", false}));
}

TEST_F(ManagerTree, FormatDeletesTheVaultAndClosesIt) {
    // Set to the opposite of what is expected, here and again before the second call, so that a
    // completion that never ran would fail the check.
    bool formatted = true;
    manager_.formatDisk([&](bool f) { formatted = f; });
    manager_.waitUntilIdle();
    EXPECT_FALSE(formatted) << "nothing open";
    ASSERT_NO_FATAL_FAILURE(OpenAndLogIn("vault-basic", kBasicPassword));
    formatted = false;
    manager_.formatDisk([&](bool f) { formatted = f; });
    manager_.waitUntilIdle();
    EXPECT_TRUE(formatted);
    EXPECT_FALSE(fsys::exists(t_.path + "/.CorvaneVaultline"));
    EXPECT_FALSE(manager_.mountSucess());
    EXPECT_FALSE(manager_.isLogin());
    // After the format the manager answers as if no drive had ever been opened.
    EXPECT_EQ(Call([&](auto done) { manager_.acquireProtectFileWithComplate(done); }),
              "fail 5+1 1 | " + Tr(keys::kUnknownError));
}

} // namespace
} // namespace mac
