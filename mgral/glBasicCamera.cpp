/*
 * Builds the view and projection matrices, row by row for column vectors. SetViewParameters turns
 * eye, target and up into three perpendicular axes, which become the rows of the view matrix. The
 * projections map the frustum or box in front of the eye to -1..1, with the near plane at -1. View
 * and projection can be set in either order.
 */
#include "mgral/glBasicCamera.h"

#include <cmath>

#include "mgral/mRenderMath.h"

namespace {

void normalize3(float* v) {
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len < mRender::kSmallLength) return;
    for (int i = 0; i < 3; ++i) v[i] /= len;
}

}  // namespace

void glBasicCamera::SetViewParameters(const mRender::mVector3<float>& e,
                                      const mRender::mVector3<float>& target,
                                      const mRender::mVector3<float>& up) {
    eye[0] = e.x;
    eye[1] = e.y;
    eye[2] = e.z;
    float f[3] = {target.x - e.x, target.y - e.y, target.z - e.z};
    normalize3(f);
    for (int i = 0; i < 3; ++i) forward[i] = f[i];
    float u0[3] = {up.x, up.y, up.z};
    float s[3], u[3];
    // up must not be parallel to f: the product would be zero, and normalize3 leaves it so. u
    // needs no normalising, as s and f are perpendicular unit vectors.
    mRender::vector_cross_product(f, u0, s);
    normalize3(s);
    mRender::vector_cross_product(s, f, u);
    float* m = view.m;
    m[0] = s[0];
    m[1] = s[1];
    m[2] = s[2];
    m[3] = -mRender::vector_dot_product(s, eye);
    m[4] = u[0];
    m[5] = u[1];
    m[6] = u[2];
    m[7] = -mRender::vector_dot_product(u, eye);
    m[8] = -f[0];
    m[9] = -f[1];
    m[10] = -f[2];
    m[11] = mRender::vector_dot_product(f, eye);
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void glBasicCamera::SetPerspectiveProjection(float l, float r, float b, float t, float n, float f) {
    projection = mRender::mMatrix4x4<float>::zero();
    float* m = projection.m;
    m[0] = 2.0f * n / (r - l);
    m[2] = (r + l) / (r - l);
    m[5] = 2.0f * n / (t - b);
    m[6] = (t + b) / (t - b);
    // Depth is later divided by w = -z. With n 1 and f 3 the two entries are -2 and -3, so z = -1
    // gives -1 / 1 and z = -3 gives 3 / 3.
    m[10] = -(f + n) / (f - n);
    m[11] = -2.0f * f * n / (f - n);
    m[14] = -1.0f;
}

void glBasicCamera::SetPerspectiveProjection(float fovy, float aspect, float n, float f) {
    // Half the vertical angle in radians: 90 degrees and n 1 give top 1.
    float angle = static_cast<float>(fovy * 3.14159265358979323846 / 360.0);
    float top = std::tan(angle) * n;
    float right = aspect * top;
    SetPerspectiveProjection(-right, right, -top, top, n, f);
}

void glBasicCamera::SetOrthographicProjection(float l, float r, float b, float t, float n,
                                              float f) {
    projection = mRender::mMatrix4x4<float>::zero();
    float* m = projection.m;
    m[0] = 2.0f / (r - l);
    m[3] = -(r + l) / (r - l);
    m[5] = 2.0f / (t - b);
    m[7] = -(t + b) / (t - b);
    m[10] = -2.0f / (f - n);
    m[11] = -(f + n) / (f - n);
    m[15] = 1.0f;
}
