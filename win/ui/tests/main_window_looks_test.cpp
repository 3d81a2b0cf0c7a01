// How the real main window looks, on the headless host (work area
// 1920 x 1080): it opens centred at its skin's size, maximizes to the work
// area and back with the layout following, its menus show an icon for each
// command that has one, the computer tree's folder images are whole and its
// rows show expand glyphs, and search results name their folder, in English
// and in Chinese.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ui/list.h"
#include "platform/ui/treeview.h"
#include "win/app/commands.h"
#include "win/ui/menu_wnd.h"
#include "win/ui/tests/main_window_fixture.h"

using namespace winapp;
using namespace app;

namespace fsys = std::filesystem;
using namespace ui;

namespace {

// The window drawn by the headless host, decoded. The picture's file is
// this process's own: CTest runs the tests of this file side by side.
Image Render(HWND hwnd) {
    std::string path =
        testing::TempDir() + "/main_window_looks-" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(g_host->RenderToPng(hwnd, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return Image::FromPng(bytes);
}

// Pixels of `r` that differ clearly from `background`.
int Inked(const Image &img, const Rect &r, Color background) {
    auto channel = [](Color c, int shift) { return static_cast<int>((c >> shift) & 0xff); };
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            int diff = 0;
            for (int s : {0, 8, 16})
                diff += std::abs(channel(img.PixelAt(x, y), s) - channel(background, s));
            n += diff > 60;
        }
    return n;
}

class MainWindowLooks : public MainWindowTest {
  protected:
    CButtonUI *Button(const char *name) {
        auto *b = dynamic_cast<CButtonUI *>(Pm().FindControl(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    void Press(const char *name) {
        Pm().LayoutIfNeeded();
        g_host->Click(Hwnd(), CentreOf(Button(name)->GetPos()));
        Pump();
    }
    // The menu window open over the main window (null: none).
    vui::CMenuWnd *OpenMenu() {
        for (HWND h : ListWindows())
            if (auto *menu = dynamic_cast<vui::CMenuWnd *>(GetWindowObject(h)))
                if (IsWindowVisible(h))
                    return menu;
        return nullptr;
    }
    // Searches the vault's root for names beginning with `text` as the user
    // does: typing into the search field.
    void Search(const std::string &text) {
        Open("/");
        Pm().LayoutIfNeeded();
        g_host->Click(Hwnd(), CentreOf(Pm().FindControl("edtSearch")->GetPos()));
        g_host->TypeText(Hwnd(), text);
        Pump();
        Pm().LayoutIfNeeded();
    }
    // What is drawn right of `name`'s text in its row's name cell.
    int InkAfterName(const Image &img, const std::string &name) {
        const ListInfo &info = vault_->GetListInfo();
        const auto &rows = vault_->Rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->name != name)
                continue;
            const Rect &row = vault_->GetItemAt(static_cast<int>(i))->GetPos();
            TextLayout text(name, Pm().GetFont(info.font), kTextSingleLine, 0);
            int nameEnd = info.columns[0].first + info.textPadding.left + 28 + text.PixelSize().cx;
            return Inked(img, {nameEnd + 4, row.top, info.columns[0].second, row.bottom},
                         0xFFFFFFFF);
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // Each search result names its folder: after the name, and in its tooltip.
    void ExpectSearchRowsNameTheirFolder(const std::string &inRoot, const std::string &inDocs) {
        Search("D");
        ASSERT_EQ(RowNames(), (std::vector<std::string>{"Docs", "Docsub"}));
        EXPECT_EQ(vault_->RowHint(*vault_->Rows()[0]), inRoot);
        EXPECT_EQ(vault_->RowHint(*vault_->Rows()[1]), inDocs);
        EXPECT_EQ(vault_->GetItemAt(1)->GetToolTip(), "Docsub\n" + inDocs);
        Image searched = Render(Hwnd());
        EXPECT_GT(InkAfterName(searched, "Docs"), 30);
        EXPECT_GT(InkAfterName(searched, "Docsub"), 30);

        // The folder itself, listed again once the text is gone: no hints.
        g_host->KeyPress(Hwnd(), VK_BACK);
        Pump();
        Pm().LayoutIfNeeded();
        ASSERT_EQ(RowNames(), (std::vector<std::string>{"Docs", "Other"}));
        EXPECT_EQ(vault_->RowHint(*vault_->Rows()[0]), "");
        EXPECT_EQ(InkAfterName(Render(Hwnd()), "Docs"), 0);
    }
};

class ChineseMainWindowLooks : public MainWindowLooks {
  protected:
    void SetUp() override {
        chinese_ = true;
        MainWindowLooks::SetUp();
    }
};

} // namespace

TEST_F(MainWindowLooks, OpensCentredOnTheWorkAreaAtItsSkinsSize) {
    const Rect work = g_host->WorkArea();
    const Rect r = GetWindowRect(Hwnd());
    EXPECT_EQ(r.Width(), 873) << "mainSkin.xml's size, not one of its pages'";
    EXPECT_EQ(r.Height(), 579);
    EXPECT_EQ(r.left, work.left + (work.Width() - r.Width()) / 2);
    EXPECT_EQ(r.top, work.top + (work.Height() - r.Height()) / 2);
}

TEST_F(MainWindowLooks, MaximizeFillsTheWorkAreaAndRestoreGoesBack) {
    const Rect normal = GetWindowRect(Hwnd()), work = g_host->WorkArea();
    Pm().LayoutIfNeeded();
    const int listWidth = vault_->GetPos().Width();
    Press("btnMax");
    EXPECT_TRUE(IsZoomed(Hwnd()));
    EXPECT_EQ(GetWindowRect(Hwnd()), work);
    Pm().LayoutIfNeeded();
    EXPECT_EQ(Pm().GetRoot()->GetPos().Width(), work.Width());
    EXPECT_EQ(vault_->GetPos().Width(), listWidth + work.Width() - normal.Width())
        << "the vault list takes the room the window gained";
    EXPECT_FALSE(Button("btnMax")->IsVisible());
    EXPECT_TRUE(Button("btnRestore")->IsVisible());

    Press("btnRestore");
    EXPECT_FALSE(IsZoomed(Hwnd()));
    EXPECT_EQ(GetWindowRect(Hwnd()), normal);
    Pm().LayoutIfNeeded();
    EXPECT_EQ(vault_->GetPos().Width(), listWidth);
    EXPECT_TRUE(Button("btnMax")->IsVisible());
    EXPECT_FALSE(Button("btnRestore")->IsVisible());
}

// Every command row that has an icon shows it, enabled or greyed; the View
// menu marks only the view in force.
TEST_F(MainWindowLooks, MenusShowTheIconOfEachCommandThatHasOne) {
    Open("/Docs"); // some commands enabled, some not
    for (const char *button : {"btnFile", "btnEdit", "btnLook", "btnTool", "btnHelp"}) {
        Press(button);
        vui::CMenuWnd *menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << button;
        menu->GetPaintManager().LayoutIfNeeded();
        Image img = Render(menu->GetHWND());
        auto *list = dynamic_cast<CListUI *>(menu->GetPaintManager().FindControl("listMenu"));
        ASSERT_NE(list, nullptr);
        int rows = 0;
        for (int i = 0; i < list->GetCount(); ++i) {
            CControlUI *row = list->GetItemAt(i);
            if (!row || row->GetClass() != "ListMenuElementUI")
                continue;
            int command = static_cast<int>(row->GetTag());
            const ::Command *c = FindCommand(command);
            ASSERT_NE(c, nullptr) << command;
            bool hasIcon = c->icon != 0 || command == 22; // 22: Details, the view in force
            const Rect &icon = row->ChildAt(1)->GetPos(); // the icon sits 7 px down, 16 px tall
            int ink = Inked(img, {icon.left, icon.top + 7, icon.right, icon.top + 23}, 0xFF666666);
            if (hasIcon)
                EXPECT_GT(ink, 15)
                    << button << ": command " << command << (row->IsEnabled() ? "" : " (disabled)");
            else
                EXPECT_EQ(ink, 0) << button << ": command " << command;
            ++rows;
        }
        EXPECT_GT(rows, 0) << button;
        ui::SendMessage(Hwnd(), vui::MsgCloseMenu);
        Pump();
    }
}

// The tree's folder images keep their size, whole inside their rows, and a
// row shows its expand glyph while its folder has or may have folders.
TEST_F(MainWindowLooks, TheComputerTreeShowsWholeFoldersAndExpandGlyphs) {
    fsys::create_directories(pc_ + "/sub/deeper");
    fsys::create_directories(pc_ + "/leaf");
    auto *tree = dynamic_cast<CTreeViewUI *>(Pm().FindControl("computerTree"));
    ASSERT_NE(tree, nullptr);
    auto node = [&](const std::string &path) -> CTreeNodeUI * {
        for (int row = 0; row < tree->GetCount(); ++row) {
            tree->EnsureVisible(row);
            Pm().LayoutIfNeeded();
            auto *n = dynamic_cast<CTreeNodeUI *>(tree->GetItemAt(row));
            if (n && n->GetUserData() == path)
                return n;
        }
        ADD_FAILURE() << "no row for " << path;
        return nullptr;
    };

    tree->EnsureVisible(0);
    Pm().LayoutIfNeeded();
    const Rect body = tree->GetList()->GetPos();
    for (int row = 0; row < tree->GetCount(); ++row) {
        auto *root = dynamic_cast<CTreeNodeUI *>(tree->GetItemAt(row));
        if (!root)
            continue;
        const Rect &image = root->GetFolderButton()->GetPos(), &r = root->GetPos();
        EXPECT_EQ(image.Width(), 16) << root->GetText();
        EXPECT_EQ(image.Height(), 16) << root->GetText();
        EXPECT_TRUE(image.left > body.left && image.right <= body.right && image.top > r.top &&
                    image.bottom < r.bottom)
            << root->GetText() << " has its folder image cut";
        if (root->GetUserData() == "/") {
            EXPECT_FALSE(root->IsExpanded());
            EXPECT_TRUE(root->HasChildren()) << "the computer's root is not listed yet";
        }
    }

    // Opened down to pc_ (a double click on its row in the list).
    auto &computer = dynamic_cast<vui::CComputerListUI &>(*Pm().FindControl("computerList"));
    computer.ShowFolder(root_);
    Pm().LayoutIfNeeded();
    ASSERT_TRUE(computer.SelectByName("pc"));
    Pm().LayoutIfNeeded();
    const auto &rows = computer.Rows();
    int pcRow = static_cast<int>(
        std::find_if(rows.begin(), rows.end(), [](const FileEntry *e) { return e->name == "pc"; }) -
        rows.begin());
    g_host->DoubleClick(Hwnd(), CentreOf(computer.GetItemAt(pcRow)->GetPos()));
    Pump();
    ASSERT_EQ(computer.CurrentFolder(), pc_);
    CTreeNodeUI *pc = node(pc_);
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->IsExpanded());
    EXPECT_TRUE(pc->HasChildren());
    for (const char *child : {"/sub", "/leaf"}) {
        CTreeNodeUI *n = node(pc_ + child);
        ASSERT_NE(n, nullptr);
        EXPECT_FALSE(n->IsExpanded()) << child;
        EXPECT_TRUE(n->HasChildren()) << child << " is not listed yet";
    }
    // Opening the empty folder through its glyph: the glyph goes.
    CTreeNodeUI *leaf = node(pc_ + "/leaf");
    g_host->Click(Hwnd(), CentreOf(leaf->GetExpander()->GetPos()));
    Pump();
    leaf = node(pc_ + "/leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->IsExpanded());
    EXPECT_FALSE(leaf->HasChildren());
    EXPECT_TRUE(node(pc_ + "/sub")->HasChildren());
}

TEST_F(MainWindowLooks, SearchResultsNameTheirFolder) {
    ExpectSearchRowsNameTheirFolder("in /", "in /Docs");
}

TEST_F(ChineseMainWindowLooks, SearchResultsNameTheirFolder) {
    ASSERT_EQ(GetThreadUILanguage(), kLangChinese);
    ExpectSearchRowsNameTheirFolder("位于 /", "位于 /Docs");
}
