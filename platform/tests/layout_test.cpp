// Layout: the distribution of one length as a table of cases, then whole
// layouts (padding, insets, gaps, floats, hidden children, scrolling).
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "platform/ui/container.h"
#include "platform/ui/layout.h"

namespace ui {
namespace {

// Test names from the cases' descriptions.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case> &info) {
    // Test names may hold only letters, digits and underscores and must be unique within a suite,
    // so two descriptions that differ only in punctuation would clash. "no items" becomes
    // "no_items".
    std::string name;
    // The cast matters: isalnum is undefined for a negative char other than EOF, which a non-ASCII
    // byte could give.
    for (const char *p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// One call of DistributeLength. `expected` holds one length per item, in item order. An item
// written as {} sets nothing and so stretches; PrintTo makes a failing case show its description
// instead of raw bytes.
struct DistributeCase {
    const char *what;
    int available;
    int gap;
    std::vector<LayoutItem> items;
    std::vector<int> expected;
    friend void PrintTo(const DistributeCase &c, std::ostream *os) { *os << c.what; }
};

class DistributeLengthTest : public testing::TestWithParam<DistributeCase> {};

TEST_P(DistributeLengthTest, GivesEachItemItsLength) {
    const DistributeCase &c = GetParam();
    EXPECT_EQ(DistributeLength(c.available, c.gap, c.items), c.expected) << c.what;
}

// Gaps come off first, then fixed and percent lengths, and the stretching items share what
// remains. With 100 pixels and two gaps of 10, 80 are left for three items: 26 each and 2 over, so
// 27, 27, 26. A bound that is hit changes the others' share: with 20 pixels and a maximum of 6 on
// the first item, the other two split 14 as 7 and 7. When nothing is left, lengths stop at the
// minimum or at 0 and do not go negative.
const DistributeCase kDistributeCases[] = {
    {"no items", 100, 5, {}, {}},
    {"one stretching item takes all", 100, 0, {{}}, {100}},
    {"stretching items share equally", 90, 0, {{}, {}, {}}, {30, 30, 30}},
    {"left-over pixels go to the first items", 100, 0, {{}, {}, {}}, {34, 33, 33}},
    {"fixed items keep their length", 100, 0, {{.fixed = 30}, {}}, {30, 70}},
    {"gaps are taken before sharing", 100, 10, {{}, {}, {}}, {27, 27, 26}},
    {"a minimum wins over the share", 100, 0, {{.min = 80}, {}}, {80, 20}},
    {"a maximum caps the share and frees space", 100, 0, {{.max = 10}, {}, {}}, {10, 45, 45}},
    {"a capped item does not take a left-over pixel", 20, 0, {{.max = 6}, {}, {}}, {6, 7, 7}},
    {"percent of the space after gaps", 110, 10, {{.percent = 50}, {}}, {50, 50}},
    {"fixed is clamped by its bounds", 100, 0, {{.fixed = 200, .max = 60}, {}}, {60, 40}},
    {"overflow leaves stretching items at their minimum",
     50,
     0,
     {{.fixed = 80}, {.min = 5}},
     {80, 5}},
    {"no space at all", 0, 4, {{}, {}}, {0, 0}},
};

INSTANTIATE_TEST_SUITE_P(UiLayout, DistributeLengthTest, testing::ValuesIn(kDistributeCases),
                         CaseName<DistributeCase>);

// Whole layouts: a container of three children in a 200 x 100 area.
struct ArrangeCase {
    // The attribute strings use the skin's own syntax. `expected` needs one entry for each of
    // `childAttrs`, in the same order, since the test indexes both together; an empty rectangle
    // stands for a child that was never placed.
    const char *what;
    bool vertical;
    const char *containerAttrs;
    std::vector<const char *> childAttrs;
    std::vector<Rect> expected;
    friend void PrintTo(const ArrangeCase &c, std::ostream *os) { *os << c.what; }
};

class ArrangeTest : public testing::TestWithParam<ArrangeCase> {};

TEST_P(ArrangeTest, PlacesChildren) {
    const ArrangeCase &c = GetParam();
    // The two branches have different pointer types, so one is cast to the common base to give the
    // conditional a single type.
    std::unique_ptr<CContainerUI> box(
        c.vertical ? static_cast<CContainerUI *>(new CVerticalLayoutUI) : new CHorizontalLayoutUI);
    // Attribute errors are collected here, and the assertion before the layout stops the test on
    // them, so a mistyped case is reported as such and not as a wrong rectangle.
    std::vector<Diagnostic> problems;
    AttrContext ctx("layout case", 1, &problems);
    box->ApplyAttributeList(c.containerAttrs, ctx);
    std::vector<CControlUI *> children;
    for (const char *attrs : c.childAttrs) {
        auto *child = new CControlUI;
        child->ApplyAttributeList(attrs, ctx);
        // The container takes ownership of the child; `children` only keeps plain pointers for the
        // checks, valid while `box` lives.
        box->Add(child);
        children.push_back(child);
    }
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    // Setting the position lays out the children at once. The area does not start at the origin,
    // so a layout that forgot to add the container's corner would fail.
    box->SetPos({10, 20, 210, 120});
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->GetPos(), c.expected[i]) << c.what << ", child " << i;
}

// Rectangles are left, top, right, bottom in the container's coordinate space, not relative to its
// corner. For the inset case, 5 on each side leaves 190 x 90 from (15, 25); two gaps of 10 and two
// fixed heights of 20 leave 30 for the middle child, from 55 to 85. Padding counts towards the
// space a child uses: 5 + 40 + 5 puts the next child at 60. A floating child's pos is relative to
// the corner, so 5,6 lands at (15, 26).
const ArrangeCase kArrangeCases[] = {
    {"vertical stretch",
     true,
     "",
     {"", "height=\"20\"", ""},
     {{10, 20, 210, 60}, {10, 60, 210, 80}, {10, 80, 210, 120}}},
    {"horizontal stretch",
     false,
     "",
     {"width=\"50\"", "", ""},
     {{10, 20, 60, 120}, {60, 20, 135, 120}, {135, 20, 210, 120}}},
    {"inset and child padding",
     true,
     "inset=\"5,5,5,5\" childpadding=\"10\"",
     {"height=\"20\"", "", "height=\"20\""},
     {{15, 25, 205, 45}, {15, 55, 205, 85}, {15, 95, 205, 115}}},
    {"padding is outside the child",
     false,
     "",
     {"width=\"40\" padding=\"5,10,5,10\"", "", "width=\"40\""},
     {{15, 30, 55, 110}, {60, 20, 170, 120}, {170, 20, 210, 120}}},
    {"fixed cross size",
     true,
     "",
     {"width=\"50\" height=\"10\"", "", "height=\"10\""},
     {{10, 20, 60, 30}, {10, 30, 210, 110}, {10, 110, 210, 120}}},
    {"hidden children take no space",
     true,
     "",
     {"visible=\"false\"", "", ""},
     {{}, {10, 20, 210, 70}, {10, 70, 210, 120}}},
    {"floating children sit at their pos",
     true,
     "",
     {"float=\"true\" pos=\"5,6,25,16\"", "", ""},
     {{15, 26, 35, 36}, {10, 20, 210, 70}, {10, 70, 210, 120}}},
    {"percent sizes",
     false,
     "",
     {"width=\"25%\"", "", "width=\"25%\""},
     {{10, 20, 60, 120}, {60, 20, 160, 120}, {160, 20, 210, 120}}},
    {"min and max",
     false,
     "",
     {"maxwidth=\"20\"", "minwidth=\"150\"", ""},
     {{10, 20, 30, 120}, {30, 20, 180, 120}, {180, 20, 210, 120}}},
};

INSTANTIATE_TEST_SUITE_P(UiLayout, ArrangeTest, testing::ValuesIn(kArrangeCases),
                         CaseName<ArrangeCase>);

TEST(UiLayout, TabLayoutShowsOnePageAndKeepsItWhenPagesAreInserted) {
    CTabLayoutUI tab;
    auto *a = new CControlUI;
    auto *b = new CControlUI;
    auto *c = new CControlUI;
    tab.Add(a);
    tab.Add(b);
    // The first page added shows without being selected; later ones start hidden.
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    ASSERT_TRUE(tab.SelectItem(1));
    // Inserting before the selected page moves its index from 1 to 2. The selection has to follow
    // the page, not the number, or `a` would appear in place of `b`.
    tab.AddAt(c, 0);
    EXPECT_EQ(tab.GetCurSel(), 2);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(c->IsVisible());
    // Three pages have indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(tab.SelectItem(3));
}

TEST(UiLayout, TallContentScrollsAndKeepsChildrenOffByThePosition) {
    CVerticalLayoutUI box;
    box.EnableScrollBar(true);
    std::vector<CControlUI *> rows;
    for (int i = 0; i < 10; ++i) {
        auto *row = new CControlUI;
        row->SetFixedHeight(30);
        box.Add(row);
        rows.push_back(row);
    }
    box.SetPos({0, 0, 100, 100});
    CScrollBarUI *bar = box.GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    // Ten rows of 30 make 300 pixels of content in a view of 100, which leaves 200 to scroll.
    EXPECT_EQ(bar->GetScrollRange(), 200);
    EXPECT_EQ(rows[0]->GetPos().right, 100 - 8) << "the bar takes its width";
    box.SetScrollPos(45);
    EXPECT_EQ(rows[2]->GetPos().top, 60 - 45);
    // The last row ends at 300 in the content, so it scrolls just far enough, to 200, for its
    // bottom to meet the view's bottom.
    box.EnsureVisible(rows[9]);
    EXPECT_EQ(rows[9]->GetPos().bottom, 100);
    // A position past the end is clamped to the range.
    box.SetScrollPos(1000);
    EXPECT_EQ(box.GetScrollPos(), 200);
}

// Scrolling: a container of 200 x 100 at (10, 20) whose content may be wider
// or taller than itself; bars are 8 pixels thick. After the bars are checked
// the container is scrolled to (hScroll, vScroll) and the children placed.
struct ScrollCase {
    const char *what;
    bool vertical;
    const char *containerAttrs;
    std::vector<const char *> childAttrs;
    int vRange, hRange; // -1: that bar is not shown
    // Positions to ask for, not necessarily those reached: the case whose content fits asks for 40
    // both ways and expects no movement.
    int vScroll, hScroll;
    std::vector<Rect> expected;
    friend void PrintTo(const ScrollCase &c, std::ostream *os) { *os << c.what; }
};

class ScrollTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, ShowsTheBarsTheContentNeedsAndMovesTheChildren) {
    const ScrollCase &c = GetParam();
    std::unique_ptr<CContainerUI> box(
        c.vertical ? static_cast<CContainerUI *>(new CVerticalLayoutUI) : new CHorizontalLayoutUI);
    std::vector<Diagnostic> problems;
    AttrContext ctx("scroll case", 1, &problems);
    box->ApplyAttributeList(c.containerAttrs, ctx);
    std::vector<CControlUI *> children;
    for (const char *attrs : c.childAttrs) {
        auto *child = new CControlUI;
        child->ApplyAttributeList(attrs, ctx);
        box->Add(child);
        children.push_back(child);
    }
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    box->SetPos({10, 20, 210, 120});
    // The bars are read after the layout, because that decides which of them are shown.
    struct {
        CScrollBarUI *bar;
        int range;
        const char *name;
    } const bars[] = {{box->GetVerticalScrollBar(), c.vRange, "vertical"},
                      {box->GetHorizontalScrollBar(), c.hRange, "horizontal"}};
    for (const auto &b : bars) {
        // A bar that was not enabled may be null, which counts as not shown.
        bool shown = b.bar && b.bar->IsVisible();
        EXPECT_EQ(shown, b.range >= 0) << c.what << ": " << b.name << " bar";
        if (shown) {
            EXPECT_EQ(b.bar->GetScrollRange(), b.range) << c.what << ": " << b.name << " range";
        }
    }
    if (CScrollBarUI *h = box->GetHorizontalScrollBar(); h && h->IsVisible()) {
        // With both bars shown, the horizontal one ends 8 pixels early, at 202, to leave the
        // corner to the vertical one.
        int right = c.vRange >= 0 ? 202 : 210;
        EXPECT_EQ(h->GetPos(), (Rect{10, 112, right, 120})) << c.what;
    }
    box->SetScrollPos(c.vScroll);
    box->SetHorizontalScrollPos(c.hScroll);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->GetPos(), c.expected[i]) << c.what << ", child " << i;
}

// A range is the content's size less the view's, and each bar shown takes 8 pixels off the view in
// the other direction. In the case where one bar brings on the other, 196 fits into 200, but the
// height of 105 exceeds 100; the vertical bar narrows the view to 192, so 4 pixels overflow
// sideways, and the horizontal bar then cuts the height to 92, for a vertical range of 13. A child
// without a width stretches to the content's width, not the view's: 500 in the first case.
const ScrollCase kScrollCases[] = {
    {"wide children of a vertical layout scroll sideways",
     true,
     "hscrollbar=\"true\"",
     {"width=\"500\" height=\"30\"", "height=\"30\""},
     -1,
     300,
     0,
     100,
     {{-90, 20, 410, 50}, {-90, 50, 410, 80}}},
    {"a horizontal layout wider than itself",
     false,
     "hscrollbar=\"true\"",
     {"width=\"120\"", "width=\"120\"", "width=\"120\""},
     -1,
     160,
     0,
     160,
     {{-150, 20, -30, 112}, {-30, 20, 90, 112}, {90, 20, 210, 112}}},
    {"wide and tall content shows both bars",
     true,
     "hscrollbar=\"true\" vscrollbar=\"true\"",
     {"width=\"300\" height=\"60\"", "height=\"60\"", "height=\"60\""},
     88,
     108,
     88,
     108,
     {{-98, -68, 202, -8}, {-98, -8, 202, 52}, {-98, 52, 202, 112}}},
    {"the vertical bar's width makes the horizontal bar needed",
     true,
     "hscrollbar=\"true\" vscrollbar=\"true\"",
     {"width=\"196\" height=\"55\"", "height=\"50\""},
     13,
     4,
     13,
     4,
     {{6, 7, 202, 62}, {6, 62, 202, 112}}},
    {"content that fits shows no bar and does not move",
     true,
     "hscrollbar=\"true\" vscrollbar=\"true\"",
     {"width=\"150\" height=\"30\"", "height=\"30\""},
     -1,
     -1,
     40,
     40,
     {{10, 20, 160, 50}, {10, 50, 210, 80}}},
};

INSTANTIATE_TEST_SUITE_P(UiLayout, ScrollTest, testing::ValuesIn(kScrollCases),
                         CaseName<ScrollCase>);

TEST(UiLayout, TheWheelWithShiftAndTheThumbScrollSideways) {
    CVerticalLayoutUI box;
    box.EnableScrollBar(true);
    box.EnableHorizontalScrollBar(true);
    for (int i = 0; i < 10; ++i) {
        auto *row = new CControlUI;
        row->SetFixedHeight(30);
        row->SetFixedWidth(400);
        box.Add(row);
    }
    box.SetPos({0, 0, 200, 100});
    TEventUI wheel;
    wheel.type = UiEvent::ScrollWheel;
    // One notch towards the end, which scrolls by 60 pixels.
    wheel.wheelDelta = -120;
    box.Event(wheel);
    EXPECT_EQ(box.GetScrollPos(), 60);
    EXPECT_EQ(box.GetHorizontalScrollPos(), 0);
    // The same event with shift held must move only the horizontal position, so the vertical one
    // is expected to stay at 60.
    wheel.keyState = MK_SHIFT;
    box.Event(wheel);
    EXPECT_EQ(box.GetScrollPos(), 60);
    EXPECT_EQ(box.GetHorizontalScrollPos(), 60);

    // Dragging the thumb by a pixel of its free track scrolls range / free.
    CScrollBarUI *bar = box.GetHorizontalScrollBar();
    // The vertical bar takes 8 of the 200 pixels, so the view is 192 wide.
    ASSERT_EQ(bar->GetScrollRange(), 400 - 192);
    Rect thumb = bar->ThumbRect();
    // The distance the thumb can travel; it stands for the whole range of 208.
    int free = bar->GetPos().Width() - thumb.Width();
    TEventUI e;
    // A point inside the thumb, so that the press takes hold of it instead of turning a page.
    e.pt = {thumb.left + 2, thumb.top + 4};
    e.type = UiEvent::ButtonDown;
    bar->Event(e);
    e.type = UiEvent::MouseMove;
    // Half the travel adds half the range, 104, to the 60 already scrolled. Whole-pixel rounding
    // is why the check allows a difference of 2.
    e.pt.x += free / 2;
    bar->Event(e);
    EXPECT_NEAR(box.GetHorizontalScrollPos(), 60 + 208 / 2, 2);
    // The pointer is now far outside the bar, yet the drag goes on and stops at the end of the
    // range.
    e.pt.x += 1000;
    bar->Event(e);
    EXPECT_EQ(box.GetHorizontalScrollPos(), 208);
    // A press on the track beside the thumb moves a page back.
    e.type = UiEvent::ButtonUp;
    // The release has to come before the next press, which would otherwise arrive in the middle of
    // a drag.
    bar->Event(e);
    e.type = UiEvent::ButtonDown;
    // The thumb is now at the right end, so the bar's left edge is bare track. `thumb` was
    // measured before the drag, but only its top is used, which sideways movement leaves
    // unchanged. A page is the view's width, 192, so the position ends at 16.
    e.pt = {bar->GetPos().left + 1, thumb.top + 4};
    bar->Event(e);
    EXPECT_EQ(box.GetHorizontalScrollPos(), 208 - 192);
}

} // namespace
} // namespace ui
