// Grid layers: isoline defaults, views, projected grids, real type-4 files.
#include <cstdio>
#include <sstream>
#include <string>

#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "layer_fixture.h"
#include "layers/contour/mGraphicLayerGeneralGrid.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/contour/mGraphicLayerPreprojectedGrid.h"

namespace {

// Checks the grid layers by their state and by the drawing calls counted in rec, without looking
// at pixels. A test builds a grid in memory or reads a type-4 file, gives it to a layer and calls
// ComputeIsoline with a kind, these all-zero analysis settings or the upper-air ones, and isoline
// settings; the entries in contours and the clipped lines are then compared with expected values.
// The polar stereographic test takes its expected positions from the external proj command. The
// last test carries one layer through drawing, replacement, saving and restoring.
obj_analysis_param no_oa() { return {0, 0, 0, 0, 0, 0, 0, false}; }

class GridLayers : public LayerFixture {};

TEST_F(GridLayers, RequestedLevelsOutsideTheGridFallBackToItsOwn) {
    // The values run from 5000 to 5400 (i + j is at most 4), while the header announces levels up
    // to 5880; the fourth case below depends on that difference.
    micaps_data4 g = grid(
        3, 3, [](int i, int j) { return 5000 + 100 * (i + j); }, 5000, 40, 5880);
    // A request and the levels expected after default_isoline_param. The requested step is 7 in
    // each case, so a wanted step of 7 means the request was kept and 40 means the grid's own
    // levels took over.
    struct Case {
        bool by_range;
        double begin, end;
        double want_begin, want_step, want_end;
    } cases[] = {
        {true, 100, 200, 5000, 40, 5880},    // wholly below 5000 - 40
        {true, 4980, 5100, 4980, 7, 5100},   // reaches into the grid's range
        {true, 6000, 6100, 5000, 40, 5880},  // wholly above 5880 + 40
        {true, 5600, 5700, 5000, 40, 5880},  // within the header's range, above every value
        {false, 1, 2, 1, 7, 2},              // explicit levels are never changed
    };
    for (const Case& c : cases) {
        isoline_analysis_param ia;
        ia.initialised = true;
        ia.by_range = c.by_range;
        ia.level_begin = c.begin;
        ia.level_step = 7;
        ia.level_end = c.end;
        ia.levels = {1, 2};
        mGraphicLayerGrid::default_isoline_param(g, ia);
        EXPECT_EQ(ia.level_begin, c.want_begin) << c.begin;
        EXPECT_EQ(ia.level_step, c.want_step) << c.begin;
        EXPECT_EQ(ia.level_end, c.want_end) << c.begin;
        // The explicit list of levels keeps its two values whichever way the range was decided.
        EXPECT_EQ(ia.levels.size(), 2u);
    }
    // Carried over in a step, the area of another grid (running north to south) gives way to
    // this grid's own; a part of this grid stays.
    isoline_analysis_param other;
    other.initialised = true;
    other.lon_start = 70, other.lon_end = 140, other.lon_step = 1;
    other.lat_start = 60, other.lat_end = 10, other.lat_step = -1;
    // The fixture's grid covers 100 to 102 E and 30 to 32 N by 1 degree. The layer is const:
    // fitting changes only the settings passed in.
    const mGraphicLayerGrid stepped_to("g", g);
    stepped_to.fit_carried_settings(other);
    EXPECT_EQ(other.lon_start, 100);
    EXPECT_EQ(other.lat_start, 30);
    EXPECT_EQ(other.lat_end, 32);
    EXPECT_EQ(other.lat_step, 1);
    isoline_analysis_param part = other;
    // 101 lies within 100 to 102 E, so this counts as a part of the grid and is kept.
    part.lon_start = 101;
    stepped_to.fit_carried_settings(part);
    EXPECT_EQ(part.lon_start, 101);
    // Settings never initialised are filled wholly from the grid: the last longitude is 100 + 2 x
    // 1 = 102 and the step is the header's 40.
    isoline_analysis_param unset;
    mGraphicLayerGrid::default_isoline_param(g, unset);
    EXPECT_TRUE(unset.initialised && unset.by_range);
    EXPECT_EQ(unset.lon_end, 102);
    EXPECT_EQ(unset.level_step, 40);
}

TEST_F(GridLayers, ConverterFollowsTheViewButNotOntoTheGlobe) {
    mGraphicLayerGrid layer("g", bowl());
    layer.ComputeIsoline(1, no_oa(), isoline_analysis_param());
    EXPECT_EQ(layer.converter.projection_handle(), hMP);
    // The dimension is a static shared by the components; the test announces each change to the
    // layer with OnDimensionChanged.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    layer.OnDimensionChanged();
    EXPECT_EQ(layer.converter.view, 1);
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    layer.OnDimensionChanged();
    // Still the cube's view: switching to the sphere leaves the converter as it was.
    EXPECT_EQ(layer.converter.view, 1);
    EXPECT_EQ(layer.name(), "test grid");
    EXPECT_EQ(layer.filename(), "g");
}

TEST_F(GridLayers, GridsOnProjectionsTheLayersCannotPlaceAreRefused) {
    micaps_data4 g = bowl();
    g.projection = 10;  // Mercator
    mGraphicLayerPreprojectedGrid odd("p", g);
    // Each capture of stderr has to be ended by GetCapturedStderr before the next one starts, as
    // gtest allows one at a time.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(odd.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not supported"), std::string::npos);
    EXPECT_EQ(odd.contour_count, 0);

    // Code 20 is refused by the plain grid layer, but the preprojected layer takes it, as the next
    // block and the polar stereographic test show.
    g.projection = 20;
    mGraphicLayerGrid lonlat("l", g);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lonlat.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("mGraphicLayerGrid::ComputeIsoline"),
              std::string::npos);

    // Southern latitudes select projection type 4; the same code with latitudes 20 to 60 gives
    // type 3 in the polar stereographic test.
    g.lat_start = -60;
    g.lat_end = -60;
    mGraphicLayerPreprojectedGrid south("s", g);
    EXPECT_EQ(south.converter.projection_type, 4);
    EXPECT_GE(south.converter.source, 0);
}

// Runs the proj command on "x y" lines and returns its output pairs.
std::vector<std::pair<double, double>> run_proj(const std::string& args,
                                                const std::vector<std::pair<double, double>>& in) {
    // The -- keeps printf from taking a leading minus sign, as in a negative x, for an option.
    std::string cmd = "printf -- '";
    for (auto& p : in) cmd += std::to_string(p.first) + " " + std::to_string(p.second) + "\\n";
    // The fixed format also makes the inverse direction print decimal degrees instead of degrees,
    // minutes and seconds, which the fscanf below could not read as two plain numbers.
    cmd += "' | proj -f %.6f " + args;
    std::vector<std::pair<double, double>> out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    double a, b;
    while (std::fscanf(pipe, "%lf %lf", &a, &b) == 2) out.push_back({a, b});
    // The exit status is not looked at: if proj is missing or rejects a point, the result has too
    // few pairs, so callers compare its size with what they sent.
    pclose(pipe);
    return out;
}

TEST_F(GridLayers, PolarStereographicIsolinesLandWhereProjPutsThem) {
    // 8 x 6 points 50 km apart from (100 E, 20 N), orientation 110 E, true scale at 60 N;
    // the values are the column index, so the line of 2.5 runs half-way between
    // columns 2 and 3 through every row.
    micaps_data4 g = grid(
        8, 6, [](int c, int) { return c; }, 2.5, 1, 2.5);
    // With this code the start and end are in degrees but the steps are in metres, so 50000 is the
    // 50 km spacing used with proj's +units=km.
    g.projection = 20;
    g.lon_start = 100;
    g.lat_start = 20;
    g.lon_end = 110;
    g.lat_end = 60;
    g.lon_step = g.lat_step = 50000;
    mGraphicLayerPreprojectedGrid layer("ps", g);
    ASSERT_EQ(layer.converter.projection_type, 3);
    ASSERT_TRUE(layer.ComputeIsoline(1, no_oa(), isoline_analysis_param()));
    const std::string stere = "+proj=stere +ellps=WGS84 +lon_0=110 +lat_0=90n +lat_ts=60 +units=km";
    // The first grid point in projected kilometres; the expected points are offsets from it: 2.5 x
    // 50 = 125 km in x, and 0 to 250 km in y for rows 0 to 5.
    auto origin = run_proj(stere, {{100, 20}});
    ASSERT_EQ(origin.size(), 1u) << "the proj command gave nothing";
    std::vector<std::pair<double, double>> km;
    for (int row = 0; row < 6; ++row)
        km.push_back({origin[0].first + 2.5 * 50, origin[0].second + row * 50.0});
    // -I turns the kilometres back into longitude and latitude.
    auto where = run_proj("-I " + stere, km);
    ASSERT_EQ(where.size(), km.size());

    mGraphicContour* c = layer.get_contour(1);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->clipped_isolines.size(), 1u);
    const tag_isoline& line = c->clipped_isolines[0];
    // Every drawn point is on the chart where proj puts the point of the same row.
    int matched = 0;
    for (const tag_isoline_node& n : line.nodes) {
        // Goes forward through the layer's converter to chart coordinates, then back through the
        // map's own projection, so an error in the converter shows up as a shifted longitude or
        // latitude.
        float X, Y, lon = 0, lat = 0;
        layer.converter.convert(static_cast<float>(n.x), static_cast<float>(n.y), &X, &Y);
        ASSERT_EQ(project_image2world(hMP, lon, lat, 1, X, Y), 0);
        for (auto& w : where)
            if (std::fabs(lon - w.first) < 2e-3 && std::fabs(lat - w.second) < 2e-3) ++matched;
    }
    // One match for each of the six rows. The tolerance of 0.002 degrees is about 220 m in
    // latitude against rows 50 km apart, so a node cannot match two rows.
    EXPECT_EQ(matched, 6) << "nodes: " << line.nodes.size();
}

TEST_F(GridLayers, GeneralGridDrawsOnlyItsKinds) {
    micaps_data24 g;
    g.nx = g.ny = 5;
    g.x_start = 0;
    g.x_step = 1;
    g.x_end = 4;
    g.y_start = 1000;
    // Pressure falls with the row: 1000 to 600 by -100 gives the five rows.
    g.y_step = -100;
    g.y_end = 600;
    g.contour_first = 0;
    g.contour_interval = 2;
    g.contour_last = 8;
    // Allocated with malloc and handed over to the grid by set_gridPtr; the test does not free it.
    double* v = static_cast<double*>(std::malloc(sizeof(double) * 25));
    // The sum of column and row, 0 to 8, which spans the contour levels set above.
    for (int i = 0; i < 25; ++i) v[i] = i % 5 + i / 5;
    g.set_gridPtr(v);
    CoordinateConverterTlogp diagram;
    diagram.reference_pressure = 1000;
    diagram.x_scale = 10;
    diagram.y_scale = -300;
    mGraphicLayerGeneralGrid layer("x", g, &diagram);
    for (int k : {0, 1, 8, 16})
        ASSERT_TRUE(layer.ComputeIsoline(k, no_oa(), isoline_analysis_param()));
    // All four kinds are analysed and kept as entries, though only two of them are drawn.
    EXPECT_EQ(layer.contour_count, 4);
    // Forgets the calls made during the analysis, so that the count covers Draw alone.
    rec->clear();
    layer.Draw();
    EXPECT_EQ(rec->count("executeBatchList"), 2);  // kinds 1 and 16
    mGraphicLayerGeneralGrid bare("y", g, nullptr);
    // Without a converter the layer falls back to kind 2 with an empty x table.
    EXPECT_EQ(bare.converter.kind, 2);
    EXPECT_TRUE(bare.converter.x_table.empty());
}

// The parameter is a file name in the type-4 fixture directory.
class RealTypeFour : public GridLayers, public testing::WithParamInterface<const char*> {};

TEST_P(RealTypeFour, OpensContoursReplacesAndRestores) {
    std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/" + GetParam();
    micaps_data4 g;
    ASSERT_EQ(read_datatype4(path.c_str(), g), 0);
    use_projection(1, 110, 35);  // Lambert conformal over China
    graphicsLayerManager list;
    mGraphicLayerGrid* layer = new mGraphicLayerGrid(path.c_str(), g);
    isoline_analysis_param ia;
    ia.shade = 1;
    ia.vector_shade = true;
    ASSERT_TRUE(layer->ComputeIsoline(1, _upperair_oa_param, ia));
    list.add_graphic_layer(4, layer);
    mGraphicContour* c = layer->get_contour(1);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->clipped_isolines.size(), 3u);
    EXPECT_GT(c->clipped_shades.size(), 0u);
    EXPECT_NE(c->isoline_list, 0u);
    EXPECT_EQ(c->name(), g.description);
    // A copy, so it can still be compared after the layer it came from has been replaced.
    tagGraphicContourParam p = layer->contours[0].param;
    p.line_width = 3;
    p.color_index = -1;
    p.color = 0xff3366ccu;
    layer->set_contour_param(1, p);

    rec->clear();
    list.draw_graphics(false);
    EXPECT_EQ(rec->count("executeBatchList"), 2);  // shading, isolines
    EXPECT_GT(rec->count("drawString"), 0);        // labels

    // The next time replaces it and keeps colour, width and style.
    mGraphicLayerGrid* next = new mGraphicLayerGrid(path.c_str(), g);
    // next has not been analysed by the test: its one entry must come from the replacement, which
    // carries the old layer's settings over.
    list.replace_graphic_layer(next);
    ASSERT_EQ(next->contour_count, 1);
    EXPECT_EQ(next->contours[0].param, p);

    std::ostringstream out;
    out << list;
    graphicsLayerManager restored;
    std::istringstream in(out.str());
    // The callback rebuilds each layer: the grid is read again from the file named in the text,
    // and the contour settings come from the stream.
    ASSERT_EQ(read_graphics_layers(in, restored,
                                   [&](std::istream& s, int, const std::string& name) {
                                       micaps_data4 again;
                                       if (read_datatype4(name.c_str(), again) != 0)
                                           return static_cast<mGraphicLayer*>(nullptr);
                                       auto* l = new mGraphicLayerGrid(name.c_str(), again);
                                       // Reads this layer's contour block from the same stream,
                                       // from which the entry checked below is restored.
                                       l->read_contour_block(s);
                                       return static_cast<mGraphicLayer*>(l);
                                   }),
              1);
    auto* back = dynamic_cast<mGraphicLayerGrid*>(restored.graphics_layers[0].layer);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->contour_count, 1);
    EXPECT_EQ(back->contours[0].param, p);
    ASSERT_NE(back->get_contour(1), nullptr);
    EXPECT_EQ(back->get_contour(1)->clipped_isolines.size(),
              next->get_contour(1)->clipped_isolines.size());
}

// No name generator is given, so gtest numbers these tests 0 to 2 in this order.
INSTANTIATE_TEST_SUITE_P(Samples, RealTypeFour,
                         testing::Values("15021208.000", "17033108.240", "23041808.024"));

}  // namespace
