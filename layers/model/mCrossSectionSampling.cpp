// Sampling a model grid along a cross line, and the contour rule of sections.
#include <cmath>

#include "layers/model/mGraphicLayerCrossSection.h"

namespace {

// Fractional grid positions this close outside an edge are taken as on it:
// single-precision sample positions land a hair beyond the last column.
const double kEdgeSlack = 1e-3;

bool is_missing(double v) { return v == micaps_data4::undef || !std::isfinite(v); }

}  // namespace

int mGraphicLayerCrossSection::sample_steps(float x0, float y0, float x1, float y1) {
    const double length = std::hypot(double(x0) - x1, double(y0) - y1);
    int n = 1;
    // A short drag starts the doubling from one; a line beyond twice round the globe is cut short.
    if (std::isfinite(length)) n = int(std::min(2.0 * length, 2048.0));
    if (n < 1) n = 1;
    while (n < 16) n *= 2;
    return n;
}

void mGraphicLayerCrossSection::interpolate_crosssection(const micaps_data4* grid, float x0,
                                                         float x1, float y0, float y1, double* out,
                                                         int count, int components) {
    if (!out || count <= 0 || components <= 0) return;
    for (int i = 0; i < count * components; ++i) out[i] = micaps_data4::undef;
    if (!grid || !grid->gridPtr() || grid->nx <= 0 || grid->ny <= 0 || !(grid->lon_step != 0) ||
        !(grid->lat_step != 0) || !std::isfinite(x0) || !std::isfinite(x1))
        return;
    const int nx = grid->nx, ny = grid->ny;
    const double step = std::fabs(grid->lon_step);
    // Columns that go round the globe: the last one's neighbour is the first.
    const bool periodic = std::fabs(nx * step - 360.0) < 0.5 * step;
    // West of the first column: the same meridian a turn round the globe, when
    // the grid reaches there (a line from -170 over a grid from 0 starts at 190).
    float start = x0;
    const double east = grid->lon_start + (nx - 1) * grid->lon_step;
    if (grid->lon_start > start) {
        const float turned = start + 360.0f * std::ceil(float((grid->lon_start - start) / 360.0));
        if (periodic || turned <= east + kEdgeSlack * step) start = turned;
    }
    const float sx = count > 1 ? (x1 - x0) / float(count - 1) : 0.0f;
    const float sy = count > 1 ? (y1 - y0) / float(count - 1) : 0.0f;
    const size_t block = size_t(nx) * size_t(ny);
    for (int i = 0; i < count; ++i) {
        const float x = start + float(i) * sx, y = y0 + float(i) * sy;
        double fx = (x - grid->lon_start) / grid->lon_step;
        double fy = (y - grid->lat_start) / grid->lat_step;
        if (!std::isfinite(fx) || !std::isfinite(fy)) continue;
        if (fx < 0 && fx > -kEdgeSlack) fx = 0;
        if (fy < 0 && fy > -kEdgeSlack) fy = 0;
        if (periodic && fx >= nx) fx -= nx * std::floor(fx / nx);
        if (!periodic && fx > nx - 1 && fx < nx - 1 + kEdgeSlack) fx = nx - 1;
        if (fy > ny - 1 && fy < ny - 1 + kEdgeSlack) fy = ny - 1;
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        double ax = fx - ix, ay = fy - iy;
        if (ix < 0 || iy < 0) {
            // Left of or below the grid: its first point.
            ix = iy = 0;
            ax = ay = 0;
        } else if ((!periodic && fx > nx - 1) || fy > ny - 1 || ix > nx - 1) {
            continue;  // beyond the east or north edge: no value there
        }
        const int ix1 = ix < nx - 1 ? ix + 1 : (periodic ? 0 : ix);
        const int iy1 = iy < ny - 1 ? iy + 1 : iy;
        const size_t c00 = size_t(iy) * nx + ix, c10 = size_t(iy) * nx + ix1;
        const size_t c01 = size_t(iy1) * nx + ix, c11 = size_t(iy1) * nx + ix1;
        for (int k = 0; k < components; ++k) {
            const double* v = grid->gridPtr() + size_t(k) * block;
            const double p00 = v[c00], p10 = v[c10], p01 = v[c01], p11 = v[c11];
            // A missing corner that carries weight leaves the sample without a value;
            // one without weight is replaced so that it cannot reach the result.
            const bool w10 = ax > 0, w01 = ay > 0, w11 = w10 && w01;
            if (is_missing(p00) || (w10 && is_missing(p10)) || (w01 && is_missing(p01)) ||
                (w11 && is_missing(p11)))
                continue;
            const double q10 = w10 ? p10 : p00, q01 = w01 ? p01 : p00, q11 = w11 ? p11 : q01;
            const double lower = p00 + ax * (q10 - p00);
            const double upper = q01 + ax * (q11 - q01);
            out[size_t(k) * count + i] = lower + ay * (upper - lower);
        }
    }
}

void mGraphicLayerCrossSection::find_isoline_values(double minimum, double maximum, double* first,
                                                    double* interval, double* last) {
    double range = maximum - minimum;
    if (!(range >= 1e-16) || !std::isfinite(range)) {
        *first = 0;
        *interval = 1;
        *last = 0;
        return;
    }
    double d = 1;
    while (range >= 10) {
        range /= 10;
        d *= 10;
    }
    while (range < 1) {
        range *= 10;
        d /= 10;
    }
    *interval = d * int(range + 0.5) * 0.1;
    *first = int(std::floor((minimum + *interval) / *interval)) * *interval;
    *last = int(std::floor(maximum / *interval)) * *interval;
}
