// Fixed text forms of a date-time and the local clock.
#include "util/mTime.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Year field: four digits with longYear, else the two digits of the year in
// its century (years of 0-99 are taken as two-digit years already).
// False for a year that would not fit its field.
bool yearField(int year, short longYear, int& printed) {
    if (longYear) {
        if (year <= 20) year += 2000;
        else if (year <= 99) year += 1900;
        if (year < 0 || year > 9999) return false;
        printed = year;
        return true;
    }
    if (year < 0) return false;
    printed = year % 100;
    return true;
}

bool twoDigits(int v) { return v >= 0 && v <= 99; }

void localNow(struct tm& out) {
    time_t now = time(nullptr);
    localtime_r(&now, &out);
}

}  // namespace

char* mGetMeteorTime(char* buffer, int year, int month, int day, int hour, short longYear) {
    if (!buffer) return nullptr;
    int y = 0;
    if (!yearField(year, longYear, y) || !twoDigits(month) || !twoDigits(day) || !twoDigits(hour)) {
        buffer[0] = '\0';
        return nullptr;
    }
    if (longYear) snprintf(buffer, 11, "%4d%02d%02d%02d", y, month, day, hour);
    else snprintf(buffer, 9, "%02d%02d%02d%02d", y, month, day, hour);
    return buffer;
}

char* mGetCurrentMeteorTime(char* buffer, short longYear) {
    if (!buffer) return nullptr;
    struct tm t;
    localNow(t);
    return mGetMeteorTime(buffer, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, longYear);
}

char* mGetPrintTime(char* buffer, int year, int month, int day, int hour, int minute, int second,
                    short longYear) {
    if (!buffer) return nullptr;
    int y = 0;
    if (!yearField(year, longYear, y) || !twoDigits(month) || !twoDigits(day) || !twoDigits(hour) ||
        !twoDigits(minute) || !twoDigits(second)) {
        buffer[0] = '\0';
        return nullptr;
    }
    if (longYear)
        snprintf(buffer, 20, "%4d-%02d-%02d_%02d:%02d:%02d", y, month, day, hour, minute, second);
    else snprintf(buffer, 18, "%02d-%02d-%02d_%02d:%02d:%02d", y, month, day, hour, minute, second);
    return buffer;
}

char* mGetCurrentPrintTime(char* buffer, short longYear) {
    if (!buffer) return nullptr;
    struct tm t;
    localNow(t);
    return mGetPrintTime(buffer, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                         t.tm_sec, longYear);
}

void mGetLocalTime(int& year, int& month, int& day, int& hour, int& minute, int& second) {
    struct tm t;
    localNow(t);
    year = t.tm_year + 1900;
    month = t.tm_mon + 1;
    day = t.tm_mday;
    hour = t.tm_hour;
    minute = t.tm_min;
    second = t.tm_sec;
}

int mGetTimezoneOffsetMinutes() {
    struct tm t;
    localNow(t);
    // tm_gmtoff is local minus UTC in seconds, so the sign flips.
    return static_cast<int>(-t.tm_gmtoff / 60);
}

int mGetTimezoneOffset() { return mGetTimezoneOffsetMinutes() / 60; }
