// The window that asks for a name: a new folder's, or a new name for an
// item. It only collects the text; the caller checks it.
#pragma once

#include <string>

#include "platform/ui/base_wnd.h"
#include "platform/ui/edit.h"
#include "win/ui/lookup.h"

namespace vui {

class CNewFileWnd : public ui::CBaseDuilibWnd {
  public:
    // 1 OK, 2 Cancel, 8 the close button; placeholder is the grey hint the
    // field shows until the user types.
    UINT Show(ui::CWindowWnd *owner, const std::string &placeholder);
    // The text typed; empty when nothing was typed.
    const std::string &EnteredName() const { return enteredName_; }
    void Notify(ui::TNotify &msg) override;

  private:
    void SetUp();
    void Placeholder(bool focused);

    std::string placeholder_;
    std::string enteredName_;
    bool showingPlaceholder_ = true;
    ui::CEditUI *edtName_ = nullptr;
    ui::CButtonUI *btnOK_ = nullptr;
    ui::CButtonUI *btnCancel_ = nullptr;
};

// Shows the name window; the entered name when it ended with OK.
bool AskForName(ui::CWindowWnd *owner, int placeholderId, std::string *name);

} // namespace vui
