/*
 * Turns each time into a local calendar day number and subtracts those, so the hour and the length
 * of a day do not enter the age.
 */
#include "slot_age.h"

#include <ctime>

namespace backup {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Years run from March, which puts the leap day last. 1970-01-01 counts as 1969, month 10: doy
    // is 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool LocalDay(int64_t time, int64_t *day) {
    time_t t = static_cast<time_t>(time);
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return false;
    *day = DaysFromCivil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                         static_cast<unsigned>(tm.tm_mday));
    return true;
}

} // namespace

int DaysBeforeToday(int64_t created, int64_t now) {
    int64_t then = 0, today = 0;
    if (!LocalDay(created, &then) || !LocalDay(now, &today) || then >= today)
        return 0;
    return static_cast<int>(today - then);
}

std::string LocalDateText(int64_t time) {
    time_t t = static_cast<time_t>(time);
    struct tm tm;
    char buf[64];
    if (!localtime_r(&t, &tm) || strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0)
        return {};
    return buf;
}

} // namespace backup
