// Stepping a date-time by an amount of a unit, differences and comparison.
#include "util/mTime.h"

#include <climits>

namespace {

// 400 * 365 days plus 97 leap days.
const long long kDaysPer400Years = 146097;

struct DateTime {
    int year, month, day, hour, minute, second;
};

bool validFields(const DateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

int yearLength(int year) { return 365 + leap(year); }

// Keeps a month step inside the target month: 31 January plus one month becomes the last day of
// February.
void clampDay(DateTime& t) {
    int len = daysInMonth(t.year, t.month);
    if (t.day > len) t.day = len;
}

void addDays(DateTime& t, long long n) {
    // The calendar repeats every 400 years.
    t.year += static_cast<int>(n / kDaysPer400Years * 400);
    // Less than one 400-year cycle remains, which bounds the year loop below.
    n %= kDaysPer400Years;
    // From here the date is a day of the year, which may run past the year's end; the loop takes
    // off whole years until it fits.
    long long d = dayOfYear(t.year, t.month, t.day) + n;
    while (d > yearLength(t.year)) {
        d -= yearLength(t.year);
        t.year++;
    }
    // Day 60 of a leap year is 29 February. Later days move down by one so that the month table of
    // 2001, a common year, serves both kinds of year. For 28 February 2024 plus 2 days, d is 61,
    // becomes 60, and gives 1 March.
    if (leap(t.year)) {
        if (d == 60) {
            t.month = 2;
            t.day = 29;
            return;
        }
        if (d > 60) d--;
    }
    // dayOfYear() with day 0 gives the days before a month, so the search stops at the last month
    // that starts before d.
    int m = 12;
    while (m > 1 && dayOfYear(2001, m, 0) >= d) m--;
    t.month = m;
    t.day = static_cast<int>(d - dayOfYear(2001, m, 0));
}

void subDays(DateTime& t, long long n) {
    t.year -= static_cast<int>(n / kDaysPer400Years * 400);
    n %= kDaysPer400Years;
    long long day = t.day;
    // Adds the length of each preceding month until the day stays at least 1. For 1 March 2024
    // minus 1 day, day grows from 1 to 30 and the result is 29 February.
    while (n >= day) {
        if (--t.month == 0) {
            t.month = 12;
            t.year--;
        }
        day += daysInMonth(t.year, t.month);
    }
    t.day = static_cast<int>(day - n);
}

// Carries a total into a field of the given base; returns the carry.
long long carry(int& field, long long total, int base) {
    // A total of 125 seconds leaves 5 in the field and carries 2 minutes.
    field = static_cast<int>(total % base);
    return total / base;
}

// Takes an amount from a field of the given base; returns what is borrowed
// from the next larger field.
long long borrow(int& field, long long amount, int base) {
    // Taking 75 seconds from 10 gives 10 - 15 = -5, so the field becomes 55 and 2 minutes are
    // borrowed: one whole, one for the wrap.
    long long v = field - amount % base;
    long long rest = amount / base;
    if (v < 0) {
        v += base;
        rest++;
    }
    field = static_cast<int>(v);
    return rest;
}

// Shared by the add and subtract entry points. It works on a copy and writes back only at the end,
// so a rejected call changes none of the caller's fields.
int step(int* year, int* month, int* day, int* hour, int* minute, int* second, unsigned int amount,
         int unit, bool forward) {
    if (!year || !month || !day || !hour || !minute || !second) return 1;
    if (unit < MTIME_SECOND || unit > MTIME_YEAR || amount == 0xFFFFFFFFu) return 1;
    DateTime t{*year, *month, *day, *hour, *minute, *second};
    if (!validFields(t)) return 1;
    long long n = amount;
    if (unit == MTIME_YEAR) {
        t.year += static_cast<int>(forward ? n : -n);
    } else if (unit == MTIME_MONTH) {
        // Months are counted from 0 here so that division by 12 splits off the years.
        long long m = t.month - 1 + (forward ? n : -n);
        // Division rounds toward zero, so negative values need this form to round down. January
        // minus one month gives m = -1, y = -1 and month 12 of the year before.
        long long y = m >= 0 ? m / 12 : -((11 - m) / 12);
        t.year += static_cast<int>(y);
        t.month = static_cast<int>(m - 12 * y) + 1;
        clampDay(t);
    } else {
        long long days = 0;
        if (forward) {
            long long c = n;
            // The amount enters at the field of its own unit and moves up, leaving smaller fields
            // alone; a day amount passes all three tests by. A carry of zero ends the chain early.
            if (unit == MTIME_SECOND) c = carry(t.second, t.second + c, 60);
            if (c && unit <= MTIME_MINUTE) c = carry(t.minute, t.minute + c, 60);
            if (c && unit <= MTIME_HOUR) c = carry(t.hour, t.hour + c, 24);
            days = c;
            if (days) addDays(t, days);
        } else {
            long long c = n;
            if (unit == MTIME_SECOND) c = borrow(t.second, c, 60);
            if (c && unit <= MTIME_MINUTE) c = borrow(t.minute, c, 60);
            if (c && unit <= MTIME_HOUR) c = borrow(t.hour, c, 24);
            days = c;
            if (days) subDays(t, days);
        }
    }
    *year = t.year;
    *month = t.month;
    *day = t.day;
    *hour = t.hour;
    *minute = t.minute;
    *second = t.second;
    return 0;
}

// Days from 1 March of year 0 (proleptic Gregorian); only differences matter.
long long dayNumber(int year, int month, int day) {
    // Years start in March here, which puts the leap day at the very end and makes month offsets
    // independent of leap years.
    long long y = year - (month <= 2 ? 1 : 0);
    // Rounds down for negative years too, keeping yoe within 0 to 399.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = (month + 9) % 12;
    // The fraction yields the days before each month counted from March: 0 for March, 31 for
    // April, 61 for May.
    long long doy = (153 * mp + 2) / 5 + day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * kDaysPer400Years + doe;
}

int compare(const DateTime& a, const DateTime& b) {
    // Fields are listed from largest to smallest, so the first difference decides.
    const int fa[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int fb[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; i++) {
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace

int mTimeAdd(int* year, int* month, int* day, int* hour, int* minute, int* second,
             unsigned int amount, int unit) {
    return step(year, month, day, hour, minute, second, amount, unit, true);
}

int mTimeSub(int* year, int* month, int* day, int* hour, int* minute, int* second,
             unsigned int amount, int unit) {
    return step(year, month, day, hour, minute, second, amount, unit, false);
}

int mTimeAdd(int& year, int& month, int& day, int& hour, int& minute, int& second,
             unsigned int amount, int unit) {
    return step(&year, &month, &day, &hour, &minute, &second, amount, unit, true);
}

int mTimeSub(int& year, int& month, int& day, int& hour, int& minute, int& second,
             unsigned int amount, int unit) {
    return step(&year, &month, &day, &hour, &minute, &second, amount, unit, false);
}

int mTimeCmp(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
             int month2, int day2, int hour2, int minute2, int second2) {
    return compare({year1, month1, day1, hour1, minute1, second1},
                   {year2, month2, day2, hour2, minute2, second2});
}

int mTimeDiff(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
              int month2, int day2, int hour2, int minute2, int second2, int unit, int* result) {
    DateTime t1{year1, month1, day1, hour1, minute1, second1};
    DateTime t2{year2, month2, day2, hour2, minute2, second2};
    int order = compare(t1, t2);
    int sign = order < 0 ? -1 : 1;
    // Counting runs from the earlier to the later time and the sign is applied last, so partial
    // units are dropped toward zero in both directions.
    const DateTime& e = order < 0 ? t1 : t2;
    const DateTime& l = order < 0 ? t2 : t1;
    long long count = 0;
    if (unit == MTIME_MONTH) {
        count = 12LL * (l.year - e.year) + (l.month - e.month);
        // The zeros leave year and month out of the comparison. A last month not yet completed is
        // taken off: 31 January to 28 February counts 0 months.
        if (compare({0, 0, l.day, l.hour, l.minute, l.second},
                    {0, 0, e.day, e.hour, e.minute, e.second}) < 0)
            count--;
    } else if (unit == MTIME_YEAR) {
        count = static_cast<long long>(l.year) - e.year;
        // Likewise for years: 15 June 2023 to 14 June 2024 counts 0.
        if (compare({0, l.month, l.day, l.hour, l.minute, l.second},
                    {0, e.month, e.day, e.hour, e.minute, e.second}) < 0)
            count--;
    } else {
        long long s =
            (dayNumber(l.year, l.month, l.day) - dayNumber(e.year, e.month, e.day)) * 86400 +
            (l.hour - e.hour) * 3600LL + (l.minute - e.minute) * 60LL + (l.second - e.second);
        switch (unit) {
            case MTIME_DAY: count = s / 86400; break;
            case MTIME_HOUR: count = s / 3600; break;
            case MTIME_MINUTE: count = s / 60; break;
            default: count = s; break;
        }
    }
    // Differences in seconds pass the int range after about 68 years; they are held at INT_MAX, or
    // -INT_MAX once the sign is applied.
    if (count > INT_MAX) count = INT_MAX;
    if (result) *result = static_cast<int>(sign * count);
    return 0;
}
