// The shipped tile pyramids: building the Blue Marble mosaic (32 level-2
// files into one 2048 x 1024 picture), a level-2 view update over China from
// the files and from the cache (recording toolkit, so that the mosaic stops at
// level 1 and view tiles are used), and the globe frame at 1280 x 720 with
// Blue Marble draped over the elevation tiles against the same view without.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "graphics/layoutManager.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/tiles/mGraphicLayerTiledImage.h"
#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mTileFiles.h"
#include "map/tiles/mTiledElevationModel.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/mgral_recording.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

bool shipped(benchmark::State& state) {
    if (finest_shipped_level(2) >= 2) return true;
    state.SkipWithError("no tile pyramids (build the talvix_tiledata target)");
    return false;
}

void BM_TileMosaicBuild(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!shipped(state)) return;
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    mMapTileSystem system(2);
    int level = -1;
    for (auto _ : state) {
        mGraphicLayerBMNG layer(nullptr, &system);
        level = layer.mosaic_level();
        glFinish();
    }
    state.counters["mosaic_level"] = level;
    mgral::uninit();
}
BENCHMARK(BM_TileMosaicBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 0: every update reads its tiles from the files; 1: two views
// taken in turn, every tile back from the cache.
void BM_TileViewUpdate(benchmark::State& state) {
    if (!shipped(state)) return;
    mgral_recording* rec = mgral_recording::install();
    rec->maxTextureSize = 1024;
    mMapTileSystem system(2);
    system.SetScreenDPI(227);
    const float scale = system.level_table[2].mapScale * 1.01f;
    {
        mGraphicLayerBMNG layer(nullptr, &system);
        const bool cached = state.range(0) == 1;
        bool east = false;
        layer.UpdateMapTilesFor(80, 130, 10, 50, scale);
        layer.UpdateMapTilesFor(-100, -60, 10, 50, scale);
        for (auto _ : state) {
            if (!cached) layer.GenBatchList();
            east = !east;
            if (east || !cached) layer.UpdateMapTilesFor(80, 130, 10, 50, scale);
            else layer.UpdateMapTilesFor(-100, -60, 10, 50, scale);
            rec->clear();
        }
        state.counters["tiles"] = double(layer.current_tiles().size());
    }
    mgral::uninit();
}
BENCHMARK(BM_TileViewUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 1: Blue Marble draped over the terrain; 0: the same map without tiles.
void BM_GlobeFrameWithTiles(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!shipped(state)) return;
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    set_map_projection(156);
    renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                             proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat, 0.14f);
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    mgral::setDimension(GRAPHICS_3D_SPHERE);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    const double a = 105 * M_PI / 360, b = -35 * M_PI / 360;
    float q[4] = {float(std::cos(a) * std::sin(b)), float(std::sin(a) * std::cos(b)),
                  float(-std::sin(a) * std::sin(b)), float(std::cos(a) * std::cos(b))};
    float s[3] = {1.8f, 1.8f, 1.8f}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, s, t);
    mMapTileSystem system(0);
    system.SetScreenDPI(227);
    gMainWindowLayoutMan.SetWindowRect(0, 0, kWidth, kHeight);
    mGraphicMap* map = new mGraphicMap(&system, 156);
    map->SetLayout(&gMainWindowLayoutMan);
    if (!map->ready()) {
        state.SkipWithError("no shipped map files");
        delete map;
        return;
    }
    tagGraphicMapParam p = map->get_map_graph_param();
    const bool draped = state.range(0) == 1;
    p.MapTileResource = draped ? 2 : 0;
    p.ShowTerrain = draped;
    map->set_map_graph_param(p);
    mGraphicComponent::update_content = true;
    mgral::backgroundColor(0.05f, 0.05f, 0.1f, 1);
    map->DrawShadeMap();
    map->DrawTerrain();
    map->Draw();
    glFinish();
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->DrawTerrain();
        map->Draw();
        glFinish();
    }
    mTiledElevationModel* model = map->elevation_model();
    state.counters["terrain_tiles"] = model ? double(model->terrain_ids().size()) : 0;
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    delete map;
    mgral::uninit();
}
BENCHMARK(BM_GlobeFrameWithTiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
