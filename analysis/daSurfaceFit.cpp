#include "analysis/daSurfaceFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The fitting problem of one oav call: the cost and gradient functions take only the vector
// of unknowns, so the problem lives here for the time of the call.
struct FitProblem {
    double sm = 0.2;
    int nlon = 0, nlat = 0;
    std::vector<double> latWeight;  // (1 / cos lat)^4 per row
    struct Station {
        int i, j;
        double c[4];
        double value;
    };
    std::vector<Station> stations;  // those inside the grid only
};
FitProblem problem;

// Rows near a pole would get an infinite weight: the cosine is held at that of 89 degrees.
const double kMinCos = std::cos(89.0 * 3.1415926 / 180.0);

inline double at(const double* x, int i, int j) {
    return x[static_cast<size_t>(i) * problem.nlat + j];
}

}  // namespace

double f0_cl(double* x) {
    const int nlon = problem.nlon, nlat = problem.nlat;
    double R = 0.0;
    for (int i = 0; i < nlon; ++i)
        for (int j = 1; j < nlat - 1; ++j) {
            const double d = at(x, i, j - 1) - 2.0 * at(x, i, j) + at(x, i, j + 1);
            R += d * d;
        }
    for (int j = 0; j < nlat; ++j)
        for (int i = 1; i < nlon - 1; ++i) {
            const double d = at(x, i - 1, j) - 2.0 * at(x, i, j) + at(x, i + 1, j);
            R += problem.latWeight[j] * d * d;
        }
    double D = 0.0;
    for (const FitProblem::Station& s : problem.stations) {
        const double f = s.c[0] * at(x, s.i, s.j) + s.c[1] * at(x, s.i + 1, s.j) +
                         s.c[2] * at(x, s.i, s.j + 1) + s.c[3] * at(x, s.i + 1, s.j + 1) - s.value;
        D += f * f;
    }
    return problem.sm * R + D;
}

namespace {

// The gradient of the roughness along one column into g: each value gathers the terms of the
// second differences at rows m - 1, m and m + 1 in that order, as adding them row by row does.
void column_roughness_gradient(const double* x, double* g, int nlat, double sm2) {
    auto d = [&](int j) { return sm2 * (x[j - 1] - 2.0 * x[j] + x[j + 1]); };
    auto edge = [&](int m) {
        double sum = 0.0;
        if (m >= 2) sum += d(m - 1);
        if (m >= 1 && m + 1 < nlat) sum -= 2.0 * d(m);
        if (m + 2 < nlat) sum += d(m + 1);
        g[m] = sum;
    };
    if (nlat < 6) {
        for (int m = 0; m < nlat; ++m) edge(m);
        return;
    }
    edge(0);
    edge(1);
    for (int m = 2; m < nlat - 2; ++m) {
        const double a = x[m - 2], b = x[m - 1], c = x[m], e = x[m + 1], f = x[m + 2];
        g[m] = 0.0 + sm2 * (a - 2.0 * b + c) - 2.0 * (sm2 * (b - 2.0 * c + e)) +
               sm2 * (c - 2.0 * e + f);
    }
    edge(nlat - 2);
    edge(nlat - 1);
}

// Adds to column i of the gradient the terms of the weighted second differences along the rows
// at columns i - 1, i and i + 1, in that order, as adding them column by column does.
void add_row_roughness_gradient(const double* x, double* gi, int i, int nlon, int nlat,
                                double sm2) {
    const double* w = problem.latWeight.data();
    auto column = [&](int k) { return x + static_cast<size_t>(k) * nlat; };
    auto d = [&](const double* a, const double* b, const double* c, int j) {
        return sm2 * w[j] * (a[j] - 2.0 * b[j] + c[j]);
    };
    const bool west = i >= 2, centre = i >= 1 && i + 1 < nlon, east = i + 2 < nlon;
    const double* xww = west ? column(i - 2) : nullptr;
    const double* xw = i >= 1 ? column(i - 1) : nullptr;
    const double* xi = column(i);
    const double* xe = i + 1 < nlon ? column(i + 1) : nullptr;
    const double* xee = east ? column(i + 2) : nullptr;
    if (west && east) {
        for (int j = 0; j < nlat; ++j) {
            const double a = xww[j], b = xw[j], c = xi[j], e = xe[j], f = xee[j], sw = sm2 * w[j];
            gi[j] = gi[j] + sw * (a - 2.0 * b + c) - 2.0 * (sw * (b - 2.0 * c + e)) +
                    sw * (c - 2.0 * e + f);
        }
        return;
    }
    for (int j = 0; j < nlat; ++j) {
        double sum = gi[j];
        if (west) sum += d(xww, xw, xi, j);
        if (centre) sum -= 2.0 * d(xw, xi, xe, j);
        if (east) sum += d(xi, xe, xee, j);
        gi[j] = sum;
    }
}

}  // namespace

void df0_cl(double* x, double* g) {
    const int nlon = problem.nlon, nlat = problem.nlat;
    const double sm2 = 2.0 * problem.sm;
    for (int i = 0; i < nlon; ++i) {
        double* gi = g + static_cast<size_t>(i) * nlat;
        column_roughness_gradient(x + static_cast<size_t>(i) * nlat, gi, nlat, sm2);
        add_row_roughness_gradient(x, gi, i, nlon, nlat, sm2);
    }
    for (const FitProblem::Station& s : problem.stations) {
        const size_t p00 = static_cast<size_t>(s.i) * nlat + s.j, p10 = p00 + nlat;
        const double r = 2.0 * (s.c[0] * x[p00] + s.c[1] * x[p10] + s.c[2] * x[p00 + 1] +
                                s.c[3] * x[p10 + 1] - s.value);
        g[p00] += r * s.c[0];
        g[p10] += r * s.c[1];
        g[p00 + 1] += r * s.c[2];
        g[p10 + 1] += r * s.c[3];
    }
}

int frprmn2(int n, double ftol, double* x, double (*f)(double*), void (*df)(double*, double*),
            double) {
    // Plain pointers into one block: the loops below are the fit's whole cost.
    std::vector<double> work(4 * static_cast<size_t>(n));
    double *grad = work.data(), *g = grad + n, *h = g + n, *xt = h + n;
    df(x, grad);
    for (int k = 0; k < n; ++k) g[k] = h[k] = -grad[k];
    double fp = f(x), alpha = 0.1;
    for (int it = 0;; ++it) {
        double d0 = 0.0;
        for (int k = 0; k < n; ++k) {
            d0 += grad[k] * h[k];
            xt[k] = x[k] + alpha * h[k];
        }
        df(xt, grad);
        double d1 = 0.0;
        for (int k = 0; k < n; ++k) d1 += grad[k] * h[k];
        // The secant step to the zero of the directional derivative; with no change along the
        // direction (already at the minimum, or a flat cost) x stays and the search ends.
        if (d0 == d1) return 0;
        const double next = alpha * d0 / (d0 - d1);
        if (!std::isfinite(next)) return 0;
        alpha = next;
        for (int k = 0; k < n; ++k) x[k] += alpha * h[k];
        df(x, grad);
        double num = 0.0, den = 0.0;
        for (int k = 0; k < n; ++k) {
            const double xi = -grad[k];
            num += (xi - g[k]) * xi;
            den += g[k] * g[k];
        }
        if (den == 0.0) return 0;  // zero gradient: at the minimum
        const double beta = num / den;
        for (int k = 0; k < n; ++k) {
            g[k] = -grad[k];
            h[k] = g[k] + beta * h[k];
        }
        if (it % 10 == 0) {
            const double fn = f(x), scale = std::fabs(fp) + std::fabs(fn);
            if (scale == 0.0 || 2.0 * std::fabs(fn - fp) / scale < ftol) return 0;
            fp = fn;
        }
        if (it + 1 >= 10000) {
            printf("frprmn fault");
            return 1;
        }
    }
}

void oav_setup(double sm, int m, double (*stations)[3], int nlon, int nlat, double dlon,
               double dlat, double slon, double slat) {
    problem = FitProblem();
    problem.sm = sm;
    problem.nlon = nlon;
    problem.nlat = nlat;
    problem.latWeight.resize(nlat);
    for (int j = 0; j < nlat; ++j) {
        const double c =
            std::max(kMinCos, std::fabs(std::cos((slat + j * dlat) * 3.1415926 / 180.0)));
        problem.latWeight[j] = 1.0 / (c * c * c * c);
    }
    for (int k = 0; k < m; ++k) {
        const double gx = (stations[k][0] - slon) / dlon, gy = (stations[k][1] - slat) / dlat;
        // The cell is the truncated position: stations less than a step west or south of the grid
        // use its first cell; those on or beyond its last column or row take no part.
        if (!(gx > -1.0 && gy > -1.0 && gx < nlon - 1 && gy < nlat - 1) ||
            !std::isfinite(stations[k][2]))
            continue;
        const int i = static_cast<int>(gx), j = static_cast<int>(gy);
        const double dx = gx - i, dy = gy - j;
        problem.stations.push_back(
            {i, j, {(1 - dx) * (1 - dy), dx * (1 - dy), (1 - dx) * dy, dx * dy}, stations[k][2]});
    }
}

void oav_release() { problem = FitProblem(); }

bool oav(double sm, int m, double (*stations)[3], int nlon, int nlat, double dlon, double dlat,
         double slon, double slat, double* x) {
    oav_setup(sm, m, stations, nlon, nlat, dlon, dlat, slon, slat);
    const int result = frprmn2(nlon * nlat, 1e-4, x, f0_cl, df0_cl, 0);
    oav_release();
    return result == 0;
}

namespace {

// Start values without a first guess: the fit on a grid of twice the step, interpolated,
// down to a grid of a few dozen points, whose start is the mean of the stations. The
// minimum sought is the same; the conjugate gradients only have less to travel.
void coarseStart(int m, double (*stations)[3], int nlon, int nlat, double dlon, double dlat,
                 double slon, double slat, double* x) {
    const int kCoarsest = 40;
    if (nlon < 2 * kCoarsest || nlat < 2 * kCoarsest) {
        double mean = 0.0;
        for (int k = 0; k < m; ++k) mean += stations[k][2];
        mean /= m;
        std::fill(x, x + static_cast<size_t>(nlon) * nlat, mean);
        return;
    }
    const int cnx = nlon / 2 + 1, cny = nlat / 2 + 1;  // covers the fine grid
    std::vector<double> coarse(static_cast<size_t>(cnx) * cny);
    coarseStart(m, stations, cnx, cny, 2 * dlon, 2 * dlat, slon, slat, coarse.data());
    oav(0.2, m, stations, cnx, cny, 2 * dlon, 2 * dlat, slon, slat,
        coarse.data());  // a non-converged start still helps
    for (int i = 0; i < nlon; ++i) {
        const int ci = std::min(i / 2, cnx - 2);
        const double wx = 0.5 * i - ci;
        for (int j = 0; j < nlat; ++j) {
            const int cj = std::min(j / 2, cny - 2);
            const double wy = 0.5 * j - cj;
            const double* c = coarse.data() + static_cast<size_t>(ci) * cny + cj;
            x[static_cast<size_t>(i) * nlat + j] = (1 - wx) * ((1 - wy) * c[0] + wy * c[1]) +
                                                   wx * ((1 - wy) * c[cny] + wy * c[cny + 1]);
        }
    }
}

}  // namespace

double* daSurfaceFit::assimilate(int nx, int ny, double lon0, double lon1, double lat0, double lat1,
                                 int n, double undef, int* column_codes, double* station_table,
                                 int* grid_codes, double* grids, tagDAPARAM* /*param*/) {
    initDataPointers(n, column_codes, station_table, nx * ny, grid_codes, grids);
    if (!setGeometry("daSurfaceFit::assimilate", nx, ny, lon0, lon1, lat0, lat1)) return nullptr;
    // Every valid station takes part (no fixed limit on their number).
    std::vector<double> table;
    for (int k = 0; lons_ && lats_ && values_ && k < n; ++k)
        if (values_[k] != undef && std::isfinite(values_[k])) {
            table.push_back(lons_[k]);
            table.push_back(lats_[k]);
            table.push_back(values_[k]);
        }
    const int m = static_cast<int>(table.size() / 3);
    if (m == 0) {
        fprintf(stderr, "daSurfaceFit::assimilate: no station has a valid value.\n");
        return nullptr;
    }
    const size_t points = static_cast<size_t>(nx) * ny;
    double* result = static_cast<double*>(malloc(points * sizeof(double)));
    double* reordered = static_cast<double*>(malloc(points * sizeof(double)));
    if (!result || !reordered) {
        fprintf(stderr, "daSurfaceFit::assimilate: memory allocation error.\n");
        free(result);
        free(reordered);
        return nullptr;
    }
    const double dlon = (lon1 - lon0) / (nx - 1), dlat = (lat1 - lat0) / (ny - 1);
    if (firstGuess_) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                result[static_cast<size_t>(i) * ny + j] =
                    firstGuess_[static_cast<size_t>(j) * nx + i];
    } else {
        coarseStart(m, reinterpret_cast<double(*)[3]>(table.data()), nx, ny, dlon, dlat, lon0, lat0,
                    result);
    }
    const bool converged = oav(0.2, m, reinterpret_cast<double(*)[3]>(table.data()), nx, ny, dlon,
                               dlat, lon0, lat0, result);
    if (!converged) {
        fprintf(stderr, "daSurfaceFit::assimilate: the fit did not converge.\n");
        free(result);
        free(reordered);
        return nullptr;
    }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            reordered[static_cast<size_t>(j) * nx + i] = result[static_cast<size_t>(i) * ny + j];
    free(result);
    return reordered;
}
