#pragma once

// Smooths a polyline with a chord-length parameterised cubic spline, seven
// output points per segment. End condition 1: tangents fixed at (0.5, 0.5);
// 2: parabolic end segments; 3: natural (zero curvature at the ends).
// Returns a malloc'ed array of interleaved x, y (release with free()) and the
// point count in *count; null for a bad end condition, fewer than two
// distinct points or no memory. The input arrays are not changed.
double* spline(double* x, double* y, int n, int end, int* count);
