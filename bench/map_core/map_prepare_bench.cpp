// The work of a projection change on the world map (map1.bin, about 110 000
// points): cut at the seam and project through each projection type.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "map/core/mMapGeometry.h"
#include "map/core/mMapProjection.h"
#include "map/core/micaps_map.h"

namespace {

// Keeps one world map for the clip and project benchmark, loaded on first use and shared by the
// runs of all eight projection types. The folder comes from TALVIX_RESOURCES if set, else from the
// build directory. A load that leaves no raw lines is tried again on the next call.
// BM_ReadWorldMap bypasses this cache and reads into a new map on every pass.
micaps_map& world() {
    static micaps_map map;
    if (map.raw_lines.empty()) {
        const char* dir = std::getenv("TALVIX_RESOURCES");
        std::string path = std::string(dir ? dir : TALVIX_RESOURCE_BUILD_DIR) + "/map1.bin";
        read_map_bin(path.c_str(), map);
    }
    return map;
}

void BM_ReadWorldMap(benchmark::State& state) {
    std::string path = std::string(TALVIX_RESOURCE_BUILD_DIR) + "/map1.bin";
    for (auto _ : state) {
        micaps_map map;
        benchmark::DoNotOptimize(read_map_bin(path.c_str(), map));
    }
}
BENCHMARK(BM_ReadWorldMap)->Unit(benchmark::kMillisecond);

void BM_ClipAndProjectWorldMap(benchmark::State& state) {
    int type = int(state.range(0));
    micaps_map& map = world();
    // Type 3 is centred at 70 degrees latitude, type 4 at -70 and the others at 36.
    int handle = GetMP(type, 640, 360, 110, type == 3 ? 70 : type == 4 ? -70 : 36, 0.25f);
    size_t points = 0;
    for (auto _ : state) {
        clip_map(map, map_seam_longitude(110));
        proj_map(map, handle);
        // Reset on each pass, so the counter reports the points of one pass and not a sum over the
        // iterations.
        points = 0;
        for (const tag_mapline& l : map.drawn_lines) points += l.points.size();
    }
    state.counters["points"] = double(points);
    ReleaseMP(handle);
}
BENCHMARK(BM_ClipAndProjectWorldMap)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
