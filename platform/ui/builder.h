// The skin builder: turns a skin file into a control tree.
//
// A skin file has one `Window` element (size, caption band, round corners,
// minimum size) holding the skin's `Font` table, `Default` attribute lists per
// control tag, and one root control. Control elements are made through the
// factory table by tag name; a tag the table does not know goes to the
// callback's CreateControl, and yields nothing when that returns null.
// Problems are collected as diagnostics with the skin file and line; building
// never stops on a bad attribute.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/attributes.h"
#include "platform/ui/control.h"

namespace ui {

class CPaintManager;

class IDialogBuilderCallback {
  public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI *CreateControl(std::string_view typeName) = 0;
};

// A new control of the standard class named by `tag`, or null.
CControlUI *CreateStandardControl(std::string_view tag);

class CSkinBuilder {
  public:
    // Builds the named skin file of the skin source. The caller owns the
    // returned root (usually handing it to the paint manager). `manager`
    // receives the window properties, fonts, defaults and the skin file's
    // name (for lookup messages); null skips them.
    CControlUI *Create(std::string_view skinFile, IDialogBuilderCallback *callback,
                       CPaintManager *manager);
    // The same from text in memory; `fileName` names it in diagnostics.
    CControlUI *CreateFromText(std::string_view xml, std::string_view fileName,
                               IDialogBuilderCallback *callback, CPaintManager *manager);

    const std::vector<Diagnostic> &Diagnostics() const { return diagnostics_; }

  private:
    std::vector<Diagnostic> diagnostics_;
};

} // namespace ui
