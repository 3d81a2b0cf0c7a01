// Jobs of the one runner over the vault folder as a whole, which run the
// backup library's steps (backup/): how a step's bytes become the report's
// percentage, how the library's outcome becomes the report's last call,
// and the tidy after a login.
#ifndef APP_FOLDER_JOBS_H
#define APP_FOLDER_JOBS_H

#include <cstdint>
#include <string>

#include "app/job_unit.h"
#include "app/transfer_report.h"
#include "backup/vault_copy.h"
#include "backup/vault_folder.h"

namespace app {

// The bytes of a step as the report's progress in hundredths of the job,
// told only when that changes; a step that is not the whole job fills the
// part of the hundredths it is given (Part).
class PercentProgress : public backup::CopyProgress {
  public:
    explicit PercentProgress(TransferReport &report) : report_(report) {}
    void Part(int from, int to) {
        from_ = from;
        to_ = to;
    }
    void Bytes(uint64_t done, uint64_t total) override {
        int percent = from_ + (total ? static_cast<int>(done * (to_ - from_) / total) : 0);
        if (percent == last_)
            return;
        last_ = percent;
        report_.Progress({100, static_cast<uint64_t>(percent), {}});
    }

  private:
    TransferReport &report_;
    int from_ = 0, to_ = 100;
    int last_ = -1;
};

// A failed outcome with errno error.
backup::FolderOutcome FailedWith(int error);

// The backup library's outcome as the report's; where and what name the folder at
// fault and the step, for a failure.
JobOutcome TellFolderOutcome(const backup::FolderOutcome &done, TransferReport &report,
                             const std::string &where, const char *what, bool fullDiskFails);

// After a login: what a write of this program or of the vaultline tool
// left when it was cut off (its note stays in the vault's configuration,
// backup/unfinished_note.h) is removed and the note goes, as 'vaultline
// check --clean' does; the check's bytes are the percentages. A vault
// found damaged keeps everything and the job finishes; a check that could
// not run fails. Without a note it finishes having done nothing.
JobUnitPtr MakeTidyJob();

} // namespace app

#endif
