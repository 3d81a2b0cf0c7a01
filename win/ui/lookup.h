// What every window of the program shares: the toolkit's types in our
// namespace, and the checked control lookup as a pointer.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/ui/button.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/strings.h"
#include "platform/ui/treeview.h"

namespace vui {

using ui::HWND;
using ui::LPARAM;
using ui::LRESULT;
using ui::UINT;
using ui::WPARAM;

// The control named name as a T; throws SkinLookupError (naming the skin
// file) when the skin lacks it or it is of another kind.
template <class T> T *Need(ui::CPaintManager &pm, std::string_view name) {
    return &pm.Require<T>(name);
}

// Windows that lay out differently by language test for Chinese and treat
// every other language as English.
inline bool IsChineseUi() {
    return ui::GetThreadUILanguage() == ui::kLangChinese;
}

// Sets each named control's text from the string table.
struct NamedText {
    const char *name;
    int id;
};
inline void SetTexts(ui::CPaintManager &pm, std::initializer_list<NamedText> texts) {
    for (const NamedText &t : texts)
        Need<ui::CControlUI>(pm, t.name)->SetText(ui::LoadUiString(static_cast<UINT>(t.id)));
}

// A red action button: enabled, or paler while it cannot be pressed.
inline void SetPrimaryEnabled(ui::CButtonUI *button, bool enabled) {
    button->SetEnabled(enabled);
    button->SetBkColor(enabled ? 0xFFE30920 : 0xFFEDA9B0);
}

// A node of a folder tree (the computer pane's, the folder chooser's): grey
// text a little apart from its folder, closed or open.
inline void StyleFolderNode(ui::CTreeNodeUI &node) {
    node.GetItemLabel()->SetFont(0);
    node.GetItemLabel()->SetTextColor(0xFF666666);
    node.GetItemLabel()->SetTextPadding({5, 0, 0, 0});
    node.GetFolderButton()->ApplyAttributeList(
        "width=\"16\" normalimage=\"file='treeview_b.png' source='0,0,16,16'\" "
        "hotimage=\"file='treeview_b.png' source='16,0,32,16'\" "
        "selectedimage=\"file='treeview_a.png' source='0,0,16,16'\" "
        "selectedhotimage=\"file='treeview_a.png' source='16,0,32,16'\"");
}

} // namespace vui
