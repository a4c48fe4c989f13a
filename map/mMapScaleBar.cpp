/*
 * Rounds a measured ground distance to a short scale bar length and writes its label in metres or
 * kilometres.
 */
#include "map/mMapScaleBar.h"

#include <cmath>
#include <cwchar>

float scale_bar_length_of(double metres, int* exponent) {
    int n = 0;
    if (!std::isfinite(metres) || metres < 0) metres = 0;
    if (!(metres > 10)) {
        *exponent = 0;
        return float(int(metres + 0.5));
    }
    double d = metres;
    // 3456 goes through 345.6 and 34.56 to 3.456 with n = 3, giving 3000.
    while (d > 10) {
        d /= 10;
        ++n;
    }
    *exponent = n;
    return float(int(d + 0.5) * std::pow(10.0, n));
}

void scale_bar_label(float length, int exponent, wchar_t* out, int size) {
    if (exponent < 3) std::swprintf(out, size, L"%.0fm", double(length));
    else std::swprintf(out, size, L"%.0fkm", double(length) * 0.001);
}
