// Wind field layer: sampled barbs and arrows, streamlines, derived isotachs,
// settings carried between layers and the session block.
#include <cstdio>
#include <sstream>
#include <string>

#include "analysis/tlogp_thermo.h"
#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "layer_fixture.h"
#include "stream_fixture.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "util/mColorTables.h"
#include "util/mGlobe.h"

namespace {

// Draws a 4 x 3 field and works out each barb again from its grid point. rec holds the toolkit
// calls with their arguments; for drawWind these are speed, angle, projected x and y, and size.
// The calls come row by row from the south, so barb 5 is column 1 of row 1, at 101 E, 31 N.
TEST_F(StreamLayer, BarbsAtTheGridPointsWithSpeedAndDirection) {
    // u = column, v = row - 1: every point its own wind.
    mGraphicLayerStream layer(
        "w", winds(
                 4, 3, [](int c, int) { return c; }, [](int, int r) { return r - 1.0; }));
    EXPECT_EQ(layer.param.graphics_type, 1);
    layer.Draw();
    std::vector<const mgral_recorded_call*> barbs = rec->named("drawWind");
    // Skip 1: every point, the last row and the last column too.
    ASSERT_EQ(barbs.size(), 4u * 3u);
    // The twelve barbs include the calm point at column 0, row 1, where u and v are both 0: the
    // default threshold lets a speed of 0 through.
    int i = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c, ++i) {
            double speed, dir;
            uv2magdir(speed, dir, c, r - 1.0);
            float lon = 100.0f + c, lat = 30.0f + r, x = 0, y = 0;
            ASSERT_EQ(project_world2image(hMP, x, y, 1, lon, lat), 0);
            const std::vector<double>& a = barbs[i]->args;
            EXPECT_NEAR(a[0], speed, 1e-5) << c << "," << r;
            // The angle is the wind's direction plus a correction that depends on the place on the
            // map.
            EXPECT_NEAR(a[1], dir + mGraphicComponent::compute_wind_delta(lon, lat), 1e-3);
            EXPECT_NEAR(a[2], x, 1e-3);
            EXPECT_NEAR(a[3], y, 1e-3);
            EXPECT_FLOAT_EQ(a[4], 0.2f);
        }
    // A westerly (u > 0, v = 0) comes from 270 degrees.
    EXPECT_NEAR(barbs[5]->args[1] - mGraphicComponent::compute_wind_delta(101, 31), 270, 1e-3);

    // Arrows sample the same points; skip 2 keeps columns 0 and 2 of rows 0 and 2.
    rec->clear();
    layer.param.graphics_type = 2;
    layer.param.skip = 2;
    layer.Draw();
    EXPECT_EQ(rec->count("drawWind"), 0);
    // An arrow may arrive as either primitive, so the sum is checked.
    EXPECT_GT(rec->count("drawGeometricObject") + rec->count("drawGeometricShape"), 0);
}

// Each case fills a 2 x 2 grid with one wind and expects four barbs or none. The threshold is
// inclusive: 3, 4 has speed 5 and is drawn, while 3, 3.9 has about 4.92 and is not. A missing
// value in either component drops the point.
TEST_F(StreamLayer, ThresholdMissingValuesStyleAndColour) {
    struct Case {
        double u, v;
        bool drawn;
    } cases[] = {
        {3, 4, true},
        {3, 3.9, false},
        {micaps_data11::undef, 1, false},
        {1, micaps_data11::undef, false},
    };
    for (const Case& c : cases) {
        mGraphicLayerStream layer(
            "w", winds(
                     2, 2, [&](int, int) { return c.u; }, [&](int, int) { return c.v; }));
        layer.param.velocity_threshold = 5;
        layer.param.line_style = 0xf0f0;
        layer.param.line_width = 3;
        rec->clear();
        layer.Draw();
        EXPECT_EQ(rec->count("drawWind"), c.drawn ? 4 : 0) << c.u << "," << c.v;
        const mgral_recorded_call* style = rec->last("setLineStyle");
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->args[0], 0);  // reset at the end of the pass
        // One call sets the style and one resets it, also in the cases that draw no barb, so the
        // dash pattern does not reach what is drawn next.
        EXPECT_EQ(rec->count("setLineStyle"), 2);
    }
    // Colour index 0 has no colour of its own: white, or black on a dark theme.
    mGraphicLayerStream layer("w",
                              winds(
                                  2, 2, [](int, int) { return 1; }, [](int, int) { return 1; }));
    layer.param.color_index = 0;
    // The white and black expected here rest on this table entry being 0.
    ASSERT_EQ(MCOLOR_ISOLINE[0], 0u);
    EXPECT_EQ(layer.drawing_color(), 0xffffffffu);
    mGraphicComponent::theme = static_cast<tagGraphicsTheme>(1);
    EXPECT_EQ(layer.drawing_color(), 0xff000000u);
    layer.param.color_index = -1;
    layer.param.color = 0xff123456u;
    EXPECT_EQ(layer.drawing_color(), 0xff123456u);
    EXPECT_EQ(layer.color(), 0xff123456u);
    layer.param.graphics_type = 3;
    // For particles color() gives 0, although param still holds a colour.
    EXPECT_EQ(layer.color(), 0u);
    EXPECT_TRUE(layer.do_particles_rendering());
}

// Thinned samples still reach the grid's last row and column (a regional grid keeps its
// northern and eastern edge); a global grid's repeated column is drawn once.
TEST_F(StreamLayer, SamplesReachTheLastRowAndColumn) {
    // In the cases that are not periodic, the last index is added when it lies at least half a
    // skip past the last regular sample. With 12 points and skip 3 the gap from 9 to 11 is 2, so
    // 11 joins; with 5 points and skip 9 the gap of 4 is too short and 0 stands alone.
    struct Case {
        int n, skip;
        bool periodic;
        std::vector<int> at;
    } cases[] = {
        {10, 3, false, {0, 3, 6, 9}},
        {12, 3, false, {0, 3, 6, 9, 11}},
        {11, 4, false, {0, 4, 8, 10}},
        {10, 4, false, {0, 4, 8}},  // the last sample stands for the edge one step away
        {5, 1, false, {0, 1, 2, 3, 4}},
        {5, 9, false, {0}},
        {1, 3, false, {0}},
        {144, 48, true, {0, 48, 96}},  // 143 would sit beside 0
        {6, 1, true, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mGraphicLayerStream::sample_indices(c.n, c.skip, c.periodic), c.at)
            << c.n << " " << c.skip << " " << c.periodic;
}

// d is a squared distance and m the spacing wanted between samples: d = 100 is a distance of 10,
// and 60 / 10 gives 6. The quotient is cut, so 3599 gives 1 and not 2. The result stays at 1 for
// 40000, and a distance of 0 gives the same 60 as a distance of 1.
TEST_F(StreamLayer, SkipFollowsTheDistanceOfOneGridStep) {
    struct Case {
        int d, m, skip;
    } cases[] = {
        {0, 60, 60},   {1, 60, 60},    {100, 60, 6},   {900, 60, 2},    {3599, 60, 1},
        {3600, 60, 1}, {40000, 60, 1}, {2500, 100, 2}, {10000, 100, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mGraphicLayerStream::skip_for_distance(c.d, c.m), c.skip) << c.d << " " << c.m;

    // With thinning on, the skip is recomputed from the view whenever the scale changes.
    mGraphicComponent::apply_dynamic_content = true;
    mGraphicLayerStream layer("w",
                              winds(
                                  30, 20, [](int, int) { return 5; }, [](int, int) { return 0; }));
    // A marker that the skip computed from the view has to replace.
    layer.param.skip = 17;
    layer.Draw();
    EXPECT_NE(layer.param.skip, 17);
    EXPECT_GE(layer.param.skip, 1);
    EXPECT_EQ(layer.prev_title, "test winds");
}

TEST_F(StreamLayer, EachLayerKeepsItsOwnThinningScale) {
    // Two layers of one sample: a zoom makes both recompute, a redraw neither.
    mGraphicComponent::apply_dynamic_content = true;
    auto w = [] {
        return winds(
            30, 20, [](int, int) { return 5; }, [](int, int) { return 0; });
    };
    mGraphicLayerStream a("a", w()), b("b", w());
    const float saved = mGraphicComponent::scale;
    // In the first pass the layers have not been drawn yet, in the second the scale has changed.
    // Both times the first Draw must replace the marker 999 and the second must leave it alone. If
    // the layers shared one remembered scale, drawing a would hide the change from b.
    for (float zoom : {1.0f, 4.0f}) {
        mGraphicComponent::scale = saved * zoom;
        a.param.skip = b.param.skip = 999;
        a.Draw();
        b.Draw();
        EXPECT_NE(a.param.skip, 999) << zoom;
        EXPECT_NE(b.param.skip, 999)
            << zoom << ": the other layer's recomputation is not this one's";
        const int kept = b.param.skip;
        a.param.skip = b.param.skip = 999;
        a.Draw();
        b.Draw();
        EXPECT_EQ(a.param.skip, 999) << "the same scale recomputes nothing";
        EXPECT_EQ(b.param.skip, 999);
        b.param.skip = kept;
    }
    // A projection change recomputes at the same scale.
    b.param.skip = 999;
    // The scale is still that of the last drawing, so the projection change alone makes b compute
    // its skip again.
    b.OnProjChange();
    b.Draw();
    EXPECT_NE(b.param.skip, 999);
    // The scale is static and would otherwise carry over to code that runs later.
    mGraphicComponent::scale = saved;
}

TEST_F(StreamLayer, StreamlinesAreTracedRecordedAndReplayed) {
    // A steady south-westerly over 20 x 15 points.
    mGraphicLayerStream layer("w",
                              winds(
                                  20, 15, [](int, int) { return 8; }, [](int, int) { return 6; }));
    layer.param.graphics_type = 0;
    // Stores the density in param, traces the lines and records them into a batch list, which Draw
    // later replays.
    EXPECT_TRUE(layer.ComputeStreamline(2));
    EXPECT_EQ(layer.param.density, 2);
    ASSERT_GT(layer.streamlines.lines.size(), 0u);
    ASSERT_NE(layer.streamline_list, 0u);
    std::vector<const mgral_recorded_call*> recorded = rec->recordedInto(layer.streamline_list);
    int strips = 0;
    // Primitive 3 is counted as a line strip. There may be more strips than traced lines, but not
    // fewer.
    for (const mgral_recorded_call* c : recorded)
        if (c->name == "drawGeometricObject" && c->args[0] == 3) ++strips;
    EXPECT_GE(strips, static_cast<int>(layer.streamlines.lines.size()));
    // Every recorded point lies on the projected grid's area.
    float x0, y0, x1, y1;
    // Opposite corners of the grid: 100 + 20 - 1 = 119 E and 30 + 15 - 1 = 44 N. Taking min and
    // max below avoids assuming which corner has the smaller x, and 15 units of slack are allowed
    // on either side.
    project_world2image(hMP, x0, y0, 1, 100, 30);
    project_world2image(hMP, x1, y1, 1, 119, 44);
    for (const mgral_recorded_call* c : recorded)
        for (const tag_mpoint& p : c->points) {
            EXPECT_GE(p.x, std::min(x0, x1) - 15);
            EXPECT_LE(p.x, std::max(x0, x1) + 15);
        }
    rec->clear();
    layer.Draw();  // thinning off: no re-trace, the list is replayed
    const mgral_recorded_call* run = rec->last("executeBatchList");
    ASSERT_NE(run, nullptr);
    // The first argument is the list's id, so this shows that the list recorded by the trace is
    // the one replayed.
    EXPECT_EQ(run->args[0], layer.streamline_list);
    unsigned int old_list = layer.streamline_list;
    layer.OnProjChange();
    // The new list may be given the freed id again, so an old id that is still live counts as a
    // leak only when it is not the current one.
    EXPECT_FALSE(rec->isLiveList(old_list) && old_list != layer.streamline_list);
    EXPECT_TRUE(rec->isLiveList(layer.streamline_list));
}

TEST_F(StreamLayer, TracerDensityIsClampedAndEmptyGridsFail) {
    mGraphicLayerStream layer("w",
                              winds(
                                  5, 5, [](int, int) { return 1; }, [](int, int) { return 1; }));
    layer.param.density = 100000;
    EXPECT_EQ(layer.tracer_density(), 10);
    layer.param.density = 0;
    EXPECT_EQ(layer.tracer_density(), 1);
    float w = mGraphicComponent::computeWorldDistance(180, 0, 20);
    ASSERT_GT(w, 0);
    layer.param.density = 2;
    // The density is divided by w, rounded to the nearest whole number by the added 0.5, and held
    // to 1 through 10. With w = 0.5 this would give 2 / 0.5 = 4.
    int want = static_cast<int>(2 * 1.0 / w + 0.5);
    EXPECT_EQ(layer.tracer_density(), std::max(1, std::min(10, want)));

    // A grid without points must make the trace report failure: false, a message, and a list id of
    // 0, which stands for no list.
    micaps_data11 none;
    none.nx = none.ny = 0;
    mGraphicLayerStream empty("e", none);
    // Capturing lasts until GetCapturedStderr is called, which also hands back the text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(empty.ComputeStreamline(2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "streamline analysis fails.\n");
    EXPECT_EQ(empty.streamline_list, 0u);
    empty.Draw();  // nothing to draw, no crash
}

TEST_F(StreamLayer, RetraceOnlyWhenTheViewLeavesTheTracedRange) {
    // West, east, south and north bounds, then the centre. The spans are 40 and 30 degrees, so a
    // start at 111 is a shift of 11 / 40 = 0.275 and a start at 28 one of 8 / 30 = 0.267, both
    // over a quarter.
    const float traced[6] = {100, 140, 20, 50, 120, 35};
    struct Case {
        float lon0, lon1, lat0, lat1;
        bool moved;
    } cases[] = {
        {100, 140, 20, 50, false}, {105, 145, 22, 52, false},  // an eighth of a span
        {111, 151, 20, 50, true},                              // more than a quarter east
        {100, 140, 28, 58, true},                              // more than a quarter north
        {95, 145, 17, 53, false},                              // span 1.25 and 1.2 times at most
        {90, 150, 20, 50, true},                               // span 1.5 times
        {110, 130, 25, 45, true},                              // half the span
    };
    for (const Case& c : cases) {
        // The centre is left at 0, 0, far from the traced 120, 35, and some cases still count as
        // unmoved, so a different centre alone does not cause a new trace.
        float v[6] = {c.lon0, c.lon1, c.lat0, c.lat1, 0, 0};
        EXPECT_EQ(mGraphicLayerStream::range_moved(traced, v), c.moved) << c.lon0 << " " << c.lat0;
    }
}

TEST_F(StreamLayer, IsotachsWithLevelsFromTheFieldAndUnknownKinds) {
    // Speed = |u| from 0.7 to 9.5 m/s along the rows.
    mGraphicLayerStream layer(
        "w", winds(
                 9, 6, [](int c, int) { return 0.7 + 1.1 * c; }, [](int, int) { return 0; }));
    obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    isoline_analysis_param ia;
    ia.level_step = 2;
    // The caller gives the step; the layer derives the first and last level from the speeds and
    // keeps them in its own entry for kind 8.
    ASSERT_TRUE(layer.ComputeIsoline(8, oa, ia));
    ASSERT_EQ(layer.contour_count, 1);
    isoline_analysis_param* used = layer.get_ia_param(8);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->level_begin, 2);  // floor((0.7 + 2) / 2) * 2
    EXPECT_EQ(used->level_end, 8);    // floor(9.5 / 2) * 2
    // The grid's last column: 100 + 9 - 1.
    EXPECT_EQ(used->lon_end, 108);
    // Kind 5 is refused and leaves no entry behind, so the count stays at 1.
    EXPECT_FALSE(layer.ComputeIsoline(5, oa, ia));
    EXPECT_EQ(layer.contour_count, 1);
    // Not drawn until the selector asks for kind 8.
    rec->clear();
    layer.Draw();
    // The barbs without contours give the baseline. Contours may come as direct strips or as a
    // replayed list, hence the sum that is compared with it.
    int strips_off = rec->count("drawGeometricObject");
    layer.param.contour_selector = 0x10;
    rec->clear();
    layer.Draw();
    EXPECT_GT(rec->count("drawGeometricObject") + rec->count("executeBatchList"), strips_off);
    // Recomputing all entries keeps one entry.
    EXPECT_TRUE(layer.ComputeIsoline(-1, oa, *used));
    EXPECT_EQ(layer.contour_count, 1);
    // Divergence and vorticity of a solid rotation: vorticity only.
    mGraphicLayerStream spin(
        "s", winds(
                 9, 9, [](int, int r) { return -(r - 4.0); }, [](int c, int) { return c - 4.0; }));
    // Per grid step du/dx and dv/dy are 0, while dv/dx - du/dy = 1 - (-1) = 2. The rotation is
    // therefore positive over the grid, and a last level above 0 is expected for kind 17.
    isoline_analysis_param ib;
    ib.level_step = 1;
    EXPECT_TRUE(spin.ComputeIsoline(17, oa, ib));
    EXPECT_GT(spin.get_ia_param(17)->level_end, 0);
}

// Replacing a layer in the list hands the old one's settings to the new one and deletes the old.
// The second layer is built while the first is still alive, so the carried colour has to change
// owner rather than be picked again.
TEST_F(StreamLayer, SettingsTravelToTheReplacingLayerAndTheColourStaysOwned) {
    graphicsLayerManager list;
    mGraphicLayerStream* first = new mGraphicLayerStream(
        "a", winds(
                 6, 6, [](int c, int) { return c; }, [](int, int) { return 3; }));
    obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    isoline_analysis_param ia;
    ia.level_step = 1;
    first->param.graphics_type = 2;
    first->param.skip = 3;
    first->param.velocity_threshold = 2.5;
    first->param.contour_selector = 0x10;
    // Kept in a local, because first no longer exists when the colour is compared.
    int colour = first->param.color_index;
    list.add_graphic_layer(11, first);
    mGraphicLayerStream* second = new mGraphicLayerStream(
        "b", winds(
                 6, 6, [](int c, int) { return c; }, [](int, int) { return 3; }));
    ASSERT_TRUE(first->ComputeIsoline(8, oa, ia));
    list.replace_graphic_layer(second);  // deletes first
    EXPECT_EQ(second->param.graphics_type, 2);
    EXPECT_EQ(second->param.skip, 3);
    EXPECT_EQ(second->param.velocity_threshold, 2.5);
    EXPECT_EQ(second->param.color_index, colour);
    // The mask has one bit per colour index. Deleting first must not clear the bit of the colour
    // that second has taken over.
    EXPECT_NE(mGraphicLayerContour::_contour_color_in_use & (1u << colour), 0u)
        << "the carried colour is still owned";
    EXPECT_NE(second->get_contour(8), nullptr) << "the isotachs were carried by the selector";
}

// The streamlines' colour picked in the dialog gives the layer's automatic colour back.
TEST_F(StreamLayer, APickedColourGivesTheAutomaticOneBack) {
    mGraphicLayerStream layer("w",
                              winds(
                                  6, 6, [](int c, int) { return c; }, [](int, int) { return 1; }));
    const int own = layer.param.color_index;
    ASSERT_GE(own, 0);
    tagGraphicLayerStreamParam p = layer.param;
    p.color_index = 3;  // another automatic colour, free: taken in place of its own
    // Taking index 3 sets its bit and clears the bit of the former index. The whole mask is
    // compared with 1 << 3 = 8, so a bit left behind would fail the check.
    layer.set_param(p);
    EXPECT_EQ(layer.param.color_index, 3);
    EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 1u << 3);
    // Index -1 stands for a freely chosen colour, which owns no bit, so the mask drops to 0. The
    // colour value is kept as given, its zero alpha included.
    p.color_index = -1;
    p.color = 0x00ff00ffu;
    p.line_width = 2;
    layer.set_param(p);
    EXPECT_EQ(layer.param.color_index, -1);
    EXPECT_EQ(layer.param.color, 0x00ff00ffu);
    EXPECT_EQ(layer.param.line_width, 2);
    EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 0u);
}

TEST_F(StreamLayer, SessionBlockRoundTrips) {
    mGraphicLayerStream layer("w",
                              winds(
                                  6, 6, [](int c, int) { return c; }, [](int, int) { return 1; }));
    obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    isoline_analysis_param ia;
    ia.level_step = 1;
    ASSERT_TRUE(layer.ComputeIsoline(8, oa, ia));
    // In order: color_index, color, line_width, line_style, graphics_type, density, skip,
    // velocity_threshold, contour_selector, show_colorbar. The session line has the same order, so
    // moving a field here affects both.
    layer.param = {-1, 0xff102030u, 2, 0xff00, 0, 4, 3, 1.5, 0x30, false};
    std::stringstream s;
    layer.write_session_blocks(s, 11);
    mGraphicLayerStream back("w",
                             winds(
                                 6, 6, [](int, int) { return 0; }, [](int, int) { return 0; }));
    // The contours stand before the stream settings in the text, so they have to be read first.
    ASSERT_TRUE(back.read_contour_block(s));
    tagGraphicLayerStreamParam p;
    // Preset to true, so the false checked below must have been read from the text.
    p.show_colorbar = true;
    ASSERT_TRUE(static_cast<bool>(s >> p));
    EXPECT_EQ(back.contours.size(), 1u);
    EXPECT_EQ(back.contours[0].contour_kind, 8);
    EXPECT_EQ(p.color_index, -1);
    EXPECT_EQ(p.color, 0xff102030u);
    EXPECT_EQ(p.line_width, 2);
    EXPECT_EQ(p.line_style, 0xff00);
    EXPECT_EQ(p.graphics_type, 0);
    EXPECT_EQ(p.density, 4);
    EXPECT_EQ(p.skip, 3);
    EXPECT_EQ(p.velocity_threshold, 1.5);
    EXPECT_EQ(p.contour_selector, 0x30u);
    EXPECT_FALSE(p.show_colorbar);
    // Only a 1 turns the colour bar on.
    std::istringstream two("1 2 3 4 5 6 7 8.5 9 2\n");
    // Ten numbers in field order: 8.5 is the eighth, the velocity threshold, and the last is the
    // colour bar flag.
    two >> p;
    EXPECT_FALSE(p.show_colorbar);
    std::istringstream one("1 2 3 4 5 6 7 8.5 9 1\n");
    one >> p;
    EXPECT_TRUE(p.show_colorbar);
    EXPECT_EQ(p.velocity_threshold, 8.5);
    std::ostringstream other;
    // The text searched for is graphics_type, density, skip and threshold, as they are written for
    // type 11.
    layer.write_session_blocks(other, 4);
    EXPECT_EQ(other.str().find("0 4 3 1.5"), std::string::npos) << "no stream line under type 4";
}

TEST_F(StreamLayer, RealSampleReadsIntoALayer) {
    micaps_data11 w;
    std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041720.048";
    ASSERT_EQ(read_datatype11(path.c_str(), w), 0);
    mGraphicLayerStream layer(path.c_str(), w);
    EXPECT_EQ(layer.filename(), path);
    EXPECT_EQ(layer.wind.nx, 141);
    // Draw keeps this value because the fixture has thinning turned off.
    layer.param.skip = 10;
    layer.Draw();
    // 0, 10 ... 140 of the columns, 0, 10 ... 120 of the rows: the grid's edges at 125E and 15N
    // are drawn (the last row and column used to be left out).
    EXPECT_EQ(rec->count("drawWind"), 15 * 13);
    EXPECT_TRUE(layer.ComputeStreamline(2));
    EXPECT_GT(layer.streamlines.lines.size(), 5u);
}

}  // namespace

namespace {

// A global 2.5-degree grid of steady easterlies with a slight northward part.
micaps_data11 global_winds() {
    micaps_data11 w = winds(
        144, 73, [](int, int) { return -6; }, [](int, int) { return 1; });
    // winds() fills the header for 1-degree steps from 100 E, 30 N, so it is rewritten here. 144
    // columns of 2.5 degrees end at 357.5, one step short of column 0 again, and 73 rows reach
    // from pole to pole.
    w.lon_start = 0;
    w.lon_step = 2.5;
    w.lon_end = 357.5;
    w.lat_start = -90;
    w.lat_step = 2.5;
    w.lat_end = 90;
    return w;
}

class StreamRange : public StreamLayer {};

// Sets the range by hand instead of through a Draw. Points come out in degrees, and a range across
// the grid's end counts on past 360: 340 to 20 is traced as 340 to 380, and so is -20 to 20. One
// cell of 2.5 degrees is tolerated at the bounds.
TEST_F(StreamRange, OnlyTheTracedRangeIsTracedAcrossTheGridsEnd) {
    mGraphicComponent::apply_dynamic_content = true;
    struct Case {
        float lon0, lon1, want0, want1;
    } cases[] = {
        {100, 140, 100, 140},
        {340, 20, 340, 380},  // the range wraps the grid's end
        {-20, 20, 340, 380},  // western bound below the grid's start
    };
    for (const Case& c : cases) {
        mGraphicLayerStream layer("g", global_winds());
        float range[6] = {c.lon0, c.lon1, -30, 30, 0, 0};
        // Six floats in the layout range_moved takes: west, east, south, north and centre, the
        // centre left at 0 here.
        std::memcpy(layer.streamline_range, range, sizeof range);
        ASSERT_TRUE(layer.compute_streamline()) << c.lon0;
        ASSERT_GT(layer.streamlines.lines.size(), 0u) << c.lon0;
        // The bounds start reversed, so that the first point sets them.
        double lo = 1e9, hi = -1e9, south = 1e9, north = -1e9;
        for (const tagSTREAMLINE& l : layer.streamlines.lines)
            for (const tagSTREAMLINE_POINT& p : l.points) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
                south = std::min(south, p.y);
                north = std::max(north, p.y);
            }
        // The tracer's last step may overshoot the last column by less than a cell.
        EXPECT_GE(lo, c.want0 - 2.5) << c.lon0;
        EXPECT_LE(hi, c.want1 + 2.5) << c.lon0;
        // At least 30 of the 40 degrees must be covered. A trace from 340 that stopped at the last
        // column, 357.5, would cover 17.5 and fail.
        EXPECT_GT(hi - lo, 0.75 * (c.want1 - c.want0)) << c.lon0 << ": the whole range is traced";
        EXPECT_GE(south, -32.5);
        EXPECT_LE(north, 32.5);
    }
    // A range beside a regional grid has no column to trace.
    mGraphicLayerStream regional(
        "r", winds(
                 10, 10, [](int, int) { return 1; }, [](int, int) { return 1; }));
    // The grid covers 100 to 109 E and 30 to 39 N. The latitudes overlap this range but the
    // longitudes do not, so it is the columns that make the trace fail.
    float away[6] = {10, 20, 30, 40, 15, 35};
    std::memcpy(regional.streamline_range, away, sizeof away);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(regional.compute_streamline());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "streamline analysis fails.\n");
}

}  // namespace

namespace {

// The wind 3, 4 has speed 5 at all four points. drawWind3 carries the speed first, the position as
// arguments 2 to 4 and the size as argument 8; the first call belongs to the point at 100 E, 30 N.
TEST_F(StreamLayer, BarbsInTheBoxAndOnTheGlobe) {
    mGraphicLayerStream layer("w",
                              winds(
                                  2, 2, [](int, int) { return 3; }, [](int, int) { return 4; }));
    struct Case {
        GRAPHICS_DIMENSION view;
        float size;
    } cases[] = {
        {GRAPHICS_3D_CUBE, 0.2f},
        {GRAPHICS_3D_SPHERE, 0.12f},
    };
    for (const Case& c : cases) {
        mGraphicComponent::dimension = c.view;
        // The new dimension has to be set before this call, which lets the layer switch its map
        // converter to the matching view.
        layer.OnDimensionChanged();
        rec->clear();
        layer.Draw();
        std::vector<const mgral_recorded_call*> barbs = rec->named("drawWind3");
        ASSERT_EQ(barbs.size(), 4u) << c.view;
        float x = 0, y = 0, z = 0;
        if (c.view == GRAPHICS_3D_CUBE) {
            EXPECT_EQ(layer.map_converter.view, 1);
            ASSERT_EQ(project_world2image(hMP3d, x, y, 1, 100, 30), 0);
            // The box's y axis runs opposite to the projection's, and z keeps its 0 there.
            y = -y;
        } else {
            geographic2cardisian(mGraphicComponent::sphere_radius, 100, 30, &x, &y, &z);
        }
        const std::vector<double>& a = barbs[0]->args;
        EXPECT_NEAR(a[0], 5, 1e-5);
        // The positions are floats, whose error grows with their size, so the tolerance does too:
        // at 1000 it is 0.01 + 0.0001.
        EXPECT_NEAR(a[2], x, std::fabs(x) * 1e-5 + 1e-4) << c.view;
        EXPECT_NEAR(a[3], y, std::fabs(y) * 1e-5 + 1e-4) << c.view;
        EXPECT_NEAR(a[4], z, std::fabs(z) * 1e-5 + 1e-4) << c.view;
        EXPECT_FLOAT_EQ(a[8], c.size);
    }
}

}  // namespace
