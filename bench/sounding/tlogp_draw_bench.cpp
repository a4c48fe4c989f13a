// Repainting the T-logP diagram of the libncarg-data sounding at 540 x 450
// through the OpenGL 3 toolkit (run under xvfb-run). Goal: one 60 Hz frame.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "mgral/mgral.h"
#include "sounding/mGraphicTlogp.h"
#include "support/gltest_context.h"
#include "support/ncarg_sounding.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 450;

// Argument: 0 default diagram, 1 skewed with the grid and winds, 2 profiles.
void BM_TlogpDraw(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    tag_micaps_data5 soundings;
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    if (!ncarg_test_sounding(soundings, true, true)) {
        state.SkipWithError("libncarg-data is not installed");
        return;
    }
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    mgral::setupModelView(0, 0, 1, 1);
    mGraphicTlogp diagram(soundings);
    diagram.setSize(kWidth, kHeight);
    if (state.range(0) == 1) {
        diagram.toggleSkewAbscissa();
        diagram.param[TLOGP_GRID].visible = true;
        diagram.param[TLOGP_WIND].visible = true;
    } else if (state.range(0) == 2) {
        diagram.setShowFlag(TLOGP_SHOW_Q | TLOGP_SHOW_QS | TLOGP_SHOW_E | TLOGP_SHOW_ES);
    }
    for (auto _ : state) {
        diagram.Draw();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    mgral::uninit();
}

BENCHMARK(BM_TlogpDraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
