/*
 * Fills the areas between contour levels with polygons handed to a builder. Both entry points lead
 * into shade, which stores the grid and settings in members, ranks the levels and cuts the grid
 * into strips. In each strip the side flags are prepared first, then the levels are shaded in list
 * order, each passing its colour on to the next. finish thins an outline, converts it to world
 * coordinates and either sends it at once or keeps it as a hole; deliver_holes sends the kept ones
 * after the strip's last level.
 */
#include "analysis/isoline_shade.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

isoline_shade::isoline_shade(contourBuilder* builder)
    : builder_(builder), spline_(true), spline_step_(0.25) {}

isoline_shade::~isoline_shade() {}

bool isoline_shade::create_isoshade(const double* values, int nx, int ny, const double* levels,
                                    const int* colours, double origin_x, double origin_y,
                                    double step_x, double step_y, double missing, int level_count,
                                    int strip_height) {
    return shade(values, nx, ny, levels, colours, origin_x, origin_y, step_x, step_y, missing,
                 level_count, strip_height, false);
}

// Levels are expected from high to low here, because shade_strip treats levels[k + 1] as the next
// one down; colours[k] stays paired with levels[k].
bool isoline_shade::create_isoshade_high2low(const double* values, int nx, int ny,
                                             const double* levels, const int* colours,
                                             double origin_x, double origin_y, double step_x,
                                             double step_y, double missing, int level_count,
                                             int strip_height) {
    return shade(values, nx, ny, levels, colours, origin_x, origin_y, step_x, step_y, missing,
                 level_count, strip_height, true);
}

bool isoline_shade::shade(const double* values, int nx, int ny, const double* levels,
                          const int* colours, double origin_x, double origin_y, double step_x,
                          double step_y, double missing, int level_count, int strip_height,
                          bool descending) {
    values_ = values;
    nx_ = nx;
    ny_ = ny;
    origin_x_ = origin_x;
    origin_y_ = origin_y;
    step_x_ = step_x;
    step_y_ = step_y;
    missing_ = missing;
    descending_ = descending;
    failures_ = 0;
    holes_.clear();
    spline_step_ = std::min(std::fabs(step_x), std::fabs(step_y)) > 0.1 ? 0.25 : 0.1;
    // Input that leaves nothing to shade counts as success; false is kept for failed allocations
    // and a non-zero failures_.
    if (!values || !levels || !colours || nx < 2 || ny < 2 || level_count <= 0) return true;
    if (step_y == 0 || !std::isfinite(step_y)) return true;
    int h = std::max(1, strip_height);
    sorted_.resize(level_count);
    rank_.resize(level_count);
    for (int k = 0; k < level_count; ++k) sorted_[k] = k;
    std::sort(sorted_.begin(), sorted_.end(), [&](int a, int b) { return levels[a] < levels[b]; });
    // rank_ is the inverse of sorted_: levels 30, 10, 20 give sorted_ = 1, 2, 0 and rank_ = 2, 0,
    // 1.
    for (int p = 0; p < level_count; ++p) rank_[sorted_[p]] = p;
    crossings_.assign(level_count, std::vector<int>());
    levels_ordered_ =
        std::none_of(levels, levels + level_count, [](double l) { return std::isnan(l); });
    try {
        hflags_.assign(size_t(nx) * ny, 0);
        vflags_.assign(size_t(nx) * ny, 0);
    } catch (const std::bad_alloc&) {
        printf("Error in isoline_shade: Unable to allocate flags buffer\n");
        return false;
    }
    // Strips of h cells, always towards increasing y; neighbouring strips share a row.
    std::vector<std::pair<int, int>> strips;
    // With ny = 10 and h = 4, a positive step gives rows 1-5, 5-9, 9-10. A negative one starts at
    // the last row, where y is lowest, and gives 6-10, 2-6, 1-2.
    if (step_y > 0) {
        for (int first = 1; first < ny; first += h)
            strips.push_back({first, std::min(ny, first + h)});
    } else {
        for (int last = ny; last >= 2; last -= h) strips.push_back({std::max(1, last - h), last});
    }
    try {
        for (const std::pair<int, int>& strip : strips)
            shade_strip(strip.first, strip.second, levels, colours, level_count);
    } catch (const std::bad_alloc&) {
        printf("Error in isoline_shade: Unable to allocate xy coord buffer\n");
        holes_.clear();
        return false;
    }
    return failures_ == 0;
}

void isoline_shade::shade_strip(int first_row, int last_row, const double* levels,
                                const int* colours, int level_count) {
    {
        first_row_ = first_row;
        last_row_ = last_row;
        // The bounds start reversed, so a strip of only missing values keeps lo > hi, which rules
        // out shade_below_first below.
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (int j = first_row_; j <= last_row_; ++j)
            for (int i = 1; i <= nx_; ++i) {
                double v = r(i, j);
                if (v == missing_) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        prepare_strip();
        find_strip_crossings(levels, level_count);
        find_edge_runs(level_count);
        bool below_first = descending_ ? hi > levels[0] : lo <= levels[0];
        if (below_first && lo <= hi) shade_below_first(lo, hi, levels[0], colours[0]);
        // w holds the colour of the last level shaded in this strip, 0 before the first. With
        // rising levels 10, 20, 30 and values 22 to 28, level 10 is passed over, 20 is shaded and
        // sets w, and 30 is skipped and leaves w as it is.
        int w = 0;
        for (int k = 0; k < level_count; ++k) {
            int colour = colours[k];
            double level = levels[k];
            bool skip;
            if (!descending_) {
                if (k < level_count - 1 && lo > levels[k + 1]) continue;  // painted over next
                skip = hi < level;
            } else {
                if (k < level_count - 1 && hi < levels[k + 1]) continue;
                skip = lo > level;
            }
            if (skip) {
                colour = w;
            } else {
                shade_level(k, level, w, colour);
            }
            w = colour;
        }
        deliver_holes();
    }
}

void isoline_shade::prepare_strip() {
    for (int j = first_row_; j <= last_row_; ++j)
        for (int i = 1; i <= nx_; ++i) H(i, j) = V(i, j) = 0;
    // Sides of cells with a missing corner are 9; those shared with a complete cell become 8.
    strip_missing_ = false;
    for (int j = first_row_; j < last_row_; ++j)
        for (int i = 1; i < nx_; ++i) {
            if (r(i, j) == missing_ || r(i + 1, j) == missing_ || r(i, j + 1) == missing_ ||
                r(i + 1, j + 1) == missing_) {
                H(i, j) = H(i, j + 1) = V(i, j) = V(i + 1, j) = 9;
                strip_missing_ = true;
            }
        }
    if (strip_missing_) {
        // This needs a pass of its own: in a single pass, an incomplete cell visited later would
        // turn a shared side back from 8 to 9.
        for (int j = first_row_; j < last_row_; ++j)
            for (int i = 1; i < nx_; ++i) {
                if (r(i, j) == missing_ || r(i + 1, j) == missing_ || r(i, j + 1) == missing_ ||
                    r(i + 1, j + 1) == missing_)
                    continue;
                for (int* side : {&H(i, j), &H(i, j + 1), &V(i, j), &V(i + 1, j)})
                    if (*side == 9) *side = 8;
            }
    }
    // Undo records of the previous strip are dropped, not replayed, since the flags have just been
    // rebuilt.
    changed_flags_.clear();
    changed_values_.clear();
}

// The order matters when one flag changed twice: for 0 to 5 to 7 the saved values are 0 and 5, and
// only going backwards ends at 0.
void isoline_shade::set_strip_flags() {
    // Undo what the previous level of the strip changed, newest first.
    for (size_t k = changed_flags_.size(); k-- > 0;) *changed_flags_[k] = changed_values_[k];
    changed_flags_.clear();
    changed_values_.clear();
}

int isoline_shade::undcol(int i, int j) const {
    // All four diagonal neighbours must exist. The result names the diagonal whose two ends are
    // both missing while the other two are present: 1 for lower-left to upper-right in index
    // terms, 2 for the other, and 9 for any other pattern.
    if (!(1 < i && i < nx_ && 1 < j && j < ny_)) {
        printf("Logic error 32 in micapsCntrShad\n");
        return 9;
    }
    bool a = r(i - 1, j - 1) == missing_, b = r(i + 1, j + 1) == missing_;
    bool c = r(i + 1, j - 1) == missing_, d = r(i - 1, j + 1) == missing_;
    if (a && b && !c && !d) return 1;
    if (c && d && !a && !b) return 2;
    printf("Logic error 36 in micapsCntrShad\n");
    return 9;
}

bool isoline_shade::is_hole(const std::vector<isolinePoint>& outline, double level) const {
    // The region enclosed by a closed line of the level holds grid points; the first one found
    // inside the outline tells whether the enclosed region lies beyond the level or not.
    double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
    for (const isolinePoint& p : outline) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    int i0 = std::max(1, int(std::ceil(x0))), i1 = std::min(nx_, int(std::floor(x1)));
    int j0 = std::max(1, int(std::ceil(y0))), j1 = std::min(ny_, int(std::floor(y1)));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            double v = r(i, j);
            // Values equal to the level lie on the line itself: they cannot tell the sides.
            if (v == missing_ || v == level) continue;
            bool in = false;
            size_t n = outline.size();
            // Even-odd test: each edge that crosses row j to the right of i flips in. Starting b
            // at n - 1 includes the closing edge, and an edge lying along the row fails the first
            // condition, so the division never sees equal y values.
            for (size_t a = 0, b = n - 1; a < n; b = a++) {
                const isolinePoint &p = outline[a], &q = outline[b];
                if ((p.y > j) != (q.y > j) && i < (q.x - p.x) * (j - p.y) / (q.y - p.y) + p.x)
                    in = !in;
            }
            // With rising levels, an inner value of 15 inside a line of level 20 makes a hole and
            // 25 does not; descending_ swaps the two.
            if (in) return descending_ ? !(v <= level) : !(v > level);
        }
    return false;
}

namespace {

// b lies inside a straight run from a to c along a row or a column.
bool inside_run(const isolinePoint& a, const isolinePoint& b, const isolinePoint& c) {
    // The product is positive only if both steps go the same way: x = 1, 2, 3 drops the middle
    // point, while the turn back in 1, 3, 2 keeps it.
    bool along_row = a.y == b.y && b.y == c.y && (b.x - a.x) * (c.x - b.x) > 0;
    bool along_column = a.x == b.x && b.x == c.x && (b.y - a.y) * (c.y - b.y) > 0;
    return along_row || along_column;
}

}  // namespace

size_t isoline_shade::keep_corners(const std::vector<isolinePoint>& outline,
                                   std::vector<isolinePoint>& corners) {
    // Repeated points go first; then points inside straight runs along rows or columns (the
    // strip edges visit every grid point), which do not change the outline. One pass: each
    // distinct point is kept or dropped once the next distinct point is known.
    corners.clear();
    // Counts points before straight runs are thinned, and that count is returned: (1,1), (2,1),
    // (3,1), (3,2) leaves three corners but returns 4.
    size_t distinct = 0;
    isolinePoint last{0, 0}, pending{0, 0};
    for (const isolinePoint& p : outline) {
        if (distinct && p.x == last.x && p.y == last.y) continue;
        last = p;
        if (++distinct == 1) corners.push_back(p);
        else if (distinct > 2 && !inside_run(corners.back(), pending, p))
            corners.push_back(pending);
        if (distinct > 1) pending = p;
    }
    if (distinct >= 2) corners.push_back(pending);
    return distinct;
}

void isoline_shade::finish(double level, int w, int colour, bool touched, size_t skipped) {
    std::vector<isolinePoint>& raw = outline_;
    if (raw.size() < 2) {
        raw.clear();
        return;
    }
    const std::vector<isolinePoint>* outline = &raw;
    if (spline_) {
        spline_isoline(raw, spline_step_, nx_, ny_, smoothed_);
        outline = &smoothed_;
    }
    std::vector<isolinePoint>& points = points_;
    // A closed triangle A, B, C, A just reaches four, as only consecutive repeats are left out of
    // the count. This also discounts the first point that spline_isoline outputs twice.
    if (keep_corners(*outline, points) + skipped < 4) {
        raw.clear();
        return;
    }
    // The test reads raw, which stays in grid coordinates as is_hole requires; only points is
    // converted. A touched outline is never taken as a hole.
    bool hole = !touched && is_hole(raw, level);
    for (isolinePoint& p : points) {
        p.x = origin_x_ + step_x_ * (p.x - 1);
        p.y = origin_y_ + step_y_ * (p.y - 1);
    }
    if (hole) {
        // A hole takes w, the colour from before this level, not the level's own colour.
        holes_.push_back(Hole{w, level, points});
    } else {
        builder_->newShadedLine(level, std::min(99, std::max(0, colour)), 0);
        for (const isolinePoint& p : points) builder_->addShadedPoint(p.x, p.y, false);
        builder_->addShadedLine();
    }
    raw.clear();
}

void isoline_shade::deliver_holes() {
    // Taken from the back, holes of later levels go out first. With rising levels, a level 10 hole
    // nested in a level 20 hole therefore reaches the builder after the one around it.
    while (!holes_.empty()) {
        const Hole& hole = holes_.back();
        builder_->newShadedLine(hole.level, std::min(99, std::max(0, hole.colour)), 1);
        for (const isolinePoint& p : hole.points) builder_->addShadedPoint(p.x, p.y, false);
        builder_->addShadedLine();
        holes_.pop_back();
    }
}
