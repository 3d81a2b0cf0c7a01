// The single-line edit: caret and selection (mouse and keys), copy, cut and
// paste through the host clipboard, committed text from the input method
// and, while the input method composes, its composing text shown underlined
// at the caret (not part of the text until committed), an optional password
// mask and a maximum length in characters. Raises "textchanged" after every
// change of its text and "return" on Enter.
//
// Invariants: 0 <= caret, anchor <= length of the text in code points; the
// text never holds more than `maxchar` code points, nor a line break.
#pragma once

#include <string>

#include "platform/ui/label.h"

namespace ui {

class CEditUI : public CLabelUI {
  public:
    CEditUI();
    std::string_view GetClass() const override { return "EditUI"; }
    void SetText(std::string_view text) override;
    int GetMaxChar() const { return maxChar_; }
    void SetMaxChar(int n);
    bool IsPasswordMode() const { return password_; }
    void SetPasswordMode(bool on) {
        password_ = on;
        Invalidate();
    }
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on) { readOnly_ = on; }
    // Caret and selection as code-point indexes; the selection runs between
    // the anchor and the caret.
    int GetCaret() const { return caret_; }
    void SetSel(int anchor, int caret);
    void SelectAll() { SetSel(0, Length()); }
    std::string GetSelText() const;
    // Replaces the selection with `text` (cut to fit maxchar); the input
    // method's committed text arrives here.
    void ReplaceSel(std::string_view text);
    // What is drawn: the text, or one mask character per character.
    std::string DisplayedText() const;
    // The input method's composing text, empty when it is not composing.
    const std::string &GetPreedit() const { return preedit_; }
    bool TakesText() const override { return !readOnly_; }

    void DoEvent(TEventUI &e) override;
    CursorShape GetCursor(Point) const override { return CursorShape::IBeam; }
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void PaintText(Canvas &canvas) override;

  private:
    int Length() const { return static_cast<int>(chars_.size()); }
    bool HasSelection() const { return anchor_ != caret_; }
    int SelBegin() const { return std::min(anchor_, caret_); }
    int SelEnd() const { return std::max(anchor_, caret_); }
    void MoveCaret(int to, bool extend);
    void Commit(); // text_ from chars_, then "textchanged"
    int CaretIndexAt(Point p) const;
    int DisplayX(int index) const; // x of index within the unscrolled display text
    void KeepCaretVisible();
    bool OnKey(const TEventUI &e);
    void OnChar(char32_t cp);
    void OnPreedit(std::string_view text, int caret);
    // Code points of `shown` with the composing text inserted at the caret.
    std::u32string WithPreedit(const std::u32string &shown) const;
    std::string Masked(std::string_view text) const;

    std::u32string chars_;
    std::string preedit_;
    int preeditCaret_ = 0; // in code points of preedit_
    int caret_ = 0;
    int anchor_ = 0;
    int maxChar_ = 255;
    bool password_ = false;
    char32_t passwordChar_ = U'●';
    bool readOnly_ = false;
    bool caretOn_ = true;
    bool selecting_ = false;
    int scrollX_ = 0;
    Color selectionColor_ = 0xFFBAD7F5;
};

} // namespace ui
