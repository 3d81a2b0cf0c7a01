#include "backup_settings.h"

#include "app/session.h"

namespace mac {

namespace {

class VaultConfigStore : public BackupSettingsStore {
  public:
    bool Get(const std::string &key, std::string *value) override {
        return app::ConfigLookup(key, value);
    }
    int Set(const std::string &key, const std::string &value) override {
        return app::ConfigSet(key, value);
    }
};

// The key's value; empty when it is missing.
std::string Value(backup::SettingsReader &store, const char *key) {
    std::string v;
    if (!store.Get(key, &v))
        v.clear();
    return v;
}

bool WriteAndReadBack(BackupSettingsStore &store, const char *key, const std::string &value) {
    if (store.Set(key, value) != 0)
        return false;
    std::string back;
    return store.Get(key, &back) && back == value;
}

} // namespace

BackupSettingsStore &VaultConfigSettings() {
    static VaultConfigStore store;
    return store;
}

int acquireCurrentLocationSetting(backup::SettingsReader &store) {
    return backup::LocationIsAppData(store) ? kLocationAppData : kLocationDocuments;
}

bool isTurnOnAutoBackUp(backup::SettingsReader &store) {
    std::string v = Value(store, backup::kKeyAutoBackup);
    return v.empty() || v == "yes";
}

int maxBackupFileNumber(backup::SettingsReader &store) {
    int n = backup::ParseCount(Value(store, backup::kKeyBackNumber));
    return n >= 1 ? n : kDefaultBackupNumber;
}

int acquireCurrentFixAppLocationSetting(backup::SettingsReader &store) {
    std::string v = Value(store, kKeyFixLocation);
    return v.empty() || v == "diskArea" ? kFixDiskArea : kFixAppArea;
}

bool setCurrentBackupLocation(BackupSettingsStore &store, int location) {
    const char *value = location == kLocationDocuments ? "document"
                        : location == kLocationAppData ? "appData"
                                                       : "";
    return WriteAndReadBack(store, backup::kKeyBackupLocation, value);
}

bool setBackupSetting(BackupSettingsStore &store, bool on) {
    return WriteAndReadBack(store, backup::kKeyAutoBackup, on ? "yes" : "no");
}

bool setMaxBackupFileNum(BackupSettingsStore &store, const std::string &number) {
    return !number.empty() && WriteAndReadBack(store, backup::kKeyBackNumber, number);
}

bool setCurrentFixAppLocation(BackupSettingsStore &store, int location) {
    const char *value = location == kFixDiskArea  ? "diskArea"
                        : location == kFixAppArea ? "appArea"
                                                  : "";
    return WriteAndReadBack(store, kKeyFixLocation, value);
}

BackupSettings ReadBackupSettings(backup::SettingsReader &store) {
    return {acquireCurrentLocationSetting(store), isTurnOnAutoBackUp(store),
            maxBackupFileNumber(store), acquireCurrentFixAppLocationSetting(store)};
}

BackupSettingsWritten WriteBackupSettings(BackupSettingsStore &store,
                                          const BackupSettings &settings) {
    BackupSettingsWritten w;
    w.location = setCurrentBackupLocation(store, settings.location);
    w.autoBackup = setBackupSetting(store, settings.autoBackup);
    w.number = setMaxBackupFileNum(store, std::to_string(settings.number));
    w.fixLocation = setCurrentFixAppLocation(store, settings.fixLocation);
    return w;
}

} // namespace mac
