// A real window under the GTK host, driven from outside by
// gtk_window_test.sh: it builds the test skin, writes where its controls are
// on the screen, logs every notification and what its edit shows of the
// input method's composing text, and on F12 logs its size and two
// pixels of the screen (a cut corner and the caption), saves a screenshot of
// itself and quits.
//
//   platform_ui_gtk_demo <positions file> <notification log> <screenshot.png>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/ui/base_wnd.h"
#include "platform/ui/combo.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_gtk.h"
#include "platform/ui/list.h"
#include "platform/ui/strings.h"

namespace {

using namespace ui;

class DemoWnd : public CBaseDuilibWnd {
  public:
    DemoWnd(GtkHost &host, std::string positions, std::string log, std::string shot)
        : host_(host), positions_(std::move(positions)), log_(log), shot_(std::move(shot)) {}

    bool Open() {
        Create(0, "Vaultline UI test", 0, 0, 100, 100, 480, 360);
        InitSkin();
        CControlUI *root = BuildSkin("testSkin.xml");
        if (!root)
            return false;
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        if (!SetUpChecked([this] { LookUpControls(); }))
            return false;
        // The texts a window takes from the string table, in both languages.
        SetThreadUILanguage(kLangChinese);
        std::string chinese = LoadUiString(902);
        SetThreadUILanguage(kLangEnglish);
        btnOK_->SetText(chinese + " / " + LoadUiString(902));
        ShowWindow(true);
        WritePositions();
        return true;
    }

    void LookUpControls() {
        btnClose = &paintManager.Require<CButtonUI>("btnClose");
        btnOK_ = &paintManager.Require<CButtonUI>("btnOK");
        edtName_ = &paintManager.Require<CEditUI>("edtName");
        cbLanguage_ = &paintManager.Require<CComboUI>("cbLanguage");
        listFiles_ = &paintManager.Require<CListUI>("listFiles");
    }

    // Where a script should click: screen centres of the controls, and of the
    // combo's second item once dropped down.
    void WritePositions() {
        paintManager.LayoutIfNeeded();
        Rect win = GetWindowRect(GetHWND());
        std::ofstream out(positions_ + ".tmp");
        auto centre = [&](std::string_view name, const Rect &r) {
            out << name << ' ' << win.left + (r.left + r.right) / 2 << ' '
                << win.top + (r.top + r.bottom) / 2 << '\n';
        };
        for (const char *name : {"edtName", "cbLanguage", "btnOK", "listFiles", "txtTitle"})
            if (CControlUI *c = paintManager.FindControl(name))
                centre(name, c->GetPos());
        const Rect &r = cbLanguage_->GetPos();
        int h = cbLanguage_->GetListInfo().itemHeight;
        centre("cbLanguage.item1", {r.left, r.bottom + 1 + h, r.right, r.bottom + 1 + 2 * h});
        centre("listFiles.row1", listFiles_->GetItemAt(1)->GetPos());
        out.close();
        std::rename((positions_ + ".tmp").c_str(), positions_.c_str());
    }

    void Notify(TNotify &msg) override {
        log_ << msg.type << ' ' << (msg.sender ? msg.sender->GetName() : "") << ' ' << msg.wParam
             << std::endl;
        CBaseDuilibWnd::Notify(msg);
    }

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_KEYDOWN && wParam == VK_F12)
            return Finish();
        if (msg == WM_DESTROY)
            PostQuitMessage(0);
        LRESULT result = CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
        if (msg == WM_IME_COMPOSITION)
            LogPreedit();
        return result;
    }

  private:
    // What the edit shows of the input method's composing text.
    void LogPreedit() { log_ << "preedit edtName " << edtName_->GetPreedit() << std::endl; }

    // What the screen shows at `p` (client coordinates), as rrggbb.
    std::string ScreenPixel(Point p) {
        Point at = ClientToScreen(GetHWND(), p);
        GdkPixbuf *px = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
        if (!px)
            return "none";
        const guchar *rgb = gdk_pixbuf_read_pixels(px);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
        g_object_unref(px);
        return hex;
    }

    LRESULT Finish() {
        log_ << "text edtName " << edtName_->GetText() << std::endl;
        Rect client = GetClientRect(GetHWND());
        log_ << "size " << client.Width() << ' ' << client.Height() << std::endl;
        log_ << "pixel corner " << ScreenPixel({0, 0}) << std::endl;
        log_ << "pixel caption " << ScreenPixel({client.Width() / 2, 2}) << std::endl;
        host_.Screenshot(GetHWND(), shot_);
        PostQuitMessage(0);
        return 0;
    }

    CButtonUI *btnOK_ = nullptr;
    CEditUI *edtName_ = nullptr;
    CComboUI *cbLanguage_ = nullptr;
    CListUI *listFiles_ = nullptr;
    GtkHost &host_;
    std::string positions_;
    std::ofstream log_;
    std::string shot_;
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <positions> <log> <screenshot.png>\n", argv[0]);
        return 2;
    }
    GtkHost *host = GtkHost::Install(&argc, &argv);
    if (!host) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    DemoWnd wnd(*host, argv[1], argv[2], argv[3]);
    if (!wnd.Open())
        return 1;
    return RunMessageLoop();
}
