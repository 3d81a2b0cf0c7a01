// The pop-up menu of the menu bar and of the panes: a list of command rows,
// not modal. The main window keeps the one open menu; a chosen row closes
// the menu and hands its command to the main window, and Escape asks the
// main window to close it (MsgCloseMenu).
#pragma once

#include <functional>

#include "platform/ui/base_wnd.h"
#include "platform/ui/list.h"
#include "win/ui/lookup.h"

namespace vui {

// A menu row: spacer, icon, spacer, text. Its tag is its command type.
class CListMenuElementUI : public ui::CListContainerElementUI {
  public:
    std::string_view GetClass() const override { return "ListMenuElementUI"; }
};

class CMenuWnd : public ui::CBaseDuilibWnd {
  public:
    // chosen runs on the user-interface thread after the menu has closed.
    explicit CMenuWnd(std::function<void(int command)> chosen) : chosen_(std::move(chosen)) {}

    // Creates the window hidden over owner, empty.
    bool Init(ui::CWindowWnd *owner);
    // Adds a row; a separator when command is 0.
    void AddItem(int command, const std::string &text, const std::string &icon, bool enabled);
    // Shows the menu at a screen point with a size in pixels.
    void Popup(ui::Point at, ui::Size size);

    void Notify(ui::TNotify &msg) override;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND) override { delete this; }

  private:
    std::function<void(int)> chosen_;
    ui::CListUI *list_ = nullptr;
};

} // namespace vui
