/*
 * Lays out wrapped text, scrolls it and paints it. Arrange measures the text and sets up the
 * scroll bar; PaintText builds the layout again from the same text, font and width and shifts it
 * up by the scroll position. Both must use the same inputs, or the scroll range would not match
 * what is drawn.
 */
#include "platform/ui/richedit.h"

#include "platform/ui/host.h"
#include "platform/ui/label.h"

namespace ui {

CRichEditUI::CRichEditUI() {
    textStyle_ = kTextLeft | kTextTop | kTextWordBreak;
    keyboardEnabled_ = true;
    EnableScrollBar(true);
}

void CRichEditUI::SetText(std::string_view text) {
    CControlUI::SetText(text);
    // A new text starts at its top, and its height may differ, so the layout has to run again.
    SetScrollPos(0);
    NeedUpdate();
}

int CRichEditUI::ContentHeight() const {
    std::string plain;
    std::vector<TextRun> runs;
    ShownText(text_, showHtml_, plain, runs);
    TextLayout layout(plain, ResolveFont(font_), textStyle_, TextArea().Width(), runs);
    return layout.PixelSize().cy + textPadding_.top + textPadding_.bottom;
}

void CRichEditUI::Arrange() {
    // Measures first without the bar. If the text is too tall the bar is shown, and the second
    // measurement uses the narrower width, where the text may wrap to more lines. With a view of
    // 100, a text of 130 that grows to 150 gives a range of 50.
    GetVerticalScrollBar()->SetVisible(false);
    int view = ChildArea().Height();
    if (ContentHeight() > view)
        GetVerticalScrollBar()->SetVisible(true); // narrows the text area
    int range = std::max(0, ContentHeight() - view);
    Rect area = ChildArea();
    CScrollBarUI *bar = GetVerticalScrollBar();
    bar->SetPos({area.right, area.top, area.right + scrollBarWidth_, area.bottom});
    bar->SetPageSize(view);
    bar->SetScrollRange(range);
    bar->SetVisible(range > 0);
}

void CRichEditUI::PaintText(Canvas &canvas) {
    std::string plain;
    std::vector<TextRun> runs;
    ShownText(text_, showHtml_, plain, runs);
    Rect area = TextArea();
    TextLayout layout(plain, ResolveFont(font_), textStyle_, area.Width(), runs, 0xFF0000FF);
    // Clips to the child area, not the text area, so scrolled text can pass through the padding.
    canvas.PushClip(ChildArea());
    canvas.DrawLayout(layout, {area.left, area.top - GetScrollPos()},
                      enabled_ ? textColor_ : disabledTextColor_);
    canvas.PopClip();
}

void CRichEditUI::DoEvent(TEventUI &e) {
    if (e.type == UiEvent::KeyDown && (e.keyState & MK_CONTROL) && e.key == 'C') {
        // Copies the text as it was set, not the plain form made for display.
        GetHost().SetClipboardText(text_);
        return;
    }
    CContainerUI::DoEvent(e);
}

bool CRichEditUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    if (name == "showhtml")
        return ctx.Bool(name, value, showHtml_);
    if (name == "readonly" || name == "multiline") {
        bool b;
        // b is read only after a successful parse. Either way the attribute counts as handled and
        // does not reach the base class.
        if (ctx.Bool(name, value, b) && b != true)
            ctx.Report("this rich text is always read-only and multi-line; '" + std::string(name) +
                       "' ignored");
        return true;
    }
    return CContainerUI::SetAttribute(name, value, ctx);
}

} // namespace ui
