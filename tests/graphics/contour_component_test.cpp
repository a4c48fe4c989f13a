// The contour component from hand-made isoline results.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "contour_fixture.h"
#include "graphics/layoutManager.h"
#include "graphics/mContourPalette.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mGraphicImage2D.h"
#include "util/mColorTables.h"

namespace {

// Traced x, y straight to image coordinates times ten.
class TimesTen : public CoordinateConverter {
  public:
    TimesTen() : CoordinateConverter(2) {}
    bool convert(float x, float y, float* ox, float* oy) override {
        *ox = 10 * x;
        *oy = 10 * y;
        return true;
    }
};

class TestContour : public mGraphicContour {
  public:
    TestContour(const micaps_data4& g, const micaps_data4& f, const tag_isoline_layer& t,
                const tagGraphicContourParam& p, CoordinateConverter* c)
        : mGraphicContour(g, f, t, p, c) {
        // Run from the derived constructor, so that virtual calls made during init find this
        // class's OnProjChange.
        init();
    }
    void OnProjChange() override { GenBatchList(); }
};

// Starting point from which tests change only the fields they are about. The values are positional
// and follow the order of the struct's fields; vector shading is on, direct colours and grid
// values are off.
tagGraphicContourParam plain() { return {1, 0, 0, 2, 0, 0, true, false, false, true}; }

tag_isoline line(double value, bool closed, std::vector<std::pair<double, double>> xy,
                 const char* label = nullptr) {
    tag_isoline l;
    l.value = value;
    l.closed = closed;
    for (auto& p : xy) l.nodes.push_back({p.first, p.second, false});
    // Counts are stored beside the vectors and have to be kept equal to their sizes by hand. A
    // label, if given, sits on the first node.
    l.node_count = l.nodes.size();
    if (label) {
        tag_isoline_label lab;
        lab.x = xy[0].first;
        lab.y = xy[0].second;
        std::strncpy(lab.text, label, 15);
        l.labels.push_back(lab);
        l.label_count = 1;
    }
    return l;
}

// A unit square from x0 to x0 + 1. Callers place them 2 apart, so neighbouring bands do not touch.
tag_shade_isoline band(int cls, double value, double x0) {
    tag_shade_isoline s;
    s.level_index = cls;
    s.value = value;
    for (auto p : {std::make_pair(x0, 0.0), std::make_pair(x0 + 1, 0.0),
                   std::make_pair(x0 + 1, 1.0), std::make_pair(x0, 1.0)})
        s.nodes.push_back({p.first, p.second, false});
    s.node_count = 4;
    return s;
}

// Values run row by row from lat0, nx to a row. Passing lat0 above lat1 gives a grid stored from
// the north with a negative step: 31 to 30 in three rows is -0.5. A single row gets step 0,
// avoiding a division by zero.
micaps_data4 grid_of(int nx, int ny, std::vector<double> v, double lat0, double lat1) {
    micaps_data4 g;
    std::strcpy(g.description, "test field");
    g.nx = nx;
    g.ny = ny;
    g.lon_start = 100;
    g.lon_end = 100 + (nx - 1) * 0.5;
    g.lon_step = 0.5;
    g.lat_start = lat0;
    g.lat_end = lat1;
    g.lat_step = ny > 1 ? (lat1 - lat0) / (ny - 1) : 0;
    g.contour_first = 0;
    g.contour_interval = 10;
    g.contour_last = 20;
    // The buffer is handed to the grid and not freed here.
    double* values = static_cast<double*>(std::malloc(v.size() * sizeof(double)));
    std::copy(v.begin(), v.end(), values);
    g.set_gridPtr(values);
    return g;
}

// Turns the logged parts from 0..1 back into bytes. Adding 0.5 rounds, so that 213 / 255 stored
// slightly low still gives 213 and not 212. Alpha is always set to ff, so table colours need the
// same before comparing.
unsigned int rgb_of(const mgral_recorded_call* c) {
    auto b = [](double v) { return static_cast<unsigned int>(v * 255 + 0.5); };
    return 0xff000000u | b(c->args[0]) << 16 | b(c->args[1]) << 8 | b(c->args[2]);
}

class Contour : public ContourFixture {
  protected:
    TimesTen conv;
    micaps_data4 empty;
};

TEST_F(Contour, ParamTextFormRoundTripsAndReadsOnlyOneAsSet) {
    tagGraphicContourParam p = {-1, 0xff123456u, 3, 4, 2, 7, false, true, true, false};
    std::ostringstream out;
    out << p;
    EXPECT_EQ(out.str(), "-1 4279383126 3 4 2 7 0 1 1 0");
    // plain() differs from p in every field, so a field skipped while reading would be noticed.
    tagGraphicContourParam q = plain();
    std::istringstream in(out.str());
    in >> q;
    EXPECT_EQ(q, p);
    std::istringstream hand("0 0 0 2 0 1 2 1 2 1");
    hand >> q;
    // Flags count as set only when the text says 1; the 2 in the seventh and ninth places reads as
    // false.
    EXPECT_FALSE(q.shade_vector);
    EXPECT_TRUE(q.shade_direct_color);
    EXPECT_FALSE(q.show_grid_value);
}

TEST_F(Contour, IsolinesAreRecordedOnceWithNegativeOnesDashed) {
    tag_isoline_layer t;
    t.isolines = {line(-4, false, {{0, 0}, {40, 40}}, "-4"),
                  line(4, true, {{2, 2}, {3, 2}, {3, 3}}, "4")};
    TestContour c(empty, empty, t, plain(), &conv);
    ASSERT_NE(c.isoline_list, 0u);
    auto in_list = rec->recordedInto(c.isoline_list);
    std::vector<std::string> names;
    for (auto* call : in_list) names.push_back(call->line());
    // Style on, open line, style off, closed line. The style is reset before the positive line,
    // which would otherwise be dashed too.
    ASSERT_EQ(in_list.size(), 4u) << testing::PrintToString(names);
    EXPECT_EQ(in_list[0]->name, "setLineStyle");
    EXPECT_EQ(in_list[0]->args, (std::vector<double>{1, 2}));
    EXPECT_EQ(in_list[1]->args[0], 3);  // open: line strip
    EXPECT_EQ(in_list[1]->points[1].x, 400);
    EXPECT_EQ(in_list[2]->name, "setLineStyle");
    EXPECT_EQ(in_list[2]->args, (std::vector<double>{0, 0}));
    EXPECT_EQ(in_list[3]->args[0], 2);  // closed: line loop
    rec->clear();
    // Drawing replays the recorded list instead of sending the lines again.
    c.Draw();
    EXPECT_EQ(rec->count("executeBatchList"), 1);
    // The labels placed along the lines, over their halos drawn at once.
    EXPECT_GE(c.placed_labels.size(), 1u);
    EXPECT_EQ(rec->count("drawString"), static_cast<int>(c.placed_labels.size()));
    EXPECT_EQ(rec->count("drawGeometricObject"), 1);
}

TEST_F(Contour, WidthZeroHidesLinesAndLabelsButNotGridValues) {
    tag_isoline_layer t;
    t.isolines = {line(4, false, {{0, 0}, {1, 1}}, "4")};
    micaps_data4 g = grid_of(2, 1, {1.25, micaps_data4::undef}, 10, 10);  // in the view
    tagGraphicContourParam p = plain();
    p.line_width = 0;
    p.show_grid_value = true;
    TestContour c(g, empty, t, p, &conv);
    rec->clear();
    c.Draw();
    EXPECT_EQ(rec->count("executeBatchList"), 0);
    auto strings = rec->named("drawString");
    ASSERT_EQ(strings.size(), 1u);  // 9999 is not printed
    // One decimal is printed; 1.25 is exact in binary and the tie goes to the even digit, giving
    // 1.2.
    EXPECT_EQ(strings[0]->text, "1.2");
    EXPECT_EQ(strings[0]->args[0], 1000);  // converter of (100, 30)
}

TEST_F(Contour, ValueColouringAndTheTableColourZeroFollowTheTheme) {
    tag_isoline_layer t;
    for (int v = 0; v <= 44; v += 4) t.isolines.push_back(line(v, false, {{0, 0}, {1, 0}}));
    micaps_data4 g;
    g.contour_interval = 4;
    tagGraphicContourParam p = plain();
    p.line_color_scheme = 1;  // 20 rainbow entries, 12 classes
    TestContour c(g, empty, t, p, &conv);
    // Levels 0 to 44 at an interval of 4 make 44 / 4 + 1 = 12 classes.
    EXPECT_EQ(c.line_class_count, 12);
    auto colours = rec->named("foregroundColor3f");
    ASSERT_EQ(colours.size(), 12u);
    // The last class lands on entry 18 of the 20, in agreement with 11 * 20 / 12 = 18.3 cut down.
    EXPECT_EQ(rgb_of(colours.back()), 0xff000000u | (MCOLOR_SHADE_RAINBOW[18] & 0xffffff));

    g.contour_interval = 0;  // no classes: no division by zero, one colour
    TestContour flat(g, empty, t, p, &conv);
    EXPECT_EQ(flat.line_class_count, 1);

    tagGraphicContourParam q = plain();
    q.color_index = 0;
    TestContour zero(empty, empty, t, q, &conv);
    rec->clear();
    zero.Draw();
    // Index 0 stands for no fixed colour: it is white here and black under the publish theme. The
    // same object gives both, so the choice is made in Draw and needs no rebuilding.
    EXPECT_EQ(rgb_of(rec->named("foregroundColor3f")[0]), 0xffffffffu);
    mGraphicComponent::theme = GRAPHICS_THEME_PUBLISH;
    rec->clear();
    zero.Draw();
    EXPECT_EQ(rgb_of(rec->named("foregroundColor3f")[0]), 0xff000000u);
    // The stored index is unaffected by the theme.
    EXPECT_EQ(zero.color(), 0u);
}

TEST_F(Contour, ShadedPolygonsTakeTheirClassColoursAndFillTheLegend) {
    tag_isoline_layer t;
    // The classes are given out of order, 5, 2, 3, while the legend below comes out sorted by
    // class.
    t.shades = {band(5, 50, 0), band(2, 20, 2), band(3, 30, 4)};
    tagGraphicContourParam p = plain();
    p.shade_scheme = 1;
    TestContour spread(empty, empty, t, p, &conv);
    EXPECT_EQ(spread.getShadeColorCount(), 3);
    EXPECT_EQ(rec->count("addTesselationPolygon"), 3);
    // Spread over the palette, its ends at the ends: int((class - 2) * 19 / 3 + 0.5).
    EXPECT_EQ(spread.legend[0].color_class, 0);
    // Class 3: 1 * 19 / 3 + 0.5 = 6.83, cut to 6. Class 5: 3 * 19 / 3 + 0.5 = 19.5, cut to 19, the
    // last entry.
    EXPECT_EQ(spread.legend[1].color_class, 6);
    EXPECT_EQ(spread.legend[2].color_class, 19);
    EXPECT_EQ(spread.legend[2].value, 50);
    // The class -1 marks the end of the used legend entries.
    EXPECT_EQ(spread.legend[3].color_class, -1);

    // With direct colours the class is itself the palette index, so the first polygon, class 5,
    // takes entry 5 and nothing is spread.
    p.shade_direct_color = true;
    rec->clear();
    TestContour direct(empty, empty, t, p, &conv);
    EXPECT_EQ(rgb_of(rec->named("foregroundColor3f")[0]),
              0xff000000u | (MCOLOR_SHADE_RAINBOW[5] & 0xffffff));
    p.shade_direct_color = true;
    t.shades = {band(40, 1, 0)};  // past the palette: its last entry, no over-read
    rec->clear();
    TestContour past(empty, empty, t, p, &conv);
    EXPECT_EQ(rgb_of(rec->named("foregroundColor3f")[0]),
              0xff000000u | (MCOLOR_SHADE_RAINBOW[19] & 0xffffff));
}

TEST_F(Contour, StepsOfTheShownShadingWrapAround) {
    tag_isoline_layer t;
    t.shades = {band(0, 0, 0), band(1, 10, 2), band(2, 20, 4)};
    tagGraphicContourParam p = plain();
    p.shade_scheme = 1;
    TestContour c(empty, empty, t, p, &conv);
    EXPECT_EQ(c.shown_shade_count, 3u);
    rec->clear();
    // All three classes are shown at first, and one step beyond that starts again at 1.
    EXPECT_EQ(c.IncreShownShadeCount(), 1u);
    // The colours of the hidden classes are still recorded; only their polygons are left out.
    EXPECT_EQ(rec->recordedInto(c.shade_list).size(), 6u);  // 3 colours, 1 polygon, begin, end
    rec->clear();
    c.Draw();
    EXPECT_EQ(rec->count("addTesselationPolygon"), 0);  // replayed from the list
    // Stepping down from 1 goes round to the full 3, since showing no class is not one of the
    // steps.
    EXPECT_EQ(c.DecreShownShadeCount(), 3u);
    EXPECT_EQ(c.DecreShownShadeCount(), 2u);
}

TEST_F(Contour, ColourBarBlocksAndTheStripWithoutALayout) {
    tag_isoline_layer t;
    t.shades = {band(0, 0, 0), band(1, 10, 2), band(2, 20, 4)};
    tagGraphicContourParam p = plain();
    p.shade_scheme = 1;
    p.shade_direct_color = true;
    TestContour c(empty, empty, t, p, &conv);
    rec->clear();
    c.drawColorbar(4);  // no layout: always the horizontal strip
    auto fills = rec->named("drawGeometricObject");
    ASSERT_EQ(fills.size(), 6u);  // fill and outline of three boxes
    EXPECT_EQ(fills[0]->args[0], 9);
    // The strip covers four fifths of the width: 4 * 800 / 5 = 640, or 213.33 for each of three
    // boxes. The first runs from 10 to 223.33, cut to 223.
    float w = 4.0f * 800 / 5 / 3;
    EXPECT_NEAR(fills[0]->points[0].x, 10, 1e-3);
    EXPECT_NEAR(fills[0]->points[0].y, 590, 1e-3);
    EXPECT_NEAR(fills[0]->points[1].y, 600, 1e-3);
    EXPECT_NEAR(fills[0]->points[2].x, std::floor(10 + w), 1e-3);  // whole pixels
    auto texts = rec->named("drawString");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1]->text, "10");

    layoutManager page;
    page.SetWindowRect(0, 0, 800, 600);
    // In the layout view the labels name the range of each block instead of its lower level. The
    // top class has no level above it and is written as "> 20".
    page.LayoutView = 1;
    c.SetLayout(&page);
    rec->clear();
    c.drawColorbar(4);
    texts = rec->named("drawString");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text, "0 ~ 10");
    EXPECT_EQ(texts[1]->text, "10 ~ 20");
    EXPECT_EQ(texts[2]->text, "> 20");

    TestContour bare(empty, empty, tag_isoline_layer(), p, &conv);  // no shading built
    rec->clear();
    bare.drawColorbar(0);
    EXPECT_EQ(rec->count("drawGeometricObject"), 0);
}

class RasterShading : public Contour {
  protected:
    // Pixels of the raster of a 2 x 3 grid with levels 0, 10, 20.
    std::vector<unsigned char> raster(micaps_data4 f, int* w = nullptr, int* h = nullptr) {
        tag_isoline_layer t;
        // Only the values of these lines matter, as they supply the levels; their shared geometry
        // plays no part in the raster.
        t.isolines = {line(0, false, {{0, 0}, {1, 0}}), line(10, false, {{0, 0}, {1, 0}}),
                      line(20, false, {{0, 0}, {1, 0}})};
        tagGraphicContourParam p = plain();
        p.shade_scheme = 1;
        p.shade_vector = false;
        p.shade_direct_color = true;
        // The field to shade is the second grid; the first stays empty.
        TestContour c(empty, f, t, p, &conv);
        // Read before the early return, so the legend count is valid even when there is no raster.
        legend_used = c.legend_count();
        if (!c.shade_image || !c.shade_image->pixel_data()) return {};
        if (w) *w = c.shade_image->width;
        if (h) *h = c.shade_image->height;
        // Returned as a copy, since the contour and its image end with this function.
        return *c.shade_image->pixel_data();
    }
    int legend_used = 0;
};

TEST_F(RasterShading, RowsRunFromTheSouthAndMissingValuesAreTransparent) {
    // The same field stored from either end: the second grid has the rows in reverse and its
    // latitudes swapped, so both must give the same picture.
    micaps_data4 south_first = grid_of(2, 3, {-5, 5, 15, 25, micaps_data4::undef, 12}, 30, 31);
    micaps_data4 north_first = grid_of(2, 3, {micaps_data4::undef, 12, 15, 25, -5, 5}, 31, 30);
    south_first.lon_step = north_first.lon_step = 0.1;  // no enlargement
    int w = 0, h = 0;
    std::vector<unsigned char> a = raster(south_first, &w, &h);
    std::vector<unsigned char> b = raster(north_first);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(legend_used, 3);
    // Four bytes a pixel, red first and alpha last, with row 0 the southernmost.
    auto pixel = [&](int row, int col) { return &a[(static_cast<size_t>(row) * w + col) * 4]; };
    // Class by level: below 0 and 0..10 take class 0, 10..20 class 1, above 20 class 2.
    unsigned int c0 = MCOLOR_SHADE_RAINBOW[0], c1 = MCOLOR_SHADE_RAINBOW[1];
    EXPECT_EQ(pixel(0, 1)[0], (c0 >> 16) & 0xff);
    EXPECT_EQ(pixel(1, 0)[0], (c1 >> 16) & 0xff);
    EXPECT_EQ(pixel(0, 0)[3], 255);
    EXPECT_EQ(pixel(2, 0)[3], 0);  // 9999
    // The value 12 lies next to the missing one and still stays opaque, so the gap does not
    // spread.
    EXPECT_EQ(pixel(2, 1)[3], 255);
}

TEST_F(RasterShading, CoarseGridsAreEnlargedUntilAPixelIsAnEighthDegree) {
    struct Case {
        double step;
        int width;
    } cases[] = {{0.5, 5}, {0.125, 2}, {0.05, 2}};  // factor 4: 4 * (2 - 1) + 1
    for (const Case& c : cases) {
        micaps_data4 f = grid_of(2, 3, {0, 1, 2, 3, 4, 5}, 30, 31);
        // Only the step is changed while lon_end stays at 100.5, so the width follows lon_step. At
        // 0.5 the factor is 0.5 / 0.125 = 4; 0.125 is already fine enough and keeps its 2 columns.
        f.lon_step = c.step;
        int w = 0;
        raster(f, &w);
        EXPECT_EQ(w, c.width) << "step " << c.step;
    }
}

TEST_F(RasterShading, NoIntervalAndNoValuesGiveNoCrash) {
    micaps_data4 f = grid_of(2, 3, {0, 1, 2, 3, 4, 5}, 30, 31);
    // Classes cannot be found by dividing by this interval, so they have to come from the levels
    // themselves.
    f.contour_interval = 0;
    f.lon_step = 0.1;
    EXPECT_FALSE(raster(f).empty());
    EXPECT_EQ(legend_used, 3);  // distinct levels stay distinct classes
    // An empty grid yields no pixels, which the helper reports as an empty vector.
    EXPECT_TRUE(raster(empty).empty());
}

}  // namespace
