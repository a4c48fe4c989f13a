// The GFS temperature as a volume sub-layer at 1280 x 720 on llvmpipe,
// turning a degree a frame: by slicing and by ray casting, in the box (East
// Asia) and on the globe (the whole field, a large region on a shell). Each
// iteration draws one frame through the layer and one frame of a bare
// mgral::volumeRendering of the same grid; the counters give both frame
// times and their ratio (the layer's own cost). A second benchmark times the
// grid rebuild of a view-following large region.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "data/UniversalModel.h"
#include "data/grib2/read_grib2.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/view_matrices.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

using view_matrix::mat4;
using view_matrix::rotation;
using view_matrix::translation;
constexpr int kWidth = 1280, kHeight = 720;
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

mat4 perspective(float aspect) {
    return view_matrix::perspective(aspect, float(M_PI) / 8, 0.01f, 100);
}

void set_view(mgral_opengl3* tk, const mat4& mv) {
    tk->uniforms().projectionMatrix = perspective(float(kWidth) / kHeight);
    tk->uniforms().mvMatrix = mv;
    tk->uniforms().mvpMatrix = tk->uniforms().projectionMatrix * mv;
}

// The temperature on its isobaric levels, or false when the sample is missing.
bool temperature(tagUniversalModelTemporalData* out) {
    UniversalModel model;
    if (read_grib2(kGfs, model, false) != 0) return false;
    for (const auto& e : model.elements)
        if (std::string(e.name) == "TMP" && e.level_type == 100 && !e.times.empty()) {
            *out = e.times[0];
            return true;
        }
    return false;
}

std::unique_ptr<mGraphicLayerVolume> layer_of(const tagUniversalModelTemporalData& t, bool box,
                                              int renderer) {
    std::unique_ptr<mGraphicLayerVolume> layer(new mGraphicLayerVolume(""));
    layer->set_field_source(nullptr, 0, 100);
    layer->setVolumeData(t);
    tagGraphicVolumeParam p = layer->param;
    if (box) p.lonStart = 70, p.lonEnd = 140, p.latStart = 60, p.latEnd = 10;
    p.rendererType = renderer;
    layer->setVolumeParam(p);
    return layer;
}

// Arguments: renderer 0 or 2, view 1 box or 2 globe.
void BM_GfsVolumeLayer(benchmark::State& state) {
    tagUniversalModelTemporalData t;
    if (!temperature(&t)) {
        state.SkipWithError("python-grib-doc is not installed");
        return;
    }
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    auto* tk = static_cast<mgral_opengl3*>(mgral::_instance);
    mgral::setupToolkit();
    glViewport(0, 0, kWidth, kHeight);
    const bool box = state.range(1) == 1;
    const GRAPHICS_DIMENSION saved = mGraphicComponent::dimension;
    mGraphicComponent::dimension = box ? GRAPHICS_3D_CUBE : GRAPHICS_3D_SPHERE;
    mgral::setDimension(box ? 1 : 2);
    const int savedBox = hMP3d;
    if (box) hMP3d = GetMP(1, 0, 0, 105, 35, 0.00025f);
    auto layer = layer_of(t, box, int(state.range(0)));
    layer->Draw();  // builds grid and outline
    if (!layer->grid()) {
        state.SkipWithError("no grid");
        return;
    }
    float e[6];
    layer->grid()->GetUserExtents(e);
    const float cx = (e[0] + e[3]) / 2, cy = (e[1] + e[4]) / 2, cz = (e[2] + e[5]) / 2;
    const float size = std::fabs(e[3] - e[0]);
    float bounds[2] = {layer->param.transferFunction.dataMin,
                       layer->param.transferFunction.dataMax};
    double layerSeconds = 0, bareSeconds = 0;
    float degrees = 0;
    int turn = 0;
    auto frame = [&](bool throughLayer) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (box)
            set_view(tk, translation(0, 0, -1.6f * size) * rotation(-55, 0) * rotation(degrees, 2) *
                             translation(-cx, -cy, -cz));
        else
            set_view(tk, translation(0, 0, -3.2f) * rotation(30, 0) *
                             rotation(-90 + 10 * std::sin(degrees / 20), 1));
        const auto start = std::chrono::steady_clock::now();
        if (throughLayer) layer->Draw();
        else
            mgral::volumeRendering(enumDVRType(layer->param.rendererType), layer->volumeGrid,
                                   bounds, false, false, layer->colorTable, 8, 1);
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        // Each frame at its own angle: the slicers reuse the slices of an unchanged view.
        // Which goes first alternates, so that neither pays for the other's state changes.
        const bool layerFirst = (++turn & 1) != 0;
        (layerFirst ? layerSeconds : bareSeconds) += frame(layerFirst);
        degrees += 0.5f;
        (layerFirst ? bareSeconds : layerSeconds) += frame(!layerFirst);
        degrees += 0.5f;
    }
    const double n = double(state.iterations());
    state.counters["layer_ms"] = 1e3 * layerSeconds / n;
    state.counters["bare_ms"] = 1e3 * bareSeconds / n;
    state.counters["layer_fps"] = n / layerSeconds;
    state.counters["ratio"] = layerSeconds / bareSeconds;
    state.counters["kind"] = layer->param.rendererType;
    layer.reset();
    mgral::uninit();
    if (box) ReleaseMP(hMP3d);
    hMP3d = savedBox;
    mGraphicComponent::dimension = saved;
}
BENCHMARK(BM_GfsVolumeLayer)
    ->ArgsProduct({{0, 2}, {1, 2}})
    ->ArgNames({"renderer", "view"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// A view-following rebuild on the globe: the visible range jumps between two
// hemispheres, the whole 144 x 73 x 26 field each time.
void BM_GfsViewFollowingRebuild(benchmark::State& state) {
    tagUniversalModelTemporalData t;
    if (!temperature(&t)) {
        state.SkipWithError("python-grib-doc is not installed");
        return;
    }
    const GRAPHICS_DIMENSION saved = mGraphicComponent::dimension;
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    auto layer = layer_of(t, false, 0);
    const float views[2][4] = {{-75, 75, -75, 75}, {30, 180, -75, 75}};
    int k = 0;
    for (auto _ : state) {
        std::copy(views[k], views[k] + 4, layer->viewRegion);
        delete layer->volumeGrid;
        layer->volumeGrid = nullptr;
        layer->createVolumeGrid();
        benchmark::DoNotOptimize(layer->volumeGrid);
        k ^= 1;
    }
    mGraphicComponent::dimension = saved;
}
BENCHMARK(BM_GfsViewFollowingRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
