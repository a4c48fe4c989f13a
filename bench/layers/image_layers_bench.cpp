// Time to build image-layer pictures (colouring, mesh and texture upload) on
// the OpenGL 3 toolkit: one 2288 x 2288 HDF5 channel, all five channels (what
// opening and every projection change built before hidden channels were left
// for their first show), and a 2048 x 1024 grid raster.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "data/hdf5_data.h"
#include "data/micaps_data4.h"
#include "layers/images/mGraphicLayerMultichannelNephogramHDF5.h"
#include "layers/images/mGraphicLayerNephogramGrid.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

// Times how long image layers take to rebuild their pictures from synthetic data. Both benchmarks
// call setup_gl first and skip if it fails, because the layers need a current context, a toolkit
// and a projection. The layer and its data are made outside the loop, so an iteration covers only
// the rebuild calls and the glFinish that waits for the GPU.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool setup_gl() {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) return false;
    set_map_projection(156);
    renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                             proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat, 0.14f);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    mgral::setDimension(GRAPHICS_2D_PLANE);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    return true;
}

HDF5_DATA full_disk() {
    HDF5_DATA h;
    for (int c = 0; c < 5; ++c) {
        float* v = static_cast<float*>(std::malloc(sizeof(float) * HDF5_DATA::kPixels));
        // The first 100 columns of each row are undefined, like a margin. The rest run from 180 to
        // 299: i = 100 in channel 0 gives 700 % 120 = 100, so 280. Adding c makes the channels
        // differ.
        for (int i = 0; i < HDF5_DATA::kPixels; ++i)
            v[i] = (i % HDF5_DATA::kSide) < 100 ? HDF5_DATA::undef : 180.0f + (i * 7 + c) % 120;
        h.add_channel_data(v);
        h.channel_names.push_back("channel");
    }
    return h;
}

void BM_Hdf5Channels(benchmark::State& state) {
    if (!setup_gl()) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    const int channels = static_cast<int>(state.range(0));
    mGraphicLayerMultichannelNephogramHDF5 layer("", full_disk());
    for (auto _ : state) {
        // Rebuilds the first channels one by one; the argument must not exceed the five that
        // full_disk adds.
        for (int c = 0; c < channels; ++c) layer.OnPaletteChanged(c);
        glFinish();
    }
    state.SetLabel(std::to_string(channels) + " of 5 channels");
}
BENCHMARK(BM_Hdf5Channels)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridRaster(benchmark::State& state) {
    if (!setup_gl()) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    micaps_data4 g;
    g.nx = 2048, g.ny = 1024;
    // Coordinates are cell centres, half a step inside the edges: the longitude step is
    // 0.17578125, so the first column lies at about -179.912 and the last at 179.912.
    g.lon_step = 360.0 / g.nx, g.lat_step = 180.0 / g.ny;
    g.lon_start = -180 + g.lon_step / 2, g.lon_end = 180 - g.lon_step / 2;
    g.lat_start = -90 + g.lat_step / 2, g.lat_end = 90 - g.lat_step / 2;
    double* v = static_cast<double*>(std::malloc(sizeof(double) * g.nx * g.ny));
    // Values cycle through 0 to 255. As 2048 is a multiple of 256, every row is the same.
    for (int i = 0; i < g.nx * g.ny; ++i) v[i] = i % 256;
    g.set_gridPtr(v);
    mGraphicLayerNephogramGrid layer("", g);
    // Set before the loop, so that each GenBatchList call works with the chosen palette family.
    layer.param.family = static_cast<enum_palette_theme>(state.range(0));
    for (auto _ : state) {
        layer.GenBatchList();
        glFinish();
    }
    state.SetLabel(state.range(0) == 4 ? "valued palette" : "visibility palette");
}
BENCHMARK(BM_GridRaster)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
