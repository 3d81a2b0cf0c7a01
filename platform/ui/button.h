// Buttons and options. A button raises "click"; an option (check box, or a
// choice in a group) keeps a selected state and raises "selectchanged" when it
// changes; options of one `group` exclude each other.
//
// A disabled button looks disabled whatever the pointer does: its
// `disabledimage`, else its normal image faded; its `disabledbkcolor`, else
// its plain background; its `disabledtextcolor`.
#pragma once

#include "platform/ui/label.h"

namespace ui {

class CButtonUI : public CLabelUI {
  public:
    CButtonUI();
    std::string_view GetClass() const override { return "ButtonUI"; }
    void DoEvent(TEventUI &e) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    bool Activate() override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;
    bool IsHot() const { return click_.hot(); }
    bool IsPushed() const { return click_.held() && click_.hot(); }
    void SetNormalImage(std::string_view def);
    void SetHotImage(std::string_view def);

  protected:
    void PaintBkColor(Canvas &canvas) override;
    void PaintStatusImage(Canvas &canvas) override;
    Color CurrentTextColor() const override;
    int CurrentFont() const override;

    ClickBehavior click_;
    ImageSpec normalImage_, hotImage_, pushedImage_, focusedImage_, disabledImage_;
    Color hotTextColor_ = 0, pushedTextColor_ = 0, focusedTextColor_ = 0;
    Color hotBkColor_ = 0, pushedBkColor_ = 0, disabledBkColor_ = 0;
};

class COptionUI : public CButtonUI {
  public:
    std::string_view GetClass() const override { return "OptionUI"; }
    bool IsSelected() const { return selected_; }
    // Changes the state (raising "selectchanged" when it changes); selecting an
    // option of a group deselects the others of that group.
    void Selected(bool selected, bool notify = true);
    const std::string &GetGroup() const { return group_; }
    bool Activate() override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  protected:
    void PaintBkColor(Canvas &canvas) override;
    void PaintStatusImage(Canvas &canvas) override;
    Color CurrentTextColor() const override;

  private:
    bool selected_ = false;
    std::string group_;
    ImageSpec selectedImage_, selectedHotImage_;
    Color selectedTextColor_ = 0, selectedBkColor_ = 0;
};

} // namespace ui
