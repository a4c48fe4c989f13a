#ifndef MGRAL_MBOUNDINGSPHERE_H
#define MGRAL_MBOUNDINGSPHERE_H

namespace mRender {

// A sphere for the pick ray's first test.
struct mBoundingSphere {
    float center[4];  // x, y, z, w (w unused by the test)
    float radius;

    // Ray with a unit direction; t is the entry distance, or the exit one from inside.
    bool Intersect(const float* origin, const float* direction, float* t) const;
};

}  // namespace mRender

#endif
