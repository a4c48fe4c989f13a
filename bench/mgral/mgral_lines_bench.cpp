// Replaying one batch list of 100 000 line segments at 1280 x 720 (run under
// xvfb-run). Reports frames per second.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kSegments = 100000;

void BM_ReplayLineSegments(benchmark::State& state) {
    const bool smooth = state.range(0) != 0;
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    if (!smooth) glDisable(GL_LINE_SMOOTH);  // the toolkit turns smoothing on
    // Short segments scattered like isoline pieces over the whole frame.
    std::vector<tag_mpoint> points;
    points.reserve(2 * kSegments);
    for (int i = 0; i < kSegments; ++i) {
        float x = static_cast<float>((i * 7919LL) % kWidth);
        float y = static_cast<float>((i * 104729LL) % kHeight);
        float a = static_cast<float>(i) * 0.01f;
        points.push_back({x, y, 0});
        points.push_back({x + 12 * std::cos(a), y + 12 * std::sin(a), 0});
    }
    unsigned int list = mgral::newBatchList();
    mgral::drawGeometricObject(1, points.data(), static_cast<int>(points.size()));
    mgral::endBatchList();
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::foregroundColor3f(0, 0, 0.6f);
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        mgral::executeBatchList(list);
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["segments"] = kSegments;
    mgral::uninit();
}

// Argument: 1 with the toolkit's line smoothing, 0 without.
BENCHMARK(BM_ReplayLineSegments)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
