// The wait after File > Open of a large GRIB2 file: the 343 messages of the GFS sample read
// as an index into a model layer whose first sub-layer is decoded, contoured and drawn
// (1280 x 720, flat chart), against ecCodes decoding that one field alone. Counters: the
// ratio of the two, and the grids holding values after the open (lazy: only the one shown).
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <eccodes.h>

#include <chrono>
#include <cstdio>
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

}  // namespace

BENCHMARK_MAIN();
