/*
 * Builds a pop-up menu from list rows and reports the row chosen. Init has to succeed before
 * AddItem, which fills the list found there; Popup then places and shows the window. Each command
 * row carries its command number in its tag, and Notify reads it back on a click and passes it to
 * the callback. The object deletes itself with its window, so it must be created with new and not
 * used after closing.
 */
#include "win/ui/menu_wnd.h"

#include <algorithm>

#include "platform/ui/label.h"
#include "win/ui/pane_messages.h"

namespace vui {

using namespace ui;

bool CMenuWnd::Init(CWindowWnd *wndOwner) {
    Create(wndOwner ? wndOwner->GetHWND() : 0, "menu", 0, 0);
    owner = wndOwner;
    SetWindowStyle(GetHWND(), (GetWindowStyle(GetHWND()) & ~WS_CAPTION) | WS_MINIMIZEBOX);
    InitSkin();
    return SetUpChecked([this] {
        paintManager.AttachDialog(BuildSkin("menuSkin.xml"));
        paintManager.AddNotifier(this);
        list_ = Need<CListUI>(paintManager, "listMenu");
        // Rows that the skin may bring along are dropped, so the menu holds just what AddItem puts
        // in.
        list_->RemoveAll();
    });
}

void CMenuWnd::AddItem(int command, const std::string &text, const std::string &icon,
                       bool enabled) {
    // Command 0 is reserved for separators; text, icon and enabled are ignored for it.
    if (command == 0) {
        auto *line = new CControlUI;
        line->SetFixedHeight(1);
        line->SetBkColor(0xFF888888);
        line->SetMouseEnabled(false);
        list_->Add(line);
        return;
    }
    auto *row = new CListMenuElementUI;
    row->SetTag(static_cast<std::uintptr_t>(command));
    row->SetFixedHeight(30);
    row->SetEnabled(enabled);
    auto *spacer = new CControlUI;
    spacer->SetFixedWidth(5);
    auto *iconLabel = new CLabelUI;
    iconLabel->SetFixedWidth(16);
    // The 16 by 16 icon sits centred in the 30-high row: 7 above, 16 of image (7 to 23), 7 below.
    // Without an icon the label keeps its width, so the texts stay aligned.
    if (!icon.empty())
        iconLabel->SetBkImage("file='" + icon + "' dest='0,7,16,23' fade='200'");
    auto *gap = new CControlUI;
    gap->SetFixedWidth(8);
    auto *label = new CLabelUI;
    label->ApplyAttributeList(
        "font=\"0\" align=\"left\" endellipsis=\"true\" disabledtextcolor=\"#FF999999\"");
    label->SetText(text);
    label->SetTextColor(enabled ? 0xFFFFFFFF : 0xFFD2D2D2);
    label->SetEnabled(enabled);
    // The parts ignore the mouse so that a click lands on the row, which holds the tag. The casts
    // give the list one element type.
    for (CControlUI *c : {static_cast<CControlUI *>(spacer), static_cast<CControlUI *>(iconLabel),
                          gap, static_cast<CControlUI *>(label)}) {
        c->SetMouseEnabled(false);
        row->Add(c);
    }
    list_->Add(row);
}

// The point is used as given: the caller has to keep the menu on the screen. At (100, 50) with
// size 200 by 90 the right edge is 300 and the bottom 140.
void CMenuWnd::Popup(Point at, Size size) {
    MoveWindow(GetHWND(), {at.x, at.y, at.x + size.cx, at.y + size.cy});
    ShowWindow(true);
}

void CMenuWnd::Notify(TNotify &msg) {
    if (msg.type == notify::kItemClick && msg.sender &&
        msg.sender->GetClass() == "ListMenuElementUI" && msg.sender->IsEnabled()) {
        int command = static_cast<int>(msg.sender->GetTag());
        // Copied to the stack because closing can delete this object. For the same reason the
        // branch returns without calling the base class.
        auto chosen = chosen_;
        Close(IDOK);
        // After the close: the command may open a modal window.
        if (chosen)
            chosen(command);
        return;
    }
    CBaseDuilibWnd::Notify(msg);
}

LRESULT CMenuWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        DestroyWindow(GetHWND());
        return 0;
    }
    // Escape asks the owner to close this menu: the owner keeps the one open
    // menu. Posted, because closing destroys this window.
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // The menu's own handle goes along, so the receiver can tell which menu is meant.
        ui::PostMessage(GetParent(GetHWND()), MsgCloseMenu, GetHWND());
        return 0;
    }
    return CBaseDuilibWnd::HandleMessage(msg, wParam, lParam);
}

} // namespace vui
