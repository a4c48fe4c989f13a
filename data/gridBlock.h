#pragma once
// Value blocks of grids: malloc-compatible (free() releases them), large ones on huge pages
// where the system gives them, so that filling a global field takes few page faults.
#include <cstddef>

// n doubles, or null when memory runs out.
double* new_grid_block(size_t n);
