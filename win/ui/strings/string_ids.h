// The ids of the string tables beside this file (strings.1033.txt,
// strings.2052.txt) that the windows show, each named once with what it
// says. The numbers are the tables' and stay as they are; a window asks for
// a text by its name here, never by its number.
#pragma once

namespace vui::strings {

// ---- Host dialog, start-up -----------------------------------------------
constexpr int kAlreadyRunning = 701; // A second copy of the program was started

// ---- Messages ------------------------------------------------------------
constexpr int kStartFailed = 801;       // The program cannot start and closes
constexpr int kLoginFailed = 803;       // Login failed, %s the reason
constexpr int kDiskFull = 804;          // The destination is full: the job stops
constexpr int kTransferFailed = 805;    // A file could not be transferred
constexpr int kFileInUse = 806;         // The file is open in another program
constexpr int kJobRunning = 807;        // Another job runs: wait for its end
constexpr int kFormatWarning = 810;     // Format erases the whole vault: the question before it
constexpr int kFormatButton = 811;      // The button that confirms a format
constexpr int kFormatDone = 812;        // The format is done and the program closes
constexpr int kSelectedCount = 813;     // The select-file window's count of selected items, %d
constexpr int kDeleteQuestion = 814;    // Delete the selected items?
constexpr int kSelectFileTitle = 815;   // The select-file window's title
constexpr int kNothingToDelete = 817;   // Delete with nothing selected
constexpr int kOperationFailed = 819;   // An operation failed
constexpr int kVaultInUseAtStart = 820; // The vault is in use by another program at start
constexpr int kVaultDamaged = 821;      // The vault's root index is damaged: restore a backup
constexpr int kRestorePutBack = 822;    // A restore cut off earlier: the vault was put back
constexpr int kFormatFinished = 823;    // A format cut off earlier has now been finished
constexpr int kVaultInUseAtLogin = 825; // The vault is in use by another program at login

// ---- Every window --------------------------------------------------------
constexpr int kProductName = 901;  // The product's name: every message's and window's title
constexpr int kConfirm = 902;      // The messages' confirm button
constexpr int kCancel = 903;       // The messages' cancel button
constexpr int kDriveRemoved = 905; // The drive went away: the program closes

// ---- Main window: menu bar and menu items --------------------------------
constexpr int kMenuFile = 1100;  // The File menu's button
constexpr int kLock = 1104;      // The Lock item and the lock button
constexpr int kQuit = 1105;      // The Quit item (the format question's cancel too)
constexpr int kMenuEdit = 1200;  // The Edit menu's button
constexpr int kMenuView = 1300;  // The View menu's button
constexpr int kMenuTools = 1400; // The Tools menu's button
constexpr int kMenuHelp = 1500;  // The Help menu's button

// ---- Main window: login page ---------------------------------------------
constexpr int kLoginButton = 2001;         // The login button
constexpr int kForgotPassword = 2002;      // The button that shows the password hint
constexpr int kCopyright = 2003;           // The copyright line (login page, about window)
constexpr int kPasswordTip = 2004;         // The password field's tooltip
constexpr int kPasswordPlaceholder = 2005; // The password field's placeholder
constexpr int kNoPasswordHint = 2006;      // Shown for a vault without a password hint
constexpr int kLanguageEnglish = 2011;     // The language entry for English, in English
constexpr int kLanguageChinese = 2012;     // The language entry for Chinese, in Chinese

// ---- Main window: operate page -------------------------------------------
constexpr int kVaultPaneTitle = 3001;    // The vault pane's title
constexpr int kSearchPlaceholder = 3002; // The search field's placeholder
constexpr int kToolbarBack = 3003;       // The toolbar's Back button
constexpr int kToolbarNext = 3004;       // The toolbar's Forward button
constexpr int kToolbarHome = 3005;       // The toolbar's Home button
constexpr int kToolbarAddFile = 3006;    // The toolbar's Add File button
constexpr int kToolbarNewFolder = 3007;  // The toolbar's New Folder button
constexpr int kToolbarCopy = 3008;       // The toolbar's Copy button
constexpr int kToolbarCut = 3009;        // The toolbar's Cut button
constexpr int kToolbarPaste = 3010;      // The toolbar's Paste button
constexpr int kComputerPaneTitle = 3011; // The computer pane's title
constexpr int kDrive = 3015;             // A drive's name in the status line and the file lists
constexpr int kProtectionMode = 3016;    // The status line's cipher, %s its name
constexpr int kSpaceUsed = 3017;         // The status line's used share, %.2f percent
constexpr int kSpaceFree = 3018;         // The status line's free space, %s the size
constexpr int kInFolder = 3019;          // A search result's folder, %s the folder

// ---- Restore wizard ------------------------------------------------------
constexpr int kRecoverTitle = 3100;         // The wizard's title
constexpr int kRecoverPage1Title = 3101;    // The first page's title
constexpr int kRecoverPage1Text = 3102;     // What the wizard does
constexpr int kRecoverPage1Next = 3103;     // The first page's Next
constexpr int kRecoverPage1Cancel = 3104;   // The first page's Cancel
constexpr int kRecoverSourcePrompt = 3105;  // The restore source list's prompt
constexpr int kRecoverSourceDrive = 3106;   // The restore source: the drive
constexpr int kRecoverPage2Text = 3201;     // Choose a backup
constexpr int kRecoverPage2Back = 3202;     // The second page's Back
constexpr int kRecoverPage2Next = 3203;     // The second page's Next
constexpr int kRecoverPage2Cancel = 3204;   // The second page's Cancel
constexpr int kBackupColumnName = 3205;     // The backups list's Name column
constexpr int kBackupColumnAge = 3206;      // The backups list's Age column
constexpr int kBackupColumnSize = 3207;     // The backups list's Size column
constexpr int kBackupColumnDate = 3208;     // The backups list's Date column
constexpr int kBackupAgeToday = 3209;       // A backup made today
constexpr int kBackupAgeDays = 3210;        // A backup's age, %d days
constexpr int kBackupDisk = 3211;           // A backup's name
constexpr int kBackupDiskDamaged = 3212;    // A damaged backup's name
constexpr int kRecoverPage3Text = 3301;     // Restoring replaces every protected file
constexpr int kRecoverPage3Back = 3302;     // The third page's Back
constexpr int kRecoverPage3Restore = 3303;  // The third page's Restore
constexpr int kRecoverPage3Cancel = 3304;   // The third page's Cancel (the backup questions' too)
constexpr int kBackupDamaged = 3305;        // The backup of %s is damaged
constexpr int kBackupNoRootIndex = 3306;    // The backup of %s opens with no password
constexpr int kBackupOtherVault = 3307;     // The backup of %s is another vault's
constexpr int kBackupOtherPassword = 3308;  // The backup of %s does not open with the password
constexpr int kRestoreAnyway = 3309;        // The backup questions' go-on button
constexpr int kRecoverPage4Title = 3401;    // The progress page's title
constexpr int kRecoverSucceeded = 3501;     // The result page's title after a restore
constexpr int kRecoverFailed = 3502;        // The result page's title after a failure
constexpr int kRecoverSucceededText = 3503; // The result page's text after a restore
constexpr int kRecoverPage5Confirm = 3504;  // The result page's button
constexpr int kRecoverUnchanged = 3505;     // The result page's text when the vault was kept

// ---- Backup-location window ----------------------------------------------
constexpr int kPositionTitle = 3701;     // The window's title
constexpr int kPositionBackups = 3702;   // The backup location's label
constexpr int kPositionRetention = 3703; // The retention option
constexpr int kPositionInstall = 3704;   // The install location's label
constexpr int kPositionConfirm = 3705;   // The window's confirm button
constexpr int kPositionCancel = 3706;    // The window's cancel button
constexpr int kPositionDocuments = 3707; // The location in the user's documents
constexpr int kPositionAppData = 3708;   // The location in the user's application data
constexpr int kPositionNone = 3709;      // No backup location
constexpr int kPositionCopies = 3710;    // The unit of the backup count

// ---- About window --------------------------------------------------------
constexpr int kAboutAgreementLink = 3801; // The link to the agreement
constexpr int kAboutWebLink = 3802;       // The maker's web address as a link
constexpr int kAboutConfirm = 3803;       // The window's button
constexpr int kAboutTitle = 3804;         // The window's title: name and version

// ---- Create-password window ----------------------------------------------
constexpr int kCreatePwdTitle = 3901;    // The window's title
constexpr int kCreatePwdHeading = 3902;  // The window's heading
constexpr int kCreatePwdNew = 3903;      // The new password's label
constexpr int kCreatePwdRule = 3904;     // The password rule
constexpr int kCreatePwdAgain = 3905;    // The repeated password's label
constexpr int kCreatePwdHint = 3906;     // The hint's label
constexpr int kCreatePwdStrength = 3907; // The strength's label
constexpr int kCreatePwdWeak = 3908;     // Strength: weak
constexpr int kCreatePwdNormal = 3909;   // Strength: normal
constexpr int kCreatePwdStrong = 3910;   // Strength: strong
constexpr int kCreatePwdConfirm = 3911;  // The window's confirm button
constexpr int kCreatePwdCancel = 3912;   // The window's cancel button
constexpr int kPasswordIncorrect = 3917; // The reason of a failed login

// ---- Change-password window ----------------------------------------------
constexpr int kChangePwdTitle = 4001;        // The window's title
constexpr int kChangePwdHeading = 4002;      // The window's heading
constexpr int kChangePwdCurrent = 4003;      // The current password's label
constexpr int kChangePwdNew = 4004;          // The new password's label
constexpr int kChangePwdRule = 4005;         // The password rule
constexpr int kChangePwdAgain = 4006;        // The repeated password's label
constexpr int kChangePwdHint = 4007;         // The hint's label
constexpr int kChangePwdStrength = 4008;     // The strength's label
constexpr int kChangePwdWeak = 4009;         // Strength: weak
constexpr int kChangePwdNormal = 4010;       // Strength: normal
constexpr int kChangePwdStrong = 4011;       // Strength: strong
constexpr int kChangePwdConfirm = 4012;      // The window's confirm button
constexpr int kChangePwdCancel = 4013;       // The window's cancel button
constexpr int kChangePwdFailed = 4014;       // The change failed
constexpr int kChangePwdDone = 4015;         // The password was changed
constexpr int kChangePwdWrongCurrent = 4016; // The current password typed is wrong

// ---- Name window prompts -------------------------------------------------
constexpr int kAskFolderName = 4103; // The new folder's name prompt
constexpr int kAskNewName = 4104;    // The rename prompt

// ---- Name-conflict prompt and what a job left out --------------------------
constexpr int kExistsQuestion = 4201; // %s exists: replace it?
constexpr int kExistsForAll = 4202;   // The option that answers every later conflict alike
constexpr int kExistsSkip = 4203;     // The button that skips the item
constexpr int kLeftOut = 4204;        // The items a job left out, %s the list
constexpr int kOldBackupsKept = 4205; // Old backup folders that could not be deleted, %s the list

// ---- Select-folder window ------------------------------------------------
constexpr int kSelectFolderTitle = 4301;   // The window's title
constexpr int kSelectFolderText = 4302;    // What the window asks
constexpr int kSelectFolderConfirm = 4303; // The window's confirm button
constexpr int kSelectFolderCancel = 4304;  // The window's cancel button
constexpr int kSelectFolderRoot = 4305;    // The tree's root: the drive

// ---- File lists ----------------------------------------------------------
constexpr int kColumnName = 5201; // The file lists' column headers
constexpr int kColumnTime = 5202;
constexpr int kColumnType = 5203;
constexpr int kColumnSize = 5204;
constexpr int kFolderType = 5205; // The type of a folder

// ---- Files opened from the vault -----------------------------------------
constexpr int kCopyKept = 5402;        // An edit not written back: the copy kept at %s
constexpr int kUnsafeVaultPath = 5403; // A vault name the computer cannot use, %s the name
constexpr int kKeptCopyQuestion =
    5404;                        // A copy kept outside differs from the vault's file, %s the copy
constexpr int kWriteBack = 5405; // The write-back button
constexpr int kOpenVaultVersion = 5406; // The button that opens the vault's version
constexpr int kKeepBoth = 5407;         // The button that keeps both
constexpr int kLeftCopyDiffers = 5408;  // A copy left by an earlier run differs (%s)
constexpr int kKeep = 5409;             // The button that keeps a left copy
constexpr int kLeftCopies = 5410;       // The sweep's report of copies left by an earlier run
constexpr int kLeftWrittenBack = 5411;  // The sweep: written back, %s
constexpr int kLeftRemoved = 5412;      // The sweep: removed as the vault holds the same, %s
constexpr int kLeftKept = 5413;         // The sweep: kept at %s

} // namespace vui::strings
