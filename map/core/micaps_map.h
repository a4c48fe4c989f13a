#ifndef MAP_CORE_MICAPS_MAP_H
#define MAP_CORE_MICAPS_MAP_H

#include <string>
#include <vector>

// Map line kinds.
enum {
    MAPLINE_LAND = 1,  // coasts and every shapefile or KML line
    MAPLINE_RIVER = 2,
    MAPLINE_NATION = 3,  // national border
    MAPLINE_PROVINCE = 4,
    MAPLINE_COUNTY = 5,
    MAPLINE_MERIDIAN = 11,
    MAPLINE_PARALLEL = 12
};

// Raw lines: x longitude, y latitude (degrees), z 0; drawn lines: image, box
// or globe coordinates.
struct tag_mappoint {
    float x, y, z;
};

struct tag_mapline {
    float value = 0;  // 0 from files; the meridian's longitude or parallel's latitude
    int kind = 0;     // MAPLINE_*
    int color = 0;    // packed RGB stored with the line
    int width = 0;
    int closed = 0;  // non-zero: a closed outline
    int style = 0;
    int count = 0;   // number of points
    int area = 0;    // world border: ISO numeric code; world map: area number
    int region = 0;  // country file: province number (0 = the national outline)
    int inner = 0;   // shapefile or KML ring: a hole of the last outer ring before it
    std::vector<tag_mappoint> points;
    // Drawn lines cut at the seam: marks of each point (empty when none has one):
    // MAP_MARK_SEAM on the seam, MAP_MARK_POLE at a pole, MAP_MARK_CUT where the edge to the
    // next point closes a piece the cut made.
    std::vector<unsigned char> on_seam;
};

const unsigned char MAP_MARK_SEAM = 1;
const unsigned char MAP_MARK_POLE = 2;
const unsigned char MAP_MARK_CUT = 4;

// True when the edge from point i to the next (the first, for the last point of a closed
// line) is no edge of the outline: along the seam, to or along a pole (a ring around the
// pole closed there), or closing a piece of a ring the seam cut; outlines are stroked
// without such edges.
bool is_seam_edge(const tag_mapline& line, size_t i);

// Geographic polylines as read, cut and projected for drawing, and the graticule.
struct micaps_map {
    std::string path;
    std::string name;
    int max_points = 0;  // largest count among the lines last built
    std::vector<tag_mapline> raw_lines;
    std::vector<tag_mapline> drawn_lines;
    std::vector<tag_mapline> grid_lines;
    void clear();
    bool empty() const { return raw_lines.empty(); }
};

// Binary map boundary file ("March", version 9); the reader appends to the map
// and leaves it as it was on failure. 0 or -1.
int read_map_bin(const char* path, micaps_map& map);
int write_map_bin(const char* path, micaps_map& map);
// The text form of the same file.
int read_map(const char* path, micaps_map& map);
int write_map(const char* path, micaps_map& map);

// Brings a point read from a file into -179.999..179.999 / -89.999..89.999.
void normalize_map_point(float& lon, float& lat);

// True for a point a map can place: finite, longitude within -360..360, latitude within
// -90..90 (degrees). Readers drop other points of a file (a longitude of 1e30 is no place).
bool map_point_placeable(double lon, double lat);

// Name of the shipped file of a country: kind 2 outline, 3 detail, 4 counties
// ("map3_156.bin"); buffer of at least 16 bytes.
const char* map_file_name(int kind, int iso_code, char* buffer);

#endif
