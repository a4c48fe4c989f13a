#pragma once
// Shared, reference-counted value block of the grid and image records.
// Copies of a record share one block; the last record to release it frees
// the array (which must come from malloc). Counts are plain integers: the
// records are used on one thread only.
#include <cstdint>
#include <cstdlib>
#include <new>

template <typename T>
struct data_smartPtr {
    T* values = nullptr;  // malloc'ed array, or null for an empty block
    int64_t count = 1;    // records that refer to this block

    // A new block owning values (may be null) with count 1; null when even the block fails.
    static data_smartPtr* create(T* values) {
        data_smartPtr* block = new (std::nothrow) data_smartPtr;
        if (block) block->values = values;
        return block;
    }
    // Adds a reference and returns the block.
    data_smartPtr* acquire() {
        ++count;
        return this;
    }
    // Drops one reference; frees the array and the block when it was the last.
    static void release(data_smartPtr* block) {
        if (!block) return;
        if (--block->count <= 0) {
            free(block->values);
            delete block;
        }
    }
};
