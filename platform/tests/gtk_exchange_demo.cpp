// A real window under the GTK host that exchanges data with other programs,
// driven from outside by gtk_clipboard_test.sh and gtk_drag_test.sh. It
// builds the test skin at a fixed place on the screen, writes where its
// controls are, and logs one line per clipboard or drag message it receives.
//
//   platform_ui_gtk_exchange <positions file> <log> [FILE...]
//
// Commands, one a line on standard input (each answered in the log):
//   own URI...      take the clipboard with the URIs as the desktop's copied
//                   files (text/uri-list and x-special/gnome-copied-files);
//                   each render is logged
//   release         give the clipboard up
//   targets         the targets the clipboard's owner offers
//   read TARGET     read a target of the clipboard
//   text            the edit's text
//   postdrags       later drags start from a message the press-and-move
//                   posts, outside GTK's event handling, as programs may do
//   mark NAME       a line a script can find its place by
//   quit
// Drags: a press on the file list moved by a few pixels drags the FILEs out
// (copy or move allowed), from the move's handler or (postdrags) a posted
// message. Drops of text/uri-list are taken as a copy (a move
// when the source allows only that) anywhere but over the OK button, which
// refuses them.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_gtk.h"
#include "platform/ui/list.h"

namespace {

using namespace ui;

constexpr int kDragThreshold = 6; // pixels the pointer moves before a press becomes a drag
constexpr UINT kMsgStartDrag = WM_USER + 1;

// Control characters as escapes, so that one log line holds any data.
std::string Escaped(const std::string &data) {
    std::string out;
    for (char c : data) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string UriListOf(const std::vector<std::string> &uris) {
    std::string out;
    for (const std::string &uri : uris)
        out += uri + "\r\n";
    return out;
}

std::string CopiedFilesOf(const std::vector<std::string> &uris) {
    std::string out = "copy";
    for (const std::string &uri : uris)
        out += "\n" + uri;
    return out;
}

class ExchangeWnd : public CBaseDuilibWnd {
  public:
    ExchangeWnd(GtkHost &host, std::string positions, const std::string &log,
                std::vector<std::string> dragUris)
        : host_(host), positions_(std::move(positions)), log_(log), dragUris_(std::move(dragUris)) {
    }

    bool Open() {
        Create(0, "Vaultline exchange test", 0, 0, 20, 20, 480, 360);
        InitSkin();
        CControlUI *root = BuildSkin("testSkin.xml");
        if (!root)
            return false;
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        if (!SetUpChecked([this] { LookUpControls(); }))
            return false;
        host_.WatchClipboard(GetHWND());
        host_.AcceptDrops(GetHWND(), {"text/uri-list"});
        ShowWindow(true);
        WritePositions();
        return true;
    }

    // One command line from the test script.
    void Command(const std::string &line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        std::vector<std::string> args;
        for (std::string a; in >> a;)
            args.push_back(a);
        if (verb == "own") {
            Own(args);
        } else if (verb == "release") {
            host_.ReleaseClipboard(GetHWND());
            Log("released");
        } else if (verb == "targets") {
            std::string offered = "targets";
            for (const std::string &t : host_.ClipboardTargets())
                offered += " " + t;
            Log(offered);
        } else if (verb == "read" && args.size() == 1) {
            std::optional<std::string> data = host_.ReadClipboard(args[0]);
            Log("read " + args[0] + " " + (data ? Escaped(*data) : "(nothing)"));
        } else if (verb == "text") {
            Log("text " + edtName_->GetText());
        } else if (verb == "postdrags") {
            postDrags_ = true;
            Log("drags start from a posted message");
        } else if (verb == "mark") {
            Log(line);
        } else if (verb == "quit") {
            PostQuitMessage(0);
        } else {
            Log("unknown command: " + line);
        }
    }

    void Notify(TNotify &msg) override {
        if (msg.type == std::string_view("click"))
            Log("click " + (msg.sender ? msg.sender->GetName() : std::string()));
        CBaseDuilibWnd::Notify(msg);
    }

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_DESTROYCLIPBOARD: {
            // The clipboard can be read at once: it holds what replaced our offer.
            Log("destroyclipboard");
            std::optional<std::string> now = host_.ReadClipboard("text/uri-list");
            Log("clipboard now " + (now ? Escaped(*now) : "(nothing)"));
            return 0;
        }
        case WM_CLIPBOARDUPDATE:
            return 0; // other programs' clipboard traffic would only blur the log
        case WM_DRAGOVER:
            return OnDragOver(*reinterpret_cast<const DragOverInfo *>(lParam));
        case WM_DRAGLEAVE:
            hovering_ = false;
            Log("dragleave");
            return 0;
        case WM_DROPDATA: {
            const auto &info = *reinterpret_cast<const DropInfo *>(lParam);
            hovering_ = false;
            Log("drop " + info.target + " action=" + std::to_string(info.action) +
                " from=" + std::to_string(info.fromThisProcess) + " data=" + Escaped(info.data));
            return info.action;
        }
        case WM_DRAGEND:
            // The drag swallowed the button's release: nothing may stay held.
            Log("dragend " + std::to_string(wParam) + " capture=" +
                (paintManager.GetCapture() ? paintManager.GetCapture()->GetName() : "none") +
                " held=" + std::to_string(paintManager.GetKeyState() & MK_LBUTTON));
            return 0;
        case WM_LBUTTONDOWN:
            pressOnList_ = listFiles_->GetPos().Contains({LParamX(lParam), LParamY(lParam)});
            pressAt_ = {LParamX(lParam), LParamY(lParam)};
            break;
        case WM_MOUSEMOVE:
            if (pressOnList_ && (wParam & MK_LBUTTON) && FarFromPress(lParam)) {
                pressOnList_ = false;
                if (postDrags_)
                    PostMessage(kMsgStartDrag);
                else
                    StartDrag();
            }
            break;
        case kMsgStartDrag:
            StartDrag();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        default:
            break;
        }
        return CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
    }

  private:
    void LookUpControls() {
        edtName_ = &paintManager.Require<CEditUI>("edtName");
        btnOK_ = &paintManager.Require<CButtonUI>("btnOK");
        listFiles_ = &paintManager.Require<CListUI>("listFiles");
    }

    // Screen centres of the controls a script points at.
    void WritePositions() {
        paintManager.LayoutIfNeeded();
        Rect win = GetWindowRect(GetHWND());
        std::ofstream out(positions_ + ".tmp");
        for (CControlUI *c :
             {static_cast<CControlUI *>(edtName_), static_cast<CControlUI *>(btnOK_),
              static_cast<CControlUI *>(listFiles_)}) {
            const Rect &r = c->GetPos();
            out << c->GetName() << ' ' << win.left + (r.left + r.right) / 2 << ' '
                << win.top + (r.top + r.bottom) / 2 << '\n';
        }
        out.close();
        std::rename((positions_ + ".tmp").c_str(), positions_.c_str());
    }

    void Log(const std::string &line) { log_ << line << std::endl; }

    void Own(const std::vector<std::string> &uris) {
        host_.OwnClipboard(GetHWND(),
                           {{"text/uri-list", "x-special/gnome-copied-files"},
                            [this, uris](const std::string &target) -> std::optional<std::string> {
                                Log("render " + target);
                                return target == "text/uri-list" ? UriListOf(uris)
                                                                 : CopiedFilesOf(uris);
                            }});
        Log("owned " + std::to_string(uris.size()));
    }

    LRESULT OnDragOver(const DragOverInfo &info) {
        bool offersUris = false;
        for (const std::string &t : info.targets)
            offersUris |= t == "text/uri-list";
        unsigned answer = kDropNone;
        if (offersUris && !btnOK_->GetPos().Contains(info.client))
            answer = (info.actions & kDropCopy) ? kDropCopy : info.actions & kDropMove;
        // Only the first hover of each window and each change of answer: motion is frequent.
        if (answer != lastAnswer_ || !hovering_)
            Log("dragover actions=" + std::to_string(info.actions) + " from=" +
                std::to_string(info.fromThisProcess) + " answer=" + std::to_string(answer));
        hovering_ = true;
        lastAnswer_ = answer;
        return answer;
    }

    bool FarFromPress(LPARAM lParam) const {
        return std::abs(LParamX(lParam) - pressAt_.x) + std::abs(LParamY(lParam) - pressAt_.y) >=
               kDragThreshold;
    }

    void StartDrag() {
        Log("dragstart");
        hovering_ = false;
        std::vector<std::string> uris = dragUris_;
        host_.StartDrag(GetHWND(),
                        {{"text/uri-list", "x-special/gnome-copied-files"},
                         [this, uris](const std::string &target) -> std::optional<std::string> {
                             Log("render " + target);
                             return target == "text/uri-list" ? UriListOf(uris)
                                                              : CopiedFilesOf(uris);
                         }},
                        kDropCopy | kDropMove);
    }

    GtkHost &host_;
    std::string positions_;
    std::ofstream log_;
    std::vector<std::string> dragUris_;
    CEditUI *edtName_ = nullptr;
    CButtonUI *btnOK_ = nullptr;
    CListUI *listFiles_ = nullptr;
    bool pressOnList_ = false;
    bool postDrags_ = false;
    Point pressAt_;
    bool hovering_ = false;
    unsigned lastAnswer_ = kDropNone;
};

// Commands arrive line by line on standard input; its end quits.
gboolean OnCommandInput(gint fd, GIOCondition, gpointer data) {
    static std::string pending;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        PostQuitMessage(0);
        return G_SOURCE_REMOVE;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        static_cast<ExchangeWnd *>(data)->Command(line);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <positions> <log> [FILE...]\n", argv[0]);
        return 2;
    }
    GtkHost *host = GtkHost::Install(&argc, &argv);
    if (!host) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    std::vector<std::string> uris;
    for (int i = 3; i < argc; ++i) {
        gchar *absolute = g_canonicalize_filename(argv[i], nullptr);
        gchar *uri = g_filename_to_uri(absolute, nullptr, nullptr);
        if (uri)
            uris.emplace_back(uri);
        g_free(uri);
        g_free(absolute);
    }
    ExchangeWnd wnd(*host, argv[1], argv[2], std::move(uris));
    if (!wnd.Open())
        return 1;
    g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), OnCommandInput, &wnd);
    return RunMessageLoop();
}
