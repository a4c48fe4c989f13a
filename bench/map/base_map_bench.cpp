// Frame time of the base map at 1280 x 720: the canvas's passes (shading,
// mask, outlines) replaying the recorded lists, on the globe, in the box and
// in the flat Lambert chart of China, Modern theme with shaded provinces.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/glMultisampleTarget.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void BM_BaseMapFrame(benchmark::State& state) {
    const auto view = GRAPHICS_DIMENSION(state.range(0));
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    set_map_projection(156);
    renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                             proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat, 0.14f);
    mGraphicComponent::dimension = view;
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    mgral::setDimension(view);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    if (view == GRAPHICS_2D_PLANE) {
        mgral::setupModelView(0, 0, 1, 1);
    } else if (view == GRAPHICS_3D_CUBE) {
        // The box tilted 30 degrees away.
        const double h = -15 * M_PI / 180;
        float q[4] = {float(std::sin(h)), 0, 0, float(std::cos(h))};
        float s[3] = {1.2f, 1.2f, 1.2f}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
    } else {
        // Looking at China from above 105E 35N.
        double a = 105 * M_PI / 360, b = -35 * M_PI / 360;
        float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                      float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
        float s[3] = {1.8f, 1.8f, 1.8f}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
    }
    auto* backend = static_cast<mgral_opengl3*>(mgral::_instance);
    backend->multisampling().setSampleLimit(state.range(1) ? 4 : 1);
    mGraphicMap* map = new mGraphicMap(nullptr, 156);
    if (!map->ready()) {
        state.SkipWithError("no shipped map files");
        delete map;
        return;
    }
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShadeProvince = true;
    map->set_map_graph_param(p);
    mgral::backgroundColor(0.05f, 0.05f, 0.1f, 1);
    // The first frame records the lazily built province lists; it is not timed.
    map->DrawShadeMap();
    map->Draw();
    glFinish();
    const unsigned long drawsBefore = mgral_opengl3::drawCallCount();
    const unsigned long verticesBefore = mgral_opengl3::drawnVertexCount();
    for (auto _ : state) {
        mgral::preDraw();
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        map->ApplyMask(false, false);
        map->Draw();
        mgral::postDraw();
        glFinish();
    }
    state.counters["draws"] =
        double(mgral_opengl3::drawCallCount() - drawsBefore) / double(state.iterations());
    state.counters["vertices"] =
        double(mgral_opengl3::drawnVertexCount() - verticesBefore) / double(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    delete map;
    mgral::uninit();
}

// Arguments: the view kind (2 the globe, 1 the box, 0 the flat chart); 1 drawn
// multisampled and resolved, 0 aliased.
BENCHMARK(BM_BaseMapFrame)
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
