// The vault pane's rules without windows: file categories and cells, typed
// names, the selection gestures, search sessions, navigation and the folder
// tree of the select-folder window.
#include <gtest/gtest.h>

#include <climits>

#include "win/app/file_kinds.h"
#include "win/app/selection.h"
#include "win/app/typed_names.h"
#include "win/app/vault_folder_tree.h"
#include "win/app/vault_navigation.h"
#include "win/app/vault_search.h"

using namespace winapp;
using namespace app;
using namespace std;

namespace {

// Runs the pane's rule classes on small in-memory data and compares results after each call. The
// selection tests drive SelectionRules through RunGestures; the rules mark the FileEntry rows
// owned by Rows, and Marks turns those marks into a string to compare. The search and folder tree
// tests pass FakeVault::List to the class under test as its listing callback, then check the
// number of listings as well as the entries found. Steps within a test share one object, so each
// expectation depends on the calls before it.
TEST(FileKinds, CategoryFromTheName) {
    // The folder flag wins over the name, so a folder called report.pdf is still a Folder. For
    // files the last extension decides, in any letter case and only as a whole: a.b.pdf is a
    // Document, x.pdfx is Unknown.
    const struct {
        const char *name;
        bool folder;
        FileCategory want;
    } cases[] = {
        {"photo.JPG", false, FileCategory::Picture},   {"song.m4a", false, FileCategory::Music},
        {"clip.M4V", false, FileCategory::Video},      {"pack.rar", false, FileCategory::Archive},
        {"pack.Rar5", false, FileCategory::Archive},   {"README", false, FileCategory::Unknown},
        {"report.pdf", true, FileCategory::Folder},    {"a.b.pdf", false, FileCategory::Document},
        {"x.pdfx", false, FileCategory::Unknown},      {"trailing.", false, FileCategory::Unknown},
        {"中文名.txt", false, FileCategory::Document},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileCategoryOf(c.name, c.folder), c.want) << c.name;
    // The second argument picks the large picture: false gives a _min name, true a _max name.
    EXPECT_STREQ(CategoryIcon(FileCategory::Folder, false), "GenericFolderIcon_min.png");
    EXPECT_STREQ(CategoryIcon(FileCategory::Document, true), "file_txt_max.png");
}

TEST(FileKinds, CellTexts) {
    // Only the last extension is shown, with its dot. A folder shows the caller's word instead,
    // even when its name looks like a file's.
    EXPECT_EQ(TypeCellText("a.b.pdf", false, "Folder"), ".pdf");
    EXPECT_EQ(TypeCellText("noext", false, "Folder"), "");
    EXPECT_EQ(TypeCellText("dir.pdf", true, "Folder"), "Folder");
    // For a folder the size is ignored and the third argument is shown as it stands, be it empty
    // or a dash.
    EXPECT_EQ(SizeCellText(12, true, ""), "");
    EXPECT_EQ(SizeCellText(12, true, "-"), "-");
    // Checks only that a file does not get the folder mark; the exact wording of the size is left
    // open.
    EXPECT_NE(SizeCellText(2048, false, "-"), "-");
    // A time the calendar cannot hold shows the mark of "no time".
    EXPECT_EQ(TimeCellText(INT64_MAX), "00/00/0000 -01:-01:-01");
    // The expected text below is in UTC, so the zone is fixed first and tzset makes the C library
    // read it. The setting is not restored and stays for tests that run later in the same process.
    setenv("TZ", "UTC", 1);
    tzset();
    // 86400 seconds are one day and 3661 are 1 hour, 1 minute and 1 second, which gives 2 January
    // 1970, 01:01:01. The day is written before the month.
    EXPECT_EQ(TimeCellText(86400 + 3661), "02/01/1970 01:01:01");
}

TEST(TypedNames, WhatAUserMayType) {
    // Only the exact names "." and ".." are refused for their dots, so "..x" passes. The last case
    // passes its length of 3 because a plain literal would end at the zero byte and test just "a".
    const std::pair<std::string, bool> cases[] = {
        {"New folder", true},
        {"中文 ü", true},
        {"..x", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"why?", false},
        {"/", false},
        {std::string("a\0b", 3), false},
    };
    // PrintToString quotes and escapes the name, so the empty one and the one with a zero byte can
    // be told apart in a failure.
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(IsTypedNameValid(name), ok) << testing::PrintToString(name);
}

TEST(TypedNames, AFileKeepsItsExtension) {
    // The old extension is added unless the typed name already ends in it, ignoring case:
    // summary.PDF stays as typed, while summary.txt becomes summary.txt.pdf. Only the last
    // extension counts, so a.b.pdf renamed to c gives c.pdf. Folders, and files without an
    // extension, take the typed name unchanged.
    const struct {
        const char *old, *typed;
        bool folder;
        const char *want;
    } cases[] = {
        {"report.pdf", "summary", false, "summary.pdf"},
        {"report.pdf", "summary.pdf", false, "summary.pdf"},
        {"report.pdf", "summary.PDF", false, "summary.PDF"},
        {"report.pdf", "summary.txt", false, "summary.txt.pdf"},
        {"a.b.pdf", "c", false, "c.pdf"},
        {"README", "readme2", false, "readme2"},
        {"Docs.pdf", "Papers", true, "Papers"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RenamedName(c.old, c.typed, c.folder), c.want) << c.old << " <- " << c.typed;
}

// Rows for the selection tests; "x" marks a selected row in the tables.
struct Rows {
    // The pointers lead into the entries vector, so it gets its full size first and must not grow
    // afterwards, or they would dangle.
    explicit Rows(int n) : entries(n) {
        for (auto &e : entries)
            ptrs.push_back(&e);
    }
    // One character per row in row order: rows 1 and 3 selected out of five give ".x.x.".
    std::string Marks() const {
        std::string s;
        for (const auto &e : entries)
            s += e.selected ? 'x' : '.';
        return s;
    }
    std::vector<FileEntry> entries;
    std::vector<FileEntry *> ptrs;
};

enum Gesture {
    Press,
    Release,
    Click,
    CtrlClick,
    ShiftClick,
    EmptyPress,
    EnterHeld,
    Up,
    Key,     // a navigation key moved to the row
    ShiftKey // the same with Shift held
};

// Rows count from 0. EmptyPress and Up ignore the row, and the tables write 0 there. The marks in
// "after" are those expected once the whole gesture is done.
struct Step {
    Gesture g;
    int row;
    const char *after;
};

// Each call starts with five new rows and new rules, so no anchor or held button carries over from
// another table. Within a table the steps build on each other. A click is a press and a release
// with the marks compared only after both, so these tables do not tell which half changed the
// selection.
void RunGestures(SelectionRules::Kind kind, std::initializer_list<Step> steps, const char *what) {
    Rows rows(5);
    SelectionRules s(kind);
    s.SetRows(rows.ptrs);
    int n = 0;
    for (const Step &st : steps) {
        switch (st.g) {
        case Press:
            s.RowPressed(st.row, false, false);
            break;
        case Release:
            s.RowReleased(st.row, false, false);
            break;
        case Click:
            s.RowPressed(st.row, false, false);
            s.RowReleased(st.row, false, false);
            break;
        case CtrlClick:
            s.RowPressed(st.row, true, false);
            s.RowReleased(st.row, true, false);
            break;
        case ShiftClick:
            s.RowPressed(st.row, false, true);
            s.RowReleased(st.row, false, true);
            break;
        case EmptyPress:
            // False stands for an ordinary press; the press that follows navigating is tested in
            // DragStartsFromAPressedRowNotFromASweep.
            s.EmptyPressed(false);
            break;
        case EnterHeld:
            s.RowEnteredHeld(st.row);
            break;
        case Up:
            s.Released();
            break;
        case Key:
        case ShiftKey:
            // Both key gestures share this call and differ only in the Shift flag. The row reached
            // must also become the current one, whatever happens to the selection.
            s.KeyMoved(st.row, st.g == ShiftKey);
            EXPECT_EQ(s.Current(), st.row) << what << ", step " << n;
            break;
        }
        EXPECT_EQ(rows.Marks(), st.after) << what << ", step " << n;
        ++n;
    }
}

TEST(Selection, PaneGestures) {
    using K = SelectionRules::Kind;
    RunGestures(K::Pane, {{Click, 1, ".x..."}, {Click, 3, "...x."}}, "a click selects one row");
    RunGestures(K::Pane, {{Click, 1, ".x..."}, {CtrlClick, 3, ".x.x."}, {CtrlClick, 1, "...x."}},
                "Ctrl toggles only its row");
    // Row 1 stays the anchor through both Shift clicks. The second span, 0 to 1, replaces the
    // first, so rows 2 and 3 are dropped.
    RunGestures(K::Pane, {{Click, 1, ".x..."}, {ShiftClick, 3, ".xxx."}, {ShiftClick, 0, "xx..."}},
                "Shift spans from the last click without Shift");
    // The Ctrl click on row 0 makes it the anchor, so Shift on row 2 selects 0 to 2 and drops row
    // 4, the row first clicked.
    RunGestures(K::Pane, {{Click, 4, "....x"}, {CtrlClick, 0, "x...x"}, {ShiftClick, 2, "xxx.."}},
                "a Ctrl click moves the anchor");
    RunGestures(K::Pane, {{Click, 1, ".x..."}, {CtrlClick, 2, ".xx.."}, {Click, 2, "..x.."}},
                "a plain click on a selected row leaves it alone");
    // Rows entered during the sweep add up, 2 and then 3. After the button is up, entering row 4
    // changes nothing.
    RunGestures(K::Pane,
                {{Click, 1, ".x..."},
                 {EmptyPress, 0, "....."},
                 {EnterHeld, 2, "..x.."},
                 {EnterHeld, 3, "..xx."},
                 {Up, 0, "..xx."},
                 {EnterHeld, 4, "..xx."}},
                "empty space clears and sweeps while the button is held");
}

TEST(Selection, SelectFileGestures) {
    using K = SelectionRules::Kind;
    // Shift on row 3 adds that row without row 2 between them, and Shift on row 1 then takes row 1
    // out again.
    RunGestures(K::PickMany,
                {{Click, 1, ".x..."}, {ShiftClick, 3, ".x.x."}, {ShiftClick, 1, "...x."}},
                "adding: Shift acts as Ctrl");
    // The first Ctrl click replaces row 1 with row 3, as only one row may be chosen. The second
    // one on the same row clears it.
    RunGestures(K::PickOne, {{Click, 1, ".x..."}, {CtrlClick, 3, "...x."}, {CtrlClick, 3, "....."}},
                "saving: Ctrl leaves the row alone, or nothing");
    RunGestures(K::PickOne, {{EmptyPress, 0, "....."}, {EnterHeld, 2, "....."}},
                "saving: a sweep selects nothing");
}

TEST(Selection, KeysMoveTheSelectionAndShiftExtendsItAsAClickWould) {
    using K = SelectionRules::Kind;
    RunGestures(K::Pane, {{Key, 0, "x...."}, {Key, 1, ".x..."}, {Key, 4, "....x"}},
                "a key selects the row reached alone");
    // The keys move the current row to 2 and 3 but the anchor stays at 1, so going to row 0
    // selects 0 to 1.
    RunGestures(K::Pane,
                {{Click, 1, ".x..."},
                 {ShiftKey, 2, ".xx.."},
                 {ShiftKey, 3, ".xxx."},
                 {ShiftKey, 0, "xx..."}},
                "Shift spans from the last row clicked");
    // The Shift key step to row 4 leaves the anchor at 3, where the plain key put it. The Shift
    // click on row 1 therefore spans 1 to 3.
    RunGestures(
        K::Pane,
        {{Key, 3, "...x."}, {ShiftKey, 4, "...xx"}, {ShiftClick, 1, ".xxx."}, {Key, 0, "x...."}},
        "a plain key moves the anchor, for keys and clicks alike");
    RunGestures(K::Pane, {{CtrlClick, 1, ".x..."}, {CtrlClick, 3, ".x.x."}, {Key, 2, "..x.."}},
                "a plain key ends a Ctrl selection");
    // With Shift the row reached joins row 1; a plain key still drops both and selects only its
    // own row.
    RunGestures(K::PickMany, {{Click, 1, ".x..."}, {ShiftKey, 2, ".xx.."}, {Key, 4, "....x"}},
                "adding: Shift adds the row reached");
    RunGestures(K::PickOne, {{Key, 1, ".x..."}, {ShiftKey, 2, "..x.."}},
                "saving: one row, Shift or not");
}

TEST(Selection, KeysMoveFromTheRowLastPressedOrMovedTo) {
    Rows rows(5);
    SelectionRules s(SelectionRules::Kind::Pane);
    s.SetRows(rows.ptrs);
    EXPECT_EQ(s.Current(), -1) << "no row yet";
    // The press alone sets the current row; no release is needed.
    s.RowPressed(3, false, false);
    EXPECT_EQ(s.Current(), 3);
    // Only rows 0 to 4 exist, so the move is ignored and both the current row and the marks stay
    // as they were.
    s.KeyMoved(7, false);
    EXPECT_EQ(s.Current(), 3) << "a row that is not there";
    EXPECT_EQ(rows.Marks(), "...x.");
    s.SelectOnly(2);
    EXPECT_EQ(s.Current(), 2) << "a row selected by name";
    // Setting rows forgets the current one even when the same pointers are passed again.
    s.SetRows(rows.ptrs);
    EXPECT_EQ(s.Current(), -1) << "other rows";
}

TEST(Selection, DragStartsFromAPressedRowNotFromASweep) {
    Rows rows(3);
    SelectionRules s(SelectionRules::Kind::Pane);
    s.SetRows(rows.ptrs);
    // No release follows, so the row counts as held with the left button until the call that ends
    // the drag.
    s.RowPressed(0, false, false);
    EXPECT_TRUE(s.RowLeftHeld());
    EXPECT_FALSE(s.RowReleased(1, false, false)) << "the release ends the drag";
    // A press on empty space starts a sweep, which must not look like a held row, or sweeping over
    // rows would start a drag.
    s.EmptyPressed(false);
    EXPECT_FALSE(s.RowLeftHeld());
    EXPECT_EQ(s.SweepState(), SelectionRules::Sweep::Sweeping);
    EXPECT_FALSE(s.EmptyPressed(true)) << "the press after navigating clears nothing";
}

// A vault of a few names, listed from memory.
struct FakeVault {
    // Paths are kept without a leading slash; List puts it in front when it fills fullPath.
    std::vector<std::pair<std::string, bool>> items; // full path, folder
    int calls = 0;
    // Takes the folder as "/", "", "/Docs" or "Docs", and compares letter case exactly. It returns
    // true even when nothing matches, so a folder that does not exist looks like an empty one.
    bool List(FileEntryList &out, const std::string &folder, bool recurse) {
        ++calls;
        // The closing slash keeps the folder itself and names that merely begin alike out of the
        // result: "Docs/" matches neither "Docs" nor "Docs2/x".
        std::string prefix = folder == "/" || folder.empty() ? "" : folder + "/";
        for (const auto &[path, dir] : items) {
            std::string full = "/" + path;
            std::string rel = path;
            if (!prefix.empty()) {
                std::string p = prefix.substr(prefix[0] == '/' ? 1 : 0);
                if (path.compare(0, p.size(), p) != 0)
                    continue;
                rel = path.substr(p.size());
            }
            // What is left after the prefix shows the depth. Listing /Docs without recursion keeps
            // "old" but drops "old/report-2019.pdf", which still has a slash.
            if (rel.empty() || (!recurse && rel.find('/') != std::string::npos))
                continue;
            auto e = std::make_unique<FileEntry>();
            e->fullPath = full;
            // A slash is always found, since full begins with one.
            e->name = full.substr(full.rfind('/') + 1);
            e->isDirectory = dir;
            e->onComputer = 0;
            out.push_back(std::move(e));
        }
        return true;
    }
};

// The order of the items matters, because List keeps it and the search tests expect results in
// that order. The names starting with "rep" differ in letter case and depth on purpose of the
// prefix tests.
FakeVault SampleVault() {
    return {{{"Docs", true},
             {"Docs/Report.pdf", false},
             {"Docs/old", true},
             {"Docs/old/report-2019.pdf", false},
             {"Docs/notes.md", false},
             {"Music", true},
             {"Music/REPertoire.mp3", false},
             {"top.txt", false}}};
}

std::vector<std::string> Paths(const std::vector<FileEntry *> &found) {
    std::vector<std::string> out;
    for (FileEntry *e : found)
        out.push_back(e->fullPath);
    return out;
}

TEST(Search, PrefixAtAnyDepthListedOncePerSession) {
    FakeVault v = SampleVault();
    // The callback lists the whole subtree, which lets one listing answer for any depth. It holds
    // the vault by reference, so the vault must outlive the search.
    VaultSearch search(
        [&](FileEntryList &out, const std::string &f) { return v.List(out, f, true); });
    using P = std::vector<std::string>;
    EXPECT_EQ(Paths(search.Find("/", "r")),
              (P{"/Docs/Report.pdf", "/Docs/old/report-2019.pdf", "/Music/REPertoire.mp3"}));
    EXPECT_EQ(Paths(search.Find("/", "REP")),
              (P{"/Docs/Report.pdf", "/Docs/old/report-2019.pdf", "/Music/REPertoire.mp3"}));
    // The longer prefix drops REPertoire.mp3, whose fourth letter is an e, without a new listing.
    EXPECT_EQ(Paths(search.Find("/", "repo")),
              (P{"/Docs/Report.pdf", "/Docs/old/report-2019.pdf"}));
    EXPECT_EQ(Paths(search.Find("/", "port")), P{}) << "letters from the middle match nothing";
    EXPECT_EQ(search.Listings(), 1) << "one listing for every keystroke of a session";
    EXPECT_EQ(Paths(search.Find("/Docs", "rep")),
              (P{"/Docs/Report.pdf", "/Docs/old/report-2019.pdf"}));
    EXPECT_EQ(search.Listings(), 2) << "another folder, another session";
    // The folder stays /Docs, so only the ended session can be the cause of the third listing.
    search.End();
    search.Find("/Docs", "n");
    EXPECT_EQ(search.Listings(), 3) << "a session ended lists again";
}

TEST(Search, EachResultNamesTheFolderThatHoldsIt) {
    FakeVault v = SampleVault();
    VaultSearch search(
        [&](FileEntryList &out, const std::string &f) { return v.List(out, f, true); });
    std::vector<std::string> folders;
    for (const FileEntry *e : search.Find("/", "r"))
        folders.push_back(ResultFolder(*e));
    EXPECT_EQ(folders, (std::vector<std::string>{"/Docs", "/Docs/old", "/Music"}));
    // A file at the top gives "/", not an empty string. Only fullPath is filled in, so the folder
    // has to come from that alone.
    struct {
        const char *path, *folder;
    } const cases[] = {
        {"/top.txt", "/"}, {"/a/b/c.txt", "/a/b"}, {"/Übersicht 资料/x", "/Übersicht 资料"}};
    for (const auto &c : cases) {
        FileEntry e;
        e.fullPath = c.path;
        EXPECT_EQ(ResultFolder(e), c.folder) << c.path;
    }
}

TEST(Navigation, BackNextHome) {
    VaultNavigation n;
    EXPECT_TRUE(n.InHome());
    EXPECT_FALSE(n.NextEnabled());
    n.Open("/");
    n.Open("/Docs/old");
    EXPECT_FALSE(n.NextEnabled());
    // One row is a call and the state expected after it. The back column also serves for
    // HomeEnabled, which has to agree with BackEnabled at every step.
    struct Step {
        void (VaultNavigation::*op)();
        const char *current;
        // Back climbs to the parent, not to the folder opened before: from /Docs/old it reaches
        // /Docs, which was never opened. One more Back from "/" enters home, where Current still
        // says "/". Next retraces the path down to /Docs/old and then stays there. Home, unlike
        // reaching home by Back, leaves nothing for Next.
        bool home, back, next;
    } steps[] = {
        {&VaultNavigation::Back, "/Docs", false, true, true},
        {&VaultNavigation::Back, "/", false, true, true},
        {&VaultNavigation::Back, "/", true, false, true},
        {&VaultNavigation::Next, "/", false, true, true},
        {&VaultNavigation::Next, "/Docs", false, true, true},
        {&VaultNavigation::Next, "/Docs/old", false, true, false},
        {&VaultNavigation::Next, "/Docs/old", false, true, false},
        {&VaultNavigation::Back, "/Docs", false, true, true},
        {&VaultNavigation::Home, "/", true, false, false},
        {&VaultNavigation::Next, "/", true, false, false},
    };
    int i = 0;
    for (const Step &s : steps) {
        (n.*s.op)();
        EXPECT_EQ(n.Current(), s.current) << "step " << i;
        EXPECT_EQ(n.InHome(), s.home) << "step " << i;
        EXPECT_EQ(n.BackEnabled(), s.back) << "step " << i;
        EXPECT_EQ(n.HomeEnabled(), s.back) << "step " << i;
        EXPECT_EQ(n.NextEnabled(), s.next) << "step " << i;
        ++i;
    }
}

TEST(Navigation, ADeletedFolderIsForgotten) {
    VaultNavigation n;
    n.Open("/Docs/old/deep");
    // Two steps back lead to /Docs while the deeper path is still there for Next to follow.
    n.Back();
    n.Back();
    // The name matches in any letter case. Forgetting /Docs/old also drops "deep" below it, so the
    // remembered path ends at /Docs and Next has nowhere to go.
    n.Forget("/docs/OLD");
    EXPECT_EQ(n.Remembered(), "/Docs");
    EXPECT_FALSE(n.NextEnabled());
    // A folder that is not on the remembered path changes nothing.
    n.Forget("/Music");
    EXPECT_EQ(n.Remembered(), "/Docs");
}

TEST(FolderTree, FoldersOnlyListedOnce) {
    FakeVault v = SampleVault();
    // Without recursion each listing holds one level, which the tree asks for as folders are
    // opened.
    VaultFolderTree tree(
        [&](FileEntryList &out, const std::string &f) { return v.List(out, f, false); });
    // The empty path names the root. A failure here or in the count must stop the test, since
    // children[0] is read next.
    ASSERT_TRUE(tree.LoadChildren(""));
    ASSERT_EQ(tree.Root().children.size(), 2u) << "files are left out";
    EXPECT_EQ(tree.Root().children[0]->entry.name, "Docs");
    // Both spellings mean the same node. With the root that makes two listings, not three.
    EXPECT_TRUE(tree.LoadChildren("/docs"));
    EXPECT_TRUE(tree.LoadChildren("Docs"));
    EXPECT_EQ(tree.Listings(), 2) << "a folder opened again is not listed again";
    // FakeVault compares case exactly, so "old" can be found only if the tree listed the stored
    // path /Docs and not the "/docs" it was given.
    VaultFolderTree::Node *old = tree.FindNode("DOCS/old");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->entry.fullPath, "/Docs/old");
    EXPECT_EQ(tree.FindNode("Docs/missing"), nullptr);
    // The vault's List would return true for this name, so the refusal has to come from the tree
    // finding no such node.
    EXPECT_FALSE(tree.LoadChildren("Nowhere"));
}

} // namespace
