// The paint manager: owner of a window's control tree.
//
// It lays the tree out, paints it, turns window messages into control events
// (mouse, keys, focus, hover, capture, timers), and raises notifications to
// the window's receivers. Each message it understands has one short handler,
// found through a table.
//
// Invariants: focus, hover and capture point at live controls of this tree or
// are null (a control that is destroyed or removed is forgotten at once);
// only enabled, visible controls receive input; the popup layer holds at most
// one control, painted above the tree and served first.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// A control a window needs is missing from its skin, or the skin has another
// kind of control under that name. The message names the skin file and the
// control: "main.xml: no control named 'btnOK'".
class SkinLookupError : public std::runtime_error {
  public:
    SkinLookupError(std::string skinFile, std::string control, std::string problem);
    const std::string &skinFile() const { return skinFile_; }
    const std::string &control() const { return control_; }
    const std::string &problem() const { return problem_; } // what() without the file

  private:
    std::string skinFile_;
    std::string control_;
    std::string problem_;
};

class CPaintManager {
  public:
    CPaintManager();
    ~CPaintManager();
    CPaintManager(const CPaintManager &) = delete;
    CPaintManager &operator=(const CPaintManager &) = delete;

    void Init(HWND hwnd);
    HWND GetHWND() const { return hwnd_; }

    // ---- the tree ---------------------------------------------------------
    // Takes ownership of `root` (the previous root is destroyed).
    bool AttachDialog(CControlUI *root);
    CControlUI *GetRoot() const { return root_.get(); }
    CControlUI *FindControl(std::string_view name) const;
    // The control named `name`, checked to be a T: what a window's set-up
    // step uses to look up the controls it works with. A skin without it, or
    // with another kind of control under that name, throws SkinLookupError;
    // CBaseDuilibWnd::SetUpChecked catches it, so the window reports the
    // skin's fault and does not open instead of opening with a dead control.
    template <class T> T &Require(std::string_view name) const {
        CControlUI *found = FindControl(name);
        if (T *typed = dynamic_cast<T *>(found))
            return *typed;
        throw LookupError(name, found, typeid(T));
    }
    // The skin file the tree was built from (the builder sets it), for messages.
    const std::string &GetSkinFile() const { return skinFile_; }
    void SetSkinFile(std::string_view file) { skinFile_ = file; }
    CControlUI *FindControlAt(Point p) const;
    // Forgets every reference to `control` (focus, hover, capture, timers, popup).
    void ReapObjects(CControlUI *control);
    // Destroys a control taken out of the tree once the message being handled
    // is done with it (at once when no message is being handled): a row that
    // scrolls out of view may be the control whose event scrolled it.
    void DeferDelete(std::unique_ptr<CControlUI> control);

    // ---- window properties of the skin ------------------------------------
    Size GetInitSize() const { return initSize_; }
    void SetInitSize(Size s) { initSize_ = s; }
    const Rect &GetCaptionRect() const { return caption_; }
    void SetCaptionRect(const Rect &r) { caption_ = r; }
    // The rounded corners and minimum size go to the host as well, for the
    // native window.
    Size GetRoundCorner() const { return roundCorner_; }
    void SetRoundCorner(Size s);
    Size GetMinInfo() const { return minInfo_; }
    void SetMinInfo(Size s);
    Size GetClientSize() const { return clientSize_; }

    // ---- fonts and default attributes of the skin -------------------------
    void AddFont(int id, const FontSpec &font, bool isDefault);
    FontSpec GetFont(int id) const; // unknown ids give the default font
    FontSpec GetDefaultFont() const { return defaultFont_; }
    void AddDefaultAttributeList(std::string_view controlTag, std::string_view list);
    const std::string *GetDefaultAttributeList(std::string_view controlTag) const;

    // ---- notifications ----------------------------------------------------
    void AddNotifier(INotifyUI *receiver);
    void RemoveNotifier(INotifyUI *receiver);
    // Runs the sender's notify hooks, then every receiver in order of registration.
    void SendNotify(CControlUI *sender, std::string_view type, WPARAM wParam = 0,
                    LPARAM lParam = 0);

    // ---- focus, hover, capture --------------------------------------------
    CControlUI *GetFocus() const { return focus_; }
    void SetFocus(CControlUI *control);
    bool MoveFocus(bool forward);
    CControlUI *GetHover() const { return hover_; }
    void SetCapture(CControlUI *control);
    void ReleaseCapture();
    CControlUI *GetCapture() const { return capture_; }
    // Modifier keys as MK_ flags, as the host last reported them.
    UINT GetKeyState() const { return keyState_; }

    // ---- timers -----------------------------------------------------------
    bool SetTimer(CControlUI *control, UINT id, UINT elapseMs);
    bool KillTimer(CControlUI *control, UINT id);
    void KillTimers(CControlUI *control);

    // ---- popup layer (drop-down lists) ------------------------------------
    // Shows `popup` (not owned) above the tree; `onClose` runs when it closes.
    void OpenPopup(CControlUI *popup, std::function<void()> onClose);
    void ClosePopup();
    CControlUI *GetPopup() const { return popup_; }

    // ---- layout and painting ----------------------------------------------
    void NeedUpdate() { needLayout_ = true; }
    void Invalidate();
    void LayoutIfNeeded();
    void Paint(Canvas &canvas);

    // ---- messages ---------------------------------------------------------
    // Handles `msg` when it concerns the controls; false lets the window's
    // default handling run.
    bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);

  private:
    using Handler = bool (CPaintManager::*)(WPARAM, LPARAM, LRESULT &);
    struct HandlerEntry {
        UINT msg;
        Handler handler;
    };
    static const HandlerEntry kHandlers[];

    bool OnPaint(WPARAM, LPARAM, LRESULT &);
    bool OnSize(WPARAM, LPARAM, LRESULT &);
    bool OnMouseMove(WPARAM, LPARAM, LRESULT &);
    bool OnMouseLeave(WPARAM, LPARAM, LRESULT &);
    bool OnLButtonDown(WPARAM, LPARAM, LRESULT &);
    bool OnLButtonUp(WPARAM, LPARAM, LRESULT &);
    bool OnLButtonDblClk(WPARAM, LPARAM, LRESULT &);
    bool OnRButtonDown(WPARAM, LPARAM, LRESULT &);
    bool OnRButtonUp(WPARAM, LPARAM, LRESULT &);
    bool OnMouseWheel(WPARAM, LPARAM, LRESULT &);
    bool OnKeyDown(WPARAM, LPARAM, LRESULT &);
    bool OnKeyUp(WPARAM, LPARAM, LRESULT &);
    bool OnChar(WPARAM, LPARAM, LRESULT &);
    bool OnGetDlgCode(WPARAM, LPARAM, LRESULT &);
    bool OnImeComposition(WPARAM, LPARAM, LRESULT &);
    bool OnTimer(WPARAM, LPARAM, LRESULT &);
    bool OnKillWindowFocus(WPARAM, LPARAM, LRESULT &);
    bool OnCancelMode(WPARAM, LPARAM, LRESULT &);

    SkinLookupError LookupError(std::string_view name, const CControlUI *found,
                                const std::type_info &wanted) const;
    TEventUI MouseEvent(UiEvent type, WPARAM wParam, LPARAM lParam) const;
    void UpdateHover(Point pt, const TEventUI &base);
    // The pointer is no longer over the window's controls: the hovered one hears it leave.
    void EndHover();
    // Sends `e` to `target` when it is a live, enabled control.
    void Deliver(CControlUI *target, TEventUI e);
    // True (and closes the popup) when a press outside the popup dismisses it.
    bool DismissPopupOnPress(Point pt);

    struct Timer {
        CControlUI *control;
        UINT localId;
        UINT windowId;
    };

    HWND hwnd_ = 0;
    std::unique_ptr<CControlUI> root_;
    bool destroying_ = false;
    bool needLayout_ = true;
    std::string skinFile_;
    Size clientSize_;
    Size initSize_;
    Rect caption_;
    Size roundCorner_;
    Size minInfo_;
    FontSpec defaultFont_;
    std::map<int, FontSpec> fonts_;
    std::map<std::string, std::string, std::less<>> defaults_;
    std::vector<INotifyUI *> notifiers_;
    CControlUI *focus_ = nullptr;
    CControlUI *hover_ = nullptr;
    CControlUI *capture_ = nullptr;
    CControlUI *popup_ = nullptr;
    std::function<void()> popupClosed_;
    int handling_ = 0; // depth of MessageHandler calls in progress
    std::vector<std::unique_ptr<CControlUI>> doomed_;
    std::vector<Timer> timers_;
    UINT nextTimerId_ = 0x1000;
    UINT keyState_ = 0;
};

} // namespace ui
