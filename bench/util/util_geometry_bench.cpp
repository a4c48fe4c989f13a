/*
 * Times three geometry helpers on the CPU: triangulating a polygon, sorting with an index, and
 * drawing a spline through points. Each benchmark builds its input from its size argument, outside
 * the timed loop except for the sort, which needs fresh arrays every time. They share no data, so
 * they can run in any order or alone.
 */
#include "util/PolygonTessTriangle.h"
#include "util/mSort.h"
#include "util/mSpline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace {

// A coastline-like ring of n points around a 10-degree circle: bays and
// capes from a few waves, plus a little noise from point to point.
std::vector<tag_mpoint> coastline(int n) {
    // The fixed seed gives the same ring in every run, so timings compare.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    std::vector<tag_mpoint> ring(n);
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * float(M_PI) * i / n;
        // The waves and noise keep the radius between 7.8 and 12.2 degrees.
        float r = 10.0f * (1.0f + 0.15f * std::sin(5 * a) + 0.05f * std::sin(23 * a) + noise(rng));
        ring[i] = {110.0f + r * std::cos(a), 35.0f + r * std::sin(a), 0.0f};
    }
    return ring;
}

// The settings the filled map areas use: 30 degrees, area 2, conforming.
void BM_TriangulateMapPolygon(benchmark::State& state) {
    std::vector<tag_mpoint> ring = coastline(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PolygonTessTriangle t;
        t.minimumAngle = 30;
        t.maximumArea = 2;
        t.conforming = true;
        benchmark::DoNotOptimize(t.Triangulate(ring.data(), static_cast<int>(ring.size())));
    }
}
BENCHMARK(BM_TriangulateMapPolygon)->Arg(100)->Arg(1000)->Arg(10000);

void BM_SortWithIndexSorted(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> v(n);
    std::vector<int> idx(n);
    for (auto _ : state) {
        // Refilled each time because the sort works on these arrays; the refill is part of the
        // measured time. The bounds passed are inclusive.
        std::iota(v.begin(), v.end(), 0.0);
        std::iota(idx.begin(), idx.end(), 0);
        do_quick_sort_index(v.data(), idx.data(), 0, n - 1);
    }
}
BENCHMARK(BM_SortWithIndexSorted)->Arg(1 << 16)->Arg(1 << 20);

void BM_SplineStroke(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = std::sin(i * 0.3);
    }
    for (auto _ : state) {
        int count = 0;
        double* out = spline(x.data(), y.data(), n, 3, &count);
        benchmark::DoNotOptimize(out);
        // The caller owns the returned array, and freeing it is timed too.
        std::free(out);
    }
}
BENCHMARK(BM_SplineStroke)->Arg(50)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
