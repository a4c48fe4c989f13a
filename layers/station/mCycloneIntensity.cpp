/*
 * Classes a wind speed by counting the thresholds it exceeds and uses the class as an index into a
 * colour table.
 */
#include "layers/station/mCycloneIntensity.h"

#include "util/mColorTables.h"

int findIntensityLevel(double speed) {
    static const double kThresholds[] = {10.8, 17.1, 24.4, 32.6, 41.4, 50.9};
    if (speed == 9999) return -1;
    int level = 0;
    // The comparison is strict: 17.1 exceeds only 10.8 and gives 1, while 17.2 gives 2.
    for (double t : kThresholds)
        if (speed > t) ++level;
    return level;
}

unsigned int intensity_color(int level, unsigned int fallback) {
    if (level < 0 || level > 6) return fallback;
    return MCOLOR_TROPICAL_CYCLONE[level];
}
