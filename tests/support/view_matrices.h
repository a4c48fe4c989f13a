#ifndef TESTS_SUPPORT_VIEW_MATRICES_H
#define TESTS_SUPPORT_VIEW_MATRICES_H

// Model-view and projection matrices for the tests and benchmarks that set the
// toolkit's uniforms straight. Row-major, as mMatrix4x4 keeps them.
#include <cmath>

#include "mgral/mRenderTypes.h"

namespace view_matrix {

typedef mRender::mMatrix4x4<float> mat4;

inline mat4 translation(float x, float y, float z) {
    mat4 m = mat4::identity();
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

// About the x (0), y (1) or z (2) axis.
inline mat4 rotation(float degrees, int axis) {
    float c = std::cos(degrees * float(M_PI) / 180), s = std::sin(degrees * float(M_PI) / 180);
    mat4 m = mat4::identity();
    int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
    m(a, a) = c;
    m(a, b) = -s;
    m(b, a) = s;
    m(b, b) = c;
    return m;
}

// A perspective of the half opening angle (radians) between the near and far planes.
inline mat4 perspective(float aspect, float half_angle, float n, float f) {
    const float t = 1.0f / std::tan(half_angle);
    mat4 p{};
    p.m[0] = t / aspect;
    p.m[5] = t;
    p.m[10] = (f + n) / (n - f);
    p.m[11] = 2 * f * n / (n - f);
    p.m[14] = -1;
    return p;
}

}  // namespace view_matrix

#endif
