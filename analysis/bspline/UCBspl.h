#pragma once
// Uniform cubic B-spline basis and the lattice transforms between refinement levels.
// Lattice convention: a surface of m x n cells has (m + 3) x (n + 3) coefficients;
// storage element (i, j) holds the coefficient of index (i - 1, j - 1).
#include "analysis/bspline/GenMatrix.h"

namespace UCBspl {

double B(int k, double t);    // basis weight k = 0..3 at local coordinate t in [0, 1]
double dB(int k, double t);   // its first derivative
double ddB(int k, double t);  // its second derivative

// Locates coordinate s (in cells, 0..cells) in its cell: index i in 0..cells-1 and local
// coordinate t; the upper edge belongs to the last cell with t = 1. Values outside the
// range are clamped to the edge cell (t then lies outside [0, 1]).
void locate(double s, int cells, int& i, double& t);

// Exact refinement to twice as many cells along both axes; the surface is unchanged.
void refineCoeffsC2(const GenMatrix<float>& coarse, GenMatrix<float>& fine);
// Coarsening to half as many cells; false (destination untouched) unless both cell counts
// are even and at least 2.
bool restrictCoeffsC2(const GenMatrix<float>& fine, GenMatrix<float>& coarse);
// Refinement of a C1 lattice with double knots (2k + 2 entries to 4k + 2 per axis);
// false (destination untouched) unless both entry counts are even and at least 4.
bool refineCoeffsC1(const GenMatrix<float>& coarse, GenMatrix<float>& fine);

}  // namespace UCBspl
