// Stepping a model layer's sub-layers through time: a contour sub-layer of
// heights and a wind sub-layer through the 20 times of a 0.25 degree global
// NetCDF dataset (read, isolines or streamlines, recording), against the bare
// read of one field; and CAPE derived on a 0.5 degree grid of 10 levels.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/read_netcdf.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

// Three benchmarks are run here: the bare read of one height field, a time step of a layer with a
// height and perhaps a wind sub-layer, and the derivation of CAPE. The first two call
// global_dataset, which writes the file once per process, and then read_index, which turns it into
// a UniversalModel; the CAPE run builds its fields in memory. A missing dataset, OpenGL context or
// height element ends a run through SkipWithError, so it shows as an error and not as a time. The
// bound on fetched bytes and the projection are shared state, set anew by each time step run
// before it makes its layer.
constexpr int kWidth = 1280, kHeight = 720;
// 1440 columns of 0.25 degrees run from 0 to 359.75, so the meridian at 360 is not repeated; 721
// rows run from -90 to 90 with both poles. One field of floats is 1440 * 721 * 4 = 4152960 bytes,
// just under 4 MiB.
constexpr int kNx = 1440, kNy = 721, kTimes = 20;

bool setup_gl() {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) return false;
    // The projection type and centre are stored in proj_param and also passed to
    // renew_projection_handles below. Change both together, or the shared parameters and the
    // handles will describe different maps.
    proj_param.ProjectionType = 5;
    proj_param.ProjectionCenterLon = 110;
    proj_param.ProjectionCenterLat = 0;
    renew_projection_handles(5, kWidth, kHeight, 110, 0, 0.02f);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    mgral::setDimension(GRAPHICS_2D_PLANE);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    return true;
}

long peak_rss_mb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    // Linux gives ru_maxrss in kilobytes, so this yields MiB. It is a high-water mark and does not
    // fall when memory is released.
    return r.ru_maxrss / 1024;
}

// Z, U and V at 500 and 850 hPa, every 6 hours: waves that move east with time.
std::string global_dataset() {
    // Set only after the file has been closed without error, so later calls return at once, while
    // a failed attempt leaves it empty and the next caller tries again.
    static std::string path;
    if (!path.empty()) return path;
    const char* tmp = std::getenv("TMPDIR");
    std::string file = std::string(tmp ? tmp : "/tmp") + "/talvix_model_bench.nc";
    int nc, dims[4], vars[3], tv, lv, yv, xv;
    // NC_CLOBBER replaces a file left by an earlier run. The data come to 3 variables * 2 levels *
    // 20 times * 4152960 bytes, about 475 MiB.
    if (nc_create(file.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &nc) != NC_NOERR) return "";
    // The classic file format wants the unlimited dimension first, so time leads dims and the
    // shape of Z, U and V.
    nc_def_dim(nc, "time", NC_UNLIMITED, &dims[0]);
    nc_def_dim(nc, "lev", 2, &dims[1]);  // one level would be read as no level axis
    nc_def_dim(nc, "lat", kNy, &dims[2]);
    nc_def_dim(nc, "lon", kNx, &dims[3]);
    nc_def_var(nc, "time", NC_DOUBLE, 1, &dims[0], &tv);
    // The length is the number of characters without the closing null; it must follow any change
    // of the text, here and for the other units.
    nc_put_att_text(nc, tv, "units", 31, "hours since 2024-03-01 00:00:00");
    nc_def_var(nc, "lev", NC_FLOAT, 1, &dims[1], &lv);
    nc_put_att_text(nc, lv, "units", 8, "millibar");
    nc_def_var(nc, "lat", NC_FLOAT, 1, &dims[2], &yv);
    nc_put_att_text(nc, yv, "units", 13, "degrees_north");
    nc_def_var(nc, "lon", NC_FLOAT, 1, &dims[3], &xv);
    nc_put_att_text(nc, xv, "units", 12, "degrees_east");
    const char* names[3] = {"Z", "U", "V"};
    for (int v = 0; v < 3; ++v) nc_def_var(nc, names[v], NC_FLOAT, 4, dims, &vars[v]);
    // Dimensions, variables and attributes must be defined before this call, and data written
    // after it.
    nc_enddef(nc);
    const float levels[2] = {500, 850};
    nc_put_var_float(nc, lv, levels);
    std::vector<float> lat(kNy), lon(kNx);
    for (int j = 0; j < kNy; ++j) lat[j] = -90 + 0.25f * j;
    for (int i = 0; i < kNx; ++i) lon[i] = 0.25f * i;
    nc_put_var_float(nc, yv, lat.data());
    nc_put_var_float(nc, xv, lon.data());
    std::vector<float> field(size_t(kNx) * kNy);
    for (size_t t = 0; t < kTimes; ++t) {
        double hours = 6.0 * t;
        // Writing the time value at index t also lengthens the unlimited dimension to t + 1
        // records.
        nc_put_var1_double(nc, tv, &t, &hours);
        for (int v = 0; v < 3; ++v) {
            for (int j = 0; j < kNy; ++j)
                for (int i = 0; i < kNx; ++i) {
                    // The pattern shifts 2 degrees east per step: at t = 10 it lies 20 degrees
                    // east of where it began. With five waves around the globe, one wave is 72
                    // degrees long.
                    double x = (lon[i] - 2.0 * t) * M_PI / 180, y = lat[j] * M_PI / 180;
                    double wave = std::sin(5 * x) * std::cos(y) * std::cos(3 * y);
                    field[size_t(j) * kNx + i] =
                        float(v == 0   ? 5500 + 250 * std::cos(y) + 120 * wave
                              : v == 1 ? 20 * std::cos(y) + 10 * wave
                                       : 10 * std::cos(5 * x) * std::cos(y));
                }
            // Both levels are written from the same buffer. The heights are lowered in place after
            // the 500 hPa write, so a value of 5750 becomes 1750 at 850 hPa; U and V are the same
            // at both levels. The buffer is filled again for the next variable, so the shift does
            // not add up.
            for (size_t k = 0; k < 2; ++k) {
                if (k == 1 && v == 0)
                    for (float& f : field) f -= 4000;  // 850 hPa heights
                size_t start[4] = {t, k, 0, 0}, count[4] = {1, 1, size_t(kNy), size_t(kNx)};
                nc_put_vara_float(nc, vars[v], start, count, field.data());
            }
        }
    }
    if (nc_close(nc) != NC_NOERR) return "";
    path = file;
    return path;
}

// The element id and level type of the heights (NetCDF variables are numbered from 46).
int height_id(const UniversalModel& model, int* level_type = nullptr) {
    // The first element with this name is taken. Without a match the result is -1 and level_type
    // keeps the caller's value, so callers test for a negative id.
    for (const tagUniversalModelElement& e : model.elements)
        if (std::string(e.name) == "Z") {
            if (level_type) *level_type = e.level_type;
            return e.id;
        }
    return -1;
}

// The index bit counts are found last, after the wind pairing and the derived fields have had
// their chance to change the elements. MakeCommonIndex is called only on a model that has been
// through this step.
UniversalModel read_index(const std::string& path) {
    UniversalModel model;
    read_netcdf(path.c_str(), model, true);
    pair_named_wind_components(model);
    model.AddDerivedGridField();
    model.FindCommonIndexBitCounts();
    return model;
}

void BM_BareRead(benchmark::State& state) {
    std::string path = global_dataset();
    if (path.empty()) {
        state.SkipWithError("dataset not written");
        return;
    }
    UniversalModel model = read_index(path);
    int lt = 0;
    const int z = height_id(model, &lt);
    if (z < 0) {
        state.SkipWithError("no heights in the dataset");
        return;
    }
    // The readers keep a field's place in its contour fields, which a read overwrites.
    std::vector<micaps_data4> index_entries;
    // The 20 entries are copied before the first read, while they still hold what the indexing put
    // there.
    for (int t = 0; t < kTimes; ++t) index_entries.push_back(*model.FindGridField(z, lt, t, 0));
    int t = 0;
    for (auto _ : state) {
        // Putting the saved entry back matters from the 21st iteration on, when t returns to a
        // field that has already been read.
        micaps_data4* g = model.FindGridField(z, lt, t, 0);
        *g = index_entries[size_t(t)];
        // Success needs both a zero result and a grid; otherwise the loop stops, and no time is
        // reported for a field that was not there.
        if (read_netcdf_direct(path.c_str(), g) != 0 || !g->gridPtr()) {
            state.SkipWithError("the field was not read");
            break;
        }
        benchmark::DoNotOptimize(g->gridPtr());
        t = (t + 1) % kTimes;
    }
}

// One step: both sub-layers move one time on and are drawn (traced and recorded).
void BM_TimeStep(benchmark::State& state) {
    std::string path = global_dataset();
    if (path.empty() || !setup_gl()) {
        state.SkipWithError("no dataset or no OpenGL 3.2 context");
        return;
    }
    // The argument is in MiB, and the shift turns 128 into 134217728 bytes. The member is static,
    // so a value left by the previous run would otherwise still hold.
    mGraphicLayerModelBase::fetched_bytes_limit = size_t(state.range(0)) << 20;
    UniversalModel model = read_index(path);
    const bool wind = state.range(1) != 0;
    const int z = height_id(model);
    mGraphicLayerUniversalModel layer(path.c_str(), model);
    if (z < 0 || !layer.CreateGraphicsLayer(layer.model.MakeCommonIndex(z, 100, 0, 0),
                                            obj_analysis_param{0, 0, 0, 0, 0, 0, 0, false},
                                            isoline_analysis_param())) {
        state.SkipWithError("no height sub-layer");
        return;
    }
    // The wind is asked for by the fixed element id 11, while the heights are looked up by name.
    // Both sub-layers start at time index 0.
    if (wind)
        layer.CreateGraphicsLayer(layer.model.MakeCommonIndex(11, 100, 0, 0),
                                  obj_analysis_param{0, 0, 0, 0, 0, 0, 0, false},
                                  isoline_analysis_param());
    for (auto& e : layer.layers->graphics_layers) e.selected = true;
    long steps = 0;
    for (auto _ : state) {
        if (!layer.NavigateInTime(true, 0) || layer.layers->layer_count() == 0) break;
        // At the last time, go back to the first.
        if (int(unsigned(layer.layers->graphics_layers[0].layer->id)) ==
            layer.model.MakeCommonIndex(z, 100, kTimes - 1, 0))
            for (int k = 0; k < kTimes - 1; ++k) layer.NavigateInTime(false, 0);
        layer.Draw();
        // Waits until the GPU has finished, so that the step's time covers the drawing and not
        // just the queueing of commands.
        glFinish();
        ++steps;
    }
    // The peak includes writing the dataset and the runs before this one. kept_MB belongs to this
    // layer alone and is rounded down to whole MiB, to be set against the bound.
    state.counters["peak_MB"] = double(peak_rss_mb());
    state.counters["kept_MB"] = double(layer.fetched_bytes() >> 20);
}

void BM_DerivedCape(benchmark::State& state) {
    const int nx = 720, ny = 361;
    const int levels[10] = {200, 250, 300, 400, 500, 600, 700, 850, 925, 1000};
    UniversalModel model;
    model.source = 105;
    // Makes one global half-degree field at one level: 720 columns from 0 to 359.5 and 361 rows
    // with both poles.
    auto grid = [&](double base, int level) {
        micaps_data4 g;
        g.nx = nx, g.ny = ny;
        g.lon_start = 0, g.lon_step = 0.5, g.lon_end = 359.5;
        g.lat_start = -90, g.lat_step = 0.5, g.lat_end = 90;
        g.year = 2024, g.month = 7, g.day = 1;
        g.level = level;
        g.level_type = 100;
        double* v = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
        // The ripple of 3 either side of base repeats about every 6283 points, nearly nine rows,
        // so the columns of air differ. Temperature and dew point get the same ripple, which
        // leaves their difference constant over a level.
        for (int k = 0; k < nx * ny; ++k) v[k] = base + 3 * std::sin(k * 0.001);
        g.set_gridPtr(v);
        return g;
    };
    for (int level : levels) {
        // Temperature falls by 0.09 per hPa from 30 at 1000 hPa, and the dew point lies below it
        // by 3 plus 0.02 per hPa. At 500 hPa this gives T = -15 and TD = -28; at 1000 hPa, 30 and
        // 27.
        double t = 30 - (1000 - level) * 0.09;
        model.AddGridField(2, "T", "T", level, 100, "Isobaric", "hPa", 0, "C", 2024, 7, 1, 0, 0, 0,
                           grid(t, level));
        model.AddGridField(4, "TD", "TD", level, 100, "Isobaric", "hPa", 0, "C", 2024, 7, 1, 0, 0,
                           0, grid(t - 3 - (1000 - level) * 0.02, level));
    }
    // The CAPE entry borrows the grid's shape and date but holds no values; its null grid is what
    // ComputeGridField is asked to fill.
    micaps_data4 cape = grid(0, levels[0]);
    cape.set_gridPtr(nullptr);
    cape.level_type = 200;
    model.AddGridField(31, "CAPE", "CAPE", levels[0], 200, "Column", "", 0, "J/kg", 2024, 7, 1, 0,
                       0, 0, cape);
    // The element can be found only after AddGridField has made it, and the flag must be set
    // before the layer is built from the model.
    model.FindModelElement(31, 200)->derived = 1;
    model.FindCommonIndexBitCounts();
    mGraphicLayerUniversalModel layer("cape", model);
    const int index = layer.model.MakeCommonIndex(31, 200, 0, 0);
    for (auto _ : state)
        if (!layer.ComputeGridField(index)) state.SkipWithError("CAPE not computed");
}

}  // namespace

// Wall-clock time is used because waiting for the disk does not count as CPU time.
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->UseRealTime();
// Args: bound of the store of read fields in MiB, with the wind sub-layer. peak_MB is
// the process peak so far: the smallest bound runs first.
BENCHMARK(BM_TimeStep)
    ->Args({128, 1})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Args({1 << 16, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(19);
BENCHMARK(BM_DerivedCape)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
