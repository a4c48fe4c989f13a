#ifndef VOLUME_VOLUMEFLATCOMPOSITE_H
#define VOLUME_VOLUMEFLATCOMPOSITE_H

#include <vector>

#include "data/UniversalModel.h"

// First index and count of the grid points from `from` to `to` along one
// axis (first point, signed step, last point, point count); `to` is included.
struct RegionSpan {
    int first = 0, count = 0;
};
RegionSpan select_span(double gridFirst, double step, double gridLast, int points, double from,
                       double to);

// All levels of the field over the region composited from the bottom up into
// one RGBA picture, row 0 at the south: entries of the 256-entry colour table
// over the region's value range, each level laid over the ones below
// ("over": colour c(1-a) + rgb a, alpha A(1-a) + a); missing values leave a
// pixel unchanged. The alpha byte is doubled (limited to 255).
struct FlatComposite {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    float west = 0, east = 0, south = 0, north = 0;
};
bool composite_levels(const tagUniversalModelTemporalData& data, double lonStart, double lonEnd,
                      double latStart, double latEnd, const float* colorTable, FlatComposite* out);

// The upsampling factor of the flat picture: the step halved until it is at
// most 0.125 degree.
int composite_refinement(double lonStep);

#endif
