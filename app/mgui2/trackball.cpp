/*
 * Turns pointer drags into rotation quaternions, on top of small vector helpers. Both drag
 * functions derive axes and angles from two points and pass them to axis_to_quat; the upright one
 * builds two rotations and joins them with add_quats. Results go into arrays the caller supplies,
 * and the one piece of lasting state is the call counter behind the periodic normalising.
 */
#include "app/mgui2/trackball.h"

#include <cmath>

namespace {

const float kTrackballRadius = 0.8f;
const int kRenormalisePeriod = 97;
int quat_calls = 0;

float clamp_unit(float t) { return t > 1 ? 1 : (t < -1 ? -1 : t); }

// A point lifted onto a sphere that turns into a hyperbola away from the centre.
float project_to_sphere(float r, float x, float y) {
    const float d2 = x * x + y * y;
    // Sphere and hyperbola meet where d2 is half of r squared; both give r / sqrt(2) there, about
    // 0.566 for radius 0.8, so the depth has no jump.
    if (2 * d2 < r * r) return std::sqrt(r * r - d2);
    return r * r / 2 / std::sqrt(d2);
}

void unit_quat(float* q) {
    vzero(q);
    q[3] = 1;
}

void normalise_on_schedule(float* q) {
    // Rounding lets repeated products drift from unit length. The counter is common to all
    // quaternions, so it does not follow any single rotation.
    if (quat_calls++ < kRenormalisePeriod) return;
    quat_calls = 0;
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) q[i] /= len;
}

}  // namespace

void vzero(float* v) { v[0] = v[1] = v[2] = 0; }
void vset(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}
void vsub(const float* a, const float* b, float* d) {
    for (int i = 0; i < 3; ++i) d[i] = a[i] - b[i];
}
void vadd(const float* a, const float* b, float* d) {
    for (int i = 0; i < 3; ++i) d[i] = a[i] + b[i];
}
void vcopy(const float* a, float* d) {
    for (int i = 0; i < 3; ++i) d[i] = a[i];
}
void vcross(const float* a, const float* b, float* d) {
    // Built in a temporary so that d may be a or b.
    const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
    vcopy(c, d);
}
float vlength(const float* v) { return std::sqrt(vdot(v, v)); }
void vscale(float* v, float s) {
    for (int i = 0; i < 3; ++i) v[i] *= s;
}
// Needs a vector of nonzero length; a zero one would turn into NaN.
void vnormal(float* v) { vscale(v, 1.0f / vlength(v)); }
float vdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void axis_to_quat(float* axis, float phi, float* q) {
    vnormal(axis);
    vcopy(axis, q);
    vscale(q, std::sin(phi / 2));
    q[3] = std::cos(phi / 2);
}

void add_quats(const float* q1, const float* q2, float* d) {
    float t1[3], t2[3], t3[3], sum[4];
    vcopy(q1, t1);
    vscale(t1, q2[3]);
    vcopy(q2, t2);
    vscale(t2, q1[3]);
    vcross(q2, q1, t3);
    vadd(t1, t2, sum);
    vadd(t3, sum, sum);
    // The inputs are read again here, so the result stays in sum until the end and d may be q1 or
    // q2.
    sum[3] = q1[3] * q2[3] - vdot(q1, q2);
    for (int i = 0; i < 4; ++i) d[i] = sum[i];
    normalise_on_schedule(d);
}

void build_rotmatrix(float m[4][4], const float* q) {
    // The formulas hold for a unit quaternion: (0, 0, 0.707, 0.707), a quarter turn about z, gives
    // 0, -1, 0, 0 as the first row.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rows[4][4] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (z * x + y * w), 0},
        {2 * (x * y + z * w), 1 - 2 * (z * z + x * x), 2 * (y * z - x * w), 0},
        {2 * (z * x - y * w), 2 * (y * z + x * w), 1 - 2 * (y * y + x * x), 0},
        {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = rows[i][j];
}

void trackball(float* q, float p1x, float p1y, float p2x, float p2y) {
    // Equal points would give a zero axis, which cannot be normalised.
    if (p1x == p2x && p1y == p2y) {
        unit_quat(q);
        return;
    }
    float p1[3] = {p1x, p1y, project_to_sphere(kTrackballRadius, p1x, p1y)};
    float p2[3] = {p2x, p2y, project_to_sphere(kTrackballRadius, p2x, p2y)};
    float axis[3], d[3];
    vcross(p2, p1, axis);
    vsub(p1, p2, d);
    // Half the chord over the radius is the sine of half the angle: a drag from (0, 0) to (0.4, 0)
    // has a chord of about 0.414, so t is 0.259 and the turn 30 degrees. Points on the hyperbola
    // can lie more than a diameter apart, and the clamp keeps asin defined.
    const float t = clamp_unit(vlength(d) / (2 * kTrackballRadius));
    axis_to_quat(axis, 2 * std::asin(t), q);
}

void trackball_meridian_upright(float* q, float p1x, float p1y, float p2x, float p2y) {
    if (p1x == p2x && p1y == p2y) {
        unit_quat(q);
        return;
    }
    const float t1 = clamp_unit((p2y - p1y) / (2 * kTrackballRadius));
    const float t2 = clamp_unit((p1x - p2x) / (2 * kTrackballRadius));
    // The polar axis is copied out before the result overwrites q, so a caller must load it again
    // before each call.
    float x_axis[3] = {1, 0, 0}, polar[3] = {q[0], q[1], q[2]};
    float q1[4], q2[4];
    axis_to_quat(x_axis, 2 * std::asin(t1), q1);
    axis_to_quat(polar, 2 * std::asin(t2), q2);
    add_quats(q1, q2, q);
}

void two_axes_to_quat2(const float* a, const float* b, float* q, float* axis, float* angle) {
    vcross(a, b, axis);
    // Catches zero-length input too, so the division below is defined; axis is then left
    // unnormalised.
    if (vlength(axis) < 1e-9f) {
        unit_quat(q);
        *angle = 0;
        return;
    }
    *angle = std::acos(clamp_unit(vdot(a, b) / (vlength(a) * vlength(b))));
    vnormal(axis);
    vcopy(axis, q);
    // For a along x and b along y the angle is 90 degrees about z, and q becomes (0, 0, -0.707,
    // 0.707).
    vscale(q, std::sin(-*angle / 2));
    q[3] = std::cos(-*angle / 2);
}

void two_axes_to_quat(const float* a, const float* b, float* q) {
    float axis[3], angle;
    two_axes_to_quat2(a, b, q, axis, &angle);
}
