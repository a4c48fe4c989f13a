#ifndef MGRAL_TAG_MLINE_H
#define MGRAL_TAG_MLINE_H

#include <vector>

#include "util/tag_mpoint.h"

// One polyline of a symbol; closed ones are drawn as loops.
struct tag_mline {
    bool closed = false;
    std::vector<tag_mpoint> points;  // z is 0
};

#endif
