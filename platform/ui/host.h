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
#include <string>

#include "platform/ui/cursor.h"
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

    virtual void SetClipboardText(const std::string &text) = 0;
    virtual std::string GetClipboardText() = 0;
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
