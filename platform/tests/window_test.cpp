// Windows: modal runs over an opener, window results and the first-close
// rule, SendMessage from a worker while a modal loop runs, the caption band,
// the window buttons, the shadow, and a missing skin package.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "platform/tests/test_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/resources.h"

namespace ui {
namespace {

using test::Host;
using test::RecordingWnd;

// Runs windows on the shared headless host and checks the results, sizes, states and notifications
// they end up with. A modal run blocks its caller, so those tests first install an idle handler,
// through Script or directly, and the window's own loop then carries out the clicks and closes.
// Tests of windows that are merely open act on them directly and use Pump to drain the message
// queue before looking. The fixture's parent is opened before a test body starts and serves as the
// opener of its dialogs. The host's idle handler is shared state, so it has to be removed before
// the objects it refers to go away.
void Pump() {
    while (ProcessOneMessage()) {
    }
}

// Runs the queued steps one per idle turn of the message loop.
class Script {
  public:
    // The handler captures this, so a Script has to exist before the modal run it drives and stay
    // alive until that run returns.
    explicit Script(std::deque<std::function<void()>> steps) : steps_(std::move(steps)) {
        Host().SetIdleHandler([this] {
            if (steps_.empty())
                return false;
            // The step leaves the queue before it runs because it may open another modal window,
            // whose loop calls this handler again. Were it popped afterwards, the nested loop
            // would find the same entry at the front instead of the next step.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return true;
        });
    }
    ~Script() { Host().SetIdleHandler(nullptr); }
    bool Finished() const { return steps_.empty(); }

  private:
    std::deque<std::function<void()>> steps_;
};

// A dialog that confirms with btnOK (1) and cancels with btnCancel (2).
class DialogWnd : public RecordingWnd {
  public:
    DialogWnd() : RecordingWnd("childSkin.xml") {}
    void Notify(TNotify &msg) override {
        const NotifyRoute routes[] = {
            {notify::kClick, "btnOK", [this](TNotify &) { Close(IDOK); }},
            {notify::kClick, "btnCancel", [this](TNotify &) { Close(IDCANCEL); }},
        };
        // Close only queues the closing, so the base class can still record the click after the
        // routes have run.
        RouteNotify(routes, msg);
        RecordingWnd::Notify(msg);
    }
    // Blocks until the dialog closes and returns the value it was closed with. Whatever is to
    // close it must be installed beforehand.
    UINT Run(CWindowWnd *opener) {
        return RunModal(opener, [this] { Initialise(); });
    }
};

class UiWindow : public testing::Test {
  protected:
    void SetUp() override { parent.Open(); }
    RecordingWnd parent;
};

TEST_F(UiWindow, AModalWindowDisablesItsOpenerUntilItCloses) {
    DialogWnd child;
    // Both flags start with the value the test rejects, so a step that did not run shows up as a
    // failure.
    bool parentEnabledDuringModal = true;
    bool parentTookClick = true;
    Script script({
        [&] {
            // These have to be read inside the modal loop: by the time Run returns, the opener is
            // enabled again.
            parentEnabledDuringModal = IsWindowEnabled(parent.GetHWND());
            parentTookClick = Host().Click(parent.GetHWND(), parent.CentreOf("btnOK"));
        },
        [&] { Host().Click(child.GetHWND(), child.CentreOf("btnOK")); },
    });
    UINT result = child.Run(&parent);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(parentEnabledDuringModal);
    EXPECT_FALSE(parentTookClick);
    EXPECT_TRUE(IsWindowEnabled(parent.GetHWND()));
    EXPECT_FALSE(IsWindow(child.GetHWND()));
    EXPECT_EQ(GetParent(0), 0u);
    EXPECT_TRUE(parent.seen.empty() || parent.seen.back().type != "click");
}

TEST_F(UiWindow, ModalWindowsNest) {
    DialogWnd outer, inner;
    bool outerEnabledDuringInner = true;
    UINT innerResult = 0;
    // This step stays on the stack until inner closes, so innerResult is set only after the second
    // step has cancelled the inner dialog.
    Script script({
        [&] { innerResult = inner.Run(&outer); },
        [&] {
            outerEnabledDuringInner = IsWindowEnabled(outer.GetHWND());
            Host().Click(inner.GetHWND(), inner.CentreOf("btnCancel"));
        },
        [&] { Host().Click(outer.GetHWND(), outer.CentreOf("btnOK")); },
    });
    // The first step runs the inner modal loop inside the outer one; the
    // next steps are taken by the inner loop, then the outer.
    EXPECT_EQ(outer.Run(&parent), IDOK);
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_FALSE(outerEnabledDuringInner);
}

// One way to end a dialog. The action runs as a single step inside the modal loop and must lead to
// a close, or Run would not return.
struct ResultCase {
    const char *what;
    std::function<void(DialogWnd &)> act;
    UINT expected;
};

TEST_F(UiWindow, WindowResults) {
    const ResultCase cases[] = {
        {"confirm", [](DialogWnd &d) { Host().Click(d.GetHWND(), d.CentreOf("btnOK")); }, IDOK},
        {"cancel", [](DialogWnd &d) { Host().Click(d.GetHWND(), d.CentreOf("btnCancel")); },
         IDCANCEL},
        {"title-bar close", [](DialogWnd &d) { Host().Click(d.GetHWND(), d.CentreOf("btnClose")); },
         IDCLOSE},
        {"the first of two closes decides",
         [](DialogWnd &d) {
             // Both closes are queued in this order: 5 is handled first and becomes the result,
             // and the later IDCANCEL changes nothing.
             d.Close(5);
             d.Close(IDCANCEL);
         },
         5},
        {"a close sent while one is queued",
         [](DialogWnd &d) {
             d.Close(IDCANCEL);
             // A message sent from the window's own thread is handled at once, ahead of the queue.
             // The close with 7 therefore overtakes the queued IDCANCEL and counts as the first.
             d.SendMessage(WM_CLOSE, 7);
         },
         7},
    };
    for (const ResultCase &c : cases) {
        DialogWnd dialog;
        Script script({[&] { c.act(dialog); }});
        EXPECT_EQ(dialog.Run(&parent), c.expected) << c.what;
        Pump(); // a second close for the gone window is dropped
        EXPECT_TRUE(IsWindowEnabled(parent.GetHWND())) << c.what;
    }
}

// A window whose message table answers two custom messages.
class WorkerTargetWnd : public DialogWnd {
  public:
    static constexpr UINT kMsgAsk = WM_USER + 1;
    static constexpr UINT kMsgConflict = WM_USER + 70;

    // Messages outside the table must go on to the base class, which handles the closing and input
    // the dialog depends on.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        struct Entry {
            UINT msg;
            LRESULT (WorkerTargetWnd::*fn)(WPARAM, LPARAM);
        };
        static constexpr Entry kTable[] = {
            {kMsgAsk, &WorkerTargetWnd::OnAsk},
            {kMsgConflict, &WorkerTargetWnd::OnConflict},
        };
        for (const Entry &e : kTable)
            if (e.msg == msg)
                return (this->*e.fn)(wParam, lParam);
        return DialogWnd::HandleMessage(msg, wParam, lParam);
    }
    // Written in OnAsk and compared by the test to show that the handler ran on the window's
    // thread, not on the worker that sent the message.
    std::thread::id handledOn;
    // Set only while OnConflict runs. It points to a window on that function's stack, so it is
    // cleared before the window is destroyed.
    DialogWnd *question = nullptr;

  private:
    LRESULT OnAsk(WPARAM w, LPARAM) {
        handledOn = std::this_thread::get_id();
        return static_cast<LRESULT>(w) + 1;
    }
    // Asks the user with a modal window while the worker waits.
    LRESULT OnConflict(WPARAM, LPARAM) {
        DialogWnd window;
        question = &window;
        // A second modal loop runs inside the handling of the worker's message. The worker stays
        // blocked in SendMessage until this answer is returned.
        UINT answer = window.Run(this);
        question = nullptr;
        return answer;
    }
};

TEST_F(UiWindow, AWorkerSendMessageIsAnsweredWhileAModalLoopRuns) {
    WorkerTargetWnd progress;
    // The worker writes these while the window's thread runs its loop; the test reads them only
    // after the join.
    std::atomic<LRESULT> asked{0}, answered{0};
    std::thread worker;
    bool started = false;
    // Idle turns of whichever loop runs: first start the worker, then, once
    // its question window shows, answer it with Cancel.
    Host().SetIdleHandler([&] {
        if (!started) {
            started = true;
            // The handle is read on the window's thread and captured by value, because this local
            // is gone once the handler returns while the worker still needs it.
            HWND target = progress.GetHWND();
            worker = std::thread([&, target] {
                asked = SendMessage(target, WorkerTargetWnd::kMsgAsk, 41);
                answered = SendMessage(target, WorkerTargetWnd::kMsgConflict);
                // Posted only after both sends were answered, so the progress window cannot close
                // under them. The IDOK in wParam becomes the result of Run.
                PostMessage(target, WM_CLOSE, IDOK);
            });
            return true;
        }
        DialogWnd *question = progress.question;
        // The pointer is set before Run creates the window, so the click waits until the question
        // is really visible.
        if (question && IsWindowVisible(question->GetHWND()))
            return Host().Click(question->GetHWND(), question->CentreOf("btnCancel"));
        return false;
    });
    EXPECT_EQ(progress.Run(&parent), IDOK);
    // Joining makes both answers final and is required before the thread object is destroyed.
    worker.join();
    Host().SetIdleHandler(nullptr);
    EXPECT_EQ(asked.load(), 42);
    EXPECT_EQ(answered.load(), static_cast<LRESULT>(IDCANCEL));
    EXPECT_EQ(progress.handledOn, std::this_thread::get_id());
}

TEST_F(UiWindow, SendMessageToAGoneWindowReturnsZeroAndPostFails) {
    HWND gone;
    {
        // The inner scope destroys the window, leaving only the value of its handle.
        DialogWnd d;
        d.Open();
        gone = d.GetHWND();
    }
    EXPECT_FALSE(IsWindow(gone));
    // -1 stands for no answer yet, which keeps it apart from the expected 0.
    std::atomic<LRESULT> r{-1};
    std::thread worker([&] { r = SendMessage(gone, WM_USER + 1, 5); });
    // This thread keeps handling messages while it waits, since a send from another thread may
    // need it to respond. Joining straight away could block both threads.
    while (r.load() == -1)
        if (!ProcessOneMessage())
            std::this_thread::yield();
    worker.join();
    EXPECT_EQ(r.load(), 0);
    EXPECT_FALSE(PostMessage(0, WM_USER));
}

TEST_F(UiWindow, TheCaptionBandDragsTheWindowExceptOverButtons) {
    RecordingWnd w("captionSkin.xml");
    w.Open();
    // Row 39 still belongs to the band and row 40 does not. Height alone is not enough: at x 350,
    // y 20 no control lies under the point, so it counts as client area.
    struct {
        const char *what;
        Point pt;
        LRESULT expected;
    } const cases[] = {
        {"text in the band", {50, 20}, HTCAPTION},
        {"band left of the caption inset", {3, 20}, HTCAPTION},
        {"empty container in the band", {150, 39}, HTCAPTION},
        {"button in the band", {220, 20}, HTCLIENT},
        {"an option is not a button", {260, 20}, HTCAPTION},
        {"no control under the point", {350, 20}, HTCLIENT},
        {"just below the band", {50, 40}, HTCLIENT},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Host().HitTest(w.GetHWND(), c.pt), c.expected) << c.what;

    Host().Click(w.GetHWND(), {50, 20});
    // The press on the caption text starts one drag; the later click on the button must leave the
    // count at 1 and arrive as a notification instead.
    EXPECT_EQ(Host().DragStarts(w.GetHWND()), 1);
    Host().Click(w.GetHWND(), {220, 20});
    EXPECT_EQ(Host().DragStarts(w.GetHWND()), 1);
    EXPECT_EQ(w.seen.back(), (test::Seen{"click", "btnClose", 0}));
}

// btnMax fills the work area and the layout follows; btnRestore, shown in
// its place meanwhile, brings back the rectangle the window had. A window
// minimized while maximized comes back maximized.
TEST_F(UiWindow, MaximiseFillsTheWorkAreaAndRestoreGoesBack) {
    HWND h = parent.GetHWND();
    const Rect normal = GetWindowRect(h);
    const Rect work = Host().WorkArea();
    // If the two rectangles were equal, the checks below could not tell a maximized window from a
    // restored one.
    ASSERT_NE(normal, work);
    auto *btnMax = parent.Find<CButtonUI>("btnMax");
    auto *btnRestore = parent.Find<CButtonUI>("btnRestore");
    auto *root = parent.Find<CControlUI>("root");
    // The order matters, as a step starts from the state the previous one left. The last minimizes
    // a maximized window, which sets up the restore checks after the loop.
    struct Step {
        const char *what;
        const char *press;
        WindowState state;
        Rect rect;
    } const steps[] = {
        {"maximize", "btnMax", WindowState::Maximized, work},
        {"restore", "btnRestore", WindowState::Normal, normal},
        {"maximize again", "btnMax", WindowState::Maximized, work},
        {"minimize", "btnMin", WindowState::Minimized, work},
    };
    for (const Step &step : steps) {
        Host().Click(h, parent.CentreOf(step.press));
        Pump();
        EXPECT_EQ(Host().StateOf(h), step.state) << step.what;
        // A minimized window does not count as zoomed, even though its rectangle is still the work
        // area.
        EXPECT_EQ(IsZoomed(h), step.state == WindowState::Maximized) << step.what;
        EXPECT_EQ(GetWindowRect(h), step.rect) << step.what;
        // Layout is deferred, so it is brought up to date before the root's size is compared with
        // the window's.
        parent.GetPaintManager().LayoutIfNeeded();
        EXPECT_EQ(root->GetPos().Width(), step.rect.Width()) << step.what;
        EXPECT_EQ(root->GetPos().Height(), step.rect.Height()) << step.what;
        if (step.state != WindowState::Minimized) {
            EXPECT_EQ(btnMax->IsVisible(), step.state == WindowState::Normal) << step.what;
            EXPECT_EQ(btnRestore->IsVisible(), step.state == WindowState::Maximized) << step.what;
        }
    }
    // The first restore leads from minimized back to maximized, and only the second returns to the
    // normal rectangle.
    ui::PostMessage(h, WM_SYSCOMMAND, SC_RESTORE);
    Pump();
    EXPECT_TRUE(IsZoomed(h)) << "minimized from maximized, it comes back maximized";
    EXPECT_EQ(GetWindowRect(h), work);
    ui::PostMessage(h, WM_SYSCOMMAND, SC_RESTORE);
    Pump();
    EXPECT_EQ(GetWindowRect(h), normal);
    // Hidden under the pointer, neither button stays hot once it has gone.
    Host().MouseMove(h, parent.CentreOf("edtName"));
    EXPECT_FALSE(btnMax->IsHot());
    EXPECT_FALSE(btnRestore->IsHot());
}

// Without a restore button of its own, btnMax toggles.
TEST_F(UiWindow, AWindowWithoutARestoreButtonTogglesWithMaximise) {
    class MaxOnlyWnd : public RecordingWnd {
      public:
        // Clears only the window's pointer; the control stays in the skin. It has to be called
        // after Open, whose set-up looks the buttons up.
        void ForgetRestoreButton() { btnRestore = nullptr; }
    } w;
    w.Open();
    w.ForgetRestoreButton();
    HWND h = w.GetHWND();
    const Rect normal = GetWindowRect(h);
    for (const Rect &expected : {Host().WorkArea(), normal, Host().WorkArea()}) {
        Host().Click(h, w.CentreOf("btnMax"));
        Pump();
        EXPECT_EQ(GetWindowRect(h), expected);
        // With no restore button to take its place, btnMax must stay visible or the user could not
        // get back.
        EXPECT_TRUE(w.Find<CButtonUI>("btnMax")->IsVisible());
    }
    EXPECT_TRUE(IsZoomed(h));
}

// A window without an owner opens centred on the work area; a dialog, on
// the window that opened it, wherever that is.
TEST_F(UiWindow, WindowsOpenCentredOnTheirOwnerOrTheWorkArea) {
    const Rect work = Host().WorkArea();
    // Halves are whole numbers: {40, 30, 520, 390} is 480 by 360, so its centre is 40 + 240 = 280
    // and 30 + 180 = 210.
    auto centre = [](const Rect &r) {
        return Point{r.left + r.Width() / 2, r.top + r.Height() / 2};
    };
    EXPECT_EQ(centre(GetWindowRect(parent.GetHWND())), centre(work));
    for (const Rect &at : {Rect{40, 30, 520, 390}, Rect{1300, 600, 1780, 960}}) {
        MoveWindow(parent.GetHWND(), at);
        DialogWnd child;
        Rect opened;
        Script script({[&] {
            // The rectangle is taken while the dialog is open, because its window no longer exists
            // once Run has returned.
            opened = GetWindowRect(child.GetHWND());
            child.Close(IDOK);
        }});
        child.Run(&parent);
        EXPECT_EQ(centre(opened), centre(at));
        EXPECT_EQ(opened.Width(), child.GetPaintManager().GetInitSize().cx);
    }
}

TEST_F(UiWindow, AModalWindowShowsItsShadowWithTheFixedParameters) {
    DialogWnd child;
    ShadowParams seen;
    bool shown = false;
    // Starts with the caption bit set, so the check that it is clear fails if the step did not
    // run.
    std::uint32_t style = WS_CAPTION;
    Script script({[&] {
        shown = Host().IsShadowShown(child.GetHWND());
        seen = Host().ShadowOf(child.GetHWND());
        style = GetWindowStyle(child.GetHWND());
        child.Close(IDOK);
    }});
    child.Run(&parent);
    EXPECT_TRUE(shown);
    EXPECT_EQ(seen.darkness, 150);
    EXPECT_EQ(seen.sharpness, 5);
    EXPECT_EQ(seen.size, 8);
    EXPECT_EQ(seen.xOffset, 5);
    EXPECT_EQ(seen.yOffset, 5);
    EXPECT_EQ(seen.color, 0xFF000000u);
    EXPECT_EQ(style & WS_CAPTION, 0u);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
    EXPECT_FALSE(Host().IsShadowShown(parent.GetHWND())) << "shown only once enabled";
    // The alpha starts at the full darkness of 150, falls with distance and reaches 0 at the
    // shadow's size of 8.
    EXPECT_EQ(ShadowAlpha(seen, 0), 150);
    EXPECT_EQ(ShadowAlpha(seen, 8), 0);
    EXPECT_GT(ShadowAlpha(seen, 2), ShadowAlpha(seen, 6));
}

TEST_F(UiWindow, TheSkinIsReadFromTheEmbeddedPackageAndSizesTheWindow) {
    Rect r = GetWindowRect(parent.GetHWND());
    EXPECT_EQ(r.Width(), 480);
    EXPECT_EQ(r.Height(), 360);
    // For a skin 480 wide on a screen of 1920 this gives a left edge of 720.
    EXPECT_EQ(r.left, (1920 - 480) / 2) << "centred on the screen without an opener";
    EXPECT_NE(parent.Find<CEditUI>("edtName"), nullptr);
    EXPECT_TRUE(parent.SkinDiagnostics().empty());
}

TEST_F(UiWindow, TheSkinsRoundCornersAndMinimumSizeGoToTheHost) {
    HWND h = parent.GetHWND(); // testSkin.xml: roundcorner="4,4" mininfo="300,200"
    EXPECT_EQ(Host().RoundCornerOf(h), (Size{4, 4}));
    EXPECT_EQ(Host().MinSizeOf(h), (Size{300, 200}));
    RecordingWnd plain("childSkin.xml"); // neither attribute
    plain.Open();
    EXPECT_EQ(Host().RoundCornerOf(plain.GetHWND()), (Size{}));
    EXPECT_EQ(Host().MinSizeOf(plain.GetHWND()), (Size{}));

    // Dragging the border: the window keeps at least its minimum size, and
    // the control tree is laid out for the size it ends up with.
    struct {
        // Width and height are limited separately: asking for 250 by 500 raises only the width to
        // 300, and 480 by 150 only the height to 200.
        Size asked, got;
    } const resizes[] = {
        {{600, 400}, {600, 400}},
        {{100, 100}, {300, 200}},
        {{250, 500}, {300, 500}},
        {{480, 150}, {480, 200}},
    };
    for (const auto &r : resizes) {
        EXPECT_EQ(Host().UserResize(h, r.asked), r.got) << r.asked.cx << "x" << r.asked.cy;
        Rect client = GetClientRect(h);
        EXPECT_EQ((Size{client.Width(), client.Height()}), r.got);
        parent.GetPaintManager().LayoutIfNeeded();
        EXPECT_EQ(parent.Find<CControlUI>("root")->GetPos().Width(), r.got.cx);
    }
    // A minimum size of zero sets no limit, so even 10 by 10 is accepted.
    EXPECT_EQ(Host().UserResize(plain.GetHWND(), {10, 10}), (Size{10, 10}));
}

// Windows whose package resource is missing or empty.
class PackagelessWnd : public RecordingWnd {
  public:
    explicit PackagelessWnd(UINT id) : id_(id) {}
    UINT GetSkinResourceId() const override { return id_; }

  private:
    UINT id_;
};

TEST_F(UiWindow, AMissingOrEmptyPackageLeavesTheWindowEmpty) {
    // An array needs at least one element, so the empty resource is registered with a length of 0.
    // The array is static so that its address stays valid after the test.
    static const std::uint8_t kNothing[1] = {0};
    RegisterResource("ZIPRES", 998, {kNothing, 0});
    for (UINT id : {997u, 998u}) {
        // The skin source is shared between windows. Without clearing it, the package loaded for
        // the parent could hide that this one is missing or empty.
        skin_source::Clear();
        PackagelessWnd w(id);
        w.Open();
        EXPECT_FALSE(skin_source::HasSource()) << id;
        EXPECT_EQ(w.GetPaintManager().GetRoot(), nullptr) << id;
        // A window without a control tree still accepts clicks and can be drawn, but has no
        // control that could send a notification.
        EXPECT_TRUE(Host().Click(w.GetHWND(), {10, 10}));
        EXPECT_TRUE(Host().RenderToPng(w.GetHWND(), ui::test::OwnTempFile("empty.png")));
        EXPECT_TRUE(w.seen.empty());
    }
    // Leaves no skin source behind for the windows opened by later tests.
    skin_source::Clear();
}

} // namespace
} // namespace ui
