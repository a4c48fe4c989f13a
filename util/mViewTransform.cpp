/*
 * Converts points between image and view coordinates, in the plane by scale and offset and in
 * space with a rotation as well, and steps the scale for zooming. A zoom step also shifts the
 * offset so that the given point stays where it is on screen. The zoom functions share the limit
 * test in zoomRefused and change nothing when it refuses.
 */
#include "util/mViewTransform.h"

namespace {

// Rotation matrix of the quaternion q = (x, y, z, w), row major.
void rotationMatrix(const float* q, double m[3][3]) {
    // q must have unit length, as it is not normalised here. For a quarter turn about z, q = (0,
    // 0, 0.7071, 0.7071), m[0][1] is -1 and m[1][0] is 1.
    double x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

bool zoomRefused(float scale, float f) {
    // Blocks just the direction that leads further out, so a scale past a limit can still come
    // back. The test looks at the scale before the step: 0.06 may still be halved to 0.03.
    return (scale <= 0.05f && f < 1.0f) || (scale > 50000.0f && f > 1.0f);
}

// Scale by f, moving each offset toward the point by `pull` of the distance.
void zoom2d(float f, float pull, float px, float py, float* scale, float* offx, float* offy) {
    *scale *= f;
    *offx += (px - *offx) * pull;
    *offy += (py - *offy) * pull;
}

void zoom3d(float f, float px, float py, float pz, float* scale, float* offset) {
    if (zoomRefused(*scale, f)) return;
    *scale *= f;
    const float p[3] = {px, py, pz};
    // The distance from offset to point grows by f like everything else in the view. With f = 2,
    // point 10 and offset 4, the offset becomes 4 + 6 * -1 = -2.
    for (int i = 0; i < 3; ++i) offset[i] += (p[i] - offset[i]) * (1.0f - f);
}

}  // namespace

void convert_coordinate_im2gl(float x, float y, float* ox, float* oy, float offx, float offy,
                              float scale) {
    *ox = x * scale + offx;
    *oy = y * scale + offy;
}

void convert_coordinate_gl2im(float x, float y, float* ox, float* oy, float offx, float offy,
                              float scale) {
    *ox = (x - offx) / scale;
    *oy = (y - offy) / scale;
}

void convert_3dcoordinate_im2gl(float x, float y, float z, float* ox, float* oy, float* oz,
                                const float* q, float scale, const float* t) {
    double m[3][3];
    rotationMatrix(q, m);
    const double p[3] = {x, y, z};
    double r[3];
    // Indexing m by column applies the transpose, which for a unit quaternion is the inverse
    // rotation.
    for (int i = 0; i < 3; ++i) r[i] = m[0][i] * p[0] + m[1][i] * p[1] + m[2][i] * p[2];
    *ox = static_cast<float>(scale * r[0] + t[0]);
    *oy = static_cast<float>(scale * r[1] + t[1]);
    *oz = static_cast<float>(scale * r[2] + t[2]);
}

void convert_3dcoordinate_gl2im(float x, float y, float z, float* ox, float* oy, float* oz,
                                const float* q, float scale, const float* t) {
    double m[3][3];
    rotationMatrix(q, m);
    // Undoes the steps in reverse order: shift, scale, then rotation. The scale must not be 0.
    const double p[3] = {(x - t[0]) / double(scale), (y - t[1]) / double(scale),
                         (z - t[2]) / double(scale)};
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2];
    *ox = static_cast<float>(r[0]);
    *oy = static_cast<float>(r[1]);
    *oz = static_cast<float>(r[2]);
}

void zoomin(float factor, float px, float py, float* scale, float* offx, float* offy) {
    float f = factor;
    if (zoomRefused(*scale, f)) return;
    // Here the offset is in unscaled units, so its distance to the point shrinks as the scale
    // grows. With f = 2, point 10 and offset 4, pull is 0.5 and the offset becomes 7: distance 6
    // turns into 3.
    zoom2d(f, 1.0f - 1.0f / f, px, py, scale, offx, offy);
}

void zoomout(float factor, float px, float py, float* scale, float* offx, float* offy) {
    float f = 1.0f / factor;
    if (zoomRefused(*scale, f) || *scale <= 0.01f || *scale > 100000.0f) return;
    zoom2d(f, 1.0f - 1.0f / f, px, py, scale, offx, offy);
}

void glzoomin(float factor, float px, float py, float* scale, float* offx, float* offy) {
    float f = factor;
    if (zoomRefused(*scale, f)) return;
    // The offset is in view units, as in convert_coordinate_im2gl, hence 1 - f and not the 1 - 1 /
    // f of zoomin.
    zoom2d(f, 1.0f - f, px, py, scale, offx, offy);
}

void glzoomout(float factor, float px, float py, float* scale, float* offx, float* offy) {
    float f = 1.0f / factor;
    if (zoomRefused(*scale, f)) return;
    zoom2d(f, 1.0f - f, px, py, scale, offx, offy);
}

void gl3dzoomin(float factor, float px, float py, float pz, float* scale, float* offset) {
    zoom3d(factor, px, py, pz, scale, offset);
}

void gl3dzoomout(float factor, float px, float py, float pz, float* scale, float* offset) {
    // The reciprocal makes this undo gl3dzoomin with the same factor and point, apart from
    // rounding and refused steps.
    zoom3d(1.0f / factor, px, py, pz, scale, offset);
}
