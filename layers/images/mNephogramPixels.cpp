/*
 * Turns values into palette colours and prepares the RGBA buffers that hold them. A value is
 * either scaled linearly to an index, which nephogram_put_entry looks up, or searched for among
 * the thresholds of the valued palette, whose colours follow them in the same array.
 */
#include "layers/images/mNephogramPixels.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "util/mPalette.h"

int nephogram_scaled_index(double v, double lo, double hi) {
    // Written as a negation so that a bound that is not a number also ends here.
    if (!(hi > lo) || !std::isfinite(v)) return 0;
    double f = (v - lo) * 255.0 / (hi - lo);
    if (!(f > 0)) return 0;
    if (f >= 255) return 255;
    return static_cast<int>(f);
}

unsigned int nephogram_valued_colour(double v) {
    const unsigned int* threshold = nephogram_palette;
    const unsigned int* colour = nephogram_palette + kValuedPaletteEntries;
    // Rounded, then compared as unsigned numbers as the table is.
    double r = std::floor(v + 0.5);
    unsigned int m;
    // Values that are not numbers take the lowest integer, and large ones are held to the int
    // range before the cast.
    if (!(r > -2147483648.0)) m = 0x80000000u;
    else if (r >= 2147483647.0) m = 0x7fffffffu;
    else m = static_cast<unsigned int>(static_cast<int>(r));
    int lo = 0, hi = kValuedPaletteEntries - 1, i = (lo + hi) / 2;
    while (lo <= hi) {
        i = (lo + hi) / 2;
        // The last threshold has no successor: its band is open above.
        bool below_next = i + 1 < kValuedPaletteEntries ? m < threshold[i + 1] : false;
        if (m >= threshold[i] && (below_next || i + 1 == kValuedPaletteEntries)) break;
        if (below_next) hi = i - 1;
        else lo = i + 1;
    }
    return colour[i];
}

bool nephogram_alloc(std::vector<unsigned char>& rgba, long long columns, long long rows) {
    if (columns <= 0 || rows <= 0) return false;
    try {
        // Zeroed bytes make each pixel transparent until a caller writes it.
        rgba.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

void nephogram_put_entry(std::vector<unsigned char>& rgba, size_t i, int index,
                         unsigned char alpha) {
    if (index < 0) index = 0;
    if (index >= kPaletteSize) index = kPaletteSize - 1;
    nephogram_put(rgba, i, nephogram_palette[index], alpha);
}
