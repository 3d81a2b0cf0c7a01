// The program's settings in the vault's configuration file and the rules
// that read them: the language, the number of backups kept, where backups
// go and whether old ones are replaced.
#ifndef WIN_APP_SETTINGS_H
#define WIN_APP_SETTINGS_H

#include <string>

#include "backup/backup_slots.h"

namespace winapp {

constexpr const char *kKeyLanguage = "language.type";

constexpr int kLanguageEnglish = 1033;
constexpr int kLanguageChinese = 2052;

// The storage of the settings: the vault's configuration through the
// session, or a map in tests.
class SettingsStore : public backup::SettingsReader {
  public:
    virtual int Set(const std::string &key, const std::string &value) = 0;
};
SettingsStore &VaultSettings();

// Written when the login page is set up: "back.number" = "5" when absent.
void EnsureBackNumber(SettingsStore &store);

// The language of a first run (no vault, nothing stored): Chinese stays
// Chinese, anything else becomes English.
int FirstRunLanguage(int current);
// The language of the login page: the stored one, or, when none is
// stored, the current one, which is then stored.
int StartupLanguage(SettingsStore &store, int current);
// The language chosen in the login page's list (0 English, 1 Chinese):
// stored and returned when it differs from current; current otherwise
// (nothing written). Any other entry changes nothing.
int ChooseLanguage(SettingsStore &store, int entry, int current);
const char *LanguageValue(int language);

// The backup-location window's model.
struct BackupLocationModel {
    int location = 0; // 0 documents, 1 application data
    int count = 5;    // 1..99
    bool retention = false;

    // Reads the keys, writing the defaults of absent ones ("5", "no").
    void Load(SettingsStore &store);
    void Up() { count = count < 99 ? count + 1 : 99; }
    void Down() { count = count > 1 ? count - 1 : 1; }
    // The box is written at once when it changes.
    void SetRetention(SettingsStore &store, bool on);
    // Confirm: location and count.
    void Save(SettingsStore &store) const;
};

} // namespace winapp

#endif
