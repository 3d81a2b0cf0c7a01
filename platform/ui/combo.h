// The combo box: shows its selected item and, when clicked, a drop-down list
// of its items (label rows) in the paint manager's popup layer. Choosing an
// item, or moving with the arrow keys while closed, raises "itemselect" from
// the combo (wParam: new index, lParam: old index).
#pragma once

#include <memory>

#include "platform/ui/list.h"

namespace ui {

class CComboUI;

// The drop-down: shows the combo's items (which stay the combo's children).
class CComboDropUI : public CControlUI {
  public:
    explicit CComboDropUI(CComboUI &combo) : combo_(combo) {}
    std::string_view GetClass() const override { return "ComboDropUI"; }
    void SetPos(const Rect &rc) override;
    CControlUI *FindControlAt(Point p) override;
    void DoPaint(Canvas &canvas, const Rect &dirty) override;
    void DoEvent(TEventUI &e) override;
    int ContentHeight() const;

  private:
    CComboUI &combo_;
    int scroll_ = 0;
};

class CComboUI : public CContainerUI, public IListOwner {
  public:
    CComboUI();
    ~CComboUI() override;
    std::string_view GetClass() const override { return "ComboUI"; }

    bool AddAt(CControlUI *control, std::size_t index) override;
    bool Remove(CControlUI *control) override;
    void RemoveAll() override;

    ListInfo &GetListInfo() override { return info_; }
    int GetCurSel() const override { return curSel_; }
    bool SelectItem(int index, bool notify = true) override;
    bool IsDropped() const { return drop_ != nullptr; }
    void DropDown();
    void CloseUp();
    const std::string &GetText() const;

    void SetPos(const Rect &rc) override;
    CControlUI *FindControlAt(Point p) override;
    void DoPaint(Canvas &canvas, const Rect &dirty) override;
    void DoEvent(TEventUI &e) override;
    bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx) override;

  private:
    void Reindex();

    ListInfo info_;
    int curSel_ = -1;
    int dropHeight_ = 150;
    std::unique_ptr<CComboDropUI> drop_;
    ClickBehavior click_;
    ImageSpec normalImage_, hotImage_, pushedImage_;
};

} // namespace ui
