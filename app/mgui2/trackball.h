#pragma once
// Vectors of three floats and quaternions (x, y, z, w) of four, and the virtual trackball.
// Drag points are in -1..1 window units.

void vzero(float* v);
void vset(float* v, float x, float y, float z);
void vsub(const float* a, const float* b, float* d);  // d = a - b
void vadd(const float* a, const float* b, float* d);
void vcopy(const float* a, float* d);
void vcross(const float* a, const float* b, float* d);
float vlength(const float* v);
void vscale(float* v, float s);
void vnormal(float* v);
float vdot(const float* a, const float* b);

// Normalises axis in place; q = (axis sin(phi/2), cos(phi/2)).
void axis_to_quat(float* axis, float phi, float* q);
// The rotation q1 followed by q2; every 98th call (shared with trackball_meridian_upright)
// also normalises its result.
void add_quats(const float* q1, const float* q2, float* d);
// 4 x 4 rotation matrix of q, row by row.
void build_rotmatrix(float m[4][4], const float* q);
void trackball(float* q, float p1x, float p1y, float p2x, float p2y);
// q.xyz carries the polar axis in; vertical drags turn about x, horizontal ones about the axis.
void trackball_meridian_upright(float* q, float p1x, float p1y, float p2x, float p2y);
// The rotation by -angle about a x b, with that axis (normalised) and the angle (>= 0);
// parallel directions give the identity and angle 0.
void two_axes_to_quat2(const float* a, const float* b, float* q, float* axis, float* angle);
void two_axes_to_quat(const float* a, const float* b, float* q);
