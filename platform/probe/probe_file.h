// The automation probe: a text file that describes every shown window of a
// program, for tests and for anyone scripting it. Both desktop programs
// write it in one format, each with an enumerator of its own windows (the
// skinned toolkit's in platform/ui/probe.h, GTK's in platform/gtk/). Lines,
// tab-separated, coordinates on the screen in pixels, texts with \t, \n and
// \\ escaped:
//
//   W <window id> <title> <x> <y> <w> <h>
//   C <window id> <control name> <kind> <x> <y> <w> <h> <visible> <enabled> <selected> <text>
//   R <window id> <list name> <row> <x> <y> <w> <h> <selected> <first column text>
//
// C lines describe named controls; R lines the rows in view of a list or
// tree (the row field: the row's number, or its path in a tree), and the
// items of an open drop-down list. The text of a password field is never
// written. The file is rewritten (a temporary file, then a rename) only
// when the description changed, so a reader never sees half a file.
#pragma once

#include <string>
#include <string_view>

namespace probe {

// A rectangle on the screen.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// "\t", "\n", "\\" written as two characters each.
std::string Escape(std::string_view text);

// One line each, ending in '\n'.
std::string WindowLine(std::string_view id, std::string_view title, const Box &box);
std::string ControlLine(std::string_view window, std::string_view name, std::string_view kind,
                        const Box &box, bool visible, bool enabled, bool selected,
                        std::string_view text);
std::string RowLine(std::string_view window, std::string_view list, std::string_view row,
                    const Box &box, bool selected, std::string_view text);

class ProbeFile {
  public:
    explicit ProbeFile(std::string path) : path_(std::move(path)) {}
    // Rewrites the file when description differs from what it holds; false
    // when it could not be written.
    bool Write(const std::string &description);
    const std::string &Path() const { return path_; }

  private:
    std::string path_;
    std::string last_;
    bool written_ = false;
};

} // namespace probe
