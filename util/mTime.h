#ifndef TALVIX_UTIL_MTIME_H
#define TALVIX_UTIL_MTIME_H

#include <cstdint>

// Broken-down date-times are six plain ints: four-digit year, month 1-12,
// day 1-31, hour 0-23, minute 0-59, second 0-59.
// Time unit codes shared by every caller.
enum mTimeUnit {
    MTIME_SECOND = 1,
    MTIME_MINUTE = 2,
    MTIME_HOUR = 3,
    MTIME_DAY = 4,
    MTIME_MONTH = 5,
    MTIME_YEAR = 6
};

// Text forms; the buffer belongs to the caller. Null buffer -> null result.
// Meteorological time "YYMMDDHH" (8 characters, at least 9 bytes) or with
// longYear "YYYYMMDDHH" (10 characters, at least 11 bytes).
char* mGetMeteorTime(char* buffer, int year, int month, int day, int hour, short longYear);
char* mGetCurrentMeteorTime(char* buffer, short longYear);
// Print time "YY-MM-DD_hh:mm:ss" (17 characters) or "YYYY-MM-DD_hh:mm:ss" (19).
char* mGetPrintTime(char* buffer, int year, int month, int day, int hour, int minute, int second,
                    short longYear);
char* mGetCurrentPrintTime(char* buffer, short longYear);

// Local clock and zone.
void mGetLocalTime(int& year, int& month, int& day, int& hour, int& minute, int& second);
int mGetTimezoneOffset();  // hours of UTC minus local time (-8 at UTC+8), rounded toward zero
int mGetTimezoneOffsetMinutes();  // minutes of UTC minus local time (-330 at UTC+5:30)

// Arithmetic in place; 0, or 1 (nothing changed) for a unit outside 1-6, an
// amount of 0xFFFFFFFF or a date-time outside the ranges above.
int mTimeAdd(int* year, int* month, int* day, int* hour, int* minute, int* second,
             unsigned int amount, int unit);
int mTimeSub(int* year, int* month, int* day, int* hour, int* minute, int* second,
             unsigned int amount, int unit);
int mTimeAdd(int& year, int& month, int& day, int& hour, int& minute, int& second,
             unsigned int amount, int unit);
int mTimeSub(int& year, int& month, int& day, int& hour, int& minute, int& second,
             unsigned int amount, int unit);
// Signed difference t1 - t2 in whole units (any unit other than 2-6 counts seconds); always 0.
int mTimeDiff(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
              int month2, int day2, int hour2, int minute2, int second2, int unit, int* result);
// -1, 0 or 1 as t1 is earlier than, equal to or later than t2.
int mTimeCmp(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
             int month2, int day2, int hour2, int minute2, int second2);

// Calendar helpers (Gregorian).
int leap(int year);                           // 1 for a leap year
int daysInMonth(int year, int month);         // 28-31; 0 for a month outside 1-12
int dayOfYear(int year, int month, int day);  // 1-based
int Gregorian2JulianDay(int year, int month, int day, int hour, int minute, int second,
                        int modified, double* out);
int JulianDay2Gregorian(double jd, int modified, int& year, int& month, int& day, int& hour,
                        int& minute, int& second);

// Millisecond stopwatch on the monotonic clock.
class mTime {
  public:
    mTime();
    void start();
    static int64_t currentTime();  // ms on the monotonic clock
    int64_t elapsed() const;       // ms since start()
  private:
    int64_t startInstant;  // ms
};

#endif
