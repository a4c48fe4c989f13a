// The wait after File > Open of a large GRIB2 file: the 343 messages of the GFS sample read
// as an index into a model layer whose first sub-layer is decoded, contoured and drawn
// (1280 x 720, flat chart), against ecCodes decoding that one field alone. Counters: the
// ratio of the two, and the grids holding values after the open (lazy: only the one shown).
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <eccodes.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/fileOpeners.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicLayer.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";
constexpr int kWidth = 1280, kHeight = 720;

bool setup_gl() {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) return false;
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

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The first message's values, as ecCodes gives them.
double eccodes_first_field() {
    const auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(kGfs, "rb");
    int err = 0;
    codes_handle* h = f ? codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err) : nullptr;
    size_t n = 0;
    if (h && codes_get_size(h, "values", &n) == 0) {
        std::vector<double> values(n);
        codes_get_double_array(h, "values", values.data(), &n);
        benchmark::DoNotOptimize(values.data());
    }
    if (h) codes_handle_delete(h);
    if (f) std::fclose(f);
    return seconds_since(start);
}

int grids_with_values(const UniversalModel& model) {
    int count = 0;
    for (const tagUniversalModelElement& e : model.elements)
        for (const tagUniversalModelTemporalData& t : e.times)
            for (const micaps_data4& g : t.grids) count += g.gridPtr() != nullptr;
    return count;
}

void BM_OpenGfsAndDrawFirstSubLayer(benchmark::State& state) {
    if (!setup_gl()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    double open_total = 0, eccodes_total = 0;
    int decoded = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!process_grib_data(kGfs, true)) {
            state.SkipWithError("the GFS sample did not open");
            return;
        }
        mGraphicLayer* layer = gl_man.graphics_layers[0].layer;
        layer->sub_layers()->graphics_layers[0].layer->Draw();
        glFinish();
        const double open = seconds_since(start);
        state.SetIterationTime(open);
        open_total += open;
        decoded = grids_with_values(static_cast<mGraphicLayerUniversalModel*>(layer)->model);
        gl_man.remove_all_layers();
        eccodes_total += eccodes_first_field();
    }
    state.counters["ratio_to_eccodes"] = open_total / eccodes_total;
    state.counters["eccodes_ms"] = 1000 * eccodes_total / double(state.iterations());
    state.counters["grids_decoded"] = decoded;
}
BENCHMARK(BM_OpenGfsAndDrawFirstSubLayer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

// A global field on a grid of the given step (degrees), north to south from 0 E, as
// ecCodes writes it (simple packing, 16 bits), with small-scale structure; four messages
// (two elements on two levels) into /tmp once. "" when that is not possible.
std::string global_grib2(double step) {
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/talvix_open_global_%.3f.grb2", step);
    if (access(name, R_OK) == 0) return name;
    const long ni = std::lround(360 / step), nj = std::lround(180 / step) + 1;
    std::vector<double> values(size_t(ni * nj));
    FILE* f = std::fopen(name, "wb");
    if (!f) return "";
    for (int message = 0; message < 4; ++message) {
        codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "regular_ll_pl_grib2");
        if (!h) break;
        codes_set_long(h, "Ni", ni);
        codes_set_long(h, "Nj", nj);
        codes_set_double(h, "latitudeOfFirstGridPointInDegrees", 90);
        codes_set_double(h, "longitudeOfFirstGridPointInDegrees", 0);
        codes_set_double(h, "latitudeOfLastGridPointInDegrees", -90);
        codes_set_double(h, "longitudeOfLastGridPointInDegrees", 360 - step);
        codes_set_double(h, "iDirectionIncrementInDegrees", step);
        codes_set_double(h, "jDirectionIncrementInDegrees", step);
        codes_set_long(h, "discipline", 0);
        codes_set_long(h, "parameterCategory", message < 2 ? 3 : 0);  // height, temperature
        codes_set_long(h, "parameterNumber", message < 2 ? 5 : 0);
        codes_set_long(h, "level", message % 2 ? 850 : 500);
        codes_set_long(h, "bitsPerValue", 16);
        for (long j = 0; j < nj; j++)
            for (long i = 0; i < ni; i++)
                values[size_t(j * ni + i)] =
                    (message < 2 ? 5500 : 260) + 100 * std::cos(j * step * 0.0349) +
                    20 * std::sin(i * step * 0.1) * std::sin(j * step * 0.07);
        codes_set_double_array(h, "values", values.data(), values.size());
        const void* buffer = nullptr;
        size_t size = 0;
        if (codes_get_message(h, &buffer, &size) == 0) std::fwrite(buffer, 1, size, f);
        codes_handle_delete(h);
    }
    std::fclose(f);
    return name;
}

// Open + first frame of a global file by grid step (the argument, in thousandths of a
// degree): lazily indexed, its first sub-layer decoded, contoured and drawn. The time grows
// with the grid's points, given in millions by the counter.
void BM_OpenGlobalAndDrawFirstSubLayer(benchmark::State& state) {
    const double step = double(state.range(0)) / 1000;
    const std::string path = global_grib2(step);
    if (path.empty() || !setup_gl()) {
        state.SkipWithError("no file or no OpenGL context");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!process_grib_data(path.c_str(), true)) {
            state.SkipWithError("the file did not open");
            return;
        }
        gl_man.graphics_layers[0].layer->sub_layers()->graphics_layers[0].layer->Draw();
        glFinish();
        state.SetIterationTime(seconds_since(start));
        gl_man.remove_all_layers();
    }
    state.counters["million_points"] = (360 / step) * (180 / step + 1) / 1e6;
}
BENCHMARK(BM_OpenGlobalAndDrawFirstSubLayer)
    ->Arg(1000)
    ->Arg(500)
    ->Arg(250)
    ->Arg(125)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Resident memory of the process in MB.
double resident_mb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// 50 layers of the sample opened and drawn, then deleted as the layer dialog deletes them:
// the memory they held goes back when the list is empty. Counters: resident MB before, with
// the layers and after the delete.
void BM_FiftyLayersGiveMemoryBack(benchmark::State& state) {
    if (!setup_gl()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        const double before = resident_mb();
        for (int k = 0; k < 50; ++k) {
            if (!process_grib_data(kGfs, true)) {
                state.SkipWithError("the GFS sample did not open");
                return;
            }
            mGraphicLayer* layer = gl_man.graphics_layers[size_t(gl_man.layer_count() - 1)].layer;
            layer->sub_layers()->graphics_layers[0].layer->Draw();
        }
        glFinish();
        const double opened = resident_mb();
        for (int i = 0; i < gl_man.layer_count(); ++i) gl_man.remove_layer(i, true);
        gl_man.remove_zombie_layers(false);
        state.counters["before_MB"] = before;
        state.counters["opened_MB"] = opened;
        state.counters["deleted_MB"] = resident_mb();
    }
}
BENCHMARK(BM_FiftyLayersGiveMemoryBack)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
