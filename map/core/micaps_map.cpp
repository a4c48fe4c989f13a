/*
 * Basic operations on map data shared by readers and drawing: resetting, checking and normalizing
 * points, edge tests and file names.
 */
#include "map/core/micaps_map.h"

#include <cmath>

#include <cstdio>

void micaps_map::clear() {
    path.clear();
    name.clear();
    max_points = 0;
    raw_lines.clear();
    drawn_lines.clear();
    grid_lines.clear();
}

// NaN fails both comparisons, so it is refused.
bool map_point_placeable(double lon, double lat) {
    return std::fabs(lon) <= 360.0 && std::fabs(lat) <= 90.0;
}

// Takes off one turn at most: 190 becomes -170. Exact limits are then pulled inward, 180 to
// 179.999.
void normalize_map_point(float& lon, float& lat) {
    if (lon > 180) lon -= 360;
    else if (lon < -180) lon += 360;
    if (lat < -90) lat = -90;
    if (lat > 90) lat = 90;
    if (lon == -180) lon = -179.999f;
    if (lon == 180) lon = 179.999f;
    if (lat == -90) lat = -89.999f;
    if (lat == 90) lat = 89.999f;
}

bool is_seam_edge(const tag_mapline& line, size_t i) {
    size_t n = line.on_seam.size();
    // Without one mark per point, no edge is hidden.
    if (n != line.points.size() || i >= n || (i + 1 == n && !line.closed)) return false;
    const unsigned a = line.on_seam[i], b = line.on_seam[(i + 1) % n];
    return (a & b & MAP_MARK_SEAM) || ((a | b) & MAP_MARK_POLE) || (a & MAP_MARK_CUT);
}

const char* map_file_name(int kind, int iso_code, char* buffer) {
    std::snprintf(buffer, 16, "map%d_%03d.bin", kind, iso_code);
    return buffer;
}
