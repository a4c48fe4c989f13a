// GrADS, rainbow type 1 and NetCDF readers on data sets of realistic size: GrADS's example
// model data set, and a 0.25 degree global 10-level model run written by the benchmark.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/rainbow_convert.h"
#include "data/rainbow_files.h"
#include "data/read_grads.h"
#include "data/read_netcdf.h"
#include "global_netcdf_file.h"

namespace {

// Times repeated reads of inputs that are built before each timed loop and kept for the rest of
// the process. global_model fills a model in memory, which rainbow_file converts and writes to
// disk, while netcdf_file has its values computed by smooth_temperature. An empty path from either
// file helper tells the benchmark to skip with an error. Each iteration reads into a new object,
// so nothing loaded by one pass is left for the next.
const char* kModelCtl = "/usr/share/doc/grads/examples/model.ctl";
const int kNx = 1440, kNy = 721, kLevels = 10;

UniversalModel& global_model() {
    static UniversalModel m;
    if (!m.elements.empty()) return m;
    for (int l = 0; l < kLevels; ++l) {
        micaps_data4 g;
        // Levels fall from 1000 at l = 0 to 100 at l = 9.
        g.year = 2024, g.month = 6, g.day = 1, g.hour = 0, g.level = 1000 - 100 * l;
        g.nx = kNx, g.ny = kNy, g.lon_step = 0.25, g.lat_step = 0.25;
        g.lon_start = 0, g.lon_end = 359.75, g.lat_start = -90, g.lat_end = 90;
        double* v = static_cast<double*>(malloc(sizeof(double) * kNx * kNy));
        // The sine repeats about every 6283 points, a little over four rows of 1440, and adding l
        // sets each level 1 above the one before it.
        for (int i = 0; i < kNx * kNy; ++i) v[i] = 5500 + 100 * std::sin(i * 1e-3) + l;
        g.set_gridPtr(v);
        m.AddGridField(1, "HGT", "Height", g.level, 100, "isobaricInhPa", "hPa", 1, "unit", 2024, 6,
                       1, 0, 0, 0, g);
    }
    return m;
}

std::string rainbow_file() {
    static std::string path;
    if (!path.empty()) return path;
    rainbow_data1 r;
    // On failure the path stays empty, so a later call tries the conversion again.
    if (convert_universalmodel_rainbow1(global_model(), r) != 0) return path;
    path = "/tmp/talvix_bench_global.rb1";
    if (write_rainbow1(path.c_str(), r) != 0) path.clear();
    return path;
}

float smooth_temperature(int level, int y, int x) {
    // The point number runs on through the levels: level 1, y 0, x 0 gives 721 * 1440 = 1038240,
    // so the wave does not restart at each level.
    const size_t i = (size_t(level) * kNy + size_t(y)) * kNx + size_t(x);
    return float(250 + std::sin(double(i) * 1e-3));
}

std::string netcdf_file() {
    static std::string path;
    if (path.empty() &&
        write_global_netcdf("/tmp/talvix_bench_global.nc", kLevels, 100, smooth_temperature))
        path = "/tmp/talvix_bench_global.nc";
    return path;
}

void BM_GradsExampleWhole(benchmark::State& state) {
    if (access(kModelCtl, R_OK) != 0) return state.SkipWithError("GrADS examples not installed");
    for (auto _ : state) {
        UniversalModel m;
        benchmark::DoNotOptimize(read_grads(kModelCtl, m, false));
    }
}
BENCHMARK(BM_GradsExampleWhole)->Unit(benchmark::kMillisecond);

void BM_Rainbow1ReadGlobal(benchmark::State& state) {
    const std::string path = rainbow_file();
    if (path.empty()) return state.SkipWithError("cannot write the rainbow file");
    for (auto _ : state) {
        rainbow_data1 r;
        benchmark::DoNotOptimize(read_rainbow1(path.c_str(), r));
    }
}
BENCHMARK(BM_Rainbow1ReadGlobal)->Unit(benchmark::kMillisecond);

void BM_NetcdfIndexAndOneField(benchmark::State& state) {
    const std::string path = netcdf_file();
    if (path.empty()) return state.SkipWithError("cannot write the NetCDF file");
    for (auto _ : state) {
        UniversalModel m;
        read_netcdf(path.c_str(), m, true);
        // The index read comes first because it supplies the grid entry whose values are then
        // loaded. A null entry gives -1 instead of reaching the reader.
        micaps_data4* g = m.FindGridField(46, 100, 0, 3);
        benchmark::DoNotOptimize(g ? read_netcdf_direct(path.c_str(), g) : -1);
    }
}
BENCHMARK(BM_NetcdfIndexAndOneField)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
