#pragma once
// Pre-smoothing of a grid before contouring (ENUM_SMOOTH_METHOD): 5- or 9-point running means
// or Gaussian weights, along the rows and then along the columns, in place. Points near
// missing values (9999) and the missing values themselves keep their values.
void do_smoothing(double* values, int nx, int ny, int method);
