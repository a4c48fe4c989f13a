#include "map/core/mMapGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "map/core/mMapProjection.h"
#include "map/core/mclip.h"

namespace {

struct P {
    float x, y;
};

std::vector<tag_mpoint> pts(std::initializer_list<P> list) {
    std::vector<tag_mpoint> v;
    for (const P& p : list) v.push_back({p.x, p.y, 0});
    return v;
}

void expect_points(const std::vector<tag_mpoint>& got, std::initializer_list<P> want) {
    ASSERT_EQ(got.size(), want.size());
    size_t i = 0;
    for (const P& p : want) {
        EXPECT_FLOAT_EQ(got[i].x, p.x) << "point " << i;
        EXPECT_FLOAT_EQ(got[i].y, p.y) << "point " << i;
        ++i;
    }
}

TEST(SeamClip, OpenLineAcrossTheSeamSplitsWithSeamPointsOnTheirNeighboursSide) {
    mclip c;
    std::vector<tag_mpoint> out[2];
    ASSERT_EQ(c.clip(pts({{-80, 10}, {-60, 12}}), out, false), 2);
    expect_points(out[0], {{280, 10}, {290, 11}});
    expect_points(out[1], {{-70, 11}, {-60, 12}});
}

TEST(SeamClip, LinesThatDoNotCrossStayWhole) {
    mclip c;
    std::vector<tag_mpoint> out[2];
    ASSERT_EQ(c.clip(pts({{-100, 0}, {-90, 5}, {-75, 8}}), out, false), 1);
    expect_points(out[0], {{260, 0}, {270, 5}, {285, 8}});  // west of a negative seam: a turn east
    ASSERT_EQ(c.clip(pts({{100, 0}, {120, 5}}), out, false), 1);
    expect_points(out[0], {{100, 0}, {120, 5}});
    // Exactly 180 degrees of longitude never counts as a crossing.
    ASSERT_EQ(c.clip(pts({{-150, 0}, {30, 0}}), out, false), 1);
}

TEST(SeamClip, DateLineAndPositiveSeams) {
    mclip c;
    ASSERT_EQ(c.setClipLon(175), 0);
    std::vector<tag_mpoint> out[2];
    // 170 -> -170 runs across the date line and across 175.
    ASSERT_EQ(c.clip(pts({{170, 0}, {-170, 20}}), out, false), 2);
    expect_points(out[0], {{170, 0}, {175, 5}});
    expect_points(out[1], {{-185, 5}, {-170, 20}});  // drawn range -185..175
    ASSERT_EQ(c.setClipLon(-175), 0);
    ASSERT_EQ(c.clip(pts({{170, 0}, {-170, 20}}), out, false), 2);
    expect_points(out[0], {{170, 0}, {185, 15}});  // drawn range -175..185
    expect_points(out[1], {{-175, 15}, {-170, 20}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.setClipLon(200), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid longitude value.\n");
    EXPECT_EQ(c.getClipLon(), -175);
}

TEST(SeamClip, ClosedPolygonYieldsTwoClosedPiecesMeetingOnTheSeam) {
    mclip c;  // seam -70
    std::vector<tag_mpoint> out[2];
    ASSERT_EQ(c.clip(pts({{-80, 0}, {-60, 0}, {-60, 10}, {-80, 10}}), out, true), 2);
    // Piece 0 is the western part, a turn east; both run along the seam (-70 = 290).
    expect_points(out[0], {{290, 0}, {290, 10}, {280, 10}, {280, 0}});
    expect_points(out[1], {{-70, 0}, {-60, 0}, {-60, 10}, {-70, 10}});
}

TEST(MapGeometry, ClipMapKeepsLineFieldsAndCountsPoints) {
    micaps_map map;
    tag_mapline line;
    line.kind = 4;
    line.area = 156;
    line.region = 7;
    line.points = {{-80, 10, 0}, {-60, 12, 0}, {-50, 12, 0}};
    line.count = 3;
    map.raw_lines.push_back(line);
    map.raw_lines.push_back(tag_mapline());  // an empty line adds nothing
    clip_map(map, -70);
    ASSERT_EQ(map.drawn_lines.size(), 2u);
    EXPECT_EQ(map.drawn_lines[0].count, 2);
    EXPECT_EQ(map.drawn_lines[1].count, 3);
    EXPECT_EQ(map.drawn_lines[1].region, 7);
    EXPECT_EQ(map.drawn_lines[1].area, 156);
    EXPECT_EQ(map.max_points, 3);
    EXPECT_EQ(map_seam_longitude(110), -70);
    EXPECT_EQ(map_seam_longitude(-30), 150);
    EXPECT_EQ(map_seam_longitude(0), 180);
}

// A ring with a longitude no map can place (a map file holds any float) is clipped in finite
// time, whichever way round it winds.
TEST(MapGeometry, ClipMapEndsForLongitudesNoMapCanPlace) {
    for (float far : {1e30f, -3e38f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(far);
        micaps_map map;
        tag_mapline ring;
        ring.closed = 1;
        ring.points = {{100, 0, 0}, {far, 0, 0}, {110, 10, 0}, {100, 10, 0}};
        ring.count = 4;
        map.raw_lines.push_back(ring);
        clip_map(map, -70);
        EXPECT_LE(map.drawn_lines.size(), 4u);
    }
}

TEST(MapGeometry, EdgesAlongTheSeamAreMarkedAndSurviveProjection) {
    micaps_map map;
    tag_mapline square;
    square.kind = 1;
    square.closed = 1;
    square.points = {{-80, 0, 0}, {-60, 0, 0}, {-60, 10, 0}, {-80, 10, 0}};
    square.count = 4;
    tag_mapline open = square;
    open.closed = 0;
    map.raw_lines = {square, open};
    clip_map(map, -70);
    ASSERT_EQ(map.drawn_lines.size(), 4u);
    // Western piece (290,0) (290,10) (280,10) (280,0): its first edge runs along the seam.
    const tag_mapline& west = map.drawn_lines[0];
    EXPECT_TRUE(is_seam_edge(west, 0));
    EXPECT_FALSE(is_seam_edge(west, 1));
    EXPECT_FALSE(is_seam_edge(west, 3));
    // Eastern piece (-70,0) (-60,0) (-60,10) (-70,10): its closing edge does.
    const tag_mapline& east = map.drawn_lines[1];
    EXPECT_TRUE(is_seam_edge(east, 3));
    EXPECT_FALSE(is_seam_edge(east, 0));
    // The open line's western runs are joined along the seam; its eastern piece only touches it.
    const tag_mapline& joined = map.drawn_lines[2];
    ASSERT_EQ(joined.points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(is_seam_edge(joined, i), i == 1) << i;
    for (size_t i = 0; i < map.drawn_lines[3].points.size(); ++i)
        EXPECT_FALSE(is_seam_edge(map.drawn_lines[3], i));
    int h = GetMP(1, 0, 0, 110, 30, 1);
    proj_map(map, h);
    ASSERT_EQ(map.drawn_lines.size(), 4u);
    EXPECT_TRUE(is_seam_edge(map.drawn_lines[0], 0));
    EXPECT_TRUE(is_seam_edge(map.drawn_lines[1], 3));
    ReleaseMP(h);
    // Lines that never touch the seam carry no marks.
    micaps_map inland;
    inland.raw_lines = {square};
    for (tag_mappoint& p : inland.raw_lines[0].points) p.x += 150;
    clip_map(inland, -70);
    EXPECT_TRUE(inland.drawn_lines[0].on_seam.empty());
}

// Antarctica as the two shipped files hold it: a ring closed along the South Pole (world map)
// and a ring that goes once round the pole (world borders). Cut at the seam, neither is
// stroked across the chart: the edges to and along the pole and the edge closing a piece of
// the ring round the pole are hidden, the coast itself is drawn.
TEST(MapGeometry, RingsRoundThePoleAreNotStrokedAcrossTheChart) {
    auto hidden_edges = [](const tag_mapline& l) {
        std::vector<size_t> out;
        for (size_t i = 0; i < l.points.size(); ++i)
            if (is_seam_edge(l, i)) out.push_back(i);
        return out;
    };
    micaps_map closed_at_pole;
    tag_mapline ring;
    ring.closed = 1;
    ring.points = {{0, -70, 0},       {90, -66, 0},      {179, -78, 0},      {-90, -72, 0},
                   {-1, -70, 0},      {-1, -89.999f, 0}, {-90, -89.999f, 0}, {179, -89.999f, 0},
                   {90, -89.999f, 0}, {0, -89.999f, 0}};
    ring.count = int(ring.points.size());
    closed_at_pole.raw_lines = {ring};
    clip_map(closed_at_pole, 180);
    for (const tag_mapline& piece : closed_at_pole.drawn_lines) {
        ASSERT_EQ(piece.on_seam.size(), piece.points.size());
        for (size_t i = 0; i < piece.points.size(); ++i) {
            const tag_mappoint &a = piece.points[i],
                               &b = piece.points[(i + 1) % piece.points.size()];
            const bool coast =
                a.y > -89.99f && b.y > -89.99f && !(std::fabs(a.x) == 180 && std::fabs(b.x) == 180);
            EXPECT_EQ(is_seam_edge(piece, i), !coast)
                << i << ": " << a.x << " " << a.y << " to " << b.x << " " << b.y;
        }
    }
    micaps_map round_pole;
    ring.points = {{0, -69, 0},   {-90, -72, 0}, {-179, -78, 0},
                   {179, -78, 0}, {90, -66, 0},  {1, -69, 0}};
    ring.count = int(ring.points.size());
    round_pole.raw_lines = {ring};
    clip_map(round_pole, 180);
    ASSERT_EQ(round_pole.drawn_lines.size(), 2u);
    for (const tag_mapline& piece : round_pole.drawn_lines) {
        // Only the closing edge, from the seam back to where the piece began, is hidden.
        EXPECT_EQ(hidden_edges(piece), std::vector<size_t>{piece.points.size() - 1});
    }
    // A ring that the seam cuts twice keeps its edges beside the seam.
    micaps_map island;
    ring.points = {{170, 10, 0}, {-170, 10, 0}, {-170, 20, 0}, {170, 20, 0}};
    ring.count = 4;
    island.raw_lines = {ring};
    clip_map(island, 180);
    ASSERT_EQ(island.drawn_lines.size(), 2u);
    for (const tag_mapline& piece : island.drawn_lines) EXPECT_EQ(hidden_edges(piece).size(), 1u);
}

TEST(MapGeometry, UnprojectablePointsBreakTheLine) {
    int h = GetMP(7, 500, 500, 110, 30, 0.1f);  // orthographic: the far side cannot be seen
    ASSERT_GE(h, 0);
    micaps_map map;
    tag_mapline open;
    open.kind = 1;
    open.points = {{100, 30, 0}, {110, 30, 0}, {-70, -30, 0}, {120, 30, 0}, {125, 30, 0}};
    open.count = 5;
    map.drawn_lines.push_back(open);
    tag_mapline ring = open;
    ring.closed = 1;
    ring.points = {{100, 20, 0}, {-70, -30, 0}, {120, 20, 0}, {120, 40, 0}, {100, 40, 0}};
    map.drawn_lines.push_back(ring);
    tag_mapline whole = ring;
    whole.points = {{100, 20, 0}, {120, 20, 0}, {110, 40, 0}};
    map.drawn_lines.push_back(whole);
    proj_map(map, h);
    ASSERT_EQ(map.drawn_lines.size(), 4u);
    EXPECT_EQ(map.drawn_lines[0].count, 2);
    EXPECT_EQ(map.drawn_lines[1].count, 2);
    EXPECT_EQ(map.drawn_lines[0].closed, 0);
    // The ring's last run joins its first: one open line of four points.
    EXPECT_EQ(map.drawn_lines[2].count, 4);
    EXPECT_EQ(map.drawn_lines[2].closed, 0);
    EXPECT_EQ(map.drawn_lines[3].closed, 1);
    EXPECT_EQ(map.max_points, 4);
    float x, y;
    ASSERT_EQ(project_world2image(h, x, y, 1, 110, 30), 0);
    EXPECT_FLOAT_EQ(map.drawn_lines[0].points[1].x, x);
    EXPECT_FLOAT_EQ(map.drawn_lines[0].points[1].y, y);
    for (const tag_mapline& l : map.drawn_lines)
        for (const tag_mappoint& p : l.points) EXPECT_LT(std::hypot(p.x - 500, p.y - 500), 640);
    ReleaseMP(h);
}

TEST(MapGeometry, GraticuleLinesAndIntervals) {
    micaps_map map;
    ASSERT_EQ(create_lonlat_lines(map, -1, -72, 10, 10), 0);
    ASSERT_EQ(map.grid_lines.size(), 37u + 17u);
    const tag_mapline& first = map.grid_lines.front();
    EXPECT_EQ(first.kind, 11);
    EXPECT_EQ(first.value, -70);
    EXPECT_EQ(first.count, 161);
    EXPECT_EQ(first.points.front().y, -80);
    EXPECT_EQ(map.grid_lines[36].value, 290);
    const tag_mapline& parallel = map.grid_lines[37];
    EXPECT_EQ(parallel.kind, 12);
    EXPECT_EQ(parallel.closed, 1);
    EXPECT_EQ(parallel.value, -80);
    EXPECT_EQ(parallel.count, 361);
    EXPECT_EQ(parallel.points.front().x, -70);
    EXPECT_EQ(parallel.points.back().x, 290);
    EXPECT_EQ(map.grid_lines.back().value, 80);
    // A positive seam ends the range there.
    ASSERT_EQ(create_lonlat_lines(map, -1, 106, 15, 20), 0);
    EXPECT_EQ(map.grid_lines.front().value, -250);
    EXPECT_EQ(map.grid_lines.size(), 25u + 9u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(create_lonlat_lines(map, -1, 0, 0, 10), -1);
    EXPECT_EQ(create_lonlat_lines(map, -1, 0, 10, -5), -1);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_TRUE(map.grid_lines.empty());
}

TEST(MapGeometry, ProjectedGraticuleUsesImageCoordinates) {
    int h = GetMP(3, 400, 400, 110, 70, 0.02f);
    micaps_map map;
    ASSERT_EQ(create_lonlat_lines(map, h, -70, 30, 20), 0);
    ASSERT_EQ(map.grid_lines.size(), 13u + 9u);
    // Meridians of a north polar projection all pass near the image origin at 80 N.
    for (int i = 0; i < 13; ++i) {
        const tag_mappoint& top = map.grid_lines[size_t(i)].points.back();
        EXPECT_LT(std::hypot(top.x - 400, top.y - 400), 0.02f * 1200);
    }
    ReleaseMP(h);
}

// Points on the seam belong to both edges of the chart: each piece of a line across it must
// end on its own side, in every projection, or the chart gets a line from edge to edge.
TEST(MapGeometry, PiecesAcrossTheSeamEndOnTheirOwnSide) {
    for (int type : {1, 2, 3, 5}) {
        micaps_map map;
        tag_mapline line;
        line.kind = 1;
        line.points = {{-80, 40, 0}, {-60, 42, 0}};
        line.count = 2;
        map.raw_lines = {line};
        clip_map(map, -70);
        ASSERT_EQ(map.drawn_lines.size(), 2u);
        const int h = GetMP(type, 0, 0, 110, 30, 1);
        ASSERT_GE(h, 0) << type;
        // The same pieces stopped a tenth of a degree short of the seam.
        float near[2][4];
        const float ends[2][4] = {{280, 40, 289.9f, 41}, {-69.9f, 41, -60, 42}};
        for (int k = 0; k < 2; ++k) {
            project_world2image(h, near[k][0], near[k][1], 1, ends[k][0], ends[k][1]);
            project_world2image(h, near[k][2], near[k][3], 1, ends[k][2], ends[k][3]);
        }
        proj_map(map, h);
        ASSERT_EQ(map.drawn_lines.size(), 2u) << type;
        for (int k = 0; k < 2; ++k) {
            const auto& p = map.drawn_lines[k].points;
            ASSERT_EQ(p.size(), 2u);
            const float got = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
            const float want = std::hypot(near[k][2] - near[k][0], near[k][3] - near[k][1]);
            EXPECT_NEAR(got, want, 0.05f * want + 1) << "type " << type << " piece " << k;
        }
        ReleaseMP(h);
    }
}

TEST(SeamClip, MoveOffSeamStepsTowardTheNeighbours) {
    mclip c;
    std::vector<tag_mpoint> out[2];
    ASSERT_EQ(c.clip(pts({{-80, 10}, {-60, 12}}), out, false), 2);
    c.moveOffSeam(out[0]);
    c.moveOffSeam(out[1]);
    EXPECT_FLOAT_EQ(out[0][0].x, 280);
    EXPECT_LT(out[0][1].x, 290);
    EXPECT_GT(out[0][1].x, 289.99f);
    EXPECT_GT(out[1][0].x, -70);
    EXPECT_LT(out[1][0].x, -69.99f);
    EXPECT_FLOAT_EQ(out[1][1].x, -60);
}

}  // namespace
