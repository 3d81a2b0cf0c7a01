// The keys of the program's string tables that this library uses itself,
// named once. The tables (strings/en.strings, strings/zh-Hans.strings) hold
// these and the windows' keys; a key missing from a table shows as itself.
#ifndef MAC_CORE_STRING_KEYS_H
#define MAC_CORE_STRING_KEYS_H

namespace mac::keys {

// Result tips of the account calls and the name check.
inline constexpr const char *kNameRefused = "String_98";    // a name fails the name check
inline constexpr const char *kRenameFailed = "String_97";   // the vault refused a rename
inline constexpr const char *kRemoveFailed = "String_93";   // an entry could not be removed
inline constexpr const char *kUnknownError = "String_102";  // the tips of anything not listed
inline constexpr const char *kNoDrivePath = "String_103";   // open without a drive path
inline constexpr const char *kNotOpened = "String_104";     // the vault is not opened
inline constexpr const char *kEmptyPassword = "String_105"; // an empty password
inline constexpr const char *kNotLoggedIn = "String_106";   // a folder made before login
inline constexpr const char *kEmptyName = "String_107";     // a folder without a name
inline constexpr const char *kWrongPassword = "String_142"; // the login refused
inline constexpr const char *kOldPasswordWrong = "String_156";
inline constexpr const char *kAlreadyInFolder = "String_176"; // entries already in the target
// Backup and restore.
inline constexpr const char *kVaultName = "String_55";               // a backup's name in the list
inline constexpr const char *kTimeLeft = "String_62";                // "Time left:" of a copy
inline constexpr const char *kCopyCancelled = "String_65";           // a backup stopped on request
inline constexpr const char *kBackupExists = "String_66";            // the backup's name is taken
inline constexpr const char *kBackupFailed = "String_81";            // the copy could not be made
inline constexpr const char *kToday = "String_152";                  // an age of today
inline constexpr const char *kYesterday = "String_153";              // an age of yesterday
inline constexpr const char *kRestoreNoIndex = "RestoreNoIndex";     // the folder holds no vault
inline constexpr const char *kRestoreFailed = "String_124";          // ... the vault is unchanged
inline constexpr const char *kRestoreCancelled = "RestoreCancelled"; // the same after a cancel
// Labels of the usage text.
inline constexpr const char *kUsedLabel = "String_149";
inline constexpr const char *kFreeLabel = "String_150";

// Keys this program adds.
inline constexpr const char *kVaultInUse = "VaultInUse";     // another program holds the vault
inline constexpr const char *kVaultDamaged = "VaultDamaged"; // no password opens the root index
inline constexpr const char *kUsageNoVault = "DiskUsageNoVault";
inline constexpr const char *kVaultCannotOpen = "VaultCannotOpen"; // %s: the core's code
// Texts that stay as they are in every language: each table holds the same.
inline constexpr const char *kJobNotLoggedIn = "JobNotLoggedIn";
inline constexpr const char *kJobNothingSelected = "JobNothingSelected";
inline constexpr const char *kJobNoTargetFolder = "JobNoTargetFolder";
inline constexpr const char *kJobFolderExists = "JobFolderExists";
inline constexpr const char *kJobFileExists = "JobFileExists";
inline constexpr const char *kJobFolderFailed = "JobFolderFailed";
inline constexpr const char *kJobFileFailed = "JobFileFailed";
inline constexpr const char *kJobFolderIntoItself = "JobFolderIntoItself";
inline constexpr const char *kBackupNoVault = "BackupNoVault"; // no vault folder to back up

// Every key above, for the tables' test.
inline constexpr const char *kUsedByCore[] = {
    kNameRefused,       kRenameFailed,        kRemoveFailed,     kUnknownError,
    kNoDrivePath,       kNotOpened,           kEmptyPassword,    kNotLoggedIn,
    kEmptyName,         kWrongPassword,       kOldPasswordWrong, kAlreadyInFolder,
    kUsedLabel,         kFreeLabel,           kVaultInUse,       kVaultDamaged,
    kUsageNoVault,      kVaultCannotOpen,     kJobNotLoggedIn,   kJobNothingSelected,
    kJobNoTargetFolder, kJobFolderExists,     kJobFileExists,    kJobFolderFailed,
    kJobFileFailed,     kJobFolderIntoItself, kVaultName,        kTimeLeft,
    kCopyCancelled,     kBackupExists,        kBackupFailed,     kToday,
    kYesterday,         kRestoreNoIndex,      kBackupNoVault,    kRestoreFailed,
    kRestoreCancelled,
};

} // namespace mac::keys

#endif
