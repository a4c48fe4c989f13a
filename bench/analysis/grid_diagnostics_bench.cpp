// Divergence, vorticity and isobaric PV of a 0.25-degree global field set (1440 x 721, 20
// levels), and column CAPE of a 0.5-degree global grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/grid_column_fields.h"
#include "analysis/grid_diagnostics.h"

namespace {

const int kNx = 1440, kNy = 721, kLevels = 20;

// Each level is a separate grid stored row by row, longitude running fastest. Three fields of 20
// levels with 1440 x 721 doubles take about 500 MB, which is why one shared copy serves the
// benchmark.
struct Fields {
    std::vector<std::vector<double>> u, v, t;
    Fields() : u(kLevels), v(kLevels), t(kLevels) {
        for (int l = 0; l < kLevels; ++l) {
            u[l].resize(size_t(kNx) * kNy);
            v[l].resize(size_t(kNx) * kNy);
            t[l].resize(size_t(kNx) * kNy);
            for (int j = 0; j < kNy; ++j)
                for (int i = 0; i < kNx; ++i) {
                    size_t k = size_t(j) * kNx + i;
                    u[l][k] = 20 * std::cos(j * 0.01) + l;
                    v[l][k] = 5 * std::sin(i * 0.02);
                    // Falls 3 a level and 0.05 a row: 15 at the first point, and 15 - 57 - 36 =
                    // -78 in the last row of level 19.
                    t[l][k] = 15 - 3 * l - 0.05 * j;
                }
        }
    }
};

const Fields& fields() {
    static Fields f;
    return f;
}

void BM_DivVorPv(benchmark::State& state) {
    // Fetched before the loop, so building the fields is not timed.
    const Fields& f = fields();
    std::vector<double> out(size_t(kNx) * kNy);
    double lo, hi;
    for (auto _ : state) {
        // Stops one level short because the PV call also reads level l + 1; the last pass, l = 18,
        // pairs 280 with 240 hPa.
        for (int l = 0; l + 1 < kLevels; ++l) {
            compute_field_div(out.data(), lo, hi, f.u[l].data(), f.v[l].data(), kNx, kNy, 90, -0.25,
                              0, 0.25, 1e5);
            compute_field_vor(out.data(), lo, hi, f.u[l].data(), f.v[l].data(), kNx, kNy, 90, -0.25,
                              0, 0.25, 1e5);
            compute_field_isop_pv(out.data(), lo, hi, f.u[l].data(), f.v[l].data(), f.t[l].data(),
                                  f.t[l + 1].data(), 1000 - 40 * l, 960 - 40 * l, kNx, kNy, 90,
                                  -0.25, 0, 0.25, 1e6);
        }
    }
}

void BM_ColumnCape(benchmark::State& state) {
    const int nx = 720, ny = 361, nlev = 10;
    const double p[nlev] = {200, 250, 300, 400, 500, 600, 700, 850, 925, 1000};
    std::vector<std::vector<double>> t(nlev), td(nlev);
    const double* tp[nlev];
    const double* tdp[nlev];
    for (int l = 0; l < nlev; ++l) {
        // Every column is alike, and both values fall with height: 30 and 24 at 1000 hPa, -5 and
        // -21 at 500 hPa.
        t[l].assign(size_t(nx) * ny, 30 - 0.07 * (1000 - p[l]));
        td[l].assign(size_t(nx) * ny, 24 - 0.09 * (1000 - p[l]));
        // These arrays only point into t and td, which must therefore stay alive and unresized
        // through the loop.
        tp[l] = t[l].data();
        tdp[l] = td[l].data();
    }
    std::vector<double> out(size_t(nx) * ny);
    double lo, hi;
    for (auto _ : state) compute_field_cape(out.data(), lo, hi, tp, tdp, p, nlev, nx, ny, 1);
}

}  // namespace

BENCHMARK(BM_DivVorPv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnCape)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
