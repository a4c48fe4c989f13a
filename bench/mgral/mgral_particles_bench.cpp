// One particle tick (update and draw) of a wind layer's trajectories in the
// globe view at 1280 x 720 (run under xvfb-run).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "mgral/mgral.h"
#include "mgral/tagWINDSTREAM_PARTICLE.h"
#include "support/gltest_context.h"

namespace {

// Builds a fixed set of trajectories, registers it as a wind streamline system and times one
// update plus one draw per iteration. The system is known by its type and the number 1, and the
// add, render and remove calls must use the same pair. The view is set up once before the loop
// with an identity rotation and unit scale.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Trajectories of 20 points on the front of the globe.
tagWINDSTREAM_PARTICLE_SET trajectories(int count) {
    tagWINDSTREAM_PARTICLE_SET s;
    s.steps = 8;
    for (int t = 0; t < count; ++t) {
        tagWINDSTREAM_PARTICLE_TRAJECTORY tr;
        // Start points form a grid in radians, 200 columns by 100 rows, so 20000 trajectories fill
        // it exactly once. For t = 450 the column is 50 and the row 2, which gives lon0 = -0.5 and
        // lat = -0.768.
        const float lon0 = -1.0f + 2.0f * float(t % 200) / 200.0f,
                    lat = -0.8f + 1.6f * float(t / 200 % 100) / 100.0f;
        for (int i = 0; i < 20; ++i) {
            const float lon = lon0 + 0.01f * i;
            // The first three values lie on the unit sphere with y to the north, and longitude 0
            // on the +z axis.
            tr.points.push_back(
                {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon), 10});
        }
        tr.count = 20;
        tr.color = 0xff00a0ffu;
        // Rates cycle from 1 to 8, so neighbouring trajectories differ: t = 7 gives 8 and t = 8
        // gives 1 again.
        tr.rate = std::uint16_t(1 + t % 8);
        s.trajectories.push_back(tr);
    }
    s.count = s.trajectories.size();
    return s;
}

void BM_ParticleTick(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    mgral::setDimension(2);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(kWidth, kHeight);
    float q[4] = {0, 0, 0, 1}, scale[3] = {1, 1, 1}, t[3] = {0, 0, 0};
    mgral::setupModelView3(q, scale, t);
    tagWINDSTREAM_PARTICLE_SET s = trajectories(int(state.range(0)));
    // s is passed by address and stays alive until the system is removed below.
    mgral::particleSystemAdd(PARTICLE_SYSTEM_WIND_STREAMLINE, 1, &s);
    mgral::backgroundColor(1, 1, 1, 1);
    for (auto _ : state) {
        mgral::updateBackgroundColor();
        mgral::particleSystemUpdate(0, 0.2f);
        mgral::particleSystemRender(PARTICLE_SYSTEM_WIND_STREAMLINE, 1);
        glFinish();
    }
    mgral::particleSystemRemove(PARTICLE_SYSTEM_WIND_STREAMLINE, 1);
    state.counters["trajectories"] = double(state.range(0));
}
BENCHMARK(BM_ParticleTick)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
