/*
 * Supplies the test program's main and the helpers that the tests share. main installs the
 * headless host and stores its address before the tests run, and Host() hands out that same
 * object. RecordingWnd opens without a modal loop: create, load the skin, build and attach the
 * controls, size, centre, show. Its Notify copies a notification into `seen` before the base class
 * acts on it. Picture decodes a PNG and counts the pixels that stand out from a background.
 */
#include "platform/tests/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace ui::test {

namespace {
// Null until main has installed the host, so static initialisers must not call Host().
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
    btnRestore = dynamic_cast<CButtonUI *>(paintManager.FindControl("btnRestore"));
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

Picture::Picture(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    image_ = Image::FromPng(bytes);
}

int Picture::Inked(const Rect &r, Color background) const {
    auto channel = [](Color c, int shift) { return static_cast<int>((c >> shift) & 0xff); };
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            Color c = At(x, y);
            int diff = 0;
            for (int s : {0, 8, 16})
                diff += std::abs(channel(c, s) - channel(background, s));
            // The three colour differences are summed and must exceed 60: 20 in each channel makes
            // exactly 60 and does not count, 21 in one of them does. Alpha is left out.
            n += diff > 60;
        }
    return n;
}

} // namespace ui::test

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    ui::test::gHost = &ui::HeadlessHost::Install();
    return RUN_ALL_TESTS();
}
