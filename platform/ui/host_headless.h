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
#include <optional>
#include <string>
#include <vector>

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
    void OwnClipboard(HWND owner, DataOffer offer) override;
    void ReleaseClipboard(HWND owner) override;
    std::vector<std::string> ClipboardTargets() override;
    std::optional<std::string> ReadClipboard(const std::string &target) override;
    void WatchClipboard(HWND hwnd) override { watchers_.push_back(hwnd); }
    void AcceptDrops(HWND hwnd, std::vector<std::string> targets) override;
    void StartDrag(HWND source, DataOffer offer, unsigned actions) override;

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

    // ---- the other programs of the desktop ---------------------------------
    // Contents by target, as another program offers them.
    using ForeignData = std::map<std::string, std::string>;
    // Another program takes the clipboard.
    void ForeignOwnClipboard(ForeignData content);
    // Another program pastes: it asks the clipboard's owner for `target`.
    std::optional<std::string> ForeignReadClipboard(const std::string &target);
    // Whether `owner` holds the clipboard (0: another program does).
    bool ClipboardOwnedBy(HWND owner) const { return clipboardOwned_ && clipboardOwner_ == owner; }

    // The drag a window started stays current until it is dropped or
    // cancelled. Over a window: its WM_DRAGOVER answer, limited to the
    // actions the source allows (kDropNone: the no-entry pointer).
    bool Dragging() const { return drag_.has_value(); }
    unsigned DragActions() const { return drag_ ? drag_->actions : kDropNone; }
    unsigned DragOver(HWND hwnd, Point client);
    // Dropped on a window: WM_DRAGOVER, WM_DROPDATA when accepted, then
    // WM_DRAGEND to the source. The action taken.
    unsigned Drop(HWND hwnd, Point client);
    // Dropped on another program, which asks for `target` and takes
    // `action`: what the source rendered (nothing when refused).
    std::optional<std::string> DropOnForeign(const std::string &target, unsigned action);
    void CancelDrag();
    // Another program drags `content` over or onto a window.
    unsigned ForeignDragOver(HWND hwnd, Point client, const ForeignData &content, unsigned actions);
    unsigned ForeignDrop(HWND hwnd, Point client, const ForeignData &content, unsigned actions);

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
    struct Drag {
        HWND source = 0; // 0: another program
        DataOffer offer;
        unsigned actions = kDropNone;
    };
    unsigned HoverOver(const Drag &drag, HWND hwnd, Point client);
    unsigned DropOn(const Drag &drag, HWND hwnd, Point client);
    void LeaveHovered();
    void EndDrag(unsigned action);

    std::map<HWND, Native> windows_;
    std::map<std::pair<HWND, UINT>, Timer> timers_;
    unsigned long long now_ = 0;
    std::function<bool()> idle_;
    DataOffer clipboard_;
    HWND clipboardOwner_ = 0;
    bool clipboardOwned_ = false; // by a window of this process
    std::vector<HWND> watchers_;
    std::map<HWND, std::vector<std::string>> dropTargets_;
    std::optional<Drag> drag_;
    HWND hovered_ = 0; // the window the current drag is over
    CursorShape cursor_ = CursorShape::Arrow;
};

} // namespace ui
