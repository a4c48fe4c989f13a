// Where band outlines start in a strip: on crossings of the level, on the strip's edges and on
// the edges of missing-value regions, in scan order (rows, then columns).
#include <algorithm>
#include <cmath>

#include "analysis/isoline_shade.h"

void isoline_shade::find_strip_crossings(const double* levels, int level_count) {
    // A side from a to b is crossed by the levels L with min(a, b) <= L < max(a, b): with
    // bucket(v) = number of levels below v, the sorted levels bucket(min) .. bucket(max) - 1.
    for (std::vector<int>& list : crossings_) list.clear();
    std::vector<double>& sorted = sorted_levels_;
    sorted.resize(level_count);
    for (int p = 0; p < level_count; ++p) sorted[p] = levels[sorted_[p]];
    const int first = first_row_, last = last_row_;
    std::vector<int>& bucket = bucket_;
    bucket.resize(size_t(last - first + 1) * nx_);
    const double* row_values = values_ + size_t(first - 1) * nx_;
    // Neighbouring values are mostly close: without NaN levels, the count of levels below v
    // is found by stepping from the count of the point before.
    int below = 0;
    for (size_t k = 0; k < bucket.size(); ++k) {
        double v = row_values[k];
        if (v == missing_) {
            bucket[k] = -1;
        } else if (!levels_ordered_ || std::isnan(v)) {
            bucket[k] = int(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
        } else {
            while (below < level_count && sorted[below] < v) ++below;
            while (below > 0 && !(sorted[below - 1] < v)) --below;
            bucket[k] = below;
        }
    }
    auto add = [&](int a, int b, int code) {
        if (a < 0 || b < 0 || a == b) return;
        for (int p = std::min(a, b); p < std::max(a, b); ++p)
            crossings_[sorted_[p]].push_back(code);
    };
    for (int j = first; j <= last; ++j)
        for (int i = 1; i <= nx_; ++i) {
            size_t at = size_t(j - first) * nx_ + (i - 1);
            int code = int(at) << 1;
            if (i < nx_) add(bucket[at], bucket[at + 1], code);
            if (j < last) add(bucket[at], bucket[at + nx_], code | 1);
        }
}

void isoline_shade::find_edge_runs(int level_count) {
    // Along the strip's bottom and top rows (without missing values), the runs of sides whose
    // ends both lie beyond a level: one list per level, by its position p among the sorted
    // levels (counted from the top for descending levels). A point lies beyond the levels
    // p < depth(v), with depth the number of levels below v (above v when descending).
    runs_ready_ = !strip_missing_ && levels_ordered_;
    if (!runs_ready_) return;
    const int n = level_count;
    for (int row = 0; row < 2; ++row) {
        std::vector<std::vector<std::pair<int, int>>>& runs = edge_runs_[row];
        runs.resize(n);
        for (std::vector<std::pair<int, int>>& list : runs) list.clear();
        const size_t at = size_t(row ? last_row_ - first_row_ : 0) * nx_;
        auto depth = [&](int i) {  // of point i of the row
            int b = bucket_[at + i - 1];
            if (b < 0 ||
                std::isnan(values_[size_t((row ? last_row_ : first_row_) - 1) * nx_ + i - 1]))
                return 0;
            return descending_ ? n - b : b;
        };
        // A side's depth is the smaller of its ends'; runs open where it grows, close where
        // the next side's is smaller.
        int before = 0, here = std::min(depth(1), depth(2));
        for (int i = 1; i < nx_; ++i) {
            int next = i + 1 < nx_ ? std::min(depth(i + 1), depth(i + 2)) : 0;
            for (int p = before; p < here; ++p) runs[p].push_back({i, i});
            for (int p = next; p < here; ++p) runs[p].back().second = i;
            before = here;
            here = next;
        }
    }
}

void isoline_shade::shade_level(int k, double level, int w, int colour) {
    level_ = level;
    set_strip_flags();
    const int first = first_row_, last = last_row_;
    // Outlines that start on a crossing of the level, in scan order (rows, columns, the
    // horizontal side before the vertical one).
    for (int code : crossings_[k]) {
        int at = code >> 1;
        int i = at % nx_ + 1, j = at / nx_ + first;
        if (!(code & 1)) {
            if (H(i, j) == 0 || H(i, j) == 8) {
                if (j == last) follow(i, j - 1, 3, level, w, colour);
                else follow(i, j, 1, level, w, colour);
            }
        } else if (V(i, j) == 0 || V(i, j) == 8) {
            if (i == nx_) follow(i - 1, j, 2, level, w, colour);
            else follow(i, j, 4, level, w, colour);
        }
    }
    start_on_edges(rank_[k], level, w, colour);
}

void isoline_shade::shade_below_first(double lo, double hi, double first_level, int colour) {
    // The region on the near side of the first level has no line of its own to start from:
    // the strip's whole valid area goes first in the first colour, and the first level's
    // polygons are painted over it. A level just short of the strip's values makes every
    // valid point inside, so the outlines run along the strip and missing-value edges only.
    level_ = descending_ ? hi : std::nextafter(lo, -HUGE_VAL);
    set_strip_flags();
    start_on_edges(-1, first_level, 0, colour);
}

void isoline_shade::start_on_edges(int rank, double level, int w, int colour) {
    if (rank >= 0 && runs_ready_) return start_on_clear_edges(rank, level, w, colour);
    const int first = first_row_, last = last_row_;
    // Outlines that start on the strip edge or on a missing-value edge. Inner rows of a strip
    // without missing values can start only on the left and right columns.
    for (int j = first; j <= last; ++j) {
        bool full_row = j == first || j == last || strip_missing_;
        for (int i = 1; i <= nx_; i = (full_row || i == nx_ || nx_ == 1) ? i + 1 : nx_) {
            if (i < nx_) {
                auto both = [&]() { return inside(r(i, j)) && inside(r(i + 1, j)); };
                if (j == first && H(i, j) == 0 && both()) follow(i, j, 5, level, w, colour);
                if (j == last && H(i, j) == 0 && both()) follow(i, j, 6, level, w, colour);
                if (H(i, j) == 8 && both()) follow(i + 1, j, 9, level, w, colour);
            }
            if (j < last) {
                auto both = [&]() { return inside(r(i, j)) && inside(r(i, j + 1)); };
                if (i == 1 && V(i, j) == 0 && both()) follow(i, j, 7, level, w, colour);
                if (i == nx_ && V(i, j) == 0 && both()) follow(i, j, 8, level, w, colour);
                if (V(i, j) == 8 && both()) follow(i, j + 1, 10, level, w, colour);
            }
        }
    }
}

void isoline_shade::start_on_clear_edges(int rank, double level, int w, int colour) {
    // The scan of start_on_edges for a strip without missing values, visiting only the sides
    // of the bottom and top rows whose ends are both beyond the level.
    const int first = first_row_, last = last_row_;
    const int p = descending_ ? int(edge_runs_[0].size()) - 1 - rank : rank;
    auto column_start = [&](int i, int j, int state) {
        if (V(i, j) == 0 && inside(r(i, j)) && inside(r(i, j + 1)))
            follow(i, j, state, level, w, colour);
    };
    auto row_starts = [&](int row, int j, int state) {
        bool left_column_done = row == 1;
        for (const std::pair<int, int>& run : edge_runs_[row][p])
            for (int i = run.first; i <= run.second; ++i) {
                if (!left_column_done && i > 1) {
                    column_start(1, j, 7);
                    left_column_done = true;
                }
                if (H(i, j) == 0) follow(i, j, state, level, w, colour);
            }
        if (!left_column_done) column_start(1, j, 7);
    };
    row_starts(0, first, 5);
    column_start(nx_, first, 8);
    for (int j = first + 1; j < last; ++j) {
        column_start(1, j, 7);
        column_start(nx_, j, 8);
    }
    row_starts(1, last, 6);
}
