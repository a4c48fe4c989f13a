/*
 * Reads the time coded in a data file name and builds the path of the same product at another
 * time. The path builder parses the name after the last slash with mduGetTimeByFilename, has the
 * time helpers shift the fields in place, and writes the new stamp over the old one. Failure gives
 * 1 or a null path.
 */
#include "analysis/mduFileTime.h"

#include <cstdlib>
#include <cstring>

#include "util/mTime.h"

namespace {

// atoi of the characters [from, from + count) of name.
int field(const char* name, int from, int count) {
    char text[16] = {0};
    std::memcpy(text, name + from, count);
    return std::atoi(text);
}

}  // namespace

int mduGetTimeByFilename(const char* name, int* year, int* month, int* day, int* hour, int* lead) {
    if (!name || std::strlen(name) < 12) return 1;
    int y = field(name, 0, 2);
    if (y < 100) y += 2000;
    if (year) *year = y;
    if (month) *month = field(name, 2, 2);
    if (day) *day = field(name, 4, 2);
    if (hour) *hour = field(name, 6, 2);
    if (lead) *lead = std::atoi(name + 9);
    return 0;
}

char* mduGetFilenameByRelativeTimeInterval(const char* path, int amount, int unit) {
    if (!path) return nullptr;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    int year, month, day, hour, lead, minute = 0, second = 0;
    if (mduGetTimeByFilename(name, &year, &month, &day, &hour, &lead) != 0) return nullptr;
    // Zero and negative amounts go to mTimeSub with the sign turned; widening first keeps the
    // negation of the smallest int from overflowing.
    const int result = amount >= 1
                           ? mTimeAdd(&year, &month, &day, &hour, &minute, &second, amount, unit)
                           : mTimeSub(&year, &month, &day, &hour, &minute, &second,
                                      -static_cast<long long>(amount), unit);
    if (result != 0) return nullptr;
    // Eight characters exactly: a year outside 2000-2099 has no two-digit form and is refused.
    char stamp[16];
    if (year < 2000 || year > 2099 || !mGetMeteorTime(stamp, year, month, day, hour, 0) ||
        std::strlen(stamp) != 8)
        return nullptr;
    char* out = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (!out) return nullptr;
    std::strcpy(out, path);
    // Old and new stamp are equally long: in /data/24013118.024 only bytes 6 to 13 change.
    std::memcpy(out + (name - path), stamp, 8);
    return out;
}
