#include "analysis/isoline_analysis_gx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

const int isoline_analysis_gx::max_labelcnt = 6;
const double isoline_analysis_gx::min_labeldist = 40.0;

namespace {

enum Side { kBottom = 1, kRight = 2, kTop = 3, kLeft = 4 };

inline bool crossed(double a, double b, double level, double missing) {
    if (a == missing || b == missing) return false;
    return (a <= level && level < b) || (b <= level && level < a);
}

// Label text of a level: "%d" for whole numbers, else one decimal; never past 15 characters.
void level_text(double level, char text[16]) {
    std::to_chars_result r;
    if (level >= INT32_MIN && level <= INT32_MAX &&
        static_cast<double>(static_cast<int32_t>(level)) == level) {
        r = std::to_chars(text, text + 15, static_cast<int32_t>(level));
    } else {
        r = std::to_chars(text, text + 15, level, std::chars_format::fixed, 1);
        if (r.ec != std::errc())
            r = std::to_chars(text, text + 15, level, std::chars_format::scientific, 6);
        if (r.ec != std::errc())
            r = std::to_chars(text, text + 15, level, std::chars_format::scientific, 2);
    }
    *(r.ec == std::errc() ? r.ptr : text) = '\0';
}

}  // namespace

isoline_analysis_gx::isoline_analysis_gx(contourBuilder* builder)
    : isoline_analysis_base(builder), spline_(true), spline_step_(0.25) {}

isoline_analysis_gx::~isoline_analysis_gx() {}

bool isoline_analysis_gx::create_isoline(const double* values, int nx, int ny, double origin_x,
                                         double origin_y, double step_x, double step_y,
                                         const double* levels, int level_count, double missing) {
    std::vector<double> list;
    if (levels && level_count > 0) list.assign(levels, levels + level_count);
    return create_isoline(values, nx, ny, origin_x, origin_y, step_x, step_y, list, missing);
}

bool isoline_analysis_gx::create_isoline(const double* values, int nx, int ny, double origin_x,
                                         double origin_y, double step_x, double step_y,
                                         const std::vector<double>& levels, double missing) {
    values_ = values;
    nx_ = nx;
    ny_ = ny;
    origin_x_ = origin_x;
    origin_y_ = origin_y;
    step_x_ = step_x;
    step_y_ = step_y;
    levels_ = levels;
    missing_ = missing;
    spline_step_ = std::min(std::fabs(step_x), std::fabs(step_y)) > 0.1 ? 0.25 : 0.1;
    if (values && nx > 0 && ny > 0 && !levels_.empty()) {
        try {
            find_crossings();
        } catch (const std::bad_alloc&) {
            printf("Error in GXCLEV: Unable to allocate storage \n");
            crossings_.clear();
        }
        // Levels in list order, in batches whose start lists stay within a memory budget.
        const int64_t budget = int64_t(1) << 24;
        for (size_t first = 0; first < crossings_.size();) {
            size_t last = first + 1;
            int64_t total = crossings_[first];
            while (last < crossings_.size() && total + crossings_[last] <= budget)
                total += crossings_[last++];
            try {
                collect_starts(first, last);
            } catch (const std::bad_alloc&) {
                printf("Error in GXCLEV: Unable to allocate storage \n");
                starts_.clear();
            }
            for (size_t k = first; k < last && k < starts_.size(); ++k) {
                try {
                    gxclev(1, nx, 1, ny, levels_[k], starts_[k]);
                } catch (const std::bad_alloc&) {
                    // No memory for a line or its spline: the level keeps what it traced.
                    printf("Error in GXCLEV: Unable to allocate storage \n");
                    std::fill(flags_.begin(), flags_.end(), int16_t(0));
                }
                std::vector<int64_t>().swap(starts_[k]);
            }
            first = last;
        }
    }
    return builder_ && builder_->getContour() != nullptr;
}

void isoline_analysis_gx::find_crossings() {
    // A side from a to b is crossed by the levels L with min(a, b) <= L < max(a, b); with
    // bucket(v) = number of levels below v these are the sorted levels bucket(min) ..
    // bucket(max) - 1. Values equal to a level count as below it.
    const size_t count = size_t(nx_) * ny_;
    std::vector<double> sorted(levels_);
    order_.resize(levels_.size());
    for (size_t k = 0; k < order_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(),
              [&](size_t a, size_t b) { return levels_[a] < levels_[b]; });
    for (size_t k = 0; k < order_.size(); ++k) sorted[k] = levels_[order_[k]];
    bucket_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        double v = values_[k];
        bucket_[k] =
            v == missing_ ? -1 : std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
    }
    // Crossings per level (a difference array over the sorted positions), so that the start
    // lists can be built for as many levels at a time as memory allows.
    std::vector<int64_t> diff(levels_.size() + 1, 0);
    for_each_crossed_side([&](int64_t a, int64_t b, int64_t) {
        ++diff[std::min(a, b)];
        --diff[std::max(a, b)];
    });
    crossings_.assign(levels_.size(), 0);
    int64_t running = 0;
    for (size_t p = 0; p < levels_.size(); ++p) {
        running += diff[p];
        crossings_[order_[p]] = running;
    }
}

void isoline_analysis_gx::collect_starts(size_t first_level, size_t last_level) {
    starts_.assign(levels_.size(), std::vector<int64_t>());
    for (size_t k = first_level; k < last_level; ++k) starts_[k].reserve(size_t(crossings_[k]));
    for_each_crossed_side([&](int64_t a, int64_t b, int64_t code) {
        for (int64_t p = std::min(a, b); p < std::max(a, b); ++p) {
            size_t k = order_[p];
            if (k >= first_level && k < last_level) starts_[k].push_back(code);
        }
    });
}

template <typename F>
void isoline_analysis_gx::for_each_crossed_side(F f) const {
    // Scan order of the line starts: rows, then columns, bottom side before left side; the
    // top row and the right column are scanned too, so that a line crossing only those sides
    // is traced.
    const int64_t stride = int64_t(nx_) + 2;
    for (int j = 1; j <= ny_; ++j) {
        const int64_t* row = bucket_.data() + size_t(j - 1) * nx_;
        const int64_t* up = j < ny_ ? row + nx_ : nullptr;
        for (int i = 1; i <= nx_; ++i) {
            int64_t a = row[i - 1];
            if (a < 0) continue;
            int64_t code = (int64_t(j) * stride + i) << 1;
            if (i < nx_ && row[i] >= 0 && a != row[i]) f(a, row[i], code);
            if (up && up[i - 1] >= 0 && a != up[i - 1]) f(a, up[i - 1], code | 1);
        }
    }
}

void isoline_analysis_gx::gxclev(int c0, int c1, int r0, int r1, double level,
                                 const std::vector<int64_t>& starts) {
    (void)c0, (void)c1, (void)r0, (void)r1;
    size_t stride = size_t(nx_) + 2;
    size_t plane = stride * (size_t(ny_) + 2);
    // The flags are cleared once per grid size: every flag a level sets is cleared again by
    // the walks of that level.
    if (flags_.size() != 2 * plane || stride_ != int(stride)) {
        try {
            flags_.assign(2 * plane, 0);
        } catch (const std::bad_alloc&) {
            flags_.clear();
            flags_.shrink_to_fit();
            stride_ = 0;
            printf("Error in GXCLEV: Unable to allocate storage \n");
            return;
        }
    }
    stride_ = int(stride);
    plane_ = plane;
    for (int64_t code : starts) flags_[(code & 1 ? plane : 0) + size_t(code >> 1)] = 1;
    for (int64_t code : starts) {
        int64_t index = code >> 1;
        int i = int(index % int64_t(stride)), j = int(index / int64_t(stride));
        if (!(code & 1)) {
            if (!H(i, j)) continue;
            forward_.clear();
            backward_.clear();
            gxcflw(i, j, kBottom, true, level);
            gxcflw(i, j - 1, kTop, false, level);
        } else {
            if (!V(i, j)) continue;
            forward_.clear();
            backward_.clear();
            gxcflw(i, j, kLeft, true, level);
            gxcflw(i - 1, j, kRight, false, level);
        }
        hand_over(level);
    }
}

void isoline_analysis_gx::gxcflw(int i, int j, int side, bool forward, double level) {
    std::vector<isolinePoint>& out = forward ? forward_ : backward_;
    const int start_i = i, start_j = j;
    for (;;) {
        // Record the crossing on the exit side, clear its flag and step into the next cell.
        double a, b;
        isolinePoint p;
        int entry;
        switch (side) {
            case kBottom:
                a = r(i, j), b = r(i + 1, j);
                p = {i + (level - a) / (b - a), double(j)};
                H(i, j) = 0;
                --j;
                entry = kTop;
                break;
            case kRight:
                a = r(i + 1, j), b = r(i + 1, j + 1);
                p = {double(i + 1), j + (level - a) / (b - a)};
                V(i + 1, j) = 0;
                ++i;
                entry = kLeft;
                break;
            case kTop:
                a = r(i, j + 1), b = r(i + 1, j + 1);
                p = {i + (level - a) / (b - a), double(j + 1)};
                H(i, j + 1) = 0;
                ++j;
                entry = kBottom;
                break;
            default:  // kLeft
                a = r(i, j), b = r(i, j + 1);
                p = {double(i), j + (level - a) / (b - a)};
                V(i, j) = 0;
                --i;
                entry = kRight;
                break;
        }
        out.push_back(p);
        // Choose the exit of the new cell among its three other sides.
        bool bottom = entry != kBottom && H(i, j);
        bool right = entry != kRight && V(i + 1, j);
        bool top = entry != kTop && H(i, j + 1);
        bool left = entry != kLeft && V(i, j);
        int set = bottom + right + top + left;
        if (set == 0) break;
        if (set == 3) {
            // Saddle: pair the sides so that the two segments are shortest.
            double ll = r(i, j), lr = r(i + 1, j), ul = r(i, j + 1), ur = r(i + 1, j + 1);
            double ab = (level - ll) / (lr - ll), at = (level - ul) / (ur - ul);
            double al = (level - ll) / (ul - ll), ar = (level - lr) / (ur - lr);
            double da = std::hypot(1 - ab, ar) + std::hypot(1 - al, at);
            double db = std::hypot(ab, al) + std::hypot(1 - ar, 1 - at);
            bool pairing_a = da <= db;  // bottom-right and left-top, else bottom-left, right-top
            switch (entry) {
                case kBottom: side = pairing_a ? kRight : kLeft; break;
                case kRight: side = pairing_a ? kBottom : kTop; break;
                case kTop: side = pairing_a ? kLeft : kRight; break;
                default: side = pairing_a ? kTop : kBottom; break;
            }
            continue;
        }
        switch (entry) {
            case kTop: side = left ? kLeft : bottom ? kBottom : kRight; break;
            case kLeft: side = bottom ? kBottom : right ? kRight : kTop; break;
            case kBottom: side = right ? kRight : top ? kTop : kLeft; break;
            default: side = top ? kTop : left ? kLeft : kBottom; break;
        }
    }
    if (i == start_i && j == start_j && !out.empty()) out.push_back(out.front());
}

void isoline_analysis_gx::hand_over(double level) {
    // The line runs from the far end of the backward walk through the start side to the far
    // end of the forward walk; both walks hold the start point first.
    line_.clear();
    line_.reserve(backward_.size() + forward_.size());
    for (size_t k = backward_.size(); k-- > 1;) line_.push_back(backward_[k]);
    line_.insert(line_.end(), forward_.begin(), forward_.end());
    if (line_.empty()) return;
    const std::vector<isolinePoint>* grid_line = &line_;
    if (spline_) {
        spline_isoline(line_, spline_step_, nx_, ny_, smoothed_);
        grid_line = &smoothed_;
    }
    world_.resize(grid_line->size());
    for (size_t k = 0; k < grid_line->size(); ++k) {
        world_[k].x = origin_x_ + step_x_ * ((*grid_line)[k].x - 1);
        world_[k].y = origin_y_ + step_y_ * ((*grid_line)[k].y - 1);
    }
    const isolinePoint& first = world_.front();
    const isolinePoint& last = world_.back();
    builder_->newLine(level, first.x == last.x && first.y == last.y);
    for (size_t k = 0; k < world_.size(); ++k)
        builder_->addPoint(world_[k].x, world_[k].y, k == 0 || k + 1 == world_.size());
    gxclab(level);
}

void isoline_analysis_gx::gxclab(double level) {
    char text[16];
    level_text(level, text);
    const std::vector<isolinePoint>& p = world_;
    size_t n = p.size();
    double total = 0;
    for (size_t k = 1; k < n; ++k) total += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    if (total >= 0.1) {
        builder_->addLabel(text, p[0].x, p[0].y, 0);
        bool closed = p[0].x == p[n - 1].x && p[0].y == p[n - 1].y;
        double run = 0, done = 0;  // length since the last label, length up to P1
        for (size_t k = 1; n >= 3 && k + 1 < n; ++k) {
            const isolinePoint &p0 = p[k - 1], &p1 = p[k], &p2 = p[k + 1];
            double a = std::hypot(p1.x - p0.x, p1.y - p0.y);
            run += a;
            done += a;
            if (!(max_labelcnt >= 2 && run > min_labeldist)) continue;
            if (closed && total - done <= min_labeldist) break;
            double b = std::hypot(p2.x - p1.x, p2.y - p1.y);
            double c = std::hypot(p2.x - p0.x, p2.y - p0.y);
            double angle = 0;
            const double eps = 2.220446049250313e-16;
            if (a * a >= eps && b * b >= eps && (a * a + b * b - c * c) / (2 * a * b) <= -0.5 &&
                p0.x != p1.x && p1.x != p2.x) {
                angle = std::atan2(p2.y - p1.y, p2.x - p1.x) * 57.29577951308232;
                if (angle < 0) angle += 360;
            }
            builder_->addLabel(text, p1.x, p1.y, angle);
            run = 0;
        }
    }
    builder_->addLine();
}
