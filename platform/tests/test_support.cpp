#include "platform/tests/test_support.h"

#include <cstdio>

namespace ui::test {

namespace {
HeadlessHost *gHost = nullptr;
} // namespace

HeadlessHost &Host() {
    return *gHost;
}

void RecordingWnd::Initialise() {
    CControlUI *root = BuildSkin(skin_);
    paintManager.AttachDialog(root);
    paintManager.AddNotifier(this);
    btnClose = dynamic_cast<CButtonUI *>(paintManager.FindControl("btnClose"));
    btnMax = dynamic_cast<CButtonUI *>(paintManager.FindControl("btnMax"));
    btnMin = dynamic_cast<CButtonUI *>(paintManager.FindControl("btnMin"));
}

void RecordingWnd::Open(HWND parent) {
    Create(parent, "", 0, 0);
    InitSkin();
    Initialise();
    Size size = paintManager.GetInitSize();
    ResizeClient(size.cx, size.cy);
    CenterWindow();
    ShowWindow(true);
    paintManager.LayoutIfNeeded();
}

void RecordingWnd::Notify(TNotify &msg) {
    seen.push_back({std::string(msg.type), msg.sender ? msg.sender->GetName() : "", msg.wParam});
    CBaseDuilibWnd::Notify(msg);
}

Point RecordingWnd::CentreOf(std::string_view name) {
    paintManager.LayoutIfNeeded();
    CControlUI *c = paintManager.FindControl(name);
    EXPECT_NE(c, nullptr) << "no control " << name;
    if (!c)
        return {};
    const Rect &r = c->GetPos();
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
}

std::vector<std::string> RecordingWnd::Types() const {
    std::vector<std::string> out;
    for (const Seen &s : seen)
        out.push_back(s.type);
    return out;
}

} // namespace ui::test

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    ui::test::gHost = &ui::HeadlessHost::Install();
    return RUN_ALL_TESTS();
}
