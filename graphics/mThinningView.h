#ifndef GRAPHICS_MTHINNINGVIEW_H
#define GRAPHICS_MTHINNINGVIEW_H

class layoutManager;

// The view a layer's thinning was worked out for: the view kind, its scale, where it looks and
// the viewport. Layers keep the one of their last thinning and thin again when the view now
// replaces it.
struct mThinningView {
    // The view being drawn.
    static mThinningView current();
    // Whether thinning worked out for `last` no longer fits this view: another view kind, scale
    // or viewport at once; another place or turn (a pan) once the view stands still, so that a
    // drag keeps what it shows.
    bool replaces(const mThinningView& last) const;

    // The visible range into r (lon min, lon max, lat min, lat max), r[4], r[5] the place
    // under the canvas's centre (not a number when it misses): the whole globe when the box's
    // map shows an edge (its corners may then miss the floor), the globe's far side of a pole in
    // view reaching that pole; false when none is known.
    static bool visible_range(layoutManager* layout, float* r);
    // Where a grid's spacing is measured, from the visible range r (lon min, lon max, lat min,
    // lat max, then the place under the canvas's centre, not a number when it misses): that
    // place; else the middle of the range, unless none is known or it is the whole globe (the
    // box's map seen whole); else the grid's middle (grid_lon, grid_lat).
    static void spacing_point(const float* r, bool have_range, float grid_lon, float grid_lat,
                              float* lon, float* lat);
    // Squared pixel distance of a grid step (dlon, dlat) at (lon, lat): the shorter of the steps
    // forward and back, so that a step across the map's seam counts not.
    static int step_pixels_sqr(float lon, float lat, float dlon, float dlat);

    int dimension = -1;  // none yet
    float scale = 0;
    float offset[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};
};

#endif
