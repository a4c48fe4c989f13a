/*
 * Derives the reference time of a field from section 1 and its verifying time from the forecast
 * offset. verftime prefers the end time found by stat_proc_verf_time, and otherwise takes reftime
 * and passes it to add_time. Years and months are changed on the calendar fields directly, while
 * days and shorter units are turned into a whole-day shift for add_days and a remainder within the
 * day. The caller's six integers are updated in place throughout.
 */
#include "data/grib2/grib2_time.h"

#include <cstdio>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_numbers.h"
#include "util/mReaderMessage.h"

namespace grib2 {

namespace {

// Days before each month in a common year. The thirteenth entry lets the length of month m be
// taken as entry m minus entry m - 1, December included.
const int DAYS_BEFORE[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int year_length(long y) { return leap(y) ? 366 : 365; }

// Rounds towards minus infinity, where C++ division rounds towards zero, so the remainder stays
// non-negative for negative offsets: -1 / 12 gives -1, leaving month index 11.
long floor_div(long long a, long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return long(q);
}

// Both flags stay set for the life of the process, so a file with many such fields gives each
// warning once.
bool warned_rt_vt = false;
bool warned_table_1_2 = false;

// Moves the date by a whole number of days (either sign).
void add_days(int* year, int* month, int* day, long long days) {
    long y = *year;
    int m = (*month >= 1 && *month <= 12) ? *month : 1;
    // The date becomes a day of the year plus the shift, which may fall outside the year. For 28
    // February 2024 plus 2 days, d = 2 + 28 + 31 = 61.
    long long d = days + *day + DAYS_BEFORE[m - 1] + ((m > 2 && leap(y)) ? 1 : 0);
    while (d > year_length(y)) {
        d -= year_length(y);
        y++;
    }
    while (d < 1) {
        y--;
        d += year_length(y);
    }
    int doy = int(d);
    if (leap(y)) {
        // In a leap year day 60 is 29 February, which the common-year table cannot express. Later
        // days drop by one to fit the table: 61 becomes 60, which is 1 March.
        if (doy == 60) {
            *year = int(y);
            *month = 2;
            *day = 29;
            return;
        }
        if (doy > 60) doy--;
    }
    int mo = 1;
    while (mo < 12 && DAYS_BEFORE[mo] < doy) mo++;
    *year = int(y);
    *month = mo;
    *day = doy - DAYS_BEFORE[mo - 1];
}

}  // namespace

int reftime(unsigned char** sec, int* year, int* month, int* day, int* hour, int* minute,
            int* second) {
    // A section 1 too short for the date gives all zeros and still returns 0, so callers cannot
    // detect it from the result.
    if (!section_has(sec, 1, 12, 7)) {
        *year = *month = *day = *hour = *minute = *second = 0;
        return 0;
    }
    get_time(sec[1] + 12, year, month, day, hour, minute, second);
    return 0;
}

void get_time(const unsigned char* p, int* year, int* month, int* day, int* hour, int* minute,
              int* second) {
    *year = int(uint2(p));
    *month = p[2];
    *day = p[3];
    *hour = p[4];
    *minute = p[5];
    *second = p[6];
}

int add_time(int* year, int* month, int* day, int* hour, int* minute, int* second, int amount,
             int unit) {
    // A missing unit or amount leaves the time as it is and counts as success. This must precede
    // the range check, which would reject unit 255.
    if (unit == -1 || unit == 255 || amount == -1) return 0;
    if (unit < 0 || unit == 8 || unit == 9 || unit > 13) {
        reader_message("add_time: undefined time unit %d\n", unit);
        return 1;
    }
    long long a = amount;
    switch (unit) {
        case 4: *year += int(a); return 0;
        case 5: *year += int(a * 10); return 0;
        case 6: *year += int(a * 30); return 0;
        case 7: *year += int(a * 100); return 0;
        case 3: {
            // Months are counted from zero for the division: January minus 1 gives m = -1, carry
            // -1 and month 12 of the year before.
            long long m = *month - 1 + a;
            long carry = floor_div(m, 12);
            *year += int(carry);
            *month = int(m - carry * 12LL) + 1;
            int length = DAYS_BEFORE[*month] - DAYS_BEFORE[*month - 1] +
                         ((*month == 2 && leap(*year)) ? 1 : 0);
            // The day is cut to the new month's length, so 31 January 2023 plus one month is 28
            // February.
            if (*day > length) *day = length;
            return 0;
        }
        default: break;
    }
    long long days = 0;
    if (unit == 2) {
        days = a;
    } else {
        long long seconds = 0;
        switch (unit) {
            case 13: seconds = a; break;
            case 0: seconds = a * 60; break;
            case 1: seconds = a * 3600; break;
            case 10: seconds = a * 3 * 3600; break;
            case 11: seconds = a * 6 * 3600; break;
            case 12: seconds = a * 12 * 3600; break;
        }
        // Counted in seconds from midnight of the current day. 03:00 minus 6 hours is -10800,
        // which floor_div splits into day -1 and 75600 seconds, or 21:00.
        long long total = *second + 60LL * (*minute + 60LL * *hour) + seconds;
        days = floor_div(total, 86400);
        long long rest = total - days * 86400;
        *hour = int(rest / 3600);
        *minute = int(rest / 60 % 60);
        *second = int(rest % 60);
    }
    if (days != 0) add_days(year, month, day, days);
    return 0;
}

int verftime(unsigned char** sec, int* year, int* month, int* day, int* hour, int* minute,
             int* second) {
    // A zero return means the end of the statistical period has already been written to the
    // outputs, so no forecast offset may be added.
    if (stat_proc_verf_time(sec, year, month, day, hour, minute, second) == 0) return 0;
    reftime(sec, year, month, day, hour, minute, second);
    int p = code_table_4_0(sec);
    if (p == 20 || p == 30 || p == 31) return 0;
    int significance = code_table_1_2(sec);
    if (significance == 3) return 0;
    // With this significance the reference time is itself the verifying time, and adding the
    // offset would count the forecast twice.
    if (significance == 2) {
        if (!warned_rt_vt) {
            reader_message("Warning: rt == vt (CodeTable 1.2)\n");
            warned_rt_vt = true;
        }
        return 0;
    }
    if (significance != 0 && significance != 1 && !warned_table_1_2) {
        reader_message(
            "verifying time: Table 1.2=%d not supported  using RT=analysis/start of forecast\n",
            significance);
        warned_table_1_2 = true;
    }
    return add_time(year, month, day, hour, minute, second, forecast_time_in_units(sec),
                    code_table_4_4(sec));
}

int f_t(int mode, unsigned char** sec, float*, unsigned, char* inv_out, void**) {
    if (mode < 0) return 0;
    int year, month, day, hour, minute, second;
    reftime(sec, &year, &month, &day, &hour, &minute, &second);
    sprintf(inv_out, "d=%4.4d%2.2d%2.2d%2.2d", year, month, day, hour);
    return 0;
}

}  // namespace grib2
