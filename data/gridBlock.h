#pragma once
// Value blocks of grids, malloc-compatible (free() releases them).
#include <cstddef>

// n doubles from malloc, which hands a freed block of the same size on to the next grid
// loaded; null when memory runs out.
double* new_grid_block(size_t n);

// n doubles for one of many grids filled at once: large blocks on huge pages where the
// system gives them, so that fresh memory takes few page faults; null when memory runs out.
double* new_bulk_grid_block(size_t n);
