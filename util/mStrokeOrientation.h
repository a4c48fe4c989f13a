#pragma once

// Orientation of a pen stroke: +1 when its x values only fall (starting with
// a fall), -1 when they only rise, otherwise curve_orientation(); 0 below two points.
int stroke_orientation(const double* xs, const double* ys, int n);
// Turn at an extreme interior point: 2 left (counter-clockwise), -2 right,
// 0 undecided or fewer than three points.
int curve_orientation(const double* xs, const double* ys, int n);
