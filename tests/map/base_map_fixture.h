#ifndef TESTS_MAP_BASE_MAP_FIXTURE_H
#define TESTS_MAP_BASE_MAP_FIXTURE_H

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "map/core/micaps_map.h"

// Small map files for the base map, written into a resource folder of their
// own that is searched before the build's shipped files.
namespace base_map_fixture {

inline tag_mapline line(int kind, bool closed, std::vector<tag_mappoint> pts, int area = 0,
                        int region = 0) {
    tag_mapline l;
    l.kind = kind;
    l.closed = closed;
    l.area = area;
    l.region = region;
    l.points = std::move(pts);
    l.count = int(l.points.size());
    return l;
}

inline std::vector<tag_mappoint> box(float w, float s, float e, float n) {
    return {{w, s, 0}, {e, s, 0}, {e, n, 0}, {w, n, 0}};
}

inline void write(const std::string& dir, const char* name, std::vector<tag_mapline> lines) {
    micaps_map m;
    m.raw_lines = std::move(lines);
    write_map_bin((dir + "/" + name).c_str(), m);
}

// The folder (made once per process): a land block around China with an
// "Antarctic" block of area 7, a river and an open coast; China with its outline,
// provinces 1 and 3, a river and counties; Japan without counties; world borders
// of China, Japan and Antarctica.
inline std::string folder() {
    static std::string dir;
    if (!dir.empty()) return dir;
    dir = ::testing::TempDir() + "/base_map_fixture";
    mkdir(dir.c_str(), 0755);
    write(dir, "map1.bin",
          {line(MAPLINE_LAND, true, box(95, 20, 125, 50), 1),
           line(MAPLINE_LAND, true, box(-60, -75, -50, -70), 7),
           line(MAPLINE_RIVER, false, {{100, 30, 0}, {110, 35, 0}}),
           line(MAPLINE_LAND, false, {{125, 30, 0}, {130, 35, 0}, {135, 36, 0}}, 1)});
    write(dir, "map3_156.bin",
          {line(MAPLINE_NATION, true, box(105, 28, 115, 40)),
           line(MAPLINE_PROVINCE, true, box(105, 28, 110, 34), 0, 1),
           line(MAPLINE_PROVINCE, true, box(110, 34, 115, 40), 0, 3),
           line(MAPLINE_RIVER, false, {{106, 30, 0}, {114, 38, 0}})});
    write(dir, "map4_156.bin", {line(MAPLINE_COUNTY, true, box(106, 29, 107, 30))});
    write(dir, "map3_392.bin",
          {line(MAPLINE_NATION, true, box(135, 33, 140, 38)),
           line(MAPLINE_PROVINCE, true, box(135, 33, 137, 35), 0, 2)});
    write(dir, "worldborder.bin",
          {line(MAPLINE_NATION, true, box(105, 28, 115, 40), 156),
           line(MAPLINE_NATION, true, box(135, 33, 140, 38), 392),
           line(MAPLINE_NATION, true, box(-60, -75, -50, -70), 10)});
    return dir;
}

}  // namespace base_map_fixture

#endif
