#include "backup_store.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "backup/restore.h"
#include "backup/vault_copy.h"
#include "backup/vault_folder.h"
#include "main_poster.h"
#include "platform/os/host.h"
#include "string_keys.h"
#include "xx_tool.h"

namespace mac {

namespace {

std::string Tr(const char *key) {
    return XXTool::shareTool().acquireLocallizedStringFromKey(key);
}

CopyOutcome Failure(std::string text) {
    CopyOutcome out;
    out.errorText = std::move(text);
    return out;
}

CopyOutcome Success(std::string text = {}) {
    CopyOutcome out;
    out.success = true;
    out.successText = std::move(text);
    return out;
}

// The copy's reports in the (total, done) order of this program's blocks.
class BlockProgress : public backup::CopyProgress {
  public:
    explicit BlockProgress(const CopyProgressBlock &block) : block_(block) {}
    void Bytes(uint64_t done, uint64_t total) override {
        if (block_)
            block_(total, done);
    }

  private:
    const CopyProgressBlock &block_;
};

// Whether path is a real folder (lstat: a link is not one).
bool IsRealFolder(const std::string &path) {
    struct stat st;
    return os_host.lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Deletes the oldest backups beyond keep, never made (the one just made).
void Prune(const std::string &root, int keep, const std::string &made) {
    std::vector<BackupFolder> all = ListBackupFolders(root);
    std::erase_if(all, [&](const BackupFolder &f) { return f.path == made; });
    size_t others = static_cast<size_t>(std::max(keep, 1) - 1); // made counts as one
    for (size_t i = 0; i + others < all.size(); ++i)
        if (backup::RemoveLeftover(all[i].path) < 0)
            g_log(kLogDomain, G_LOG_LEVEL_WARNING, "an old backup could not be deleted: %s (%s)",
                  all[i].path.c_str(), g_strerror(errno));
}

std::string LocalText(std::time_t when, const char *format) {
    struct tm tm;
    char text[64];
    if (!localtime_r(&when, &tm) || strftime(text, sizeof text, format, &tm) == 0)
        return {};
    return text;
}

} // namespace

std::string BackupRootFor(int location, const backup::SpecialFolders &folders) {
    const std::string &base = location == 1 ? folders.appData : folders.documents;
    return backup::JoinFolder(backup::JoinFolder(base, kBackupProgramFolder), "Backup");
}

std::vector<BackupFolder> ListBackupFolders(const std::string &root) {
    std::vector<std::string> names;
    std::vector<BackupFolder> out;
    if (os_host.list_dir(root.c_str(), &names) < 0)
        return out;
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::optional<std::time_t> when = XXTool::shareTool().stringToDate(name);
        std::string path = backup::JoinFolder(root, name);
        if (!when || !IsRealFolder(path))
            continue;
        BackupFolder f;
        f.name = name;
        f.path = path;
        f.created = *when;
        f.size = static_cast<uint64_t>(XXTool::folderSizeAtPath(path));
        out.push_back(std::move(f));
    }
    return out;
}

std::string AgeText(std::time_t created, std::time_t now) {
    struct tm then, today;
    if (created <= 0 || !localtime_r(&created, &then) || !localtime_r(&now, &today))
        return {};
    const std::string hm = LocalText(created, "%H:%M");
    bool sameMonth = then.tm_year == today.tm_year && then.tm_mon == today.tm_mon;
    if (sameMonth && then.tm_mday == today.tm_mday)
        return Tr(keys::kToday) + " " + hm;
    // The day before within the same month only: the 31st is not
    // "yesterday" on the 1st.
    if (sameMonth && then.tm_mday == today.tm_mday - 1)
        return Tr(keys::kYesterday) + " " + hm;
    if (then.tm_year == today.tm_year)
        return LocalText(created, "%m-%d %H:%M");
    return LocalText(created, "%Y-%m-%d %H:%M");
}

BackupRecord MakeBackupRecord(const BackupFolder &folder, std::time_t now) {
    return {Tr(keys::kVaultName), AgeText(folder.created, now),
            XXTool::formattedFileSize(folder.size),
            XXTool::shareTool().formattedDate(folder.created), folder.path};
}

CopyOutcome BackUpVaultFolder(const std::string &vaultFolder, const std::string &root,
                              const std::string &date, const PruneRule &prune,
                              const CopyProgressBlock &progress, const std::atomic<bool> *cancel) {
    // 1. The vault, and the root.
    if (!IsRealFolder(vaultFolder))
        return Failure(Tr(keys::kBackupNoVault));
    if (!XXTool::shareTool().stringToDate(date) || g_mkdir_with_parents(root.c_str(), 0700) < 0)
        return Failure(Tr(keys::kBackupFailed));
    const std::string target = backup::JoinFolder(root, date);
    struct stat st;
    if (os_host.lstat(target.c_str(), &st) == 0)
        return Failure(Tr(keys::kBackupExists));

    // 2. The copy, beside the backups under a name that is not one.
    const std::string incomplete = target + ".incomplete";
    backup::RemoveLeftover(incomplete); // a cut-off backup's
    BlockProgress reports(progress);
    backup::CopyResult copied = backup::CopyVaultFolder(vaultFolder, incomplete, reports, cancel,
                                                        backup::EmptyFolders::Left);
    if (copied == backup::CopyResult::Cancelled)
        return Success(Tr(keys::kCopyCancelled));
    if (copied == backup::CopyResult::Failed) {
        g_log(kLogDomain, G_LOG_LEVEL_WARNING, "backup: the copy failed: %s", g_strerror(errno));
        return Failure(Tr(keys::kBackupFailed));
    }

    // 3. Into place, never over another backup.
    if (os_host.rename_noreplace(incomplete.c_str(), target.c_str()) < 0) {
        int err = errno;
        backup::RemoveLeftover(incomplete);
        return Failure(Tr(err == EEXIST ? keys::kBackupExists : keys::kBackupFailed));
    }
    backup::FlushFolder(root);

    // 4. Pruning, now that the new backup is complete.
    if (prune.on)
        Prune(root, prune.keep, target);
    return Success();
}

CopyOutcome RestoreVaultFromFolder(const std::string &backupFolder, const std::string &drive,
                                   const std::function<void()> &releaseCore,
                                   const CopyProgressBlock &progress,
                                   const std::atomic<bool> *cancel, bool *released) {
    if (released)
        *released = false;
    // A folder that is no vault is refused before anything is copied; the
    // staged copy is looked at again, since the folder could change meanwhile.
    if (!IsRealFolder(backupFolder) || !backup::HoldsRootIndex(backupFolder))
        return Failure(Tr(keys::kRestoreNoIndex));
    bool noIndex = false;
    backup::CopyCheck holdsIndex = [&noIndex](const std::string &, const std::string &copy) {
        if (backup::HoldsRootIndex(copy))
            return 0;
        noIndex = true;
        errno = ENOENT;
        return -1;
    };
    std::function<void()> release = [&] {
        if (released)
            *released = true;
        if (releaseCore)
            releaseCore();
    };
    BlockProgress reports(progress);
    backup::FolderOutcome out =
        backup::RestoreVault(backupFolder, drive, release, reports, cancel, holdsIndex);
    for (const std::string &kept : out.leftovers)
        g_log(kLogDomain, G_LOG_LEVEL_WARNING, "not deleted after the restore: %s", kept.c_str());
    switch (out.kind) {
    case backup::FolderOutcome::Done:
    case backup::FolderOutcome::Nothing:
        return Success();
    case backup::FolderOutcome::Cancelled:
        return Failure(Tr(keys::kRestoreCancelled));
    case backup::FolderOutcome::Failed:
        break;
    }
    g_log(kLogDomain, G_LOG_LEVEL_WARNING, "restore failed: %s", g_strerror(out.error));
    return Failure(Tr(noIndex ? keys::kRestoreNoIndex : keys::kRestoreFailed));
}

std::optional<std::string> BackupTimeLeft::report(uint64_t total, uint64_t done, double now) {
    XXTool &tool = XXTool::shareTool();
    ++calls_;
    if (calls_ == 1)
        tool.transmitStartTime(now);
    if (calls_ < kFirstReport || (calls_ - kFirstReport) % kEvery != 0)
        return std::nullopt;
    tool.transmitEndTime(now, done);
    return Tr(keys::kTimeLeft) + " " + tool.timeNeedFromSize(done > total ? 0 : total - done);
}

double CopyFraction(uint64_t total, uint64_t done) {
    if (total == 0)
        return 1.0;
    return std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
}

std::string RestorePercentText(uint64_t total, uint64_t done) {
    if (total == 0)
        return "0%";
    char text[32];
    snprintf(text, sizeof text, "%.1f%%", CopyFraction(total, done) * 100.0);
    return text;
}

} // namespace mac
