// The automation probe: a text file that describes every shown window of
// the program, for tests and for anyone scripting it. Lines, tab-separated,
// coordinates on the screen in pixels, texts with \t, \n and \\ escaped:
//
//   W <window id> <title> <x> <y> <w> <h>
//   C <window id> <control name> <kind> <x> <y> <w> <h> <visible> <enabled> <selected> <text>
//   R <window id> <list name> <row> <x> <y> <w> <h> <selected> <first column text>
//
// C lines describe named controls (kind: the control's class without "UI"),
// those inside the rows in view of a list included;
// R lines the rows in view of a list or tree, and the items of a dropped
// combo box. The text of a password field is never written.
// The file is rewritten (a temporary file, then a rename) only when the
// description changed.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The description of the shown windows, as above.
std::string DescribeShownWindows();
// "\t", "\n", "\\" written as two characters each.
std::string ProbeEscape(std::string_view text);

class UiProbe {
  public:
    explicit UiProbe(std::string path) : path_(std::move(path)) {}
    // Rewrites the file when the description changed; false when it could
    // not be written.
    bool Update();
    const std::string &Path() const { return path_; }

  private:
    std::string path_;
    std::string last_;
    bool written_ = false;
};

} // namespace ui
