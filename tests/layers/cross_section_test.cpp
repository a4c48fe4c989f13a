/*
 * Samples gridded fields along a line, stacks the samples by pressure level into a section, and
 * checks the values against analytic fields. The first group calls the static sampling functions
 * on small grids; the second drives a whole layer from dataset to contour and wind sub-layers,
 * session text and recorded drawing calls. A section needs a line, a selection and a level range
 * before a sub-layer can be made, and a later change of line or range rebuilds the sub-layers in
 * place. The last test repeats the path on a real sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "cross_section_fixture.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/contour/mGraphicLayerGeneralGrid.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

using Section = mGraphicLayerCrossSection;
// Samples that cannot be computed are expected to hold this value itself, so it is compared like
// an ordinary number.
const double kMissing = micaps_data4::undef;

// ---- Sampling along the line ----

class CrossSectionSampling : public ModelLayerFixture {
  protected:
    // 31 x 21 grid from 100 E, 30 N holding the analytic temperature of 500 hPa.
    static micaps_data4 plane() {
        // The grid step is one degree, so column c lies at 100 + c E and row r at 30 + r N, and
        // the grid ends at 130 E, 50 N.
        return grid(31, 21, [](int c, int r) { return analytic_t(100 + c, 30 + r, 500); });
    }
    // Takes the ends as two points, while interpolate_crosssection wants both longitudes first and
    // then both latitudes. The result holds count values for each component, one component after
    // the other. It is filled with -1 beforehand, so a place that is never written shows up in the
    // comparison.
    static std::vector<double> sample(const micaps_data4& g, float x0, float y0, float x1, float y1,
                                      int count, int components = 1) {
        std::vector<double> out(size_t(count) * components, -1);
        Section::interpolate_crosssection(&g, x0, x1, y0, y1, out.data(), count, components);
        return out;
    }
};

// The rule in numbers: 20 degrees give 40 steps and stay as they are, while 3 degrees give 6,
// which is doubled to 12 and then to 24. Lines shorter than half a degree, of no length or with a
// NaN end still come out at 16, so a later division by the step count is never by zero.
TEST_F(CrossSectionSampling, StepsAreTwiceTheLengthDoubledUpToSixteen) {
    struct Case {
        float x0, y0, x1, y1;
        int steps;
    } cases[] = {{100, 30, 120, 30, 40},    {100, 30, 110, 30, 20}, {100, 30, 100, 33, 24},
                 {100, 30, 100.3f, 30, 16}, {100, 30, 100, 30, 16}, {100, 30, 100.2f, 30.1f, 16},
                 {0, 0, NAN, 0, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(Section::sample_steps(c.x0, c.y0, c.x1, c.y1), c.steps) << c.x1 << ", " << c.y1;
}

TEST_F(CrossSectionSampling, LinearFieldsAreSampledExactlyAlongAnyLine) {
    const micaps_data4 g = plane();
    // With 41 samples over 20 degrees every second one falls half way between two columns. Linear
    // interpolation must return a linear field there without error.
    std::vector<double> s = sample(g, 100, 30, 120, 30, 41);
    for (int i = 0; i <= 40; ++i) EXPECT_NEAR(s[i], analytic_t(100 + 0.5 * i, 30, 500), 1e-9) << i;
    // Oblique, between grid points everywhere.
    s = sample(g, 101.3f, 31.7f, 118.9f, 44.1f, 17);
    for (int i = 0; i < 17; ++i) {
        const float x = 101.3f + i * ((118.9f - 101.3f) / 16),
                    y = 31.7f + i * ((44.1f - 31.7f) / 16);
        // The ends are floats that have no exact binary form, so the positions carry a rounding
        // error and the tolerance is wider than for the half-degree steps above.
        EXPECT_NEAR(s[i], analytic_t(x, y, 500), 1e-4) << i;
    }
}

TEST_F(CrossSectionSampling, WestOfTheGridShiftsRoundTheGlobeAndPeriodicColumnsWrap) {
    // Global 0..359 E, values equal to the longitude.
    micaps_data4 g = grid(360, 3, [](int c, int) { return c; });
    // The helper's grid starts at 100 E; the limits are moved so that column c stands for
    // longitude c.
    g.lon_start = 0;
    g.lon_end = 359;
    // -170 is the same meridian as 190 E, which is where the global grid holds it.
    std::vector<double> s = sample(g, -170, 31, -150, 31, 21);
    EXPECT_NEAR(s[0], 190, 1e-4);
    EXPECT_NEAR(s[20], 210, 1e-4);
    // Across the last column: its neighbour is the first.
    s = sample(g, 358, 31, 362, 31, 9);
    // Nine samples over four degrees are half a degree apart: index 2 is 359 E, index 3 is 359.5 E
    // and index 6 is 361 E, which is 1 E again.
    EXPECT_NEAR(s[2], 359, 1e-4);
    EXPECT_NEAR(s[3], 0.5 * 359, 1e-4);  // half way from 359 back to 0
    EXPECT_NEAR(s[6], 1, 1e-4);
    // The same gap approached from the west: -0.5 becomes 359.5 E, between the last column and the
    // first.
    s = sample(g, -0.5f, 31, 0.5f, 31, 3);
    EXPECT_NEAR(s[0], 0.5 * 359, 1e-4);
    EXPECT_NEAR(s[1], 0, 1e-4);
    // A regional grid is not reached from the west by turning round the globe.
    micaps_data4 regional = plane();
    // The samples are one degree apart, so the first five lie west of the grid and the eleventh is
    // at 105 E.
    s = sample(regional, 95, 40, 105, 40, 11);
    EXPECT_NEAR(s[0], regional.gridPtr()[0], 1e-9);  // left of it: its first point
    EXPECT_NEAR(s[10], analytic_t(105, 40, 500), 1e-9);
}

// The two sides behave differently. West or south of the grid a sample takes the value of the very
// first grid point, not that of the nearest edge point in its row or column. East or north of it
// the sample is missing. The last column and row, 130 E and 50 N, still belong to the grid.
TEST_F(CrossSectionSampling, OutsideTheGridFirstPointWestAndSouthMissingEastAndNorth) {
    const micaps_data4 g = plane();
    const double first = g.gridPtr()[0];
    struct Case {
        float lon, lat;
        double want;
    } cases[] = {{95, 40, first},
                 {110, 25, first},
                 {95, 25, first},
                 {135, 40, kMissing},
                 {110, 55, kMissing},
                 {135, 55, kMissing},
                 {130, 50, analytic_t(130, 50, 500)},
                 {130, 40.5, analytic_t(130, 40.5, 500)}};
    for (const Case& c : cases) {
        // A line with equal ends puts both samples on one point, which tests a single position;
        // the first sample is enough.
        std::vector<double> s = sample(g, c.lon, c.lat, c.lon, c.lat, 2);
        EXPECT_NEAR(s[0], c.want, 1e-9) << c.lon << ", " << c.lat;
    }
}

TEST_F(CrossSectionSampling, MissingCornersThatCarryWeightGiveMissingSamples) {
    // The value names its place, 10 times the row plus the column, so the wanted numbers can be
    // read off: at (101, 30.5) the mean of 1 and 11 is 6, at (100.5, 31) the mean of 10 and 11 is
    // 10.5, and at (103, 30.5) the mean of 3 and 13 is 8.
    micaps_data4 g = grid(4, 3, [](int c, int r) { return 10 * r + c; });
    // A sample is missing as soon as this corner has a weight above zero. At (101.5, 30.5) it has
    // a quarter of the weight; at (101, 31) it is a corner of the cell but weighs nothing.
    g.gridPtr()[1 * 4 + 2] = kMissing;  // column 2, row 1: (102 E, 31 N)
    struct Case {
        float lon, lat;
        double want;
    } cases[] = {{101.5f, 30.5f, kMissing},
                 {102, 31, kMissing},
                 {102.5f, 31.5f, kMissing},
                 {101, 31, 11},  // the missing corner carries no weight
                 {101, 30.5f, 6},
                 {100.5f, 31, 10.5},
                 {103, 30.5f, 8}};
    for (const Case& c : cases) {
        std::vector<double> s = sample(g, c.lon, c.lat, c.lon, c.lat, 2);
        EXPECT_NEAR(s[0], c.want, 1e-9) << c.lon << ", " << c.lat;
    }
}

TEST_F(CrossSectionSampling, TwoComponentsComeFromTheirOwnBlocks) {
    micaps_data4 g = grid(3, 3, [](int c, int r) { return c + r; });
    // The nine values of the first component come first and those of the second follow. The buffer
    // is handed to the grid and not freed here.
    double* both = static_cast<double*>(std::malloc(sizeof(double) * 18));
    for (int k = 0; k < 9; ++k) {
        both[k] = g.gridPtr()[k];
        both[9 + k] = -10 * g.gridPtr()[k];
    }
    g.set_gridPtr(both);
    // The line runs along the diagonal through three grid points with the values 0, 2 and 4. The
    // output repeats the layout of the input: three samples of the first component, then three of
    // the second, each -10 times its partner.
    std::vector<double> s = sample(g, 100, 30, 102, 32, 3, 2);
    EXPECT_NEAR(s[0], 0, 1e-12);
    EXPECT_NEAR(s[1], 2, 1e-12);
    EXPECT_NEAR(s[2], 4, 1e-12);
    EXPECT_NEAR(s[3], 0, 1e-12);
    EXPECT_NEAR(s[4], -20, 1e-12);
    EXPECT_NEAR(s[5], -40, 1e-12);
}

// Where the range is not empty, the interval is a tenth of it rounded to one digit: 44.9 gives 4,
// 0.75 gives 0.08 and 4800 gives 500. The first and last values are multiples of the interval
// inside the range, and a lower bound that is itself a multiple is passed over, so 1000 to 5800
// starts at 1500. A constant field gives 0, 1, 0.
TEST_F(CrossSectionSampling, ContourValuesOfASection) {
    struct Case {
        double lo, hi, first, interval, last;
    } cases[] = {{-3.2, 41.7, 0, 4, 40},
                 {5, 5, 0, 1, 0},
                 {0.12, 0.87, 0.16, 0.08, 0.8},
                 {-60.5, -20.1, -60, 4, -24},
                 {1000, 5800, 1500, 500, 5500}};
    for (const Case& c : cases) {
        double first, interval, last;
        Section::find_isoline_values(c.lo, c.hi, &first, &interval, &last);
        EXPECT_NEAR(interval, c.interval, 1e-12) << c.lo << " " << c.hi;
        EXPECT_NEAR(first, c.first, 1e-9) << c.lo << " " << c.hi;
        EXPECT_NEAR(last, c.last, 1e-9) << c.lo << " " << c.hi;
    }
}

// ---- The layer over the analytic dataset ----

class CrossSection : public ModelLayerFixture {
  protected:
    // The base class is set up first because the layer draws through its toolkit. The line runs 20
    // degrees along 30 N, so sections in these tests have 40 steps and 41 samples unless a test
    // moves the line.
    void SetUp() override {
        ModelLayerFixture::SetUp();
        path = write_analytic_dataset(testing::TempDir());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(read_section_dataset(path, 105, model));
        t_element = element_named(model, "T");
        ASSERT_GT(t_element, 0);
        layer.reset(
            new Section(path.c_str(), model, new mGraphicLinesegment(170, 100, 30, 120, 30)));
        layer->selection[0] = layer->selection[1] = 0;
        layer->SetCanvasSize(800, 600);
    }
    void TearDown() override {
        layer.reset();  // its lists go while the toolkit is there
        ModelLayerFixture::TearDown();
    }
    // The index is taken from the layer's own model, so it fits the model that CreateGraphicsLayer
    // searches.
    int t_index() { return field_index(layer->model, t_element); }
    int wind_index() { return field_index(layer->model, 11); }
    // A position that does not exist throws from at(), and a sub-layer of another kind gives null.
    mGraphicLayerGeneralGrid* grid_layer(int position) {
        return dynamic_cast<mGraphicLayerGeneralGrid*>(
            layer->layers->graphics_layers.at(position).layer);
    }
    mGraphicLayerStream* wind_layer(int position) {
        return dynamic_cast<mGraphicLayerStream*>(
            layer->layers->graphics_layers.at(position).layer);
    }

    std::string path;
    UniversalModel model;
    int t_element = -1;
    std::unique_ptr<Section> layer;
};

TEST_F(CrossSection, TemperatureSectionHoldsTheFieldAlongTheLine) {
    layer->SetLevelRange(300, 1000);
    ASSERT_TRUE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    ASSERT_EQ(layer->layers->layer_count(), 1);
    EXPECT_EQ(layer->layers->graphics_layers[0].layer_type, 24);
    // The index is compared with the low 32 bits of the layer's id.
    EXPECT_EQ(int(unsigned(layer->layers->graphics_layers[0].layer->id)), t_index());
    mGraphicLayerGeneralGrid* sub = grid_layer(0);
    ASSERT_NE(sub, nullptr);
    const micaps_data24& g = sub->grid;
    ASSERT_EQ(g.nx, 41);
    ASSERT_EQ(g.ny, 4);
    EXPECT_EQ(g.levels, (std::vector<double>{300, 500, 850, 1000}));
    // Each level is one row of 41 samples, lowest pressure first, so sample i of level r is at r *
    // 41 + i.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i <= 40; ++i)
            ASSERT_NEAR(g.gridPtr()[r * 41 + i], analytic_t(100 + 0.5 * i, 30, g.levels[size_t(r)]),
                        1e-9);
    // The corner at 100 E and 300 hPa serves as the lowest value of the section and the one at 120
    // E and 1000 hPa as the highest. The contour interval must come from the sampled values, not
    // from the whole field.
    double first, interval, last;
    Section::find_isoline_values(analytic_t(100, 30, 300), analytic_t(120, 30, 1000), &first,
                                 &interval, &last);
    EXPECT_EQ(g.contour_interval, interval);
    EXPECT_FALSE(sub->contours.empty());
    // Placed on the canvas: rows through the pressure table, samples by the scale.
    EXPECT_EQ(sub->converter.y_table, (std::vector<float>{300, 500, 850, 1000}));
    float x, y;
    // Sample 40 on row 3 is the far end of the line at 1000 hPa, the bottom right corner of the
    // plot: 50 + 700 across and 37 + 526 down.
    sub->converter.convert(40, 3, &x, &y);
    EXPECT_NEAR(x, 50 + 700, 1e-3);
    EXPECT_NEAR(y, 37 + 526, 1e-2);
}

// Both bounds are inclusive and may come in either order. A range of 850 to 850.5 therefore keeps
// one level, while 100 to 200 holds none of the dataset's levels and makes the creation fail.
TEST_F(CrossSection, LevelsWithinTheRangeWhateverTheOrder) {
    struct Case {
        float a, b;
        std::vector<double> rows;
    } cases[] = {{1000, 300, {300, 500, 850, 1000}},
                 {400, 900, {500, 850}},
                 {850, 850.5f, {850}},
                 {100, 200, {}}};
    for (const Case& c : cases) {
        layer->SetLevelRange(c.a, c.b);
        const bool made = layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param());
        EXPECT_EQ(made, !c.rows.empty()) << c.a << " " << c.b;
        if (made) {
            // The same field is created again on every round and read at position 0, so a new
            // creation must not leave an older section in front of it.
            EXPECT_EQ(grid_layer(0)->grid.levels, c.rows) << c.a << " " << c.b;
        }
    }

    // A list kept from the ground up, and the ascending list 100 ... 1000.
    for (bool descending : {true, false}) {
        const std::vector<int> list =
            descending ? std::vector<int>{1000, 850, 500, 300}
                       : std::vector<int>{100, 200, 300, 400, 500, 700, 850, 1000};
        // The model is built by hand because the order of its levels matters here.
        UniversalModel hand;
        tagUniversalModelElement e;
        e.id = 46;
        e.level_type = 100;
        e.dimension = 3;
        tagUniversalModelTemporalData t;
        for (int level : list) {
            t.levels.push_back(level);
            t.grids.push_back(
                grid(31, 21, [level](int c, int r) { return analytic_t(100 + c, 30 + r, level); }));
        }
        t.level_count = int(list.size());
        e.times.push_back(t);
        hand.elements.push_back(e);
        // As in the other hand-built models, the bit counts are found after the last element is in
        // and before MakeCommonIndex is called.
        hand.FindCommonIndexBitCounts();
        Section s("hand", hand, new mGraphicLinesegment(170, 100, 30, 120, 30));
        s.selection[0] = s.selection[1] = 0;
        s.SetLevelRange(100, 500);
        ASSERT_TRUE(s.CreateGraphicsLayer(hand.MakeCommonIndex(46, 100, 0, 0), no_oa(),
                                          isoline_analysis_param()));
        auto* sub = dynamic_cast<mGraphicLayerGeneralGrid*>(s.layers->graphics_layers[0].layer);
        // The rows keep the order of the level list and are not sorted: a descending list gives
        // 500 before 300.
        const std::vector<double> want = descending ? std::vector<double>{500, 300}
                                                    : std::vector<double>{100, 200, 300, 400, 500};
        EXPECT_EQ(sub->grid.levels, want);
        // Labels and data have to be picked in the same order. The first sample is therefore
        // compared with the field at the level its row claims.
        EXPECT_NEAR(sub->grid.gridPtr()[0], analytic_t(100, 30, sub->grid.levels[0]), 1e-9);
    }
}

// Wind becomes a sub-layer of type 11 instead of 24, with both components sampled along the same
// line. The range is given from 1000 to 300 and the rows still follow the dataset's order.
TEST_F(CrossSection, WindSectionTakesBothComponents) {
    layer->SetLevelRange(1000, 300);
    ASSERT_TRUE(layer->CreateGraphicsLayer(wind_index(), no_oa(), isoline_analysis_param()));
    ASSERT_EQ(layer->layers->graphics_layers[0].layer_type, 11);
    mGraphicLayerStream* sub = wind_layer(0);
    ASSERT_NE(sub, nullptr);
    const micaps_data11& w = sub->wind;
    ASSERT_EQ(w.nx, 41);
    ASSERT_EQ(w.ny, 4);
    EXPECT_EQ(w.levels, (std::vector<double>{300, 500, 850, 1000}));
    // The section's axes count samples and rows, not degrees: 41 samples run from 0 to 40 and four
    // levels from 0 to 3.
    EXPECT_EQ(w.lon_start, 0);
    EXPECT_EQ(w.lon_end, 40);
    EXPECT_EQ(w.lat_end, 3);
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i <= 40; i += 5) {
            EXPECT_NEAR(w.gridPtrU()[r * 41 + i],
                        analytic_u(100 + 0.5 * i, 30, w.levels[size_t(r)]), 1e-9);
            EXPECT_NEAR(w.gridPtrV()[r * 41 + i],
                        analytic_v(100 + 0.5 * i, 30, w.levels[size_t(r)]), 1e-9);
        }
    EXPECT_TRUE(sub->contours.empty());
    // The sub-layer must place its barbs through its own diagram converter, since a sample number
    // means nothing to a map projection.
    EXPECT_EQ(sub->current_converter, &sub->diagram_converter);
}

TEST_F(CrossSection, RefusedWithoutLineSelectionOrRangeAndOnMapProjections) {
    layer->SetLevelRange(300, 1000);
    // This section has a model, a selection and a range, so the missing line is the sole reason
    // for the refusal. The cases below take away one condition at a time in the same way.
    Section bare(path.c_str());
    bare.model = layer->model;
    bare.selection[0] = bare.selection[1] = 0;
    bare.SetLevelRange(300, 1000);
    EXPECT_FALSE(
        bare.CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));  // no line
    layer->selection[1] = -1;
    EXPECT_FALSE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    layer->selection[1] = 0;
    EXPECT_FALSE(layer->CreateGraphicsLayer(field_index(layer->model, 99), no_oa(),
                                            isoline_analysis_param()));
    EXPECT_FALSE(
        layer->CreateGraphicsLayer(-1, no_oa(), isoline_analysis_param()));  // no sub-layers yet
    // Equal bounds count as no range, even though 500 hPa is one of the dataset's levels.
    layer->SetLevelRange(500, 500);
    EXPECT_FALSE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    // None of the refusals may leave a half-made sub-layer behind.
    EXPECT_EQ(layer->layers->layer_count(), 0);

    // A polar-stereographic field: metres are no degrees.
    UniversalModel polar;
    micaps_data4 g = grid(31, 21, [](int c, int r) { return c + r; });
    g.projection = 20;
    // The grid step is 25000, far from anything the line's degrees could be matched with.
    g.lon_step = g.lat_step = 25000;
    polar.AddGridField(46, "T", "T", 500, 100, "isobaric", "hPa", 0, "C", 2024, 3, 1, 0, 0, 0, g);
    polar.AddGridField(46, "T", "T", 850, 100, "isobaric", "hPa", 0, "C", 2024, 3, 1, 0, 0, 0, g);
    polar.FindCommonIndexBitCounts();
    Section s("polar", polar, new mGraphicLinesegment(170, 100, 30, 120, 30));
    s.selection[0] = s.selection[1] = 0;
    s.SetLevelRange(300, 1000);
    // A refusal is just false, whatever its cause. The captured message shows that the projection
    // was the reason here.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.CreateGraphicsLayer(polar.MakeCommonIndex(46, 100, 0, 0), no_oa(),
                                       isoline_analysis_param()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("map projection"), std::string::npos);
    EXPECT_EQ(s.layers->layer_count(), 0);
}

// Element 10 holds both components in one grid and has to take the wind path like element 11, not
// the contour path.
TEST_F(CrossSection, ElementTenIsAWindSection) {
    UniversalModel hand;
    micaps_data4 g = grid(31, 21, [](int, int) { return 0; });
    double* uv = static_cast<double*>(std::malloc(sizeof(double) * 31 * 21 * 2));
    // The first 651 values are the u component and the next 651 the v component. The two constants
    // differ in sign and size, so swapped components would be noticed.
    for (int k = 0; k < 31 * 21; ++k) uv[k] = 3, uv[31 * 21 + k] = -4;
    g.set_gridPtr(uv);
    hand.AddGridField(10, "WIND", "wind", 500, 100, "isobaric", "hPa", 0, "m/s", 2024, 3, 1, 0, 0,
                      0, g);
    hand.AddGridField(10, "WIND", "wind", 850, 100, "isobaric", "hPa", 0, "m/s", 2024, 3, 1, 0, 0,
                      0, g);
    hand.FindCommonIndexBitCounts();
    Section s("hand", hand, new mGraphicLinesegment(170, 100, 30, 120, 30));
    s.selection[0] = s.selection[1] = 0;
    s.SetLevelRange(300, 1000);
    ASSERT_TRUE(s.CreateGraphicsLayer(hand.MakeCommonIndex(10, 100, 0, 0), no_oa(),
                                      isoline_analysis_param()));
    ASSERT_EQ(s.layers->graphics_layers[0].layer_type, 11);
    auto* w = dynamic_cast<mGraphicLayerStream*>(s.layers->graphics_layers[0].layer);
    EXPECT_EQ(w->wind.gridPtrU()[7], 3);
    EXPECT_EQ(w->wind.gridPtrV()[7], -4);
}

// Moving the line or changing the range samples every field again. The settings made by the user
// must come through both rebuilds, while whatever depends on the data has to follow the new
// values.
TEST_F(CrossSection, NewLinesAndRangesRebuildEverySubLayerKeepingItsSettings) {
    layer->SetLevelRange(300, 1000);
    ASSERT_TRUE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(wind_index(), no_oa(), isoline_analysis_param()));
    // Colour, width and wind type are changed first, so that a rebuild which fell back to defaults
    // would be seen.
    tagGraphicContourParam p = grid_layer(0)->contours[0].param;
    p.color_index = -1;
    p.color = 0xff336699u;
    p.line_width = 3;
    grid_layer(0)->set_contour_param(t_index(), p);
    wind_layer(1)->param.graphics_type = 2;

    EXPECT_EQ(layer->SetCrossLinePosition(110, 21, 110, 39), 0);  // 18 degrees northward: 36 steps
    EXPECT_EQ(layer->sample_last, 36);
    ASSERT_EQ(layer->layers->layer_count(), 2);
    EXPECT_EQ(int(unsigned(layer->layers->graphics_layers[0].layer->id)), t_index());
    // The sub-layer is fetched again after the rebuild instead of using a pointer from before it.
    mGraphicLayerGeneralGrid* t = grid_layer(0);
    ASSERT_EQ(t->grid.nx, 37);
    // Sample 36 is the last one of the first row, the northern end of the line at 300 hPa.
    EXPECT_NEAR(t->grid.gridPtr()[36], analytic_t(110, 39, 300), 1e-9);
    ASSERT_FALSE(t->contours.empty());
    EXPECT_EQ(t->contours[0].param.color, 0xff336699u);
    EXPECT_EQ(t->contours[0].param.line_width, 3);
    // The contour range follows the new values.
    EXPECT_EQ(t->contours[0].ia.level_begin, t->grid.contour_first);
    EXPECT_EQ(t->contours[0].ia.level_end, t->grid.contour_last);
    EXPECT_EQ(wind_layer(1)->param.graphics_type, 2);
    EXPECT_NEAR(wind_layer(1)->wind.gridPtrV()[36], analytic_v(110, 39, 300), 1e-9);

    layer->SetLevelRange(500, 1000);
    // From 500 to 1000 the levels 500, 850 and 1000 remain.
    EXPECT_EQ(grid_layer(0)->grid.ny, 3);
    EXPECT_EQ(wind_layer(1)->wind.ny, 3);
    EXPECT_EQ(grid_layer(0)->contours[0].param.color, 0xff336699u);
}

// A hint fills in the range as long as none is known; later hints are ignored, but SetLevelRange
// replaces it. The range is returned in the order it was given, while the axis always has the
// smaller pressure as its minimum.
TEST_F(CrossSection, HintAppliesOnceSetAlwaysAndTheAxisFollows) {
    EXPECT_FLOAT_EQ(layer->pressure_min, 20);
    EXPECT_FLOAT_EQ(layer->pressure_max, 1000);
    layer->HintLevelRange(100, 1000);
    float a, b;
    layer->GetLevelRange(a, b);
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 1000);
    layer->HintLevelRange(300, 850);
    layer->GetLevelRange(a, b);
    EXPECT_EQ(a, 100);
    layer->SetLevelRange(850, 300);
    layer->GetLevelRange(a, b);
    EXPECT_EQ(a, 850);
    EXPECT_EQ(b, 300);
    EXPECT_FLOAT_EQ(layer->pressure_min, 300);
    EXPECT_FLOAT_EQ(layer->pressure_max, 850);
    // An 800 by 600 canvas is divided into 50 + 700 + 50 across and 37 + 526 + 37 down.
    EXPECT_EQ(layer->left_margin, 50);
    EXPECT_EQ(layer->top_margin, 37);
    EXPECT_EQ(layer->plot_width, 700);
    EXPECT_EQ(layer->plot_height, 526);
    // The axis is logarithmic in pressure, so the scale is pixels per unit of ln p, about 505
    // here. Across, the 40 steps of the line get 17.5 pixels each.
    EXPECT_NEAR(layer->y_scale, 526 / std::log(850.0 / 300.0), 1e-3);
    EXPECT_NEAR(layer->x_scale, 700 / 40.0, 1e-4);
}

// Everything that can be saved is given an unusual value first, written as text, and read into a
// section that knows just its path and canvas size.
TEST_F(CrossSection, SessionBlockRestoresLineRangeAxisSelectionAndSubLayers) {
    mGraphicLinesegment* styled =
        new mGraphicLinesegment(170, 101, 31, 119, 37, 0xff00aa00u, 3, 0x00ff);
    layer->SetCrossLine(styled);
    layer->selection[0] = 2;
    layer->selection[1] = 5;
    layer->SetLevelRange(1000, 300);
    ASSERT_TRUE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(wind_index(), no_oa(), isoline_analysis_param()));
    tagGraphicContourParam p = grid_layer(0)->contours[0].param;
    p.color_index = -1;
    p.color = 0xff336699u;
    grid_layer(0)->set_contour_param(t_index(), p);
    layer->layers->graphics_layers[0].visible = false;
    wind_layer(1)->param.graphics_type = 2;
    wind_layer(1)->param.line_width = 2;

    std::ostringstream out;
    layer->write_session_blocks(out, 18);
    const std::string block = out.str();
    // The colour 0xff00aa00 is written in decimal as 4278233600 and the line style 0x00ff as 255.
    // The range stands in its given order with the two selections behind it, then the model's
    // source number. Searching backwards from position 0 makes this a test of how the block
    // begins.
    ASSERT_EQ(block.rfind("CrossSectionGeometry 1\nlinesegment 170 101 31 119 37 4278233600 3 "
                          "255\n1000 300 2 5\n105\n",
                          0),
              0u)
        << block;

    Section restored(path.c_str());
    // The canvas size is not part of the checked header and is set by hand; without it the scales
    // could not be compared below.
    restored.SetCanvasSize(800, 600);
    std::istringstream in(block);
    ASSERT_TRUE(in >> restored);
    float x0, y0, x1, y1;
    ASSERT_EQ(restored.GetCrossLinePosition(x0, y0, x1, y1), 0);
    EXPECT_EQ(x0, 101);
    EXPECT_EQ(y1, 37);
    EXPECT_EQ(restored.cross_line()->colour, 0xff00aa00u);
    EXPECT_EQ(restored.cross_line()->line_width, 3);
    EXPECT_EQ(restored.cross_line()->line_style, 0x00ff);
    float a, b;
    restored.GetLevelRange(a, b);
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 300);
    EXPECT_FLOAT_EQ(restored.pressure_min, 300);
    EXPECT_FLOAT_EQ(restored.pressure_max, 1000);
    EXPECT_FLOAT_EQ(restored.y_scale, layer->y_scale);
    EXPECT_EQ(restored.selection[0], 2);
    EXPECT_EQ(restored.selection[1], 5);
    // The model was not handed over, so reading the block has to load the dataset again before any
    // sub-layer can be made.
    EXPECT_EQ(restored.model.source, 105);
    ASSERT_EQ(restored.layers->layer_count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(restored.layers->graphics_layers[i].layer_type,
                  layer->layers->graphics_layers[i].layer_type);
        EXPECT_EQ(restored.layers->graphics_layers[i].layer->id,
                  layer->layers->graphics_layers[i].layer->id);
        EXPECT_EQ(restored.layers->graphics_layers[i].visible,
                  layer->layers->graphics_layers[i].visible);
    }
    auto* t = dynamic_cast<mGraphicLayerGeneralGrid*>(restored.layers->graphics_layers[0].layer);
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->contours.empty());
    EXPECT_EQ(t->contours[0].param.color, 0xff336699u);
    EXPECT_EQ(t->grid.levels, grid_layer(0)->grid.levels);
    // The samples are computed anew from the dataset along the restored line, and the same steps
    // must give exactly the same number.
    EXPECT_EQ(t->grid.gridPtr()[5], grid_layer(0)->grid.gridPtr()[5]);
    auto* w = dynamic_cast<mGraphicLayerStream*>(restored.layers->graphics_layers[1].layer);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->param.graphics_type, 2);
    EXPECT_EQ(w->param.line_width, 2);
    EXPECT_EQ(w->wind.gridPtrU()[7], wind_layer(1)->wind.gridPtrU()[7]);

    // The same block written again.
    std::ostringstream again;
    restored.write_session_blocks(again, 18);
    // The first 87 characters are the line, range, selections and source; the rest of the 120
    // reaches into the sub-layers.
    EXPECT_EQ(again.str().substr(0, 120), block.substr(0, 120));
}

// Covers blocks that are valid but incomplete, and one that is broken. A missing field costs its
// own sub-layer and nothing else, whereas a text that ends early is an error.
TEST_F(CrossSection, SessionWithoutLineAndWithAFieldGone) {
    Section lineless(path.c_str());
    lineless.model = layer->model;
    lineless.SetLevelRange(200, 900);
    std::ostringstream out;
    lineless.write_session_blocks(out, 18);
    // Without a line the flag is 0 and no linesegment row follows. The selections stand at -1.
    EXPECT_EQ(out.str().rfind("CrossSectionGeometry 0\n200 900 -1 -1\n", 0), 0u) << out.str();
    Section restored(path.c_str());
    std::istringstream in(out.str());
    ASSERT_TRUE(in >> restored);
    float x0, y0, x1, y1;
    EXPECT_EQ(restored.GetCrossLinePosition(x0, y0, x1, y1), -1);
    EXPECT_EQ(restored.level_range[1], 900);
    EXPECT_EQ(restored.layers->layer_count(), 0);

    // The first saved field is no longer in the dataset: the second keeps its own settings.
    layer->SetLevelRange(300, 1000);
    ASSERT_TRUE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(wind_index(), no_oa(), isoline_analysis_param()));
    wind_layer(1)->param.graphics_type = 2;
    layer->layers->graphics_layers[1].visible = false;
    std::ostringstream full;
    layer->write_session_blocks(full, 18);
    std::string text = full.str();
    // The index is searched with a line break on both sides, so that its digits are not found
    // inside a longer number.
    const std::string saved = "\n" + std::to_string(t_index()) + "\n";
    const size_t at = text.find(saved);
    ASSERT_NE(at, std::string::npos);
    // Element 99 is not in the dataset, so the first sub-layer can no longer be made.
    text.replace(at, saved.size(),
                 "\n" + std::to_string(layer->model.MakeCommonIndex(99, 100, 0, 0)) + "\n");
    Section partial(path.c_str());
    std::istringstream damaged(text);
    ASSERT_TRUE(damaged >> partial);
    ASSERT_EQ(partial.layers->layer_count(), 1);
    // The wind section moves up to position 0 but must keep the hidden state and type saved with
    // it. Settings handed out by position would give it those of the lost temperature section.
    EXPECT_EQ(partial.layers->graphics_layers[0].layer_type, 11);
    EXPECT_FALSE(partial.layers->graphics_layers[0].visible);
    EXPECT_EQ(dynamic_cast<mGraphicLayerStream*>(partial.layers->graphics_layers[0].layer)
                  ->param.graphics_type,
              2);

    // A block cut short fails the stream.
    Section cut(path.c_str());
    std::istringstream shortened(text.substr(0, text.size() / 2));
    // The captured text is dropped; only the state of the stream counts.
    testing::internal::CaptureStderr();
    shortened >> cut;
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shortened);
}

TEST_F(CrossSection, CanvasDrawsFrameAxesAndLabels) {
    layer->SetLevelRange(300, 1000);
    ASSERT_TRUE(layer->CreateGraphicsLayer(t_index(), no_oa(), isoline_analysis_param()));
    // The flag is set before drawing so that the check afterwards shows it is still on.
    mGraphicComponent::apply_dynamic_content = true;
    // Calls recorded while the layer was being built are dropped, leaving those of the drawing
    // alone.
    rec->clear();
    layer->DrawCrossSectionGraphics();
    EXPECT_TRUE(mGraphicComponent::apply_dynamic_content);
    const mgral_recorded_call* bg = rec->last("backgroundColor");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->args, (std::vector<double>{1, 1, 1, 0}));
    EXPECT_GT(rec->count("executeBatchList"), 0);  // the isolines
    std::vector<std::string> texts;
    for (const mgral_recorded_call* c : rec->named("drawString")) texts.push_back(c->text);
    auto has = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    // Positions are written with one decimal in a width of five, which explains the two blanks
    // before 30.0. Both ends and the middle of the line are labelled.
    EXPECT_TRUE(has("(100.0,  30.0)"));
    EXPECT_TRUE(has("(110.0,  30.0)"));
    EXPECT_TRUE(has("(120.0,  30.0)"));
    // The axis labels are fixed pressure values within the range, not the dataset's four levels:
    // 400 and 925 appear although no field exists there.
    for (const char* p : {"300", "400", "500", "600", "700", "850", "925", "1000"})
        EXPECT_TRUE(has(p)) << p;
    EXPECT_FALSE(has("250"));
    EXPECT_FALSE(has("(125.0,  30.0)"));
    // 1000 hPa on the bottom edge, at the left and right of the plot.
    for (const mgral_recorded_call* c : rec->named("drawString"))
        if (c->text == "1000") {
            // The second argument is the vertical position, and 1000 hPa is the largest pressure
            // of the range.
            EXPECT_NEAR(c->args[1], 37 + 526, 1e-3);
        }
    // The line style has to be back at 0, or whatever is drawn next would inherit it.
    EXPECT_EQ(rec->lineStylePattern, 0);
    // Without a line only the sub-layers would show: no axes.
    Section bare(path.c_str());
    rec->clear();
    bare.DrawCrossSectionGraphics();
    EXPECT_EQ(rec->count("drawString"), 0);
}

// ---- The GrADS sample ----

TEST_F(ModelLayerFixture, GradsSampleSectionsTakeAllSevenLevels) {
    UniversalModel model;
    ASSERT_TRUE(read_section_dataset(kGradsSample, 109, model));
    Section s(kGradsSample, model, new mGraphicLinesegment(170, 60, 22, 140, 50));
    s.selection[0] = s.selection[1] = 0;
    // No range has been set before, so the hint alone is enough to make the sections.
    s.HintLevelRange(100, 1000);
    const int t = field_index(s.model, element_named(s.model, "T"));
    ASSERT_TRUE(s.CreateGraphicsLayer(t, no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(s.CreateGraphicsLayer(field_index(s.model, 11), no_oa(), isoline_analysis_param()));
    auto* temperature = dynamic_cast<mGraphicLayerGeneralGrid*>(s.layers->graphics_layers[0].layer);
    auto* wind = dynamic_cast<mGraphicLayerStream*>(s.layers->graphics_layers[1].layer);
    ASSERT_NE(temperature, nullptr);
    ASSERT_NE(wind, nullptr);
    const std::vector<double> seven = {100, 200, 300, 500, 700, 850, 1000};
    EXPECT_EQ(temperature->grid.levels, seven);
    EXPECT_EQ(wind->wind.levels, seven);
    // The line is about 84.76 degrees long; twice that is cut to 169 steps, which gives 170
    // samples.
    EXPECT_EQ(temperature->grid.nx, int(2 * std::hypot(80.0, 28.0)) + 1);
    // The first sample is the dataset's value at 60 E, 22 N (a grid point).
    micaps_data4* g = s.model.FindGridField(t);
    ASSERT_NE(g, nullptr);
    // The sample's grid has steps of 5 degrees from 0 E and 4 degrees from 90 S, so the point is
    // column 12, row 28. The section's first row is 100 hPa, so the grid found for this index has
    // to be that level.
    const int column = 60 / 5, row = (22 + 90) / 4;
    ASSERT_NE(g->gridPtr(), nullptr);
    EXPECT_NEAR(temperature->grid.gridPtr()[0], g->gridPtr()[row * g->nx + column], 1e-9);
}

}  // namespace
