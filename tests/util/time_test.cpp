/*
 * Exercises the calendar and clock helpers: fixed-width time text, the zone offset, arithmetic on
 * separate date fields, Julian days and two timers. The table-driven tests keep a date in a DT,
 * hand its six fields to the function under test and compare the whole date afterwards. The add
 * and subtract calls change the fields in place and return 0, or return 1 and leave them alone.
 * The zone test alters the TZ variable of the whole process and has to put it back. The timer
 * tests really sleep, so their bounds leave room for scheduling delays.
 */
#include "util/BenchmarkTimer.h"
#include "util/mTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct DT {
    int y, mo, d, h, mi, s;
};

// Compares the fields, not the moment they stand for, so a date that was not normalised, such as
// February 30, never equals its March counterpart.
bool operator==(const DT& a, const DT& b) {
    return a.y == b.y && a.mo == b.mo && a.d == b.d && a.h == b.h && a.mi == b.mi && a.s == b.s;
}

// Googletest finds this by argument-dependent lookup and uses it for failed DT comparisons;
// without it a failure would show only raw bytes.
std::ostream& operator<<(std::ostream& os, const DT& t) {
    return os << t.y << "-" << t.mo << "-" << t.d << " " << t.h << ":" << t.mi << ":" << t.s;
}

// The amount is unsigned, so the direction of a step comes from the function called, never from a
// sign in the table.
struct StepCase {
    DT from;
    unsigned amount;
    int unit;
    DT to;
};

}  // namespace

TEST(TimeText, MeteorTimeYearField) {
    char buf[16];
    // The last argument picks the year width: 0 keeps two digits and gives eight characters, 1
    // writes four digits and gives ten.
    EXPECT_STREQ(mGetMeteorTime(buf, 2005, 3, 15, 8, 0), "05031508");
    EXPECT_STREQ(mGetMeteorTime(buf, 2024, 12, 31, 23, 0), "24123123");
    EXPECT_STREQ(mGetMeteorTime(buf, 2005, 3, 15, 8, 1), "2005031508");
    // With the long form a two-digit year gets a century, and the split lies between 20 and 21: 5
    // becomes 2005 and 20 becomes 2020, but 21 becomes 1921 and 98 becomes 1998.
    EXPECT_STREQ(mGetMeteorTime(buf, 5, 3, 15, 8, 1), "2005031508");
    EXPECT_STREQ(mGetMeteorTime(buf, 20, 3, 15, 8, 1), "2020031508");
    EXPECT_STREQ(mGetMeteorTime(buf, 21, 3, 15, 8, 1), "1921031508");
    EXPECT_STREQ(mGetMeteorTime(buf, 98, 3, 15, 8, 1), "1998031508");
    EXPECT_STREQ(mGetMeteorTime(buf, 2024, 3, 15, 8, 1), "2024031508");
    EXPECT_EQ(mGetMeteorTime(nullptr, 2024, 3, 15, 8, 1), nullptr);
}

TEST(TimeText, ShortYearOutsideTheCenturyKeepsEightCharacters) {
    char buf[16];
    EXPECT_STREQ(mGetMeteorTime(buf, 1998, 7, 1, 0, 0), "98070100");
    // The short form keeps only the year modulo 100, so 2105 and 2005 both give "05" and the
    // century cannot be recovered from the text.
    EXPECT_STREQ(mGetMeteorTime(buf, 2105, 7, 1, 0, 0), "05070100");
    EXPECT_STREQ(mGetMeteorTime(buf, 98, 7, 1, 0, 0), "98070100");
    // Fields that cannot keep the fixed width are refused.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(mGetMeteorTime(buf, -1, 7, 1, 0, 0), nullptr);
    // The buffer was full of 'x' before the refused call, so the empty string shows that a refusal
    // also terminates the buffer at its start.
    EXPECT_STREQ(buf, "");
    // Month 123 would need three digits, and year 12345 would need five in the long form; either
    // would shift the fields behind it.
    EXPECT_EQ(mGetMeteorTime(buf, 2024, 123, 1, 0, 0), nullptr);
    EXPECT_EQ(mGetMeteorTime(buf, 12345, 1, 1, 0, 1), nullptr);
}

TEST(TimeText, PrintTime) {
    char buf[32];
    // Here too the last argument selects the year width, and one-digit fields are padded with a
    // zero, so the long form is 19 characters every time.
    EXPECT_STREQ(mGetPrintTime(buf, 2024, 3, 5, 7, 8, 9, 0), "24-03-05_07:08:09");
    EXPECT_STREQ(mGetPrintTime(buf, 2024, 3, 5, 17, 48, 59, 1), "2024-03-05_17:48:59");
    EXPECT_EQ(mGetPrintTime(nullptr, 2024, 3, 5, 7, 8, 9, 0), nullptr);
    EXPECT_EQ(mGetPrintTime(buf, 2024, 3, 5, 7, -8, 9, 0), nullptr);
}

TEST(TimeText, CurrentTimesFollowTheLocalClock) {
    char meteor[16], print[32];
    int y, mo, d, h, mi, s;
    mGetLocalTime(y, mo, d, h, mi, s);
    ASSERT_NE(mGetCurrentMeteorTime(meteor, 1), nullptr);
    ASSERT_NE(mGetCurrentPrintTime(print, 1), nullptr);
    EXPECT_EQ(strlen(meteor), 10u);
    EXPECT_EQ(strlen(print), 19u);
    // The clock is read separately by each of the three calls, so no finer field than the year is
    // compared with the first reading.
    EXPECT_EQ(std::string(meteor, 4), std::to_string(y));
    EXPECT_GE(mo, 1);
    EXPECT_LE(mo, 12);
    // In "2024-03-05_17:48:59" the year ends before index 4 and the date before index 10.
    EXPECT_EQ(print[4], '-');
    EXPECT_EQ(print[10], '_');
}

TEST(TimeZone, OffsetComesFromTheZoneNotTheHourFields) {
    // CTest runs us with TZ unset (UTC) unless the environment sets it; set
    // zones explicitly so the sign and half hours are checked.
    const char* old = getenv("TZ");
    // The text is copied because a later setenv may invalidate what getenv returned. After that
    // the old pointer serves only to tell an unset variable from an empty one.
    std::string saved = old ? old : "";
    setenv("TZ", "Asia/Shanghai", 1);
    // The C library takes up a changed TZ when tzset runs, so it follows each change here,
    // including the final restore.
    tzset();
    // Offsets count as POSIX does, positive to the west: Shanghai is eight hours ahead of UTC and
    // gives -8, or -480 minutes.
    EXPECT_EQ(mGetTimezoneOffset(), -8);
    EXPECT_EQ(mGetTimezoneOffsetMinutes(), -480);
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    EXPECT_EQ(mGetTimezoneOffsetMinutes(), -330);
    // Kolkata is 5 h 30 min ahead; -330 / 60 is -5.5, and the hour form drops the half towards
    // zero, giving -5 and not -6.
    EXPECT_EQ(mGetTimezoneOffset(), -5);
    setenv("TZ", "UTC+3", 1);  // POSIX sign: three hours west
    tzset();
    EXPECT_EQ(mGetTimezoneOffset(), 3);
    // Other tests in this process read the local clock, so the zone must return to its earlier
    // state, including being unset.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(TimeArithmetic, AddCarriesAcrossMonthsYearsAndLeapDays) {
    // Month steps keep the day but hold it to the end of the target month: January 31 plus one
    // month is February 28 or 29. Fourteen months from November 2024 pass two year ends and reach
    // January 2026. The long second count is 60 days, January's 31 plus February's 29, and 61
    // seconds, hence March 1 at 00:01:01. 146097 days are exactly 400 Gregorian years.
    const StepCase cases[] = {
        {{2023, 12, 31, 23, 30, 0}, 45, MTIME_MINUTE, {2024, 1, 1, 0, 15, 0}},
        {{2024, 2, 28, 10, 0, 0}, 1, MTIME_DAY, {2024, 2, 29, 10, 0, 0}},
        {{2023, 2, 28, 10, 0, 0}, 1, MTIME_DAY, {2023, 3, 1, 10, 0, 0}},
        {{2024, 2, 29, 0, 0, 0}, 366, MTIME_DAY, {2025, 3, 1, 0, 0, 0}},
        {{2023, 12, 31, 23, 59, 59}, 1, MTIME_SECOND, {2024, 1, 1, 0, 0, 0}},
        {{2024, 1, 1, 0, 0, 0}, 86400 * 60 + 61, MTIME_SECOND, {2024, 3, 1, 0, 1, 1}},
        {{2024, 3, 1, 6, 0, 0}, 18, MTIME_HOUR, {2024, 3, 2, 0, 0, 0}},
        {{2023, 1, 31, 0, 0, 0}, 1, MTIME_MONTH, {2023, 2, 28, 0, 0, 0}},
        {{2024, 1, 31, 0, 0, 0}, 1, MTIME_MONTH, {2024, 2, 29, 0, 0, 0}},
        {{2024, 3, 31, 0, 0, 0}, 1, MTIME_MONTH, {2024, 4, 30, 0, 0, 0}},
        {{2024, 11, 15, 0, 0, 0}, 14, MTIME_MONTH, {2026, 1, 15, 0, 0, 0}},
        {{2024, 2, 29, 12, 0, 0}, 1, MTIME_YEAR, {2025, 2, 29, 12, 0, 0}},
        {{2000, 1, 1, 0, 0, 0}, 146097, MTIME_DAY, {2400, 1, 1, 0, 0, 0}},
        {{1899, 12, 31, 0, 0, 0}, 60, MTIME_DAY, {1900, 3, 1, 0, 0, 0}},  // 1900 is no leap year
        {{2000, 2, 28, 0, 0, 0}, 1, MTIME_DAY, {2000, 2, 29, 0, 0, 0}},   // 2000 is one
    };
    for (const StepCase& c : cases) {
        // The call writes into the fields it gets, so it works on a copy and the table row stays
        // intact for the message.
        DT t = c.from;
        EXPECT_EQ(mTimeAdd(&t.y, &t.mo, &t.d, &t.h, &t.mi, &t.s, c.amount, c.unit), 0);
        EXPECT_EQ(t, c.to) << "from " << c.from << " + " << c.amount << " unit " << c.unit;
    }
}

TEST(TimeArithmetic, SubBorrowsAcrossMonthsYearsAndLeapDays) {
    // The month rows probe the borrow at a year end. From March 2024, 3 - 3 = 0 means December
    // 2023, 3 - 14 = -11 means January 2023, and 3 - 15 = -12 means December 2022. The 365 and 366
    // day rows do the same for the 365 days of 2023.
    const StepCase cases[] = {
        {{2024, 1, 1, 0, 0, 0}, 1, MTIME_HOUR, {2023, 12, 31, 23, 0, 0}},
        {{2024, 3, 5, 0, 0, 0}, 5, MTIME_DAY, {2024, 2, 29, 0, 0, 0}},
        {{2024, 3, 5, 0, 0, 0}, 10, MTIME_DAY, {2024, 2, 24, 0, 0, 0}},
        {{2023, 3, 1, 0, 0, 0}, 1, MTIME_DAY, {2023, 2, 28, 0, 0, 0}},
        {{2023, 3, 31, 0, 0, 0}, 1, MTIME_MONTH, {2023, 2, 28, 0, 0, 0}},
        {{2024, 3, 15, 0, 0, 0}, 3, MTIME_MONTH, {2023, 12, 15, 0, 0, 0}},
        {{2024, 3, 15, 0, 0, 0}, 15, MTIME_MONTH, {2022, 12, 15, 0, 0, 0}},
        {{2024, 3, 15, 0, 0, 0}, 14, MTIME_MONTH, {2023, 1, 15, 0, 0, 0}},
        {{2024, 1, 1, 0, 0, 0}, 1, MTIME_SECOND, {2023, 12, 31, 23, 59, 59}},
        {{2024, 1, 1, 0, 0, 30}, 90, MTIME_SECOND, {2023, 12, 31, 23, 59, 0}},
        {{2024, 1, 1, 0, 0, 0}, 366, MTIME_DAY, {2022, 12, 31, 0, 0, 0}},
        {{2024, 1, 1, 0, 0, 0}, 365, MTIME_DAY, {2023, 1, 1, 0, 0, 0}},
        {{2400, 1, 1, 0, 0, 0}, 146097, MTIME_DAY, {2000, 1, 1, 0, 0, 0}},
        {{2024, 6, 1, 0, 0, 0}, 4, MTIME_YEAR, {2020, 6, 1, 0, 0, 0}},
    };
    for (const StepCase& c : cases) {
        DT t = c.from;
        EXPECT_EQ(mTimeSub(&t.y, &t.mo, &t.d, &t.h, &t.mi, &t.s, c.amount, c.unit), 0);
        EXPECT_EQ(t, c.to) << "from " << c.from << " - " << c.amount << " unit " << c.unit;
    }
}

TEST(TimeArithmetic, AddThenSubReturnsForEveryUnit) {
    // The loop relies on consecutive unit values from seconds to days. Months are left out because
    // holding a day to the month end cannot be undone.
    for (int unit = MTIME_SECOND; unit <= MTIME_DAY; unit++) {
        // 59 and 61 lie on either side of a carry at sixty, and 1439 is one short of the minutes
        // in a day. 4000000 days reach almost 11000 years ahead, so years beyond 9999 must work
        // too.
        for (unsigned amount : {1u, 59u, 61u, 1439u, 100000u, 4000000u}) {
            DT t{2023, 12, 31, 23, 59, 58};
            const DT start = t;
            // This test uses the overload that takes the fields by reference; the tables above
            // pass their addresses.
            ASSERT_EQ(mTimeAdd(t.y, t.mo, t.d, t.h, t.mi, t.s, amount, unit), 0);
            ASSERT_EQ(mTimeSub(t.y, t.mo, t.d, t.h, t.mi, t.s, amount, unit), 0);
            EXPECT_EQ(t, start) << amount << " unit " << unit;
        }
    }
}

TEST(TimeArithmetic, RefusesBadUnitsAmountsAndFields) {
    const DT start{2024, 5, 6, 7, 8, 9};
    // Each row must be refused by both functions. The largest 32-bit amount of days is refused,
    // whereas four million days are accepted in the round trip above.
    const struct {
        DT t;
        unsigned amount;
        int unit;
    } bad[] = {
        {start, 1, 0},
        {start, 1, 7},
        {start, 0xFFFFFFFFu, MTIME_DAY},
        {{2024, 13, 1, 0, 0, 0}, 1, MTIME_DAY},
        {{2024, 0, 1, 0, 0, 0}, 1, MTIME_MONTH},
        {{2024, 1, 0, 0, 0, 0}, 1, MTIME_DAY},
        {{2024, 1, 1, 24, 0, 0}, 1, MTIME_HOUR},
    };
    for (const auto& c : bad) {
        DT t = c.t;
        EXPECT_EQ(mTimeAdd(&t.y, &t.mo, &t.d, &t.h, &t.mi, &t.s, c.amount, c.unit), 1);
        // A refusal may not leave a half-changed date; the subtraction below also starts from this
        // same object.
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(mTimeSub(&t.y, &t.mo, &t.d, &t.h, &t.mi, &t.s, c.amount, c.unit), 1);
        EXPECT_EQ(t, c.t);
    }
}

TEST(TimeArithmetic, DiffInEveryUnit) {
    // The result is the first time minus the second, counted in complete units. From 2022-11-20 to
    // 2024-01-10 the months differ by 14, but day 10 comes before day 20, so 13 are complete.
    // Twenty minutes across an hour mark are 0 hours. An unknown unit such as 99 counts seconds.
    // The last row is 101 * 365 + 25 leap days = 36890.
    const struct {
        DT t1, t2;
        int unit, expected;
    } cases[] = {
        {{2023, 3, 1, 0, 0, 0}, {2023, 1, 31, 0, 0, 0}, MTIME_DAY, 29},
        {{2020, 2, 1, 0, 0, 0}, {2019, 11, 1, 0, 0, 0}, MTIME_DAY, 92},
        {{2024, 3, 1, 0, 0, 0}, {2024, 2, 1, 0, 0, 0}, MTIME_DAY, 29},
        {{2024, 5, 5, 12, 0, 30}, {2024, 5, 5, 12, 0, 10}, MTIME_SECOND, 20},
        {{2024, 5, 5, 12, 0, 10}, {2024, 5, 5, 12, 0, 30}, MTIME_SECOND, -20},
        {{2024, 5, 5, 12, 0, 10}, {2024, 5, 5, 12, 0, 30}, 99, -20},
        {{2024, 5, 5, 11, 10, 0}, {2024, 5, 5, 10, 50, 0}, MTIME_HOUR, 0},
        {{2024, 5, 5, 11, 10, 0}, {2024, 5, 5, 10, 50, 0}, MTIME_MINUTE, 20},
        {{2024, 1, 1, 0, 0, 0}, {2023, 12, 31, 12, 0, 0}, MTIME_HOUR, 12},
        {{2023, 2, 28, 0, 0, 0}, {2023, 1, 31, 0, 0, 0}, MTIME_MONTH, 0},
        {{2023, 3, 15, 0, 0, 0}, {2023, 1, 15, 0, 0, 0}, MTIME_MONTH, 2},
        {{2023, 1, 15, 0, 0, 0}, {2023, 3, 15, 0, 0, 0}, MTIME_MONTH, -2},
        {{2024, 1, 10, 0, 0, 0}, {2022, 11, 20, 0, 0, 0}, MTIME_MONTH, 13},
        {{2024, 2, 28, 0, 0, 0}, {2020, 2, 29, 0, 0, 0}, MTIME_YEAR, 3},
        {{2024, 2, 29, 0, 0, 0}, {2020, 2, 29, 0, 0, 0}, MTIME_YEAR, 4},
        {{2024, 2, 29, 0, 0, 0}, {2024, 2, 29, 0, 0, 0}, MTIME_DAY, 0},
        {{2001, 1, 1, 0, 0, 0}, {1900, 1, 1, 0, 0, 0}, MTIME_DAY, 36890},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a call that returns 0 without storing a result is caught.
        int r = 12345;
        EXPECT_EQ(mTimeDiff(c.t1.y, c.t1.mo, c.t1.d, c.t1.h, c.t1.mi, c.t1.s, c.t2.y, c.t2.mo,
                            c.t2.d, c.t2.h, c.t2.mi, c.t2.s, c.unit, &r),
                  0);
        EXPECT_EQ(r, c.expected) << c.t1 << " - " << c.t2 << " unit " << c.unit;
    }
}

TEST(TimeArithmetic, DiffAgreesWithAdd) {
    DT t{2019, 12, 31, 18, 0, 0};
    const DT start = t;
    // 1000 hours are 41 days and 16 hours, so the sum lands on 2020-02-11 at 10:00, across both a
    // month end and a year end.
    ASSERT_EQ(mTimeAdd(t.y, t.mo, t.d, t.h, t.mi, t.s, 1000, MTIME_HOUR), 0);
    int hours = 0;
    mTimeDiff(t.y, t.mo, t.d, t.h, t.mi, t.s, start.y, start.mo, start.d, start.h, start.mi,
              start.s, MTIME_HOUR, &hours);
    EXPECT_EQ(hours, 1000);
}

TEST(TimeArithmetic, Compare) {
    EXPECT_EQ(mTimeCmp(2024, 1, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(mTimeCmp(2023, 12, 31, 23, 59, 59, 2024, 1, 1, 0, 0, 0), -1);
    EXPECT_EQ(mTimeCmp(2024, 1, 1, 0, 0, 1, 2024, 1, 1, 0, 0, 0), 1);
    // The month decides although day, hour, minute and second are all smaller on the left; a
    // comparison must stop at the first field that differs.
    EXPECT_EQ(mTimeCmp(2024, 2, 1, 0, 0, 0, 2024, 1, 31, 23, 59, 59), 1);
}

TEST(Calendar, LeapYearsAndDayOfYear) {
    EXPECT_EQ(leap(2024), 1);
    EXPECT_EQ(leap(2023), 0);
    EXPECT_EQ(leap(1900), 0);
    EXPECT_EQ(leap(2000), 1);
    EXPECT_EQ(dayOfYear(2023, 1, 1), 1);
    // Days count from 1: 31 + 28 + 1 = 60 for March 1, and one more in a leap year.
    EXPECT_EQ(dayOfYear(2023, 3, 1), 60);
    EXPECT_EQ(dayOfYear(2024, 3, 1), 61);
    EXPECT_EQ(dayOfYear(2024, 12, 31), 366);
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2023, 2), 28);
    // A month outside the calendar has 0 days instead of reading past a table.
    EXPECT_EQ(daysInMonth(2023, 13), 0);
}

TEST(Calendar, JulianDays) {
    double jd = 0;
    // Published values: J2000.0 and the Meeus example 1957 October 4.81.
    Gregorian2JulianDay(2000, 1, 1, 12, 0, 0, 0, &jd);
    EXPECT_DOUBLE_EQ(jd, 2451545.0);
    // The time of day is the fraction .81 written out: 19.44 hours are 19 h 26.4 min, which is
    // 19:26:24.
    Gregorian2JulianDay(1957, 10, 4, 19, 26, 24, 0, &jd);
    EXPECT_NEAR(jd, 2436116.31, 1e-6);
    // The modified count is the Julian day minus 2400000.5, so it starts at midnight, and its zero
    // is 1858-11-17 00:00.
    Gregorian2JulianDay(1858, 11, 17, 0, 0, 0, 1, &jd);
    EXPECT_DOUBLE_EQ(jd, 0.0);

    // A double near 2.46 million days resolves about 40 microseconds, so the way back has to round
    // to the nearest second. Cutting the fraction off could turn 23:59:59 into 23:59:58.
    const DT dates[] = {{2000, 1, 1, 12, 0, 0},
                        {2024, 2, 29, 23, 59, 59},
                        {1957, 10, 4, 19, 26, 24},
                        {2023, 12, 31, 0, 0, 0},
                        {2024, 3, 1, 6, 30, 15}};
    for (const DT& d : dates) {
        for (int modified : {0, 1}) {
            Gregorian2JulianDay(d.y, d.mo, d.d, d.h, d.mi, d.s, modified, &jd);
            DT back{};
            EXPECT_EQ(
                JulianDay2Gregorian(jd, modified, back.y, back.mo, back.d, back.h, back.mi, back.s),
                0);
            EXPECT_EQ(back, d) << "modified " << modified;
        }
    }
}

TEST(Timers, StopwatchIsMonotonic) {
    mTime watch;
    watch.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    int64_t e = watch.elapsed();
    EXPECT_GE(e, 15);
    // The upper bound is loose because a sleep can overrun by any amount on a busy machine, but it
    // never ends early.
    EXPECT_LT(e, 2000);
    EXPECT_GE(mTime::currentTime() - e, 0);
}

TEST(Timers, BenchmarkTimerExcludesPauses) {
    BenchmarkTimer t;
    EXPECT_EQ(t.TotalTime(), 0.0f);
    t.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.Tick();
    EXPECT_GE(t.DeltaTime(), 0.019f);
    // The pause after this call is longer than the whole total allowed below. If it were counted,
    // the total would be at least 0.080 s and break both the 0.060 and the 0.075 limit.
    t.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    t.Tick();
    // A tick on a stopped timer reports no time at all, so the exact comparison with zero is
    // intended.
    EXPECT_EQ(t.DeltaTime(), 0.0f);
    float stoppedTotal = t.TotalTime();
    EXPECT_GE(stoppedTotal, 0.019f);
    EXPECT_LT(stoppedTotal, 0.060f);
    t.Start();
    t.Tick();
    EXPECT_LT(t.DeltaTime(), 0.050f);  // the pause is not in the first tick after Start
    EXPECT_GE(t.TotalTime(), stoppedTotal);
    EXPECT_LT(t.TotalTime(), 0.075f);
    t.Start();  // running: nothing
    t.Reset();
    EXPECT_EQ(t.TotalTime(), 0.0f);
}
