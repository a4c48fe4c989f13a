/*
 * Formats a date and time as GBK text, with the unit characters written as byte escapes so that
 * the result does not depend on the encoding of the source file.
 */
#include "layers/images/mMultichannelNames.h"

#include <cstdio>

namespace {

std::string two_digits(int v) {
    char text[16];
    std::snprintf(text, sizeof text, v > 9 ? "%2d" : "0%1d", v);
    return text;
}

}  // namespace

std::string satellite_date_text(int year, int month, int day, int hour, int minute) {
    char y[16];
    // "%02d": a two-digit year 5 reads 2005, not "20 5".
    std::snprintf(y, sizeof y, year >= 100 ? "%4d" : "20%02d", year);
    return std::string(y) + "\xc4\xea" + two_digits(month) + "\xd4\xc2" + two_digits(day) +
           "\xc8\xd5" + two_digits(hour) + "\xca\xb1" + two_digits(minute) + "\xb7\xd6";
}
