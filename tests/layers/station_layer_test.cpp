// Station-value layer: labels, classes and colours, thresholds, the thinning
// table, analysis of a real type-3 file and the settings line.
#include <sstream>

#include "data/micaps_station_files.h"
#include "graphics/mCanvasLabels.h"
#include "layers/station/mGraphicLayerStation.h"
#include "station_fixture.h"

namespace {

micaps_data3 values(int level, const std::vector<micapsData3Record>& stations) {
    micaps_data3 d;
    std::snprintf(d.description, sizeof d.description, "test values");
    d.level = level;
    d.stations = stations;
    d.station_count = static_cast<int>(stations.size());
    return d;
}

// The plot's elements, without the halos under the value labels.
std::vector<PlottedElement> plots(const mgral_recording& rec) {
    std::vector<PlottedElement> out;
    for (const PlottedElement& p : plotted(rec))
        if (p.name != "drawGeometricObject") out.push_back(p);
    return out;
}

class StationLayer : public StationFixture {};

TEST_F(StationLayer, LabelIdAndDotAtTheirOffsetsSizesAndColours) {
    mGraphicLayerStation layer("v", values(500, {{54511, 116.47, 20.0, 31.3, -3.24}}));
    layer.param.show_flags = 7;
    layer.Draw();
    float x, y;
    image_of(116.47f, 20.0f, &x, &y);
    std::vector<PlottedElement> e = plots(*rec);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].text, "-3.2");
    EXPECT_EQ(e[0].rgb, 0x00b050u);  // general class 4 (above -10, not above 0)
    EXPECT_EQ(e[1].text, "54511");
    EXPECT_EQ(e[1].rgb, 0xc0c0c0u);
    EXPECT_EQ(e[2].name, "drawStationAsDot");
    EXPECT_EQ(e[2].rgb, 0x00ffffu);
    const double want[2][5] = {{x, y, 1, -1, 0.6}, {x, y, 1, 1, 0.6}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(e[i].args[0], want[i][0], 1e-3);
        EXPECT_NEAR(e[i].args[1], want[i][1], 1e-3);
        EXPECT_FLOAT_EQ(e[i].args[2], want[i][2]);
        EXPECT_FLOAT_EQ(e[i].args[3], want[i][3]);
        EXPECT_FLOAT_EQ(e[i].args[5], want[i][4]);
    }
    layer.param.multi_color = false;
    rec->clear();
    layer.Draw();
    EXPECT_EQ(plots(*rec)[0].rgb, 0x00ffffu) << "the value colour";
}

TEST_F(StationLayer, TracesAndClassColours) {
    struct Case {
        int level;
        double value;
        int decimals;
        const char* text;
        unsigned rgb;
    } cases[] = {
        {-2, 0, 1, "T", 0x0000ff},         {-2, 0.05, 1, "T", 0x7030a0},
        {500, 0.05, 1, "0.1", 0xfff59e},   {-1, 13, 0, "13", 0x0080ff},
        {-1, 600, 1, "600.0", 0xc00000},   {500, -40, 1, "-40.0", 0x0000ff},
        {850, 41, 2, "41.00", 0xff00ff},   {-1, -3.2, 1, "-3.2", 0x0000ff},
        {-1, -0.04, 2, "-0.04", 0x0000ff},  // frost of a temperature file is no trace
    };
    for (const Case& c : cases) {
        mGraphicLayerStation layer("v", values(c.level, {{1, 110, 10, 0, c.value}}));
        layer.param.decimals = c.decimals;
        rec->clear();
        layer.Draw();
        std::vector<PlottedElement> e = plots(*rec);
        ASSERT_EQ(e.size(), 2u) << c.value;  // label and dot
        EXPECT_EQ(e[0].text, c.text) << c.level << " " << c.value;
        EXPECT_EQ(e[0].rgb, c.rgb) << c.level << " " << c.value;
    }
}

// A dark class colour stands on a light halo, a light one on a dark halo: one quad each on the
// flat chart.
TEST_F(StationLayer, ValueLabelsStandOnHalosOfTheOtherLightness) {
    mGraphicLayerStation layer("v", values(500, {{1, 110, 10, 0, -40}, {2, 115, 10, 0, 15}}));
    layer.param.show_flags = 1;
    layer.Draw();
    std::vector<unsigned> halos;
    for (const PlottedElement& p : plotted(*rec))
        if (p.name == "drawGeometricObject") {
            EXPECT_EQ(p.args[0], 4) << "triangles";
            halos.push_back(p.rgb);
        }
    ASSERT_EQ(halos.size(), 2u);
    EXPECT_EQ(halos[0], 0xffffffu) << "under the blue of -40";
    EXPECT_EQ(halos[1], 0x1a1a1au) << "under the yellow of 15";
    // The box has no halos: each label stands on an outline of four copies of the other
    // lightness, a pixel about its glyphs.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    layer.OnDimensionChanged();
    rec->clear();
    for (int i : {0, 1}) layer.draw_one_station(i);
    std::vector<unsigned> colours[2];
    for (const PlottedElement& p : plots(*rec))
        if (p.name.compare(0, 10, "drawString") == 0)
            colours[p.text == "15.0" ? 1 : 0].push_back(p.rgb);
    EXPECT_EQ(colours[0],
              (std::vector<unsigned>{0xffffff, 0xffffff, 0xffffff, 0xffffff, 0x0000ff}));
    EXPECT_EQ(colours[1],
              (std::vector<unsigned>{0x1a1a1a, 0x1a1a1a, 0x1a1a1a, 0x1a1a1a, 0xffff00}));
}

TEST_F(StationLayer, ThresholdModesAndMissingValues) {
    mGraphicLayerStation layer("v", values(500, {{1, 110, 10, 0, 5},
                                                 {2, 111, 10, 0, 6},
                                                 {3, 112, 10, 0, 4.9},
                                                 {4, 113, 10, 0, 9999}}));
    layer.param.show_flags = 1;
    auto labels = [&] {
        rec->clear();
        layer.Draw();
        std::string all;
        for (const PlottedElement& p : plots(*rec)) all += p.text + " ";
        return all;
    };
    EXPECT_EQ(labels(), "5.0 6.0 4.9 ") << "filter off: every value but the missing one";
    layer.param.threshold_filter = true;
    layer.param.threshold = 5;
    EXPECT_EQ(labels(), "5.0 6.0 ");
    layer.param.threshold_mode = false;
    EXPECT_EQ(labels(), "4.9 ");
}

// Two stations a hundredth of a degree apart share a cell; a third stands apart. A cell keeps
// the largest amount of rain, of other elements the value furthest from the file's median, and
// of equal weights the later station.
TEST_F(StationLayer, ThinningKeepsTheExtremeOfACell) {
    mGraphicComponent::apply_dynamic_content = true;
    const struct {
        int level;
        double first, second;
        const char* kept;
    } cases[] = {{-1, 9.4, 0.5, "9.4"}, {-1, 0.5, 9.4, "9.4"}, {500, 1, 2, "1.0"},
                 {500, 3, 2, "3.0"},    {500, 2, 2, "2.0"},    {-1, 0.5, 0.5, "0.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.kept);
        mGraphicLayerStation layer("v", values(c.level, {{1, 110, 10, 0, c.first},
                                                         {2, 110.01, 10.01, 0, c.second},
                                                         {3, 120, 15, 0, 2}}));
        layer.param.show_flags = 1;
        mCanvasLabels::restart();  // the places of the case before are free again
        rec->clear();
        layer.Draw();
        std::vector<PlottedElement> e = plots(*rec);
        ASSERT_EQ(e.size(), 2u);
        EXPECT_TRUE(find_text(e, c.kept));
    }
}

TEST_F(StationLayer, ThinningKeepsTheLaterStationOfEqualWeightAndRebuildsOncePerView) {
    // Two stations a hundredth of a degree apart share a cell; a third stands apart.
    mGraphicLayerStation layer(
        "v", values(500, {{1, 110, 10, 0, 1}, {2, 110.01, 10.01, 0, 3}, {3, 120, 15, 0, 2}}));
    layer.param.show_flags = 1;
    layer.Draw();
    EXPECT_EQ(rec->count("drawString"), 3) << "thinning off: every visible station";
    EXPECT_EQ(layer.histogram.rebuild_count, 0);

    mGraphicComponent::apply_dynamic_content = true;
    rec->clear();
    layer.Draw();
    std::vector<PlottedElement> e = plots(*rec);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].text, "3.0") << "the later station of the shared cell";
    EXPECT_EQ(e[1].text, "2.0");
    layer.Draw();
    EXPECT_EQ(layer.histogram.rebuild_count, 1) << "the same scale reuses the table";
    mGraphicComponent::scale = 2;
    layer.Draw();
    layer.Draw();
    EXPECT_EQ(layer.histogram.rebuild_count, 2) << "a zoom rebuilds once";
    // A pan: the plots stay while the view is dragged, the table follows once it stands.
    const float kept = mGraphicComponent::offsetx;
    mGraphicComponent::update_content = false;
    mGraphicComponent::offsetx = kept + 40;
    layer.Draw();
    EXPECT_EQ(layer.histogram.rebuild_count, 2) << "dragged";
    mGraphicComponent::update_content = true;
    layer.Draw();
    layer.Draw();
    EXPECT_EQ(layer.histogram.rebuild_count, 3) << "let go";
    mGraphicComponent::offsetx = kept;
}

TEST_F(StationLayer, TwoLayersOfOneTitleKeepTheirOwnTables) {
    mGraphicComponent::apply_dynamic_content = true;
    micaps_data3 d = values(500, {{1, 110, 10, 0, 1}, {2, 130, 10, 0, 2}});
    mGraphicLayerStation a("a", d), b("b", d);
    a.Draw();
    b.Draw();
    mGraphicComponent::scale = 4;
    a.Draw();
    b.Draw();
    EXPECT_EQ(a.histogram.rebuild_count, 2);
    EXPECT_EQ(b.histogram.rebuild_count, 2) << "b's table follows the zoom too";
    EXPECT_FLOAT_EQ(b.histogram.thinned_for.scale, 4);
    mGraphicLayerStation c("c", values(500, {{1, 110, 10, 0, 1}}));
    std::snprintf(c.data.description, sizeof c.data.description, "another title");
    for (int i = 0; i < 3; ++i) {
        a.Draw();
        c.Draw();
    }
    EXPECT_EQ(a.histogram.rebuild_count, 2) << "another title does not disturb a's table";
    EXPECT_EQ(c.histogram.rebuild_count, 1);
}

TEST_F(StationLayer, EmptyRecordAndDegenerateCell) {
    mGraphicLayerStation empty("e", values(500, {}));
    const float want[4] = {360, -360, 90, -90};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(empty.histogram.bounds[i], want[i]);
    for (bool thin : {false, true}) {
        mGraphicComponent::apply_dynamic_content = thin;
        rec->clear();
        empty.Draw();
        EXPECT_EQ(plots(*rec).size(), 0u);
    }
    // A cell of no width (a picking miss at the centre) or one that would make
    // a table of billions of cells: no table, the visible stations are spread instead.
    mStationHistogram h(30);
    h.set_stations({110, 120, 200}, {10, 20, 20});
    EXPECT_FALSE(h.generate_station_histogram(110, 200, 10, 20, 0));
    EXPECT_FALSE(h.generate_station_histogram(110, 200, 10, 20, 1e-5f));
    EXPECT_TRUE(h.cells.empty());
    ASSERT_TRUE(h.generate_station_histogram(110, 200, 10, 20, 10));
    EXPECT_EQ(h.columns, 10);
    EXPECT_EQ(h.rows, 2);
    // Stations over the whole globe and a cell of no pixels: far too many cells.
    mGraphicLayerStation layer("v", values(500, {{1, 110, 10, 0, 1},
                                                 {2, 110.01, 10, 0, 2},
                                                 {3, -179, -89, 0, 3},
                                                 {4, 179, 89, 0, 4}}));
    layer.histogram.cell_pixels = 0;
    mGraphicComponent::apply_dynamic_content = true;
    rec->clear();
    layer.Draw();
    EXPECT_TRUE(layer.histogram.fallback);
    EXPECT_TRUE(layer.histogram.cells.empty());
    // The visible stations are still spread on screen: of the two a hundredth of a degree
    // apart, one is drawn.
    EXPECT_EQ(rec->count("drawString"), 1);
}

TEST_F(StationLayer, RealMaximumTemperaturesPlotAndRainAnalyses) {
    micaps_data3 t;
    ASSERT_EQ(read_datatype3(fixture("type3/17011418.000").c_str(), t), 0);
    mGraphicLayerStation layer(fixture("type3/17011418.000").c_str(), t);
    EXPECT_EQ(layer.name(), t.description);
    int missing = 0, shown = 0;
    for (size_t i = 0; i < t.stations.size(); ++i) {
        rec->clear();
        layer.draw_one_station(static_cast<int>(i));
        bool labelled = rec->count("drawString") == 1;
        missing += t.stations[i].value == 9999;
        shown += labelled;
        EXPECT_EQ(labelled, t.stations[i].value != 9999) << i;
    }
    EXPECT_EQ(missing, 197);
    EXPECT_EQ(shown, 1621 - 197);

    micaps_data3 rain;
    const std::string path = fixture("type3/15012108.000");
    ASSERT_EQ(read_datatype3(path.c_str(), rain), 0);
    ASSERT_GT(rain.contour_count, 0);
    mGraphicLayerStation r(path.c_str(), rain);
    obj_analysis_param oa = {70, 140, 15, 55, 0.5, 5, 0, false};
    // The file's own levels (10, 25, 50 mm) lie above its wettest station (9.7 mm).
    isoline_analysis_param ia;
    ia.by_range = true;
    ia.level_begin = 1;
    ia.level_step = 2;
    ia.level_end = 9;
    testing::internal::CaptureStdout();
    bool made = r.ComputeIsoline(1, oa, ia);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made);
    ASSERT_EQ(r.contours.size(), 1u);
    EXPECT_EQ(r.contours[0].contour_kind, 1);
    EXPECT_FALSE(r.contours[0].ia.lon_start == 0 && r.contours[0].ia.lon_end == 0);
    testing::internal::CaptureStdout();
    made = r.ComputeIsoline(-1, oa, ia);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(made) << "re-analyses the entry";
    EXPECT_EQ(r.contours.size(), 1u);
    mGraphicLayerStation none("n", values(-1, {}));
    EXPECT_FALSE(none.ComputeIsoline(-1, oa, ia));
}

TEST_F(StationLayer, SettingsLineRoundTrips) {
    tagGraphicLayerStationParam p;
    std::ostringstream fresh;
    fresh << p;
    EXPECT_EQ(fresh.str(), "13 1 4278255615 4290822336 4278255615 0 0 0 0 0 0 0 0 0 1 0 1\n");
    p.show_flags = 6;
    p.multi_color = false;
    p.value_color = 1;
    p.id_color = 2;
    p.dot_color = 3;
    for (int i = 0; i < 8; ++i) p.reserved[i] = 10 + i;
    p.threshold_filter = true;
    p.threshold_mode = false;
    p.threshold = 2.5;
    p.decimals = 3;
    std::stringstream s;
    s << p;
    tagGraphicLayerStationParam q;
    s >> q;
    std::ostringstream again;
    again << q;
    EXPECT_EQ(again.str(), s.str());
    EXPECT_EQ(again.str(), "6 0 1 2 3 10 11 12 13 14 15 16 17 1 0 2.5 3\n");
    std::istringstream other("13 2 1 2 3 0 0 0 0 0 0 0 0 2 2 0 1");
    other >> q;
    EXPECT_FALSE(q.multi_color) << "only 1 is true";
    EXPECT_FALSE(q.threshold_filter);
    EXPECT_FALSE(q.threshold_mode);
}

}  // namespace
