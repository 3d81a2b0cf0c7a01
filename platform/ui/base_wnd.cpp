/*
 * Gives skinned windows their shared frame behaviour: choosing a skin source, building control
 * trees from it, opening modally, and answering window messages and title-button clicks. A message
 * meets the small table in HandleMessage first, then the paint manager, then the default
 * procedure, and each stage can end the trip. The button pointers start null, so they are tested
 * before use. InitSkin needs the native window to exist and comes before BuildSkin, which gives
 * null while no skin source is set.
 */
#include "platform/ui/base_wnd.h"

#include <cstdio>

#include "platform/ui/notify_types.h"
#include "platform/ui/resources.h"
#include "platform/ui/text_util.h"

namespace ui {

namespace {

constexpr UINT kZipResourceKind = 4;
constexpr std::string_view kSkinFolder = "skin";

} // namespace

CBaseDuilibWnd::CBaseDuilibWnd() {
    shadow.SetDarkness(150);
    shadow.SetSharpness(5);
    shadow.SetSize(8);
    shadow.SetPosition(5, 5);
    shadow.SetColor(0xFF000000);
}

// Derived parts are already gone when this body runs, so a message sent during the destruction
// reaches this class's handlers, not a derived window's.
CBaseDuilibWnd::~CBaseDuilibWnd() {
    // Destroy the native window while the paint manager still exists.
    if (GetHWND() && IsUiThread())
        DestroyWindow(GetHWND());
}

// ===========================================================================
// Skin
// ===========================================================================

void CBaseDuilibWnd::InitSkin() {
    paintManager.Init(GetHWND());
    // Any kind other than the zip kind reads the skin from a folder, and the archive steps below
    // are skipped.
    if (GetSkinResourceKind() != kZipResourceKind) {
        skin_source::SetFolder(std::string(kSkinFolder));
        return;
    }
    if (skin_source::HasZip())
        return; // the archive in use stays valid; this window needs no copy of its own
    auto resource = FindResource("ZIPRES", GetSkinResourceId());
    if (resource.empty())
        return;
    // The resource bytes are copied once into a buffer under shared ownership; skinBuffer keeps
    // this window's own reference to it.
    skinBuffer =
        std::make_shared<const std::vector<std::uint8_t>>(resource.begin(), resource.end());
    skin_source::SetZip(skinBuffer);
}

CControlUI *CBaseDuilibWnd::BuildSkin(std::string_view skinFileName) {
    if (!skin_source::HasSource())
        return nullptr;
    CSkinBuilder builder;
    CControlUI *root = builder.Create(skinFileName, this, &paintManager);
    // The builder is local, so its findings are copied out before it goes. A usable root can come
    // with problems, since a bad attribute does not stop a build.
    for (const Diagnostic &d : builder.Diagnostics())
        ReportSkinProblem(d);
    return root;
}

void CBaseDuilibWnd::ReportSkinProblem(const Diagnostic &problem) {
    std::fprintf(stderr, "skin: %s\n", problem.ToString().c_str());
    skinDiagnostics_.push_back(problem);
}

// An empty setUp counts as success. Only SkinLookupError is turned into a false result; other
// exceptions pass through to the caller.
bool CBaseDuilibWnd::SetUpChecked(const std::function<void()> &setUp) {
    try {
        if (setUp)
            setUp();
        return true;
    } catch (const SkinLookupError &e) {
        ReportSkinProblem({e.skinFile(), 0, e.problem()});
        return false;
    }
}

UINT CBaseDuilibWnd::RunModal(CWindowWnd *opener, const std::function<void()> &initialise) {
    Create(opener ? opener->GetHWND() : 0, "", 0, 0);
    owner = opener;
    shadowEnabled = true;
    // Clearing the caption bits removes the system title bar, which leaves dragging to the skin's
    // caption band in OnNcHitTest.
    SetWindowStyle(GetHWND(), (GetWindowStyle(GetHWND()) & ~WS_CAPTION) | WS_MINIMIZEBOX);
    InitSkin();
    if (!SetUpChecked(initialise)) {
        DestroyWindow(GetHWND());
        return kNoResult;
    }
    // Read only after the set-up, because building the skin is what stores the Window element's
    // size. If either dimension is not positive, the window keeps the size it has.
    Size size = paintManager.GetInitSize();
    if (size.cx > 0 && size.cy > 0)
        ResizeClient(size.cx, size.cy);
    // Centring depends on the final size, so it follows the resize.
    CenterWindow();
    return ShowModal();
}

// ===========================================================================
// Window procedure
// ===========================================================================

LRESULT CBaseDuilibWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    struct Entry {
        UINT msg;
        MessageFn fn;
    };
    static constexpr Entry kOwn[] = {
        {WM_SHOWWINDOW, &CBaseDuilibWnd::OnShowWindow},
        {WM_NCHITTEST, &CBaseDuilibWnd::OnNcHitTest},
        {WM_SIZE, &CBaseDuilibWnd::OnSize},
    };
    for (const Entry &e : kOwn) {
        if (e.msg != msg)
            continue;
        // The handler's result counts only when it sets this flag; otherwise the message goes on
        // to the paint manager as if the table had no entry.
        bool handled = false;
        LRESULT r = (this->*e.fn)(wParam, lParam, handled);
        if (handled)
            return r;
        break;
    }
    LRESULT result = 0;
    if (paintManager.MessageHandler(msg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

LRESULT CBaseDuilibWnd::OnShowWindow(WPARAM wParam, LPARAM, bool &handled) {
    // wParam is zero when the window is being hidden, and then no shadow is made.
    if (shadowEnabled && wParam)
        shadow.Create(GetHWND());
    handled = false; // the paint manager and the default handling follow
    return 0;
}

// Maximized, the window offers to restore: btnRestore takes btnMax's place
// when the skin has one (btnMax toggles either way).
LRESULT CBaseDuilibWnd::OnSize(WPARAM wParam, LPARAM, bool &handled) {
    // With only btnMax in the skin, it stays visible in both states. A minimised window counts as
    // not maximized here.
    if (btnMax && btnRestore) {
        btnMax->SetVisible(wParam != SIZE_MAXIMIZED);
        btnRestore->SetVisible(wParam == SIZE_MAXIMIZED);
    }
    handled = false; // the paint manager lays out for the new size
    return 0;
}

// A press in the caption band drags the window, over any control but a
// button; the band spans the whole width whatever its horizontal insets.
LRESULT CBaseDuilibWnd::OnNcHitTest(WPARAM, LPARAM lParam, bool &handled) {
    // lParam holds screen coordinates, while the caption band and the controls are measured in
    // client coordinates.
    Point pt = ScreenToClient(GetHWND(), {LParamX(lParam), LParamY(lParam)});
    Rect client = GetClientRect(GetHWND());
    const Rect &caption = paintManager.GetCaptionRect();
    // Lower bounds are inclusive and upper ones exclusive: for a band from 0 to 30, y = 29 can
    // drag and y = 30 cannot.
    if (pt.x < client.left || pt.x >= client.right || pt.y < caption.top || pt.y >= caption.bottom)
        return 0;
    // A pending layout would leave controls at old positions and make the lookup below find the
    // wrong one.
    paintManager.LayoutIfNeeded();
    CControlUI *control = paintManager.FindControlAt(pt);
    if (!control || EqualsNoCase(control->GetClass(), "ButtonUI"))
        return 0;
    handled = true;
    return HTCAPTION;
}

// ===========================================================================
// Notifications: the three window buttons
// ===========================================================================

void CBaseDuilibWnd::Notify(TNotify &msg) {
    struct WindowButton {
        CButtonUI *CBaseDuilibWnd::*button;
        void (CBaseDuilibWnd::*run)();
    };
    // Pointers to members let one constant table serve all windows; each is resolved against this
    // window at the time of the click.
    static constexpr WindowButton kButtons[] = {
        {&CBaseDuilibWnd::btnClose, &CBaseDuilibWnd::OnCloseButton},
        {&CBaseDuilibWnd::btnMax, &CBaseDuilibWnd::OnMaxButton},
        {&CBaseDuilibWnd::btnRestore, &CBaseDuilibWnd::OnRestoreButton},
        {&CBaseDuilibWnd::btnMin, &CBaseDuilibWnd::OnMinButton},
    };
    if (msg.type != notify::kClick)
        return;
    for (const WindowButton &b : kButtons) {
        CButtonUI *button = this->*b.button;
        // Without the null test, a notification with no sender would match a button the skin does
        // not have.
        if (button && msg.sender == button) {
            (this->*b.run)();
            return;
        }
    }
}

bool RouteNotify(std::span<const NotifyRoute> routes, TNotify &msg) {
    if (!msg.sender)
        return false;
    for (const NotifyRoute &r : routes) {
        if (r.type == msg.type && r.control == msg.sender->GetName()) {
            // A matching entry with an empty handler still counts as handled and ends the search.
            if (r.handler)
                r.handler(msg);
            return true;
        }
    }
    return false;
}

void CBaseDuilibWnd::OnCloseButton() {
    Close(IDCLOSE);
}

void CBaseDuilibWnd::OnMaxButton() {
    // The command is posted, not run here, so the click finishes its handling before the window
    // changes size.
    PostMessage(WM_SYSCOMMAND, IsZoomed(GetHWND()) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

void CBaseDuilibWnd::OnRestoreButton() {
    PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

void CBaseDuilibWnd::OnMinButton() {
    PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

} // namespace ui
