// The flow-line layer on the GFS wind (python-grib-doc's 2.5 degree sample,
// u, v and omega on 21 shared isobaric levels): integrating the default 64
// random seeds and 4096 seeds, with a plain fixed-step fourth-order
// Runge-Kutta loop over the same grids and seeds as the naive reference;
// building tube and arrow geometry; and the frame time of drawing the
// tubes at 1280 x 720 in the box (run under xvfb-run).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/grib2/read_grib2.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "volume/DataMgr.h"
#include "volume/flow/FlowLineData.h"
#include "volume/flow/Seeding.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

namespace {

const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

const tagUniversalModelTemporalData* isobaric(const UniversalModel& model, const char* name) {
    for (const tagUniversalModelElement& e : model.elements)
        if (std::string(e.name) == name && e.level_type == 100 && !e.times.empty())
            return &e.times.front();
    return nullptr;
}

// The GFS wind as a flow layer; null (and the reason) when it cannot be had.
mGraphicLayerVectorFieldFlow* gfs_layer(std::string* why) {
    static std::unique_ptr<mGraphicLayerVectorFieldFlow> layer;
    if (layer) return layer.get();
    UniversalModel model;
    if (read_grib2(kGfs, model, false) != 0) {
        *why = "python-grib-doc's GFS sample is not installed";
        return nullptr;
    }
    const tagUniversalModelTemporalData *u = isobaric(model, "UGRD"), *v = isobaric(model, "VGRD"),
                                        *w = isobaric(model, "VVEL");
    if (!u || !v || !w) {
        *why = "no u, v and omega in the sample";
        return nullptr;
    }
    layer.reset(new mGraphicLayerVectorFieldFlow(""));
    const int indices[3] = {5, 6, 7};
    layer->set_field_source(indices, 3, 100);
    layer->setVectorFieldData(*u, *v, *w);
    return layer.get();
}

mGraphicLayerVectorFieldFlow* layer_with_seeds(benchmark::State& state, uint64_t seeds) {
    std::string why;
    mGraphicLayerVectorFieldFlow* layer = gfs_layer(&why);
    if (!layer) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    mGraphicVectorFieldFlowParams p = layer->flowParams;
    p.seedCountTotal = seeds;
    layer->setFlowParam(p);
    return layer;
}

void BM_FlowIntegration(benchmark::State& state) {
    mGraphicLayerVectorFieldFlow* layer = layer_with_seeds(state, uint64_t(state.range(0)));
    if (!layer) return;
    for (auto _ : state) {
        layer->needsBuild = true;
        if (!layer->buildFlowData()) {
            state.SkipWithError("integration failed");
            return;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlowIntegration)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The naive reference: from each seed as many fixed steps each way as the
// line has points, each step of the layer's sampling length, sampling the
// three grids one by one with GetValue; no step control and no test for
// missing data or leaving the grid. Kept apart for profilers.
__attribute__((noinline)) void integrate_naive(RegularGrid* const g[3],
                                               const std::vector<float>& seeds, int points, float h,
                                               std::vector<float>& out) {
    auto sample = [&g](const float p[3], float v[3]) {
        for (int c = 0; c < 3; ++c) v[c] = g[c]->GetValue(p[0], p[1], p[2]);
    };
    const size_t n = seeds.size() / 3;
    for (size_t s = 0; s < n; ++s)
        for (int dir : {-1, 1}) {
            float p[3] = {seeds[3 * s], seeds[3 * s + 1], seeds[3 * s + 2]};
            for (int k = 0; k < points / 2; ++k) {
                float k1[3], k2[3], k3[3], k4[3], q[3];
                const float step = dir * h;
                sample(p, k1);
                for (int a = 0; a < 3; ++a) q[a] = p[a] + 0.5f * step * k1[a];
                sample(q, k2);
                for (int a = 0; a < 3; ++a) q[a] = p[a] + 0.5f * step * k2[a];
                sample(q, k3);
                for (int a = 0; a < 3; ++a) q[a] = p[a] + step * k3[a];
                sample(q, k4);
                for (int a = 0; a < 3; ++a)
                    p[a] += step * (k1[a] + 2 * k2[a] + 2 * k3[a] + k4[a]) / 6.0f;
                float* o = &out[(s * points + (dir < 0 ? points / 2 - 1 - k : points / 2 + k)) * 3];
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
            }
        }
}

// The same seeds as the layer's (its ran1 generator over the domain) and the
// same grids, field scale and points per line.
void BM_FlowNaiveReference(benchmark::State& state) {
    mGraphicLayerVectorFieldFlow* layer = layer_with_seeds(state, uint64_t(state.range(0)));
    if (!layer) return;
    layer->needsBuild = true;
    layer->buildFlowData();  // field scale and domain as the layer has them
    RegularGrid* g[3];
    const char* names[3] = {"U", "V", "W"};
    for (int c = 0; c < 3; ++c)
        g[c] = layer->dataManager->GetGrid(0, names[c], 0, 0, nullptr, nullptr, false);
    const int n = int(state.range(0)), points = layer->flowParams.pointsPerLine();
    std::vector<float> seeds(3 * size_t(n));
    long state_of_generator = -1;
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            seeds[3 * i + a] = float(OSUFlow::ran1(&state_of_generator)) *
                               (layer->domainMax[a] - layer->domainMin[a]);
    const float h = layer->fieldScale / float(points);
    std::vector<float> out(size_t(n) * points * 3);
    for (auto _ : state) {
        integrate_naive(g, seeds, points, h, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlowNaiveReference)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The GL toolkit over an offscreen 1280 x 720 frame, the box view and the
// projection handles of the Lambert chart over China.
bool open_view(benchmark::State& state, GRAPHICS_DIMENSION view) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return false;
    }
    renew_projection_handles(1, kWidth, kHeight, 105, 35, 0.14f);
    mGraphicComponent::dimension = view;
    mgral::setDimension(view);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    float q[4] = {0, 0, 0, 1}, s[3] = {1.2f, 1.2f, 1.2f}, t[3] = {0, 0, 0};
    const double tilt = -15 * M_PI / 180;
    q[0] = float(std::sin(tilt));
    q[3] = float(std::cos(tilt));
    mgral::setupModelView3(q, s, t);
    mgral::backgroundColor(0.05f, 0.05f, 0.1f, 1);
    return true;
}

void BM_FlowGeometry(benchmark::State& state) {
    mGraphicLayerVectorFieldFlow* layer = layer_with_seeds(state, 4096);
    if (!layer || !open_view(state, GRAPHICS_3D_CUBE)) return;
    mGraphicVectorFieldFlowParams p = layer->flowParams;
    p.flowShape = int(state.range(0));
    layer->setFlowParam(p);
    layer->needsBuild = true;
    layer->buildFlowData();
    for (auto _ : state) {
        layer->GenBatchList();
        layer->renderFlowData();
        glFinish();
    }
    layer->GenBatchList();
    mgral::uninit();
}
BENCHMARK(BM_FlowGeometry)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlowTubeFrame(benchmark::State& state) {
    mGraphicLayerVectorFieldFlow* layer = layer_with_seeds(state, uint64_t(state.range(0)));
    if (!layer || !open_view(state, GRAPHICS_3D_CUBE)) return;
    mGraphicVectorFieldFlowParams p = layer->flowParams;
    p.flowShape = 0;
    layer->setFlowParam(p);
    layer->GenBatchList();
    layer->Draw();  // lines and geometry once
    const unsigned long draws = mgral_opengl3::drawCallCount(),
                        vertices = mgral_opengl3::drawnVertexCount();
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        layer->Draw();
        glFinish();
    }
    const double n = double(state.iterations());
    state.counters["draws"] = double(mgral_opengl3::drawCallCount() - draws) / n;
    state.counters["vertices"] = double(mgral_opengl3::drawnVertexCount() - vertices) / n;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    layer->GenBatchList();
    mgral::uninit();
}
BENCHMARK(BM_FlowTubeFrame)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
