// Notifications: what input raises, in what order, to which receivers, and a
// window's handler table.
#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace ui {
namespace {

using test::Host;
using test::RecordingWnd;
using test::Seen;

// The tests open a recording window, feed it pointer and key input or hand-made messages, and
// compare the notifications it collected with the expected ones. Input goes through the host to
// the window's paint manager, which raises notifications to hooks on the sender and to registered
// receivers. The handler-table tests call RouteNotify directly, and the last one registers a
// router as a receiver so that real input reaches a table.
class UiNotify : public testing::Test {
  protected:
    void SetUp() override {
        w.Open();
        // Whatever opening the window recorded is dropped, so exact comparisons start with the
        // test's own input.
        w.seen.clear();
    }
    // The outer loop walks the record, so the result keeps the order of raising, whatever the
    // order of the types asked for.
    std::vector<Seen> Only(std::initializer_list<std::string_view> types) const {
        std::vector<Seen> out;
        for (const Seen &s : w.seen)
            for (std::string_view t : types)
                if (s.type == t)
                    out.push_back(s);
        return out;
    }
    RecordingWnd w;
};

TEST_F(UiNotify, AClickRaisesHoverFocusAndClickInOrder) {
    Host().Click(w.GetHWND(), w.CentreOf("btnOK"));
    EXPECT_EQ(w.seen,
              (std::vector<Seen>{
                  {"mouseenter", "btnOK", 0}, {"setfocus", "btnOK", 0}, {"click", "btnOK", 0}}));
}

TEST_F(UiNotify, FocusMovesBetweenControls) {
    Host().Click(w.GetHWND(), w.CentreOf("edtName"));
    Host().Click(w.GetHWND(), w.CentreOf("btnOK"));
    // Tab moves on from btnOK to listFiles; the control left reports killfocus before the next one
    // reports setfocus.
    Host().KeyPress(w.GetHWND(), VK_TAB);
    EXPECT_EQ(Only({"setfocus", "killfocus"}), (std::vector<Seen>{{"setfocus", "edtName", 0},
                                                                  {"killfocus", "edtName", 0},
                                                                  {"setfocus", "btnOK", 0},
                                                                  {"killfocus", "btnOK", 0},
                                                                  {"setfocus", "listFiles", 0}}));
    // A press on a control that takes no focus takes it from the focused one.
    Host().Click(w.GetHWND(), w.CentreOf("txtLink"));
    EXPECT_EQ(w.GetPaintManager().GetFocus(), nullptr);
}

TEST_F(UiNotify, HoverRaisesEnterAndLeave) {
    Host().MouseMove(w.GetHWND(), w.CentreOf("btnOK"));
    Host().MouseMove(w.GetHWND(), w.CentreOf("edtName"));
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"mouseenter", "btnOK", 0},
                                         {"mouseleave", "btnOK", 0},
                                         {"mouseenter", "edtName", 0}}));
    EXPECT_EQ(Host().Cursor(), CursorShape::IBeam);
}

TEST_F(UiNotify, ADisabledOrHiddenControlRaisesNothing) {
    auto *ok = w.Find<CButtonUI>("btnOK");
    ok->SetEnabled(false);
    Host().Click(w.GetHWND(), w.CentreOf("btnOK"));
    EXPECT_TRUE(Only({"click"}).empty());
    // Enabled again, so that the second half depends on visibility alone.
    ok->SetEnabled(true);
    // The point is taken while the button is still shown, so the click lands where it was.
    Point where = w.CentreOf("btnOK");
    ok->SetVisible(false);
    Host().Click(w.GetHWND(), where);
    EXPECT_TRUE(Only({"click"}).empty());
}

TEST_F(UiNotify, CaptureKeepsTheButtonUntilRelease) {
    // Press on the button, release outside: no click.
    Point inside = w.CentreOf("btnOK");
    Point outside = w.CentreOf("edtName");
    // Separate messages are needed because Click takes a single point, and here press and release
    // must differ.
    DeliverMessage(w.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(inside.x, inside.y));
    DeliverMessage(w.GetHWND(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(outside.x, outside.y));
    // The pointer is over edtName by now, yet the pressed button still holds the capture.
    EXPECT_EQ(w.GetPaintManager().GetCapture(), w.Find<CControlUI>("btnOK"));
    DeliverMessage(w.GetHWND(), WM_LBUTTONUP, 0, MakeLParam(outside.x, outside.y));
    EXPECT_TRUE(Only({"click"}).empty());
    EXPECT_EQ(w.GetPaintManager().GetCapture(), nullptr);
}

// A second receiver, as a tree that listens to its window's notifications.
struct SecondReceiver : INotifyUI {
    // The type is copied into an owned string, so the record does not depend on the message after
    // the call.
    void Notify(TNotify &msg) override { types.emplace_back(msg.type); }
    std::vector<std::string> types;
};

TEST_F(UiNotify, HooksRunFirstThenReceiversInOrder) {
    std::vector<std::string> order;
    w.Find<CButtonUI>("btnOK")->AddNotifyHook(
        [&](TNotify &m) { order.push_back("hook " + std::string(m.type)); });
    SecondReceiver second;
    w.GetPaintManager().AddNotifier(&second);
    // Sent without any pointer input, so the hook, the window and the second receiver each have
    // exactly this click to report.
    w.GetPaintManager().SendNotify(w.Find<CButtonUI>("btnOK"), notify::kClick);
    EXPECT_EQ(order, (std::vector<std::string>{"hook click"}));
    EXPECT_EQ(w.seen.back().type, "click");
    EXPECT_EQ(second.types, (std::vector<std::string>{"click"}));
    // The receiver is a local and the window belongs to the fixture, so it must be unregistered
    // before the test body ends. The timer sent next leaves its count at 1, which shows the
    // removal worked.
    w.GetPaintManager().RemoveNotifier(&second);
    w.GetPaintManager().SendNotify(nullptr, notify::kTimer);
    EXPECT_EQ(second.types.size(), 1u);
}

TEST_F(UiNotify, TheHandlerTableRunsTheFirstEntryOfTypeAndName) {
    std::vector<std::string> ran;
    // An entry matches only when type and sender name both agree, and the search stops there, so
    // "shadowed" never runs. An entry with a null action still counts as a match.
    const NotifyRoute routes[] = {
        {notify::kClick, "btnOK", [&](TNotify &) { ran.push_back("ok"); }},
        {notify::kClick, "btnOK", [&](TNotify &) { ran.push_back("shadowed"); }},
        {notify::kItemSelect, "cbLanguage",
         [&](TNotify &m) { ran.push_back("lang " + std::to_string(m.wParam)); }},
        {notify::kTextChanged, "edtPwd", nullptr}, // recognised, no action
    };
    // The third case pairs a type and a name that both occur in the table, but in no single entry,
    // so it is not routed.
    struct {
        std::string_view type;
        const char *sender;
        WPARAM wParam;
        bool routed;
    } const cases[] = {
        {notify::kClick, "btnOK", 0, true},
        {notify::kItemSelect, "cbLanguage", 1, true},
        {notify::kClick, "cbLanguage", 0, false},
        {notify::kSetFocus, "btnOK", 0, false},
    };
    for (const auto &c : cases) {
        TNotify msg{c.type, w.Find<CControlUI>(c.sender), c.wParam, 0};
        EXPECT_EQ(RouteNotify(routes, msg), c.routed) << c.type << " " << c.sender;
    }
    // This control was never added to the window; its name alone is enough to match.
    CControlUI pwd;
    pwd.SetName("edtPwd");
    TNotify changed{notify::kTextChanged, &pwd, 0, 0};
    EXPECT_TRUE(RouteNotify(routes, changed));
    // A message without a sender has no name to compare, so it is refused although the table has
    // click entries.
    TNotify anonymous{notify::kClick, nullptr, 0, 0};
    EXPECT_FALSE(RouteNotify(routes, anonymous));
    // Two of the four cases ran an action; the routed text change added nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"ok", "lang 1"}));
}

TEST_F(UiNotify, ARealSelectionIsRoutedThroughTheTable) {
    std::vector<std::string> ran;
    const NotifyRoute routes[] = {
        {notify::kItemSelect, "cbLanguage",
         [&](TNotify &m) { ran.push_back("language " + std::to_string(m.wParam)); }},
        {notify::kClick, "btnOK", [&](TNotify &) { ran.push_back("ok"); }},
    };
    struct Router : INotifyUI {
        // The span only views the array, so the routes must outlive the router's registration.
        std::span<const NotifyRoute> table;
        void Notify(TNotify &m) override { RouteNotify(table, m); }
    } router;
    router.table = routes;
    w.GetPaintManager().AddNotifier(&router);
    // The combo needs the focus first, because the key press names only the window. The Down key
    // then selects item 0, which arrives as wParam and gives "language 0".
    w.Find<CControlUI>("cbLanguage")->SetFocus();
    Host().KeyPress(w.GetHWND(), VK_DOWN);
    Host().Click(w.GetHWND(), w.CentreOf("btnOK"));
    w.GetPaintManager().RemoveNotifier(&router);
    EXPECT_EQ(ran, (std::vector<std::string>{"language 0", "ok"}));
}

} // namespace
} // namespace ui
