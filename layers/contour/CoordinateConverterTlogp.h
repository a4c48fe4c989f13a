#ifndef LAYERS_CONTOUR_COORDINATECONVERTERTLOGP_H
#define LAYERS_CONTOUR_COORDINATECONVERTERTLOGP_H

#include <vector>

#include "graphics/CoordinateConverter.h"

// Grid positions of a diagram (cross sections) to diagram coordinates: x
// linear, y logarithmic in pressure, both through optional position tables.
class CoordinateConverterTlogp : public CoordinateConverter {
  public:
    CoordinateConverterTlogp();
    bool convert(float x, float y, float* out_x, float* out_y) override;
    // Table value at a fractional position, interpolated, clamped to the table.
    static float lookup(const std::vector<float>& table, float position);

    float x_origin;
    float reference_pressure;  // hPa
    float x_scale, y_scale;
    int x_offset, y_offset;
    std::vector<float> x_table, y_table;
};

#endif
