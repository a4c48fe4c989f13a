// Coordinate converters and cutting contour lines at the seam longitude.
#include <algorithm>
#include <cmath>

#include "layer_fixture.h"
#include "layers/contour/CoordinateConverterMap.h"
#include "layers/contour/CoordinateConverterTlogp.h"
#include "layers/contour/mContourSeam.h"
#include "layers/contour/mGraphicContourMap.h"

namespace {

// Checks the conversion from data to chart coordinates, for the diagram and for the map, and then
// how a map contour cuts its lines and bands at the seam, the meridian opposite the projection
// centre. The map converter and the cutting depend on global state: the projection handles, the
// projection centre and the static dimension. The cutting tests count on a seam at 70 W, that is,
// a centre at 110 E.
class Converters : public LayerFixture {};

TEST_F(Converters, DiagramConverterInterpolatesEverywhereInsideItsTables) {
    CoordinateConverterTlogp c;
    c.x_origin = 2;
    c.x_scale = 3;
    c.x_offset = 10;
    c.reference_pressure = 1000;
    c.y_scale = -100;
    c.y_offset = 5;
    float X, Y;
    // X is 16 and Y about 74.3, since -100 times ln 0.5 is 69.3 and the offset adds 5.
    c.convert(4, 500, &X, &Y);  // no tables: linear x, logarithmic y
    EXPECT_FLOAT_EQ(X, (4 - 2) * 3 + 10);
    EXPECT_NEAR(Y, -100 * std::log(500.0 / 1000) + 5, 1e-4);

    // With tables the arguments are positions in them, no longer values.
    c.x_table = {10, 20, 40};
    c.y_table = {1000, 900, 800};
    // Position 0.5 lies midway between 10 and 20, so x is 15 and X is (15 - 2) * 3 + 10 = 49.
    // Positions outside the table, -1 and 7, take its first and last value.
    struct Case {
        float position, x;
    } cases[] = {{0, 10}, {0.5f, 15}, {1.5f, 30}, {2, 40}, {-1, 10}, {7, 40}};
    for (const Case& k : cases) {
        c.convert(k.position, 0.5f, &X, &Y);
        EXPECT_FLOAT_EQ(X, (k.x - 2) * 3 + 10) << "position " << k.position;
    }
    c.convert(0, 0.5f, &X, &Y);
    // Pressure is interpolated before the logarithm is taken: 950 gives about 10.13. Interpolating
    // the logarithms would give about 10.27, well outside the tolerance.
    EXPECT_NEAR(Y, -100 * std::log(950.0 / 1000) + 5, 1e-3);  // between the first two rows
}

TEST_F(Converters, MapConverterUsesTheHandlesOfTheMomentAndTheView) {
    CoordinateConverterMap c;
    float X, Y, x, y;
    // The converter already exists when the projection changes, so it passes only if it looks up
    // the handle at each conversion.
    use_projection(1, 105, 35);  // the shell renews the handles: the old numbers may be gone
    c.convert(120, 40, &X, &Y);
    x = y = 0;
    project_world2image(hMP, x, y, 1, 120, 40);
    EXPECT_FLOAT_EQ(X, x);
    EXPECT_FLOAT_EQ(Y, y);
    // View 1 switches the same converter to the box projection.
    c.view = 1;
    c.convert(120, 40, &X, &Y);
    project_world2image(hMP3d, x, y, 1, 120, 40);
    EXPECT_FLOAT_EQ(X, x);
    EXPECT_EQ(c.projection_handle(), hMP3d);
}

TEST_F(Converters, SeamLiesOppositeTheCentre) {
    struct Case {
        // The result stays within -180 to 180: 110 gives -70, -100 gives 80, and a centre at 0
        // gives 180 rather than -180.
        float centre, seam;
    } cases[] = {{110, -70}, {-100, 80}, {0, 180}};
    for (const Case& c : cases) {
        proj_param.ProjectionCenterLon = c.centre;
        EXPECT_FLOAT_EQ(contour_seam_longitude(), c.seam);
    }
}

// A rectangle of five nodes, the last repeating the first. No end flags are set, so those found
// later come from the cutting.
tag_isoline ring(double lon0, double lon1, double lat0, double lat1) {
    tag_isoline l;
    l.value = 5;
    l.closed = true;
    for (auto p :
         {std::make_pair(lon0, lat0), std::make_pair(lon1, lat0), std::make_pair(lon1, lat1),
          std::make_pair(lon0, lat1), std::make_pair(lon0, lat0)})
        l.nodes.push_back({p.first, p.second, false});
    l.node_count = l.nodes.size();
    tag_isoline_label lab;
    lab.x = lon0;
    lab.y = lat0;
    l.labels = {lab, lab};
    l.label_count = 2;
    return l;
}

TEST_F(Converters, LinesAreCutAtTheSeamExceptOnTheGlobe) {
    CoordinateConverterMap conv;
    micaps_data4 g, filled;
    tag_isoline_layer t;
    t.isolines = {ring(100, 120, 20, 30), ring(-80, -60, 10, 20)};  // the second crosses -70
    t.isolines[0].closed = false;  // one piece whose ends meet counts as closed
    tagGraphicContourParam p = {0, 0, 0, 2, 0, 0, true, false, false, true};
    mGraphicContourMap c(g, filled, t, p, &conv);
    // The first ring stays whole and the second falls into two open pieces, which makes three.
    ASSERT_EQ(c.clipped_isolines.size(), 3u);
    EXPECT_TRUE(c.clipped_isolines[0].closed);
    EXPECT_EQ(c.clipped_isolines[0].nodes.size(), 5u);
    EXPECT_TRUE(c.clipped_isolines[0].nodes.front().end_flag);
    EXPECT_FALSE(c.clipped_isolines[0].nodes[1].end_flag);
    for (int k : {1, 2}) {
        EXPECT_FALSE(c.clipped_isolines[k].closed);
        EXPECT_EQ(c.clipped_isolines[k].labels.size(), 2u);  // both pieces keep all labels
        EXPECT_TRUE(c.clipped_isolines[k].nodes.back().end_flag);
    }
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    // Setting the static dimension does not touch existing contours; this call makes the contour
    // cut its lines anew, and on the globe both rings stay whole.
    c.OnDimensionChanged();
    EXPECT_EQ(c.clipped_isolines.size(), 2u);
}

TEST_F(Converters, BandOutlinesWithLongRowEdgesAreNotCutTheShortWayRound) {
    // A band along a row from 20 W to 180: its closing edge runs 200 degrees
    // west along 22.5 N and never meets the seam at 70 W.
    CoordinateConverterMap conv;
    micaps_data4 g, filled;
    tag_isoline_layer t;
    tag_shade_isoline band;
    band.level_index = 1;
    band.value = 580;
    for (auto p : {std::make_pair(-20.0, 22.5), std::make_pair(60.0, 28.0),
                   std::make_pair(180.0, 26.0), std::make_pair(180.0, 22.5)})
        band.nodes.push_back({p.first, p.second, false});
    band.node_count = band.nodes.size();
    t.shades = {band};
    tagGraphicContourParam p = {0, 0, 0, 2, 0, 1, true, false, false, true};
    mGraphicContourMap c(g, filled, t, p, &conv);
    ASSERT_EQ(c.clipped_shades.size(), 1u);
    double lo = 1e9, hi = -1e9, longest = 0;
    const auto& n = c.clipped_shades[0].nodes;
    for (size_t i = 0; i < n.size(); ++i) {
        lo = std::min(lo, n[i].x);
        hi = std::max(hi, n[i].x);
        // The modulo includes the edge from the last node back to the first, which is the
        // 200-degree one in question.
        longest = std::max(longest, std::fabs(n[(i + 1) % n.size()].x - n[i].x));
    }
    // The short way from 180 to 20 W would run 160 degrees east instead, across the seam, and
    // leave these limits.
    EXPECT_GE(lo, -20.001);
    EXPECT_LE(hi, 180.001);
    EXPECT_LE(longest, 1.0001);  // bends with the projection
    EXPECT_EQ(c.clipped_shades[0].value, 580);

    // A grid from 0 to 357.5 E: a band across 180 keeps its short edges short.
    t.shades[0].nodes.clear();
    for (auto q : {std::make_pair(170.0, 10.0), std::make_pair(190.0, 10.0),
                   std::make_pair(190.0, 12.0), std::make_pair(170.0, 12.0)})
        t.shades[0].nodes.push_back({q.first, q.second, false});
    mGraphicContourMap across(g, filled, t, p, &conv);
    ASSERT_EQ(across.clipped_shades.size(), 1u);
    // The outline is 20 + 2 + 20 + 2 = 44 degrees long, so steps of about one degree stay below 60
    // nodes. The long way round would add 340 degrees for each long edge.
    EXPECT_LT(across.clipped_shades[0].nodes.size(), 60u);  // not the long way round
}

}  // namespace
