// The backup commands of the main page: the settings dialog
// (XXLocationSettingView), the backup with its progress dialog, and the
// five-page restore wizard (XXRsumeDataView). Each asks the disk file
// manager (mac/core/backup_store.h, backup_settings.h) and shows what it
// answers; nothing here decides where backups go or what they hold.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace macui {

// The four backup settings: read when the dialog opens, written on OK,
// then "String_86" or "String_87".
void showRsumeLocationSetting(GtkWindow *parent);

// A backup with its bar, time left and cancel; then a message.
void backUpData(GtkWindow *parent);

// The restore wizard. lock runs when its last page is closed after a
// restore, since the restored vault is read at the next login; after a
// failure too when the core had let go of the vault. A restore refused
// before that keeps the user logged in to the vault as it was.
void restoreData(GtkWindow *parent, std::function<void()> lock);

} // namespace macui
