// Lists and trees whose rows come from a data source: a folder of 10,000
// entries makes controls only for the rows in view, while selection, keys,
// clicks, the wheel, hot rows, header columns and expanding nodes work by row
// index.
#include <gtest/gtest.h>

#include "platform/tests/test_support.h"
#include "platform/ui/list.h"
#include "platform/ui/treeview.h"

namespace ui {
namespace {

using test::Host;
using test::RecordingWnd;
using test::Seen;

// A row class of the program's kind; it counts the rows of its class alive.
class EntryRowUI : public CListTextElementUI {
  public:
    explicit EntryRowUI(int &live) : live_(live) { ++live_; }
    ~EntryRowUI() override { --live_; }
    std::string_view GetClass() const override { return "EntryRowUI"; }

  private:
    int &live_;
};

// A folder listing held as plain records; rows are composed from them.
class FolderSource : public IListDataSource {
  public:
    explicit FolderSource(int n) { Resize(n); }
    void Resize(int n) {
        names.clear();
        for (int i = 0; i < n; ++i) {
            std::string digits = std::to_string(i);
            names.push_back("file " + std::string(5 - digits.size(), '0') + digits);
        }
    }
    int GetRowCount() override { return static_cast<int>(names.size()); }
    std::unique_ptr<CControlUI> ComposeRow(int index) override {
        ++composed;
        auto row = std::make_unique<EntryRowUI>(live);
        row->SetText(0, names[index]);
        row->SetText(1, index % 2 ? "Folder" : "Document");
        row->SetUserData("/vault/" + names[index]);
        return row;
    }
    std::vector<std::string> names;
    int live = 0;     // row controls that exist
    int composed = 0; // row controls ever made
};

class UiListSource : public testing::Test {
  protected:
    void SetUp() override {
        w.Open();
        h = w.GetHWND();
        list = w.Find<CListUI>("listFiles");
        list->SetDataSource(&source);
        w.GetPaintManager().LayoutIfNeeded();
        w.seen.clear();
    }
    void TearDown() override { list->SetDataSource(nullptr); }

    const Rect &Body() const { return list->GetList()->GetPos(); }
    // Rows a body of this height shows at once: whole ones plus a cut one.
    int Screenful() const { return (Body().Height() + 24) / 25 + 1; }
    CScrollBarUI *Bar() const { return list->GetList()->GetVerticalScrollBar(); }
    // Every row control that exists is the one of its index, inside the body.
    void ExpectShownRowsMatchTheirIndexes() {
        int found = 0;
        for (int i = 0; i < list->GetCount(); ++i) {
            auto *row = dynamic_cast<EntryRowUI *>(list->GetItemAt(i));
            if (!row)
                continue;
            ++found;
            EXPECT_EQ(row->GetText(0), source.names[i]);
            EXPECT_EQ(row->GetIndex(), i);
            EXPECT_EQ(list->GetItemIndex(row), i);
            EXPECT_LT(row->GetPos().top, Body().bottom) << i;
            EXPECT_GT(row->GetPos().bottom, Body().top) << i;
        }
        EXPECT_EQ(found, source.live);
    }
    Point CentreOfRow(int index) {
        const Rect &r = list->GetItemAt(index)->GetPos();
        return {r.left + 40, (r.top + r.bottom) / 2};
    }

    FolderSource source{10000};
    RecordingWnd w;
    HWND h = 0;
    CListUI *list = nullptr;
};

TEST_F(UiListSource, TenThousandEntriesMakeAboutAScreenfulOfRows) {
    ASSERT_EQ(list->GetCount(), 10000);
    ASSERT_GT(Body().Height(), 50);
    EXPECT_GE(source.live, Body().Height() / 25);
    EXPECT_LE(source.live, Screenful());
    ASSERT_TRUE(Bar()->IsVisible());
    EXPECT_EQ(Bar()->GetScrollRange(), 10000 * 25 - Body().Height());
    ExpectShownRowsMatchTheirIndexes();

    // The wheel over a row scrolls it away: it is destroyed once the wheel
    // message is done with it, and later rows are made in its place.
    Point top{Body().left + 40, Body().top + 10};
    for (int notch = 0; notch < 50; ++notch)
        Host().Wheel(h, top, -120);
    EXPECT_EQ(Bar()->GetScrollPos(), 50 * 60);
    EXPECT_EQ(list->GetItemAt(0), nullptr);
    ASSERT_NE(list->GetItemAt(3000 / 25), nullptr);
    EXPECT_EQ(list->GetItemAt(3000 / 25)->GetPos().top, Body().top);
    EXPECT_LE(source.live, Screenful());
    EXPECT_GT(source.composed, 100);
    ExpectShownRowsMatchTheirIndexes();

    // Dragging the thumb to the end shows the last rows, the last one flush
    // with the bottom of the body.
    Bar()->SetScrollPos(Bar()->GetScrollRange());
    ASSERT_NE(list->GetItemAt(9999), nullptr);
    EXPECT_EQ(list->GetItemAt(9999)->GetPos().bottom, Body().bottom);
    EXPECT_LE(source.live, Screenful());
    ExpectShownRowsMatchTheirIndexes();
}

TEST_F(UiListSource, SelectionByIndexScrollsTheRowIntoViewAndOutlivesItsControl) {
    ASSERT_TRUE(list->SelectItem(9000));
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"itemselect", "listFiles", 9000}}));
    auto *row = dynamic_cast<EntryRowUI *>(list->GetItemAt(9000));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsSelected());
    EXPECT_GE(row->GetPos().top, Body().top);
    EXPECT_LE(row->GetPos().bottom, Body().bottom);
    EXPECT_LE(source.live, Screenful());

    // Scrolled away, the row's control goes but the selection stays; back in
    // view, the new control is marked selected.
    Bar()->SetScrollPos(0);
    EXPECT_EQ(list->GetItemAt(9000), nullptr);
    EXPECT_EQ(list->GetCurSel(), 9000);
    list->EnsureVisible(9000);
    row = dynamic_cast<EntryRowUI *>(list->GetItemAt(9000));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsSelected());
    EXPECT_FALSE(dynamic_cast<EntryRowUI *>(list->GetItemAt(8999))->IsSelected());

    // Keys move by index and keep the selected row in view.
    struct {
        UINT key;
        int selected;
    } const keys[] = {{VK_END, 9999}, {VK_UP, 9998}, {VK_HOME, 0}, {VK_DOWN, 1}};
    list->SetFocus();
    for (const auto &k : keys) {
        Host().KeyPress(h, k.key);
        EXPECT_EQ(list->GetCurSel(), k.selected) << k.key;
        ASSERT_NE(list->GetItemAt(k.selected), nullptr) << k.key;
        EXPECT_TRUE(dynamic_cast<EntryRowUI *>(list->GetItemAt(k.selected))->IsSelected());
    }
    Host().KeyPress(h, VK_NEXT);
    EXPECT_EQ(list->GetCurSel(), 1 + Body().Height() / 25);

    // Out of range selects nothing.
    EXPECT_FALSE(list->SelectItem(10000));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_LE(source.live, Screenful());
}

TEST_F(UiListSource, TheThumbOfTenThousandRowsIsLongEnoughToTakeHoldOf) {
    // In proportion the thumb would be under a pixel long.
    const Rect thumb = Bar()->ThumbRect();
    ASSERT_EQ(thumb.Width(), Bar()->GetPos().Width());
    EXPECT_GE(thumb.Height(), 20);

    // Taken near its lower end and pulled to the middle of the bar, it
    // follows the pointer (a press just below it would turn a page instead).
    const Rect track = Bar()->GetPos();
    Point grip{(thumb.left + thumb.right) / 2, thumb.top + 18};
    Point middle{grip.x, (track.top + track.bottom) / 2};
    DeliverMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(grip.x, grip.y));
    EXPECT_EQ(Bar()->GetScrollPos(), 0) << "the press takes hold of the thumb";
    Host().MouseMove(h, middle, MK_LBUTTON);
    DeliverMessage(h, WM_LBUTTONUP, 0, MakeLParam(middle.x, middle.y));
    const Rect now = Bar()->ThumbRect();
    EXPECT_NEAR(now.top + 18, middle.y, 1) << "the thumb keeps its place under the pointer";
    // The thumb's travel stands for the whole range.
    long long travel = track.Height() - thumb.Height(), range = Bar()->GetScrollRange();
    EXPECT_EQ(Bar()->GetScrollPos(), (middle.y - 18 - track.top) * range / travel);
    ExpectShownRowsMatchTheirIndexes();
}

// Where the navigation keys move among rows (a line holds one) and icons
// (a line holds four), ten items, three lines to a screenful.
TEST(UiListKeys, NavigationTargetsStayWithinTheItems) {
    struct {
        UINT key;
        int current, perLine, target;
    } const cases[] = {
        {VK_DOWN, -1, 1, 0}, {VK_UP, -1, 1, 0},     {VK_NEXT, -1, 1, 0},  {VK_END, -1, 1, 9},
        {VK_DOWN, 4, 1, 5},  {VK_UP, 4, 1, 3},      {VK_UP, 0, 1, 0},     {VK_DOWN, 9, 1, 9},
        {VK_NEXT, 4, 1, 7},  {VK_NEXT, 8, 1, 9},    {VK_PRIOR, 4, 1, 1},  {VK_PRIOR, 2, 1, 0},
        {VK_HOME, 6, 1, 0},  {VK_END, 6, 1, 9},     {VK_LEFT, 4, 1, -1},  {VK_RIGHT, 4, 1, -1},
        {VK_DOWN, 1, 4, 5},  {VK_DOWN, 7, 4, 9},    {VK_UP, 5, 4, 1},     {VK_UP, 2, 4, 0},
        {VK_LEFT, 5, 4, 4},  {VK_RIGHT, 5, 4, 6},   {VK_RIGHT, 9, 4, 9},  {VK_NEXT, 0, 4, 9},
        {VK_PRIOR, 9, 4, 0}, {VK_RETURN, 4, 1, -1}, {VK_SPACE, 4, 1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NavigationTarget(c.key, c.current, 10, c.perLine, 3), c.target)
            << "key " << c.key << " from " << c.current << ", " << c.perLine << " a line";
    EXPECT_EQ(NavigationTarget(VK_DOWN, -1, 0, 1, 3), -1) << "no items";
}

TEST_F(UiListSource, ClicksHotRowsAndColumnsWorkOnComposedRows) {
    Bar()->SetScrollPos(7000 * 25);
    ASSERT_NE(list->GetItemAt(7002), nullptr);
    Host().MouseMove(h, CentreOfRow(7002));
    auto *hot = dynamic_cast<EntryRowUI *>(list->GetItemAt(7002));
    EXPECT_TRUE(hot->IsHot());
    Host().Click(h, CentreOfRow(7001));
    EXPECT_EQ(list->GetCurSel(), 7001);
    EXPECT_FALSE(hot->IsHot());
    Host().DoubleClick(h, CentreOfRow(7003));
    std::vector<Seen> rows;
    for (const Seen &seen : w.seen)
        if (seen.type != "mouseenter" && seen.type != "mouseleave")
            rows.push_back(seen);
    EXPECT_EQ(rows, (std::vector<Seen>{{"setfocus", "listFiles", 0},
                                       {"itemclick", "", 0},
                                       {"itemselect", "listFiles", 7001},
                                       {"itemclick", "", 0},
                                       {"itemselect", "listFiles", 7003},
                                       {"itemactivate", "", 0}}));
    EXPECT_EQ(list->GetCurSel(), 7003);

    // The picture: the selected row in the list's selected colour, its
    // second cell inked under the second header column.
    std::string path = ui::test::OwnTempFile("ui_list_source.png");
    Host().MouseMove(h, {Body().left + 2, Body().top - 40}); // away from the rows
    ASSERT_TRUE(Host().RenderToPng(h, path));
    test::Picture pic(path);
    const Rect &row = list->GetItemAt(7003)->GetPos();
    const auto &columns = list->GetListInfo().columns;
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(pic.At(columns[2].second - 3, row.top + 2), 0xFFFEF2F4u);
    int inked = pic.Inked({columns[1].first, row.top, columns[1].second, row.bottom}, 0xFFFEF2F4);
    EXPECT_GT(inked, 10) << "the cell text 'Folder' is drawn in its column";
}

TEST_F(UiListSource, ColumnsWiderThanTheListScrollSidewaysWithTheHeader) {
    // Columns of 200 + 120 + 110 pixels in a list 300 pixels wide.
    list->SetFixedWidth(300);
    list->ApplyAttributeList(R"(hscrollbar="true")");
    w.GetPaintManager().LayoutIfNeeded();
    CScrollBarUI *side = list->GetList()->GetHorizontalScrollBar();
    ASSERT_TRUE(side->IsVisible());
    ASSERT_TRUE(Bar()->IsVisible());
    int view = Body().Width() - 8; // less the vertical bar
    EXPECT_EQ(side->GetScrollRange(), 430 - view);
    EXPECT_EQ(Bar()->GetScrollRange(), 10000 * 25 - (Body().Height() - 8));
    const Rect listPos = list->GetPos();
    ASSERT_NE(list->GetItemAt(0), nullptr);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().Width(), 430);

    // Shift and the wheel over the rows: rows, header and columns move together.
    Host().Wheel(h, CentreOfRow(1), -120, MK_SHIFT);
    int shift = list->GetList()->GetHorizontalScrollPos();
    EXPECT_EQ(shift, 60);
    EXPECT_EQ(list->GetList()->GetScrollPos(), 0);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().left, listPos.left - shift);
    EXPECT_EQ(list->GetHeader()->GetItemAt(0)->GetPos().left, listPos.left - shift);
    EXPECT_EQ(list->GetHeader()->GetItemAt(2)->GetPos().right, listPos.left - shift + 430);
    EXPECT_EQ(list->GetListInfo().columns[1].first, listPos.left - shift + 200);
    // Rows made later, scrolled in from below, take the same place.
    Host().Wheel(h, {Body().left + 40, Body().top + 30}, -120 * 20);
    EXPECT_EQ(list->GetList()->GetScrollPos(), 1200);
    ASSERT_NE(list->GetItemAt(1200 / 25), nullptr);
    EXPECT_EQ(list->GetItemAt(1200 / 25)->GetPos().left, listPos.left - shift);
    EXPECT_LE(source.live, Screenful());
}

TEST_F(UiListSource, ReloadingAndReturningToOwnRows) {
    list->SelectItem(9000);
    source.Resize(3);
    list->ReloadData();
    w.GetPaintManager().LayoutIfNeeded();
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetCurSel(), -1) << "the selected row is gone";
    EXPECT_EQ(source.live, 3);
    EXPECT_FALSE(Bar()->IsVisible());
    ExpectShownRowsMatchTheirIndexes();

    // While the source is set the list takes no rows of its own.
    auto stray = std::make_unique<CListLabelElementUI>();
    bool taken = list->Add(stray.get());
    if (taken)
        stray.release();
    EXPECT_FALSE(taken);
    list->SetDataSource(nullptr);
    EXPECT_EQ(source.live, 0);
    EXPECT_EQ(list->GetCount(), 0);
    auto *own = new CListLabelElementUI;
    own->SetText("own row");
    EXPECT_TRUE(list->Add(own));
    EXPECT_TRUE(list->SelectItem(0));
    EXPECT_EQ(list->GetItemAt(0), own);
}

// A folder tree: 10,000 top-level folders (ids 1 to 10,000), each with three
// sub-folders (ids from 100,000) of their own; folder 1 gets `extra` more.
// Before it is listed, every top-level folder may have sub-folders; the
// folder `empty` turns out to have none.
class FolderTree : public ITreeDataSource {
  public:
    static constexpr NodeId kFirstChild = 100000;
    int GetChildCount(NodeId parent) override {
        ++asked[parent];
        if (parent == kRoot)
            return 10000;
        if (parent == empty)
            return 0;
        return parent < kFirstChild ? 3 + (parent == 2 ? extra : 0) : 0;
    }
    bool MayHaveChildren(NodeId id) override { return id < kFirstChild; }
    NodeId GetChild(NodeId parent, int i) override {
        return parent == kRoot ? i + 1 : kFirstChild + (parent - 1) * 10 + i;
    }
    void ComposeNode(NodeId id, CTreeNodeUI &node) override {
        node.SetText(Name(id));
        node.SetUserData("C:\\" + Name(id));
    }
    static std::string Name(NodeId id) {
        if (id >= kFirstChild)
            return Name((id - kFirstChild) / 10 + 1) + "\\" + char('a' + (id - kFirstChild) % 10);
        std::string digits = std::to_string(id - 1);
        return "folder " + std::string(5 - digits.size(), '0') + digits;
    }
    std::map<NodeId, int> asked; // children asked for, by parent
    int extra = 0;
    NodeId empty = 0;
};

class UiTreeSource : public testing::Test {
  protected:
    void SetUp() override {
        w.Open();
        h = w.GetHWND();
        tree = new CTreeViewUI;
        tree->SetName("tree");
        tree->SetFixedHeight(150);
        auto *body = dynamic_cast<CContainerUI *>(w.Find<CControlUI>("vLayoutBody"));
        body->AddAt(tree, 0);
        tree->SetTreeSource(&source);
        w.GetPaintManager().LayoutIfNeeded();
        w.seen.clear();
    }
    void TearDown() override { tree->SetTreeSource(nullptr); }

    // The node controls that exist, and how many rows the tree's body shows.
    int NodeControls() const { return static_cast<int>(tree->GetList()->GetCount()); }
    int Screenful() const { return (tree->GetList()->GetPos().Height() + 24) / 25 + 1; }
    CTreeNodeUI *Row(int row) const { return dynamic_cast<CTreeNodeUI *>(tree->GetItemAt(row)); }
    std::string TextOfRow(int row) {
        tree->EnsureVisible(row);
        return Row(row) ? Row(row)->GetText() : "(no control)";
    }
    Point FolderButtonOf(int row) {
        const Rect &r = Row(row)->GetFolderButton()->GetPos();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    FolderTree source;
    RecordingWnd w;
    HWND h = 0;
    CTreeViewUI *tree = nullptr;
};

TEST_F(UiTreeSource, TenThousandFoldersMakeNodesOnlyForTheRowsInView) {
    EXPECT_EQ(tree->GetCount(), 10000);
    EXPECT_LE(NodeControls(), Screenful());
    EXPECT_GE(NodeControls(), 150 / 25);
    EXPECT_EQ(source.asked, (std::map<ITreeDataSource::NodeId, int>{{0, 1}}))
        << "children are asked for only of expanded nodes";
    EXPECT_EQ(TextOfRow(9999), "folder 09999");
    EXPECT_LE(NodeControls(), Screenful());
    EXPECT_EQ(tree->GetNodeAt(9999), 10000u);
    EXPECT_EQ(tree->GetRowOfNode(10000), 9999);
    auto stray = std::make_unique<CTreeNodeUI>();
    bool taken = tree->Add(stray.get());
    if (taken)
        stray.release();
    EXPECT_FALSE(taken) << "a tree with a source takes no nodes of its own";
}

TEST_F(UiTreeSource, FolderButtonsAndDoubleClicksExpandAndCollapseNodes) {
    CTreeNodeUI *second = Row(1); // folder 00001, node 2
    ASSERT_NE(second, nullptr);
    Host().Click(h, FolderButtonOf(1));
    EXPECT_TRUE(tree->IsNodeExpanded(2));
    EXPECT_EQ(Row(1), second) << "the expanded node keeps its control";
    EXPECT_TRUE(second->IsExpanded());
    EXPECT_EQ(tree->GetCount(), 10003);
    EXPECT_EQ(TextOfRow(2), "folder 00001\\a");
    EXPECT_EQ(TextOfRow(4), "folder 00001\\c");
    EXPECT_EQ(TextOfRow(5), "folder 00002");
    EXPECT_EQ(Row(2)->GetItemLabel()->GetPos().left - Row(1)->GetItemLabel()->GetPos().left,
              tree->GetIndent());
    std::vector<std::string> types = w.Types();
    EXPECT_NE(std::find(types.begin(), types.end(), "selectchanged"), types.end());

    // The selection stays on its node while rows come and go above it.
    ASSERT_TRUE(tree->SelectItem(5));
    w.GetPaintManager().LayoutIfNeeded();
    Host().Click(h, FolderButtonOf(1));
    EXPECT_FALSE(tree->IsNodeExpanded(2));
    EXPECT_EQ(tree->GetCount(), 10000);
    EXPECT_EQ(tree->GetCurSel(), 2);
    EXPECT_EQ(tree->GetNodeAt(tree->GetCurSel()), 3u);

    // A double click on the node's text expands it again (and selects it).
    const Rect &label = Row(1)->GetItemLabel()->GetPos();
    Host().DoubleClick(h, {label.left + 10, (label.top + label.bottom) / 2});
    EXPECT_TRUE(tree->IsNodeExpanded(2));
    EXPECT_EQ(tree->GetCount(), 10003);
    EXPECT_EQ(tree->GetCurSel(), 1);
    EXPECT_EQ(w.seen.back().type, "itemactivate");

    // A folder listed again (more sub-folders) while it is open.
    ASSERT_TRUE(tree->SelectItem(5));
    source.extra = 2;
    tree->ReloadTree();
    EXPECT_EQ(tree->GetCount(), 10005);
    EXPECT_EQ(tree->GetCurSel(), 7);
    EXPECT_EQ(TextOfRow(6), "folder 00001\\e");
    // The last folder, far out of view, expands as well.
    tree->ExpandNode(10000, true);
    EXPECT_EQ(tree->GetRowOfNode(10000), 10004);
    EXPECT_EQ(TextOfRow(10007), "folder 09999\\c");
    EXPECT_LE(NodeControls(), Screenful());
}

// The width and height of what is drawn in `r` over the white background.
Size InkedExtent(const test::Picture &pic, const Rect &r) {
    Rect box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pic.Inked({x, y, x + 1, y + 1}, 0xFFFFFFFF) > 0)
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    return box.IsEmpty() ? Size{} : Size{box.Width(), box.Height()};
}

// Each row that has or may have children shows a glyph that opens it: a
// triangle pointing right (taller than wide) while closed, down (wider than
// tall) once open; a row without children shows none, and a folder that
// turns out empty loses its glyph when opened.
TEST_F(UiTreeSource, RowsThatMayHaveChildrenShowAnExpandGlyphThatFollowsTheirState) {
    source.empty = 3; // folder 00002
    tree->SetBkColor(0xFFFFFFFF);
    tree->ExpandNode(2, true);
    w.GetPaintManager().LayoutIfNeeded();
    std::string path = ui::test::OwnTempFile("ui_tree_glyphs.png");
    auto glyphs = [&] {
        EXPECT_TRUE(Host().RenderToPng(h, path));
        test::Picture pic(path);
        std::vector<Size> out;
        for (int row = 0; row < 6; ++row)
            out.push_back(InkedExtent(pic, Row(row)->GetExpander()->GetPos()));
        return out;
    };
    const Size closed{4, 8}, open{8, 4}, none{};
    EXPECT_EQ(glyphs(), (std::vector<Size>{closed, open, none, none, none, closed}))
        << "folder 00000, 00001 open with its three sub-folders, 00002";
    EXPECT_EQ(source.asked.count(3), 0u) << "a closed folder is not listed for its glyph";

    // Opening 00002 through its glyph: it has nothing, and the glyph goes.
    const Rect &glyph = Row(5)->GetExpander()->GetPos();
    Host().Click(h, {glyph.left + glyph.Width() / 2, glyph.top + glyph.Height() / 2});
    EXPECT_TRUE(tree->IsNodeExpanded(3));
    EXPECT_FALSE(Row(5)->HasChildren());
    EXPECT_EQ(glyphs().back(), none);
    // Closing 00001 through its glyph.
    const Rect &second = Row(1)->GetExpander()->GetPos();
    Host().Click(h, {second.left + second.Width() / 2, second.top + second.Height() / 2});
    EXPECT_FALSE(tree->IsNodeExpanded(2));
    w.GetPaintManager().LayoutIfNeeded();
    EXPECT_EQ(glyphs()[1], closed);
}

} // namespace
} // namespace ui
