/*
 * Forwards date arithmetic to the mTime functions and converts date-times to and from text.
 * Parsing walks the text once from left to right, with find_in locating each separator and
 * number_in reading the digits before it. The remaining functions build fixed-width pieces of
 * text, and gbk_model_title joins such pieces into a title. Nothing here keeps state between
 * calls.
 */
#include "data/umTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/mTime.h"

int timeadd(int* year, int* month, int* day, int* hour, int* minute, int* second,
            unsigned int amount, int unit) {
    return mTimeAdd(year, month, day, hour, minute, second, amount, unit);
}

int timesub(int* year, int* month, int* day, int* hour, int* minute, int* second,
            unsigned int amount, int unit) {
    return mTimeSub(year, month, day, hour, minute, second, amount, unit);
}

int timediff(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
             int month2, int day2, int hour2, int minute2, int second2, int unit, int* difference) {
    return mTimeDiff(year1, month1, day1, hour1, minute1, second1, year2, month2, day2, hour2,
                     minute2, second2, unit, difference);
}

int timecmp(int year1, int month1, int day1, int hour1, int minute1, int second1, int year2,
            int month2, int day2, int hour2, int minute2, int second2) {
    return mTimeCmp(year1, month1, day1, hour1, minute1, second1, year2, month2, day2, hour2,
                    minute2, second2);
}

namespace {

// The decimal integer at text[from..to) as atoi reads it, never looking past to.
int number_in(const char* text, int from, int to) {
    char buffer[32];
    // The copy gives atoi a terminator, since the caller's text may have none at to. Lengths are
    // clamped to 0..31 to fit the buffer, and an empty range yields 0.
    int n = to - from;
    if (n < 0) n = 0;
    if (n > 31) n = 31;
    memcpy(buffer, text + from, size_t(n));
    buffer[n] = '\0';
    return atoi(buffer);
}

// Position of separator c in text[from..length), or -1.
int find_in(const char* text, int from, int length, char c) {
    // Stops at a terminator even when length reaches beyond it.
    for (int i = from; i < length && text[i]; ++i)
        if (text[i] == c) return i;
    return -1;
}

}  // namespace

int timestring2int(const char* text, int length, int* year, int* month, int* day, int* hour,
                   int* minute, int* second) {
    if (!text || length <= 0) return 1;
    int* fields[5] = {year, month, day, hour, minute};
    const char separators[5] = {'-', '-', '_', ':', ':'};
    int start = 0;
    // Each search starts just after the previous separator, so the two '-' end year and month in
    // turn. "2024-03-05_06:07:08" gives 2024, 3, 5, 6, 7 here and leaves start at the "08".
    for (int k = 0; k < 5; ++k) {
        int at = find_in(text, start, length, separators[k]);
        if (at < 0) return 1;
        *fields[k] = number_in(text, start, at);
        start = at + 1;
    }
    // No separator follows the seconds, so they run to length or to a terminator, whichever comes
    // first.
    int end = start;
    while (end < length && text[end]) ++end;
    *second = number_in(text, start, end);
    return 0;
}

char* timeint2string(char* text, int year, int month, int day, int hour, int minute, int second) {
    if (!text) return nullptr;
    auto two = [](int v, char* out) {
        if (v > 9) snprintf(out, 4, "%2d", v % 100);
        else snprintf(out, 4, "0%1d", v < 0 ? 0 : v);
    };
    char mo[4], d[4], h[4], mi[4], s[4];
    two(month, mo);
    two(day, d);
    two(hour, h);
    two(minute, mi);
    two(second, s);
    // Four year digits, five two-character fields and five separators make 19 characters, which
    // with the terminator fill the 20 bytes exactly.
    snprintf(text, 20, "%4d-%s-%s_%s:%s:%s", year % 10000, mo, d, h, mi, s);
    return text;
}

std::string two_digit_text(int value) {
    char text[16];
    snprintf(text, sizeof text, value <= 9 ? "0%1d" : "%2d", value);
    return text;
}

// Pads to at least three characters: 6 gives "006", 36 gives "036" and 120 gives "120".
std::string forecast_hour_text(int hours) {
    char text[16];
    snprintf(text, sizeof text,
             hours >= 0 && hours <= 9    ? "00%1d"
             : hours >= 0 && hours <= 99 ? "0%2d"
                                         : "%3d",
             hours);
    return text;
}

std::string gbk_model_title(int year, int month, int day, int hour, int minute,
                            const std::string& model) {
    char y[16];
    snprintf(y, sizeof y, "%4d", year);
    // The fixed characters are written as GBK byte escapes, so the result does not depend on the
    // encoding of the source file. The model name is appended unconverted.
    return std::string(y) + "\xC4\xEA" + two_digit_text(month) + "\xD4\xC2" + two_digit_text(day) +
           "\xC8\xD5" + two_digit_text(hour) + "\xCA\xB1" + two_digit_text(minute) + "\xB7\xD6" +
           model + "\xC4\xA3\xCA\xBD\xCA\xFD\xBE\xDD";
}
