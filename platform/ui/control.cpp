/*
 * Implements what a widget has by default: its link to the paint manager, its box, its painting,
 * its event handling and its skin attributes. Setters store a value and then ask the manager for a
 * repaint, or for layout and repaint when the size or place may change; without a manager those
 * requests do nothing. Input enters through Event, passes the hooks and reaches DoEvent, while
 * painting enters through DoPaint and runs a fixed series of overridable layers. Attribute text
 * goes through one static table whose rows parse a value and write the member or call the setter.
 * ClickBehavior stands apart as a small state machine that clickable controls feed their events
 * to.
 */
#include "platform/ui/control.h"

#include "platform/ui/paint_manager.h"
#include "platform/ui/resources.h"
#include "platform/ui/text_util.h"

namespace ui {

// ===========================================================================
// ClickBehavior
// ===========================================================================

bool ClickBehavior::Handle(CControlUI &control, const TEventUI &e) {
    // A click needs a press seen earlier (held_) and a release inside the control, so pressing,
    // dragging out and letting go gives false. DblClick counts as a press because the second press
    // of a fast pair arrives under that type; without it every other quick click would be lost.
    switch (e.type) {
    case UiEvent::MouseEnter:
        hot_ = true;
        control.Invalidate();
        return false;
    case UiEvent::MouseLeave:
        hot_ = false;
        control.Invalidate();
        return false;
    case UiEvent::ButtonDown:
    case UiEvent::DblClick:
        held_ = true;
        control.Invalidate();
        return false;
    case UiEvent::MouseMove:
        // While the button is held, hot_ follows the pointer's position, so the control looks
        // released when dragged off and pressed again when dragged back. The comparison with hot_
        // limits repaints to the moments the edge is crossed.
        if (held_) {
            bool inside = control.GetPos().Contains(e.pt);
            if (inside != hot_) {
                hot_ = inside;
                control.Invalidate();
            }
        }
        return false;
    case UiEvent::ButtonUp: {
        // Evaluated before held_ is cleared on the next line; the other order would make each
        // release fail the test.
        bool clicked = held_ && control.GetPos().Contains(e.pt);
        held_ = false;
        control.Invalidate();
        return clicked;
    }
    case UiEvent::KeyDown:
        // Space and Enter complete a click on the key press itself and leave hot_ and held_ alone.
        return e.key == VK_SPACE || e.key == VK_RETURN;
    default:
        return false;
    }
}

// ===========================================================================
// Tree, identity, state
// ===========================================================================

CControlUI::CControlUI() = default;

// The derived parts are already destroyed here, so a virtual call made on this object during
// ReapObjects would reach the CControlUI version.
CControlUI::~CControlUI() {
    if (manager_)
        manager_->ReapObjects(this);
}

// Moving to another manager, or to null, first calls ReapObjects on the old one, which must happen
// while manager_ still points at it. Init runs last, so an override can already use manager_ and
// parent_. Setting the same manager again only changes the parent: no reaping and no second Init.
void CControlUI::SetManager(CPaintManager *manager, CControlUI *parent) {
    bool attaching = manager && manager_ != manager;
    if (manager_ && manager_ != manager)
        manager_->ReapObjects(this);
    manager_ = manager;
    parent_ = parent;
    if (attaching)
        Init();
}

void CControlUI::SetText(std::string_view text) {
    if (text_ == text)
        return;
    text_ = text;
    Invalidate();
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    // A hidden control is reaped as a destroyed one is, but it keeps its manager and can be shown
    // again.
    if (!visible && manager_)
        manager_->ReapObjects(this);
    // Visibility can affect how siblings are arranged, so this asks for layout and not just for a
    // repaint as SetEnabled does.
    NeedParentUpdate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Invalidate();
}

// Focus is held by the manager alone; the control stores no flag that could disagree with it.
bool CControlUI::IsFocused() const {
    return manager_ && manager_->GetFocus() == this;
}

void CControlUI::SetFocus() {
    if (manager_)
        manager_->SetFocus(this);
}

// The base version performs no action and only tells whether the control is in a state to be
// activated.
bool CControlUI::Activate() {
    return visible_ && enabled_;
}

// ===========================================================================
// Geometry
// ===========================================================================

void CControlUI::SetPos(const Rect &rc) {
    pos_ = rc;
}

// Clearing the percentage keeps the two ways of sizing exclusive: after "50%", a call with 80
// leaves fixed 80 and percent 0.
void CControlUI::SetFixedWidth(int cx) {
    fixedWidth_ = cx;
    percentWidth_ = 0;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    fixedHeight_ = cy;
    percentHeight_ = 0;
    NeedParentUpdate();
}

// Ignores the space offered. A control sized by percentage has a fixed value of 0 and so reports
// no preference on that axis; the share has to be read through GetPercentWidth or
// GetPercentHeight.
Size CControlUI::EstimateSize(Size) {
    return {fixedWidth_, fixedHeight_};
}

// "50%" gives fixed 0 and percent 50, "80" gives fixed 80 and percent 0, and "0" sets both to 0.
// Negative numbers, "150%" and text that is no number return false with both outputs untouched, so
// a caller may pass live members directly.
bool ParseLength(std::string_view v, int &fixed, int &percent) {
    int n = 0;
    if (!v.empty() && v.back() == '%') {
        if (!ParseInt(v.substr(0, v.size() - 1), n) || n < 0 || n > 100)
            return false;
        fixed = 0;
        percent = n;
        return true;
    }
    if (!ParseInt(v, n) || n < 0)
        return false;
    fixed = n;
    percent = 0;
    return true;
}

// ===========================================================================
// Display
// ===========================================================================

CControlUI *CControlUI::FindControlAt(Point p) {
    // A control with the mouse disabled is not a hit even when the point is inside it, which
    // leaves the caller free to pick something else there.
    if (!visible_ || !pos_.Contains(p) || !mouseEnabled_)
        return nullptr;
    return this;
}

void CControlUI::Invalidate() {
    if (manager_)
        manager_->Invalidate();
}

void CControlUI::NeedUpdate() {
    if (manager_)
        manager_->NeedUpdate(), manager_->Invalidate();
}

// Layout is requested from the manager as a whole, so the parent is not called.
void CControlUI::NeedParentUpdate() {
    NeedUpdate();
}

FontSpec CControlUI::ResolveFont(int id) const {
    return manager_ ? manager_->GetFont(id) : FontSpec{};
}

// The context is local, so a definition that does not parse leaves the old image in place and its
// error text is dropped. Use SetAttribute with a context to see the message.
void CControlUI::SetBkImage(std::string_view def) {
    AttrContext ctx;
    SetImageAttr(bkImage_, "bkimage", def, ctx);
    Invalidate();
}

// Later layers cover earlier ones: colour, image, status image, text, and the border on top.
// Overrides of the single Paint methods can rely on that order.
void CControlUI::DoPaint(Canvas &canvas, const Rect &dirty) {
    if (!pos_.Intersects(dirty))
        return;
    PaintBkColor(canvas);
    PaintBkImage(canvas);
    PaintStatusImage(canvas);
    PaintText(canvas);
    PaintBorder(canvas);
}

void CControlUI::PaintBkColor(Canvas &canvas) {
    // Colour 0 stands for "no background", so nothing is filled.
    if (bkColor_ == 0)
        return;
    if (borderRound_ > 0)
        canvas.FillRoundRect(pos_, borderRound_ / 2, borderRound_ / 2, Opaque(bkColor_));
    else
        canvas.FillRect(pos_, Opaque(bkColor_));
}

void CControlUI::PaintBkImage(Canvas &canvas) {
    DrawSkinImage(canvas, bkImage_);
}

void CControlUI::PaintBorder(Canvas &canvas) {
    // A focus colour of 0 means none was set, and the ordinary border colour is then used for the
    // focused control too.
    Color c = IsFocused() && focusBorderColor_ ? focusBorderColor_ : borderColor_;
    if (borderSize_ > 0 && c != 0)
        canvas.StrokeRect(pos_, borderSize_, Opaque(c), borderRound_);
}

bool CControlUI::DrawSkinImage(Canvas &canvas, const ImageSpec &def) {
    if (def.empty())
        return false;
    Image img = skin_source::LoadImage(def.file, def.mask);
    if (!img.valid())
        return false;
    // The skin gives dest relative to the control: with pos_ starting at 100,40, a dest starting
    // at 5,5 is drawn from 105,45. Without a dest the image fills the whole control.
    Rect dest = def.dest ? def.dest->Offset(pos_.left, pos_.top) : pos_;
    canvas.DrawImage(img, dest, def.source ? &*def.source : nullptr, def.corner, def.fade);
    return true;
}

// ===========================================================================
// Input
// ===========================================================================

void CControlUI::Event(TEventUI &e) {
    // The size is read again on each turn, so a hook added by a running hook also sees this event.
    // The first hook to return false ends the loop and keeps DoEvent from running.
    for (std::size_t i = 0; i < eventHooks_.size(); ++i)
        if (!eventHooks_[i](e))
            return;
    DoEvent(e);
}

void CControlUI::DoEvent(TEventUI &e) {
    switch (e.type) {
    case UiEvent::ScrollWheel:
        // The wheel climbs through the parent's Event, hooks included, until some ancestor handles
        // it; at the root it is dropped.
        if (parent_)
            parent_->Event(e);
        break;
    case UiEvent::SetFocus:
    case UiEvent::KillFocus:
    case UiEvent::MouseEnter:
    case UiEvent::MouseLeave:
        Invalidate();
        break;
    default:
        break;
    }
}

void CControlUI::RunNotifyHooks(TNotify &msg) {
    for (std::size_t i = 0; i < notifyHooks_.size(); ++i)
        notifyHooks_[i](msg);
}

// ===========================================================================
// Attributes
// ===========================================================================

bool CControlUI::SetImageAttr(ImageSpec &target, std::string_view attr, std::string_view value,
                              AttrContext &ctx) {
    // Parsing goes into a local spec so that a bad value cannot leave target half changed.
    ImageSpec def;
    std::string error;
    if (!ParseImageSpec(value, def, error)) {
        ctx.Report("attribute '" + std::string(attr) + "': " + error);
        return false;
    }
    target = def;
    Invalidate();
    return true;
}

namespace {

// Both bits are cleared first, otherwise going from "center" to "right" would leave the two set
// together. Any other word, "left" included, ends with neither bit and is not reported.
unsigned WithAlign(unsigned style, std::string_view v) {
    style &= ~(kTextCenter | kTextRight);
    if (v == "center")
        return style | kTextCenter;
    if (v == "right")
        return style | kTextRight;
    return style;
}

// Accepts "center" as well as "vcenter"; any other word leaves both bits clear.
unsigned WithVAlign(unsigned style, std::string_view v) {
    style &= ~(kTextVCenter | kTextBottom);
    if (v == "vcenter" || v == "center")
        return style | kTextVCenter;
    if (v == "bottom")
        return style | kTextBottom;
    return style;
}

unsigned WithFlag(unsigned style, unsigned flag, bool on) {
    return on ? style | flag : style & ~flag;
}

} // namespace

// Rows return nothing, so a bad value shows up only in ctx, not in the result. Only a name the
// table lacks reaches ReportUnknown, where the virtual GetClass supplies the derived class's name.
bool CControlUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CControlUI;
    // Built once and shared by all controls, which is why each row receives its control as a
    // parameter and captures nothing.
    static const AttrEntry<C> kTable[] = {
        TextField<&C::name_>("name"),
        {"text", [](C &c, std::string_view, std::string_view v, AttrContext &) { c.SetText(v); }},
        TextField<&C::tooltip_>("tooltip"),
        TextField<&C::userdata_>("userdata"),
        {"tag",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             int i;
             if (x.Int(n, v, i))
                 c.tag_ = static_cast<std::uintptr_t>(i);
         }},
        BoolSetter<&C::SetVisible>("visible"),
        BoolSetter<&C::SetEnabled>("enabled"),
        BoolField<&C::mouseEnabled_>("mouse"),
        BoolField<&C::keyboardEnabled_>("keyboard"),
        {"float",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             if (x.Bool(n, v, c.float_))
                 c.NeedParentUpdate();
         }},
        {"pos",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             Rect r;
             if (!x.RectValue(n, v, r))
                 return;
             c.floatPos_ = r;
             // float_ is read at this moment, so the order of attributes counts: pos applied
             // before float still sets the fixed size. A rectangle from 10,20 to 110,50 gives
             // width 100 and height 30.
             if (!c.float_) { // in a layout, pos gives the size
                 c.fixedWidth_ = r.Width();
                 c.fixedHeight_ = r.Height();
             }
             c.NeedParentUpdate();
         }},
        {"width",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             if (!ParseLength(v, c.fixedWidth_, c.percentWidth_))
                 x.ReportBad(n, v, "pixels or a percentage");
             c.NeedParentUpdate();
         }},
        {"height",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             if (!ParseLength(v, c.fixedHeight_, c.percentHeight_))
                 x.ReportBad(n, v, "pixels or a percentage");
             c.NeedParentUpdate();
         }},
        IntField<&C::minWidth_>("minwidth"),
        IntField<&C::minHeight_>("minheight"),
        IntField<&C::maxWidth_>("maxwidth"),
        IntField<&C::maxHeight_>("maxheight"),
        RectField<&C::padding_>("padding"),
        ColourField<&C::bkColor_>("bkcolor"),
        ColourField<&C::borderColor_>("bordercolor"),
        ColourField<&C::focusBorderColor_>("focusbordercolor"),
        IntField<&C::borderSize_>("bordersize"),
        {"borderround",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             Size s;
             if (x.SizeValue(n, v, s))
                 c.borderRound_ = s.cx;
         }},
        ImageField<&C::bkImage_>("bkimage"),
        ColourField<&C::textColor_>("textcolor"),
        ColourField<&C::disabledTextColor_>("disabledtextcolor"),
        IntField<&C::font_>("font"),
        RectField<&C::textPadding_>("textpadding"),
        {"align", [](C &c, std::string_view, std::string_view v,
                     AttrContext &) { c.textStyle_ = WithAlign(c.textStyle_, v); }},
        {"valign", [](C &c, std::string_view, std::string_view v,
                      AttrContext &) { c.textStyle_ = WithVAlign(c.textStyle_, v); }},
        {"endellipsis",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             bool b;
             if (x.Bool(n, v, b))
                 c.textStyle_ = WithFlag(c.textStyle_, kTextEndEllipsis, b);
         }},
        {"wordbreak",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             bool b;
             if (!x.Bool(n, v, b))
                 return;
             // Word break and single line are kept opposite, so switching one on switches the
             // other off.
             c.textStyle_ = WithFlag(c.textStyle_, kTextWordBreak, b);
             c.textStyle_ = WithFlag(c.textStyle_, kTextSingleLine, !b);
         }},
    };
    if (ApplyFromTable(kTable, *this, name, value, ctx))
        return true;
    ctx.ReportUnknown(GetClass(), name);
    return false;
}

bool CControlUI::SetAttribute(std::string_view name, std::string_view value) {
    AttrContext ctx;
    return SetAttribute(name, value, ctx);
}

void CControlUI::ApplyAttributeList(std::string_view list) {
    AttrContext ctx;
    ApplyAttributeList(list, ctx);
}

// The whole list is parsed before anything is applied, so a malformed one changes nothing. Each
// pair then goes through the virtual SetAttribute, letting derived tables take part, and a
// rejected pair does not stop those after it.
void CControlUI::ApplyAttributeList(std::string_view list, AttrContext &ctx) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!ParseAttributeList(list, pairs)) {
        ctx.Report("malformed attribute list '" + std::string(list) + "'");
        return;
    }
    for (auto &[n, v] : pairs)
        SetAttribute(n, v, ctx);
}

} // namespace ui
