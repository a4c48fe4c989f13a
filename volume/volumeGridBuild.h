#ifndef VOLUME_VOLUMEGRIDBUILD_H
#define VOLUME_VOLUMEGRIDBUILD_H

#include <vector>

#include "data/UniversalModel.h"

// The horizontal window of a volume on the first grid of a field. A wrapping
// window runs from firstColumn past the grid's last column and on from
// column 0; grid column = firstColumn + j, less nx from nx on.
struct VolumeWindow {
    int firstColumn = 0, columns = 0;
    int firstRow = 0, rows = 0;
    bool wraps = false;
    float lonFirst = 0, lonLast = 0;  // longitudes of the first and last column
    float latFirst = 0, latLast = 0;  // latitudes of the first and last row
};

// The columns and rows of the grid inside the bounds (degrees, longitudes and
// latitudes accumulated in single precision); lonMin > lonMax wraps across the
// grid's seam. False when no column or no row lies inside.
bool find_volume_window(const micaps_data4& grid, float lonMin, float lonMax, float latMin,
                        float latMax, VolumeWindow* window);

// The indices of the levels from the bottom up: the largest pressure or sigma
// value first when the level values rise along the list.
std::vector<int> bottom_up_levels(const tagUniversalModelTemporalData& data);

// Heights (m) of the volume's lower and upper faces for a level type, the top
// raised stretch times its height above the bottom.
void volume_face_heights(int levelType, int topLevel, int bottomLevel, float stretch, float* bottom,
                         float* top);

// The window's values level by level from the bottom, rows from the first,
// columns from the first; min and max of the present values (missing values
// of the grids, 9999, are kept). False when a grid is too small for the window.
struct VolumeValues {
    std::vector<float> values;
    float minimum = 3.4028235e38f, maximum = -3.4028235e38f;
    bool anyMissing = false;
    bool anyPresent = false;
};
bool gather_volume_values(const tagUniversalModelTemporalData& data, const VolumeWindow& window,
                          VolumeValues* out);

// 256 bins over [minimum, maximum], the maximum in the last bin; missing
// values left out. Empty (all 0, peak 0) when the range is narrower than
// 256e-6. Returns the index of the fullest bin (the earlier one on a tie).
int volume_histogram(const std::vector<float>& values, float minimum, float maximum, float missing,
                     float histogram[256]);

#endif
