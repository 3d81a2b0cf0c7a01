// The four backup settings of this program, kept in the vault's
// configuration file (so they travel with the drive, and a restore brings
// back the backup's own), under the keys the first program shares:
//
// | key               | written                  | read                              | missing or
// empty |
// |-------------------|--------------------------|-----------------------------------|------------------|
// | "backup.location" | "document" 0, "appData" 1| "appData" (any case) 1, else 0    | 0 documents
// | | "auto.backup"     | "yes", "no"              | "yes" on, any other text off      | on | |
// "back.number"     | the decimal number       | a whole number >= 1, else 5       | 5 | |
// "fix.location"    | "diskArea" 0, "appArea" 1| "diskArea" 0, any other text 1    | 0 |
//
// The location is read by the rule the first program and the tool use
// (backup::LocationIsAppData), so every program puts backups in the same
// base folder and an unknown value means documents. A location other than 0
// or 1 writes the empty text. Each setter writes its key, reads it back and
// is true exactly when the value read is the one written; fs_config_set
// keeps every other line of the file (the hint, the language, keys this
// program does not know).
#ifndef MAC_CORE_BACKUP_SETTINGS_H
#define MAC_CORE_BACKUP_SETTINGS_H

#include <string>

#include "backup/backup_slots.h"

namespace mac {

inline constexpr const char *kKeyFixLocation = "fix.location"; // the install location
inline constexpr int kLocationDocuments = 0;
inline constexpr int kLocationAppData = 1;
inline constexpr int kFixDiskArea = 0;
inline constexpr int kFixAppArea = 1;
inline constexpr int kDefaultBackupNumber = 5;
inline constexpr int kFewestBackupsOffered = 3; // the dialog's down button stops here

// The settings' storage: the vault's configuration (VaultConfigSettings,
// through the session; the vault must be open) or a map in tests.
class BackupSettingsStore : public backup::SettingsReader {
  public:
    // fs_config_set's result: 0 done.
    virtual int Set(const std::string &key, const std::string &value) = 0;
};
BackupSettingsStore &VaultConfigSettings();

int acquireCurrentLocationSetting(backup::SettingsReader &store);
bool isTurnOnAutoBackUp(backup::SettingsReader &store);
int maxBackupFileNumber(backup::SettingsReader &store);
int acquireCurrentFixAppLocationSetting(backup::SettingsReader &store);

bool setCurrentBackupLocation(BackupSettingsStore &store, int location);
bool setBackupSetting(BackupSettingsStore &store, bool on);
// false without writing for an empty text.
bool setMaxBackupFileNum(BackupSettingsStore &store, const std::string &number);
bool setCurrentFixAppLocation(BackupSettingsStore &store, int location);

struct BackupSettings {
    int location = kLocationDocuments;
    bool autoBackup = true;
    int number = kDefaultBackupNumber;
    int fixLocation = kFixDiskArea;
};
BackupSettings ReadBackupSettings(backup::SettingsReader &store);

// What writing the four settings gave, each setter's answer.
struct BackupSettingsWritten {
    bool location = false, autoBackup = false, number = false, fixLocation = false;
    bool all() const { return location && autoBackup && number && fixLocation; }
};
BackupSettingsWritten WriteBackupSettings(BackupSettingsStore &store,
                                          const BackupSettings &settings);

// The settings dialog without widgets: the stored values, the number's
// buttons, and the install location, which offers one choice only.
class LocationSettingModel {
  public:
    explicit LocationSettingModel(const BackupSettings &stored) : settings_(stored) {
        settings_.fixLocation = kFixDiskArea;
    }
    const BackupSettings &settings() const { return settings_; }
    void setLocation(int location) { settings_.location = location; }
    void setAutoBackup(bool on) { settings_.autoBackup = on; }
    void up() { ++settings_.number; }
    // Never below kFewestBackupsOffered (a smaller stored number stays).
    void down() {
        if (settings_.number > kFewestBackupsOffered)
            --settings_.number;
    }

  private:
    BackupSettings settings_;
};

} // namespace mac

#endif
