// The computer's side: children read once with the hidden-name rule, the
// rename's extension rule that never replaces, a delete that does not
// follow links, and drive roots over a timer the test runs.
#include <sys/stat.h>

#include <fstream>

#include "mac/core/file_wrapper.h"
#include "test_support.h"

namespace fsys = std::filesystem;

namespace mac {
namespace {

using V = std::vector<std::string>;

// Keeps the order of the list, so comparing its result checks the sorting as well as the contents.
V Names(const std::vector<FileWrapperPtr> &list) {
    V out;
    for (const auto &w : list)
        out.push_back(w->fileName);
    return out;
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the next line of a test looks at it. An existing file is cut to the new text.
void Touch(const std::string &path, const char *text = "x") {
    std::ofstream(path) << text;
}

TEST(ComputerItems, ChildrenAreReadOnceWithHiddenNamesApart) {
    test::TempFolder t;
    fsys::create_directory(t.path + "/Sub");
    Touch(t.path + "/.DS_Store");
    Touch(t.path + "/a");
    Touch(t.path + "/song.mp3");
    FileWrapperPtr folder = XXFileWrapper::initWithPath(t.path);
    // Three groups show here: the folder comes before the music file, and in the rest the dot of
    // ".DS_Store" sorts before "a".
    EXPECT_EQ(Names(folder->allSubFileArray()), (V{"Sub", "song.mp3", ".DS_Store", "a"}))
        << "folders, then music, then the rest by name";
    EXPECT_EQ(Names(folder->allWithoutHiddenFileSubFileArray()), (V{"Sub", "song.mp3", "a"}));
    EXPECT_EQ(Names(folder->allSubFolderFileArray()), (V{"Sub"}));
    // The wrapper has already kept its four children, so this fifth file stays unseen until
    // forgetChildren drops the list and the next call reads the folder again.
    Touch(t.path + "/later");
    EXPECT_EQ(folder->allSubFileArray().size(), 4u) << "read once";
    folder->forgetChildren();
    EXPECT_EQ(folder->allSubFileArray().size(), 5u);
    // A path that is not there still gives a wrapper that can be asked; readable is what tells the
    // caller.
    EXPECT_FALSE(XXFileWrapper::initWithPath(t.path + "/missing")->readable);
}

TEST(ComputerItems, RenameKeepsTheExtensionAndNeverReplaces) {
    // The old extension is put back after whatever was typed unless the new name already ends with
    // it: "summary.doc" for "report.txt" becomes "summary.doc.txt", while "notes.txt" is left
    // alone. "README" has no extension to keep, and for a folder ".2020" is part of the name, so
    // "Old" stays "Old".
    struct Case {
        const char *from, *to, *gives;
        bool folder;
    } const cases[] = {
        {"report.txt", "summary.doc", "summary.doc.txt", false},
        {"report.txt", "summary", "summary.txt", false},
        {"report.txt", "notes.txt", "notes.txt", false},
        {"README", "notes", "notes", false},
        {"Photos.2020", "Old", "Old", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renamedComputerName(c.from, c.to, c.folder), c.gives) << c.from;

    test::TempFolder t;
    Touch(t.path + "/report.txt", "mine");
    Touch(t.path + "/taken.txt", "other");
    FileWrapperPtr report = XXFileWrapper::initWithPath(t.path + "/report.txt");
    FileWrapperPtr renamed;
    // The clash appears after the extension is added: "taken" is free, but "taken.txt" is not. A
    // check on the typed name alone would miss it. A refusal is returned as the key of its
    // message.
    EXPECT_EQ(renameComputerItem(report, "taken", &renamed), "String_69");
    // A name with a slash, or "..", would lead out of the folder, so it is refused under a
    // different key from the clash.
    EXPECT_EQ(renameComputerItem(report, "a/b", &renamed), "String_98");
    EXPECT_EQ(renameComputerItem(report, "..", &renamed), "String_98");
    std::ifstream other(t.path + "/taken.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "other");
    // An empty string means success, and the wrapper handed back carries the new path.
    ASSERT_EQ(renameComputerItem(report, "summary.doc", &renamed), "");
    EXPECT_EQ(renamed->fullPath(), t.path + "/summary.doc.txt");
    EXPECT_TRUE(fsys::exists(t.path + "/summary.doc.txt"));
}

TEST(ComputerItems, DeleteRemovesLinksNotTheirTargets) {
    test::TempFolder t;
    fsys::create_directories(t.path + "/outside");
    Touch(t.path + "/outside/keep.txt");
    fsys::create_directories(t.path + "/box/inner");
    Touch(t.path + "/box/inner/a.txt");
    // One link lies inside a deleted folder and the other is itself an item to delete. Both point
    // at "outside", so following either one would take keep.txt with it.
    fsys::create_directory_symlink(t.path + "/outside", t.path + "/box/link");
    fsys::create_directory_symlink(t.path + "/outside", t.path + "/toplink");
    V left = deleteComputerItems({XXFileWrapper::initWithPath(t.path + "/box"),
                                  XXFileWrapper::initWithPath(t.path + "/toplink")});
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(fsys::exists(t.path + "/box"));
    // is_symlink looks at the link itself. exists would follow it, and would also be false for a
    // link left behind without its target.
    EXPECT_FALSE(fsys::is_symlink(t.path + "/toplink"));
    EXPECT_TRUE(fsys::exists(t.path + "/outside/keep.txt"));
    // An entry of /proc cannot be removed, so its path has to come back in the list of what is
    // left.
    EXPECT_EQ(deleteComputerItems({XXFileWrapper::initWithPath("/proc/self")}).size(), 1u)
        << "what stays is reported";
}

TEST(ComputerPane, DrivesComeAfterTheirDelayOncePerPathAndGo) {
    test::TempFolder t;
    fsys::create_directories(t.path + "/Desktop");
    fsys::create_directories(t.path + "/usb");
    fsys::create_directories(t.path + "/own");
    std::vector<std::pair<int, std::function<void()>>> timers;
    // The model hands its delayed tasks to this function, which stores them, so the test decides
    // when the delay is over.
    ComputerPaneModel model(
        [&](int ms, std::function<void()> task) { timers.emplace_back(ms, std::move(task)); });
    int changes = 0;
    model.setChanged([&] { ++changes; });
    model.loadRoots({t.path + "/Desktop", t.path + "/Downloads"});
    EXPECT_EQ(Names(model.roots()), (V{"Desktop"})) << "a folder that is not there is not shown";

    // Both arrivals of the same path start a timer, which gives three in all. The repeat is
    // dropped later, when the tasks run.
    model.driveAppeared(t.path + "/usb");
    model.driveAppeared(t.path + "/usb");
    model.driveAppeared(t.path + "/own");
    ASSERT_EQ(timers.size(), 3u);
    EXPECT_EQ(timers[0].first, 1500);
    EXPECT_EQ(model.roots().size(), 1u) << "nothing before the delay";
    for (auto &[ms, task] : timers)
        task();
    EXPECT_EQ(Names(model.roots()), (V{"Desktop", "usb", "own"})) << "once per mount path";
    model.driveAppeared(t.path + "/usb");
    // This is the fourth timer, started by the arrival just above; the first three have already
    // run.
    timers.back().second();
    EXPECT_EQ(model.roots().size(), 3u) << "an arrival of a path shown adds nothing";

    // The result tells whether the path that went is the one given second. The root is taken off
    // the list in either case.
    EXPECT_FALSE(model.driveGone(t.path + "/usb", t.path + "/own"));
    EXPECT_EQ(Names(model.roots()), (V{"Desktop", "own"}));
    EXPECT_TRUE(model.driveGone(t.path + "/own", t.path + "/own")) << "the program's own drive";
    EXPECT_EQ(Names(model.roots()), (V{"Desktop"}));
}

} // namespace
} // namespace mac
