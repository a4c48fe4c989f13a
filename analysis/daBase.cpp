/*
 * Provides what grid analyses share: checking and storing the grid geometry, splitting the
 * caller's station table into columns, great-circle distances, a neighbour check on station
 * values, and smoothing of finished grids. The column pointers set by initDataPointers feed
 * qualityControl, which marks stations as accepted or not and collects local extremes in extrema_.
 * The smoothers depend on none of that state and rewrite the grid they are given in place.
 */
#include "analysis/daBase.h"

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <vector>

#include "analysis/bspline/LSsystem.h"
#include "analysis/bspline/MBA.h"
#include "analysis/nr_gaussian_1d.h"
#include "util/mGridSample.h"

namespace {
const double kDegToRad = 0.0174532925;
}

daBase::~daBase() = default;

bool daBase::setGeometry(const char* who, int nx, int ny, double lon0, double lon1, double lat0,
                         double lat1) {
    // Two points per axis are the minimum because spacings are computed by dividing by nx - 1 and
    // ny - 1. The negated comparisons reject NaN, and the product is taken in 64 bits so that it
    // cannot overflow before the size test. A rejected grid leaves the stored geometry as it was.
    if (nx < 2 || ny < 2 || !(lon1 > lon0) || !(lat1 > lat0) || !std::isfinite(lon1 - lon0) ||
        !std::isfinite(lat1 - lat0) || static_cast<long long>(nx) * ny > 100000000LL) {
        fprintf(stderr, "%s: invalid grid of %d x %d points over %g..%g, %g..%g.\n", who, nx, ny,
                lon0, lon1, lat0, lat1);
        return false;
    }
    nx_ = nx;
    ny_ = ny;
    lon0_ = lon0;
    lon1_ = lon1;
    lat0_ = lat0;
    lat1_ = lat1;
    return true;
}

double* daBase::initDataPointers(int n, int* column_codes, double* table, int grid_points,
                                 int* grid_codes, double* grids) {
    n_ = n;
    stationNumbers_ = lons_ = lats_ = values_ = windDirections_ = windSpeeds_ = nullptr;
    // Columns lie one after another in blocks of n values. With n = 10 and codes 1, 2, 3, 4,
    // longitudes start at offset 10 and values at 30. An unknown code uses up no block, and a
    // repeated code keeps its last block. The members point into the caller's table, which must
    // outlive their use.
    double* read = table;
    for (int c = 0; column_codes && c < 6; ++c) {
        double** column = nullptr;
        switch (column_codes[c]) {
            case 1: column = &stationNumbers_; break;
            case 2: column = &lons_; break;
            case 3: column = &lats_; break;
            case 4: column = &values_; break;
            case 5: column = &windDirections_; break;
            case 6: column = &windSpeeds_; break;
            default: break;
        }
        if (column && read) {
            *column = read;
            read += n;
        }
    }
    firstGuess_ = nullptr;
    if (grids && grid_codes) {
        // Two grid codes are read. If both are 11 the second grid becomes the first guess; if only
        // the second is, its data is expected at the start, since nothing was stepped over.
        if (grid_codes[0] == 11) {
            firstGuess_ = grids;
            grids += grid_points;
        }
        if (grid_codes[1] == 11) firstGuess_ = grids;
    }
    return grids;
}

double daBase::sphereDist(double lon1, double lat1, double lon2, double lat2) {
    const double l1 = lon1 * kDegToRad, p1 = lat1 * kDegToRad, l2 = lon2 * kDegToRad,
                 p2 = lat2 * kDegToRad;
    const double dx = std::cos(p1) * std::cos(l1) - std::cos(p2) * std::cos(l2);
    const double dy = std::cos(p1) * std::sin(l1) - std::cos(p2) * std::sin(l2);
    const double dz = std::sin(p1) - std::sin(p2);
    const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Turns the chord into the arc: points 90 degrees apart have a chord of 1.414, whose half has
    // an arc sine of 45 degrees, doubled to 90. The minimum guards against rounding above 1 for
    // opposite points.
    return 2.0 * std::asin(std::min(1.0, chord / 2.0)) / kDegToRad;
}

double daBase::sphereDistSqr(double lon1, double lat1, double lon2, double lat2) {
    const double d = sphereDist(lon1, lat1, lon2, lat2);
    return d * d;
}

// Rejects a station that is a local extreme and differs too much from all the neighbours compared.
// Neighbours are used whether or not they were accepted themselves, so the result does not depend
// on station order.
void daBase::qualityControl(unsigned short* accepted, int n, tagDAPARAM* param) {
    extrema_.clear();
    if (!accepted || n <= 0 || !lons_ || !lats_ || !values_) return;
    const bool surface = param && param->level > 999;
    // Levels above 999 use a smaller neighbourhood and a tighter limit.
    const double radius = surface ? 5.0 : 8.0, limit = surface ? 8.0 : 10.0;
    struct Quadrant {
        double number, distance, value;
    };
    for (int i = 0; i < n; ++i) {
        accepted[i] = 1;
        if (surface && stationNumbers_) {
            bool rejected = false;
            for (int number : rejectedSurface_) rejected |= stationNumbers_[i] == number;
            if (rejected) {
                accepted[i] = 0;
                continue;
            }
        }
        Quadrant quadrant[4];
        for (Quadrant& q : quadrant) q = {-1.0, 9999.0, 9999.0};
        int neighbours = 0, mask = 0;
        double smallest = 9999.0;
        bool isMin = true, isMax = true;
        const double vi = values_[i];
        for (int j = 0; j < n; ++j) {
            if (j == i ||
                std::fabs(lats_[j] - lats_[i]) > radius)  // the arc is at least the latitude gap
                continue;
            const double d = sphereDist(lons_[i], lats_[i], lons_[j], lats_[j]);
            if (d > radius) continue;
            const double vj = values_[j];
            if (vj <= vi) isMin = false;
            if (vj >= vi) isMax = false;
            ++neighbours;
            int q;
            // Boundaries are split so that a neighbour due north falls in quadrant 0, east in 1,
            // south in 2 and west in 3. One at the same position ends up in 3.
            if (lons_[j] >= lons_[i] && lats_[j] > lats_[i]) q = 0;
            else if (lons_[j] > lons_[i] && lats_[j] <= lats_[i]) q = 1;
            else if (lons_[j] <= lons_[i] && lats_[j] < lats_[i]) q = 2;
            else q = 3;
            mask |= 1 << q;
            if (d < quadrant[q].distance)
                quadrant[q] = {stationNumbers_ ? stationNumbers_[j] : j, d, vj};
            smallest = std::min(smallest, std::fabs(vi - vj));
        }
        // With neighbours on all four sides, the nearest in each quadrant replaces the whole
        // neighbourhood as the yardstick. Ties count as extreme here, while the loop above
        // required strict inequality.
        if (mask == 15) {
            isMin = isMax = true;
            smallest = 9999.0;
            for (const Quadrant& q : quadrant) {
                isMin = isMin && vi <= q.value;
                isMax = isMax && vi >= q.value;
                smallest = std::min(smallest, std::fabs(vi - q.value));
            }
        }
        if (!isMin && !isMax) continue;
        // With a limit of 10, a value of 500 among 512 and 515 has a smallest difference of 12 and
        // is rejected; a neighbour at 505 would save it.
        if (neighbours > 0 && smallest >= limit) {
            accepted[i] = 0;
            continue;
        }
        // Without neighbours nothing can be compared: the station stays accepted, is reported, and
        // does not enter extrema_.
        if (neighbours == 0)
            printf("station %.0f has no neighbors: %.1f, %.1f, %.0f\n",
                   stationNumbers_ ? stationNumbers_[i] : i, lons_[i], lats_[i], vi);
        // These masks have exactly three of the four quadrant bits set. An extreme is recorded
        // when neighbours surround it on at least three sides or number at least 8. If all four
        // nearest values equal its own, it is stored as a minimum.
        const bool threeQuadrants = mask == 7 || mask == 11 || mask == 13 || mask == 14;
        if (threeQuadrants || mask == 15 || neighbours >= 8)
            extrema_.push_back({i, isMin ? EXTREMUM_MINIMUM : EXTREMUM_MAXIMUM});
    }
}

void daBase::boxSmooth(double* grid, int nx, int ny, int width) {
    if (!grid || nx < 1 || ny < 1 || width < 1) return;
    // The kernel is stored as one half including the centre. Widths 4 and 5 both give 3 entries of
    // 1/5, which sum to 1 when the centre counts once and the other two on both sides.
    const int n = (width - width % 2) / 2 + 1;
    const double w = width % 2 == 0 ? 1.0 / (width + 1) : 1.0 / width;
    const std::vector<double> kernel(n, w);
    convolve(grid, kernel.data(), n, ny, nx, 0, ny, 0, nx);
}

void daBase::gaussSmooth(double* grid, int nx, int ny, double sigma) {
    if (!grid || nx < 1 || ny < 1 || !(sigma > 0.0)) return;
    double weights[32];
    // The kernel is built in the local array, so its buffer and capacity must be set before the
    // call that fills it. An empty kernel leaves the grid unchanged.
    nr_gaussian_1d<double> kernel;
    kernel.capacity = 32;
    kernel.weights = weights;
    nr_create_gaussian_1d(sigma, kernel);
    if (kernel.size < 1) return;
    convolve(grid, weights, kernel.size, ny, nx, 0, ny, 0, nx);
}

bool daBase::splineSmooth(double* grid, int nx, int ny, int levels, int type) {
    if (!grid || nx < 2 || ny < 2 || levels < 0) {
        fprintf(stderr, "daBase::splineSmooth(): a grid of %d x %d points cannot be smoothed.\n",
                nx, ny);
        return false;
    }
    // Grid indices serve as coordinates, so the spacing in degrees plays no part. The values are
    // copied, and the grid is written only in the last loop, so an exception while fitting or
    // relaxing leaves it intact.
    boost::shared_ptr<dVec> U(new dVec), V(new dVec), Z(new dVec);
    const size_t count = static_cast<size_t>(nx) * ny;
    U->reserve(count);
    V->reserve(count);
    Z->reserve(count);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            U->push_back(i);
            V->push_back(j);
            Z->push_back(grid[static_cast<size_t>(j) * nx + i]);
        }
    try {
        MBA mba(U, V, Z);
        mba.MBAalg(1, 1, levels, 0);
        // The surface holds its lattice by shared pointer and is taken before relaxing. Relaxed
        // coefficients reach the evaluation below only while the surface and the solver work on
        // the same matrix.
        const UCBspl::SplineSurface surface = mba.getSplineSurface();
        if (type == 2) {
            boost::shared_ptr<GenMatrix<float>> phi = mba.getPHI();
            LSsystem ls(U, V, Z, phi->noX(), phi->noY(), phi, 1.0);
            ls.buildEqSystem(true);
            std::cout << "l2 and linf residual before relaxing: " << ls.residual_l2(false)
                      << " and " << ls.residual_linf() << "\n";
            ls.relaxCG(50);
            std::cout << "l2 and linf residual after relaxing: " << ls.residual_l2(false) << " and "
                      << ls.residual_linf() << "\n";
        }
        // The last point falls on umax; if rounding carries it slightly past, the surface still
        // evaluates it in the last cell.
        const double du = (surface.umax() - surface.umin()) / (nx - 1);
        const double dv = (surface.vmax() - surface.vmin()) / (ny - 1);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                grid[static_cast<size_t>(j) * nx + i] =
                    surface.f(surface.umin() + i * du, surface.vmin() + j * dv);
    } catch (const std::exception& e) {
        fprintf(stderr, "daBase::splineSmooth(): %s\n", e.what());
        return false;
    }
    return true;
}
