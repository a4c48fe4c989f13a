// Isosurface extraction of the warm core in a cold ramp (level 0.6) at 128^3 and 256^3,
// beside VTK's flying edges and marching cubes on the same fields (isosurface_vtk_peer.py,
// run first in the same process's run: once on VTK's own threads, once on one thread).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mgral/IsosurfaceMesh.h"
#include "mgral/RegularGrid.h"
#include "warm_core_field.h"

namespace {

std::unique_ptr<RegularGrid> field(int n) {
    const float extents[6] = {0, 0, 0, float(n - 1), float(n - 1), float(n - 1)};
    return warmCoreField(n, extents);
}

void BM_IsosurfaceExtraction(benchmark::State& state) {
    auto grid = field(int(state.range(0)));
    size_t triangles = 0;
    for (auto _ : state) {
        IsosurfaceMesh mesh = extractIsosurface(*grid, 0.6f);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_IsosurfaceExtraction)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void runPeer(const char* threads) {
    const std::string command = std::string("/usr/bin/python3 ") + ISOSURFACE_PEER + " " + threads;
    if (std::system(command.c_str()) != 0) std::printf("VTK peer unavailable (python3-vtk9)\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    runPeer("");
    runPeer("1");
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
