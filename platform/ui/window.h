// Native window wrapper, window messages and the message loop.
//
// Windows live on the user-interface thread. PostMessage may be called from
// any thread; SendMessage from a worker queues the message and blocks the
// worker until the user-interface thread has handled it, in whatever loop it
// runs at the time (the main loop or a modal loop nested in a handler). Sent
// messages are handled before posted ones. A message for a window that no
// longer exists is dropped (SendMessage then returns 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/host.h"
#include "platform/ui/messages.h"

namespace ui {

class CWindowWnd {
  public:
    CWindowWnd() = default;
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd &) = delete;
    CWindowWnd &operator=(const CWindowWnd &) = delete;

    HWND GetHWND() const { return hwnd_; }
    HWND Create(HWND parent, std::string_view name, std::uint32_t style, std::uint32_t exStyle,
                int x = 0, int y = 0, int cx = 0, int cy = 0);
    void ShowWindow(bool show = true);
    // Shows the window and runs a loop until it is destroyed; the parent is
    // disabled meanwhile. Returns the wParam of the WM_CLOSE that ended it.
    UINT ShowModal();
    // Posts WM_CLOSE with `result`.
    void Close(UINT result = IDOK);
    void CenterWindow();
    void ResizeClient(int cx, int cy);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual std::string_view GetWindowClassName() const = 0;
    virtual std::string_view GetSuperClassName() const { return {}; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND) {}

  private:
    friend bool DestroyWindow(HWND);
    HWND hwnd_ = 0;
};

// ---- messages (any thread) ---------------------------------------------
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Ends RunMessageLoop with `code`.
void PostQuitMessage(int code);
bool IsUiThread();

// ---- loop (user-interface thread) --------------------------------------
int RunMessageLoop();
// Handles one queued message; false when none was waiting.
bool ProcessOneMessage();
bool HasPendingMessages();
// Blocks until a message is queued (used by hosts without native events).
void WaitForMessage();
// Hands a message to the window procedure at once (hosts use it for native events).
LRESULT DeliverMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- window procedure defaults and window state (user-interface thread) --
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool IsWindow(HWND hwnd);
bool DestroyWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
bool IsWindowVisible(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool IsIconic(HWND hwnd);
Rect GetWindowRect(HWND hwnd); // screen coordinates
Rect GetClientRect(HWND hwnd); // origin 0,0
Point ScreenToClient(HWND hwnd, Point p);
Point ClientToScreen(HWND hwnd, Point p);
bool MoveWindow(HWND hwnd, const Rect &rect);
std::uint32_t GetWindowStyle(HWND hwnd);
void SetWindowStyle(HWND hwnd, std::uint32_t style);
bool SetTimer(HWND hwnd, UINT id, UINT elapseMs);
bool KillTimer(HWND hwnd, UINT id);
void InvalidateWindow(HWND hwnd);
CWindowWnd *GetWindowObject(HWND hwnd);
// Every window that exists, in creation order (user-interface thread).
std::vector<HWND> ListWindows();
std::string GetWindowTitle(HWND hwnd);
void SetWindowTitle(HWND hwnd, std::string_view title);
// Called by hosts when the native window moved or was resized by the user.
void OnNativeMoved(HWND hwnd, const Rect &rect);
void OnNativeStateChanged(HWND hwnd, WindowState state);

} // namespace ui
