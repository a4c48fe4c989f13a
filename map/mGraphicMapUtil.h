#ifndef MAP_MGRAPHICMAPUTIL_H
#define MAP_MGRAPHICMAPUTIL_H

#include <vector>

#include "map/core/micaps_map.h"
#include "util/PolygonTessTriangle.h"
#include "map/tiles/mElevationGrid.h"

class mGraphicMesh;

// Map lines as 3D geometry: draped on the globe (lifted by terrain), laid into
// the box, and closed outlines triangulated into filled meshes.
class mGraphicMapUtil {
  public:
    // Drawn lines rebuilt from the raw lines as globe points; elevation times
    // twice the vertical scale lifts them.
    static void sphere_map(micaps_map& map, const mElevationGrid& tile, float verticalScale);
    // The graticule (intervals in degrees) as globe points; -1 for bad intervals.
    static int sphere_lonlat_lines(micaps_map& map, float seam, float dlon, float dlat,
                                   const mElevationGrid& tile, float verticalScale);
    // y negated for every drawn (resp. graticule) point; tile and scale unused.
    static void cube_map(micaps_map& map, const mElevationGrid& tile, float verticalScale);
    static void cube_lonlat_lines(micaps_map& map, const mElevationGrid& tile, float verticalScale);
    // A drawn line's outline without its hidden edges (is_seam_edge): one strip per run
    // between them; z left out when flat. pts is scratch space.
    static void stroke_line(const tag_mapline& line, bool flat, std::vector<tag_mpoint>& pts);
    // Interpolated elevation (metres); no data and empty tiles give 0.
    static float find_elevation(const mElevationGrid& tile, float lon, float lat);
    // Land outlines (closed lines of kinds other than 2, 3 and 4) into the mesh, simplified
    // to tolerance (in the lines' units; 0 keeps every point).
    static void triangulate_map(const micaps_map& map, mGraphicMesh* mesh, bool useDrawn,
                                float tolerance = 0);
    // Closed lines as polygons: each outer ring with the inner rings after it that lie inside
    // it as holes. Every kind is taken.
    // Geographic lines get their longitudes carried past the date line and long edges
    // halved for the globe; image coordinates (geographic false) are taken as they are.
    static void triangulate_polygons(const micaps_map& map, mGraphicMesh* mesh, bool useDrawn,
                                     bool geographic = true);
    // The polygons of the lines: each outer closed ring (index first) with the inner rings
    // after it whose first point lies inside it.
    static std::vector<std::vector<size_t>> polygon_rings(const std::vector<tag_mapline>& lines,
                                                          bool geographic = true);
    // One polygon triangulated: nodes and triangles; false when it cannot be.
    static bool triangulate_polygon(const std::vector<tag_mapline>& lines,
                                    const std::vector<size_t>& rings,
                                    std::vector<tagTriangleNode>& nodes,
                                    std::vector<tagTriangleElement>& triangles, bool geographic);
    // Region 0: the national outline (kind 3, region 0); n: province n (kind 4, region n).
    static void triangulate_country_map(const micaps_map& map, mGraphicMesh* mesh, int region,
                                        bool useDrawn);
};

#endif
