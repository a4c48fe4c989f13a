/*
 * Does component-wise arithmetic, products, distances and copies on plain float arrays that the
 * caller provides, without checking pointers or lengths.
 */
#include "util/mVector.h"

#include <cmath>

void vec3set(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void vec3add(const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i];
}

void vec3sub(const float* a, const float* b, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

float vec3dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void vec3cross(const float* a, const float* b, float* out) {
    // All three parts are computed before out is written; storing x at once would spoil the y and
    // z parts when out is a or b.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    vec3set(out, x, y, z);
}

void vec3scale(float* v, float s) {
    for (int i = 0; i < 3; ++i) v[i] *= s;
}

void vec3mult(const float* v, float s, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = v[i] * s;
}

float vec3dist(const float* a, const float* b) {
    float d[3];
    // For (1, 2, 3) and (1, 5, 7) the difference is (0, -3, -4) and the distance 5.
    vec3sub(a, b, d);
    return std::sqrt(vec3dot(d, d));
}

void vec3copy(const float* a, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = a[i];
}

void vec4copy(const float* a, float* out) {
    for (int i = 0; i < 4; ++i) out[i] = a[i];
}
