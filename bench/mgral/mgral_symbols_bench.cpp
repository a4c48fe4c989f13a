// Drawing a station plot of winds, dots and weather symbols at 1280 x 720,
// and building the toolkit's symbol lists (run under xvfb-run).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool setUp() {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) return false;
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    return true;
}

// Stations scattered over the frame, each with a dot, a wind and a weather
// symbol, as a surface plot draws them.
void BM_DrawStationPlot(benchmark::State& state) {
    const int stations = static_cast<int>(state.range(0));
    const int kinds = static_cast<int>(state.range(1));  // bits: 1 dots, 2 winds, 4 weather
    if (!setUp()) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::foregroundColor3f(0, 0, 0);
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        for (int i = 0; i < stations; ++i) {
            const float x = static_cast<float>((i * 7919LL) % kWidth);
            const float y = static_cast<float>((i * 104729LL) % kHeight);
            if (kinds & 1) mgral::drawStationAsDot(x, y, 0, 0, 0.2f, 1);
            if (kinds & 2)
                mgral::drawWind(static_cast<float>(i % 40), static_cast<float>(i % 360), x, y, 0.2f,
                                1);
            if (kinds & 4) mgral::drawWeatherSymbol(169, x, y, -2, 0, 0.15f, 1, i % 116);
        }
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["symbols"] = ((kinds & 1) + (kinds >> 1 & 1) + (kinds >> 2 & 1)) * stations;
    mgral::uninit();
}

// A new toolkit builds all of its symbol lists at once.
void BM_BuildToolkitWithSymbols(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    for (auto _ : state) {
        mgral::toolkit(1, nullptr);
        glFinish();
    }
    mgral::uninit();
}

// Arguments: stations, kinds of symbol drawn (bits: 1 dots, 2 winds, 4 weather).
BENCHMARK(BM_DrawStationPlot)
    ->Args({2000, 7})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->Args({2000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BuildToolkitWithSymbols)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
