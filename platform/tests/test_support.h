// Shared pieces of the toolkit's tests: a skinned test window that records
// its notifications, and helpers to find controls and their centres.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/base_wnd.h"
#include "platform/ui/host_headless.h"

namespace ui::test {

HeadlessHost &Host();

struct Seen {
    std::string type;
    std::string sender;
    WPARAM wParam;
    friend bool operator==(const Seen &, const Seen &) = default;
    friend void PrintTo(const Seen &s, std::ostream *os) {
        *os << "{" << s.type << ", " << s.sender << ", " << s.wParam << "}";
    }
};

// A window built from one skin file of the test package; it keeps every
// notification it receives and passes it on to the base class.
class RecordingWnd : public CBaseDuilibWnd {
  public:
    explicit RecordingWnd(std::string skin = "testSkin.xml") : skin_(std::move(skin)) {}
    // Creates, initialises and shows the window without a modal loop.
    void Open(HWND parent = 0);
    // The set-up step of a modal opening: build, attach, look up the buttons.
    void Initialise();
    void Notify(TNotify &msg) override;

    template <class T> T *Find(std::string_view name) {
        auto *c = dynamic_cast<T *>(paintManager.FindControl(name));
        EXPECT_NE(c, nullptr) << "no control " << name;
        return c;
    }
    Point CentreOf(std::string_view name);
    std::vector<Seen> seen;
    std::vector<std::string> Types() const;

  private:
    std::string skin_;
};

// A decoded PNG file, read pixel by pixel as 0xAARRGGBB.
class Picture {
  public:
    explicit Picture(const std::string &path);
    bool valid() const { return image_.valid(); }
    Color At(int x, int y) const { return image_.PixelAt(x, y); }
    // Pixels of `r` that differ from `background` by more than a shade.
    int Inked(const Rect &r, Color background) const;

  private:
    Image image_;
};

// A file in the test's temporary folder that is this process's own: CTest
// runs the tests of one program side by side, each in a process of its own.
inline std::string OwnTempFile(const std::string &name) {
    return testing::TempDir() + "/" + std::to_string(::getpid()) + "-" + name;
}

} // namespace ui::test
