/*
 * Keeps a value within a range and paints the matching share of the control. The setters hold min_
 * <= max_ and min_ <= value_ <= max_, FilledRect turns the value into a rectangle, and
 * PaintStatusImage clips its drawing to that.
 */
#include "platform/ui/progress.h"

#include <algorithm>

#include "platform/ui/resources.h"

namespace ui {

CProgressUI::CProgressUI() {
    textStyle_ = kTextCenter | kTextVCenter | kTextSingleLine;
}

void CProgressUI::SetMinValue(int v) {
    min_ = v;
    // std::clamp in SetValue needs min_ <= max_, so a higher minimum pulls the maximum up. From 0
    // to 100, a new minimum of 150 makes all three values 150.
    max_ = std::max(max_, min_);
    SetValue(value_);
}

void CProgressUI::SetMaxValue(int v) {
    max_ = std::max(v, min_);
    SetValue(value_);
}

void CProgressUI::SetValue(int v) {
    value_ = std::clamp(v, min_, max_);
    Invalidate();
}

Rect CProgressUI::FilledRect() const {
    Rect r = pos_;
    // At least 1, so an empty range does not divide by zero; the filled part is then empty.
    long long span = std::max(1, max_ - min_);
    long long done = value_ - min_;
    // A width of 200 with value 25 of 0 to 100 fills 50 pixels from the left. A vertical bar grows
    // from the bottom up.
    if (horizontal_)
        r.right = r.left + static_cast<int>(r.Width() * done / span);
    else
        r.top = r.bottom - static_cast<int>(r.Height() * done / span);
    return r;
}

void CProgressUI::PaintStatusImage(Canvas &canvas) {
    Rect filled = FilledRect();
    if (filled.IsEmpty())
        return;
    canvas.PushClip(filled);
    if (!DrawSkinImage(canvas, foreImage_) && foreColor_ != 0)
        canvas.FillRect(filled, Opaque(foreColor_));
    canvas.PopClip();
}

bool CProgressUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CProgressUI;
    // SetValue clamps to the range in force at that moment, so a larger max has to be applied
    // before a value that needs it.
    static const AttrEntry<C> kTable[] = {
        // clang-format off
        IntSetter<&C::SetMinValue>("min"),
        IntSetter<&C::SetMaxValue>("max"),
        IntSetter<&C::SetValue>("value"),
        BoolField<&C::horizontal_>("hor"),
        ColourField<&C::foreColor_>("forecolor"),
        ImageField<&C::foreImage_>("foreimage"),
        // clang-format on
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CLabelUI::SetAttribute(name, value, ctx);
}

} // namespace ui
