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
    if (!values || !levels || !colours || nx < 2 || ny < 2 || level_count <= 0) return true;
    if (step_y == 0 || !std::isfinite(step_y)) return true;
    int h = std::max(1, strip_height);
    sorted_.resize(level_count);
    rank_.resize(level_count);
    for (int k = 0; k < level_count; ++k) sorted_[k] = k;
    std::sort(sorted_.begin(), sorted_.end(), [&](int a, int b) { return levels[a] < levels[b]; });
    for (int p = 0; p < level_count; ++p) rank_[sorted_[p]] = p;
    crossings_.assign(level_count, std::vector<int>());
    try {
        hflags_.assign(size_t(nx) * ny, 0);
        vflags_.assign(size_t(nx) * ny, 0);
    } catch (const std::bad_alloc&) {
        printf("Error in isoline_shade: Unable to allocate flags buffer\n");
        return false;
    }
    // Strips of h cells, always towards increasing y; neighbouring strips share a row.
    std::vector<std::pair<int, int>> strips;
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
        bool below_first = descending_ ? hi > levels[0] : lo <= levels[0];
        if (below_first && lo <= hi) shade_below_first(lo, hi, levels[0], colours[0]);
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
        for (int j = first_row_; j < last_row_; ++j)
            for (int i = 1; i < nx_; ++i) {
                if (r(i, j) == missing_ || r(i + 1, j) == missing_ || r(i, j + 1) == missing_ ||
                    r(i + 1, j + 1) == missing_)
                    continue;
                for (int* side : {&H(i, j), &H(i, j + 1), &V(i, j), &V(i + 1, j)})
                    if (*side == 9) *side = 8;
            }
    }
    changed_.clear();
}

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
    for (size_t k = 0; k < bucket.size(); ++k) {
        double v = row_values[k];
        bucket[k] = v == missing_
                        ? -1
                        : int(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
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

void isoline_shade::set_strip_flags() {
    // Undo what the previous level of the strip changed, newest first.
    for (size_t k = changed_.size(); k-- > 0;) *changed_[k].first = changed_[k].second;
    changed_.clear();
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
    start_on_edges(level, w, colour);
}

void isoline_shade::shade_below_first(double lo, double hi, double first_level, int colour) {
    // The region on the near side of the first level has no line of its own to start from:
    // the strip's whole valid area goes first in the first colour, and the first level's
    // polygons are painted over it. A level just short of the strip's values makes every
    // valid point inside, so the outlines run along the strip and missing-value edges only.
    level_ = descending_ ? hi : std::nextafter(lo, -HUGE_VAL);
    set_strip_flags();
    start_on_edges(first_level, 0, colour);
}

void isoline_shade::start_on_edges(double level, int w, int colour) {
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

int isoline_shade::undcol(int i, int j) const {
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

void isoline_shade::follow(int i, int j, int state, double level, int w, int colour) {
    const int start_i = i, start_j = j, start_state = state;
    const int first = first_row_, last = last_row_;
    bool touched = false, allow = false;
    size_t count = 0;  // points of the outline in buffer_
    // Every step uses up a side (or turns at a corner): more steps than that is a broken walk.
    const long max_steps = 8L * nx_ * (last - first + 2) + 64;
    long steps = 0;
    auto fail = [&](const char* message) {
        if (message) printf("%s\n", message);
        ++failures_;
    };
    auto put = [&](double x, double y) {
        if (count == buffer_.size()) buffer_.resize(2 * count + 256);
        buffer_[count++] = {x, y};
    };
    auto done = [&]() {
        polygon_.assign(buffer_.begin(), buffer_.begin() + count);
        finish(level, w, colour, touched);
    };
    auto closes = [&]() { return start_state >= 5 && i == start_i && j == start_j; };

    for (;;) {
        if (++steps > max_steps) {
            printf("Window error in micapsCntrShad: outline does not close (state %d at %d %d)\n",
                   state, i, j);
            return fail(nullptr);
        }
        if (state >= 1 && state <= 4) {
            bool window = false;
            switch (state) {
                case 1: window = i >= 1 && i < nx_ && j >= first && j <= last; break;
                case 2: window = i >= 0 && i < nx_ && j >= first && j < last; break;
                case 3: window = i >= 1 && i < nx_ && j >= first - 1 && j < last; break;
                case 4: window = i >= 1 && i <= nx_ && j >= first && j < last; break;
            }
            if (!window) {
                printf("Window error in micapsCntrShad: state %d at %d %d\n", state, i, j);
                return fail(nullptr);
            }
            // Entry side, its end values and its crossing point.
            int* flag;
            double a, b;  // values at the two ends, in the order below
            int ax, ay, bx, by;
            switch (state) {
                case 1:
                    ax = i, ay = j, bx = i + 1, by = j;
                    flag = &H(i, j);
                    break;
                case 2:
                    ax = i + 1, ay = j, bx = i + 1, by = j + 1;
                    flag = &V(i + 1, j);
                    break;
                case 3:
                    ax = i, ay = j + 1, bx = i + 1, by = j + 1;
                    flag = &H(i, j + 1);
                    break;
                default:
                    ax = i, ay = j, bx = i, by = j + 1;
                    flag = &V(i, j);
                    break;
            }
            a = r(ax, ay);
            b = r(bx, by);
            double t = (level - a) / (b - a);
            put(ax + t * (bx - ax), ay + t * (by - ay));
            if (*flag == 1 || *flag == 7) return done();
            if (*flag == 9 && !allow) {
                if (state == 3 || state == 4) {
                    printf("Logic error 4 in micapsCntrShad: %i %i\n", i, j);
                    printf("Side %d, entered %i \n", state, start_state);
                }
                return fail(nullptr);
            }
            // Which end of the entry side is inside decides the turns below.
            bool turn_missing = *flag == 8 && !allow;
            bool beyond = (state == 1 && j >= last) || (state == 2 && i < 1) ||
                          (state == 3 && j < first) || (state == 4 && i >= nx_);
            if (turn_missing) {
                mark(flag, 7);
            } else {
                mark(flag, *flag == 8 ? 7 : 1);
                allow = false;
            }
            if (turn_missing || beyond) {
                bool in;
                int px, py, next;
                switch (state) {
                    case 1:
                        in = inside(r(i, j));
                        px = in ? i : i + 1, py = j;
                        next = turn_missing ? (in ? 19 : 20) : (in ? 13 : 14);
                        break;
                    case 2:
                        in = inside(r(i + 1, j));
                        px = i + 1, py = in ? j : j + 1;
                        next = turn_missing ? (in ? 22 : 21) : (in ? 16 : 15);
                        break;
                    case 3:
                        in = inside(r(i + 1, j + 1));
                        px = in ? i + 1 : i, py = j + 1;
                        next = turn_missing ? (in ? 20 : 19) : (in ? 12 : 11);
                        break;
                    default:
                        in = inside(r(i, j));
                        px = i, py = in ? j : j + 1;
                        next = turn_missing ? (in ? 22 : 21) : (in ? 18 : 17);
                        break;
                }
                put(px, py);
                i = px;
                j = py;
                state = next;
                continue;
            }
            // Leave the cell through the other crossed side (saddles by the pairing rule).
            double ll = r(i, j), lr = r(i + 1, j), ul = r(i, j + 1), ur = r(i + 1, j + 1);
            bool cb = crossed(ll, lr), cr = crossed(lr, ur), ct = crossed(ul, ur),
                 cl = crossed(ll, ul);
            auto pairing_a = [&]() {
                double ab = (level - ll) / (lr - ll), at = (level - ul) / (ur - ul);
                double al = (level - ll) / (ul - ll), ar = (level - lr) / (ur - lr);
                return std::hypot(1 - ab, ar) + std::hypot(1 - al, at) <=
                       std::hypot(ab, al) + std::hypot(1 - ar, 1 - at);
            };
            int exit = 0;  // 1 bottom, 2 right, 3 top, 4 left
            switch (state) {
                case 1:
                    if (cr && ct) exit = pairing_a() ? 2 : 4;
                    else exit = cr ? 2 : ct ? 3 : cl ? 4 : 0;
                    break;
                case 2:
                    if (ct && cl) exit = pairing_a() ? 1 : 3;
                    else exit = ct ? 3 : cl ? 4 : cb ? 1 : 0;
                    break;
                case 3:
                    if (cl && cb) exit = pairing_a() ? 4 : 2;
                    else exit = cl ? 4 : cb ? 1 : cr ? 2 : 0;
                    break;
                default:
                    if (cb && cr) exit = pairing_a() ? 3 : 1;
                    else exit = cb ? 1 : cr ? 2 : ct ? 3 : 0;
                    break;
            }
            switch (exit) {
                case 2: state = 4, i = i + 1; break;
                case 3: state = 1, j = j + 1; break;
                case 4: state = 2, i = i - 1; break;
                case 1: state = 3, j = j - 1; break;
                default: return fail("Logic error 8 in micapsCntrShad");
            }
            continue;
        }

        if ((state >= 5 && state <= 8) || (state >= 11 && state <= 18)) {
            touched = true;
            if (state >= 11 && closes()) return done();
            // Direction along the strip edge: corner, side ahead, next point, cell on a crossing.
            int corner_state = 0, missing_state, next_state, di = 0, dj = 0, cell_state, ci, cj;
            bool at_corner;
            int* ahead = nullptr;
            switch (state) {
                case 5:
                case 12:
                    at_corner = i == nx_, corner_state = 17;
                    if (!at_corner) ahead = &H(i, j);
                    missing_state = 21, next_state = 12, di = 1, cell_state = 1, ci = i, cj = j;
                    break;
                case 6:
                case 14:
                    at_corner = i == nx_, corner_state = 18;
                    if (!at_corner) ahead = &H(i, j);
                    missing_state = 22, next_state = 14, di = 1, cell_state = 3, ci = i, cj = j - 1;
                    break;
                case 7:
                case 15:
                    at_corner = j == last, corner_state = 14;
                    if (!at_corner) ahead = &V(i, j);
                    missing_state = 20, next_state = 15, dj = 1, cell_state = 4, ci = i, cj = j;
                    break;
                case 8:
                case 17:
                    at_corner = j == last, corner_state = 13;
                    if (!at_corner) ahead = &V(i, j);
                    missing_state = 19, next_state = 17, dj = 1, cell_state = 2, ci = i - 1, cj = j;
                    break;
                case 11:
                    at_corner = i == 1, corner_state = 15;
                    if (!at_corner) ahead = &H(i - 1, j);
                    missing_state = 21, next_state = 11, di = -1, cell_state = 1, ci = i - 1,
                    cj = j;
                    break;
                case 13:
                    at_corner = i == 1, corner_state = 16;
                    if (!at_corner) ahead = &H(i - 1, j);
                    missing_state = 22, next_state = 13, di = -1, cell_state = 3, ci = i - 1,
                    cj = j - 1;
                    break;
                case 16:
                    at_corner = j == first, corner_state = 12;
                    if (!at_corner) ahead = &V(i, j - 1);
                    missing_state = 20, next_state = 16, dj = -1, cell_state = 4, ci = i,
                    cj = j - 1;
                    break;
                case 18:
                    at_corner = j == first, corner_state = 11;
                    if (!at_corner) ahead = &V(i, j - 1);
                    missing_state = 19, next_state = 18, dj = -1, cell_state = 2, ci = i - 1,
                    cj = j - 1;
                    break;
                default: return fail("Logic error 12 in micapsCntrShad");
            }
            if (at_corner) {
                state = corner_state;
                continue;
            }
            if (*ahead >= 7) {
                state = missing_state;
                continue;
            }
            if (inside(r(i + di, j + dj))) {
                mark(ahead, 1);
                i += di;
                j += dj;
                put(i, j);
                state = next_state;
                continue;
            }
            state = cell_state;
            i = ci;
            j = cj;
            continue;
        }

        // States 9, 10 and 19 to 22: along the edge of a missing-value region.
        touched = true;
        if (state >= 19 && closes()) return done();
        bool horizontal = state == 19 || state == 20 || state == 9;
        if (horizontal ? !(first < j && j < last) : !(1 < i && i < nx_))
            return fail("Logic error 16 in micapsCntrShad");
        int *ahead, *perp1, *perp2;
        int ahead_dir, perp1_dir, perp2_dir;  // 19 left, 20 right, 21 up, 22 down
        switch (state) {
            case 19:
                ahead = i > 1 ? &H(i - 1, j) : nullptr, ahead_dir = 19;
                perp1 = &V(i, j - 1), perp1_dir = 22;
                perp2 = &V(i, j), perp2_dir = 21;
                break;
            case 20:
            case 9:
                ahead = i < nx_ ? &H(i, j) : nullptr, ahead_dir = 20;
                perp1 = &V(i, j - 1), perp1_dir = 22;
                perp2 = &V(i, j), perp2_dir = 21;
                break;
            case 21:
            case 10:
                ahead = j < last ? &V(i, j) : nullptr, ahead_dir = 21;
                perp1 = &H(i, j), perp1_dir = 20;
                perp2 = &H(i - 1, j), perp2_dir = 19;
                break;
            default:  // 22
                ahead = j > first ? &V(i, j - 1) : nullptr, ahead_dir = 22;
                perp1 = &H(i, j), perp1_dir = 20;
                perp2 = &H(i - 1, j), perp2_dir = 19;
                break;
        }
        // At the strip edge: continue along it, away from the missing region.
        bool edge = (state == 19 && i == 1) || ((state == 20 || state == 9) && i == nx_) ||
                    ((state == 21 || state == 10) && j == last) || (state == 22 && j == first);
        if (edge) {
            bool p1 = *perp1 >= 7, p2 = *perp2 >= 7;
            if (p1 == p2) return fail("Logic error 20 in micapsCntrShad");
            switch (state) {
                case 19: state = p2 ? 16 : 15; break;  // up flag decides
                case 20:
                case 9: state = p2 ? 18 : 17; break;
                case 21:
                case 10: state = p1 ? 13 : 14; break;  // right flag decides
                default: state = p1 ? 11 : 12; break;
            }
            continue;
        }
        auto usable = [](const int* f) { return f && (*f == 7 || *f == 8); };
        int count = usable(ahead) + usable(perp1) + usable(perp2);
        if (count != 1 && count != 3) return fail("Logic error 24 in micapsCntrShad");
        int chosen;  // 0 ahead, 1 first perpendicular, 2 second perpendicular
        bool by_undcol = false;
        if (count == 3) {
            int u = undcol(i, j);
            if (u == 9) return fail(nullptr);
            by_undcol = true;
            // undcol 1 / 2 picks: 19, 20 down / up (or up / down); 21 right / left; 22 left / right
            switch (state) {
                case 19: chosen = u == 1 ? 1 : 2; break;
                case 20:
                case 9: chosen = u == 1 ? 2 : 1; break;
                case 21:
                case 10: chosen = u == 1 ? 1 : 2; break;
                default: chosen = u == 1 ? 2 : 1; break;
            }
        } else {
            chosen = usable(ahead) ? 0 : usable(perp1) ? 1 : 2;
        }
        int* side = chosen == 0 ? ahead : chosen == 1 ? perp1 : perp2;
        int dir = chosen == 0 ? ahead_dir : chosen == 1 ? perp1_dir : perp2_dir;
        int fi = i + (dir == 19 ? -1 : dir == 20 ? 1 : 0);
        int fj = j + (dir == 22 ? -1 : dir == 21 ? 1 : 0);
        if (inside(r(fi, fj))) {
            mark(side, 7);
            put(fi, fj);
            i = fi;
            j = fj;
            state = dir;
            continue;
        }
        // The level crosses that side: enter the complete cell beside it.
        allow = true;
        int up_flag = 0, down_flag = 0, right_flag = 0, left_flag = 0;
        if (state == 19 || state == 20 || state == 9) {
            down_flag = *perp1;
            up_flag = *perp2;
        } else {
            right_flag = *perp1;
            left_flag = *perp2;
        }
        int s19 = state == 9 ? 20 : state == 10 ? 21 : state;
        int ns, ni, nj;
        switch (s19 * 10 + chosen) {
            case 190:
                up_flag < 6 ? (ns = 1, ni = i - 1, nj = j) : (ns = 3, ni = i - 1, nj = j - 1);
                break;
            case 191:
                (by_undcol || up_flag == 9) ? (ns = 4, ni = i, nj = j - 1)
                                            : (ns = 2, ni = i - 1, nj = j - 1);
                break;
            case 192:
                (by_undcol || down_flag == 9) ? (ns = 4, ni = i, nj = j)
                                              : (ns = 2, ni = i - 1, nj = j);
                break;
            case 200: up_flag < 6 ? (ns = 1, ni = i, nj = j) : (ns = 3, ni = i, nj = j - 1); break;
            case 201:
                (by_undcol || up_flag == 9) ? (ns = 2, ni = i - 1, nj = j - 1)
                                            : (ns = 4, ni = i, nj = j - 1);
                break;
            case 202:
                (by_undcol || down_flag == 9) ? (ns = 2, ni = i - 1, nj = j)
                                              : (ns = 4, ni = i, nj = j);
                break;
            case 210:
                right_flag < 6 ? (ns = 4, ni = i, nj = j) : (ns = 2, ni = i - 1, nj = j);
                break;
            case 211:
                (by_undcol || left_flag == 9) ? (ns = 3, ni = i, nj = j - 1)
                                              : (ns = 1, ni = i, nj = j);
                break;
            case 212:
                (by_undcol || right_flag == 9) ? (ns = 3, ni = i - 1, nj = j - 1)
                                               : (ns = 1, ni = i - 1, nj = j);
                break;
            case 220:
                right_flag < 6 ? (ns = 4, ni = i, nj = j - 1) : (ns = 2, ni = i - 1, nj = j - 1);
                break;
            case 221:
                (by_undcol || left_flag == 9) ? (ns = 1, ni = i, nj = j)
                                              : (ns = 3, ni = i, nj = j - 1);
                break;
            default:
                (by_undcol || right_flag == 9) ? (ns = 1, ni = i - 1, nj = j)
                                               : (ns = 3, ni = i - 1, nj = j - 1);
                break;
        }
        state = ns;
        i = ni;
        j = nj;
    }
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
            for (size_t a = 0, b = n - 1; a < n; b = a++) {
                const isolinePoint &p = outline[a], &q = outline[b];
                if ((p.y > j) != (q.y > j) && i < (q.x - p.x) * (j - p.y) / (q.y - p.y) + p.x)
                    in = !in;
            }
            if (in) return descending_ ? !(v <= level) : !(v > level);
        }
    return false;
}

void isoline_shade::finish(double level, int w, int colour, bool touched) {
    std::vector<isolinePoint>& raw = polygon_;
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
    points.clear();
    for (const isolinePoint& p : *outline)
        if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
    if (points.size() < 4) {
        raw.clear();
        return;
    }
    // Points inside straight runs along rows or columns (the strip edges visit every grid
    // point) do not change the outline: keep the corners only.
    size_t kept = 1;
    for (size_t k = 1; k + 1 < points.size(); ++k) {
        const isolinePoint &a = points[kept - 1], &b = points[k], &c = points[k + 1];
        bool along_row = a.y == b.y && b.y == c.y && (b.x - a.x) * (c.x - b.x) > 0;
        bool along_column = a.x == b.x && b.x == c.x && (b.y - a.y) * (c.y - b.y) > 0;
        if (!along_row && !along_column) points[kept++] = b;
    }
    points[kept++] = points.back();
    points.resize(kept);
    bool hole = !touched && is_hole(raw, level);
    for (isolinePoint& p : points) {
        p.x = origin_x_ + step_x_ * (p.x - 1);
        p.y = origin_y_ + step_y_ * (p.y - 1);
    }
    if (hole) {
        holes_.push_back(Hole{w, level, points});
    } else {
        builder_->newShadedLine(level, std::min(99, std::max(0, colour)), 0);
        for (const isolinePoint& p : points) builder_->addShadedPoint(p.x, p.y, false);
        builder_->addShadedLine();
    }
    raw.clear();
}

void isoline_shade::deliver_holes() {
    while (!holes_.empty()) {
        const Hole& hole = holes_.back();
        builder_->newShadedLine(hole.level, std::min(99, std::max(0, hole.colour)), 1);
        for (const isolinePoint& p : hole.points) builder_->addShadedPoint(p.x, p.y, false);
        builder_->addShadedLine();
        holes_.pop_back();
    }
}
