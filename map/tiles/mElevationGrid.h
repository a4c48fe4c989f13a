#ifndef MAP_TILES_MELEVATIONGRID_H
#define MAP_TILES_MELEVATIONGRID_H

#include <vector>

// A grid of elevations (metres): row i, column j is data[j + i * columns] at
// longitude west + j * cellsize and latitude south + i * cellsize.
struct mElevationGrid {
    int columns = 0;
    int rows = 0;
    float west = 0;      // degrees
    float south = 0;     // degrees
    float cellsize = 0;  // degrees, both directions
    float nodata = -9999.0f;
    std::vector<float> data;

    bool empty() const { return columns <= 0 || rows <= 0 || data.size() < size_t(columns) * rows; }
};

#endif
