// The GTK host: real windows on Linux.
//
// Each window is an undecorated GTK toplevel holding one drawing area; the
// toolkit draws everything inside it. GTK events become window messages
// (mouse, wheel, keys as virtual keys, text committed by the input method as
// WM_UNICHAR and its composing text as WM_IME_COMPOSITION, moves and
// resizes); a press that the window reports as its
// caption (WM_NCHITTEST) starts a window-manager move instead. Rounded
// corners cut the window's outline (a shape region, which needs no
// compositor); the minimum size is a geometry hint. The clipboard and drag
// and drop render offers only when another program asks (drag and drop is in
// host_gtk_dnd.cpp). Queued window messages are handled by a GLib source on
// the default main context, so nested modal loops and worker threads work as
// with the headless host.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/host.h"

namespace ui {

class GtkHost : public Host {
  public:
    // Initialises GTK (false without a display) and installs the host.
    static GtkHost *Install(int *argc, char ***argv);
    ~GtkHost() override;

    void CreateNative(HWND hwnd, HWND parent, const Rect &rect) override;
    void DestroyNative(HWND hwnd) override;
    void ShowNative(HWND hwnd, bool show) override;
    void MoveNative(HWND hwnd, const Rect &rect) override;
    void EnableNative(HWND hwnd, bool enabled) override;
    void SetNativeState(HWND hwnd, WindowState state) override;
    void InvalidateNative(HWND hwnd) override;
    void SetNativeTitle(HWND hwnd, const std::string &title) override;
    void SetNativeCursor(HWND hwnd, CursorShape shape) override;
    void ShowShadow(HWND hwnd, const ShadowParams &params, bool show) override;
    void SetNativeRoundCorner(HWND hwnd, Size corner) override;
    void SetNativeMinSize(HWND hwnd, Size min) override;
    Rect WorkArea() override;
    void SetTimer(HWND hwnd, UINT id, UINT elapseMs) override;
    void KillTimer(HWND hwnd, UINT id) override;
    void RunUntil(const std::function<bool()> &done) override;
    void Wake() override;
    void OwnClipboard(HWND owner, DataOffer offer) override;
    void ReleaseClipboard(HWND owner) override;
    std::vector<std::string> ClipboardTargets() override;
    std::optional<std::string> ReadClipboard(const std::string &target) override;
    void WatchClipboard(HWND hwnd) override;
    void AcceptDrops(HWND hwnd, std::vector<std::string> targets) override;
    void StartDrag(HWND source, DataOffer offer, unsigned actions) override;

    // Saves what the screen shows of the window (for tests and bug reports).
    bool Screenshot(HWND hwnd, const std::string &path);

    struct Native;         // the GTK objects of one window
    struct ClipboardOffer; // our offer while we own the clipboard

  private:
    GtkHost() = default;
    Native *Find(HWND hwnd) const;

    std::map<HWND, std::unique_ptr<Native>> windows_;
    std::map<std::pair<HWND, UINT>, unsigned> timers_;
    unsigned queueSource_ = 0;
    ClipboardOffer *clipboard_ = nullptr; // ours while we own the clipboard
    // While OwnClipboard installs an offer: the offer, and where the owner of
    // the offer it replaces goes.
    ClipboardOffer *installing_ = nullptr;
    HWND *replacedOwner_ = nullptr;
    std::vector<HWND> clipboardWatchers_;
    bool watchingClipboard_ = false;
};

} // namespace ui
