/*
 * Gives push buttons and selectable options their behaviour and look. An enabled button passes its
 * events through click_, and a completed click leads to Activate, which sends kClick through the
 * paint manager. The painting methods try the image or colour of each current state in a fixed
 * order and fall back to the normal one. COptionUI adds a selected flag on top, and options that
 * share a group name within one control tree switch each other off.
 */
#include "platform/ui/button.h"

#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"

namespace ui {

// ===========================================================================
// CButtonUI
// ===========================================================================

CButtonUI::CButtonUI() {
    keyboardEnabled_ = true;
    textStyle_ = kTextCenter | kTextVCenter | kTextSingleLine;
}

void CButtonUI::DoEvent(TEventUI &e) {
    // A disabled button bypasses click_, so it cannot become hot, pushed or clicked.
    if (!enabled_) {
        CLabelUI::DoEvent(e);
        return;
    }
    // click_ sees the event first because it keeps the hot and pushed state. Of what is left, only
    // wheel and focus events reach the label; others end here.
    bool clicked = click_.Handle(*this, e);
    if (clicked)
        Activate();
    else if (e.type == UiEvent::ScrollWheel || e.type == UiEvent::SetFocus ||
             e.type == UiEvent::KillFocus)
        CLabelUI::DoEvent(e);
}

// Hidden or disabled under the pointer, a button hears no more of it (the
// pointer's leaving included): it forgets being hot or held rather than
// coming back that way.
void CButtonUI::SetVisible(bool visible) {
    if (!visible)
        click_.Reset();
    CLabelUI::SetVisible(visible);
}

void CButtonUI::SetEnabled(bool enabled) {
    if (!enabled)
        click_.Reset();
    CLabelUI::SetEnabled(enabled);
}

// When the base class refuses, no notification is sent. Without a manager the activation still
// succeeds, silently.
bool CButtonUI::Activate() {
    if (!CLabelUI::Activate())
        return false;
    if (manager_)
        manager_->SendNotify(this, notify::kClick);
    return true;
}

void CButtonUI::SetNormalImage(std::string_view def) {
    AttrContext ctx;
    SetImageAttr(normalImage_, "normalimage", def, ctx);
}

void CButtonUI::SetHotImage(std::string_view def) {
    AttrContext ctx;
    SetImageAttr(hotImage_, "hotimage", def, ctx);
}

namespace {

// How much of a normal image a disabled button without an image of its own
// shows, of 255.
constexpr int kDisabledFade = 90;

} // namespace

void CButtonUI::PaintBkColor(Canvas &canvas) {
    // Zero means a colour is not set. Pushed is tested before hot because a held button usually
    // has the pointer over it too; a disabled button considers neither.
    Color c = !enabled_                      ? (disabledBkColor_ ? disabledBkColor_ : bkColor_)
              : IsPushed() && pushedBkColor_ ? pushedBkColor_
              : click_.hot() && hotBkColor_  ? hotBkColor_
                                             : bkColor_;
    if (c != 0)
        canvas.FillRect(pos_, Opaque(c));
}

void CButtonUI::PaintStatusImage(Canvas &canvas) {
    if (!enabled_) {
        if (DrawSkinImage(canvas, disabledImage_))
            return;
        ImageSpec faded = normalImage_;
        // Scales the fade of a copy, so normalImage_ keeps its own: 255 becomes 90, and 128
        // becomes 45 after integer division.
        faded.fade = faded.fade * kDisabledFade / 255;
        DrawSkinImage(canvas, faded);
        return;
    }
    // DrawSkinImage tells whether it drew, so a state without a usable image falls through to the
    // next: pushed, hot, focused, then normal.
    if (IsPushed() && DrawSkinImage(canvas, pushedImage_))
        return;
    if (click_.hot() && DrawSkinImage(canvas, hotImage_))
        return;
    if (IsFocused() && DrawSkinImage(canvas, focusedImage_))
        return;
    DrawSkinImage(canvas, normalImage_);
}

Color CButtonUI::CurrentTextColor() const {
    // The disabled colour is returned as it is, with no fallback to textColor_.
    if (!enabled_)
        return disabledTextColor_;
    if (IsPushed() && pushedTextColor_)
        return pushedTextColor_;
    if (click_.hot() && hotTextColor_)
        return hotTextColor_;
    if (IsFocused() && focusedTextColor_)
        return focusedTextColor_;
    return textColor_;
}

int CButtonUI::CurrentFont() const {
    // A negative hotFont_ means none is set, since 0 is a valid font id.
    return click_.hot() && hotFont_ >= 0 ? hotFont_ : font_;
}

bool CButtonUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CButtonUI;
    static const AttrEntry<C> kTable[] = {
        ImageField<&C::normalImage_>("normalimage"),
        ImageField<&C::hotImage_>("hotimage"),
        ImageField<&C::pushedImage_>("pushedimage"),
        ImageField<&C::focusedImage_>("focusedimage"),
        ImageField<&C::disabledImage_>("disabledimage"),
        ColourField<&C::hotTextColor_>("hottextcolor"),
        ColourField<&C::pushedTextColor_>("pushedtextcolor"),
        ColourField<&C::focusedTextColor_>("focusedtextcolor"),
        ColourField<&C::hotBkColor_>("hotbkcolor"),
        ColourField<&C::pushedBkColor_>("pushedbkcolor"),
        ColourField<&C::disabledBkColor_>("disabledbkcolor"),
    };
    // The button's own names are tried first, and what the table does not take goes to the label.
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CLabelUI::SetAttribute(name, value, ctx);
}

// ===========================================================================
// COptionUI
// ===========================================================================

namespace {

// Visits a control before its children, depth first, and accepts null, so a manager without a root
// needs no special case.
template <class F> void ForEachControl(CControlUI *c, F &&f) {
    if (!c)
        return;
    f(c);
    for (std::size_t i = 0; i < c->ChildCount(); ++i)
        ForEachControl(c->ChildAt(i), f);
}

} // namespace

void COptionUI::Selected(bool selected, bool notify) {
    // Setting the state it already has does nothing and sends nothing.
    if (selected_ == selected)
        return;
    selected_ = selected;
    // The flag is set before the others are cleared. If A is selected and B is chosen, A's
    // kSelectChanged goes out while B already reads as selected, and B's follows. The nested calls
    // pass false, so they never start a search of their own.
    if (selected_ && !group_.empty() && manager_) {
        ForEachControl(manager_->GetRoot(), [&](CControlUI *c) {
            auto *other = dynamic_cast<COptionUI *>(c);
            if (other && other != this && other->group_ == group_)
                other->Selected(false, notify);
        });
    }
    Invalidate();
    if (notify && manager_)
        manager_->SendNotify(this, notify::kSelectChanged);
}

bool COptionUI::Activate() {
    // Calls CControlUI directly, past CButtonUI, whose Activate would send a kClick before the
    // selection changes and so a second one in all.
    if (!CControlUI::Activate())
        return false;
    // Clicking the selected option of a group leaves it selected, though kClick is still sent; an
    // option without a group toggles.
    if (!group_.empty())
        Selected(true);
    else
        Selected(!selected_);
    if (manager_)
        manager_->SendNotify(this, notify::kClick);
    return true;
}

void COptionUI::PaintBkColor(Canvas &canvas) {
    // The selected colour wins over the hot, pushed and disabled ones.
    if (selected_ && selectedBkColor_)
        canvas.FillRect(pos_, Opaque(selectedBkColor_));
    else
        CButtonUI::PaintBkColor(canvas);
}

void COptionUI::PaintStatusImage(Canvas &canvas) {
    if (selected_) {
        // The selected hot image comes first, then the selected one. If neither draws, the option
        // looks like a plain button in its current state.
        if (click_.hot() && DrawSkinImage(canvas, selectedHotImage_))
            return;
        if (DrawSkinImage(canvas, selectedImage_))
            return;
    }
    CButtonUI::PaintStatusImage(canvas);
}

Color COptionUI::CurrentTextColor() const {
    // Unlike the background, the selected text colour gives way to the disabled one.
    if (selected_ && enabled_ && selectedTextColor_)
        return selectedTextColor_;
    return CButtonUI::CurrentTextColor();
}

bool COptionUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = COptionUI;
    static const AttrEntry<C> kTable[] = {
        TextField<&C::group_>("group"),
        {"selected",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             bool b;
             // A rejected value leaves the selection alone and b unread. Passing false for notify
             // keeps a skin that preselects an option from sending kSelectChanged.
             if (x.Bool(n, v, b))
                 c.Selected(b, false);
         }},
        ImageField<&C::selectedImage_>("selectedimage"),
        ImageField<&C::selectedHotImage_>("selectedhotimage"),
        ColourField<&C::selectedTextColor_>("selectedtextcolor"),
        ColourField<&C::selectedBkColor_>("selectedbkcolor"),
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CButtonUI::SetAttribute(name, value, ctx);
}

} // namespace ui
