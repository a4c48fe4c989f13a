#pragma once
// Cubic Hermite smoothing of a traced line in grid coordinates (points counted from 1), shared
// by the isoline tracer and the band shading. Points closer than the step are skipped, runs
// along the grid border (x = 1, x = nx, y = 1, y = ny) stay straight, and the first point is
// output twice. A line with no point at least one step from either end is left unchanged.
#include <vector>

struct isolinePoint {
    double x, y;
};

// Smooths line (closed when its first and last points are equal) into out; step in grid units.
void spline_isoline(const std::vector<isolinePoint>& line, double step, int nx, int ny,
                    std::vector<isolinePoint>& out);
