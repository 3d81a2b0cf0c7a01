// The skin builder: window properties, fonts, default attributes, the factory
// table, custom tags through the window's CreateControl, attribute values,
// and problems reported with the skin file and line.
#include <gtest/gtest.h>

#include "platform/ui/builder.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/combo.h"
#include "platform/ui/container.h"
#include "platform/ui/edit.h"
#include "platform/ui/list.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/treeview.h"

namespace ui {
namespace {

// Adds nothing but a class name to the container, so the attributes and children it receives in a
// skin are handled by the base class.
class CustomPaneUI : public CContainerUI {
  public:
    std::string_view GetClass() const override { return "CustomPaneUI"; }
};

// A window-side factory that knows one custom tag and records what it was asked.
class Factory : public IDialogBuilderCallback {
  public:
    CControlUI *CreateControl(std::string_view typeName) override {
        // The name is copied because the view may point into text that does not outlast the build.
        asked.emplace_back(typeName);
        return typeName == "KVXTreeView" ? new CustomPaneUI : nullptr;
    }
    std::vector<std::string> asked;
};

// Problems carry the file name given here, case.xml. The caller owns the tree. The diagnostics are
// handed out before the function ends, because the builder ends with it.
std::unique_ptr<CControlUI> Build(std::string_view xml, CPaintManager &pm, Factory *factory,
                                  std::vector<Diagnostic> *problems = nullptr) {
    CSkinBuilder builder;
    std::unique_ptr<CControlUI> root(builder.CreateFromText(xml, "case.xml", factory, &pm));
    if (problems)
        *problems = builder.Diagnostics();
    return root;
}

// Searches with an explicit stack, from a root that must not be null. The search ends at the first
// control with the name, even one of another type, and then gives null like a name that is not
// found. Names within one skin should therefore differ.
template <class T> T *Named(CControlUI *root, std::string_view name) {
    std::vector<CControlUI *> todo{root};
    while (!todo.empty()) {
        CControlUI *c = todo.back();
        todo.pop_back();
        if (c->GetName() == name)
            return dynamic_cast<T *>(c);
        for (std::size_t i = 0; i < c->ChildCount(); ++i)
            todo.push_back(c->ChildAt(i));
    }
    return nullptr;
}

// What the Window element and its Font elements say ends up in the paint manager, so the checks
// read pm and not the control tree.
TEST(UiBuilder, ReadsWindowPropertiesAndTheFontTable) {
    CPaintManager pm;
    auto root =
        Build(R"(<Window size="873,579" caption="0,0,0,28" roundcorner="10,10" mininfo="400,300">
  <Font id="0" name="微软雅黑" size="12"/>
  <Font id="1" name="微软雅黑" size="18" bold="true"/>
  <Font id="5" name="微软雅黑" size="24" underline="true" default="true"/>
  <VerticalLayout/>
</Window>)",
              pm, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(pm.GetInitSize(), (Size{873, 579}));
    EXPECT_EQ(pm.GetCaptionRect().bottom, 28);
    EXPECT_EQ(pm.GetRoundCorner(), (Size{10, 10}));
    EXPECT_EQ(pm.GetMinInfo(), (Size{400, 300}));
    // Id 3 is not in the skin, so it must give what font 5 gives, the one marked as default: size
    // 24, underlined.
    struct {
        int id;
        int size;
        bool bold;
        bool underline;
    } const expected[] = {{0, 12, false, false},
                          {1, 18, true, false},
                          {5, 24, false, true},
                          {3, 24, false, true} /* unknown ids use the default font */};
    for (const auto &e : expected) {
        FontSpec f = pm.GetFont(e.id);
        EXPECT_EQ(f.size, e.size) << "font " << e.id;
        EXPECT_EQ(f.bold, e.bold) << "font " << e.id;
        EXPECT_EQ(f.underline, e.underline) << "font " << e.id;
        EXPECT_EQ(f.face, "微软雅黑");
    }
    // The font table keeps the name as the skin writes it; ResolveFontFace is what turns it into a
    // face used on this platform. A name it has no substitute for comes back unchanged.
    EXPECT_EQ(ResolveFontFace("微软雅黑"), "WenQuanYi Micro Hei");
    EXPECT_EQ(ResolveFontFace("DejaVu Sans"), "DejaVu Sans");
}

// A page built for a window that has its root already (a tab's page, a
// pane) describes its own size: the window keeps its size, caption band,
// outline and minimum, and takes the page's fonts.
TEST(UiBuilder, APageBuiltIntoAWindowLeavesTheWindowsPropertiesAlone) {
    CPaintManager pm;
    // This has to come before the second build. With no root attached, a skin's Window attributes
    // are taken as the window's own, as the test above shows. release gives up the pointer's
    // ownership of the tree.
    pm.AttachDialog(
        Build(R"(<Window size="873,579" caption="0,0,0,28" roundcorner="4,4" mininfo="873,579">
  <VerticalLayout/>
</Window>)",
              pm, nullptr)
            .release());
    // Each Window attribute differs from the first skin's, so a value that leaked into the window
    // would show below.
    auto page =
        Build(R"(<Window size="618,506" caption="0,0,0,40" roundcorner="9,9" mininfo="10,10">
  <Font id="3" name="微软雅黑" size="21"/>
  <HorizontalLayout/>
</Window>)",
              pm, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pm.GetInitSize(), (Size{873, 579}));
    EXPECT_EQ(pm.GetCaptionRect().bottom, 28);
    EXPECT_EQ(pm.GetRoundCorner(), (Size{4, 4}));
    EXPECT_EQ(pm.GetMinInfo(), (Size{873, 579}));
    EXPECT_EQ(pm.GetFont(3).size, 21);
}

// The value of the Default element is an attribute list of its own, with its quotes escaped for
// XML. Button "a" takes both colours from it, "b" replaces the text colour but keeps the
// background, and the Label gets neither.
TEST(UiBuilder, AppliesDefaultsBeforeTheElementsOwnAttributes) {
    CPaintManager pm;
    auto root = Build(R"(<Window>
  <Default name="Button" value="textcolor=&quot;#FF111111&quot; bkcolor=&quot;#FF222222&quot;"/>
  <HorizontalLayout>
    <Button name="a"/>
    <Button name="b" textcolor="#FF333333"/>
    <Label name="c"/>
  </HorizontalLayout>
</Window>)",
                      pm, nullptr);
    ASSERT_NE(root, nullptr);
    auto *a = Named<CButtonUI>(root.get(), "a");
    auto *b = Named<CButtonUI>(root.get(), "b");
    auto *c = Named<CLabelUI>(root.get(), "c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetTextColor(), 0xFF111111u);
    EXPECT_EQ(b->GetTextColor(), 0xFF333333u);
    EXPECT_EQ(b->GetBkColor(), 0xFF222222u);
    EXPECT_EQ(c->GetBkColor(), 0u) << "defaults are per tag";
}

// Each control is recognised by the class name it reports. Option and CheckBox are two tags for
// one class. A custom tag gives null here, since only the window's factory can make it.
TEST(UiBuilder, MakesControlsByTagThroughTheFactoryTable) {
    struct {
        const char *tag;
        const char *cls;
    } const cases[] = {
        {"Control", "ControlUI"},
        {"Container", "ContainerUI"},
        {"VerticalLayout", "VerticalLayoutUI"},
        {"HorizontalLayout", "HorizontalLayoutUI"},
        {"TabLayout", "TabLayoutUI"},
        {"Label", "LabelUI"},
        {"Text", "TextUI"},
        {"Button", "ButtonUI"},
        {"Option", "OptionUI"},
        {"CheckBox", "OptionUI"},
        {"Edit", "EditUI"},
        {"RichEdit", "RichEditUI"},
        {"Combo", "ComboUI"},
        {"List", "ListUI"},
        {"ListLabelElement", "ListLabelElementUI"},
        {"ListTextElement", "ListTextElementUI"},
        {"ListContainerElement", "ListContainerElementUI"},
        {"TreeView", "TreeViewUI"},
        {"TreeNode", "TreeNodeUI"},
        {"Progress", "ProgressUI"},
        {"ScrollBar", "ScrollBarUI"},
    };
    for (const auto &c : cases) {
        // Nothing else owns a control made this way, so the pointer deletes it at the end of each
        // round.
        std::unique_ptr<CControlUI> control(CreateStandardControl(c.tag));
        ASSERT_NE(control, nullptr) << c.tag;
        EXPECT_EQ(control->GetClass(), c.cls) << c.tag;
    }
    EXPECT_EQ(CreateStandardControl("KVXTreeView"), nullptr);
}

// The factory makes KVXTreeView, which then gets its width and its child like any other control.
// It refuses ProtectFileList, so that element is dropped together with the Button inside it, and
// building goes on with the next sibling.
TEST(UiBuilder, HandsUnknownTagsToTheWindowAndSkipsWhatItRefuses) {
    CPaintManager pm;
    Factory factory;
    std::vector<Diagnostic> problems;
    auto root = Build(R"(<Window>
  <HorizontalLayout>
    <KVXTreeView name="tree" width="120"><Button name="inTree"/></KVXTreeView>
    <ProtectFileList name="nothing"><Button name="lost"/></ProtectFileList>
    <Button name="after"/>
  </HorizontalLayout>
</Window>)",
                      pm, &factory, &problems);
    ASSERT_NE(root, nullptr);
    // Only the two unknown tags reach the factory; HorizontalLayout and Button are made without
    // asking it.
    EXPECT_EQ(factory.asked, (std::vector<std::string>{"KVXTreeView", "ProtectFileList"}));
    auto *tree = Named<CustomPaneUI>(root.get(), "tree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetFixedWidth(), 120) << "attributes apply to custom controls too";
    EXPECT_NE(Named<CButtonUI>(root.get(), "inTree"), nullptr);
    EXPECT_EQ(Named<CControlUI>(root.get(), "lost"), nullptr);
    EXPECT_NE(Named<CButtonUI>(root.get(), "after"), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 4);
}

TEST(UiBuilder, BuildsListsCombosAndNestedTreeNodes) {
    CPaintManager pm;
    auto root = Build(R"(<Window><VerticalLayout>
  <List name="list" header="hidden"><ListHeaderItem text="Name" width="100"/><ListLabelElement text="a"/><ListLabelElement text="b"/></List>
  <Combo name="combo"><ListLabelElement text="English"/><ListLabelElement text="简体中文版" selected="true"/></Combo>
  <TreeView name="tree"><TreeNode text="C:"><TreeNode text="Users"><TreeNode text="me"/></TreeNode><TreeNode text="Windows"/></TreeNode><TreeNode text="D:"/></TreeView>
</VerticalLayout></Window>)",
                      pm, nullptr);
    ASSERT_NE(root, nullptr);
    auto *list = Named<CListUI>(root.get(), "list");
    ASSERT_NE(list, nullptr);
    // The ListHeaderItem belongs to the header and is not counted as a row.
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_FALSE(list->GetHeader()->IsVisible());
    auto *combo = Named<CComboUI>(root.get(), "combo");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2u);
    auto *tree = Named<CTreeViewUI>(root.get(), "tree");
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> order;
    // Items are numbered as if the tree were one flat list: a node, then all below it, then its
    // next sibling. "Windows" therefore comes after "me", although it sits directly under "C:".
    for (int i = 0; i < tree->GetCount(); ++i)
        order.push_back(tree->GetItemAt(i)->GetText());
    EXPECT_EQ(order, (std::vector<std::string>{"C:", "Users", "me", "Windows", "D:"}));
    auto *users = dynamic_cast<CTreeNodeUI *>(tree->GetItemAt(1));
    ASSERT_NE(users, nullptr);
    // "Users" is one level below the top node "C:".
    EXPECT_EQ(users->GetDepth(), 1);
    EXPECT_EQ(users->GetParentNode(), tree->GetItemAt(0));
}

// A skin with a fault, the line its first problem must name and a word its message must contain.
struct ProblemCase {
    const char *what;
    const char *xml;
    int line;
    // An empty string accepts any message, because find succeeds for it at position 0.
    const char *mentions;
};

TEST(UiBuilder, ReportsProblemsWithFileAndLineAndKeepsBuilding) {
    const ProblemCase cases[] = {
        {"bad colour",
         "<Window>\n<VerticalLayout>\n<Label bkcolor=\"#GG0000\"/>\n</VerticalLayout></Window>", 3,
         "bkcolor"},
        {"bad integer", "<Window>\n<Button width=\"wide\"/></Window>", 2, "width"},
        {"bad rectangle", "<Window>\n\n<Label padding=\"1,2,3\"/></Window>", 3, "padding"},
        {"bad boolean",
         "<Window><VerticalLayout>\n<Edit password=\"yes\"/></VerticalLayout></Window>", 2,
         "password"},
        {"bad boolean for a setter", "<Window>\n<Label visible=\"maybe\"/></Window>", 2, "visible"},
        {"bad integer for a setter", "<Window>\n<Edit maxchar=\"many\"/></Window>", 2, "maxchar"},
        {"bad colour of list rows", "<Window>\n<List itemtextcolor=\"#12\"/></Window>", 2,
         "itemtextcolor"},
        {"bad size", "<Window>\n<Label borderround=\"4\"/></Window>", 2, "borderround"},
        {"unknown attribute", "<Window>\n<Label colour=\"#FF000000\"/></Window>", 2, "colour"},
        {"bad image", "<Window>\n<Button normalimage=\"file='a.png' dest='1,2'\"/></Window>", 2,
         "normalimage"},
        {"unknown element", "<Window>\n<VerticalLayout>\n<Blob/></VerticalLayout></Window>", 3,
         "Blob"},
        {"children of a leaf", "<Window>\n<Label>\n<Button/></Label></Window>", 3,
         "holds no children"},
        {"font without id", "<Window>\n<Font name=\"x\"/><Label/></Window>", 2, "Font"},
        {"bad window size", "<Window size=\"big\">\n<Label/></Window>", 1, "size"},
        {"malformed XML", "<Window>\n<Label text=\"open></Window>", 2, ""},
        {"wrong root", "\n<Dialog><Label/></Dialog>", 2, "Window"},
    };
    for (const ProblemCase &c : cases) {
        // A new manager for each case keeps the properties of one skin out of the next.
        CPaintManager pm;
        std::vector<Diagnostic> problems;
        auto root = Build(c.xml, pm, nullptr, &problems);
        // ASSERT is needed here because the checks below read problems[0].
        ASSERT_FALSE(problems.empty()) << c.what;
        EXPECT_EQ(problems[0].file, "case.xml") << c.what;
        EXPECT_EQ(problems[0].line, c.line) << c.what << ": " << problems[0].ToString();
        EXPECT_NE(problems[0].message.find(c.mentions), std::string::npos)
            << c.what << ": " << problems[0].ToString();
    }
}

// The bad value stands between two good ones, so the text shows that the attributes after it are
// still applied.
TEST(UiBuilder, ABadValueLeavesTheOldSettingAndTheRestApplies) {
    CPaintManager pm;
    std::vector<Diagnostic> problems;
    auto root = Build(
        R"(<Window><Label name="l" bkcolor="#FF00FF00" textcolor="red" text="kept"/></Window>)", pm,
        nullptr, &problems);
    ASSERT_NE(root, nullptr);
    // The Window element makes no control of its own here: the root is the Label inside it.
    EXPECT_EQ(root->GetBkColor(), 0xFF00FF00u);
    // "red" lacks the # form, so the text colour stays at the opaque black the label had before.
    EXPECT_EQ(root->GetTextColor(), 0xFF000000u);
    EXPECT_EQ(root->GetText(), "kept");
    EXPECT_EQ(problems.size(), 1u);
}

// A colour is # with six or eight hex digits. Eight begin with the alpha value; with six, alpha
// becomes FF, so #FE2A00 gives 0xFFFE2A00. A missing # or a count of seven is refused.
TEST(UiBuilder, ParsesAttributeValues) {
    Color c = 0;
    EXPECT_TRUE(ParseColor("#00FFFFFF", c));
    EXPECT_EQ(c, 0x00FFFFFFu);
    EXPECT_EQ(Opaque(c), 0xFFFFFFFFu) << "alpha 0 is drawn opaque";
    EXPECT_TRUE(ParseColor("#FE2A00", c));
    EXPECT_EQ(c, 0xFFFE2A00u);
    EXPECT_FALSE(ParseColor("FF000000", c));
    EXPECT_FALSE(ParseColor("#FF00000", c));

    std::vector<std::pair<std::string, std::string>> pairs;
    // Single quotes inside a double-quoted value are part of it, so the image's description stays
    // one value and the list has three pairs, not five.
    ASSERT_TRUE(ParseAttributeList(
        R"(align="center" normalimage="file='a.png' dest='1,2,3,4'" x='y')", pairs));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].second, "file='a.png' dest='1,2,3,4'");
    pairs.clear();
    // The quote is never closed, which makes the whole list fail.
    EXPECT_FALSE(ParseAttributeList(R"(align="center)", pairs));

    // A value may be a bare file name or a list of keys. The list needs a file, refuses unknown
    // keys and refuses a fade of 300. Without a fade the result is 255, and a dest or source that
    // is not given stays empty.
    struct {
        const char *value;
        bool ok;
        std::string file;
        std::optional<Rect> dest;
        std::optional<Rect> source;
        int fade;
    } const images[] = {
        {"51.png", true, "51.png", {}, {}, 255},
        {"file='46.png' dest='6,6,54,54' fade='150'", true, "46.png", Rect{6, 6, 54, 54}, {}, 150},
        {"file='treeview_a.png' source='16,0,32,16'",
         true,
         "treeview_a.png",
         {},
         Rect{16, 0, 32, 16},
         255},
        {"file='x.png' fade='300'", false, "", {}, {}, 255},
        {"dest='1,1,2,2'", false, "", {}, {}, 255},
        {"file='x.png' shine='1'", false, "", {}, {}, 255},
    };
    for (const auto &i : images) {
        ImageSpec def;
        std::string error;
        EXPECT_EQ(ParseImageSpec(i.value, def, error), i.ok) << i.value;
        if (!i.ok) {
            EXPECT_FALSE(error.empty());
            // For a refused value only the message matters; what def holds then is not checked.
            continue;
        }
        EXPECT_EQ(def.file, i.file);
        EXPECT_EQ(def.dest, i.dest) << i.value;
        EXPECT_EQ(def.source, i.source) << i.value;
        EXPECT_EQ(def.fade, i.fade) << i.value;
    }
}

} // namespace
} // namespace ui
