/*
 * Tests a ray against a sphere by comparing the radius with the distance from the centre to the
 * ray's line.
 */
#include "mgral/mBoundingSphere.h"

#include <cmath>

#include "mgral/mRenderMath.h"

namespace mRender {

bool mBoundingSphere::Intersect(const float* origin, const float* direction, float* t) const {
    float L[3] = {center[0] - origin[0], center[1] - origin[1], center[2] - origin[2]};
    float tc = vector_dot_product(L, direction);
    float d2 = vector_dot_product(L, L);
    float r2 = radius * radius;
    if (tc < 0.0f && d2 > r2) return false;
    // Squared distance from centre to line, by Pythagoras; needs the unit direction.
    float m2 = d2 - tc * tc;
    if (r2 < m2) return false;
    float h = std::sqrt(r2 - m2);
    *t = d2 >= r2 ? tc - h : tc + h;
    return true;
}

}  // namespace mRender
