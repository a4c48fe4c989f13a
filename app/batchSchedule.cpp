/*
 * Decides from one clock reading which analysis and which cyclone-track run the batch charts show.
 * batch_now supplies the reading; the two time functions move the date back with mTimeSub, which
 * changes its arguments in place, and then replace the hour with a fixed one.
 */
#include "app/batchSchedule.h"

#include <cstdio>
#include <cstdlib>

#include "util/mTime.h"

namespace {

std::string meteor_text(int year, int month, int day, int hour, bool long_year) {
    char text[16];
    mGetMeteorTime(text, year, month, day, hour, long_year ? 1 : 0);
    return text;
}

}  // namespace

// At 02:00 on 1 March 2024 the date goes back two days, to 28 February, with hour 20.
tagAnalysisTime oa_analysis_time(const tagBatchClock& now) {
    int y = now.year, mo = now.month, d = now.day, h = 0, mi = 0, s = 0;
    mTimeSub(y, mo, d, h, mi, s, now.hour <= 3 ? 2 : 1, MTIME_DAY);
    int hour = 20;
    if (now.hour >= 4 && now.hour <= 9) hour = 2;
    else if (now.hour >= 10 && now.hour <= 15) hour = 8;
    else if (now.hour >= 16 && now.hour <= 21) hour = 14;
    return {y, mo, d, hour, meteor_text(y, mo, d, hour, false)};
}

bool oa_upper_air_hour(int analysis_hour) { return analysis_hour == 8 || analysis_hour == 20; }

tagAnalysisTime tcgi_product_time(const tagBatchClock& now) {
    int y = now.year, mo = now.month, d = now.day, h = now.hour, mi = now.minute, s = 0;
    mTimeSub(y, mo, d, h, mi, s, 8, MTIME_HOUR);
    // Keeps the run the same over midnight: 14:00 on 10 May becomes 06:00, so run 12 of 9 May, and
    // 05:30 on 11 May becomes 21:30 on 10 May, run 12 of that day.
    if (h <= 7) mTimeSub(y, mo, d, h, mi, s, 1, MTIME_DAY);
    const int run = (h >= 8 && h <= 19) ? 0 : 12;
    return {y, mo, d, run, meteor_text(y, mo, d, run, true)};
}

bool parse_batch_clock(const char* text, tagBatchClock* out) {
    if (!text || !out) return false;
    int y, mo, d, h, mi;
    char end;
    // The last %c catches trailing text: a sixth match means something follows the minutes.
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &end) != 5) return false;
    // The month is tested before daysInMonth uses it. *out stays untouched unless all checks pass.
    if (y < 1900 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59)
        return false;
    *out = {y, mo, d, h, mi};
    return true;
}

tagBatchClock batch_now() {
    tagBatchClock now;
    const char* injected = std::getenv("TALVIX_NOW");
    // A variable that is set but empty counts as not set, without a message.
    if (injected && *injected) {
        if (parse_batch_clock(injected, &now)) return now;
        std::fprintf(stderr,
                     "talvixd: TALVIX_NOW \"%s\" is not YYYY-MM-DDThh:mm, the clock is used\n",
                     injected);
    }
    int s = 0;
    mGetLocalTime(now.year, now.month, now.day, now.hour, now.minute, s);
    return now;
}
