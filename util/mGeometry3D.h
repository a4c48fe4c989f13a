#pragma once

// Scales v (n doubles) to unit length; false, v unchanged, when its squared
// length is 1e-9 or less.
bool normalize_vector(double* v, int n);

// Intersection of the line (point p0, direction dir) with the plane (point q,
// normal). 1 and the point in out, or 0 when the line is parallel or an input
// is degenerate. The inputs are not changed.
int line_plane_intersection(const double* p0, const double* dir, const double* q,
                            const double* normal, double* out);
