// One variable of a 0.25 degree global model run on 37 levels (1440 x 721 x 37 floats, a
// classic NetCDF file written by the benchmark) read into the model, against the C library's
// own nc_get_var_float into one buffer. netcdf_read_bench.py runs this beside netCDF4-python.
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "data/read_netcdf.h"
#include "global_netcdf_file.h"

namespace {

const int kNx = kGlobalNx, kNy = kGlobalNy, kLevels = 37;

// Temperatures with a noise of a few tenths: rows of latitude, levels from 1000 hPa up.
float temperature(int level, int y, int x) {
    const double lat = -90 + 0.25 * y, lon = 0.25 * x;
    const double noise = std::sin(x * 12.9898 + y * 78.233 + level * 37.719) * 0.4;
    return float(288 - 1.8 * level - 30 * std::sin(lat * M_PI / 180) * std::sin(lat * M_PI / 180) +
                 4 * std::cos(lon * 3 * M_PI / 180) + noise);
}

const std::string& sample_file() {
    static std::string path;
    if (!path.empty()) return path;
    const std::string p = "/tmp/talvix_bench_levels37.nc";
    if (access(p.c_str(), R_OK) == 0 || write_global_netcdf(p, kLevels, 25, temperature)) path = p;
    return path;
}

// The whole variable, every level's values, as the model holds it.
void BM_ModelWhole(benchmark::State& state) {
    const std::string& path = sample_file();
    if (path.empty()) return state.SkipWithError("cannot write the NetCDF file");
    for (auto _ : state) {
        UniversalModel m;
        if (read_netcdf(path.c_str(), m, false) != 0) return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(m.elements.size());
    }
}
BENCHMARK(BM_ModelWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The index, then each level's values as the model layers load them.
void BM_ModelIndexThenLevels(benchmark::State& state) {
    const std::string& path = sample_file();
    if (path.empty()) return state.SkipWithError("cannot write the NetCDF file");
    for (auto _ : state) {
        UniversalModel m;
        if (read_netcdf(path.c_str(), m, true) != 0) return state.SkipWithError("read failed");
        for (int l = 0; l < kLevels; ++l) {
            micaps_data4* g = m.FindGridField(46, 100, 0, l);
            if (!g || read_netcdf_direct(path.c_str(), g) != 0)
                return state.SkipWithError("level read failed");
        }
    }
}
BENCHMARK(BM_ModelIndexThenLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The C library's own read of the variable into one buffer of floats.
void BM_NcGetVarFloat(benchmark::State& state) {
    const std::string& path = sample_file();
    if (path.empty()) return state.SkipWithError("cannot write the NetCDF file");
    for (auto _ : state) {
        int nc, t;
        if (nc_open(path.c_str(), NC_NOWRITE, &nc) != NC_NOERR) return state.SkipWithError("open");
        nc_inq_varid(nc, "T", &t);
        const size_t bytes = sizeof(float) * kNx * kNy * kLevels;
        float* values = static_cast<float*>(aligned_alloc(1 << 21, bytes));
        // Huge pages, as numpy gives its large arrays.
        madvise(values, bytes, MADV_HUGEPAGE);
        if (nc_get_var_float(nc, t, values) != NC_NOERR) state.SkipWithError("nc_get_var_float");
        benchmark::DoNotOptimize(values);
        free(values);
        nc_close(nc);
    }
}
BENCHMARK(BM_NcGetVarFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
