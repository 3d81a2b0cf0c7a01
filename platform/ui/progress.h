// A progress bar: a value between min and max, drawn as a filled share of the
// control (colour `forecolor` or image `foreimage`), with its text on top.
#pragma once

#include "platform/ui/label.h"

namespace ui {

class CProgressUI : public CLabelUI {
  public:
    CProgressUI();
    std::string_view GetClass() const override { return "ProgressUI"; }
    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    int GetValue() const { return value_; }
    void SetMinValue(int v);
    void SetMaxValue(int v);
    // Clamped to [min, max].
    void SetValue(int v);
    // The filled part of the control for the current value.
    Rect FilledRect() const;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void PaintStatusImage(Canvas &canvas) override;

  private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    bool horizontal_ = true;
    Color foreColor_ = 0xFF3C8CE6;
    ImageSpec foreImage_;
};

} // namespace ui
