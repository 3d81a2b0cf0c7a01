// The headless host: runs windows without a display, for tests.
//
// Native windows are records; time is a virtual clock that moves only when a
// test advances it; input is synthesised by the calls below and goes through
// the same window messages a real host sends (a press first asks WM_NCHITTEST,
// and a press on the caption band starts a window drag instead of a click).
// A disabled window receives no input, as on a real desktop.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/ui/host.h"
#include "platform/ui/window.h"

namespace ui {

class HeadlessHost : public Host {
  public:
    // Installs a new headless host as the process's host and returns it.
    static HeadlessHost &Install();

    // ---- Host -------------------------------------------------------------
    void CreateNative(HWND hwnd, HWND parent, const Rect &rect) override;
    void DestroyNative(HWND hwnd) override;
    void ShowNative(HWND hwnd, bool show) override;
    void MoveNative(HWND hwnd, const Rect &rect) override;
    void EnableNative(HWND hwnd, bool enabled) override;
    void SetNativeState(HWND hwnd, WindowState state) override;
    void InvalidateNative(HWND hwnd) override;
    void SetNativeCursor(HWND hwnd, CursorShape shape) override;
    void ShowShadow(HWND hwnd, const ShadowParams &params, bool show) override;
    void SetNativeRoundCorner(HWND hwnd, Size corner) override;
    void SetNativeMinSize(HWND hwnd, Size min) override;
    Rect WorkArea() override { return {0, 0, 1920, 1080}; }
    void SetTimer(HWND hwnd, UINT id, UINT elapseMs) override;
    void KillTimer(HWND hwnd, UINT id) override;
    void RunUntil(const std::function<bool()> &done) override;
    void Wake() override {}
    void SetClipboardText(const std::string &text) override { clipboard_ = text; }
    std::string GetClipboardText() override { return clipboard_; }

    // ---- driving it -------------------------------------------------------
    // Called whenever a loop finds no message waiting; returns false when it
    // has nothing more to do (the loop then waits for other threads).
    void SetIdleHandler(std::function<bool()> idle) { idle_ = std::move(idle); }
    // Moves the virtual clock and fires the timers that fall due, in order.
    void AdvanceClock(UINT ms);
    bool MouseMove(HWND hwnd, Point client, UINT keys = 0);
    bool Click(HWND hwnd, Point client, UINT keys = 0);
    bool DoubleClick(HWND hwnd, Point client, UINT keys = 0);
    bool RightClick(HWND hwnd, Point client, UINT keys = 0);
    bool Wheel(HWND hwnd, Point client, int delta, UINT keys = 0);
    bool KeyPress(HWND hwnd, UINT vk, UINT modifiers = 0);
    bool TypeText(HWND hwnd, std::string_view utf8);
    // A key that types `text` (Space types " ", Enter nothing), routed as the
    // GTK host routes it: text when the focus takes text, else the key.
    bool TypeKey(HWND hwnd, UINT vk, std::string_view text);
    // The input method composes `text` with its caret at `caret` (code
    // points); an empty text ends the composing.
    bool Compose(HWND hwnd, std::string_view text, int caret);
    LRESULT HitTest(HWND hwnd, Point client);
    // The user drags the window's border towards `client`; as a window
    // manager does, the window stays at least its minimum size. Returns the
    // client size the window ends up with.
    Size UserResize(HWND hwnd, Size client);
    // Draws the client area into a PNG file. With `withShadow` the picture
    // grows by ShadowMargin on every side, the window sits at that margin, and
    // the shadow the window asked for (if any) is drawn behind it.
    bool RenderToPng(HWND hwnd, const std::string &path, bool withShadow = false);

    // ---- what the windows asked of it -------------------------------------
    int DragStarts(HWND hwnd) const;
    bool IsShadowShown(HWND hwnd) const;
    ShadowParams ShadowOf(HWND hwnd) const;
    Size RoundCornerOf(HWND hwnd) const;
    Size MinSizeOf(HWND hwnd) const;
    WindowState StateOf(HWND hwnd) const;
    CursorShape Cursor() const { return cursor_; }

  private:
    struct Native {
        Rect rect;
        bool visible = false;
        bool enabled = true;
        WindowState state = WindowState::Normal;
        bool shadow = false;
        ShadowParams shadowParams;
        Size roundCorner;
        Size minSize;
        int dragStarts = 0;
    };
    struct Timer {
        UINT interval;
        unsigned long long due;
    };
    bool Accepts(HWND hwnd) const;

    std::map<HWND, Native> windows_;
    std::map<std::pair<HWND, UINT>, Timer> timers_;
    unsigned long long now_ = 0;
    std::function<bool()> idle_;
    std::string clipboard_;
    CursorShape cursor_ = CursorShape::Arrow;
};

} // namespace ui
