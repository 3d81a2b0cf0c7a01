// The clipboard and drag and drop as the windows see them: who owns the
// clipboard and who hears that it was taken, offers rendered only on request,
// which target a drop carries, when a hovered window hears that the drag
// left (every hover ends with a drop or a leave), that a refusing window
// takes nothing, and that the press which started a drag does not stay held
// nor its control stay under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "platform/ui/button.h"

namespace ui {
namespace {

using test::Host;
using test::RecordingWnd;

void Pump() {
    while (ProcessOneMessage()) {
    }
}

// A test window that logs the exchange messages it receives, one line each,
// and answers drags and drops as told.
class ExchangeWnd : public RecordingWnd {
  public:
    unsigned dragAnswer = kDropCopy; // WM_DRAGOVER
    bool takeDrops = true;           // WM_DROPDATA answers the action it was given
    std::vector<std::string> log;

    const CPaintManager &Manager() const { return paintManager; }

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_DESTROYCLIPBOARD:
            log.push_back("destroyclipboard");
            return 0;
        case WM_CLIPBOARDUPDATE:
            log.push_back("clipboardupdate");
            return 0;
        case WM_DRAGOVER: {
            const auto &info = *reinterpret_cast<const DragOverInfo *>(lParam);
            log.push_back("dragover from=" + std::to_string(info.fromThisProcess));
            return dragAnswer;
        }
        case WM_DRAGLEAVE:
            log.push_back("dragleave");
            return 0;
        case WM_DROPDATA: {
            const auto &info = *reinterpret_cast<const DropInfo *>(lParam);
            log.push_back("drop " + info.target + " " + info.data +
                          " action=" + std::to_string(info.action) +
                          " from=" + std::to_string(info.fromThisProcess));
            return takeDrops ? info.action : kDropNone;
        }
        case WM_DRAGEND:
            log.push_back("dragend " + std::to_string(wParam));
            return 0;
        default:
            return RecordingWnd::HandleMessage(msg, wParam, lParam);
        }
    }
};

// An offer that counts the renders it was asked for; "refused" renders nothing.
struct CountingOffer {
    std::map<std::string, int> renders;
    DataOffer Make(std::vector<std::string> targets) {
        return {std::move(targets),
                [this](const std::string &target) -> std::optional<std::string> {
                    ++renders[target];
                    if (target == "refused")
                        return std::nullopt;
                    return "data of " + target;
                }};
    }
    int Total() const {
        int n = 0;
        for (const auto &[target, count] : renders)
            n += count;
        return n;
    }
};

class UiDataExchange : public testing::Test {
  protected:
    void SetUp() override {
        a.Open();
        b.Open();
        c.Open();
    }
    void TearDown() override {
        if (Host().Dragging())
            Host().CancelDrag();
        Pump();
    }
    ExchangeWnd a, b, c;
    CountingOffer offer;
};

// ---- the clipboard -----------------------------------------------------------

enum class Step { AOwns, BOwns, ForeignOwns, AReleases, BReleases };

struct OwnershipCase {
    const char *name;
    std::vector<Step> steps;
    std::vector<std::string> aHears, bHears;
    const char *holder; // "a", "b", "foreign" or "nobody"
};

TEST_F(UiDataExchange, ClipboardOwnershipPassesAndTheOldOwnerHearsOfIt) {
    const OwnershipCase cases[] = {
        {"another window takes it", {Step::AOwns, Step::BOwns}, {"destroyclipboard"}, {}, "b"},
        {"another program takes it",
         {Step::AOwns, Step::ForeignOwns},
         {"destroyclipboard"},
         {},
         "foreign"},
        {"its owner offers anew", {Step::AOwns, Step::AOwns}, {"destroyclipboard"}, {}, "a"},
        {"a window that does not own it releases it", {Step::AOwns, Step::BReleases}, {}, {}, "a"},
        {"the owner releases it", {Step::AOwns, Step::AReleases}, {}, {}, "nobody"},
        {"a window takes it from another program", {Step::ForeignOwns, Step::BOwns}, {}, {}, "b"},
    };
    for (const OwnershipCase &tc : cases) {
        SCOPED_TRACE(tc.name);
        Host().ForeignOwnClipboard({});
        a.log.clear();
        b.log.clear();
        for (Step step : tc.steps) {
            switch (step) {
            case Step::AOwns:
                Host().OwnClipboard(a.GetHWND(), {{"text/a"}, [](auto &) { return "from a"; }});
                break;
            case Step::BOwns:
                Host().OwnClipboard(b.GetHWND(), {{"text/b"}, [](auto &) { return "from b"; }});
                break;
            case Step::ForeignOwns:
                Host().ForeignOwnClipboard({{"text/foreign", "from another program"}});
                break;
            case Step::AReleases:
                Host().ReleaseClipboard(a.GetHWND());
                break;
            case Step::BReleases:
                Host().ReleaseClipboard(b.GetHWND());
                break;
            }
        }
        Pump();
        EXPECT_EQ(a.log, tc.aHears);
        EXPECT_EQ(b.log, tc.bHears);
        EXPECT_EQ(Host().ClipboardOwnedBy(a.GetHWND()), std::string(tc.holder) == "a");
        EXPECT_EQ(Host().ClipboardOwnedBy(b.GetHWND()), std::string(tc.holder) == "b");
        std::map<std::string, std::vector<std::string>> targets = {
            {"a", {"text/a"}}, {"b", {"text/b"}}, {"foreign", {"text/foreign"}}, {"nobody", {}}};
        EXPECT_EQ(Host().ClipboardTargets(), targets[tc.holder]);
    }
}

TEST_F(UiDataExchange, WatchersHearEveryChangeOfTheClipboard) {
    Host().WatchClipboard(c.GetHWND());
    Host().OwnClipboard(a.GetHWND(), offer.Make({"text/plain"}));
    Host().ForeignOwnClipboard({{"text/uri-list", "file:///tmp/x\r\n"}});
    Host().OwnClipboard(b.GetHWND(), offer.Make({"text/plain"}));
    Host().ReleaseClipboard(a.GetHWND()); // not the owner: nothing changes
    Host().ReleaseClipboard(b.GetHWND());
    Pump();
    EXPECT_EQ(c.log, std::vector<std::string>(4, "clipboardupdate"));
}

TEST_F(UiDataExchange, AnOfferIsRenderedOnlyWhenAskedAndARefusalYieldsNothing) {
    Host().OwnClipboard(a.GetHWND(), offer.Make({"text/uri-list", "refused"}));
    EXPECT_EQ(offer.Total(), 0) << "nothing is rendered before someone asks";
    struct Case {
        const char *target;
        std::optional<std::string> read;
        int renders; // of that target, after the read
    } const cases[] = {
        {"text/uri-list", "data of text/uri-list", 1},
        {"refused", std::nullopt, 1},
        {"not/offered", std::nullopt, 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.target);
        EXPECT_EQ(Host().ForeignReadClipboard(tc.target), tc.read);
        EXPECT_EQ(offer.renders[tc.target], tc.renders);
    }
    EXPECT_EQ(Host().ReadClipboard("refused"), std::nullopt);
}

// ---- drag and drop -------------------------------------------------------------

TEST_F(UiDataExchange, ADropCarriesTheFirstAcceptedTargetTheSourceOffers) {
    struct Case {
        std::vector<std::string> accepted;
        HeadlessHost::ForeignData offered;
        std::vector<std::string> log; // of the window dropped on, after its WM_DRAGOVER
        unsigned taken;
    } const cases[] = {
        {{"application/x-mine", "text/uri-list"},
         {{"text/uri-list", "file:///f"}, {"application/x-mine", "items"}},
         {"drop application/x-mine items action=1 from=0"},
         kDropCopy},
        {{"application/x-mine", "text/uri-list"},
         {{"text/uri-list", "file:///f"}, {"text/plain", "f"}},
         {"drop text/uri-list file:///f action=1 from=0"},
         kDropCopy},
        {{"text/uri-list"}, {{"text/plain", "f"}}, {"dragleave"}, kDropNone},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.accepted.front() + " / " + tc.offered.begin()->first);
        Host().AcceptDrops(b.GetHWND(), tc.accepted);
        b.log.clear();
        unsigned taken =
            Host().ForeignDrop(b.GetHWND(), {20, 50}, tc.offered, kDropCopy | kDropMove);
        EXPECT_EQ(taken, tc.taken);
        std::vector<std::string> expected = {"dragover from=0"};
        expected.insert(expected.end(), tc.log.begin(), tc.log.end());
        EXPECT_EQ(b.log, expected);
    }
}

TEST_F(UiDataExchange, AHoveredWindowHearsTheDragLeaveWhenItMovesOnOrIsCancelled) {
    Host().AcceptDrops(b.GetHWND(), {"text/uri-list"});
    Host().AcceptDrops(c.GetHWND(), {"text/uri-list"});
    Host().StartDrag(a.GetHWND(), offer.Make({"text/uri-list"}), kDropCopy);
    EXPECT_EQ(Host().DragOver(b.GetHWND(), {10, 50}), kDropCopy);
    EXPECT_EQ(Host().DragOver(b.GetHWND(), {12, 52}), kDropCopy);
    EXPECT_EQ(Host().DragOver(c.GetHWND(), {10, 50}), kDropCopy);
    EXPECT_EQ(b.log, (std::vector<std::string>{"dragover from=1", "dragover from=1", "dragleave"}));
    Host().CancelDrag();
    EXPECT_EQ(c.log, (std::vector<std::string>{"dragover from=1", "dragleave"}));
    EXPECT_EQ(a.log, std::vector<std::string>{"dragend 0"});
    EXPECT_EQ(offer.Total(), 0);

    // A drop ends the hover without a leave.
    b.log.clear();
    Host().StartDrag(a.GetHWND(), offer.Make({"text/uri-list"}), kDropCopy);
    Host().DragOver(b.GetHWND(), {10, 50});
    EXPECT_EQ(Host().Drop(b.GetHWND(), {10, 50}), kDropCopy);
    EXPECT_EQ(b.log, (std::vector<std::string>{"dragover from=1", "dragover from=1",
                                               "drop text/uri-list data of text/uri-list "
                                               "action=1 from=1"}));
}

TEST_F(UiDataExchange, ADropOnARefusingWindowTakesNothing) {
    Host().AcceptDrops(b.GetHWND(), {"text/uri-list"});
    struct Case {
        const char *name;
        unsigned dragAnswer;
        bool takeDrops;
        unsigned allowed; // by the source
        int renders;      // a refused drop asks for nothing
        const char *last; // what the window heard last: a drop, or a leave without one
    } const cases[] = {
        {"refused while hovering", kDropNone, true, kDropCopy | kDropMove, 0, "dragleave"},
        {"an action the source does not allow", kDropMove, true, kDropCopy, 0, "dragleave"},
        {"refused when the data came", kDropCopy, false, kDropCopy, 1,
         "drop text/uri-list data of text/uri-list action=1 from=1"},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        CountingOffer counted;
        a.log.clear();
        b.log.clear();
        b.dragAnswer = tc.dragAnswer;
        b.takeDrops = tc.takeDrops;
        Host().StartDrag(a.GetHWND(), counted.Make({"text/uri-list"}), tc.allowed);
        EXPECT_EQ(Host().DragOver(b.GetHWND(), {10, 50}), tc.dragAnswer & tc.allowed);
        EXPECT_EQ(Host().Drop(b.GetHWND(), {10, 50}), kDropNone);
        EXPECT_EQ(counted.Total(), tc.renders);
        ASSERT_FALSE(b.log.empty());
        EXPECT_EQ(b.log.back(), tc.last);
        EXPECT_EQ(std::ranges::count(b.log, "dragleave"), tc.last == std::string("dragleave"));
        EXPECT_EQ(a.log, std::vector<std::string>{"dragend 0"});
        EXPECT_FALSE(Host().Dragging());
    }
}

TEST_F(UiDataExchange, APressThatStartsADragEndsWithoutHoldingOrClickingItsControl) {
    Host().AcceptDrops(b.GetHWND(), {"text/uri-list"});
    HWND source = a.GetHWND();
    Point button = a.CentreOf("btnOK");
    Host().MouseMove(source, button);
    DeliverMessage(source, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(button.x, button.y));
    auto *btnOK = a.Find<CButtonUI>("btnOK");
    ASSERT_TRUE(btnOK->IsPushed());
    Host().StartDrag(source, offer.Make({"text/uri-list"}), kDropCopy);
    Pump();
    EXPECT_EQ(a.Manager().GetCapture(), nullptr);
    EXPECT_EQ(a.Manager().GetKeyState() & MK_LBUTTON, 0u);
    EXPECT_FALSE(btnOK->IsPushed());
    // The drag has the pointer now: the window hears of no leave, so nothing
    // stays drawn as under it while the drag is elsewhere or after it ended.
    EXPECT_FALSE(btnOK->IsHot());
    EXPECT_EQ(a.Manager().GetHover(), nullptr);
    EXPECT_EQ(Host().Drop(b.GetHWND(), {10, 50}), kDropCopy);
    EXPECT_FALSE(btnOK->IsHot());
    // The pointer comes back over the button with no button held: no click,
    // and the button is under the pointer again.
    Host().MouseMove(source, button);
    EXPECT_TRUE(btnOK->IsHot());
    for (const test::Seen &s : a.seen)
        EXPECT_NE(s.type, "click") << s.sender;
}

} // namespace
} // namespace ui
