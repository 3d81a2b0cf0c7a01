// This program's backups on the computer: one folder per backup, named
// with the local date and time it began ("yyyy-MM-dd HH:mm:ss"), directly
// in the backup root "<base>/CorvaneUSBENC/Backup", holding the contents
// of the drive's vault folder; base is the documents or the
// application-data folder (backup_settings.h). The copy, the restore's
// staging and swap, and the folder names of the first program's layout
// are backup/'s; only this dated layout is this program's own.
//
// Backup, in steps:
// 1. The vault folder must exist; the backup root is made when missing.
// 2. The vault is copied into "<date>.incomplete" (never listed: not a
//    date), folders without files left out. A failure or a cancel removes
//    that copy.
// 3. The copy is renamed into "<date>" without replacing anything: a name
//    already taken (two backups in one second) fails with String_66 and the
//    copy goes.
// 4. Only after that success, with automatic pruning on, the oldest
//    backups beyond the number kept are deleted, never the one just made.
//
// Only real folders whose whole name is a date count as backups: a link
// so named, a file, "<date>.incomplete" or any other name is never listed,
// counted or deleted. Name order is time order.
#ifndef MAC_CORE_BACKUP_STORE_H
#define MAC_CORE_BACKUP_STORE_H

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_slots.h"

namespace mac {

inline constexpr const char *kBackupProgramFolder = "CorvaneUSBENC";

// "<documents or appData>/CorvaneUSBENC/Backup" for location 0 or 1.
std::string BackupRootFor(int location, const backup::SpecialFolders &folders);

// A backup in the root: its folder, its time (from its name) and the size
// of the files in it (links not followed).
struct BackupFolder {
    std::string name;
    std::string path;
    std::time_t created = 0;
    uint64_t size = 0;
};
// The backups in root, by name (oldest first); empty when root cannot be
// listed.
std::vector<BackupFolder> ListBackupFolders(const std::string &root);

// One row of the restore list.
struct BackupRecord {
    std::string name; // String_55, the same for every row
    std::string age;  // AgeText
    std::string size; // formattedFileSize
    std::string date; // "yyyy-MM-dd HH:mm:ss"
    std::string path; // the backup's folder
};
BackupRecord MakeBackupRecord(const BackupFolder &folder, std::time_t now);

// The age column, in local time: "<String_152> HH:mm" today; "<String_153>
// HH:mm" in the same year and month on the day of the month before
// today's; "MM-dd HH:mm" for other times of this year; "yyyy-MM-dd HH:mm"
// for other years; "" for a time not after 1970-01-01 00:00 UTC.
std::string AgeText(std::time_t created, std::time_t now);

// Bytes copied of the total, as the copy goes (total first).
using CopyProgressBlock = std::function<void(uint64_t total, uint64_t done)>;

// How a backup or restore ended: success, or the text to show.
struct CopyOutcome {
    bool success = false;
    std::string errorText;   // a failure's
    std::string successText; // String_65 after a cancelled backup, else ""
};

struct PruneRule {
    bool on = true;
    int keep = 5; // >= 1
};

// The backup steps above. date is the new backup's name; a date text that
// is not one ("2027-13-01 ...") is refused like a failed copy.
CopyOutcome BackUpVaultFolder(const std::string &vaultFolder, const std::string &root,
                              const std::string &date, const PruneRule &prune,
                              const CopyProgressBlock &progress, const std::atomic<bool> *cancel);

// Restores the backup folder backupFolder into drive's vault folder through
// backup::RestoreVault: the copy goes to a staging folder on the drive and
// must hold the vault's root index before anything is replaced; then the
// vault is locked, set aside, the copy renamed into place, and the old one
// deleted last. releaseCore lets the program's core go of the vault just
// before the swap; it is not called when the restore ends before. A
// failure or a cancel leaves the vault as it was, and says so.
CopyOutcome RestoreVaultFromFolder(const std::string &backupFolder, const std::string &drive,
                                   const std::function<void()> &releaseCore,
                                   const CopyProgressBlock &progress,
                                   const std::atomic<bool> *cancel, bool *released = nullptr);

// The backup dialog's subtitle as the reports come: the first stores the
// start time; the 20th and every 19th after it give "<String_62> <time
// left>" from the average speed since the start.
class BackupTimeLeft {
  public:
    static constexpr uint64_t kFirstReport = 20; // the first report that shows a time
    static constexpr uint64_t kEvery = 19;       // and then every so many reports
    std::optional<std::string> report(uint64_t total, uint64_t done, double now);

  private:
    uint64_t calls_ = 0;
    double start_ = 0;
};

// The bar's fill: done/total capped at 1, full when the total is 0.
double CopyFraction(uint64_t total, uint64_t done);
// The restore page's percentage: "%.1f%%" of done/total capped at 100;
// "0%" while the total is 0.
std::string RestorePercentText(uint64_t total, uint64_t done);

} // namespace mac

#endif
