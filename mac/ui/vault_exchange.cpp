#include "mac/ui/vault_exchange.h"

#include "app/paths.h"
#include "mac/core/disk_file_manager.h"
#include "mac/ui/app_context.h"
#include "mac/ui/app_delegate.h"
#include "platform/os/private_folder.h"

namespace macui {

OtherProgramCopies &OtherProgramCopies::Shared() {
    static OtherProgramCopies copies;
    return copies;
}

void OtherProgramCopies::Clear() {
    if (staging_)
        staging_->Clear();
}

std::vector<std::string>
OtherProgramCopies::CopiesFor(const std::string &key,
                              const std::vector<mac::ProtectWrapperPtr> &entries, bool *made) {
    *made = false;
    if (!staging_) {
        const std::string &own = AppContext::Get().Delegate()->PrivateFolder();
        std::string root = own.empty() ? std::string() : os::make_private_folder(own, "staging");
        if (root.empty())
            return {};
        staging_ = std::make_unique<app::ExportStaging>(root);
        staging_->Clear();
    }
    if (std::vector<std::string> again = staging_->Reusable(key); !again.empty())
        return again;
    std::vector<std::string> items;
    for (const mac::ProtectWrapperPtr &w : entries)
        if (w && !w->isRootWrapper && !w->isRootContainerWrapper)
            items.push_back(w->fullPath());
    const std::string folder = app::JoinPath(staging_->Root(), key);
    std::vector<app::ExportStaging::Batch> batches = app::ExportStaging::PlanBatches(folder, items);
    if (items.empty() || staging_->Begin(key, batches).empty())
        return {};
    for (const app::ExportStaging::Batch &b : batches)
        mac::XXDiskFileManager::shareDiskFileManager().exportForOtherProgram(b.items, b.folder);
    *made = true;
    return staging_->Finish(key, app::ExportStaging::StagedPaths(folder, items));
}

} // namespace macui
