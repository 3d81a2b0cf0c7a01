// The base control: identity, geometry, appearance, and the two halves of its
// interface, display (measure, arrange, paint, hit-test) and input (events,
// focus).
//
// Invariants: a control belongs to at most one parent; `pos()` is in client
// coordinates of the window and is valid after the paint manager's layout
// pass; a control not attached to a paint manager neither paints nor
// receives events.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/attributes.h"
#include "platform/ui/canvas.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"

namespace ui {

class CPaintManager;
class CControlUI;

enum class UiEvent {
    MouseMove,
    MouseEnter,
    MouseLeave,
    ButtonDown,
    ButtonUp,
    DblClick,
    RButtonDown,
    RButtonUp,
    ScrollWheel,
    KeyDown,
    KeyUp,
    Char,    // key: one committed code point
    Preedit, // text: the input method's composing text (empty: done); key: its caret
    SetFocus,
    KillFocus,
    Timer, // key: the control's timer id
};

struct TEventUI {
    UiEvent type = UiEvent::MouseMove;
    CControlUI *sender = nullptr;
    Point pt;           // client coordinates
    UINT key = 0;       // virtual key, code point or timer id
    UINT keyState = 0;  // MK_ flags
    int wheelDelta = 0; // 120 per notch, positive away from the user
    WPARAM wParam = 0;  // raw values of the message, for synthetic events
    LPARAM lParam = 0;
    std::string_view text; // Preedit only; valid during the call
};

// A control notification: the type text and the control that raised it.
struct TNotify {
    std::string_view type;
    CControlUI *sender = nullptr;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class INotifyUI {
  public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotify &msg) = 0;
};

// The pressed / hovered / held state shared by everything clickable
// (buttons, options, list rows, tree nodes).
class ClickBehavior {
  public:
    // Updates the state from the event; true when the event completes a click.
    bool Handle(CControlUI &control, const TEventUI &e);
    bool hot() const { return hot_; }
    bool held() const { return held_; }
    void Reset() { hot_ = held_ = false; }

  private:
    bool hot_ = false;
    bool held_ = false;
};

class CControlUI {
  public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI &) = delete;
    CControlUI &operator=(const CControlUI &) = delete;

    virtual std::string_view GetClass() const { return "ControlUI"; }

    // ---- tree -------------------------------------------------------------
    CPaintManager *GetManager() const { return manager_; }
    CControlUI *GetParent() const { return parent_; }
    virtual void SetManager(CPaintManager *manager, CControlUI *parent);
    virtual std::size_t ChildCount() const { return 0; }
    virtual CControlUI *ChildAt(std::size_t) const { return nullptr; }
    // Called once the control is attached to a paint manager.
    virtual void Init() {}

    // ---- identity ---------------------------------------------------------
    const std::string &GetName() const { return name_; }
    void SetName(std::string_view n) { name_ = n; }
    const std::string &GetText() const { return text_; }
    virtual void SetText(std::string_view text);
    const std::string &GetToolTip() const { return tooltip_; }
    void SetToolTip(std::string_view t) { tooltip_ = t; }
    const std::string &GetUserData() const { return userdata_; }
    void SetUserData(std::string_view d) { userdata_ = d; }
    std::uintptr_t GetTag() const { return tag_; }
    void SetTag(std::uintptr_t t) { tag_ = t; }

    // ---- state ------------------------------------------------------------
    bool IsVisible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    bool IsMouseEnabled() const { return mouseEnabled_; }
    void SetMouseEnabled(bool e) { mouseEnabled_ = e; }
    bool IsKeyboardEnabled() const { return keyboardEnabled_; }
    void SetKeyboardEnabled(bool e) { keyboardEnabled_ = e; }
    bool IsFocused() const;
    void SetFocus();
    // True when typed text is meant for this control while it has the focus;
    // for any other control Space and Enter are keys (they press a button).
    virtual bool TakesText() const { return false; }

    // ---- geometry ---------------------------------------------------------
    const Rect &GetPos() const { return pos_; }
    virtual void SetPos(const Rect &rc);
    int GetFixedWidth() const { return fixedWidth_; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return fixedHeight_; }
    void SetFixedHeight(int cy);
    int GetPercentWidth() const { return percentWidth_; }
    int GetPercentHeight() const { return percentHeight_; }
    int GetMinWidth() const { return minWidth_; }
    int GetMaxWidth() const { return maxWidth_; }
    int GetMinHeight() const { return minHeight_; }
    int GetMaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v) {
        minWidth_ = v;
        NeedParentUpdate();
    }
    void SetMinHeight(int v) {
        minHeight_ = v;
        NeedParentUpdate();
    }
    const Rect &GetPadding() const { return padding_; }
    void SetPadding(const Rect &r) {
        padding_ = r;
        NeedParentUpdate();
    }
    bool IsFloat() const { return float_; }
    void SetFloat(bool f) {
        float_ = f;
        NeedParentUpdate();
    }
    const Rect &GetFloatPos() const { return floatPos_; }
    void SetFloatPos(const Rect &r) {
        floatPos_ = r;
        NeedParentUpdate();
    }
    // Preferred size within `available`; 0 on an axis means "no preference".
    virtual Size EstimateSize(Size available);

    // ---- appearance -------------------------------------------------------
    Color GetBkColor() const { return bkColor_; }
    void SetBkColor(Color c) {
        bkColor_ = c;
        Invalidate();
    }
    Color GetTextColor() const { return textColor_; }
    void SetTextColor(Color c) {
        textColor_ = c;
        Invalidate();
    }
    Color GetBorderColor() const { return borderColor_; }
    void SetBorderColor(Color c) {
        borderColor_ = c;
        Invalidate();
    }
    int GetFont() const { return font_; }
    void SetFont(int id) {
        font_ = id;
        Invalidate();
    }
    const Rect &GetTextPadding() const { return textPadding_; }
    void SetTextPadding(const Rect &r) {
        textPadding_ = r;
        Invalidate();
    }
    unsigned GetTextStyle() const { return textStyle_; }
    void SetTextStyle(unsigned s) {
        textStyle_ = s;
        Invalidate();
    }
    const ImageSpec &GetBkImage() const { return bkImage_; }
    void SetBkImage(std::string_view def);
    FontSpec ResolveFont(int id) const;

    // ---- display ----------------------------------------------------------
    virtual CControlUI *FindControlAt(Point p);
    virtual CursorShape GetCursor(Point) const { return CursorShape::Arrow; }
    virtual void DoPaint(Canvas &canvas, const Rect &dirty);
    void Invalidate();
    void NeedUpdate();
    void NeedParentUpdate();

    // ---- input ------------------------------------------------------------
    // Runs the event hooks, then (unless a hook returned false) DoEvent.
    void Event(TEventUI &e);
    virtual void DoEvent(TEventUI &e);
    // Hooks a handler in front of the control's own handling: returning false
    // stops the event there.
    void AddEventHook(std::function<bool(TEventUI &)> hook) {
        eventHooks_.push_back(std::move(hook));
    }
    // Hooks a handler that sees this control's notifications before the window.
    void AddNotifyHook(std::function<void(TNotify &)> hook) {
        notifyHooks_.push_back(std::move(hook));
    }
    void RunNotifyHooks(TNotify &msg);
    virtual bool Activate();

    // ---- attributes -------------------------------------------------------
    // Applies one skin attribute; unknown names and bad values are reported
    // through `ctx` and change nothing.
    virtual bool SetAttribute(std::string_view name, std::string_view value, AttrContext &ctx);
    bool SetAttribute(std::string_view name, std::string_view value);
    // Applies a list such as `align="center" textcolor="#FF000000"`.
    void ApplyAttributeList(std::string_view list);
    void ApplyAttributeList(std::string_view list, AttrContext &ctx);

  protected:
    virtual void PaintBkColor(Canvas &canvas);
    virtual void PaintBkImage(Canvas &canvas);
    virtual void PaintStatusImage(Canvas &) {}
    virtual void PaintText(Canvas &) {}
    virtual void PaintBorder(Canvas &canvas);
    // Draws an image of the skin at `def.dest` (relative to pos) or over pos;
    // false when the image is missing.
    bool DrawSkinImage(Canvas &canvas, const ImageSpec &def);
    bool SetImageAttr(ImageSpec &target, std::string_view attr, std::string_view value,
                      AttrContext &ctx);
    // The attribute-table row of a skin image member:
    // `ImageField<&C::normalImage_>("normalimage")`.
    template <auto Member>
    static constexpr AttrEntry<OwnerOf<Member>> ImageField(std::string_view name) {
        return {name, [](OwnerOf<Member> &c, std::string_view n, std::string_view v,
                         AttrContext &x) { c.SetImageAttr(c.*Member, n, v, x); }};
    }

    CPaintManager *manager_ = nullptr;
    CControlUI *parent_ = nullptr;
    std::string name_, text_, tooltip_, userdata_;
    std::uintptr_t tag_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    bool keyboardEnabled_ = false;
    bool float_ = false;
    Rect pos_;
    Rect floatPos_;
    Rect padding_;
    int fixedWidth_ = 0, fixedHeight_ = 0;
    int percentWidth_ = 0, percentHeight_ = 0;
    int minWidth_ = 0, minHeight_ = 0;
    int maxWidth_ = 99999, maxHeight_ = 99999;
    Color bkColor_ = 0;
    Color borderColor_ = 0;
    Color focusBorderColor_ = 0;
    int borderSize_ = 0;
    int borderRound_ = 0;
    ImageSpec bkImage_;
    Color textColor_ = 0xFF000000;
    Color disabledTextColor_ = 0xFFA7A6AA;
    int font_ = -1;
    Rect textPadding_;
    unsigned textStyle_ = kTextLeft | kTextVCenter | kTextSingleLine;
    std::vector<std::function<bool(TEventUI &)>> eventHooks_;
    std::vector<std::function<void(TNotify &)>> notifyHooks_;
};

// Reads a size attribute that is either pixels ("80") or a share of the
// parent ("50%"); exactly one of `fixed` and `percent` ends up non-zero.
bool ParseLength(std::string_view v, int &fixed, int &percent);

} // namespace ui
