#pragma once

// Ascending sort of values[lo..hi] (inclusive) in place.
void do_quick_sort(double* values, int lo, int hi);
// The same, applying every exchange to index[] as well.
void do_quick_sort_index(double* values, int* index, int lo, int hi);

// One partition step around the last element; returns the pivot's final place.
int quick_sort_partition(double* values, int lo, int hi);
int quick_sort_partition_index(double* values, int* index, int lo, int hi);
