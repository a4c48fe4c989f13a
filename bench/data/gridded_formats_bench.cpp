// GrADS, rainbow type 1 and NetCDF readers on data sets of realistic size: GrADS's example
// model data set, and a 0.25 degree global 10-level model run written by the benchmark.
#include <benchmark/benchmark.h>

#include <netcdf.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/rainbow_convert.h"
#include "data/rainbow_files.h"
#include "data/read_grads.h"
#include "data/read_netcdf.h"

namespace {

const char* kModelCtl = "/usr/share/doc/grads/examples/model.ctl";
const int kNx = 1440, kNy = 721, kLevels = 10;

UniversalModel& global_model() {
    static UniversalModel m;
    if (!m.elements.empty()) return m;
    for (int l = 0; l < kLevels; ++l) {
        micaps_data4 g;
        g.year = 2024, g.month = 6, g.day = 1, g.hour = 0, g.level = 1000 - 100 * l;
        g.nx = kNx, g.ny = kNy, g.lon_step = 0.25, g.lat_step = 0.25;
        g.lon_start = 0, g.lon_end = 359.75, g.lat_start = -90, g.lat_end = 90;
        double* v = static_cast<double*>(malloc(sizeof(double) * kNx * kNy));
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
    if (convert_universalmodel_rainbow1(global_model(), r) != 0) return path;
    path = "/tmp/talvix_bench_global.rb1";
    if (write_rainbow1(path.c_str(), r) != 0) path.clear();
    return path;
}

std::string netcdf_file() {
    static std::string path;
    if (!path.empty()) return path;
    const std::string p = "/tmp/talvix_bench_global.nc";
    int nc, dims[4], lat, lon, lev, time, t;
    if (nc_create(p.c_str(), NC_CLOBBER, &nc) != NC_NOERR) return path;
    nc_def_dim(nc, "time", NC_UNLIMITED, &dims[0]);
    nc_def_dim(nc, "lev", kLevels, &dims[1]);
    nc_def_dim(nc, "lat", kNy, &dims[2]);
    nc_def_dim(nc, "lon", kNx, &dims[3]);
    nc_def_var(nc, "time", NC_DOUBLE, 1, &dims[0], &time);
    nc_put_att_text(nc, time, "units", 30, "hours since 2024-06-01 00:00:00");
    nc_def_var(nc, "lev", NC_FLOAT, 1, &dims[1], &lev);
    nc_put_att_text(nc, lev, "units", 3, "hPa");
    nc_def_var(nc, "lat", NC_FLOAT, 1, &dims[2], &lat);
    nc_def_var(nc, "lon", NC_FLOAT, 1, &dims[3], &lon);
    nc_def_var(nc, "T", NC_FLOAT, 4, dims, &t);
    nc_enddef(nc);
    std::vector<float> values(size_t(kNx) * kNy * kLevels);
    for (size_t i = 0; i < values.size(); ++i) values[i] = float(250 + std::sin(double(i) * 1e-3));
    std::vector<float> lats(kNy), lons(kNx), levs(kLevels);
    for (int i = 0; i < kNy; ++i) lats[size_t(i)] = -90 + 0.25f * i;
    for (int i = 0; i < kNx; ++i) lons[size_t(i)] = 0.25f * i;
    for (int i = 0; i < kLevels; ++i) levs[size_t(i)] = 1000 - 100.f * i;
    double zero = 0;
    size_t start[4] = {0, 0, 0, 0}, count[4] = {1, size_t(kLevels), size_t(kNy), size_t(kNx)};
    nc_put_var_float(nc, lat, lats.data());
    nc_put_var_float(nc, lon, lons.data());
    nc_put_var_float(nc, lev, levs.data());
    size_t one = 1;
    nc_put_vara_double(nc, time, start, &one, &zero);
    nc_put_vara_float(nc, t, start, count, values.data());
    if (nc_close(nc) == NC_NOERR) path = p;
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
        micaps_data4* g = m.FindGridField(46, 100, 0, 3);
        benchmark::DoNotOptimize(g ? read_netcdf_direct(path.c_str(), g) : -1);
    }
}
BENCHMARK(BM_NetcdfIndexAndOneField)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
