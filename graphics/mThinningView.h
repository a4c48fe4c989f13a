#ifndef GRAPHICS_MTHINNINGVIEW_H
#define GRAPHICS_MTHINNINGVIEW_H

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
    bool operator==(const mThinningView& o) const;

    int dimension = -1;  // none yet
    float scale = 0;
    float offset[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};
};

#endif
