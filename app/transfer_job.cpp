#include "transfer_job.h"

#include "paths.h"
#include "side.h"
#include "transfer_report.h"

namespace app {

int JobProgress::Percent() const {
    if (total == 0)
        return 0;
    return static_cast<int>(static_cast<unsigned __int128>(done) * 100 / total);
}

int TransferState::Percent() const {
    return JobProgress{totalBytes.load(), doneBytes.load(), {}}.Percent();
}

std::string NormalVaultPath(const std::string &path) {
    std::string out;
    for (std::string_view part : PathComponents(path)) {
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

std::string LastPathName(const std::string &path) {
    std::vector<std::string_view> parts = PathComponents(path);
    return parts.empty() ? std::string() : std::string(parts.back());
}

std::string JoinOnSide(const std::string &dir, const std::string &name, bool onComputer) {
    if (!onComputer && dir.empty())
        return name;
    return JoinPath(dir, name);
}

static std::vector<std::string> NormalVaultPaths(std::vector<std::string> paths) {
    for (std::string &p : paths)
        p = NormalVaultPath(p);
    return paths;
}

TransferJobPtr MakeTransferJob(std::vector<std::string> sources, bool sourceOnComputer,
                               std::string folder, bool destinationOnComputer, TransferMode mode) {
    auto job = std::make_shared<TransferJob>();
    job->sources = sourceOnComputer ? std::move(sources) : NormalVaultPaths(std::move(sources));
    job->sourceOnComputer = sourceOnComputer;
    job->destinationFolder = destinationOnComputer ? std::move(folder) : NormalVaultPath(folder);
    job->destinationOnComputer = destinationOnComputer;
    job->mode = mode;
    job->kind = mode == kModeDelete ? JobKind::Delete : JobKind::Transfer;
    return job;
}

bool ChangesVault(const TransferJob &job) {
    bool writes = job.mode != kModeDelete && !job.destinationOnComputer;
    bool deletes = job.mode != kModeCopy && !job.sourceOnComputer;
    return writes || deletes;
}

TransferJobPtr MakeAddJob(std::vector<std::string> computerPaths, std::string vaultFolder) {
    return MakeTransferJob(std::move(computerPaths), true, std::move(vaultFolder), false,
                           kModeCopy);
}

TransferJobPtr MakeSaveJob(std::vector<std::string> vaultItems, std::string computerFolder) {
    return MakeTransferJob(std::move(vaultItems), false, std::move(computerFolder), true,
                           kModeCopy);
}

TransferJobPtr MakeMoveJob(std::vector<std::string> vaultItems, std::string vaultFolder) {
    return MakeTransferJob(std::move(vaultItems), false, std::move(vaultFolder), false, kModeMove);
}

TransferJobPtr MakeDeleteJob(std::vector<std::string> items, bool onComputer) {
    auto job = MakeTransferJob(std::move(items), onComputer, "", onComputer, kModeDelete);
    job->destinationFolder.clear();
    return job;
}

// The same item: the same components, vault names without regard to
// ASCII letter case.
static bool SameItem(const std::string &a, const std::string &b, bool foldCase) {
    return PathComponents(a).size() == PathComponents(b).size() && IsPathAtOrBelow(a, b, foldCase);
}

Refusal CheckJobPaths(const TransferJob &job) {
    if (job.mode == kModeDelete || job.sourceOnComputer != job.destinationOnComputer)
        return Refusal::None;
    const bool onComputer = job.sourceOnComputer;
    const bool foldCase = !onComputer;
    for (const std::string &source : job.sources) {
        std::string target = JoinOnSide(job.destinationFolder, LastPathName(source), onComputer);
        if (SameItem(target, source, foldCase))
            return job.mode == kModeMove ? Refusal::SameCutPath : Refusal::SameCopyPath;
        if (IsPathAtOrBelow(job.destinationFolder, source, foldCase))
            return Refusal::IntoItself;
    }
    return Refusal::None;
}

} // namespace app
