// The exist prompt: a transfer's destination already exists; the user
// replaces it, skips it, cancels the job or closes the prompt, and may
// apply the choice to every later conflict of the job.
#pragma once

#include <string>

#include "platform/ui/base_wnd.h"
#include "platform/ui/label.h"
#include "win/ui/lookup.h"

namespace vui {

// The exist prompt's results.
enum ExistPromptResult : UINT {
    kPromptReplace = ui::IDOK,    // 1
    kPromptCancel = ui::IDCANCEL, // 2
    kPromptSkip = 5,              // 5
    kPromptClosed = ui::IDCLOSE,  // 8: its title-bar button
};

// The file name of path as the prompt shows it: a name over 24 characters
// as its first 10, "..." and its last 14 (characters, not bytes).
std::string PromptName(const std::string &path);

class CExistPromptWnd : public ui::CBaseDuilibWnd {
  public:
    UINT Show(ui::CWindowWnd *owner, const std::string &path);
    void Notify(ui::TNotify &msg) override;
    bool applyToAll = false;

  private:
    void SetUp(const std::string &path);
    ui::CButtonUI *btnOK_ = nullptr;
    ui::CButtonUI *btnSkip_ = nullptr;
    ui::CButtonUI *btnCancel_ = nullptr;
    ui::COptionUI *optIgnore_ = nullptr;
};

} // namespace vui
