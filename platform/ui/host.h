// The platform edge: what the window layer needs from a windowing system.
//
// A host turns native events into window messages (delivered with
// DeliverMessage, window.h) and carries out the window layer's requests on
// native windows. Two hosts exist: the GTK host for real windows and the
// headless host for tests. Exactly one host is installed per process, on the
// thread that becomes the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/geometry.h"
#include "platform/ui/messages.h"

namespace ui {

enum class WindowState { Normal, Maximized, Minimized };

struct ShadowParams {
    int darkness = 150; // of 255
    int sharpness = 5;
    int size = 8;
    int xOffset = 5;
    int yOffset = 5;
    Color color = 0xFF000000;
};

class Host {
  public:
    virtual ~Host() = default;

    // Native windows; `rect` is in screen coordinates and is the client area
    // (skinned windows have no native frame).
    virtual void CreateNative(HWND hwnd, HWND parent, const Rect &rect) = 0;
    virtual void DestroyNative(HWND hwnd) = 0;
    virtual void ShowNative(HWND hwnd, bool show) = 0;
    virtual void MoveNative(HWND hwnd, const Rect &rect) = 0;
    virtual void EnableNative(HWND hwnd, bool enabled) = 0;
    // The window's state changed. Maximizing has already moved the window to
    // the work area (MoveNative): a host only iconifies it or brings it back.
    virtual void SetNativeState(HWND hwnd, WindowState state) = 0;
    virtual void InvalidateNative(HWND hwnd) = 0;
    virtual void SetNativeTitle(HWND, const std::string &) {}
    virtual void SetNativeCursor(HWND, CursorShape) {}
    virtual void ShowShadow(HWND, const ShadowParams &, bool) {}
    // The window's outline: corners cut to an ellipse of `corner` (width,
    // height); (0, 0) keeps them square. Clicks outside the outline fall
    // through to what lies behind.
    virtual void SetNativeRoundCorner(HWND, Size) {}
    // The smallest client size the user can resize the window to; (0, 0): none.
    virtual void SetNativeMinSize(HWND, Size) {}
    virtual Rect WorkArea() = 0;

    // Timers deliver WM_TIMER to their window until killed.
    virtual void SetTimer(HWND hwnd, UINT id, UINT elapseMs) = 0;
    virtual void KillTimer(HWND hwnd, UINT id) = 0;

    // Runs the message loop (queued messages, native events, timers) until
    // `done` returns true. Nests: a modal window runs it inside a handler.
    virtual void RunUntil(const std::function<bool()> &done) = 0;
    // Wakes a waiting RunUntil; callable from any thread.
    virtual void Wake() = 0;

    // ---- the desktop's clipboard -------------------------------------------
    // Takes the clipboard with `offer`; `owner` (0: none) receives
    // WM_DESTROYCLIPBOARD when another owner takes it (at once; when this
    // process takes it again, once the new offer is in place and before
    // OwnClipboard returns). Nothing is handed to a clipboard manager: when
    // the process ends, its offer ends with it.
    virtual void OwnClipboard(HWND owner, DataOffer offer) = 0;
    // Gives the clipboard up when `owner` still holds it.
    virtual void ReleaseClipboard(HWND owner) = 0;
    // The targets the clipboard's owner (any program) offers; empty: none.
    virtual std::vector<std::string> ClipboardTargets() = 0;
    // One target's content; nothing when it is not offered or was refused.
    virtual std::optional<std::string> ReadClipboard(const std::string &target) = 0;
    // `hwnd` receives WM_CLIPBOARDUPDATE from now on.
    virtual void WatchClipboard(HWND hwnd) = 0;
    // Plain text, for the text controls.
    void SetClipboardText(const std::string &text);
    std::string GetClipboardText();

    // ---- drag and drop ------------------------------------------------------
    // `hwnd` accepts drops of these targets, first preferred, and receives
    // WM_DRAGOVER, WM_DRAGLEAVE and WM_DROPDATA.
    virtual void AcceptDrops(HWND hwnd, std::vector<std::string> targets) = 0;
    // Starts a drag from `source` while a mouse button is held (called from
    // the handler of that button's press or of a move with it held, or of a
    // message such a handler posted). Returns at once; the drag runs in the
    // message loop and ends with WM_DRAGEND to `source`. Any program may
    // render the offer meanwhile. The drag takes the pointer, so `source`
    // never sees the button's release nor the pointer leaving: it receives
    // WM_CANCELMODE (posted) instead. Nothing is ever deleted on the
    // source's behalf, whatever the action a target took.
    virtual void StartDrag(HWND source, DataOffer offer, unsigned actions) = 0;
};

// Whether a key press that types text is text for `hwnd` (its focus takes
// text; the press then goes to the input method) or a key (Space and Enter
// press a focused button). Hosts ask this before every such press.
bool WindowTakesText(HWND hwnd);

// Installs the host and makes the calling thread the user-interface thread.
void InstallHost(std::unique_ptr<Host> host);
Host &GetHost();
bool HasHost();
void RemoveHost();

} // namespace ui
