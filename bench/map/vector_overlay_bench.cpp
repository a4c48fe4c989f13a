// Shapefile overlays: the open time (read, thin, clip, project, tessellate or mesh) of
// mrb.shp and states.shp, and the frame time of states.shp filled on the globe at
// 1280 x 720 next to the base map alone in the same run (llvmpipe under xvfb-run).
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>

#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

// Times shapefile overlays through process-wide state: the projection, the component dimension and
// the mgral toolkit. Each benchmark checks that its file is readable, then calls set_up, which
// needs a GL context before it can make a toolkit and set the view. Layers and maps are built
// after that and released before uninit drops the toolkit. One benchmark times the building of a
// layer, the other the drawing of finished ones.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const char* const kFiles[2] = {"/usr/share/ncarg/data/shp/mrb.shp",
                               "/usr/share/ncarg/data/shp/states.shp"};

bool set_up(GRAPHICS_DIMENSION view) {
    GLTestContext* gl = GLTestContext::get();
    // The tests run in order and stop at the first failure: context, framebuffer, then toolkit.
    // Callers return on false without calling uninit.
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) return false;
    proj_param.ProjectionType = 1;
    proj_param.ProjectionCenterLon = -97;
    proj_param.ProjectionCenterLat = 38;
    renew_projection_handles(1, kWidth, kHeight, -97, 38, 0.09f);
    // The view kind is stored twice, once for the map components and once for the toolkit, and the
    // two must agree.
    mGraphicComponent::dimension = view;
    mgral::setDimension(view);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    if (view == GRAPHICS_2D_PLANE) {
        mgral::setupModelView(0, 0, 1, 1);
    } else {
        // a and b are half angles in radians, as a quaternion needs: 97 degrees is 1.693 rad, and
        // 97 * pi / 360 gives 0.846. q, in x, y, z, w order, is the turn about y by longitude
        // times the turn about x by latitude, and has unit length.
        double a = -97 * M_PI / 360, b = -38 * M_PI / 360;
        float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                      float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
        float s[3] = {1.6f, 1.6f, 1.6f}, t[3] = {0, 0, 0};
        mgral::setupModelView3(q, s, t);
    }
    return true;
}

// Arguments: the file (0 mrb, 1 states) and the view kind (0 flat, 2 globe).
void BM_ShapeOpen(benchmark::State& state) {
    const char* file = kFiles[state.range(0)];
    if (access(file, R_OK) != 0) {
        state.SkipWithError("libncarg-data is not installed");
        return;
    }
    if (!set_up(GRAPHICS_DIMENSION(state.range(1)))) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    for (auto _ : state) {
        // Both objects are local to the loop body, so every pass reads the file afresh and the
        // time includes destroying them.
        micaps_map shapes;
        int kind = 0;
        read_shape(file, shapes, kind);
        mGraphicLayerEsriShape layer(file, nullptr, shapes, kind);
        benchmark::DoNotOptimize(layer.line_batch_list());
    }
    mgral::uninit();
}

// Argument: 1 with states.shp filled over the base map, 0 the base map alone.
void BM_StatesGlobeFrame(benchmark::State& state) {
    if (access(kFiles[1], R_OK) != 0) {
        state.SkipWithError("libncarg-data is not installed");
        return;
    }
    if (!set_up(GRAPHICS_3D_SPHERE)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    // The layer is given this map's pointer, so the map is made first and deleted last.
    mGraphicMap* map = new mGraphicMap(nullptr, 0);
    if (!map->ready()) {
        state.SkipWithError("no shipped map files");
        // set_up has succeeded by now, so this early exit has to release the map and the toolkit
        // itself.
        delete map;
        mgral::uninit();
        return;
    }
    mGraphicLayerEsriShape* layer =
        state.range(0) ? new mGraphicLayerEsriShape(kFiles[1], map) : nullptr;
    mgral::backgroundColor(0.05f, 0.05f, 0.1f, 1);
    // One untimed frame of the base map keeps its first-draw costs out of the loop. The draw
    // counter is read after it, so these calls are not counted either.
    map->DrawShadeMap();
    map->Draw();
    glFinish();
    const unsigned long drawsBefore = mgral_opengl3::drawCallCount();
    for (auto _ : state) {
        mgral::preDraw();
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        if (layer) layer->Draw();
        map->Draw();
        mgral::postDraw();
        glFinish();
    }
    // Average draw calls per frame: 3000 calls over 100 iterations would report 30.
    state.counters["draws"] =
        double(mgral_opengl3::drawCallCount() - drawsBefore) / double(state.iterations());
    delete layer;
    delete map;
    mgral::uninit();
}

BENCHMARK(BM_ShapeOpen)
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StatesGlobeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
