/*
 * Turns a grid position into diagram coordinates in two steps: each coordinate goes through its
 * table, then x is scaled linearly and y by the logarithm of its ratio to the reference pressure.
 */
#include "layers/contour/CoordinateConverterTlogp.h"

#include <cmath>

CoordinateConverterTlogp::CoordinateConverterTlogp()
    : CoordinateConverter(2),
      x_origin(0),
      reference_pressure(0),
      x_scale(0),
      y_scale(0),
      x_offset(0),
      y_offset(0) {}

float CoordinateConverterTlogp::lookup(const std::vector<float>& table, float position) {
    if (table.empty()) return position;
    int last = static_cast<int>(table.size()) - 1;
    // Written as a negation so that NaN also ends here and never reaches the cast to int.
    if (!(position > 0)) return table[0];
    if (position >= last) return table[last];
    // Position 2.25 gives 0.75 * table[2] + 0.25 * table[3].
    int i = static_cast<int>(position);
    // Between the first two positions too: only the ends are taken as they are.
    return (i + 1 - position) * table[i] + (position - i) * table[i + 1];
}

bool CoordinateConverterTlogp::convert(float x, float y, float* out_x, float* out_y) {
    x = lookup(x_table, x);
    y = lookup(y_table, y);
    *out_x = (x - x_origin) * x_scale + x_offset;
    *out_y = static_cast<float>(y_scale * (std::log(static_cast<double>(y)) -
                                           std::log(static_cast<double>(reference_pressure))) +
                                y_offset);
    // A pressure of 0 or below has no finite logarithm, so this also gives false while
    // reference_pressure is still 0.
    return std::isfinite(*out_x) && std::isfinite(*out_y);
}
