// Frame time of the surface layer with the 4693 stations of a real type-1
// file at 1280 x 720, over China (Lambert) and over the world (cylindrical),
// thinned and unthinned in the same run, and the time of one rebuild of the
// thinning table.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "data/micaps_station_files.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

typedef std::chrono::steady_clock Clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One frame of the layer list; its time in ms and its draw calls.
double frame(graphicsLayerManager& list, unsigned long* draws) {
    const unsigned long before = mgral_opengl3::drawCallCount();
    Clock::time_point t = Clock::now();
    mgral::updateBackgroundColor();
    list.draw_graphics(false);
    list.draw_graphics(true);
    glFinish();
    const double ms = ms_since(t);
    *draws += mgral_opengl3::drawCallCount() - before;
    return ms;
}

void BM_SurfaceStations(benchmark::State& state) {
    const bool world = state.range(0) == 1;
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    micaps_data1 d;
    const std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type1/15031214.000";
    if (read_datatype1(path.c_str(), d) != 0) {
        state.SkipWithError("no type-1 sample");
        return;
    }
    if (world) renew_projection_handles(5, kWidth, kHeight, 110, 0, 0.032f);
    else renew_projection_handles(1, kWidth, kHeight, 110, 35, 0.14f);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    mgral::backgroundColor(0, 0, 0, 1);
    graphicsLayerManager list;
    mGraphicLayerSurface* layer = new mGraphicLayerSurface(path.c_str(), d);
    list.add_graphic_layer(1, layer);

    // One rebuild of the table: a scale change before each call.
    mGraphicComponent::apply_dynamic_content = true;
    const int rebuilds = 50;
    Clock::time_point t = Clock::now();
    for (int i = 0; i < rebuilds; ++i) {
        mGraphicComponent::scale = 1.0f + 1e-6f * static_cast<float>(i + 1);
        layer->histogram.stations_to_draw(layer->layout, true, layer->name());
    }
    const double rebuild_ms = ms_since(t) / rebuilds;
    mGraphicComponent::scale = 1;

    unsigned long draws[2] = {0, 0};
    double ms[2] = {0, 0};
    for (int thin = 0; thin < 2; ++thin) {  // warm-up frames, not counted
        mGraphicComponent::apply_dynamic_content = thin == 1;
        unsigned long ignored = 0;
        frame(list, &ignored);
    }
    for (auto _ : state) {
        for (int thin = 0; thin < 2; ++thin) {
            mGraphicComponent::apply_dynamic_content = thin == 1;
            ms[thin] += frame(list, &draws[thin]);
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["thinned_ms"] = ms[1] / n;
    state.counters["unthinned_ms"] = ms[0] / n;
    state.counters["ratio"] = ms[0] > 0 ? ms[1] / ms[0] : 0;
    state.counters["draws_thinned"] = draws[1] / n;
    state.counters["draws_unthinned"] = draws[0] / n;
    state.counters["rebuild_ms"] = rebuild_ms;
    state.counters["plots_thinned"] = static_cast<double>(
        layer->histogram.stations_to_draw(layer->layout, true, layer->name()).size());
    mGraphicComponent::apply_dynamic_content = true;
    list.remove_all_layers();
    ReleaseMP(hMP);
    ReleaseMP(hMP3d);
    hMP = hMP3d = -1;
    mgral::uninit();
}

// Argument: 0 China, 1 the world.
BENCHMARK(BM_SurfaceStations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
