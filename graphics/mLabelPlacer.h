#ifndef GRAPHICS_MLABELPLACER_H
#define GRAPHICS_MLABELPLACER_H

#include <functional>
#include <unordered_map>
#include <vector>

#include "util/tag_mpoint.h"

// A label's rectangle on screen, device pixels (y down).
struct mScreenBox {
    float x0, y0, x1, y1;
    bool overlaps(const mScreenBox& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool contains(const mScreenBox& o) const {
        return x0 <= o.x0 && o.x1 <= x1 && y0 <= o.y0 && o.y1 <= y1;
    }
    bool operator==(const mScreenBox& o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
    bool operator!=(const mScreenBox& o) const { return !(*this == o); }
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    mScreenBox grown(float margin) const {
        return {x0 - margin, y0 - margin, x1 + margin, y1 + margin};
    }
};

// A box of w x h pixels centred on (x, y).
mScreenBox centred_box(float x, float y, float w, float h);
// Pairs of boxes that overlap.
int count_overlapping_pairs(const std::vector<mScreenBox>& boxes);

// Greedy placement of labels without overlap: a box is taken when it touches
// none taken before. A grid of buckets keeps each test local.
class mLabelPlacer {
  public:
    explicit mLabelPlacer(float bucket = 64);
    bool fits(const mScreenBox& b) const;
    bool place(const mScreenBox& b);  // taken when it fits
    void take(const mScreenBox& b);   // taken whether or not it fits (a text fixed in place)
    void clear();
    const std::vector<mScreenBox>& placed() const { return boxes; }

  private:
    void store(const mScreenBox& b);
    long long key(int i, int j) const {
        // The column's 32 bits above the row's (a negative cell shifts as unsigned).
        const unsigned long long high = static_cast<unsigned int>(i);
        return static_cast<long long>((high << 32) | static_cast<unsigned int>(j));
    }
    float bucket;
    std::vector<mScreenBox> boxes;
    std::unordered_map<long long, std::vector<int>> buckets;
};

// What fixes where things land on screen: the view kind, its scale, offsets and
// rotation and the viewport. Placements are made again only when it changes.
struct mViewSignature {
    float values[12];
    int viewport[4];
    static mViewSignature current();
    bool operator==(const mViewSignature& o) const;
    bool operator!=(const mViewSignature& o) const { return !(*this == o); }
};

// A point as the drawing calls of the current view take it (image coordinates on the flat
// chart, box coordinates with y up, globe coordinates) in device pixels; false on the
// globe's far side.
bool drawn_point_to_device(const tag_mpoint& p, float* dx, float* dy);
// A longitude and latitude in device pixels through the view's projection; false when
// the projection has no place for it or it lies on the globe's far side.
bool world_to_device(float lon, float lat, float* dx, float* dy);
// The viewport in device pixels; unbounded when the toolkit has none.
mScreenBox viewport_area();
// Whether a text colour is light: it gets a dark halo, a dark one a light halo.
bool is_light(unsigned int argb);
// Whether a text in the box or on the globe stands on a dark outline: every colour but the
// darkest (blue, purple, brown, the reds); a mid-tone green on a white one fades into cream land.
bool takes_dark_outline(unsigned int argb);
// Two triangles of the quad a b c d into a mesh of nodes and indices.
void append_quad(const tag_mpoint* corners, std::vector<tag_mpoint>& nodes,
                 std::vector<unsigned int>& triangles);

// A line's points on screen (device pixels); placed is false where a point has no place.
struct mScreenPoint {
    float x, y;
    bool placed;
};
// Offers places for labels along a line on screen, one every spacing pixels of line: the first
// half a step in (half way round a short line), one refused tried again a little further on.
// A jump of more than half the viewport (the seam, a point without place) breaks the line.
// Lines shorter than min_length get none. offer(i, t, x, y): a point t of the way from point
// i - 1 to point i, at x, y on screen; true when a label was placed there.
void walk_label_places(const std::vector<mScreenPoint>& line, float spacing, float min_length,
                       const std::function<bool(size_t i, float t, float x, float y)>& offer);

// Model units per glyph pixel of a facing scene text (drawString3ti) of size 1 at view scale 1.
const float kFacingTextScale = 0.0003f;
// Device pixels per unit of drawn coordinates at p (the scale of scene texts there, which face
// the viewer); 0 when it cannot be measured.
float device_pixels_per_unit(const tag_mpoint& p);
// Whether a device pixel shows the globe (its eye ray meets the sphere) in the current view.
bool device_point_on_globe(float dx, float dy);

#endif
