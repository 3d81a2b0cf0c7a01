// The rows of the restore wizard's backup list: name, age, size and date of
// a slot, as texts. The age counts calendar days in local time
// (backup/slot_age.h): a backup made before today's local midnight is
// "1 days ago" at least.
#ifndef WIN_APP_BACKUP_ROWS_H
#define WIN_APP_BACKUP_ROWS_H

#include <cstdint>
#include <string>

#include "backup/slot_age.h"

namespace winapp {

// The string-table texts a row uses; daysAgo holds one "%d".
struct BackupRowTexts {
    std::string name;    // the slot's name in the list ("Disk")
    std::string today;   // "Today"
    std::string daysAgo; // "%d days ago"
    std::string damaged; // the name of a copy of a damaged vault ("Disk (damaged copy)")
};

struct BackupRow {
    std::string name, age, size, date;
};

// damaged: the slot is marked as a copy of a damaged vault (BackupSlot).
BackupRow MakeBackupRow(int64_t created, uint64_t size, int64_t now, const BackupRowTexts &texts,
                        bool damaged = false);

} // namespace winapp

#endif
