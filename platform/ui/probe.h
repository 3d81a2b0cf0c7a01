// The automation probe's enumerator for the skinned toolkit: every shown
// window, its named controls (kind: the control's class without "UI"),
// those inside the rows in view of a list included, the rows in view of a
// list or tree, and the items of a dropped combo box, in the format of
// platform/probe/probe_file.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/probe/probe_file.h"

namespace ui {

// The description of the shown windows, as above.
std::string DescribeShownWindows();

class UiProbe {
  public:
    explicit UiProbe(std::string path) : file_(std::move(path)) {}
    // Rewrites the file when the description changed; false when it could
    // not be written.
    bool Update() { return file_.Write(DescribeShownWindows()); }
    const std::string &Path() const { return file_.Path(); }

  private:
    probe::ProbeFile file_;
};

} // namespace ui
