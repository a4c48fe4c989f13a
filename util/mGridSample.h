#pragma once

// Row-major grids, x fastest: nx values per row, ny rows.

// Bilinear value at (x, y) of a grid with origin (x0, y0) and steps (dx, dy).
// The cell is clamped to the grid; a missing corner gives way to its partner
// along x, a missing row to the other row. One-row or one-column grids
// interpolate along the axis they have.
float bilerp(const float* grid, int nx, int ny, float x, float y, float x0, float y0, float dx,
             float dy, float missing);

// Separable symmetric smoothing of the window rows row0..row1-1, columns
// col0..col1-1 with the half kernel w[0..n-1] (w[0] the centre weight). The
// first and last n-1 rows of the window keep their values. Returns grid.
double* convolve(double* grid, const double* kernel, int n, int ny, int nx, int row0, int row1,
                 int col0, int col1);
