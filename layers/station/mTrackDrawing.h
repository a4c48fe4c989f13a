#ifndef LAYERS_STATION_MTRACKDRAWING_H
#define LAYERS_STATION_MTRACKDRAWING_H

#include <map>
#include <vector>

#include "util/tag_mpoint.h"

// Drawing pieces shared by the typhoon and cyclone-track layers.
namespace track_drawing {

// A point in the current view kind: flat map through hMP (z 0), box through
// hMP3d with y negated, globe at globe_factor radii. False when it cannot be
// placed.
bool place(float lon, float lat, float globe_factor, tag_mpoint& p);

// The point reached from (lon, lat) after distance_km along the bearing
// (degrees clockwise from north) on the sphere of the globe's radius.
void destination(double lon, double lat, double bearing, double distance_km, double* out_lon,
                 double* out_lat);

// Segments gathered by colour, drawn as one set of lines per colour.
struct SegmentSet {
    void add(unsigned int argb, const tag_mpoint& a, const tag_mpoint& b);
    void draw(float width) const;
    std::map<unsigned int, std::vector<tag_mpoint>> by_color;
};

void color(unsigned int argb);  // red, green and blue; alpha ignored
void shape(int code, const tag_mpoint& p, float plane, float box, float globe);
// A label: wide text when the bytes convert to at least one character (GBK
// first for texts of GBK file formats).
void label(const char* text, const tag_mpoint& p, float char_offset, float line_offset,
           float plane_size, float box_size, float globe_size, bool gbk_first = false);

}  // namespace track_drawing

#endif
