// The computer pane without windows: the roots of its tree, lazy listing,
// LocatePath, and rename, delete and open on real folders, with host calls
// replaced where a failure or a race has to happen at one moment.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/os/host.h"
#include "win/app/computer_files.h"
#include "win/app/computer_tree.h"
#include "win/app/typed_names.h"

using namespace app;
using namespace winapp;

namespace fsys = std::filesystem;

namespace {

// Exercises the computer pane's tree and its file operations. The tree rules run on FakeFolders,
// whose lister answers from a map; this fixture gives the other tests a real temporary folder,
// File to fill it and Entry to build the FileEntry that the operations take. Failures and races
// come from functions put into the global os_host table, two of which get their target path from a
// global set just before. TearDown puts the real calls back, so a replacement lasts for one test.
class ComputerPane : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/computer-pane-XXXXXX";
        top_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        os_host = os_host_posix;
        fsys::remove_all(top_);
    }
    void File(const std::string &rel, const std::string &content = "x") {
        fsys::create_directories(fsys::path(top_ + "/" + rel).parent_path());
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the test goes on.
        std::ofstream(top_ + "/" + rel) << content;
    }
    FileEntry Entry(const std::string &rel) {
        FileEntry e;
        e.fullPath = top_ + "/" + rel;
        e.name = fsys::path(rel).filename();
        // is_symlink looks at the link itself while is_directory follows it, so a link to a folder
        // gets both flags. Code that looked at isDirectory alone would take such a link for a real
        // folder.
        e.isLink = fsys::is_symlink(e.fullPath);
        e.isDirectory = fsys::is_directory(e.fullPath);
        return e;
    }
    std::string top_;
};

TEST(ComputerRoots, RootHomeAndUserMountsOnce) {
    // Root and home come first, then the mounts below /media, /run/media and /mnt in table order.
    // System mounts such as /proc are left out, and so is /media itself. /mnt/backup is listed
    // twice and comes out once. The home folder is passed with a trailing slash and is also a
    // mount of its own, yet it appears once, without the slash.
    std::vector<os::mount_entry> mounts = {
        {"/", "ext4", "/dev/sda1"},
        {"/proc", "proc", "proc"},
        {"/media/me/STICK", "vfat", "/dev/sdb1"},
        {"/run/media/me/CARD", "exfat", "/dev/sdc1"},
        {"/mnt/backup", "ext4", "/dev/sdd1"},
        {"/media", "tmpfs", "none"},
        {"/mnt/backup", "ext4", "/dev/sdd1"},
        {"/home/me", "ext4", "/dev/sda2"},
        {"/sys/fs/cgroup", "cgroup2", "none"},
    };
    EXPECT_EQ(ComputerRoots(mounts, "/home/me/"),
              (std::vector<std::string>{"/", "/home/me", "/media/me/STICK", "/run/media/me/CARD",
                                        "/mnt/backup"}));
}

// A tree over made-up folders: a listing is a table lookup, counted.
struct FakeFolders {
    std::map<std::string, std::vector<std::pair<std::string, bool>>> folders; // name, is folder
    ComputerTree::Lister Lister() {
        // The lambda holds a pointer to this object, so the FakeFolders must outlive the tree. A
        // change to folders shows at the next listing.
        return [this](FileEntryList &out, const std::string &folder) {
            auto it = folders.find(folder);
            // A folder missing from the map fails to list, which is not the same as one that is
            // present with no entries.
            if (it == folders.end())
                return false;
            for (const auto &[name, isFolder] : it->second) {
                auto e = std::make_unique<FileEntry>();
                e->name = name;
                // The root already is a slash; without this case its children would get paths such
                // as //home.
                e->fullPath = (folder == "/" ? "" : folder) + "/" + name;
                e->isDirectory = isFolder;
                out.push_back(std::move(e));
            }
            return true;
        };
    }
};

TEST(ComputerTreeRules, LocatePathTable) {
    FakeFolders f;
    // /etc has no listing of its own and can still be selected, because a node comes from its
    // parent's listing. /media has none either, so STICK is reached through its own root.
    f.folders["/"] = {{"home", true}, {"media", true}, {"etc", true}, {"vmlinuz", false}};
    f.folders["/home"] = {{"me", true}};
    f.folders["/home/me"] = {{"docs", true}, {"notes.txt", false}};
    f.folders["/home/me/docs"] = {{"work", true}};
    f.folders["/home/me/docs/work"] = {};
    f.folders["/media/me/STICK"] = {{"photos", true}};
    f.folders["/media/me/STICK/photos"] = {};
    // The walk starts at the longest root that covers the path by whole components.
    // /home/me/docs/work lies below both / and /home/me and starts at the latter. /home/meadow
    // falls back to /, passes home and finds no meadow there. Doubled and trailing slashes make no
    // difference.
    struct Case {
        const char *path;
        const char *root;     // the root the walk starts from
        const char *selected; // null: nothing selected
    } cases[] = {
        {"/home/me/docs/work", "/home/me", "/home/me/docs/work"},
        {"/home/me/docs/work/", "/home/me", "/home/me/docs/work"},
        {"//home//me", "/home/me", "/home/me"},
        {"/home/meadow", "/", nullptr}, // "/home/me" is no prefix of it
        {"/media/me/STICK/photos", "/media/me/STICK", "/media/me/STICK/photos"},
        {"/etc", "/", "/etc"},
        {"/", "/", "/"},
        {"/home/me/notes.txt", "/home/me", nullptr}, // files are no nodes
        {"/home/me/gone", "/home/me", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Each case gets a new tree, as a walk leaves expanded flags and a selection behind.
        ComputerTree tree({"/", "/home/me", "/media/me/STICK"}, f.Lister());
        ComputerTree::Node *n = tree.LocatePath(c.path, false);
        EXPECT_EQ(n ? n->path : "", c.selected ? c.selected : "");
        EXPECT_EQ(tree.Selected(), n);
        // The walk opened the root it started from.
        for (const auto &r : tree.Roots())
            EXPECT_EQ(r->expanded, r->path == c.root) << r->path;
    }
}

TEST(ComputerTreeRules, FoldersAreListedOnceAndRefreshListsAgain) {
    FakeFolders f;
    f.folders["/"] = {{"a", true}, {"file", false}, {"b", true}};
    f.folders["/a"] = {};
    ComputerTree tree({"/"}, f.Lister());
    ComputerTree::Node &root = *tree.Roots()[0];
    EXPECT_FALSE(root.loaded);
    tree.Load(root);
    tree.Load(root);
    // The second Load found the node loaded and did not call the lister. The plain file was listed
    // too but makes no child.
    EXPECT_EQ(tree.Listings(), 1);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0]->path, "/a");
    EXPECT_EQ(root.children[1]->path, "/b");
    f.folders["/"].push_back({"c", true});
    // The second argument asks for a refresh. With false the two cached children stay although the
    // folder now has three; with true the folder is listed again, which makes the second listing.
    tree.LocatePath("/", false);
    EXPECT_EQ(root.children.size(), 2u);
    tree.LocatePath("/", true);
    EXPECT_EQ(root.children.size(), 3u);
    EXPECT_EQ(tree.Listings(), 2);
}

TEST(ComputerTreeRules, AFolderThatCannotBeListedStaysEmptyAndListed) {
    FakeFolders f; // lists nothing
    ComputerTree tree({"/"}, f.Lister());
    EXPECT_EQ(tree.LocatePath("/", false), tree.Roots()[0].get());
    // A failed listing counts as loaded, so a later Load does not ask the same folder again.
    EXPECT_TRUE(tree.Roots()[0]->loaded);
    EXPECT_TRUE(tree.Roots()[0]->children.empty());
}

TEST_F(ComputerPane, TheTreeLeavesLinksToFoldersOut) {
    fsys::create_directories(top_ + "/real");
    // Following this link would put the whole file system below the folder, and the folder itself
    // again inside that, without end.
    fsys::create_directory_symlink("/", top_ + "/to-root");
    ComputerTree tree({top_});
    tree.Load(*tree.Roots()[0]);
    ASSERT_EQ(tree.Roots()[0]->children.size(), 1u);
    EXPECT_EQ(tree.Roots()[0]->children[0]->name, "real");
}

TEST_F(ComputerPane, RenameTable) {
    // The typed name leaves out the extension, and the collision is judged on the full name:
    // typing taken for a.txt gives taken.txt, which exists. An empty name and one with a slash are
    // refused as invalid.
    struct Case {
        const char *item, *typed;
        int result;
        const char *after; // what is at the new name afterwards
    } cases[] = {
        {"r/a.txt", "b", 0, "r/b.txt"}, // the extension stays
        {"r/a.txt", "taken", kMsgNameExists, "r/taken.txt"},
        {"r/a.txt", "x/y", kMsgNameInvalid, nullptr},
        {"r/a.txt", "", kMsgNameInvalid, nullptr},
        {"r/dir", "folder", 0, "r/folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " -> " + c.typed);
        // Successful cases rename the items, so the folder is built anew for each one.
        fsys::remove_all(top_ + "/r");
        File("r/a.txt", "mine");
        File("r/taken.txt", "theirs");
        fsys::create_directories(top_ + "/r/dir");
        std::string name;
        EXPECT_EQ(RenameComputerItem(Entry(c.item), c.typed, &name), c.result);
        // A refused rename has to leave the item under its old name, and a successful one must not
        // leave it there as well.
        EXPECT_EQ(fsys::exists(top_ + "/" + c.item), c.result != 0);
        if (c.after) {
            EXPECT_TRUE(fsys::exists(top_ + "/" + c.after));
        }
        std::ifstream taken(top_ + "/r/taken.txt");
        std::string content((std::istreambuf_iterator<char>(taken)), {});
        EXPECT_EQ(content, "theirs");
    }
}

// Another program creates the new name between any check and the rename.
std::string g_raceAt;
int RacingRename(const char *from, const char *to) {
    // The file appears after whatever checks RenameComputerItem has made, so just the no-replace
    // rename can still notice it. An ordinary POSIX rename would overwrite it without a word.
    std::ofstream(g_raceAt) << "created meanwhile";
    return os_host_posix.rename_noreplace(from, to);
}

TEST_F(ComputerPane, ARenameRacingANewFileReplacesNothing) {
    File("a.txt", "mine");
    g_raceAt = top_ + "/b.txt";
    os_host.rename_noreplace = RacingRename;
    std::string name;
    // Losing the race gives the same message as a name that was taken from the start.
    EXPECT_EQ(RenameComputerItem(Entry("a.txt"), "b", &name), kMsgNameExists);
    std::ifstream b(top_ + "/b.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(b)), {}), "created meanwhile");
    EXPECT_TRUE(fsys::exists(top_ + "/a.txt"));
}

TEST_F(ComputerPane, DeletingAFolderWithALinkLeavesTheOutsideIntact) {
    File("outside/keep.txt");
    File("outside/sub/keep2.txt");
    File("doomed/own.txt");
    // This link sits inside the folder being deleted, so the delete meets it on the way down and
    // has to remove the link without entering it. file-link is the other case, a link handed over
    // directly.
    fsys::create_directory_symlink(top_ + "/outside", top_ + "/doomed/link-to-outside");
    fsys::create_symlink(top_ + "/outside/keep.txt", top_ + "/file-link");
    FileEntry doomed = Entry("doomed"), fileLink = Entry("file-link");
    EXPECT_EQ(DeleteComputerItems({&doomed, &fileLink}), 0);
    EXPECT_FALSE(fsys::exists(top_ + "/doomed"));
    // exists would follow the link and answer for its target; is_symlink asks about the link
    // itself.
    EXPECT_FALSE(fsys::is_symlink(top_ + "/file-link"));
    EXPECT_TRUE(fsys::exists(top_ + "/outside/keep.txt"));
    EXPECT_TRUE(fsys::exists(top_ + "/outside/sub/keep2.txt"));
}

TEST_F(ComputerPane, ALinkToAFolderIsDeletedAsItself) {
    File("outside/keep.txt");
    fsys::create_directory_symlink(top_ + "/outside", top_ + "/dir-link");
    FileEntry link = Entry("dir-link");
    ASSERT_TRUE(link.isLink);
    EXPECT_EQ(DeleteComputerItems({&link}), 0);
    EXPECT_FALSE(fsys::is_symlink(top_ + "/dir-link"));
    EXPECT_TRUE(fsys::exists(top_ + "/outside/keep.txt"));
}

std::string g_failUnlinkOf;
// The replacement is a plain function and can capture nothing, so the path to fail on comes from
// the global. Other paths go on to the real call.
int FailingUnlink(const char *path) {
    if (g_failUnlinkOf == path) {
        errno = EIO;
        return -1;
    }
    return os_host_posix.unlink(path);
}

TEST_F(ComputerPane, ADeleteFailingHalfWayStopsAndKeepsTheRest) {
    File("one.txt");
    File("two.txt");
    File("three.txt");
    g_failUnlinkOf = top_ + "/two.txt";
    os_host.unlink = FailingUnlink;
    FileEntry one = Entry("one.txt"), two = Entry("two.txt"), three = Entry("three.txt");
    // Items are deleted in the order given. one.txt is gone before two.txt fails and is not
    // brought back, and three.txt is left alone.
    EXPECT_EQ(DeleteComputerItems({&one, &two, &three}), kMsgOperationFailed);
    EXPECT_FALSE(fsys::exists(top_ + "/one.txt"));
    EXPECT_TRUE(fsys::exists(top_ + "/two.txt"));
    EXPECT_TRUE(fsys::exists(top_ + "/three.txt"));
}

// Fails the way a folder without read permission would.
int FailingListDir(const char *, std::vector<std::string> *) {
    errno = EACCES;
    return -1;
}

// Folders first, then by name; hidden entries (a leading '.') are not
// shown, in the list or in the tree, whose folders come in order too.
TEST_F(ComputerPane, TheListShowsFoldersFirstAndNothingWhenListingFails) {
    File("b.txt");
    File("a.txt");
    File(".hidden.txt");
    for (const char *folder : {"zfolder", "mfolder", ".config"})
        fsys::create_directories(top_ + "/" + folder);
    FileEntryList shown = ListComputerFolder(top_);
    std::vector<std::string> names;
    for (const auto &e : shown)
        names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"mfolder", "zfolder", "a.txt", "b.txt"}));
    ComputerTree tree({top_});
    tree.Load(*tree.Roots()[0]);
    names.clear();
    for (const auto &child : tree.Roots()[0]->children)
        names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"mfolder", "zfolder"}));
    // Replaced this late because the checks above need real listings. The failure comes out as an
    // empty list, so the caller sees the same as for an empty folder.
    os_host.list_dir = FailingListDir;
    EXPECT_TRUE(ListComputerFolder(top_).empty());
}

TEST_F(ComputerPane, OpeningAComputerFile) {
    File("here.pdf");
    std::vector<std::string> launched;
    Launcher launch = [&](const std::string &path, std::string *) {
        launched.push_back(path);
        return true;
    };
    std::string error;
    EXPECT_EQ(OpenComputerFile(top_ + "/here.pdf", launch, &error), 0);
    EXPECT_EQ(OpenComputerFile(top_ + "/vanished.pdf", launch, &error), kMsgFileVanished);
    // The vanished file did not reach the launcher, so its absence is noticed before the launch.
    EXPECT_EQ(launched, std::vector<std::string>{top_ + "/here.pdf"});
    Launcher failing = [](const std::string &, std::string *why) {
        *why = "no application";
        return false;
    };
    // The launcher's own reason travels out through the error string, beside the general message
    // number.
    EXPECT_EQ(OpenComputerFile(top_ + "/here.pdf", failing, &error), kMsgOperationFailed);
    EXPECT_EQ(error, "no application");
}

} // namespace
