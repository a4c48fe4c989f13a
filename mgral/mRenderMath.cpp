/*
 * Does the vector, matrix, power-of-two and ray arithmetic in free functions without shared state.
 * Matrices are 16 floats row by row, and the float (*)[4] forms address the same layout. Functions
 * differ in whether the output may overlap an input: vector_cross_product, vector_transform and
 * invert_matrix finish reading before they write, matrix_product does not. Where a bool reports
 * failure, the outputs keep their old values.
 */
#include "mgral/mRenderMath.h"

#include <cmath>
#include <cstring>

namespace mRender {

bool normalize_vector(float* v) {
    // w counts towards the length, so a point with w 1 would not get a unit x, y, z.
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    if (len <= kSmallLength) return false;
    float s = 1.0f / len;
    for (int i = 0; i < 4; ++i) v[i] *= s;
    return true;
}

void vector_cross_product(const float* a, const float* b, float* out) {
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

float vector_dot_product(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void vector_transform(const float* m, const float* v, float* out) {
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3] * v[3];
    std::memcpy(out, r, sizeof r);
}

// result must not be a or b, because elements are written while later ones still read the inputs.
void matrix_product(const float (*a)[4], const float (*b)[4], float (*result)[4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result[i][j] =
                a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

void matrix_transpose(float (*m)[4]) {
    // j starts above the diagonal so that a pair is swapped once; a full loop would swap it back.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            float t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
}

// q must have unit length, or the result is no pure rotation. For 90 degrees about z, q is (0, 0,
// 0.7071, 0.7071): m[0][0] is 1 - 2 * 0.5 = 0, m[0][1] is -1 and m[1][0] is 1, so x turns to y.
void build_rotation_matrix(float (*m)[4], const float* q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y - z * w);
    m[0][2] = 2.0f * (x * z + y * w);
    m[0][3] = 0.0f;
    m[1][0] = 2.0f * (x * y + z * w);
    m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    m[1][2] = 2.0f * (y * z - x * w);
    m[1][3] = 0.0f;
    m[2][0] = 2.0f * (x * z - y * w);
    m[2][1] = 2.0f * (y * z + x * w);
    m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

// Inverse by cofactors (the adjugate divided by the determinant).
bool invert_matrix(const float* m, float* dst) {
    // c holds the cofactors already transposed, so c[4] belongs to m[1]. Keeping it apart from dst
    // lets both arguments be the same array.
    float c[16];
    c[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    c[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    c[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    c[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    c[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    c[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    c[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    c[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    c[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    c[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    c[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    c[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    c[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    c[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    c[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    c[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expansion along the first row; only an exact zero counts as singular.
    float det = m[0] * c[0] + m[1] * c[4] + m[2] * c[8] + m[3] * c[12];
    if (det == 0.0f) return false;
    float s = 1.0f / det;
    for (int i = 0; i < 16; ++i) dst[i] = c[i] * s;
    return true;
}

mMatrix4x4<float> inv(mMatrix4x4<float> m) {
    // invert_matrix leaves its output alone on failure, so this start value becomes the result.
    mMatrix4x4<float> r = mMatrix4x4<float>::zero();
    invert_matrix(m.m, r.m);
    return r;
}

bool isPowerOfTwo(int n) {
    if (n <= 0) return false;
    // Wider than int, because for n above 2^30 p reaches 2^31.
    long long p = 1;
    while (p < n) p <<= 1;
    return p == n;
}

int getNearestPowerOfTwo(int n, int limit) {
    if (n < 1 || limit < 1) return 0;
    // p ends one step past the largest power within both bounds, and the final shift takes it
    // back: n 100 and limit 50 stop at 64 and give 32.
    long long p = 1;
    while (p <= n && p <= limit) p <<= 1;
    return static_cast<int>(p >> 1);
}

int nextPowerOf2(int n) {
    if (n <= 0) return 0;
    // Taking 1 off first keeps exact powers: 8 gives 7, then 8. The shifts copy the top bit into
    // all lower ones, so 5 goes 4, 7, 8. The result fits an int for n up to 2^30.
    unsigned v = static_cast<unsigned>(n) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

bool RayTriangleIntersection(const float* origin, const float* direction, const float* p0,
                             const float* p1, const float* p2, float* hit, float* t) {
    float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    float pv[3];
    vector_cross_product(direction, e2, pv);
    float det = vector_dot_product(pv, e1);
    double ddet = det;
    // det is near zero when the ray runs parallel to the plane or the triangle has no area. Either
    // sign passes, so both faces can be hit.
    if (ddet > -1e-6 && ddet < 1e-6) return false;
    float s[3] = {origin[0] - p0[0], origin[1] - p0[1], origin[2] - p0[2]};
    float invDet = 1.0f / det;
    // Edges and corners belong to the triangle with a little slack: a ray through a vertex
    // that triangles share must not slip between them by rounding.
    const float slack = 1e-5f;
    float u = vector_dot_product(s, pv) * invDet;
    if (u < -slack || u > 1.0f + slack) return false;
    float q[3];
    vector_cross_product(s, e1, q);
    float v = vector_dot_product(q, direction) * invDet;
    if (v < -slack || u + v > 1.0f + slack) return false;
    *t = vector_dot_product(q, e2) * invDet;
    // u and v weigh p1 and p2, and w is the rest for p0. t counts in lengths of direction, which
    // need not be a unit vector.
    float w = 1.0f - u - v;
    for (int i = 0; i < 3; ++i) hit[i] = p0[i] * w + p1[i] * u + p2[i] * v;
    return true;
}

}  // namespace mRender
