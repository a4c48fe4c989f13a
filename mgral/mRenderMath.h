#ifndef MGRAL_MRENDERMATH_H
#define MGRAL_MRENDERMATH_H

#include "mgral/mRenderTypes.h"

// Free geometry helpers of the toolkit, all in single precision.
namespace mRender {

// Normalisations leave vectors shorter than this unchanged.
constexpr float kSmallLength = 1.1920929e-7f;
// Degrees to radians as the matrix stack and the cameras use it.
constexpr float kDegToRad = 0.017453292f;

bool normalize_vector(float* v);  // four components; false (v kept) when too short
void vector_cross_product(const float* a, const float* b, float* out);
float vector_dot_product(const float* a, const float* b);           // first three components
void vector_transform(const float* m, const float* v, float* out);  // out = M v, 4x4
void matrix_product(const float (*a)[4], const float (*b)[4], float (*result)[4]);
void matrix_transpose(float (*m)[4]);
void build_rotation_matrix(float (*m)[4], const float* q);  // quaternion x, y, z, w
bool invert_matrix(const float* src, float* dst);           // false when singular
mMatrix4x4<float> inv(mMatrix4x4<float> m);                 // zero matrix when singular

bool isPowerOfTwo(int n);
int getNearestPowerOfTwo(int n, int limit);
int nextPowerOf2(int n);

// Moeller-Trumbore; t may be negative (triangle behind the origin).
bool RayTriangleIntersection(const float* origin, const float* direction, const float* p0,
                             const float* p1, const float* p2, float* hit, float* t);

}  // namespace mRender

#endif
