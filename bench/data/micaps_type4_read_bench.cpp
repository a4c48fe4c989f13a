// Reading a 0.25 degree global MICAPS type-4 grid (1440 x 721), written by the benchmark.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/micapsGridFiles.h"

namespace {

// Writes a synthetic height grid once, then times reading it back into a new micaps_data4 per
// iteration. The path is kept in a static and is set only while the write succeeds, so an empty
// string means failure and the next call tries again.
std::string global_grid_file() {
    static std::string path;
    if (!path.empty()) return path;
    micaps_data4 g;
    snprintf(g.description, sizeof g.description, "global_0.25_500hPa_height");
    g.year = 2024, g.month = 6, g.day = 1, g.hour = 8, g.level = 500;
    g.nx = 1440, g.ny = 721;
    // The latitude step is negative because rows run from north to south: row 720 lies at 90 - 720
    // * 0.25 = -90, which agrees with lat_end and with the formula for y below.
    g.lon_step = 0.25, g.lat_step = -0.25;
    g.lon_start = 0, g.lon_end = 359.75, g.lat_start = 90, g.lat_end = -90;
    g.contour_interval = 4, g.contour_first = 500, g.contour_last = 600;
    double* v = static_cast<double*>(malloc(sizeof(double) * g.nx * g.ny));
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            double x = i * 0.25 * M_PI / 180, y = (90 - j * 0.25) * M_PI / 180;
            double h = 552 + 40 * std::cos(y) + 8 * std::sin(3 * x) * std::cos(2 * y);
            v[j * g.nx + i] = std::round(h * 100) / 100;  // two decimals, as real files carry
        }
    g.set_gridPtr(v);
    path = "/tmp/talvix_bench_global_0p25.000";
    if (write_datatype4(path.c_str(), g) != 0) path.clear();
    return path;
}

void BM_ReadDatatype4Global(benchmark::State& state) {
    std::string path = global_grid_file();
    if (path.empty()) {
        state.SkipWithError("cannot write the grid file");
        return;
    }
    for (auto _ : state) {
        micaps_data4 g;
        if (read_datatype4(path.c_str(), g) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(g.gridPtr());
    }
    // Counts grid points, 1440 * 721 = 1038240 per iteration, so the reported rate is points per
    // second.
    state.SetItemsProcessed(state.iterations() * 1440 * 721);
}
BENCHMARK(BM_ReadDatatype4Global)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
