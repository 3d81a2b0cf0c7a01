/*
 * Turns a control's text, with or without link and underline markup, into plain text plus styled
 * runs, and feeds that to measuring, drawing and link hit testing. Nothing parsed is kept: a
 * paint, a measurement or a hit test parses the text again, so link indexes agree between them as
 * long as the text and showHtml_ stay the same. The text control adds hover and press state on top
 * and notifies with a link's index, which LinkTarget turns back into the target string.
 */
#include "platform/ui/label.h"

#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"

namespace ui {

// ===========================================================================
// Markup
// ===========================================================================

namespace {

// One flag and one link, not a stack: a second {a} replaces the first, and a single {/a} or {/u}
// ends whatever was open. link indexes the targets vector and is -1 outside a link.
struct MarkupState {
    bool underline = false;
    int link = -1;
};

// Applies one tag to the state; false when `tag` is not markup.
bool ApplyTag(std::string_view tag, MarkupState &st, std::vector<std::string> &targets) {
    if (tag == "u") {
        st.underline = true;
    } else if (tag == "/u") {
        st.underline = false;
    } else if (tag == "/a") {
        st.link = -1;
    } else if (tag == "a" || tag.starts_with("a ")) {
        // Taken before the append, so the index names the element added next. "a" gives an empty
        // target, "a x" gives "x".
        st.link = static_cast<int>(targets.size());
        targets.emplace_back(tag.size() > 2 ? tag.substr(2) : std::string_view{});
    } else {
        return false;
    }
    return true;
}

} // namespace

// plain and runs start afresh but targets is only appended to, so link indexes count from 0 only
// when the caller passes an empty vector. "x{u}y{/u}" gives "xy" and one run [1, 2).
void ParseTextMarkup(std::string_view source, std::string &plain, std::vector<TextRun> &runs,
                     std::vector<std::string> &targets) {
    plain.clear();
    runs.clear();
    MarkupState st;
    std::size_t runStart = 0;
    // Ends the stretch of text since runStart, as offsets into plain, not source. Empty or
    // unstyled stretches add no run, but runStart moves on regardless so that they don't leak into
    // the next run.
    auto closeRun = [&] {
        if (plain.size() > runStart && (st.underline || st.link >= 0))
            runs.push_back({runStart, plain.size(), st.underline, st.link});
        runStart = plain.size();
    };
    for (std::size_t i = 0; i < source.size();) {
        if (source[i] == '{') {
            auto close = source.find('}', i);
            if (close != std::string_view::npos) {
                // The text before a tag has the styles from before it, so the old state is put
                // back while its run is closed. Otherwise "x{u}" would underline the x.
                MarkupState before = st;
                if (ApplyTag(source.substr(i + 1, close - i - 1), st, targets)) {
                    MarkupState after = st;
                    st = before;
                    closeRun();
                    st = after;
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown or unclosed tag just the brace is copied and scanning resumes right
        // behind it, so in "{x{u}" the {u} still counts.
        plain += source[i++];
    }
    // Text that ends inside an open link or underline still needs its run.
    closeRun();
}

// ===========================================================================
// CLabelUI
// ===========================================================================

int CLabelUI::CurrentFont() const {
    return font_;
}

void ShownText(std::string_view source, bool markup, std::string &plain, std::vector<TextRun> &runs,
               std::vector<std::string> *targets) {
    std::vector<std::string> ignored;
    if (markup)
        ParseTextMarkup(source, plain, runs, targets ? *targets : ignored);
    else
        plain = source, runs.clear();
}

void CLabelUI::DisplayText(std::string &plain, std::vector<TextRun> &runs,
                           std::vector<std::string> *targets) const {
    ShownText(text_, showHtml_, plain, runs, targets);
}

// width includes the padding: with 4 on either side, 100 lays the text out in 92, and the padding
// is added back to the result.
Size CLabelUI::MeasureText(int width) const {
    std::string plain;
    std::vector<TextRun> runs;
    DisplayText(plain, runs, nullptr);
    TextLayout layout(plain, ResolveFont(CurrentFont()), textStyle_,
                      width > 0 ? width - textPadding_.left - textPadding_.right : 0, runs);
    Size s = layout.PixelSize();
    return {s.cx + textPadding_.left + textPadding_.right,
            s.cy + textPadding_.top + textPadding_.bottom};
}

// The text's width fills in only a width that the base left at 0, so an explicit width wins.
Size CLabelUI::EstimateSize(Size available) {
    Size s = CControlUI::EstimateSize(available);
    if (autoCalcWidth_ && s.cx == 0)
        s.cx = MeasureText(0).cx;
    return s;
}

Color CLabelUI::CurrentTextColor() const {
    return enabled_ ? textColor_ : disabledTextColor_;
}

void CLabelUI::PaintText(Canvas &canvas) {
    std::string plain;
    std::vector<TextRun> runs;
    DisplayText(plain, runs, nullptr);
    canvas.DrawText(TextRect(), plain, CurrentTextColor(), ResolveFont(CurrentFont()), textStyle_,
                    runs);
}

bool CLabelUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CLabelUI;
    static const AttrEntry<C> kTable[] = {
        BoolField<&C::showHtml_>("showhtml"),
        BoolField<&C::autoCalcWidth_>("autocalcwidth"),
        IntField<&C::hotFont_>("hotfont"),
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CControlUI::SetAttribute(name, value, ctx);
}

// ===========================================================================
// CTextUI
// ===========================================================================

CTextUI::CTextUI() {
    textStyle_ = kTextLeft | kTextTop | kTextWordBreak;
}

// Repeats the layout with the text, font, style and width that PaintText uses, so that the
// character found is the one drawn under p.
int CTextUI::LinkAt(Point p) const {
    if (!showHtml_)
        return -1;
    std::string plain;
    std::vector<TextRun> runs;
    DisplayText(plain, runs, nullptr);
    if (runs.empty())
        return -1;
    Rect r = TextRect();
    TextLayout layout(plain, ResolveFont(CurrentFont()), textStyle_, r.Width(), runs);
    Size size = layout.PixelSize();
    // The layout knows nothing of the vertical alignment, so the top of the text block is worked
    // out here. Text 40 high in a 100 high rectangle starts 30 down when centred and 60 down at
    // the bottom.
    int top = r.top;
    if (textStyle_ & kTextVCenter)
        top = r.top + (r.Height() - size.cy) / 2;
    else if (textStyle_ & kTextBottom)
        top = r.bottom - size.cy;
    int index = layout.IndexAt({p.x - r.left, p.y - top});
    if (index < 0)
        return -1;
    for (const TextRun &run : runs)
        if (run.link >= 0 && static_cast<std::size_t>(index) >= run.begin &&
            static_cast<std::size_t>(index) < run.end)
            return run.link;
    return -1;
}

// An index out of range gives an empty string, the same as a link written without a target.
std::string CTextUI::LinkTarget(int index) const {
    std::string plain;
    std::vector<TextRun> runs;
    std::vector<std::string> targets;
    DisplayText(plain, runs, &targets);
    return index >= 0 && index < static_cast<int>(targets.size()) ? targets[index] : "";
}

CursorShape CTextUI::GetCursor(Point p) const {
    return LinkAt(p) >= 0 ? CursorShape::Hand : CursorShape::Arrow;
}

void CTextUI::DoEvent(TEventUI &e) {
    switch (e.type) {
    case UiEvent::MouseMove: {
        int link = LinkAt(e.pt);
        // Moves within one link, or outside links, cause no repaint.
        if (link != hotLink_) {
            hotLink_ = link;
            Invalidate();
        }
        return;
    }
    case UiEvent::MouseLeave:
        hotLink_ = -1;
        Invalidate();
        return;
    case UiEvent::ButtonDown:
        pressedLink_ = LinkAt(e.pt);
        return;
    case UiEvent::ButtonUp: {
        int link = LinkAt(e.pt);
        // A click needs press and release on the same link; sliding off or onto another one sends
        // nothing.
        if (link >= 0 && link == pressedLink_ && manager_)
            manager_->SendNotify(this, notify::kLink, static_cast<WPARAM>(link));
        pressedLink_ = -1;
        return;
    }
    default:
        CLabelUI::DoEvent(e);
    }
}

void CTextUI::PaintText(Canvas &canvas) {
    std::string plain;
    std::vector<TextRun> runs;
    DisplayText(plain, runs, nullptr);
    // Underlines the hot link in this paint's own runs. A link can span several runs, as in
    // "{a}x{u}y{/u}{/a}", so the loop doesn't stop at the first match.
    if (hotLink_ >= 0)
        for (TextRun &run : runs)
            if (run.link == hotLink_)
                run.underline = true;
    canvas.DrawText(TextRect(), plain, CurrentTextColor(), ResolveFont(CurrentFont()), textStyle_,
                    runs, hotLink_ >= 0 ? linkHotColor_ : linkColor_);
}

bool CTextUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CTextUI;
    static const AttrEntry<C> kTable[] = {
        ColourField<&C::linkColor_>("linkcolor"),
        ColourField<&C::linkHotColor_>("linkhovercolor"),
    };
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CLabelUI::SetAttribute(name, value, ctx);
}

} // namespace ui
