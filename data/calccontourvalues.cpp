#include "data/calccontourvalues.h"

#include <cmath>

namespace {

// Fixed interval of the element (ids of the physics element dictionary); 0 when none.
double fixed_interval(int element_id, int level) {
    switch (element_id) {
        case 0: return 5;
        case 1: return level < 501 ? 8 : 4;
        case 2:
        case 3: return 4;
        case 7: return 0.08;
        case 14: return 10;
        case 18: return 0.00001;
        case 35:
        case 36:
        case 37: return 1;
        default: return 0;
    }
}

}  // namespace

void calccontourvalues(int element_id, int level, double minimum, double maximum, double* first,
                       double* interval, double* last) {
    double range = maximum - minimum;
    double step = fixed_interval(element_id, level);
    // Non-finite or degenerate ranges (all values missing, NaN, inf) get the flat defaults.
    bool usable = std::isfinite(minimum) && std::isfinite(maximum) && std::isfinite(range);
    if (!usable || (!(step > 0 && step < range) && range < 1e-16)) {
        *interval = 1;
        *first = 0;
        *last = 0;
        return;
    }
    if (!(step > 0 && step < range)) {
        int k = 0;
        while (range >= 10 || range < 1) {
            if (range >= 10) {
                range /= 10;
                ++k;
            } else {
                range *= 10;
                --k;
            }
        }
        step = std::pow(10.0, k) * static_cast<int>(range + 0.5) * 0.1;
    }
    *interval = step;
    // floor in doubles: the quotients of huge values would overflow an int.
    *first = std::floor((minimum + step) / step) * step;
    *last = std::floor(maximum / step) * step;
}
