#pragma once

// Image (projected plane) <-> view coordinates, and the zoom steps of the views.

// out = in * scale + offset, per axis.
void convert_coordinate_im2gl(float x, float y, float* ox, float* oy, float offx, float offy,
                              float scale);
// out = (in - offset) / scale.
void convert_coordinate_gl2im(float x, float y, float* ox, float* oy, float offx, float offy,
                              float scale);
// out = scale * R(q)^T * p + t; q = (x, y, z, w), t has three components.
void convert_3dcoordinate_im2gl(float x, float y, float z, float* ox, float* oy, float* oz,
                                const float* q, float scale, const float* t);
// The inverse: out = R(q) * (p - t) / scale.
void convert_3dcoordinate_gl2im(float x, float y, float z, float* ox, float* oy, float* oz,
                                const float* q, float scale, const float* t);

// Zoom about the point (px, py); each does nothing beyond the scale limits.
void zoomin(float factor, float px, float py, float* scale, float* offx, float* offy);
void zoomout(float factor, float px, float py, float* scale, float* offx, float* offy);
void glzoomin(float factor, float px, float py, float* scale, float* offx, float* offy);
void glzoomout(float factor, float px, float py, float* scale, float* offx, float* offy);
void gl3dzoomin(float factor, float px, float py, float pz, float* scale, float* offset);
void gl3dzoomout(float factor, float px, float py, float pz, float* scale, float* offset);
