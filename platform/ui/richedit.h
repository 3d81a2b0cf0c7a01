// A read-only rich text: several paragraphs of wrapped text (with the link
// and underline markup when `showhtml` is set), scrolled with the wheel or its
// scroll bar. Ctrl+C copies the whole text.
#pragma once

#include "platform/ui/container.h"

namespace ui {

class CRichEditUI : public CContainerUI {
  public:
    CRichEditUI();
    std::string_view GetClass() const override { return "RichEditUI"; }
    bool IsReadOnly() const { return true; }
    // Height of the whole text laid out in the current width.
    int ContentHeight() const;
    void SetText(std::string_view text) override;
    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void Arrange() override;
    void PaintText(Canvas &canvas) override;

  private:
    Rect TextArea() const { return ChildArea().Deflate(textPadding_); }
    bool showHtml_ = false;
};

} // namespace ui
