// What the vault pane hands to other programs and takes from them: the
// staging of decrypted copies that another program asks for (a paste into
// a file manager, a drop on it), each made only when asked, once per offer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/export_staging.h"
#include "mac/core/protect_file_wrapper.h"

namespace macui {

class OtherProgramCopies {
  public:
    // The staging folder of this run, below the private folder; emptied now
    // and at lock and at the end.
    static OtherProgramCopies &Shared();
    void Clear();
    // The decrypted copies of entries for the offer key ("clip-3", "drag-5"),
    // made now unless the offer's copies are still there. *made tells
    // whether they were made now (the completion message is then due).
    std::vector<std::string> CopiesFor(const std::string &key,
                                       const std::vector<mac::ProtectWrapperPtr> &entries,
                                       bool *made);

  private:
    std::unique_ptr<app::ExportStaging> staging_;
};

} // namespace macui
