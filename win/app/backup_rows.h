// The rows of the restore wizard's backup list: name, age, size and date of
// a slot, as texts. The age counts calendar days in local time: a backup
// made before today's local midnight is "1 days ago" at least, whatever
// the hour now (a day of a daylight-saving change counts as one day).
#ifndef WIN_APP_BACKUP_ROWS_H
#define WIN_APP_BACKUP_ROWS_H

#include <cstdint>
#include <string>

// The string-table texts a row uses; daysAgo holds one "%d".
struct BackupRowTexts {
    std::string name;    // the slot's name in the list ("Disk")
    std::string today;   // "Today"
    std::string daysAgo; // "%d days ago"
};

struct BackupRow {
    std::string name, age, size, date;
};

// Local calendar days from created to now; 0 for today and for a time
// after now.
int DaysBeforeToday(int64_t created, int64_t now);

// The date as "%Y-%m-%d %H:%M:%S" in local time; empty when it cannot be
// converted.
std::string LocalDateText(int64_t time);

BackupRow MakeBackupRow(int64_t created, uint64_t size, int64_t now, const BackupRowTexts &texts);

#endif
