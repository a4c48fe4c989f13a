// Stream lines through a 144 x 73 x 26 analytic field (solid-body rotation
// about the grid's centre plus a vertical component): 4096 seeds traced both
// ways, 200 points per line, against a plain fixed-step fourth-order
// Runge-Kutta loop over the same trilinear samples.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "mgral/RegularGrid.h"
#include "volume/flow/FieldLine.h"

using namespace OSUFlow;

namespace {

// The grid extents equal the index range (0 to 143, 72 and 25), so one unit of position is one
// cell and the seeds can be given directly in grid coordinates.
const int kNx = 144, kNy = 73, kNz = 26;
const int kSeeds = 4096;
const int kPoints = 200;

// Components 0 and 1 turn about (71.5, 36) with speed 0.05 times the distance from it, so a point
// 20 cells out moves one cell per unit of time. Component 2 weakens with height but keeps 1/26 of
// its strength at the top level, z = 25.
float componentAt(int c, float x, float y, float z) {
    const float cx = 0.5f * (kNx - 1), cy = 0.5f * (kNy - 1);
    if (c == 0) return -(y - cy) * 0.05f;
    if (c == 1) return (x - cx) * 0.05f;
    return 0.2f * std::sin(0.1f * x) * (1.0f - z / kNz);
}

// Samples one component at each node with x running fastest, then y, then z. The caller owns the
// returned grid.
RegularGrid* makeComponent(int c) {
    typedef RegularGrid::size_type st;
    const st bs[3] = {kNx, kNy, kNz}, mn[3] = {0, 0, 0}, mx[3] = {kNx - 1, kNy - 1, kNz - 1};
    const float extents[6] = {0, 0, 0, kNx - 1, kNy - 1, kNz - 1};
    const bool periodic[3] = {false, false, false};
    float** blocks = new float*[1];
    blocks[0] = new float[size_t(kNx) * kNy * kNz];
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i)
                blocks[0][(size_t(k) * kNy + j) * kNx + i] = componentAt(c, i, j, k);
    return new RegularGrid(bs, mn, mx, extents, periodic, blocks, false, 9999.0f);
}

// The grids are declared before the field, so on destruction the field goes first, while the grids
// that its slots point to still exist.
struct Field {
    std::unique_ptr<RegularGrid> grids[3];
    RegularGrid* slots[3][1];
    std::unique_ptr<CVectorField> field;
    std::vector<float> seeds;

    Field() {
        for (int c = 0; c < 3; ++c) {
            grids[c].reset(makeComponent(c));
            slots[c][0] = grids[c].get();
        }
        const bool periodic[3] = {false, false, false};
        const int corner[3] = {kNx - 1, kNy - 1, kNz - 1};
        CartesianGrid* region = new CartesianGrid(kNx, kNy, kNz, false, false, false, corner);
        VECTOR3 lo(0, 0, 0), hi(kNx - 1, kNy - 1, kNz - 1);
        region->SetRegionExtents(lo, hi);
        field.reset(
            new CVectorField(region, new Solution(slots[0], slots[1], slots[2], 1, periodic), 1));
        // Seeds form a 64 by 64 pattern with heights cycling through 6 to 18. Seed 65 lies at
        // (21.6, 10.8, 6), and the furthest x and y are 120.8 and 60.4, so every line starts
        // inside the grid.
        for (int s = 0; s < kSeeds; ++s) {
            seeds.push_back(20.0f + float(s % 64) * 1.6f);
            seeds.push_back(10.0f + float(s / 64) * 0.8f);
            seeds.push_back(float(s % 13) + 6.0f);
        }
    }
};

// Built on the first call and then shared by both benchmarks. Each calls it before its timing
// loop, which keeps the setup out of the measurement.
Field& field() {
    static Field f;
    return f;
}

void BM_AdaptiveStreamLines(benchmark::State& state) {
    Field& f = field();
    vtCStreamLine lines(f.field.get());
    lines.setMaxPoints(2 * kPoints);
    lines.setMaxStepSize(5.0);
    lines.setStationaryCutoff(1e-6);
    lines.setSeedPoints(f.seeds.data(), kSeeds, 0.0f);
    for (auto _ : state) {
        // Constructed inside the loop, so preparing the store counts towards the measured time.
        FlowLineData store(kSeeds, 2 * kPoints + 1, true, 0, false);
        lines.computeStreamLine(0.0f, &store);
        benchmark::DoNotOptimize(store.slotPoints[0][0]);
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kSeeds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AdaptiveStreamLines)->Unit(benchmark::kMillisecond);

// The naive reference: fixed steps of the sampling interval, both ways.
void BM_FixedStepReference(benchmark::State& state) {
    Field& f = field();
    // Each line gets 401 points of three floats: 200 backward, one middle slot for the seed, 200
    // forward.
    std::vector<float> out(size_t(kSeeds) * (2 * kPoints + 1) * 3);
    auto sample = [&f](const float p[3], float v[3]) {
        for (int c = 0; c < 3; ++c) v[c] = f.grids[c]->GetValue(p[0], p[1], p[2]);
    };
    for (auto _ : state) {
        for (int s = 0; s < kSeeds; ++s) {
            for (int dir : {-1, 1}) {
                float p[3] = {f.seeds[3 * s], f.seeds[3 * s + 1], f.seeds[3 * s + 2]};
                for (int n = 0; n < kPoints; ++n) {
                    float k1[3], k2[3], k3[3], k4[3], q[3];
                    // The step has length one in time, and its sign alone turns the trace
                    // backward.
                    const float h = float(dir);
                    sample(p, k1);
                    for (int a = 0; a < 3; ++a) q[a] = p[a] + 0.5f * h * k1[a];
                    sample(q, k2);
                    for (int a = 0; a < 3; ++a) q[a] = p[a] + 0.5f * h * k2[a];
                    sample(q, k3);
                    for (int a = 0; a < 3; ++a) q[a] = p[a] + h * k3[a];
                    sample(q, k4);
                    // The position moves only after all four slopes are known, because each trial
                    // point q starts from the unmoved p.
                    for (int a = 0; a < 3; ++a)
                        p[a] += h * (k1[a] + 2 * k2[a] + 2 * k3[a] + k4[a]) / 6.0f;
                    // Backward points fill slots 199 down to 0 and forward points 201 up to 400,
                    // so a line reads in flow order. The middle slot 200 is not written.
                    float* o = &out[(size_t(s) * (2 * kPoints + 1) + kPoints + dir * (n + 1)) * 3];
                    o[0] = p[0];
                    o[1] = p[1];
                    o[2] = p[2];
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kSeeds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedStepReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
