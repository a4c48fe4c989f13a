/*
 * Blends corner values by fractional weights, with TriLerp built from two BiLerp calls.
 */
#ifndef VOLUME_FLOW_INTERPOLATOR_H
#define VOLUME_FLOW_INTERPOLATOR_H

namespace OSUFlow {

// Weights are floats in 0 ... 1.
inline float Lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// w[0] blends a to b and e to f; w[1] then blends those two results.
inline float BiLerp(float a, float b, float e, float f, const float w[2]) {
    return (1.0f - w[1]) * ((1.0f - w[0]) * a + w[0] * b) + w[1] * ((1.0f - w[0]) * e + w[0] * f);
}

// Corners in the order (0,0,0), (1,0,0), (0,1,0), (1,1,0), (0,0,1), (1,0,1),
// (0,1,1), (1,1,1) of (x, y, z).
inline float TriLerp(const float c[8], const float w[3]) {
    return (1.0f - w[2]) * BiLerp(c[0], c[1], c[2], c[3], w) +
           w[2] * BiLerp(c[4], c[5], c[6], c[7], w);
}

// Weights belong to a[1], a[2] and a[3]; a[0] implicitly gets one minus their sum.
inline float BaryInterp(const float a[4], const float w[3]) {
    return a[0] + (a[1] - a[0]) * w[0] + (a[2] - a[0]) * w[1] + (a[3] - a[0]) * w[2];
}

}  // namespace OSUFlow

#endif
