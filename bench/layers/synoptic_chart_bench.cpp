// Frame time of the hand-drawn chart 14110508.000 over the base map at
// 1280 x 720, in the canvas's order of passes, in the flat Lambert chart and
// on the globe; with the base map alone timed in the same run for the ratio.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

// Draws whole frames of the base map, with and without the chart, and reports both times and their
// ratio. Scene::open prepares the context, projection, camera, map and chart layer in that order,
// frame draws one picture and waits for the GPU, and the destructor takes everything down. The
// benchmark draws one untimed frame, measures 20 frames of the map alone with its own clock, and
// then runs the timed loop with the chart. Draw calls come from a running counter that is read
// before and after each part.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Sets the shared offsets and scale as well as the toolkit's model view, so that a run does not
// inherit the view of the run before it.
void camera(GRAPHICS_DIMENSION view) {
    mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
    if (view == GRAPHICS_2D_PLANE) {
        mGraphicComponent::scale = 1;
        mgral::setupModelView(0, 0, 1, 1);
        return;
    }
    // Half angles for a quaternion: 105 degrees about y and -35 about x give a = 52.5 and b =
    // -17.5 degrees. The product, real part last, is about (-0.183, 0.757, 0.239, 0.581) and has
    // unit length.
    double a = 105 * M_PI / 360, b = -35 * M_PI / 360;
    float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                  float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
    float s[3] = {1.8f, 1.8f, 1.8f}, t[3] = {0, 0, 0};
    std::copy(q, q + 4, mGraphicComponent::quaterion);
    mGraphicComponent::scale = 1.8f;
    mgral::setupModelView3(q, s, t);
}

struct Scene {
    mGraphicMap* map = nullptr;
    graphicsLayerManager layers;

    bool open(benchmark::State& state) {
        const auto view = GRAPHICS_DIMENSION(state.range(0));
        GLTestContext* gl = GLTestContext::get();
        if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
            state.SkipWithError("no OpenGL 3.2 context");
            return false;
        }
        // This must come first, because the next call takes the projection type and centre from
        // proj_param.
        set_map_projection(156);
        renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                                 proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat,
                                 0.14f);
        mGraphicComponent::dimension = view;
        mgral::setDimension(view);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(kWidth, kHeight);
        camera(view);
        map = new mGraphicMap(nullptr, 156);
        const std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/14110508.000";
        micaps_data14 record;
        // The chart is read only if the map is ready; a nonzero result means that it could not be
        // read.
        if (!map->ready() || read_datatype14(path.c_str(), record) != 0) {
            state.SkipWithError("no shipped map files or no chart");
            return false;
        }
        layers.set_graphics_dimension(view);
        layers.add_graphic_layer(14, new mGraphicSynopticChart(path.c_str(), record));
        mgral::backgroundColor(1, 1, 1, 1);
        return true;
    }
    // Layers and map go before the toolkit is shut down. After a failed open the map may still be
    // null, which delete accepts.
    ~Scene() {
        layers.remove_all_layers();
        delete map;
        mgral::uninit();
    }
    // The order decides what covers what: shading lies at the bottom, the first layer pass is
    // drawn under the mask, the second without it, and the outlines come last. The mask is
    // switched even without the chart, so the two timings differ by the layer passes alone.
    void frame(bool chart) {
        mgral::preDraw();
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        if (chart) layers.draw_graphics(false);
        map->ApplyMask(false, false);
        if (chart) layers.draw_graphics(true);
        map->Draw();
        mgral::postDraw();
        glFinish();
    }
    // Mean time per frame in milliseconds; n must be positive. The glFinish in frame brings the
    // GPU's work into the measure.
    double frame_ms(bool chart, int n) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) frame(chart);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count() /
               n;
    }
};

void BM_SynopticChartFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.open(state)) return;
    scene.frame(true);  // lazily built lists; not timed
    gltest_save_png(gltest_read_pixels(0, 0, kWidth, kHeight), state.range(0) == 0
                                                                   ? "synoptic_chart_frame_flat"
                                                                   : "synoptic_chart_frame_globe");
    // The counter keeps growing, so a difference is taken. The divisor 20 below must equal the
    // frame count given to frame_ms.
    const unsigned long map_draws = mgral_opengl3::drawCallCount();
    const double map_ms = scene.frame_ms(false, 20);
    state.counters["map_draws"] = double(mgral_opengl3::drawCallCount() - map_draws) / 20;
    const unsigned long draws = mgral_opengl3::drawCallCount();
    double chart_ms = 0;
    for (auto _ : state) {
        // Timed by the same clock as the map alone, so that the ratio compares like with like.
        auto start = std::chrono::steady_clock::now();
        scene.frame(true);
        chart_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    const double n = double(state.iterations());
    chart_ms /= n;
    state.counters["map_ms"] = map_ms;
    state.counters["chart_ms"] = chart_ms;
    // The chart frame includes the map: 2 ms for the map and 3 ms for the whole give 1.5, and a
    // value near 1 means the chart costs little. A zero map time gives 0 instead of a division by
    // zero.
    state.counters["ratio"] = map_ms > 0 ? chart_ms / map_ms : 0;
    state.counters["draws"] = double(mgral_opengl3::drawCallCount() - draws) / n;
}

BENCHMARK(BM_SynopticChartFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
