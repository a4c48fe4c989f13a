// The wind layer on a 1440 x 721 analytic field (a quarter degree, global):
// tracing and recording its streamlines over the whole grid and over a China
// sub-grid as a refresh does, a refresh inside Draw, and a frame of thinned
// barbs over China at 1280 x 720 on the flat Lambert chart.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/graphicsLayerManager.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

// Times the wind layer in three ways on one synthetic field: tracing alone, a frame that has to
// trace again, and a frame of barbs. Each run opens its own Scene, which sets up the context and
// the flat chart and hands a new stream layer to the layer manager. The benchmarks then steer that
// layer through its public parameters and its streamline range before they call trace or frame. No
// base map is drawn, so the frames hold the wind layer and the background.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// West, east, south and north bounds, then the longitude and latitude of the centre: 105 is midway
// between 70 and 140, and 35 between 15 and 55.
const float kChina[6] = {70, 140, 15, 55, 105, 35};
const float kWhole[6] = {0, 360, -90, 90, 180, 0};

// Westerlies with travelling waves and a meridional part.
micaps_data11 analytic_winds() {
    const int nx = 1440, ny = 721;
    micaps_data11 w;
    std::snprintf(w.description, sizeof w.description, "analytic winds");
    w.nx = nx;
    w.ny = ny;
    w.lon_start = 0;
    w.lon_step = 0.25;
    w.lon_end = 359.75;
    w.lat_start = -90;
    w.lat_step = 0.25;
    w.lat_end = 90;
    double* u = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
    double* v = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
    for (int r = 0; r < ny; ++r)
        for (int c = 0; c < nx; ++c) {
            // Row 0 is the south pole and row 720 the north pole, the same order as lat_start and
            // lat_step give.
            const double lon = c * 0.25 * M_PI / 180, lat = (-90 + r * 0.25) * M_PI / 180;
            // On the equator u swings between 9 and 21. At the poles the first term vanishes and u
            // swings between -6 and 6, while v falls to zero there.
            u[r * nx + c] =
                15 * std::cos(lat) * std::cos(lat) + 6 * std::sin(5 * lon) * std::cos(2 * lat);
            v[r * nx + c] = 8 * std::cos(4 * lon + 1) * std::cos(lat);
        }
    w.set_gridPtrU(u);
    w.set_gridPtrV(v);
    return w;
}

struct Scene {
    // Points to the layer that is handed to the manager in open. Scene does not delete it itself,
    // and it must not be used after remove_all_layers.
    mGraphicLayerStream* layer = nullptr;
    graphicsLayerManager layers;

    bool open(benchmark::State& state) {
        GLTestContext* gl = GLTestContext::get();
        if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
            state.SkipWithError("no OpenGL 3.2 context");
            return false;
        }
        set_map_projection(156);
        renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                                 proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat,
                                 0.14f);
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::apply_dynamic_content = true;
        mGraphicComponent::update_content = true;
        mgral::setDimension(0);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(kWidth, kHeight);
        mgral::setupModelView(0, 0, 1, 1);
        layer = new mGraphicLayerStream("analytic", analytic_winds());
        layer->param.color_index = -1;
        layer->param.color = 0xff0000c0u;
        layers.add_graphic_layer(11, layer);
        mgral::backgroundColor(1, 1, 1, 1);
        return true;
    }
    ~Scene() {
        layers.remove_all_layers();
        mgral::uninit();
    }
    // Copies as many bytes as the layer's own array holds, so range must point to at least that
    // many floats. The range is set before the computation that works from it.
    void trace(const float* range) {
        std::memcpy(layer->streamline_range, range, sizeof layer->streamline_range);
        layer->ComputeStreamline(layer->param.density);
    }
    // Runs both layer passes, as a canvas would, and waits for the GPU so that a timed frame
    // includes its drawing.
    void frame() {
        mgral::preDraw();
        mgral::updateBackgroundColor();
        layers.draw_graphics(false);
        layers.draw_graphics(true);
        mgral::postDraw();
        glFinish();
    }
};

// Reports the number of lines from the last trace, since a time means little without knowing how
// many lines it produced.
void lines_counter(benchmark::State& state, const Scene& scene) {
    state.counters["lines"] = double(scene.layer->streamlines.lines.size());
}

// Range 0: the whole grid; 1: the China sub-grid.
void BM_WindTraceAndRecord(benchmark::State& state) {
    Scene scene;
    if (!scene.open(state)) return;
    const float* range = state.range(0) ? kChina : kWhole;
    for (auto _ : state) scene.trace(range);
    lines_counter(state, scene);
}

// A refresh inside Draw: the traced range is the whole globe, the view is China.
void BM_WindRefreshInDraw(benchmark::State& state) {
    Scene scene;
    if (!scene.open(state)) return;
    scene.layer->param.graphics_type = 0;
    for (auto _ : state) {
        // Draw refreshes when the traced range does not suit the view. The whole range is put back
        // before each frame; otherwise the first refresh would leave a fitting range and later
        // iterations would time plain redraws.
        std::memcpy(scene.layer->streamline_range, kWhole, sizeof kWhole);
        scene.frame();
    }
    lines_counter(state, scene);
}

void BM_WindBarbFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.open(state)) return;
    scene.layer->param.graphics_type = 1;
    // This first frame is not timed; it also supplies the saved picture.
    scene.frame();
    gltest_save_png(gltest_read_pixels(0, 0, kWidth, kHeight), "wind_layer_bench_barbs");
    for (auto _ : state) scene.frame();
    // The thinning step decides how many barbs a frame holds, so it is reported next to the time.
    state.counters["skip"] = scene.layer->param.skip;
}

}  // namespace

BENCHMARK(BM_WindTraceAndRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindRefreshInDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindBarbFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
