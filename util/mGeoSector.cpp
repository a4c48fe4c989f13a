/*
 * Decides whether two sectors overlap by comparing latitude and longitude ranges as plain numbers,
 * with no wrapping at 180 degrees.
 */
#include "util/mGeoSector.h"

#include <algorithm>

namespace {
bool rangesOverlap(float a0, float a1, float b0, float b1) {
    return std::max(b0, b1) > std::min(a0, a1) && std::max(a0, a1) > std::min(b0, b1);
}
}  // namespace

bool mGeoSector::Overlaps(mGeoSector other) const {
    return rangesOverlap(latFrom, latTo, other.latFrom, other.latTo) &&
           rangesOverlap(lonFrom, lonTo, other.lonFrom, other.lonTo);
}
