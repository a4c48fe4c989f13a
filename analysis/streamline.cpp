/*
 * Traces streamlines through a gridded wind and collects them with their arrows in a layer record.
 * create_streamline scans a flag grid for cells with no flagged neighbour and has trace start
 * there, once downstream and once upstream. walk advances in grid coordinates, flags cells it
 * leaves and hands points to the builder, whose working line joins the layer only through addLine.
 * The walks of one call share the flags, so earlier lines bound later ones.
 */
#include "analysis/streamline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

strmStreamlineBuilder::strmStreamlineBuilder(tagSTREAMLINE_LAYER* layer) : layer_(layer) {
    if (!layer_) return;
    layer_->line_count = 0;
    layer_->lines.clear();
    layer_->arrow_count = 0;
    layer_->arrows.clear();
}

strmStreamlineBuilder::~strmStreamlineBuilder() { delete current_; }

void strmStreamlineBuilder::newLine() {
    if (!layer_)
        layer_ = new tagSTREAMLINE_LAYER;  // handed out by getStreamline: the caller owns it
    // addLine stores a copy, so this drops only a line that was refused or is already in the
    // layer.
    delete current_;
    current_ = new tagSTREAMLINE;
}

void strmStreamlineBuilder::addPoint(double x, double y, double value) {
    if (!current_) return;
    current_->points.push_back({x, y, value});
    current_->count++;
}

void strmStreamlineBuilder::reverseLine() {
    if (current_) std::reverse(current_->points.begin(), current_->points.end());
}

void strmStreamlineBuilder::addLine() {
    if (!current_ || !layer_) return;
    layer_->lines.push_back(*current_);
    layer_->line_count++;
}

void strmStreamlineBuilder::addArrow(double x1, double y1, double x2, double y2) {
    if (!layer_) return;
    layer_->arrows.push_back({x1, y1, x2, y2});
    layer_->arrow_count++;
}

namespace {

// Flag cells per grid interval. Up to 1080 cells an axis the density sets it (halved until the
// flag grid fits); a larger grid gets cells of several intervals, so it still traces.
double flag_factor(int nx, int ny, int density) {
    // For example, 360 points at density 10 try 3600, 1800 and 720 cells and get m = 2; 2000
    // points exceed the limit even at m = 1 and get 0.54.
    const int longest = std::max(nx, ny);
    int m = density;
    while (m > 1 && longest * m > 1080) m /= 2;
    if (longest * m <= 1080) return m;
    return 1080.0 / double(longest);
}

}  // namespace

void streamline_analysis_gx::walk(double gx, double gy, int direction, std::vector<int>& flags,
                                  int columns, int rows, double m, double step) {
    // A positive v raises y, so on a grid with negative dy it has to lower gy.
    const double sigma = dy_ > 0 ? 1 : -1;
    const long cells = long(columns) * rows;
    long previous = -999;
    int repeats = 0;
    // Downstream the 21st step draws the first arrow, upstream the second step does; after that
    // one comes every 21 steps.
    int arrow = direction > 0 ? 0 : 19;
    double px = x0_ + gx * dx_, py = y0_ + gy * dy_;
    // These bounds keep the neighbours i + 1 and j + 1 inside the arrays.
    while (gx >= 0 && gx < nx_ - 1 && gy >= 0 && gy < ny_ - 1) {
        const int i = int(gx), j = int(gy);
        const size_t k00 = size_t(i) + size_t(nx_) * j, k10 = k00 + 1, k01 = k00 + nx_,
                     k11 = k01 + 1;
        if (u_[k00] == missing_ || u_[k10] == missing_ || u_[k01] == missing_ ||
            u_[k11] == missing_ || v_[k00] == missing_ || v_[k10] == missing_ ||
            v_[k01] == missing_ || v_[k11] == missing_)
            break;
        const double fx = gx - i, fy = gy - j;
        auto lerp = [&](const double* a) {
            double lower = a[k00] + (a[k10] - a[k00]) * fx;
            double upper = a[k01] + (a[k11] - a[k01]) * fx;
            return lower + (upper - lower) * fy;
        };
        const double U = lerp(u_), V = lerp(v_);
        if (std::fabs(U) < 0.1 && std::fabs(V) < 0.1) break;
        const double M = std::fabs(U) > std::fabs(V) ? std::fabs(U) : std::fabs(V);
        // Dividing by the larger component makes that one advance by step intervals whatever the
        // wind speed, which is half a flag cell as step is 0.5 / m.
        gx += direction * U * step / M;
        gy += direction * sigma * V * step / M;
        const long cell = long(m * gx) + long(columns) * long(m * gy);
        // The signs need their own test because the cast truncates towards zero: long(-0.3) is 0
        // and would pass as the first column.
        if (m * gx < 0 || m * gy < 0 || cell < 0 || cell >= cells || flags[size_t(cell)] == 1)
            break;
        // A cell is flagged only once the walk has left it; flagging on entry would end the line
        // at its next step within the same cell.
        if (cell != previous && previous >= 0) flags[size_t(previous)] = 1;
        repeats = cell == previous ? repeats + 1 : 0;
        if (repeats > 10) break;
        const double x = x0_ + gx * dx_, y = y0_ + gy * dy_;
        builder_->addPoint(x, y, std::sqrt(U * U + V * V));
        if (arrow < 20) {
            ++arrow;
        } else {
            // An upstream walk moves against the wind, so its ends are swapped to keep the head
            // downstream.
            if (direction > 0) builder_->addArrow(px, py, x, y);
            else builder_->addArrow(x, y, px, py);
            arrow = 0;
        }
        previous = cell;
        px = x;
        py = y;
    }
}

void streamline_analysis_gx::trace(double gx, double gy, std::vector<int>& flags, int columns,
                                   int rows, double m, double step) {
    const double x = x0_ + gx * dx_, y = y0_ + gy * dy_;
    for (int direction : {1, -1}) {
        builder_->newLine();
        // The seed opens both halves; after the reversal it is the last point of the upstream
        // line, so the two lines meet there.
        builder_->addPoint(x, y, missing_);
        walk(gx, gy, direction, flags, columns, rows, m, step);
        if (direction < 0) builder_->reverseLine();
        // A walk that could not leave its seed (calm, missing, the grid's edge) draws nothing.
        if (builder_->currentCount() > 1) builder_->addLine();
    }
}

bool streamline_analysis_gx::create_streamline(double* u, double* v, int nx, int ny, double x0,
                                               double y0, double dx, double dy, double missing,
                                               int density) {
    u_ = u;
    v_ = v;
    nx_ = nx;
    ny_ = ny;
    x0_ = x0;
    y0_ = y0;
    dx_ = dx;
    dy_ = dy;
    missing_ = missing;
    if (!u || !v || nx < 2 || ny < 2 || !builder_) return false;
    const int d = std::min(10, std::max(1, density));
    const double m = flag_factor(nx, ny, d);
    const int columns = std::max(1, int(nx * m)), rows = std::max(1, int(ny * m));
    std::vector<int> flags;
    try {
        flags.assign(size_t(columns) * size_t(rows), 0);
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "Cannot allocate memory for streamline function\n");
        return false;
    }
    // Half-width of the unflagged window a seed needs: 7 by 7 cells below density 5, 5 by 5 at 5,
    // 3 by 3 above.
    const int r = d < 5 ? 3 : (d == 5 ? 2 : 1);
    const double step = 0.5 / m;
    for (int J = 0; J < rows; ++J) {
        for (int I = 0; I < columns; ++I) {
            int sum = 0;
            for (int jj = std::max(J - r, 0); jj <= std::min(J + r, rows - 1) && !sum; ++jj)
                for (int ii = std::max(I - r, 0); ii <= std::min(I + r, columns - 1); ++ii)
                    sum += flags[size_t(ii) + size_t(columns) * jj];
            if (sum) continue;
            trace(I / m, J / m, flags, columns, rows, m, step);
        }
    }
    return builder_->getStreamline() != nullptr;
}
