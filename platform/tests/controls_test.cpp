// The standard controls driven through synthetic input: edit, combo, list,
// tree, options, link text, progress, rich text, and control timers.
#include <gtest/gtest.h>

#include "platform/tests/test_support.h"
#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/progress.h"
#include "platform/ui/richedit.h"
#include "platform/ui/treeview.h"

namespace ui {
namespace {

using test::Host;
using test::RecordingWnd;
using test::Seen;

// Gives each test a freshly opened window and its handle. Input goes in through Host() and the
// handle, and the notifications that come out are read from w.seen.
class UiControls : public testing::Test {
  protected:
    void SetUp() override {
        w.Open();
        h = w.GetHWND();
        // Whatever opening the window recorded is dropped, so the counts in a test start from
        // zero.
        w.seen.clear();
    }
    // Both type and sender must match exactly. An empty sender therefore does not mean "anyone":
    // it counts the notifications of controls that have no name, such as the folder buttons in the
    // tree test.
    int Count(std::string_view type, std::string_view sender) const {
        int n = 0;
        for (const Seen &s : w.seen)
            n += s.type == type && s.sender == sender;
        return n;
    }
    RecordingWnd w;
    HWND h = 0;
};

// ---- edit ---------------------------------------------------------------

TEST_F(UiControls, EditTakesTypedAndCommittedTextAndRaisesTextChanged) {
    auto *edit = w.Find<CEditUI>("edtName");
    Host().Click(h, w.CentreOf("edtName"));
    Host().TypeText(h, "ab");
    Host().TypeText(h, "保险库"); // committed by the input method in one go
    EXPECT_EQ(edit->GetText(), "ab保险库");
    // One notification for each character, even for those committed together: two for "ab" and
    // three for the Chinese text.
    EXPECT_EQ(Count("textchanged", "edtName"), 5);
    // Backspace takes the last character whole, not one of its UTF-8 bytes, leaving "ab保险"; Home
    // and Delete then take the "a".
    Host().KeyPress(h, VK_BACK);
    Host().KeyPress(h, VK_HOME);
    Host().KeyPress(h, VK_DELETE);
    EXPECT_EQ(edit->GetText(), "b保险");
    Host().KeyPress(h, VK_RETURN);
    EXPECT_EQ(w.seen.back(), (Seen{"return", "edtName", 0}));
    Host().TypeText(h, "\t\x01"); // control characters are not text
    EXPECT_EQ(edit->GetText(), "b保险");
}

TEST_F(UiControls, EditStopsAtMaxCharAndMasksPasswords) {
    auto *edit = w.Find<CEditUI>("edtName");
    ASSERT_EQ(edit->GetMaxChar(), 32);
    Host().Click(h, w.CentreOf("edtName"));
    Host().TypeText(h, std::string(40, 'x'));
    EXPECT_EQ(edit->GetText(), std::string(32, 'x'));
    // The eight characters beyond the limit change nothing, so they raise nothing.
    EXPECT_EQ(Count("textchanged", "edtName"), 32);
    edit->SetText("密码pw");
    edit->SetPasswordMode(true);
    // The mask has one dot for each character, not for each byte: "密码pw" is four characters in
    // eight bytes.
    EXPECT_EQ(edit->DisplayedText(), "●●●●");
    EXPECT_EQ(edit->GetText(), "密码pw");
    edit->SetText(std::string(50, 'y'));
    EXPECT_EQ(edit->GetText().size(), 32u) << "text from code is cut as well";
}

TEST_F(UiControls, EditSelectsCopiesCutsAndPastes) {
    auto *edit = w.Find<CEditUI>("edtName");
    Host().Click(h, w.CentreOf("edtName"));
    Host().TypeText(h, "hello world");
    // Typing left the caret at the end, so two steps left with Shift held select the last two
    // letters.
    Host().KeyPress(h, VK_LEFT, MK_SHIFT);
    Host().KeyPress(h, VK_LEFT, MK_SHIFT);
    EXPECT_EQ(edit->GetSelText(), "ld");
    Host().KeyPress(h, 'X', MK_CONTROL);
    EXPECT_EQ(edit->GetText(), "hello wor");
    EXPECT_EQ(Host().GetClipboardText(), "ld");
    Host().KeyPress(h, VK_HOME);
    Host().KeyPress(h, 'V', MK_CONTROL);
    EXPECT_EQ(edit->GetText(), "ldhello wor");
    Host().KeyPress(h, 'A', MK_CONTROL);
    Host().KeyPress(h, 'C', MK_CONTROL);
    EXPECT_EQ(Host().GetClipboardText(), "ldhello wor");
    Host().TypeText(h, "Z");
    EXPECT_EQ(edit->GetText(), "Z") << "typing replaces the selection";
    // A password is never copied out.
    edit->SetPasswordMode(true);
    // The field holds "Z" at this point and the clipboard still has the earlier text. Had the copy
    // worked on the password, the clipboard would now read "Z".
    Host().KeyPress(h, 'A', MK_CONTROL);
    Host().KeyPress(h, 'C', MK_CONTROL);
    EXPECT_EQ(Host().GetClipboardText(), "ldhello wor");
    // Pasting into a full field takes what fits.
    edit->SetPasswordMode(false);
    // 30 characters leave room for two of the five pasted ones. The result also needs SetText to
    // drop the selection made by the last select-all and to put the caret at the end, or the paste
    // would not append.
    edit->SetText(std::string(30, 'q'));
    Host().SetClipboardText("12345");
    Host().KeyPress(h, 'V', MK_CONTROL);
    EXPECT_EQ(edit->GetText(), std::string(30, 'q') + "12");
}

TEST_F(UiControls, EditPlacesTheCaretWhereClicked) {
    auto *edit = w.Find<CEditUI>("edtName");
    edit->SetText("abcdefgh");
    const Rect &r = edit->GetPos();
    // Five pixels inside the left edge is still before the first letter, and five inside the right
    // edge is past the last one, so the caret goes to the nearest end of the text.
    Host().Click(h, {r.left + 5, r.top + r.Height() / 2});
    EXPECT_EQ(edit->GetCaret(), 0);
    Host().Click(h, {r.right - 5, r.top + r.Height() / 2});
    EXPECT_EQ(edit->GetCaret(), 8);
    // The text has no spaces, so this does not tell selecting a word from selecting the whole
    // field.
    Host().DoubleClick(h, w.CentreOf("edtName"));
    EXPECT_EQ(edit->GetSelText(), "abcdefgh");
}

TEST_F(UiControls, SpaceAndEnterPressAFocusedButtonAndTypeIntoAFocusedEdit) {
    auto *edit = w.Find<CEditUI>("edtName");
    // Each row focuses a control, presses a key with the text it types, and gives the exact
    // notifications and the edit's text afterwards. Space on the list is expected to do nothing at
    // all.
    struct {
        const char *focus;
        UINT key;
        const char *text; // what the key types
        std::vector<Seen> expected;
        const char *editText;
    } const cases[] = {
        {"btnOK", VK_SPACE, " ", {{"click", "btnOK", 0}}, ""},
        {"btnOK", VK_RETURN, "", {{"click", "btnOK", 0}}, ""},
        {"edtName", VK_SPACE, " ", {{"textchanged", "edtName", 0}}, " "},
        {"edtName", VK_RETURN, "", {{"return", "edtName", 0}}, ""},
        {"listFiles", VK_SPACE, " ", {}, ""},
    };
    for (const auto &c : cases) {
        edit->SetText("");
        w.GetPaintManager().SetFocus(w.Find<CControlUI>(c.focus));
        // Cleared after the text and focus are set, so notifications from that preparation cannot
        // count against the key.
        w.seen.clear();
        EXPECT_EQ(WindowTakesText(h), std::string_view(c.focus) == "edtName") << c.focus;
        Host().TypeKey(h, c.key, c.text);
        EXPECT_EQ(w.seen, c.expected) << c.focus << " " << c.key;
        EXPECT_EQ(edit->GetText(), c.editText) << c.focus << " " << c.key;
    }
    edit->SetReadOnly(true);
    // The last row of the table left the focus on the list. Without this call the check below
    // would hold for that reason and prove nothing about read-only edits.
    edit->SetFocus();
    EXPECT_FALSE(WindowTakesText(h)) << "a read-only edit takes no text";
}

TEST_F(UiControls, EditShowsTheComposingTextUntilItIsCommitted) {
    auto *edit = w.Find<CEditUI>("edtName");
    Host().Click(h, w.CentreOf("edtName"));
    Host().TypeText(h, "ab");
    w.seen.clear();
    std::string path = ui::test::OwnTempFile("ui_preedit.png");
    Rect box = edit->GetPos();
    ASSERT_TRUE(Host().RenderToPng(h, path));
    // The count for "ab" alone is the baseline. The picture taken while composing must exceed it
    // by more than 20, so a difference of a few pixels does not pass.
    int plain = test::Picture(path).Inked(box, 0xFFFFFFFF);

    Host().Compose(h, "bao", 2);
    EXPECT_EQ(edit->GetPreedit(), "bao");
    EXPECT_EQ(edit->GetText(), "ab") << "composing text is not text yet";
    EXPECT_TRUE(w.seen.empty()) << "no textchanged while composing";
    ASSERT_TRUE(Host().RenderToPng(h, path));
    EXPECT_GT(test::Picture(path).Inked(box, 0xFFFFFFFF), plain + 20)
        << "the composing text is drawn, underlined";

    // The input method ends composing and commits its choice.
    Host().Compose(h, "", 0);
    Host().TypeText(h, "保");
    EXPECT_EQ(edit->GetPreedit(), "");
    EXPECT_EQ(edit->GetText(), "ab保");
    // The list was last cleared before composing began, so this one entry covers both steps:
    // composing and ending it raise nothing, and the commit raises one.
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"textchanged", "edtName", 0}}));

    // Composing stops showing when the edit loses the focus.
    Host().Compose(h, "xi", 2);
    // The unfinished "xi" is thrown away when the focus moves, not committed into the text.
    Host().Click(h, w.CentreOf("btnOK"));
    EXPECT_EQ(edit->GetPreedit(), "");
    EXPECT_EQ(edit->GetText(), "ab保");
}

// ---- combo ----------------------------------------------------------------

TEST_F(UiControls, ComboDropsDownAndSelectsAnItem) {
    auto *combo = w.Find<CComboUI>("cbLanguage");
    // -1 stands for no selection.
    EXPECT_EQ(combo->GetCurSel(), -1);
    Host().Click(h, w.CentreOf("cbLanguage"));
    ASSERT_TRUE(combo->IsDropped());
    // The item's rectangle is read only once the drop-down is open, so the click goes where the
    // item is then placed.
    CControlUI *second = combo->GetItemAt(1);
    Point at{second->GetPos().left + 5, second->GetPos().top + 5};
    Host().Click(h, at);
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), "简体中文版");
    EXPECT_EQ(Count("itemselect", "cbLanguage"), 1);
    // wParam carries the index of the chosen item.
    EXPECT_EQ(w.seen.back().wParam, 1u);
    // Arrow keys choose while closed; a press outside the drop-down closes it.
    Host().KeyPress(h, VK_UP);
    EXPECT_EQ(combo->GetCurSel(), 0);
    Host().Click(h, w.CentreOf("cbLanguage"));
    EXPECT_TRUE(combo->IsDropped());
    Host().Click(h, w.CentreOf("btnOK"));
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(Count("click", "btnOK"), 0) << "the press only closed the drop-down";
}

TEST_F(UiControls, ComboItemsAddedInCodeWithAttributeLists) {
    auto *combo = w.Find<CComboUI>("cbLanguage");
    combo->RemoveAll();
    for (const char *text : {"one", "two", "three"}) {
        // Items are created with new and handed over through Add; the test keeps no pointer to
        // them and never deletes them.
        auto *item = new CListLabelElementUI;
        item->ApplyAttributeList(R"(align="center" )");
        item->SetText(text);
        combo->Add(item);
    }
    // Passing false selects without a notification, which the count of zero below confirms.
    EXPECT_TRUE(combo->SelectItem(2, false));
    EXPECT_EQ(combo->GetText(), "three");
    EXPECT_EQ(Count("itemselect", "cbLanguage"), 0);
    // Index 7 is past the three items. The call fails, yet it also clears the selection instead of
    // leaving item 2 chosen.
    EXPECT_FALSE(combo->SelectItem(7));
    EXPECT_EQ(combo->GetCurSel(), -1);
}

// ---- list -----------------------------------------------------------------

TEST_F(UiControls, ListSelectsByClickAndKeysAndActivatesByDoubleClick) {
    auto *list = w.Find<CListUI>("listFiles");
    ASSERT_EQ(list->GetCount(), 3);
    Point row1 = {list->GetItemAt(1)->GetPos().left + 10, list->GetItemAt(1)->GetPos().top + 5};
    Host().Click(h, row1);
    EXPECT_EQ(list->GetCurSel(), 1);
    Host().KeyPress(h, VK_DOWN);
    EXPECT_EQ(list->GetCurSel(), 2);
    // Row 2 is the last of three, so this press neither moves the selection nor wraps to the top,
    // and it raises no itemselect.
    Host().KeyPress(h, VK_DOWN);
    EXPECT_EQ(list->GetCurSel(), 2);
    Host().DoubleClick(h, row1);
    std::vector<Seen> rows;
    for (const Seen &s : w.seen)
        if (s.type == "itemclick" || s.type == "itemselect" || s.type == "itemactivate")
            rows.push_back(s);
    // The first click gives itemclick and itemselect 1, the first Down gives itemselect 2, and the
    // second Down gives nothing. The double click adds one itemclick, itemselect 1 and
    // itemactivate. Rows have no name, so their own notifications carry an empty sender, while
    // itemselect comes from the list.
    EXPECT_EQ(rows, (std::vector<Seen>{{"itemclick", "", 0},
                                       {"itemselect", "listFiles", 1},
                                       {"itemselect", "listFiles", 2},
                                       {"itemclick", "", 0},
                                       {"itemselect", "listFiles", 1},
                                       {"itemactivate", "", 0}}));
    // Selection is exclusive: choosing row 1 again must also have cleared the flag on row 2.
    auto *selected = dynamic_cast<ListItemBase *>(list->GetItemAt(1));
    EXPECT_TRUE(selected->IsSelected());
    EXPECT_FALSE(dynamic_cast<ListItemBase *>(list->GetItemAt(2))->IsSelected());
}

TEST_F(UiControls, ListRowsOfCustomClassesScrollIntoView) {
    // A row class of the program's kind: a text row that remembers its entry.
    class FileRowUI : public CListTextElementUI {
      public:
        // Only the class name differs from the base. The list must still treat the row as one of
        // its own for selection, scrolling and cell text.
        std::string_view GetClass() const override { return "KVXFileRowUI"; }
    };
    auto *list = w.Find<CListUI>("listFiles");
    list->RemoveAll();
    for (int i = 0; i < 40; ++i) {
        auto *row = new FileRowUI;
        row->SetText(0, "file " + std::to_string(i));
        row->SetText(1, "Document");
        row->SetUserData("/dir/file " + std::to_string(i));
        list->Add(row);
    }
    // Adding rows only changes the tree of controls. Layout has to run before the scroll bar's
    // visibility is read, and again after the selection, before the row's rectangle is compared.
    w.GetPaintManager().LayoutIfNeeded();
    CScrollBarUI *bar = list->GetList()->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    ASSERT_TRUE(list->SelectItem(30));
    w.GetPaintManager().LayoutIfNeeded();
    const Rect &body = list->GetList()->GetPos();
    const Rect &row = list->GetItemAt(30)->GetPos();
    // The row must lie wholly inside the list body, not just touch it.
    EXPECT_GE(row.top, body.top);
    EXPECT_LE(row.bottom, body.bottom);
    // Cells sit under the header's columns.
    auto &info = list->GetListInfo();
    ASSERT_EQ(info.columns.size(), 3u);
    // The first member of each column entry is its left edge, so the difference is the width of
    // the first column, 200 pixels.
    EXPECT_EQ(info.columns[1].first - info.columns[0].first, 200);
    EXPECT_EQ(dynamic_cast<FileRowUI *>(list->GetItemAt(30))->GetText(1), "Document");
    // The wheel scrolls back up.
    int before = bar->GetScrollPos();
    // A positive wheel delta scrolls towards the top, so the position must fall; the rich text
    // test uses -120 for the other direction.
    Host().Wheel(h, {row.left + 20, row.top + 5}, 120);
    EXPECT_LT(bar->GetScrollPos(), before);
}

// ---- tree -----------------------------------------------------------------

TEST_F(UiControls, TreeNodesExpandWithTheirFolderButton) {
    auto *list = w.Find<CListUI>("listFiles");
    auto *tree = new CTreeViewUI;
    tree->SetName("tree");
    tree->SetFixedHeight(150);
    auto *container = dynamic_cast<CContainerUI *>(list->GetParent());
    container->AddAt(tree, 0);
    auto *drive = new CTreeNodeUI;
    drive->SetText("C:\\");
    drive->SetUserData("C:\\");
    // The drive joins the tree before it has children, so the later AddChildNode calls must also
    // bring new nodes into the tree's rows. The order becomes drive, users, me, other.
    tree->Add(drive);
    auto *users = new CTreeNodeUI;
    users->SetText("Users");
    drive->AddChildNode(users);
    auto *me = new CTreeNodeUI;
    me->SetText("me");
    users->AddChildNode(me);
    auto *other = new CTreeNodeUI;
    other->SetText("D:\\");
    tree->Add(other);
    drive->GetFolderButton()->ApplyAttributeList(
        R"(normalimage="file='treeview_b.png' source='0,0,16,16'" selectedimage="file='treeview_a.png' source='0,0,16,16'")");
    w.GetPaintManager().LayoutIfNeeded();
    // Nodes start closed, so the child is hidden until its parent is opened.
    EXPECT_FALSE(users->IsVisible());
    EXPECT_TRUE(drive->HasChildren());
    EXPECT_FALSE(other->HasChildren());
    EXPECT_FALSE(other->GetExpander()->IsMouseEnabled()) << "no glyph to press";
    // The folder images stay square, centred in the taller row.
    const Rect &row = drive->GetPos(), &image = drive->GetFolderButton()->GetPos();
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Height(), 16);
    // Half of the height left over after the 16-pixel image goes above it, in integer division.
    EXPECT_EQ(image.top - row.top, (row.Height() - 16) / 2);

    // The expand glyph opens and closes the node as the folder button does.
    const Rect &glyph = drive->GetExpander()->GetPos();
    // glyph refers to the expander's own rectangle, so the second click below uses its position
    // after the node has opened.
    Host().Click(h, {glyph.left + glyph.Width() / 2, glyph.top + glyph.Height() / 2});
    EXPECT_TRUE(drive->IsExpanded());
    EXPECT_TRUE(users->IsVisible());
    Host().Click(h, {glyph.left + glyph.Width() / 2, glyph.top + glyph.Height() / 2});
    EXPECT_FALSE(drive->IsExpanded());
    EXPECT_FALSE(users->IsVisible());
    // Drops what the two glyph clicks raised, so the selectchanged count further down covers the
    // folder button alone.
    w.seen.clear();

    COptionUI *folder = drive->GetFolderButton();
    // Eight pixels in from each edge is the middle of the 16-pixel image.
    Host().Click(h, {folder->GetPos().left + 8, folder->GetPos().top + 8});
    EXPECT_TRUE(drive->IsExpanded());
    EXPECT_TRUE(users->IsVisible());
    EXPECT_FALSE(me->IsVisible()) << "a closed child keeps its children hidden";
    users->SetExpanded(true);
    EXPECT_TRUE(me->IsVisible());
    // Depth counts from zero at the top level: drive 0, users 1, me 2.
    EXPECT_EQ(me->GetDepth(), 2);
    Host().Click(h, {folder->GetPos().left + 8, folder->GetPos().top + 8});
    EXPECT_FALSE(users->IsVisible());
    // users is still expanded here. A node shows only when all its ancestors are open, so closing
    // the drive hides the grandchild too.
    EXPECT_FALSE(me->IsVisible());
    // One for each of the two folder clicks. Opening users from code adds none, although its
    // button has no name either and would be counted.
    EXPECT_EQ(Count("selectchanged", ""), 2);
    // The rows keep tree order; removing a node removes its subtree.
    EXPECT_EQ(tree->GetItemIndex(other), 3);
    // Four rows lose users and me, leaving the drive and other. Neither removed pointer may be
    // used after this.
    tree->Remove(users);
    EXPECT_EQ(tree->GetCount(), 2);
    EXPECT_EQ(drive->GetCountChild(), 0);
    EXPECT_FALSE(drive->HasChildren()) << "its glyph goes with its last child";
    // Clicking a node's text selects it and raises itemclick from the node.
    w.GetPaintManager().LayoutIfNeeded();
    // 60 pixels in is meant to land on the text, past the glyph and folder image. The index is now
    // 1, down from 3, because of the removed rows.
    Host().Click(h, {other->GetPos().left + 60, other->GetPos().top + 5});
    EXPECT_EQ(tree->GetCurSel(), 1);
}

// ---- options, link, progress, rich text, timers ----------------------------

// A button disabled while the pointer is over it (Next, at the last folder)
// is not hot when enabled again after the pointer went elsewhere.
TEST_F(UiControls, AButtonDisabledUnderThePointerForgetsThePointerLeaving) {
    auto *ok = w.Find<CButtonUI>("btnOK");
    Host().MouseMove(h, w.CentreOf("btnOK"));
    ASSERT_TRUE(ok->IsHot());
    // Disabling comes while the button is hot, and the pointer then leaves a control that is
    // disabled. The hot state must not survive that and reappear when the button is enabled.
    ok->SetEnabled(false);
    Host().MouseMove(h, w.CentreOf("edtName"));
    ok->SetEnabled(true);
    EXPECT_FALSE(ok->IsHot());
    Host().MouseMove(h, w.CentreOf("btnOK"));
    EXPECT_TRUE(ok->IsHot());
}

TEST_F(UiControls, OptionsOfAGroupExcludeEachOther) {
    auto *root = dynamic_cast<CContainerUI *>(w.Find<CControlUI>("vLayoutBody"));
    auto *row = new CHorizontalLayoutUI;
    row->SetFixedHeight(24);
    root->Add(row);
    std::vector<COptionUI *> opts;
    for (const char *name : {"optA", "optB", "optCheck"}) {
        auto *o = new COptionUI;
        o->SetName(name);
        // The third option gets no group, which is what makes it toggle as a check box.
        if (std::string_view(name) != "optCheck")
            o->ApplyAttributeList(R"(group="g")");
        row->Add(o);
        opts.push_back(o);
    }
    // The new options have no positions until layout runs, and CentreOf needs them for the clicks.
    w.GetPaintManager().LayoutIfNeeded();
    Host().Click(h, w.CentreOf("optA"));
    Host().Click(h, w.CentreOf("optB"));
    Host().Click(h, w.CentreOf("optB"));
    EXPECT_FALSE(opts[0]->IsSelected());
    EXPECT_TRUE(opts[1]->IsSelected()) << "a grouped option stays selected";
    Host().Click(h, w.CentreOf("optCheck"));
    Host().Click(h, w.CentreOf("optCheck"));
    EXPECT_FALSE(opts[2]->IsSelected()) << "a check box toggles";
    // optA changes twice, when clicked and when optB displaces it. optB changes once, as its
    // second click does nothing, and optCheck goes on and off again.
    EXPECT_EQ(Count("selectchanged", "optA"), 2);
    EXPECT_EQ(Count("selectchanged", "optB"), 1);
    EXPECT_EQ(Count("selectchanged", "optCheck"), 2);
}

TEST_F(UiControls, LinkMarkupRaisesLinkOnlyOverTheLink) {
    auto *text = w.Find<CTextUI>("txtLink");
    const Rect &r = text->GetPos();
    Host().Click(h, {r.left + 3, r.top + 8});
    EXPECT_EQ(Count("link", "txtLink"), 1);
    EXPECT_EQ(Host().Cursor(), CursorShape::Hand);
    // Near the right edge the click is still on the control but past the link, so the count stays
    // at one.
    Host().Click(h, {r.right - 3, r.top + 8});
    EXPECT_EQ(Count("link", "txtLink"), 1);

    std::string plain;
    std::vector<TextRun> runs;
    std::vector<std::string> targets;
    // Only text inside a known tag gets a run, with begin and end as offsets into the plain text:
    // 4 to 17 for "the agreement". A link without an address still takes a place in targets, as an
    // empty string, so the second link has index 1. The unknown {b} stays in the text as written.
    ParseTextMarkup("see {u}{a}the agreement{/a}{/u} and {a http://x}site{/a}{b}", plain, runs,
                    targets);
    EXPECT_EQ(plain, "see the agreement and site{b}");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(plain.substr(runs[0].begin, runs[0].end - runs[0].begin), "the agreement");
    EXPECT_TRUE(runs[0].underline);
    EXPECT_EQ(runs[1].link, 1);
    EXPECT_FALSE(runs[1].underline);
    EXPECT_EQ(targets, (std::vector<std::string>{"", "http://x"}));
}

TEST_F(UiControls, ProgressClampsAndFillsItsShare) {
    auto *p = w.Find<CProgressUI>("pgsCopy");
    EXPECT_EQ(p->GetValue(), 40);
    // Values outside 0 to 100 are moved to the nearest limit, not refused.
    p->SetValue(150);
    EXPECT_EQ(p->GetValue(), 100);
    p->SetValue(-3);
    EXPECT_EQ(p->GetValue(), 0);
    p->SetValue(25);
    const Rect &r = p->GetPos();
    // 25 of 100 fills a quarter of the width, rounded down.
    EXPECT_EQ(p->FilledRect().Width(), r.Width() / 4);
}

TEST_F(UiControls, RichTextScrollsLongText) {
    auto *body = dynamic_cast<CContainerUI *>(w.Find<CControlUI>("vLayoutBody"));
    auto *rich = new CRichEditUI;
    rich->SetFixedHeight(60);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "Line " + std::to_string(i) + " 软件服务协议\n";
    rich->SetText(text);
    body->AddAt(rich, 0);
    w.GetPaintManager().LayoutIfNeeded();
    // Thirty lines must come out taller than the fixed height of 60, otherwise there would be no
    // bar to show and nothing to scroll.
    EXPECT_GT(rich->ContentHeight(), 60);
    ASSERT_TRUE(rich->GetVerticalScrollBar()->IsVisible());
    const Rect &r = rich->GetPos();
    Host().Wheel(h, {r.left + 10, r.top + 10}, -120);
    EXPECT_GT(rich->GetScrollPos(), 0);
}

// Records the id of each timer tick in order of arrival; a Timer event carries that id in key.
// Events still go on to the base class, so the control otherwise behaves as usual.
class TickerUI : public CControlUI {
  public:
    void DoEvent(TEventUI &e) override {
        if (e.type == UiEvent::Timer)
            ticks.push_back(e.key);
        CControlUI::DoEvent(e);
    }
    std::vector<UINT> ticks;
};

TEST_F(UiControls, ControlTimersTickOnTheVirtualClockUntilKilled) {
    auto *body = dynamic_cast<CContainerUI *>(w.Find<CControlUI>("vLayoutBody"));
    auto *ticker = new TickerUI;
    body->Add(ticker);
    CPaintManager &pm = w.GetPaintManager();
    ASSERT_TRUE(pm.SetTimer(ticker, 7, 100));
    ASSERT_TRUE(pm.SetTimer(ticker, 9, 250));
    Host().AdvanceClock(350);
    // Timer 7 is due at 100, 200 and 300 and timer 9 at 250, so the ticks arrive in order of time
    // and not grouped by timer.
    EXPECT_EQ(ticker->ticks, (std::vector<UINT>{7, 7, 9, 7}));
    pm.KillTimer(ticker, 7);
    // The clock goes from 350 to 550. Only timer 9 is left, due at 500, which makes five ticks;
    // timer 7 would have added ones at 400 and 500.
    Host().AdvanceClock(200);
    EXPECT_EQ(ticker->ticks.back(), 9u);
    EXPECT_EQ(ticker->ticks.size(), 5u);
    body->Remove(ticker); // destroys it; its timers go with it
    // Timer 9 would be due again at 750 if it were still set. Nothing is checked afterwards
    // because ticker no longer exists; the point is that no tick reaches it.
    Host().AdvanceClock(1000);
}

} // namespace
} // namespace ui
