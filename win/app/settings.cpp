/*
 * Reads and writes the language and backup settings as text under string keys. The rules take a
 * SettingsStore, and VaultSettings supplies the one that passes through to the session's
 * configuration. Most readers store a default when a key is absent, so the next read finds it.
 */
#include "settings.h"

#include <cstdlib>

#include "app/paths.h"
#include "app/session.h"

using namespace app;
using namespace backup;

namespace winapp {

namespace {

class VaultConfigStore : public SettingsStore {
  public:
    bool Get(const std::string &key, std::string *value) override {
        return ConfigLookup(key, value);
    }
    int Set(const std::string &key, const std::string &value) override {
        return ConfigSet(key, value);
    }
};

} // namespace

SettingsStore &VaultSettings() {
    static VaultConfigStore store;
    return store;
}

// Only absence counts: a stored value, even one out of range, is left for Load to clamp.
void EnsureBackNumber(SettingsStore &store) {
    std::string v;
    if (!store.Get(kKeyBackNumber, &v))
        store.Set(kKeyBackNumber, "5");
}

int FirstRunLanguage(int current) {
    return current == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
}

// StartupLanguage compares against "chinese", so the two spellings must stay the same.
const char *LanguageValue(int language) {
    return language == kLanguageChinese ? "chinese" : "english";
}

int StartupLanguage(SettingsStore &store, int current) {
    std::string v;
    // Any stored text other than "chinese" reads as English.
    if (store.Get(kKeyLanguage, &v))
        return v == "chinese" ? kLanguageChinese : kLanguageEnglish;
    int language = FirstRunLanguage(current);
    store.Set(kKeyLanguage, LanguageValue(language));
    return language;
}

int ChooseLanguage(SettingsStore &store, int entry, int current) {
    if (entry != 0 && entry != 1)
        return current;
    int language = entry == 1 ? kLanguageChinese : kLanguageEnglish;
    if (language != current)
        store.Set(kKeyLanguage, LanguageValue(language));
    return language;
}

void BackupLocationModel::Load(SettingsStore &store) {
    std::string v;
    location = LocationIsAppData(store) ? 1 : 0;
    if (store.Get(kKeyBackNumber, &v)) {
        // The window shows 1..99; a stored value outside it (or no number)
        // is shown as the nearest bound rather than as garbage.
        long n = strtol(v.c_str(), nullptr, 10);
        // strtol gives 0 for text without a number, so "abc" becomes 1 and "250" becomes 99.
        // Clamping comes before the cast, so a huge value cannot overflow int. The stored text
        // stays as it was until Save.
        count = n < 1 ? 1 : n > 99 ? 99 : static_cast<int>(n);
    } else {
        count = 5;
        store.Set(kKeyBackNumber, "5");
    }
    if (store.Get(kKeyAutoBackup, &v)) {
        retention = v == "yes";
    } else {
        retention = false;
        store.Set(kKeyAutoBackup, "no");
    }
}

void BackupLocationModel::SetRetention(SettingsStore &store, bool on) {
    retention = on;
    store.Set(kKeyAutoBackup, on ? "yes" : "no");
}

// Retention is not written here because SetRetention has already stored it.
void BackupLocationModel::Save(SettingsStore &store) const {
    store.Set(kKeyBackupLocation, location == 1 ? "appData" : "document");
    store.Set(kKeyBackNumber, std::to_string(count));
}

} // namespace winapp
