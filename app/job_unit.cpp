#include "job_unit.h"

#include <optional>

#include "backup/unfinished_note.h"
#include "transfer_engine.h"

using namespace backup;

namespace app {

namespace {

class TransferJobUnit : public JobUnit {
  public:
    TransferJobUnit(TransferJobPtr job, DriveInfoSource &drives)
        : job_(std::move(job)), drives_(drives) {}
    JobKind Kind() const override { return job_->kind; }
    Refusal CheckBeforeStart() const override { return CheckJobPaths(*job_); }
    std::atomic<bool> &CancelFlag() override { return job_->state.cancel; }
    JobOutcome Run(TransferReport &report) override {
        // A job cut off half-way (killed, power lost) may leave objects
        // nothing names: the note that stays tells the next login (or the
        // tool) to tidy them. A job that ends, even failed or cancelled,
        // has removed what it left.
        std::optional<UnfinishedMark> mark;
        if (ChangesVault(*job_))
            mark.emplace(kProgramUnfinishedWriter);
        return RunTransferJob(*job_, report, drives_);
    }

  private:
    TransferJobPtr job_;
    DriveInfoSource &drives_;
};

} // namespace

JobUnitPtr TransferUnit(TransferJobPtr job, DriveInfoSource &drives) {
    return std::make_shared<TransferJobUnit>(std::move(job), drives);
}

} // namespace app
