// The base class of every skinned window of the program.
//
// It wraps a native window, owns the paint manager that holds the control
// tree, builds the tree from a skin file of the skin package, handles the
// caption band (dragging), the close, maximise and minimise buttons, and the
// drop shadow. Derived windows build their skin, look up their controls and
// handle their notifications, passing each notification on to
// CBaseDuilibWnd::Notify afterwards.
//
// Opening a modal window (RunModal): create the native window over the
// opener, set the owner, enable the shadow, drop the caption style and add the
// minimise box, InitSkin, the derived window's own initialisation, size it to
// the skin, centre it over the opener, and run it modally.
//
// The derived window looks its controls up once, in its initialisation, with
// paintManager.Require<T>(name). A skin that lacks one (a typo in either
// file) is a fault of the program's skin package, not of the user's data:
// the window reports it with the skin file and the control's name and does
// not open, rather than opening with a control that does nothing.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/ui/builder.h"
#include "platform/ui/button.h"
#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/shadow.h"
#include "platform/ui/window.h"

namespace ui {

// One entry of a window's notification table: a notification of `type` from
// the control named `control` runs `handler`.
struct NotifyRoute {
    std::string_view type;
    std::string_view control;
    std::function<void(TNotify &)> handler;
};

// Runs the handler of the first entry whose type and control name equal those
// of the notification (the sender's `name`); false when no entry matches.
bool RouteNotify(std::span<const NotifyRoute> routes, TNotify &msg);

class CBaseDuilibWnd : public CWindowWnd, public INotifyUI, public IDialogBuilderCallback {
  public:
    CBaseDuilibWnd();
    ~CBaseDuilibWnd() override;

    // The native window wrapper's operations.
    std::string_view GetWindowClassName() const override { return "BaseDuilibWnd"; }
    std::string_view GetSuperClassName() const override { return {}; }
    UINT GetClassStyle() const override { return 0; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override {}
    // The skin package: resource 129, kind 4 (a zip archive held in a resource).
    virtual UINT GetSkinResourceId() const { return 129; }
    virtual UINT GetSkinResourceKind() const { return 4; }
    // Builds the named skin file with this window as the factory of custom
    // controls; null when the file is missing or cannot be parsed.
    virtual CControlUI *BuildSkin(std::string_view skinFileName);

    void Notify(TNotify &msg) override;
    CControlUI *CreateControl(std::string_view) override { return nullptr; }

    // Attaches the paint manager and selects the skin source.
    void InitSkin();
    // Runs the window's set-up step (build, attach, look up, set texts). A
    // control its skin lacks (SkinLookupError from Require) stops the step:
    // the problem is reported, on standard error and in SkinDiagnostics(),
    // and the result is false. A window opened without RunModal calls this
    // itself and does not show the window when it fails.
    bool SetUpChecked(const std::function<void()> &setUp);
    // The steps of opening a modal window around `initialise` (the derived
    // window's own set-up, run through SetUpChecked). Returns the window
    // result; kNoResult, without showing the window, when the set-up failed.
    UINT RunModal(CWindowWnd *opener, const std::function<void()> &initialise);

    CPaintManager &GetPaintManager() { return paintManager; }
    // Problems found in the skin files this window built.
    const std::vector<Diagnostic> &SkinDiagnostics() const { return skinDiagnostics_; }

  protected:
    CPaintManager paintManager;
    std::shared_ptr<const std::vector<std::uint8_t>> skinBuffer;
    CWindowWnd *owner = nullptr;
    CWndShadow shadow;
    bool shadowEnabled = false;
    CButtonUI *btnMin = nullptr;
    CButtonUI *btnMax = nullptr;
    // Optional: shown instead of btnMax while the window is maximized.
    CButtonUI *btnRestore = nullptr;
    CButtonUI *btnClose = nullptr;

  private:
    using MessageFn = LRESULT (CBaseDuilibWnd::*)(WPARAM, LPARAM, bool &handled);
    LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam, bool &handled);
    LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam, bool &handled);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam, bool &handled);
    void OnCloseButton();
    void OnMaxButton();
    void OnRestoreButton();
    void OnMinButton();
    void ReportSkinProblem(const Diagnostic &problem);

    std::vector<Diagnostic> skinDiagnostics_;
};

} // namespace ui
