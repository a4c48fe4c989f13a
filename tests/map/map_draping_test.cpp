/*
 * Checks how map outlines are draped over a globe or a box and cut into triangles. Each test fills
 * a micaps_map by hand through line_of, calls the static functions of mGraphicMapUtil, and reads
 * the result back from the map's drawn_lines and grid_lines or from the patches of a mesh. Raw
 * lines are the input and drawn lines the output, except in the box test, which fills the drawn
 * lines itself. Nothing is rendered; radii, areas and node counts stand in for pictures.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/mGraphicComponent.h"
#include "map/mGraphicMapUtil.h"
#include "map/mGraphicMesh.h"

namespace {

// Distance from the globe's centre in earth radii, so sea level gives 1.
float length(const tag_mappoint& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// Keeps count equal to the number of points, since the two are separate fields. Region stays 0
// unless a test selects by it.
tag_mapline line_of(int kind, bool closed, std::vector<tag_mappoint> pts, int region = 0) {
    tag_mapline l;
    l.kind = kind;
    l.closed = closed;
    l.region = region;
    l.points = std::move(pts);
    l.count = int(l.points.size());
    return l;
}

// 2 x 2 cells of one degree from 100E 30N: 1000 m everywhere but one no-data corner.
mElevationGrid plateau() {
    // Three nodes a side bound two cells, so the grid reaches 102E 32N and both points of the
    // draping test lie inside it.
    mElevationGrid t;
    t.columns = t.rows = 3;
    t.west = 100;
    t.south = 30;
    t.cellsize = 1;
    t.nodata = -9999;
    t.data.assign(9, 1000.0f);
    return t;
}

TEST(MapDraping, RadiusFollowsTheVerticalScaleAndElevation) {
    micaps_map map;
    // One point falls in the middle of a cell and the other on a node, so both kinds of lookup are
    // covered.
    map.raw_lines.push_back(line_of(MAPLINE_LAND, false, {{100.5f, 30.5f, 0}, {101, 31, 0}}));
    mElevationGrid tile = plateau();
    mGraphicMapUtil::sphere_map(map, tile, 0);
    ASSERT_EQ(map.drawn_lines.size(), 1u);
    for (const auto& p : map.drawn_lines[0].points) EXPECT_NEAR(length(p), 1.0, 1e-6);
    EXPECT_EQ(map.max_points, 2);

    // At scale 10 the 1000 m plateau is expected to rise 20000 m, twenty times its height, which
    // gives a radius of about 1.00314.
    mGraphicMapUtil::sphere_map(map, tile, 10);
    ASSERT_EQ(map.drawn_lines.size(), 1u);  // rebuilt, not appended
    for (const auto& p : map.drawn_lines[0].points)
        EXPECT_NEAR(length(p), (6371110.0 + 20000.0) / 6371110.0, 1e-6);

    // No data, and a tile without values, count as sea level.
    tile.data.assign(9, -9999.0f);
    EXPECT_EQ(mGraphicMapUtil::find_elevation(tile, 101, 31), 0);
    EXPECT_EQ(mGraphicMapUtil::find_elevation(mElevationGrid(), 101, 31), 0);
    mGraphicMapUtil::sphere_map(map, tile, 10);
    // The raised radii of the previous call must be gone, as the lines are built again from
    // raw_lines.
    for (const auto& p : map.drawn_lines[0].points) EXPECT_NEAR(length(p), 1.0, 1e-6);
}

TEST(MapDraping, GraticuleOnTheGlobeKeepsTheFlatLayout) {
    micaps_map map;
    ASSERT_EQ(mGraphicMapUtil::sphere_lonlat_lines(map, -70, 30, 20, mElevationGrid(), 0), 0);
    int meridians = 0, parallels = 0;
    for (const auto& l : map.grid_lines) {
        (l.kind == MAPLINE_MERIDIAN ? meridians : parallels)++;
        for (const auto& p : l.points) ASSERT_NEAR(length(p), 1.0, 1e-5);
    }
    // One more than the 360 / 30 = 12 steps round the globe.
    EXPECT_EQ(meridians, 13);
    EXPECT_EQ(parallels, 9);
    // A zero in place of the 30 is refused with -1.
    EXPECT_EQ(mGraphicMapUtil::sphere_lonlat_lines(map, -70, 0, 20, mElevationGrid(), 0), -1);
}

TEST(MapDraping, BoxFlipTwiceGivesTheStart) {
    micaps_map map;
    map.drawn_lines.push_back(line_of(MAPLINE_LAND, false, {{1, 2, 0}, {-3, -4, 0}}));
    map.grid_lines.push_back(line_of(MAPLINE_MERIDIAN, false, {{5, 6, 0}}));
    // Works on drawn_lines in place, as raw_lines is empty here. Each call negates y, so an odd
    // number of calls leaves the map flipped.
    mGraphicMapUtil::cube_map(map, mElevationGrid(), 0);
    EXPECT_EQ(map.drawn_lines[0].points[0].y, -2);
    EXPECT_EQ(map.grid_lines[0].points[0].y, 6);  // the graticule has its own flip
    mGraphicMapUtil::cube_lonlat_lines(map, mElevationGrid(), 0);
    EXPECT_EQ(map.grid_lines[0].points[0].y, -6);
    mGraphicMapUtil::cube_map(map, mElevationGrid(), 0);
    EXPECT_EQ(map.drawn_lines[0].points[0].y, 2);
    EXPECT_EQ(map.drawn_lines[0].points[1].y, -4);
}

TEST(MapTriangulation, SelectsClosedOutlinesOfTheirKind) {
    micaps_map map;
    // A closed square given with five points, the last repeating the first.
    map.raw_lines.push_back(
        line_of(MAPLINE_LAND, true,
                {{100, 30, 0}, {101, 30, 0}, {101, 31, 0}, {100, 31, 0}, {100, 30, 0}}));
    // Closed but of another kind; the next line has the right kind but is open. Each fails just
    // one of the two conditions.
    map.raw_lines.push_back(
        line_of(MAPLINE_RIVER, true, {{110, 30, 0}, {111, 30, 0}, {111, 31, 0}}));
    map.raw_lines.push_back(
        line_of(MAPLINE_LAND, false, {{120, 30, 0}, {121, 30, 0}, {121, 31, 0}}));
    map.raw_lines.push_back(line_of(MAPLINE_PROVINCE, true,
                                    {{102, 30, 0}, {104, 30, 0}, {104, 32, 0}, {102, 32, 0}}, 7));
    map.raw_lines.push_back(
        line_of(MAPLINE_NATION, true, {{90, 20, 0}, {95, 20, 0}, {95, 25, 0}, {90, 25, 0}}, 0));

    mGraphicMesh mesh;
    mGraphicMapUtil::triangulate_map(map, &mesh, false);
    ASSERT_EQ(mesh.patches.size(), 1u);  // neither the river nor the open line
    const auto& nodes = mesh.patches[0].nodes;
    ASSERT_EQ(nodes.size(), 4u);  // the repeated point is dropped
    for (const auto& n : nodes) {
        EXPECT_TRUE(n.x >= 100 && n.x <= 101 && n.y >= 30 && n.y <= 31);
    }
    // Half the absolute cross product is a triangle's area whichever way it winds. A gap lowers
    // the sum and an overlap raises it, so one square degree must come out as 1.
    float area = 0;
    for (const auto& t : mesh.patches[0].elements) {
        const auto &a = nodes[t.node[0]], &b = nodes[t.node[1]], &c = nodes[t.node[2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, 1.0f, 1e-4);

    // The mesh is reused on purpose: a single patch afterwards shows that the call replaces the
    // old ones. The outlines share no longitudes, so one node tells which was taken.
    mGraphicMapUtil::triangulate_country_map(map, &mesh, 7, false);
    ASSERT_EQ(mesh.patches.size(), 1u);
    EXPECT_GE(mesh.patches[0].nodes[0].x, 102);
    // The land and river lines carry region 0 too, yet only the nation may be picked, so the kind
    // counts as well as the region.
    mGraphicMapUtil::triangulate_country_map(map, &mesh, 0, false);
    ASSERT_EQ(mesh.patches.size(), 1u);
    EXPECT_LE(mesh.patches[0].nodes[0].x, 95);
    mGraphicMapUtil::triangulate_country_map(map, &mesh, 8, false);
    EXPECT_TRUE(mesh.empty());
    mGraphicMapUtil::triangulate_map(map, nullptr, false);  // no mesh: nothing happens

    // Drawn lines when asked: none here.
    mGraphicMapUtil::triangulate_map(map, &mesh, true);
    // Only raw_lines was filled, so there are no drawn lines to triangulate.
    EXPECT_TRUE(mesh.empty());
}

TEST(MapTriangulation, OutlineAcrossTheDateLineStaysSmall) {
    micaps_map map;
    // Taken literally the longitudes span 358 degrees. Continued past the date line, -179 becomes
    // 181 and the outline is 2 degrees wide and 1 high, hence the area of 2.
    map.raw_lines.push_back(line_of(
        MAPLINE_LAND, true, {{179, -17, 0}, {-179, -17, 0}, {-179, -16, 0}, {179, -16, 0}}));
    mGraphicMesh mesh;
    mGraphicMapUtil::triangulate_map(map, &mesh, false);
    ASSERT_EQ(mesh.patches.size(), 1u);
    float area = 0;
    // Refers to the mesh's own nodes, so the flat checks have to come before SphereTransform
    // changes them.
    const auto& nodes = mesh.patches[0].nodes;
    for (const auto& n : nodes) EXPECT_TRUE(n.x >= 179 && n.x <= 181) << n.x;
    for (const auto& t : mesh.patches[0].elements) {
        const auto &a = nodes[t.node[0]], &b = nodes[t.node[1]], &c = nodes[t.node[2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    EXPECT_NEAR(area, 2.0f, 1e-3);
    // On the globe it lies where Fiji is, not around the world.
    mesh.SphereTransform();
    // At 17S and one degree off the date line, the component towards 180E is cos 17 x cos 1, about
    // 0.956, which clears the bound of 0.9.
    for (const auto& n : mesh.patches[0].nodes) EXPECT_LT(n.z, -0.9f);
}

}  // namespace

// Outlines simplified to a tolerance keep their shape with a fraction of the nodes; a ring
// that simplification would collapse is triangulated whole.
TEST(MapTriangulation, SimplifiedOutlinesKeepTheirShapeWithFewerNodes) {
    micaps_map map;
    std::vector<tag_mappoint> circle;
    for (int i = 0; i < 400; ++i) {
        // The wobble cycles through 0, 0.01 and 0.02, well under the tolerance of 0.1, so
        // simplification is free to drop it.
        const double a = 2 * M_PI * i / 400, wobble = 0.01 * ((i * 7) % 3);
        circle.push_back(
            {float(100 + (5 + wobble) * std::cos(a)), float(30 + (5 + wobble) * std::sin(a)), 0});
    }
    map.raw_lines.push_back(line_of(MAPLINE_LAND, true, circle));
    // Only 0.05 high, half the tolerance used below, so simplifying it would flatten it to a line.
    map.raw_lines.push_back(
        line_of(MAPLINE_LAND, true,
                {{120, 30, 0}, {120.3f, 30, 0}, {120.3f, 30.05f, 0}, {120, 30.05f, 0}}));
    auto area_of = [](const mGraphicMeshPatch& patch) {
        float area = 0;
        for (const auto& t : patch.elements) {
            const auto &a = patch.nodes[t.node[0]], &b = patch.nodes[t.node[1]],
                       &c = patch.nodes[t.node[2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        }
        return area;
    };
    mGraphicMesh whole, coarse;
    mGraphicMapUtil::triangulate_map(map, &whole, false);
    // Chords sagging 0.1 inside a radius of 5 lose about 4 x 0.1 / (3 x 5) = 2.7% of the area,
    // just within the 3% allowed below.
    mGraphicMapUtil::triangulate_map(map, &coarse, false, 0.1f);
    ASSERT_EQ(whole.patches.size(), 2u);
    ASSERT_EQ(coarse.patches.size(), 2u);
    EXPECT_LT(coarse.patches[0].nodes.size(), whole.patches[0].nodes.size() / 4);
    // The chords of the simplified circle lie within the tolerance inside it.
    EXPECT_NEAR(area_of(coarse.patches[0]), area_of(whole.patches[0]),
                0.03 * area_of(whole.patches[0]));
    // The outline itself reaches 5.02; the rest is room for float rounding.
    for (const auto& n : coarse.patches[0].nodes)
        EXPECT_LT(std::hypot(n.x - 100, n.y - 30), 5.03) << "no node outside the outline";
    EXPECT_EQ(coarse.patches[1].nodes.size(), 4u) << "the thin ring would collapse";
}
