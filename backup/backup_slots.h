// Where backups live on the computer and which slot the next one takes.
//
// Layout: a base folder, "CorvaneVaultline" in the user's documents folder
// (or in the application-data folder when "backup.location" says
// "appData"), holding numbered slots "Backup_0", "Backup_1", ...; each slot
// holds one copy of the vault folder. Only real folders named "Backup_"
// and a number written without leading zeros are slots: anything else in
// the base folder (a link, a file, "Backup_x", an unfinished copy) is not a
// backup, is never listed and never replaced.
//
// Retention ("auto.backup" = "yes") keeps at most "back.number" slots,
// numbered below it: when all are there the oldest is replaced. Without
// retention every backup takes the lowest free number. With retention on,
// a "back.number" that is not a whole number of at least 1 means no backup
// at all, rather than a guess that could replace a good one.
//
// The desktop program and the vaultline tool both plan their backups here,
// so a backup made by one is listed and restored by the other.
#ifndef BACKUP_BACKUP_SLOTS_H
#define BACKUP_BACKUP_SLOTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace backup {

// The settings in the vault's configuration file that backups read.
constexpr const char *kKeyBackupLocation = "backup.location"; // "appData", else documents
constexpr const char *kKeyAutoBackup = "auto.backup";         // "yes": retention on
constexpr const char *kKeyBackNumber = "back.number";         // slots kept with retention

constexpr const char *kBackupBaseName = "CorvaneVaultline";

// Where the settings are read from: the vault's configuration (through
// whichever session the caller holds), or a map in tests.
class SettingsReader {
  public:
    virtual ~SettingsReader() = default;
    // false when the key is not set.
    virtual bool Get(const std::string &key, std::string *value) = 0;
};

// The user's folders a backup location names.
struct SpecialFolders {
    std::string documents;
    std::string appData;
};
// This user's folders, as the desktop names them.
SpecialFolders UserSpecialFolders();
// Only "appData" (in any letter case) picks the application-data folder;
// any other value, a folder path written by hand included, means the
// documents folder.
bool LocationIsAppData(SettingsReader &store);
std::string BackupBaseFolder(SettingsReader &store, const SpecialFolders &folders);

struct BackupRetention {
    bool on = false;
    int limit = 0; // with on: the number of slots kept; 0 when the count is unusable
};
BackupRetention ReadRetention(SettingsReader &store);

// The "Backup Data" decision: true when a backup is to be made.
bool ShouldBackUp(SettingsReader &store);

// "123" -> 123; -1 for anything but decimal digits (an empty text, a sign,
// spaces, a value beyond int).
int ParseCount(std::string_view text);

// "Backup_<n>" -> n; -1 for any other name ("Backup_01", "Backup_1.old").
int ParseSlotName(std::string_view name);
std::string SlotName(int number);

// The file beside the vault folder in a slot that marks a copy of a vault
// found damaged when it was backed up (kept on request).
constexpr const char *kDamagedMarkName = "DAMAGED.txt";
constexpr const char *kDamagedMarkText =
    "This backup is a copy of a vault that was found damaged when it was made.\n";

struct BackupSlot {
    int number = 0;
    std::string path;
    int64_t created = 0;  // seconds since 1970
    bool damaged = false; // marked as a copy of a damaged vault
};
// The slots in base, by number; empty when base cannot be listed. A slot's
// age is its folder's modification time: it is set when the copy's folder
// is made inside it and nothing changes it afterwards, and unlike a
// creation time it survives the slot being copied elsewhere and back.
std::vector<BackupSlot> ListBackupSlots(const std::string &base);

struct SlotChoice {
    int number = -1;       // -1: no backup
    bool replaces = false; // the slot exists and is replaced once the new copy is complete
};
SlotChoice ChooseBackupSlot(const std::vector<BackupSlot> &slots, const BackupRetention &retention);

// The copy of the vault folder that a slot holds.
std::string BackupCopyIn(const std::string &slot);

} // namespace backup

#endif
