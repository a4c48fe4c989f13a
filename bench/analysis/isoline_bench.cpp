// Isolines and filled bands of a 1000 x 1000 analytic grid with 20 levels; contourpy_bench.py
// beside this file times contourpy's serial algorithm on the same grid and levels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/do_isoline_analysis.h"
#include "analysis/isolineContourBuilder.h"
#include "analysis/isoline_analysis_gx.h"
#include "analysis/isoline_shade.h"

namespace {

const int kN = 1000;

// The field of contourpy_bench.py: x, y in 0..1.
double field(double x, double y) {
    return std::sin(6 * x) * std::cos(5 * y) + 0.5 * std::sin(17 * x * y) + 0.3 * x - 0.2 * y;
}

// Filled on the first call and shared afterwards; the benchmarks call it before their timed loops.
// Dividing by kN - 1 makes the last index land on 1, as 999 / 999.
const std::vector<double>& values() {
    static std::vector<double> v;
    if (v.empty()) {
        v.resize(size_t(kN) * kN);
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i)
                v[size_t(j) * kN + i] = field(i / (kN - 1.0), j / (kN - 1.0));
    }
    return v;
}

// Twenty levels from -1.4 to -1.4 + 19 * 0.15 = 1.45.
std::vector<double> levels() {
    std::vector<double> l;
    for (int k = 0; k < 20; ++k) l.push_back(-1.4 + k * 0.15);
    return l;
}

void BM_TraceIsolines(benchmark::State& state) {
    const std::vector<double>& v = values();
    std::vector<double> lv = levels();
    for (auto _ : state) {
        // A new builder and tracer each pass keep one pass's lines out of the next; their
        // construction is part of the time.
        isolineContourBuilder b;
        isoline_analysis_gx tracer(&b);
        tracer.setSpline(false);
        tracer.create_isoline(v.data(), kN, kN, 0, 0, 1.0 / (kN - 1), 1.0 / (kN - 1), lv, 9999);
        benchmark::DoNotOptimize(b.getContour());
    }
}
BENCHMARK(BM_TraceIsolines)->Unit(benchmark::kMillisecond);

void BM_FilledBands(benchmark::State& state) {
    const std::vector<double>& v = values();
    std::vector<double> lv = levels();
    std::vector<int> colours(lv.size());
    // Each level gets its own index, 0 to 19, as its colour, so the array has to be as long as the
    // level list.
    for (size_t k = 0; k < colours.size(); ++k) colours[k] = int(k);
    for (auto _ : state) {
        isolineContourBuilder b;
        isoline_shade shade(&b);
        shade.setSpline(false);
        shade.create_isoshade(v.data(), kN, kN, lv.data(), colours.data(), 0, 0, 1.0 / (kN - 1),
                              1.0 / (kN - 1), 9999, int(lv.size()), 3);
        benchmark::DoNotOptimize(b.getContour());
    }
}
BENCHMARK(BM_FilledBands)->Unit(benchmark::kMillisecond);

// Runs the whole analysis with shading on, giving the levels as a range where the two benchmarks
// above pass a list.
void BM_IsolineAnalysisWithShading(benchmark::State& state) {
    micaps_data4 g;
    g.nx = g.ny = kN;
    g.lon_step = g.lat_step = 1.0 / (kN - 1);
    g.lon_end = g.lat_end = 1;
    // The grid gets a copy, so nothing done through its pointer can reach the values shared with
    // the other benchmarks.
    double* copy = static_cast<double*>(malloc(sizeof(double) * kN * kN));
    std::copy(values().begin(), values().end(), copy);
    g.set_gridPtr(copy);
    isoline_analysis_param p;
    p.lon_end = p.lat_end = 1;
    p.lon_step = p.lat_step = g.lon_step;
    p.by_range = true;
    p.level_begin = -1.4;
    p.level_step = 0.15;
    // The end lies 1e-9 above the twentieth level, 1.45, so a level reached by adding steps is not
    // past the end through rounding alone.
    p.level_end = -1.4 + 19 * 0.15 + 1e-9;
    p.shade = 1;
    p.vector_shade = true;
    for (auto _ : state) {
        // An empty layer for each pass, so results do not pile up across iterations.
        tag_isoline_layer out;
        benchmark::DoNotOptimize(do_isoline_analysis(g, out, p));
    }
}
BENCHMARK(BM_IsolineAnalysisWithShading)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
