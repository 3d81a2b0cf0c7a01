/*
 * Implements a single-line text field with caret, selection, password masking, horizontal
 * scrolling and input-method composition. chars_ holds the text as code points, and text_ is its
 * UTF-8 copy; caret_ and anchor_ index chars_, while the layout calls take byte offsets, so the
 * geometry code converts between them. Typing, deleting and pasting all go through ReplaceSel,
 * which edits chars_ and calls Commit to refresh text_, scroll and notify. Composing text stays in
 * preedit_ and is merged in only for painting.
 */
#include "platform/ui/edit.h"

#include <algorithm>

#include "platform/ui/host.h"
#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/text_util.h"

namespace ui {

namespace {

constexpr UINT kCaretTimer = 1;
// Each tick flips the caret, so a full blink takes two ticks, one second.
constexpr UINT kCaretBlinkMs = 500;

// Breaks are removed, not turned into spaces: "a\r\nb" becomes "ab".
std::u32string WithoutLineBreaks(std::u32string s) {
    std::erase_if(s, [](char32_t c) { return c == U'\n' || c == U'\r'; });
    return s;
}

} // namespace

CEditUI::CEditUI() {
    // The base control starts with the keyboard disabled.
    keyboardEnabled_ = true;
    textStyle_ = kTextLeft | kTextVCenter | kTextSingleLine;
    bkColor_ = 0xFFFFFFFF;
}

// ===========================================================================
// Text, caret, selection
// ===========================================================================

void CEditUI::SetText(std::string_view text) {
    // Decoded before text_ is assigned, because text may be a view of text_ itself, as when
    // SetMaxChar calls this.
    std::u32string cps = WithoutLineBreaks(Utf8ToU32(text));
    if (static_cast<int>(cps.size()) > maxChar_)
        cps.resize(maxChar_);
    chars_ = std::move(cps);
    text_ = U32ToUtf8(chars_);
    caret_ = anchor_ = Length();
    scrollX_ = 0;
    Invalidate();
}

void CEditUI::SetMaxChar(int n) {
    // A negative limit becomes 0. Lowering the limit below the present length cuts the tail and,
    // through SetText, puts the caret at the end.
    maxChar_ = std::max(0, n);
    if (Length() > maxChar_)
        SetText(text_);
}

// The ends are clamped separately and keep their order, so an anchor behind the caret is allowed.
void CEditUI::SetSel(int anchor, int caret) {
    anchor_ = std::clamp(anchor, 0, Length());
    caret_ = std::clamp(caret, 0, Length());
    KeepCaretVisible();
    Invalidate();
}

// Returns the real characters even in password mode, so callers that pass the result on must check
// password_ themselves, as the copy and cut keys do.
std::string CEditUI::GetSelText() const {
    return U32ToUtf8(std::u32string_view(chars_).substr(SelBegin(), SelEnd() - SelBegin()));
}

void CEditUI::ReplaceSel(std::string_view text) {
    if (readOnly_)
        return;
    std::u32string insert = WithoutLineBreaks(Utf8ToU32(text));
    // The selected part is about to go, so it counts as free room: with a limit of 10, length 9
    // and 3 selected, room is 10 - (9 - 3) = 4, and a longer insertion is cut to its first 4
    // characters.
    int room = maxChar_ - (Length() - (SelEnd() - SelBegin()));
    if (static_cast<int>(insert.size()) > room)
        insert.resize(std::max(0, room));
    // Empty text over a selection is a deletion and continues; with no selection nothing would
    // change, so no notification is sent.
    if (insert.empty() && !HasSelection())
        return;
    int begin = SelBegin();
    chars_.replace(begin, SelEnd() - begin, insert);
    caret_ = anchor_ = begin + static_cast<int>(insert.size());
    Commit();
}

std::string CEditUI::DisplayedText() const {
    return Masked(text_);
}

std::string CEditUI::Masked(std::string_view text) const {
    if (!password_)
        return std::string(text);
    // One mask character per code point, not per byte, keeps caret indices equal in the real and
    // the masked text.
    return U32ToUtf8(std::u32string(Utf8ToU32(text).size(), passwordChar_));
}

std::u32string CEditUI::WithPreedit(const std::u32string &shown) const {
    std::u32string out = shown;
    out.insert(std::min<std::size_t>(caret_, out.size()), Utf8ToU32(Masked(preedit_)));
    return out;
}

// The caret counts code points within the composing text and is clamped to it. The text is copied
// because the event's view ends with the call.
void CEditUI::OnPreedit(std::string_view text, int caret) {
    if (readOnly_)
        return;
    preedit_ = text;
    preeditCaret_ = std::clamp(caret, 0, static_cast<int>(Utf8ToU32(preedit_).size()));
    caretOn_ = true;
    Invalidate();
}

// Takes out-of-range targets, so the arrow keys can pass caret_ - 1 at the start without a check.
// Turning caretOn_ on keeps the caret from being in its dark phase just after a move.
void CEditUI::MoveCaret(int to, bool extend) {
    caret_ = std::clamp(to, 0, Length());
    if (!extend)
        anchor_ = caret_;
    caretOn_ = true;
    KeepCaretVisible();
    Invalidate();
}

void CEditUI::Commit() {
    // Must come before KeepCaretVisible, which measures the displayed text made from text_. The
    // notification goes last so that its handler finds text, caret and scroll already up to date.
    text_ = U32ToUtf8(chars_);
    KeepCaretVisible();
    Invalidate();
    if (manager_)
        manager_->SendNotify(this, notify::kTextChanged);
}

// ===========================================================================
// Geometry of the displayed text
// ===========================================================================

int CEditUI::DisplayX(int index) const {
    std::string shown = DisplayedText();
    std::u32string cps = Utf8ToU32(shown);
    std::string prefix = U32ToUtf8(std::u32string_view(cps).substr(0, index));
    TextLayout layout(shown, ResolveFont(font_), kTextSingleLine, 0);
    return layout.CaretX(static_cast<int>(prefix.size()));
}

int CEditUI::CaretIndexAt(Point p) const {
    std::string shown = DisplayedText();
    TextLayout layout(shown, ResolveFont(font_), kTextSingleLine, 0);
    // Maps a window coordinate into the unscrolled text: with the text area at 10, a scroll of 30
    // and a click at 50, the position is 70. The byte offset found is then counted back into code
    // points.
    int byte = layout.CaretIndexAtX(p.x - TextRect().left + scrollX_);
    return static_cast<int>(Utf8ToU32(std::string_view(shown).substr(0, byte)).size());
}

void CEditUI::KeepCaretVisible() {
    int width = TextRect().Width();
    // Before layout there is no width to scroll within.
    if (width <= 0)
        return;
    int x = DisplayX(caret_);
    // Two pixels are kept at the right for the caret. With width 100 and the caret at 150,
    // scrollX_ becomes 52 and the caret shows at 98.
    if (x - scrollX_ > width - 2)
        scrollX_ = x - width + 2;
    else if (x < scrollX_)
        scrollX_ = x;
}

// ===========================================================================
// Input
// ===========================================================================

bool CEditUI::OnKey(const TEventUI &e) {
    // Ctrl must match the table entry exactly, so Ctrl+Left finds none; Shift never decides the
    // match and is only handed on to extend the selection.
    bool ctrl = (e.keyState & MK_CONTROL) != 0;
    bool shift = (e.keyState & MK_SHIFT) != 0;
    // Keys are handled inside this member so the table's entries can reach
    // the edit's private state.
    struct Entry {
        UINT vk;
        bool ctrl;
        void (*run)(CEditUI &, bool);
    };
    static const Entry kKeys[] = {
        {VK_LEFT, false,
         [](CEditUI &t, bool s) {
             // With a selection and no Shift, the arrow collapses to the near end of the selection
             // and does not step further.
             t.MoveCaret(t.HasSelection() && !s ? t.SelBegin() : t.caret_ - 1, s);
         }},
        {VK_RIGHT, false,
         [](CEditUI &t, bool s) {
             t.MoveCaret(t.HasSelection() && !s ? t.SelEnd() : t.caret_ + 1, s);
         }},
        {VK_HOME, false, [](CEditUI &t, bool s) { t.MoveCaret(0, s); }},
        {VK_END, false, [](CEditUI &t, bool s) { t.MoveCaret(t.Length(), s); }},
        {VK_BACK, false,
         [](CEditUI &t, bool) {
             // Deleting one character is done by selecting it first: with the caret at 5 the
             // anchor goes to 4, and ReplaceSel removes index 4.
             if (!t.HasSelection() && t.caret_ > 0)
                 t.anchor_ = t.caret_ - 1;
             t.ReplaceSel("");
         }},
        {VK_DELETE, false,
         [](CEditUI &t, bool) {
             if (!t.HasSelection() && t.caret_ < t.Length())
                 t.anchor_ = t.caret_ + 1;
             t.ReplaceSel("");
         }},
        {VK_RETURN, false,
         [](CEditUI &t, bool) {
             if (t.manager_)
                 t.manager_->SendNotify(&t, notify::kReturn);
         }},
        {'A', true, [](CEditUI &t, bool) { t.SelectAll(); }},
        {'C', true,
         [](CEditUI &t, bool) {
             if (t.HasSelection() && !t.password_)
                 GetHost().SetClipboardText(t.GetSelText());
         }},
        {'X', true,
         [](CEditUI &t, bool) {
             // Cut also requires a writable field, since ReplaceSel would refuse the removal after
             // the clipboard had already been replaced.
             if (t.HasSelection() && !t.password_ && !t.readOnly_) {
                 GetHost().SetClipboardText(t.GetSelText());
                 t.ReplaceSel("");
             }
         }},
        {'V', true, [](CEditUI &t, bool) { t.ReplaceSel(GetHost().GetClipboardText()); }},
    };
    for (const Entry &k : kKeys) {
        if (k.vk == e.key && k.ctrl == ctrl) {
            k.run(*this, shift);
            return true;
        }
    }
    return false;
}

void CEditUI::OnChar(char32_t cp) {
    // Control codes are not text; Backspace, Delete and Enter take effect through OnKey.
    if (cp < 0x20 || cp == 0x7F)
        return;
    std::string s;
    AppendUtf8(s, cp);
    ReplaceSel(s);
}

void CEditUI::DoEvent(TEventUI &e) {
    // A disabled field leaves every event to the label, so none of the editing below runs.
    if (!enabled_) {
        CLabelUI::DoEvent(e);
        return;
    }
    switch (e.type) {
    case UiEvent::SetFocus:
        caretOn_ = true;
        if (manager_)
            manager_->SetTimer(this, kCaretTimer, kCaretBlinkMs);
        Invalidate();
        return;
    case UiEvent::KillFocus:
        if (manager_)
            manager_->KillTimer(this, kCaretTimer);
        // Losing focus collapses the selection onto the caret and discards unfinished composition.
        anchor_ = caret_;
        preedit_.clear();
        Invalidate();
        return;
    case UiEvent::Timer:
        caretOn_ = !caretOn_;
        Invalidate();
        return;
    case UiEvent::ButtonDown:
        // Shift keeps the old anchor, so the click extends the selection. Later moves extend from
        // the anchor until ButtonUp.
        MoveCaret(CaretIndexAt(e.pt), (e.keyState & MK_SHIFT) != 0);
        selecting_ = true;
        return;
    case UiEvent::MouseMove:
        if (selecting_)
            MoveCaret(CaretIndexAt(e.pt), true);
        return;
    case UiEvent::ButtonUp:
        selecting_ = false;
        return;
    case UiEvent::DblClick:
        SelectAll();
        return;
    case UiEvent::KeyDown:
        OnKey(e);
        return;
    case UiEvent::Char:
        OnChar(static_cast<char32_t>(e.key));
        return;
    case UiEvent::Preedit:
        OnPreedit(e.text, static_cast<int>(e.key));
        return;
    default:
        CLabelUI::DoEvent(e);
    }
}

// ===========================================================================
// Painting and attributes
// ===========================================================================

// While the input method composes, its text is drawn underlined at the caret
// and the caret sits inside it; the selection is not drawn meanwhile.
void CEditUI::PaintText(Canvas &canvas) {
    Rect r = TextRect();
    std::u32string shownChars = Utf8ToU32(DisplayedText());
    int caret = caret_;
    std::vector<TextRun> runs;
    if (!preedit_.empty()) {
        // Taken before the composing text is merged in, as runs are byte ranges in the merged
        // string. For "abc" with the caret at 1 and "é" composing with its caret at 1, the run is
        // bytes 1 to 3 of "aébc" and the caret is drawn at index 2.
        std::size_t begin = U32ToUtf8(std::u32string_view(shownChars).substr(0, caret_)).size();
        std::u32string composing = Utf8ToU32(Masked(preedit_));
        shownChars = WithPreedit(shownChars);
        runs.push_back({begin, begin + U32ToUtf8(composing).size(), true});
        caret += preeditCaret_;
    }
    std::string shown = U32ToUtf8(shownChars);
    FontSpec font = ResolveFont(font_);
    // A space stands in for empty text so that the line has a height and the caret can be drawn in
    // an empty field.
    TextLayout measure(shown.empty() ? std::string(" ") : shown, font, kTextSingleLine, 0);
    int textHeight = measure.PixelSize().cy;
    int top = r.top + (r.Height() - textHeight) / 2;
    // Indexes the merged text, so it also works for a caret inside the composition.
    auto xOf = [&](int index) {
        std::string prefix = U32ToUtf8(std::u32string_view(shownChars).substr(0, index));
        return r.left + measure.CaretX(static_cast<int>(prefix.size())) - scrollX_;
    };
    canvas.PushClip(r);
    // Filled before the text so the glyphs stay on top.
    if (IsFocused() && HasSelection() && preedit_.empty())
        canvas.FillRect({xOf(SelBegin()), top, xOf(SelEnd()), top + textHeight}, selectionColor_);
    if (!shown.empty()) {
        TextLayout text(shown, font, kTextSingleLine, 0, runs);
        canvas.DrawLayout(text, {r.left - scrollX_, top}, CurrentTextColor());
    }
    if (IsFocused() && caretOn_ && !readOnly_) {
        int x = xOf(caret);
        canvas.FillRect({x, top, x + 1, top + textHeight}, Opaque(textColor_));
    }
    canvas.PopClip();
}

bool CEditUI::SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) {
    using C = CEditUI;
    static const AttrEntry<C> kTable[] = {
        IntSetter<&C::SetMaxChar>("maxchar"),
        BoolField<&C::password_>("password"),
        BoolField<&C::readOnly_>("readonly"),
        ColourField<&C::selectionColor_>("selbkcolor"),
        {"passwordchar",
         [](C &c, std::string_view n, std::string_view v, AttrContext &x) {
             // Counted in code points, so a mask character of several bytes is accepted, while an
             // empty or longer value is reported and the old one kept.
             std::u32string cps = Utf8ToU32(v);
             if (cps.size() == 1)
                 c.passwordChar_ = cps[0];
             else
                 x.ReportBad(n, v, "one character");
         }},
    };
    // The field's own names are tried first; the label is asked only about names this table lacks.
    return ApplyFromTable(kTable, *this, name, value, ctx) ||
           CLabelUI::SetAttribute(name, value, ctx);
}

} // namespace ui
