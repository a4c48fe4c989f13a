#ifndef GRAPHICS_CHART_MLINEVIEW_H
#define GRAPHICS_CHART_MLINEVIEW_H

#include <vector>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "util/tag_mpoint.h"

// A working vertex of the line symbols: x, y, z in the view being drawn, then
// longitude and latitude in degrees.
struct tag_mpointex {
    float x, y, z;
    float lon, lat;
};

// The working space of chart line symbols in the view being drawn (read from
// mGraphicComponent's statics when made). Lengths along a line are measured on
// screen: view pixels in the flat map, the rotated and scaled scene in the box
// and on the globe. Sizes laid off from a point are divided by the view scale,
// so symbols keep their size on screen as the view zooms.
//
// Directions are angles in degrees in a frame seen from the screen: right and
// up in the flat map and the box, east and north of the tangent plane on the
// globe.
class mLineView {
  public:
    mLineView();

    GRAPHICS_DIMENSION dimension;

    // The size of a routine in this view: flat pixels, box or globe scene units.
    float pick(float flat, float box, float globe) const;

    // Lifted vertices (just above the map or the globe) of the placeable points.
    std::vector<tag_mpointex> lift(int count, const float* lon, const float* lat) const;
    // Plain vertices (on the map or the globe) of the placeable points.
    std::vector<tag_mpoint> plain(int count, const float* lon, const float* lat) const;

    double distance(const tag_mpointex& a, const tag_mpointex& b) const;  // on screen
    double length(const std::vector<tag_mpointex>& points) const;         // on screen

    // The point at distance t along the line and the index of its segment;
    // t = 0 gives vertex 0, t beyond the length the last vertex (index count - 1).
    int findPoint(const tag_mpointex* points, int count, float t, tag_mpointex* out) const;
    // The same on plain points (longitude and latitude taken as 0): the index and
    // the found point's x, y, z.
    int findPoint(const tag_mpoint* points, int count, float t, tag_mpoint* out) const;

    // Direction from a to b in the screen frame.
    double direction(const tag_mpointex& a, const tag_mpointex& b) const;
    // Direction from a to b as the toolkit's shapes take their angle: the image's
    // y-down angle in the flat map, the box's, or from longitudes and latitudes.
    double shape_angle(const tag_mpointex& a, const tag_mpointex& b) const;
    // p moved by size (this view's units) along angle, in the frame at `at`.
    tag_mpointex offset(const tag_mpointex& p, double angle, float size,
                        const tag_mpointex& at) const;
    tag_mpointex offset(const tag_mpointex& p, double angle, float size) const {
        return offset(p, angle, size, p);
    }
    // The point at u along angle and v across it (to its left) from m, in the
    // working units of the view (not divided by the scale).
    tag_mpointex place(const tag_mpointex& m, double angle, double u, double v) const;

    // Twice the signed area of the polygon as seen on screen: positive when counter-clockwise.
    double screen_area(const std::vector<tag_mpointex>& points) const;

    tag_mpointex midpoint(const tag_mpointex& a, const tag_mpointex& b) const;
    static double chord(const tag_mpointex& a, const tag_mpointex& b);  // working units

  private:
    void to_screen(const tag_mpointex& p, double out[3]) const;
    void from_screen(const double s[3], tag_mpointex* out) const;
    void locate(tag_mpointex* p) const;  // longitude and latitude of x, y, z
    void frame(const tag_mpointex& at, double right[3], double up[3]) const;

    float m_scale;
    float m_offsets[3];
    float m_quaternion[4];
};

// One primitive of the toolkit from working vertices.
void draw_points(int kind, const std::vector<tag_mpointex>& points);
void draw_points(int kind, const tag_mpointex* points, int count);

#endif
