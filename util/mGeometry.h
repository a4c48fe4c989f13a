#pragma once

#include "util/tag_mpoint.h"

// Plane geometry on doubles; polygons are closed implicitly.

double euclidist(double x1, double y1, double x2, double y2);
double euclidist3(double x1, double y1, double z1, double x2, double y2, double z2);

// Absolute shoelace area (0 below three points).
double polyarea(const double* xs, const double* ys, int n);
float polyarea(const tag_mpoint* points, int n);

// 1 when (x, y) lies inside the polygon by the crossing rule, else 0.
int pnpoly(int n, const double* xs, const double* ys, double x, double y);

// Crossing of the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4), end points included.
bool lineseg_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4, double* x, double* y);
// Crossing of the infinite lines through the two point pairs; false (outputs
// unchanged) when they are parallel.
bool line_intersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4, double* x, double* y);

// Tangent points t1, t2 (float[2]) on the circle seen from (px, py): 2, or 0
// when the point lies inside the circle.
int circle_tangent_line(float px, float py, float cx, float cy, float r, float* t1, float* t2);

// Direction from the first to the second point in degrees (-180..180).
double vector_dir(double x1, double y1, double x2, double y2);
// Whether (px, py) lies within `distance` of the segment.
bool p2l(double x1, double y1, double x2, double y2, double px, double py, double distance);
// Angle in radians (0..pi) at the centre between the directions to the two points.
double centre_angle(double cx, double cy, double x1, double y1, double x2, double y2);
