// Frame time of the flat chart of China at 1280 x 720 with and without the
// page view: the canvas mask applied twice (it is recorded again each time),
// the frame, the layer title and the frame ticks along the canvas.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "graphics/layoutManager.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

// Times the same flat map with and without the page around it; the difference is the cost of the
// page. Both runs build the map and a layoutManager that point to each other, draw once untimed,
// and then repeat the frame. In the page view the canvas mask encloses the map passes, and the
// page's own parts follow once it is off. Draw calls per frame and frames per second are reported.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void BM_PageViewFrame(benchmark::State& state) {
    const bool pageView = state.range(0) != 0;
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    set_map_projection(156);
    renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                             proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat, 0.14f);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    mGraphicMap* map = new mGraphicMap(nullptr, 156);
    if (!map->ready()) {
        state.SkipWithError("no shipped map files");
        delete map;
        return;
    }
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShowLonLatGrid = p.ShowScale = p.ShowChinaSouthSea = true;
    map->set_map_graph_param(p);
    // The map keeps the address of this local object through SetLayout, so the map is deleted
    // below while page still exists.
    layoutManager page;
    page.map = map;
    page.LayoutView = pageView ? 1 : 0;
    page.SetWindowRect(0, 0, kWidth, kHeight);
    // There is no graphics layer here to supply a title, so a fixed one is set.
    page.UseGraphLayerTitle = false;
    page.SetPrimaryTitle("500 hPa height and temperature");
    map->SetLayout(&page);
    mgral::backgroundColor(1, 1, 1, 1);
    // An untimed first draw builds the lists that are made on first use; the draw counter is read
    // after it.
    map->DrawShadeMap();
    map->Draw();
    glFinish();
    const unsigned long drawsBefore = mgral_opengl3::drawCallCount();
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        if (pageView) page.EnableCanvasMask(true);
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        map->ApplyMask(false, false);
        // The map's own mask has been switched on and off since the first call, so the canvas mask
        // is applied again before the outlines are drawn.
        if (pageView) page.EnableCanvasMask(true);
        map->Draw();
        if (pageView) {
            // The mask must be off before the frame, title and ticks, which would otherwise be
            // clipped to the canvas.
            page.EnableCanvasMask(false);
            page.DrawCanvas();
            page.DrawTitle();
            page.DrawLegend();
            page.DrawOrdinate();
            page.DrawAbscissa();
        }
        glFinish();
    }
    state.counters["draws"] =
        double(mgral_opengl3::drawCallCount() - drawsBefore) / double(state.iterations());
    // kIsRate divides the count by the elapsed time: 200 iterations in half a second give 400.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The mask list is released while the toolkit is still up; uninit comes last.
    page.canvas.delete_mask_list();
    delete map;
    mgral::uninit();
}

// Argument: 1 in the page view, 0 browsing.
BENCHMARK(BM_PageViewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
