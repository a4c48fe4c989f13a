#include "util/mSort.h"

#include <utility>

namespace {

// Exchanges values (and the index array, when there is one) in step.
struct SortView {
    double* v;
    int* idx;
    void swap(int a, int b) const {
        std::swap(v[a], v[b]);
        if (idx) std::swap(idx[a], idx[b]);
    }
};

int partitionLast(const SortView& s, int lo, int hi) {
    double pivot = s.v[hi];
    int store = lo;
    for (int i = lo; i < hi; ++i) {
        if (s.v[i] <= pivot) {
            s.swap(i, store);
            ++store;
        }
    }
    s.swap(store, hi);
    return store;
}

void insertionSort(const SortView& s, int lo, int hi) {
    for (int i = lo + 1; i <= hi; ++i)
        for (int j = i; j > lo && s.v[j] < s.v[j - 1]; --j) s.swap(j, j - 1);
}

void siftDown(const SortView& s, int lo, int root, int count) {
    for (;;) {
        int child = 2 * root + 1;
        if (child >= count) return;
        if (child + 1 < count && s.v[lo + child] < s.v[lo + child + 1]) ++child;
        if (!(s.v[lo + root] < s.v[lo + child])) return;
        s.swap(lo + root, lo + child);
        root = child;
    }
}

void heapSort(const SortView& s, int lo, int hi) {
    int count = hi - lo + 1;
    for (int root = count / 2 - 1; root >= 0; --root) siftDown(s, lo, root, count);
    for (int end = count - 1; end > 0; --end) {
        s.swap(lo, lo + end);
        siftDown(s, lo, 0, end);
    }
}

// Introsort: median-of-three pivot with a Hoare split (equal values stop
// both scans, so constant runs split in the middle), recursion only into the
// smaller part, and a heap sort when the depth budget runs out. The stack
// stays O(log n) on sorted or constant input.
void sortRange(const SortView& s, int lo, int hi, int depth) {
    while (hi - lo > 16) {
        if (depth-- <= 0) {
            heapSort(s, lo, hi);
            return;
        }
        int mid = lo + (hi - lo) / 2;
        if (s.v[mid] < s.v[lo]) s.swap(mid, lo);
        if (s.v[hi] < s.v[lo]) s.swap(hi, lo);
        if (s.v[hi] < s.v[mid]) s.swap(hi, mid);
        const double pivot = s.v[mid];
        int i = lo - 1, j = hi + 1;
        for (;;) {
            do ++i;
            while (s.v[i] < pivot);
            do --j;
            while (pivot < s.v[j]);
            if (i >= j) break;
            s.swap(i, j);
        }
        // [lo, j] <= pivot <= [j + 1, hi], both parts non-empty.
        if (j - lo < hi - j) {
            sortRange(s, lo, j, depth);
            lo = j + 1;
        } else {
            sortRange(s, j + 1, hi, depth);
            hi = j;
        }
    }
    insertionSort(s, lo, hi);
}

int depthBudget(int n) {
    int depth = 0;
    while (n > 1) {
        n >>= 1;
        depth += 2;
    }
    return depth;
}

}  // namespace

void do_quick_sort(double* values, int lo, int hi) {
    if (!values || lo >= hi) return;
    sortRange(SortView{values, nullptr}, lo, hi, depthBudget(hi - lo + 1));
}

void do_quick_sort_index(double* values, int* index, int lo, int hi) {
    if (!values || lo >= hi) return;
    sortRange(SortView{values, index}, lo, hi, depthBudget(hi - lo + 1));
}

int quick_sort_partition(double* values, int lo, int hi) {
    return partitionLast(SortView{values, nullptr}, lo, hi);
}

int quick_sort_partition_index(double* values, int* index, int lo, int hi) {
    return partitionLast(SortView{values, index}, lo, hi);
}
