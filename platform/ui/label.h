// Texts: the label (plain text) and the text control, which can show the
// link markup {a}...{/a} and the underline markup {u}...{/u} when `showhtml`
// is set, and raises "link" when a link is clicked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

// Splits marked-up text into its plain text and styled runs. `{a}` and
// `{a target}` start a link (its target, possibly empty, is appended to
// `targets`), `{/a}` ends it; `{u}` and `{/u}` underline. Unknown braces are
// kept as text.
void ParseTextMarkup(std::string_view source, std::string &plain, std::vector<TextRun> &runs,
                     std::vector<std::string> &targets);

// The text a control shows: parsed as above when markup is on (link targets
// into *targets when given), else as it stands with no runs.
void ShownText(std::string_view source, bool markup, std::string &plain, std::vector<TextRun> &runs,
               std::vector<std::string> *targets = nullptr);

class CLabelUI : public CControlUI {
  public:
    std::string_view GetClass() const override { return "LabelUI"; }
    Size EstimateSize(Size available) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;
    bool IsShowHtml() const { return showHtml_; }
    void SetShowHtml(bool on) {
        showHtml_ = on;
        Invalidate();
    }
    // Size of the text with the control's font and style, padding included.
    Size MeasureText(int width) const;

  protected:
    void PaintText(Canvas &canvas) override;
    virtual Color CurrentTextColor() const;
    Rect TextRect() const { return pos_.Deflate(textPadding_); }
    // The text as drawn: plain text and runs (markup resolved when showhtml).
    void DisplayText(std::string &plain, std::vector<TextRun> &runs,
                     std::vector<std::string> *targets) const;
    virtual int CurrentFont() const;

    bool showHtml_ = false;
    bool autoCalcWidth_ = false;
    int hotFont_ = -1;
    bool hotForFont_ = false; // set by controls whose hot state switches to hotfont
};

class CTextUI : public CLabelUI {
  public:
    CTextUI();
    std::string_view GetClass() const override { return "TextUI"; }
    void DoEvent(TEventUI &e) override;
    CursorShape GetCursor(Point p) const override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;
    // Index of the link under the client point p, or -1.
    int LinkAt(Point p) const;
    std::string LinkTarget(int index) const;

  protected:
    void PaintText(Canvas &canvas) override;

  private:
    Color linkColor_ = 0xFF0000FF;
    Color linkHotColor_ = 0xFFD3215F;
    int hotLink_ = -1;
    int pressedLink_ = -1;
};

} // namespace ui
