#include "backup_rows.h"

#include "app/drive_info.h"
#include "backup/slot_age.h"

using namespace backup;
using namespace app;

namespace winapp {

BackupRow MakeBackupRow(int64_t created, uint64_t size, int64_t now, const BackupRowTexts &texts,
                        bool damaged) {
    BackupRow row;
    row.name = damaged ? texts.damaged : texts.name;
    int days = DaysBeforeToday(created, now);
    if (days == 0) {
        row.age = texts.today;
    } else {
        row.age = texts.daysAgo;
        // Only the two characters of the placeholder are replaced; a text without one is shown
        // unchanged.
        size_t at = row.age.find("%d");
        if (at != std::string::npos)
            row.age.replace(at, 2, std::to_string(days));
    }
    row.size = FormatByteSize(size);
    row.date = LocalDateText(created);
    return row;
}

} // namespace winapp
