#include "data/gridBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

const size_t kHugePage = size_t(2) << 20;

}  // namespace

double* new_grid_block(size_t n) {
    if (n > SIZE_MAX / sizeof(double)) return nullptr;
    return static_cast<double*>(malloc(n ? n * sizeof(double) : 1));
}

double* new_bulk_grid_block(size_t n) {
    if (n > SIZE_MAX / sizeof(double)) return nullptr;
    const size_t bytes = n * sizeof(double);
    if (bytes < 2 * kHugePage) return new_grid_block(n);
    // Rounded up to whole huge pages where that costs little, so that the tail is one too.
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const size_t size = whole - bytes <= bytes / 8 ? whole : bytes;
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, size) != 0) return nullptr;
    // A hint: refused, the block still serves.
    madvise(block, size / kHugePage * kHugePage, MADV_HUGEPAGE);
    return static_cast<double*>(block);
}
