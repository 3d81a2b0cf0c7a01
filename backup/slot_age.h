// The age of a backup slot as people count it: calendar days in local
// time. A backup made before today's local midnight is "1 day" old at
// least, whatever the hour now (a day of a daylight-saving change counts
// as one day).
#ifndef BACKUP_SLOT_AGE_H
#define BACKUP_SLOT_AGE_H

#include <cstdint>
#include <string>

namespace backup {

// Local calendar days from created to now; 0 for today and for a time
// after now.
int DaysBeforeToday(int64_t created, int64_t now);

// The date as "%Y-%m-%d %H:%M:%S" in local time; empty when it cannot be
// converted.
std::string LocalDateText(int64_t time);

} // namespace backup

#endif
