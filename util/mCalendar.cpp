// Gregorian calendar helpers and Julian Days.
#include "util/mTime.h"

#include <cmath>

namespace {
const int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int kMonthDays[13] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // [0] is December
}  // namespace

int leap(int year) { return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0; }

int daysInMonth(int year, int month) {
    if (month < 1 || month > 12) return 0;
    return kMonthDays[month] + (month == 2 ? leap(year) : 0);
}

// The leap day counts from March on: 1 March 2024 is 59 + 1 + 1 = 61. A bad month gives 0, but the
// day is not checked.
int dayOfYear(int year, int month, int day) {
    if (month < 1 || month > 12) return 0;
    return kDaysBefore[month - 1] + day + (month > 2 ? leap(year) : 0);
}

int Gregorian2JulianDay(int year, int month, int day, int hour, int minute, int second,
                        int modified, double* out) {
    // Counting January and February as months 13 and 14 of the year before puts the leap day at
    // the end of the counted year. 2000-01-01 12:00 becomes month 13 of 1999, with a = 19 and b =
    // -13, and gives 2451545.0.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    double a = std::floor(year / 100.0);
    double b = 2 - a + std::floor(a / 4.0);
    double jd =
        std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
    jd += (hour + minute / 60.0 + second / 3600.0) / 24.0;
    if (modified) jd -= 2400000.5;
    if (out) *out = jd;
    return 0;
}

int JulianDay2Gregorian(double jd, int modified, int& year, int& month, int& day, int& hour,
                        int& minute, int& second) {
    if (modified) jd += 2400000.5;
    // Round to the whole second first, so 12:00 does not come back as 11:59:59.
    double j = jd + 0.5;
    // Julian Days begin at noon; the half day added above makes the whole part change at midnight.
    double z = std::floor(j);
    long long secs = std::llround((j - z) * 86400.0);
    // 23:59:59.6 rounds to 86400 s, which is 00:00:00 of the next day.
    if (secs >= 86400) {
        z += 1;
        secs -= 86400;
    }
    double alpha = std::trunc((z - 1867216.25) / 36524.25);
    double b = z + alpha - std::trunc(alpha / 4.0) + 1525;
    double n = std::trunc((b - 122.1) / 365.25);
    double e = std::trunc((b - std::trunc(365.25 * n)) / 30.6001);
    day = static_cast<int>(b - std::trunc(365.25 * n) - std::trunc(30.6001 * e));
    // Undoes the shifted year: 2451545.0 gives e = 14 and n = 6715, hence month 1 and year 6715 -
    // 4716 + 1 = 2000.
    month = static_cast<int>(e - 1 > 12 ? e - 13 : e - 1);
    year = static_cast<int>(n - 4716 + (month <= 2 ? 1 : 0));
    hour = static_cast<int>(secs / 3600);
    minute = static_cast<int>(secs / 60 % 60);
    second = static_cast<int>(secs % 60);
    return 0;
}
