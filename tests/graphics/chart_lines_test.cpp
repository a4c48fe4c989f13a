// Chart lines on the recording toolkit over an equidistant cylindrical map
// with a known pixel scale: 10 pixels per degree along the equator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mLineView.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// Checks what mGraphicLinestrip and mLineView produce by drawing into a recorder and measuring the
// recorded points. The fixture sets up a map on which one degree of longitude at the equator is 10
// pixels, so expected sizes can be written as plain pixels, and afterwards resets static state
// shared with the drawing code. A typical test builds a line with along_equator, calls Draw, turns
// the recorded calls into coloured primitives with drawn, and compares distances from origin with
// pixel counts. Calls pile up in the recorder, so a test clears it before a further Draw that it
// wants to measure alone.
const float kPixelsPerDegree = 10.0f;

// One drawn primitive with the colour current when it was drawn.
struct Drawn {
    // First argument of drawGeometricObject. The tests expect 3 for lines and open semicircles, 4
    // for triangles and arrow heads, 5 for the band, 1 for rungs and 9 for the fronts' semicircles
    // and areas.
    int kind;
    unsigned int colour;  // 0xRRGGBB
    std::vector<tag_mpoint> points;
};

// Scale, dimension, offsets and the projection handles are global, so a test may change scale or
// dimension halfway and leave it to TearDown to put them back before the next test starts.
class ChartLines : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        // 111.3195 km per degree on the WGS84 equator.
        hMP = GetMP(5, 400, 300, 0, 0, kPixelsPerDegree / 111.31949f);
        // The 3D map has a thousandth of the flat map's scale, 0.01 units per degree: a line of
        // 100 degrees is 1 unit long.
        hMP3d = GetMP(5, 0, 0, 0, 0, 0.001f * kPixelsPerDegree / 111.31949f);
        ASSERT_GE(hMP, 0);
        ASSERT_GE(hMP3d, 0);
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mgral::setDimension(GRAPHICS_2D_PLANE);
        mgral::setupProjectionViewport(800, 600);
        mgral::setupModelView(0, 0, 1, 1);
        mGraphicComponent::scale = 1;
        // Drops whatever the set-up calls above left in the recorder, so a test that draws at once
        // counts its own calls alone.
        rec->clear();
    }
    void TearDown() override {
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        // A handle below zero counts as invalid, as the checks in SetUp show, so -1 keeps a
        // released handle from passing for a usable one.
        hMP = hMP3d = -1;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 1;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
        std::fill(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, 0.0f);
    }

    // A straight line along the equator from 0 E, `pixels` long, in `steps` segments.
    static std::unique_ptr<mGraphicLinestrip> along_equator(int code, float pixels, int steps = 3,
                                                            bool reversed = false) {
        std::vector<float> lon, lat;
        for (int i = 0; i <= steps; ++i) {
            // Runs from 0 to 1, or from 1 to 0 when reversed, which keeps the same vertices but
            // turns the direction of travel to the west. With 200 pixels and 3 steps the
            // longitudes are 0, 6.67, 13.33 and 20.
            float f = reversed ? float(steps - i) / steps : float(i) / steps;
            lon.push_back(f * pixels / kPixelsPerDegree);
            lat.push_back(0);
        }
        return std::make_unique<mGraphicLinestrip>(code, steps + 1, lon.data(), lat.data());
    }
    // Image x of 0 E and image y of the equator.
    static tag_mpoint origin() {
        tag_mpoint p = {0, 0, 0};
        // Fills p.x and p.y through references. The result is in image pixels before any view
        // offset or zoom, which is the space the flat-map tests compare in, since SetUp uses
        // offset 0 and scale 1.
        project_world2image(hMP, p.x, p.y, 1, 0, 0);
        return p;
    }
    // Replays the recorded calls in order and remembers the latest colour, so that each primitive
    // gets the one in force when it was drawn. Shapes drawn with drawGeometricShape are not
    // included; tests read those from the recorder directly.
    std::vector<Drawn> drawn() const {
        std::vector<Drawn> out;
        // Black until the first colour call since the last clear, because a colour set before the
        // clear is no longer in the list.
        unsigned int colour = 0;
        for (const auto& c : rec->calls) {
            // Colour channels arrive as fractions from 0 to 1 and are rounded, not cut, to bytes:
            // 1, 0.5, 0 becomes 0xff8000. Alpha is not part of the value, so expected colours must
            // be masked to 24 bits.
            if (c.name == "foregroundColor3f")
                colour = (unsigned(std::lround(c.args[0] * 255)) << 16) |
                         (unsigned(std::lround(c.args[1] * 255)) << 8) |
                         unsigned(std::lround(c.args[2] * 255));
            if (c.name == "drawGeometricObject") out.push_back({int(c.args[0]), colour, c.points});
        }
        return out;
    }
    static std::vector<Drawn> of_kind(const std::vector<Drawn>& all, int kind) {
        std::vector<Drawn> out;
        for (const Drawn& d : all)
            if (d.kind == kind) out.push_back(d);
        return out;
    }
    mgral_recording* rec = nullptr;
};

// Distance in x and y only; depth is left out, so 3D points have to be projected to the screen
// first.
double dist(const tag_mpoint& a, const tag_mpoint& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// 'L' above the equator (north, smaller image y), 'R' below it.
char side_of(const Drawn& d, float line_y) {
    // The apex of a triangle, the middle of a semicircle's arc.
    const tag_mpoint& p = d.kind == 4 ? d.points[2] : d.points[11];
    // A semicircle has 21 points: the two chord ends, then 19 arc points at indices 2 to 20, whose
    // middle is 11. A symbol whose tip stays within one pixel of the line gives '?', which matches
    // neither side and fails the comparison.
    return p.y < line_y - 1 ? 'L' : p.y > line_y + 1 ? 'R' : '?';
}

// The table holds the expected layout. A pair covers 60 pixels and successive pairs start 180
// apart, as 10, 190 and 370 on a line of 500. A line of exactly 60 still takes one pair at its
// start, while 59 takes none and only the line itself is drawn.
TEST_F(ChartLines, FrontPairsAreCentredAlongTheLine) {
    struct Case {
        float pixels;
        std::vector<float> starts;  // distance of each pair's start from the line's start
    } cases[] = {{200, {40}}, {500, {10, 190, 370}}, {60, {0}}, {59, {}}, {20, {}}};
    const float x0 = origin().x;
    for (const Case& c : cases) {
        rec->clear();
        along_equator(142, c.pixels)->Draw();
        auto all = drawn();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all[0].kind, 3) << "the line first";
        auto circles = of_kind(all, 9);
        // A pair is two primitives, so pair i sits at indices 2i and 2i + 1. The check must stop
        // the test here, as the loop below indexes by the expected count.
        ASSERT_EQ(circles.size(), 2 * c.starts.size()) << c.pixels;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            // semicircle(p1, p0) then semicircle(p2, p1): chords 30 pixels each.
            const Drawn& first = circles[2 * i];
            const Drawn& second = circles[2 * i + 1];
            // The chord ends are stored far end first: points[1] is where the pair starts and
            // points[0] is 30 pixels further on. For the line of 200 pixels these lie at 40 and
            // 70, and the second semicircle ends at 100.
            EXPECT_NEAR(first.points[1].x - x0, c.starts[i], 0.01) << c.pixels;
            EXPECT_NEAR(first.points[0].x - x0, c.starts[i] + 30, 0.01) << c.pixels;
            EXPECT_NEAR(second.points[0].x - x0, c.starts[i] + 60, 0.01) << c.pixels;
        }
    }
}

// Codes in one row share the same symbols. Each is drawn plain and highlighted to show that
// highlighting recolours the line but leaves the symbols in their own colours.
TEST_F(ChartLines, FrontKindsDrawTheirSymbolsInOrderSidesAndColours) {
    const unsigned red = 0xff0000, blue = 0x0000ff, yellow = 0xffff00;
    struct Case {
        std::vector<int> codes;
        int kind1;
        unsigned colour1;
        char side1;
        int kind2;
        unsigned colour2;
        char side2;
    } cases[] = {
        {{142, 207}, 9, red, 'L', 9, red, 'L'},  {{145, 220}, 4, blue, 'L', 4, blue, 'L'},
        {{143, 219}, 4, blue, 'L', 9, red, 'L'}, {{144, 208}, 9, red, 'L', 4, blue, 'R'},
        {{210}, 9, yellow, 'L', 9, yellow, 'L'}, {{222}, 4, yellow, 'L', 4, yellow, 'L'},
    };
    const float y0 = origin().y;
    for (const Case& c : cases) {
        for (int code : c.codes) {
            for (bool highlighted : {false, true}) {
                auto front = along_equator(code, 200);
                front->set_highlight_status(highlighted);
                mGraphicComponent::highlight_color = 0xff00ff80;
                rec->clear();
                front->Draw();
                auto all = drawn();
                // A line of 200 pixels has room for one pair, so the list is the line, the first
                // symbol and the second symbol, in that order.
                ASSERT_EQ(all.size(), 3u) << code;
                // The mask drops the alpha byte, which drawn does not record: the highlight colour
                // 0xff00ff80 is compared as 0x00ff80.
                unsigned line = (highlighted ? 0xff00ff80 : front->colour) & 0xffffff;
                EXPECT_EQ(all[0].colour, line) << code;
                EXPECT_EQ(all[1].kind, c.kind1) << code;
                EXPECT_EQ(all[1].colour, c.colour1) << code;
                EXPECT_EQ(side_of(all[1], y0), c.side1) << code;
                EXPECT_EQ(all[2].kind, c.kind2) << code;
                EXPECT_EQ(all[2].colour, c.colour2) << code;
                EXPECT_EQ(side_of(all[2], y0), c.side2) << code;
            }
        }
    }
}

// Symbols stand to the left of the direction of travel, not to the north. Running west, left is
// south, so side_of reports 'R'; code 144, with one symbol on each side, has both swapped.
TEST_F(ChartLines, ReversedVerticesPutTheSymbolsOnTheOtherSide) {
    const float y0 = origin().y;
    for (int code : {142, 145, 144}) {
        rec->clear();
        along_equator(code, 200, 3, true)->Draw();
        auto all = drawn();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(side_of(all[1], y0), 'R') << code;
        EXPECT_EQ(side_of(all[2], y0), code == 144 ? 'L' : 'R') << code;
    }
}

// The semicircles of code 239 follow each other without gaps, 30 pixels apiece. On 95 pixels three
// fit, ending at 90, and a fourth would need 120. Code 244 draws triangles 45 pixels apart and no
// line, so its first primitive is already a symbol.
TEST_F(ChartLines, DryLineChordsOnTheLineAndTroughWithoutLine) {
    const tag_mpoint o = origin();
    along_equator(239, 95)->Draw();
    auto all = drawn();
    ASSERT_EQ(all.size(), 4u);  // the line and three open semicircles at 0, 30, 60
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].kind, 3);
        ASSERT_EQ(all[i].points.size(), 21u);
        EXPECT_NEAR(all[i].points[0].y, o.y, 1e-3);
        EXPECT_NEAR(all[i].points[1].y, o.y, 1e-3);
        EXPECT_NEAR(all[i].points[1].x - o.x, 30.0 * (i - 1), 0.01);
        EXPECT_EQ(side_of(all[i], o.y), 'L');
    }
    rec->clear();
    along_equator(244, 95)->Draw();  // triangles at 0 and 45
    all = drawn();
    ASSERT_EQ(all.size(), 2u);
    for (const Drawn& d : all) {
        EXPECT_EQ(d.kind, 4);
        EXPECT_EQ(side_of(d, o.y), 'L');
    }
    EXPECT_NEAR(all[1].points[0].x - o.x, 45, 0.01);
}

// The return value is the index of the segment holding the point, or the last vertex's index when
// the distance runs past the end. At 125 pixels the first 100 are used up and 25 of the next 50
// remain, so latitude is halfway from 0 to 5.
TEST_F(ChartLines, FindPointEndsAndInterpolation) {
    float lon[3] = {0, 10, 10}, lat[3] = {0, 0, 5};  // 100 then 50 pixels
    mLineView view;
    std::vector<tag_mpointex> p = view.lift(3, lon, lat);
    ASSERT_EQ(p.size(), 3u);
    ASSERT_NEAR(view.length(p), 150, 0.1);
    tag_mpointex out;
    EXPECT_EQ(view.findPoint(p.data(), 3, 0, &out), 0);
    // Exact equality is intended: at distance 0 and beyond the end the vertex is handed back as it
    // is, without interpolation.
    EXPECT_EQ(out.x, p[0].x);
    EXPECT_EQ(out.lon, 0);
    EXPECT_EQ(view.findPoint(p.data(), 3, 1000, &out), 2);
    EXPECT_EQ(out.x, p[2].x);
    EXPECT_EQ(out.lat, 5);
    EXPECT_EQ(view.findPoint(p.data(), 3, 125, &out), 1);
    EXPECT_NEAR(out.lon, 10, 1e-3);
    EXPECT_NEAR(out.lat, 2.5, 1e-3);
    // Zoomed in twice, the same 125 pixels are half as far along.
    mGraphicComponent::scale = 2;
    // Distances are measured in screen pixels, so at scale 2 the first segment is 200 long. 125 of
    // 200 along 10 degrees gives longitude 6.25, still in segment 0.
    EXPECT_EQ(mLineView().findPoint(p.data(), 3, 125, &out), 0);
    EXPECT_NEAR(out.lon, 6.25, 1e-3);
}

// Both overloads must agree at the start, inside each segment, on a vertex and past the end. The
// vertices lie at about 0, 100, 150 and 250 pixels, so 100 tests the boundary between two segments
// and 1000 the overrun.
TEST_F(ChartLines, FindPointOnPlainPointsMatchesTheLiftedForm) {
    float lon[4] = {0, 10, 10, 20}, lat[4] = {0, 0, 5, 5};
    mLineView view;
    std::vector<tag_mpointex> ex = view.lift(4, lon, lat);
    std::vector<tag_mpoint> plain;
    for (const tag_mpointex& e : ex) plain.push_back({e.x, e.y, e.z});
    for (float t : {0.0f, 40.0f, 100.0f, 125.0f, 210.0f, 1000.0f}) {
        tag_mpointex a;
        tag_mpoint b;
        EXPECT_EQ(view.findPoint(plain.data(), 4, t, &b), view.findPoint(ex.data(), 4, t, &a)) << t;
        EXPECT_FLOAT_EQ(b.x, a.x) << t;
        EXPECT_FLOAT_EQ(b.y, a.y) << t;
        EXPECT_FLOAT_EQ(b.z, a.z) << t;
    }
    tag_mpoint out;
    // With no points there is no vertex to return, and -1 reports that.
    EXPECT_EQ(view.findPoint(plain.data(), 0, 10, &out), -1);
}

TEST_F(ChartLines, ArrowHeadsAndBands) {
    for (int code : {236, 146}) {
        rec->clear();
        along_equator(code, 200)->Draw();
        auto all = drawn();
        ASSERT_EQ(all.size(), 2u) << code;
        const Drawn& head = all[1];
        ASSERT_EQ(head.kind, 4);
        // Points 0 and 2 are the ends of the head's base and point 1 is its tip, so mid is the
        // centre of the base, from which the length of 25 is measured.
        tag_mpoint mid = {(head.points[0].x + head.points[2].x) / 2,
                          (head.points[0].y + head.points[2].y) / 2, 0};
        EXPECT_NEAR(dist(head.points[0], head.points[2]), 20, 0.01) << code;
        EXPECT_NEAR(dist(mid, head.points[1]), 25, 0.01) << code;
        if (code == 236) {
            EXPECT_EQ(all[0].kind, 3);
            // The base stands on the line's last vertex at 200 and the tip reaches 25 pixels
            // beyond it.
            EXPECT_NEAR(head.points[1].x - origin().x, 225, 0.01);
        } else {
            ASSERT_EQ(all[0].kind, 5);  // the band Q0 P0 Q1 P1 ...
            // Two band points for each of the line's four vertices. Q lies 8 pixels above P, to
            // the left of an eastward line, which puts the band's middle, and so the head, 4
            // pixels above the equator.
            ASSERT_EQ(all[0].points.size(), 8u);
            for (size_t i = 0; i < 8; i += 2) {
                EXPECT_NEAR(all[0].points[i + 1].y - all[0].points[i].y, 8, 0.01);  // to the left
                EXPECT_NEAR(all[0].points[i].x, all[0].points[i + 1].x, 0.01);
            }
            EXPECT_NEAR(mid.y, origin().y - 4, 0.01) << "head centred on the band";
        }
    }
}

TEST_F(ChartLines, DoubleLinesAndRungs) {
    const tag_mpoint o = origin();
    along_equator(147, 100)->Draw();
    auto all = drawn();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[1].points[0].y, o.y - 8, 0.01);
    EXPECT_NEAR(all[1].points.back().y, o.y - 8, 0.01);
    rec->clear();
    along_equator(228, 100)->Draw();
    all = drawn();
    ASSERT_EQ(all.size(), 3u);
    const Drawn& rungs = all[2];
    ASSERT_EQ(rungs.kind, 1);
    // Each rung takes two points, so rung k starts at index 2k: index 6 is the rung at 90. The
    // closing rung at 100 is drawn although it is only 10 pixels from the one before.
    ASSERT_EQ(rungs.points.size(), 10u);  // at 0, 30, 60, 90, and the last pair
    EXPECT_NEAR(rungs.points[0].x, o.x, 0.01);
    EXPECT_NEAR(rungs.points[0].y - rungs.points[1].y, 8, 0.01);
    EXPECT_NEAR(rungs.points[6].x - o.x, 90, 0.01);
    EXPECT_NEAR(rungs.points[8].x - o.x, 100, 0.01);
    EXPECT_NEAR(rungs.points[9].x - o.x, 100, 0.01);
}

TEST_F(ChartLines, FrostLinesBarsAndJetCores) {
    const tag_mpoint o = origin();
    // The brackets at both ends do not depend on the ticks: on 30 pixels no tick fits, and the
    // brackets are still drawn whole, each reaching 20 pixels inwards, so that they overlap.
    along_equator(149, 30)->Draw();  // shorter than one tick spacing
    auto all = drawn();
    ASSERT_EQ(all.size(), 3u);  // line, two brackets
    const Drawn& start = all[1];
    ASSERT_EQ(start.points.size(), 4u);
    EXPECT_NEAR(start.points[1].y - o.y, 15, 0.01);        // down
    EXPECT_NEAR(start.points[2].x - o.x, 20, 0.01);        // and to the right
    EXPECT_NEAR(all[2].points[3].x - o.x, 30 - 20, 0.01);  // the end one to the left

    rec->clear();
    along_equator(217, 130)->Draw();  // ticks at 40, 80, 120
    all = drawn();
    ASSERT_EQ(all.size(), 2u);
    // Three ticks of two points each. The first stands one full spacing of 40 from the start, not
    // at the start itself.
    ASSERT_EQ(all[1].points.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(all[1].points[2 * i].x - o.x, 40 * (i + 1), 0.01);
        EXPECT_NEAR(all[1].points[2 * i + 1].y - o.y, 20, 0.01);  // to the right of east
    }

    rec->clear();
    along_equator(248, 5)->Draw();  // shorter than one 6-pixel cell
    all = drawn();
    ASSERT_EQ(all.size(), 3u);
    const Drawn& diagonals = all[2];
    // Two crossing diagonals. As the line ends before a whole cell does, the cell is closed at the
    // line's end, giving a cross 5 pixels wide instead of 6, between the line and its parallel 10
    // pixels above.
    ASSERT_EQ(diagonals.points.size(), 4u);
    EXPECT_NEAR(diagonals.points[0].x - o.x, 0, 0.01);  // P0 ...
    EXPECT_NEAR(diagonals.points[1].x - o.x, 5, 0.01);  // ... to the last of Q
    EXPECT_NEAR(diagonals.points[1].y - o.y, -10, 0.01);
    EXPECT_NEAR(diagonals.points[3].x - o.x, 5, 0.01);  // Q0 to the last of P
    EXPECT_NEAR(diagonals.points[3].y - o.y, 0, 0.01);
}

// One wave is 42 pixels long. A line of exactly two waves, 84, is still drawn plain through its 4
// vertices; at 100 the waves appear and the rest runs straight to the end.
TEST_F(ChartLines, SineWaves) {
    const tag_mpoint o = origin();
    along_equator(205, 84)->Draw();  // two periods: plain with its head
    auto all = drawn();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].points.size(), 4u);
    EXPECT_EQ(all[1].kind, 4);
    EXPECT_NEAR(all[1].points[1].x - o.x, 84 + 25, 0.01);
    EXPECT_NEAR(dist(all[1].points[0], all[1].points[2]), 20, 0.01);

    rec->clear();
    along_equator(205, 100)->Draw();  // bumps on 0-42 and 42-84, then the tail
    all = drawn();
    ASSERT_EQ(all.size(), 2u);
    const auto& strip = all[0].points;
    // The first bump has 37 points, 36 steps with both ends. The second shares its first point
    // with the end of the first and adds 36, and the tail adds the line's end.
    ASSERT_EQ(strip.size(), 37u + 36u + 1u);
    float top = o.y;
    // Image y grows downwards, so the smallest y is the crest, a third of the wave length or 14
    // pixels above the line. Point 18 is halfway through the 36 steps, at 21 pixels.
    for (const tag_mpoint& p : strip) top = std::min(top, p.y);
    EXPECT_NEAR(o.y - top, 42.0 / 3, 0.05) << "bumps rise on the left";
    EXPECT_NEAR(strip[18].x - o.x, 21, 0.01);
    EXPECT_NEAR(strip.back().x - o.x, 100, 0.01);
}

// These codes place ready-made shapes with drawGeometricShape, so drawn would miss them; only the
// line, where a code has one, arrives as a geometric object.
TEST_F(ChartLines, ShapeRowsConvergenceAndAreas) {
    struct Case {
        int code;
        int lines;
        std::vector<int> shapes;
    } cases[] = {{216, 1, {1, 1}},  // at 0 and 40 of 100 pixels; 80 would end beyond it
                 {241, 0, {0, 0}},
                 {242, 1, {0, 0}},
                 {243, 0, {5, 5}},
                 {240, 0, {3, 4, 3, 4}}};  // chords from 0 and 60, the last cut at the end
    for (const Case& c : cases) {
        // A width set beforehand must be in force again after Draw. It is set before the clear so
        // that the recorder starts empty for the drawing.
        rec->setLineWidth(3);
        rec->clear();
        along_equator(c.code, 100)->Draw();
        EXPECT_EQ(rec->count("drawGeometricObject"), c.lines) << c.code;
        auto shapes = rec->named("drawGeometricShape");
        ASSERT_EQ(shapes.size(), c.shapes.size()) << c.code;
        for (size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(shapes[i]->args[0], c.shapes[i]) << c.code;
            EXPECT_NEAR(shapes[i]->args[3], 90, 1e-3) << c.code;  // west - 90
        }
        EXPECT_EQ(rec->getLineWidth(), 3) << c.code;
    }
    // The recorder was not cleared after the loop, so these are the shapes of its last row, code
    // 240. Its second chord runs from 30 to 60, with its middle at 45.
    auto shapes = rec->named("drawGeometricShape");
    EXPECT_NEAR(shapes[1]->args[1] - origin().x, 45, 0.01);  // middle of the second chord

    rec->clear();
    float lon[4] = {0, 5, 5, 0}, lat[4] = {0, 0, 5, 5};
    mGraphicLinestrip area(151, 4, lon, lat);
    area.Draw();
    auto all = drawn();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, 9);
    EXPECT_EQ(all[0].points.size(), 4u);
    EXPECT_EQ(all[0].colour, 0x00ff00u);
}

// Colour 0 does not mean black here but a colour chosen at drawing time from the theme: white for
// operation, black for publishing. The same object is drawn under both, so the choice must not be
// stored in it.
TEST_F(ChartLines, ColourZeroIsTheThemesInk) {
    auto line = along_equator(156, 100);
    line->colour = 0;  // the first automatic contour colour
    for (tagGraphicsTheme t : {GRAPHICS_THEME_OPERATION, GRAPHICS_THEME_PUBLISH}) {
        mGraphicComponent::theme = t;
        rec->clear();
        line->Draw();
        EXPECT_EQ(drawn()[0].colour, t == GRAPHICS_THEME_OPERATION ? 0xffffffu : 0u) << t;
    }
    // TearDown does not reset the theme, so it is put back here for the tests that follow.
    mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
}

TEST_F(ChartLines, TemperatureLineLabelAtTheFirstVertex) {
    along_equator(148, 50)->Draw();
    auto label = rec->last("drawString");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "35C");
    EXPECT_FLOAT_EQ(label->args[0], origin().x);
    EXPECT_FLOAT_EQ(label->args[1], origin().y);
    EXPECT_EQ(label->args[2], 0.5);
    EXPECT_FLOAT_EQ(label->args[3], -0.2f);
    rec->clear();
    // Without a first vertex there is nowhere to put the label. Null arrays are allowed with a
    // count of 0, and neither text nor line may be drawn.
    mGraphicLinestrip empty(148, 0, nullptr, nullptr);
    empty.Draw();
    EXPECT_EQ(rec->count("drawString"), 0);
    EXPECT_EQ(rec->count("drawGeometricObject"), 0);
}

// Goes through a whole range of codes, including ones that draw nothing, such as 211 or 223. Even
// those have to set and restore width and style.
TEST_F(ChartLines, EveryDrawRestoresWidthAndStyle) {
    for (int code = 100; code <= 260; ++code) {
        auto line = along_equator(code, 300);
        line->line_style = 0xF0F0;
        line->line_width = 5;
        rec->setLineWidth(1.5f);
        rec->setLineStyle(0, 0);
        // Clearing after the starting width and style are set leaves exactly two setLineStyle
        // calls to find: the one that applies the line's pattern and the one that restores the old
        // state.
        rec->clear();
        line->Draw();
        EXPECT_EQ(rec->getLineWidth(), 1.5f) << code;
        EXPECT_EQ(rec->lineStylePattern, 0) << code;
        auto styles = rec->named("setLineStyle");
        ASSERT_EQ(styles.size(), 2u);
        EXPECT_EQ(styles[0]->args[0], 2);
        EXPECT_EQ(styles[0]->args[1], 0xF0F0);
        bool drew = rec->count("drawGeometricObject") + rec->count("drawGeometricShape") > 0;
        bool listed = (code >= 141 && code <= 151) || code == 156 || (code >= 201 && code <= 210) ||
                      (code >= 213 && code <= 222) || (code >= 225 && code <= 228) ||
                      (code >= 235 && code <= 248);
        EXPECT_EQ(drew, listed) << code;
    }
}

// Lines with too few vertices for a segment must get through Draw for every code in the range.
// Null is passed for a count of 0, and the arrays hold one element for a count of 1.
TEST_F(ChartLines, FewVerticesDrawWithoutReadingBeyondThem) {
    float lon[1] = {3}, lat[1] = {0};
    for (int code = 100; code <= 260; ++code) {
        for (int count : {0, 1}) {
            mGraphicLinestrip line(code, count, count ? lon : nullptr, count ? lat : nullptr);
            rec->clear();
            line.Draw();
            for (const auto* c : rec->named("drawGeometricObject")) {
                // Only the frost line's brackets stand at a single vertex.
                EXPECT_EQ(code, 149) << code;
                EXPECT_EQ(c->points.size(), 4u);
            }
            // The tested position is the vertex itself, and the answer is still no: a hit needs a
            // segment between two vertices.
            EXPECT_FALSE(line.PointOnObject(3, 0, 0.1f));
        }
    }
}

TEST_F(ChartLines, StyleHitTestOffsetAndClones) {
    float lon[3] = {0, 10, 10}, lat[3] = {0, 0, 10};
    struct Case {
        int code;
        unsigned colour;
        int width;
    } cases[] = {{141, 0xFFA52A2A, 4},
                 {207, 0xFFFF0000, 2},
                 {220, 0xFF0000FF, 2},
                 {151, 0xFF00FF00, 2},
                 {156, 0xFFFF00FF, 2},
                 {222, 0xFFFFFF00, 2},
                 {205, mGraphicLinestrip::kDefaultColor, 2}};
    // With colour, width and style left out, the code decides them; 205 has no colour of its own
    // and takes kDefaultColor.
    for (const Case& c : cases) {
        mGraphicLinestrip l(c.code, 3, lon, lat);
        EXPECT_EQ(l.color(), c.colour) << c.code;
        EXPECT_EQ(l.line_width, c.width) << c.code;
        EXPECT_EQ(l.line_style, 0);
        EXPECT_EQ(l.name(), "linestrip");
    }
    mGraphicLinestrip l(142, 3, lon, lat, 0xff123456, 3, 0xFF00);
    // The tolerance is in degrees: 0.05 away from either segment is a hit, while (5, 5) lies 5
    // degrees from both.
    EXPECT_TRUE(l.PointOnObject(5, 0.05f, 0.1f));
    EXPECT_TRUE(l.PointOnObject(10.05f, 5, 0.1f));
    EXPECT_FALSE(l.PointOnObject(5, 5, 0.1f));
    // Moves every vertex by the first two values; the third leaves longitudes and latitudes
    // untouched.
    l.OffsetPosition(1, -2, 7);
    EXPECT_EQ(l.longitudes, (std::vector<float>{1, 11, 11}));
    EXPECT_EQ(l.latitudes, (std::vector<float>{-2, -2, 8}));
    l.set_highlight_status(true);
    // The caller owns the clone. It keeps the id, the explicit style and the already moved
    // vertices, but not the highlight, which was switched on just before to show this.
    std::unique_ptr<mGraphicComponent> copy(l.Clone());
    auto* clone = dynamic_cast<mGraphicLinestrip*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->id, l.id);
    EXPECT_FALSE(clone->highlight_status);
    EXPECT_EQ(clone->longitudes, l.longitudes);
    EXPECT_EQ(clone->colour, 0xff123456u);
    EXPECT_EQ(clone->line_style, 0xFF00);
    EXPECT_EQ(clone->code, 142);
}

// The same front at two zoom scales keeps its symbols' sizes and spacings on
// screen: in the box (the map facing the camera) and on the globe (the front
// facing the camera, kept at the same distance from it as the globe grows).
TEST_F(ChartLines, SymbolsKeepTheirSizeOnScreenAsTheViewZooms) {
    for (GRAPHICS_DIMENSION d : {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        const bool globe = d == GRAPHICS_3D_SPHERE;
        // Box: 1 unit (two pairs at scale 1); globe: about 0.3 units, one pair near the centre.
        float half = globe ? 8.5f : 50.0f;
        float lon[3] = {-half, 0, half}, lat[3] = {0, 0, 0};
        struct Measure {
            double chord, radius, spacing;
        } m[2];
        for (int i = 0; i < 2; ++i) {
            float scale = i == 0 ? 1.0f : 2.0f;
            mGraphicComponent::dimension = d;
            mgral::setDimension(d);
            mgral::setupProjectionViewport(800, 600);
            float q[4] = {0, 0, 0, 1}, s[3] = {scale, scale, scale};
            // On the globe the shift makes up for the growth: a point at depth 1.01 lands at 1.01
            // + 0.99 = 2 at scale 1 and at 2.02 - 0.02 = 2 at scale 2. The box stays at -3.
            float t[3] = {0, 0, globe ? 2.0f - 1.01f * scale : -3.0f};
            std::copy(q, q + 4, mGraphicComponent::quaterion);
            // The view is stored twice, in the static members of mGraphicComponent and in mgral.
            // Both must hold the same values before Draw, or symbol sizes would be worked out for
            // another view than the one measured.
            mGraphicComponent::scale = scale;
            mGraphicComponent::offsetx = t[0];
            mGraphicComponent::offsety = t[1];
            mGraphicComponent::offsetz = t[2];
            mgral::setupModelView3(q, s, t);
            rec->clear();
            mGraphicLinestrip(142, 3, lon, lat).Draw();
            auto circles = of_kind(drawn(), 9);
            ASSERT_GE(circles.size(), globe ? 2u : 4u) << d << " " << scale;
            // Device pixels with fractions: toolkit units are linear in pixels.
            int a = 0, b = 0, y = 0;
            // Two points one toolkit unit apart give b - a, the number of pixels per unit, which
            // device uses as its scale.
            mgral::convertCoordToolkit2Dev(-0.5f, 0, &a, &y);
            mgral::convertCoordToolkit2Dev(0.5f, 0, &b, &y);
            auto device = [&](const tag_mpoint& p) {
                float v[4] = {p.x, p.y, p.z, 1};
                mgral::convertCoordModel2World(v);
                mgral::convertCoordWorld2View(v);
                // Dividing by -z is the perspective step, with the camera looking along negative
                // z. The window centre is not added, as it cancels out in the distances taken
                // below.
                return tag_mpoint{v[0] / -v[2] * (b - a), v[1] / -v[2] * (b - a), 0};
            };
            const auto& first = circles[0].points;  // in 3D p0, p1, then the arc
            m[i].chord = dist(device(first[0]), device(first[1]));
            tag_mpoint centre = {(first[0].x + first[1].x) / 2, (first[0].y + first[1].y) / 2,
                                 (first[0].z + first[1].z) / 2};
            m[i].radius = dist(device(first[11]), device(centre));
            // Box: from one pair's start to the next; globe: across the pair (p0 to p2).
            m[i].spacing = globe ? dist(device(first[0]), device(circles[1].points[1]))
                                 : dist(device(first[0]), device(circles[2].points[0]));
        }
        // Rules out symbols shrunk to nothing, whose sizes would agree at both scales without
        // proving anything.
        EXPECT_GT(m[0].chord, 10) << d;
        EXPECT_NEAR(m[0].chord, m[1].chord, 1.0) << d;
        EXPECT_NEAR(m[0].radius, m[1].radius, 1.0) << d;
        EXPECT_NEAR(m[0].spacing, m[1].spacing, 1.0) << d;
        EXPECT_NEAR(m[0].radius, m[0].chord / 2, 1.0) << d;
    }
}

}  // namespace
