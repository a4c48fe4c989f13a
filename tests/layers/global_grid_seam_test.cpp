// A global grid whose last column lies one step short of 360 E is analysed
// closed across its seam, a wind's isotachs as a grid's isolines; regional grids and the
// stored settings are not.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "graphics/mGraphicContour.h"
#include "layer_fixture.h"
#include "data/globalGridSeam.h"
#include "layers/contour/mGraphicLayerGeneralGrid.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "stream_fixture.h"

namespace {

const double kPi = 3.14159265358979323846;

double wave(double lon, double lat) { return lat + 15 * std::sin(lon * kPi / 180); }
double high_on_the_seam(double lon, double lat) {
    double d = lon > 180 ? lon - 360 : lon;
    return 50 - (d * d + (lat - 40) * (lat - 40)) / 10;
}

struct Field {
    const char* name;
    double (*f)(double, double);
};

class GlobalGridSeam : public LayerFixture {
  protected:
    // Columns from 0 E by 10 degrees, rows 80 S to 80 N; level 0 only.
    static micaps_data4 ten_degree_grid(int nx, const std::function<double(double, double)>& f) {
        micaps_data4 g = grid(
            nx, 17, [&](int c, int r) { return f(10.0 * c, -80.0 + 10 * r); }, 0, 10, 0);
        g.lon_start = 0;
        g.lon_step = 10;
        g.lon_end = 10.0 * (nx - 1);
        g.lat_start = -80;
        g.lat_step = 10;
        g.lat_end = 80;
        return g;
    }
    // The layer's only entry after an analysis of the grid with the shading asked.
    mGraphicLayerGrid* analyse(const micaps_data4& g, int shade) {
        layer = new mGraphicLayerGrid("", g);
        isoline_analysis_param ia;
        ia.shade = shade != 0;
        ia.vector_shade = shade == 1;
        EXPECT_TRUE(layer->ComputeIsoline(1, obj_analysis_param(), ia));
        EXPECT_EQ(layer->contours.size(), 1u);
        return layer;
    }
    void TearDown() override {
        delete layer;
        LayerFixture::TearDown();
    }
    mGraphicLayerGrid* layer = nullptr;
};

double east_most(const std::vector<tag_isoline_node>& nodes) {
    double e = -1e9;
    for (const tag_isoline_node& n : nodes) e = std::max(e, n.x);
    return e;
}

// Every open end on 360 E has an end on 0 E at the same latitude, and back.
void expect_closed_across_the_seam(const std::vector<tag_isoline>& lines, const char* name) {
    ASSERT_FALSE(lines.empty()) << name;
    std::vector<double> at0, at360;
    for (const tag_isoline& line : lines) {
        EXPECT_LE(east_most(line.nodes), 360 + 1e-9) << name;
        if (line.closed) continue;
        for (const tag_isoline_node* n : {&line.nodes.front(), &line.nodes.back()}) {
            if (std::fabs(n->x) < 1e-9) at0.push_back(n->y);
            else if (std::fabs(n->x - 360) < 1e-9) at360.push_back(n->y);
            else
                ADD_FAILURE() << name << ": a line ends inside the globe at " << n->x << ", "
                              << n->y;
        }
    }
    std::sort(at0.begin(), at0.end());
    std::sort(at360.begin(), at360.end());
    ASSERT_FALSE(at0.empty()) << name;
    ASSERT_EQ(at0.size(), at360.size()) << name;
    for (size_t k = 0; k < at0.size(); ++k) EXPECT_NEAR(at0[k], at360[k], 1e-9) << name;
}

TEST_F(GlobalGridSeam, IsolinesOfAGlobalGridMeetAtZeroLongitude) {
    for (const Field& field :
         {Field{"wave round the globe", wave}, Field{"high on the seam", high_on_the_seam}}) {
        mGraphicLayerGrid* l = analyse(ten_degree_grid(36, field.f), 0);
        expect_closed_across_the_seam(l->contours[0].contour->isolines, field.name);
        delete layer;
        layer = nullptr;
    }
}

// The isotachs of an open global wind grid (0 to 350 E by 10) close across 0 E as the
// isolines of a grid of the same values do.
TEST_F(GlobalGridSeam, IsotachsOfAGlobalWindMeetAtZeroLongitude) {
    for (const Field& field :
         {Field{"wave round the globe", wave}, Field{"high on the seam", high_on_the_seam}}) {
        // A westerly of speed 100 + f (f kept above -50): the 100 m/s isotach is f's zero line.
        micaps_data11 w = winds(
            36, 17,
            [&](int c, int r) { return 100 + std::max(-50.0, field.f(10.0 * c, -80.0 + 10 * r)); },
            [](int, int) { return 0; });
        w.lon_start = 0;
        w.lon_step = 10;
        w.lon_end = 350;
        w.lat_start = -80;
        w.lat_step = 10;
        w.lat_end = 80;
        mGraphicLayerStream wind("", w);
        // The whole grid, the isotach of 100 m/s: the field's zero line.
        isoline_analysis_param ia;
        mGraphicLayerGrid::default_isoline_param(ten_degree_grid(36, field.f), ia);
        ia.level_begin = ia.level_end = 100;
        ia.level_step = 10;
        ASSERT_TRUE(wind.ComputeIsoline(8, obj_analysis_param(), ia)) << field.name;
        ASSERT_EQ(wind.contours.size(), 1u);
        expect_closed_across_the_seam(wind.contours[0].contour->isolines, field.name);
        EXPECT_DOUBLE_EQ(wind.contours[0].ia.lon_end, 350) << "stored settings";
        EXPECT_DOUBLE_EQ(wind.contours[0].contour->grid.contour_interval, 10);
    }
}

TEST_F(GlobalGridSeam, BandsAndRasterRunToThreeSixtyWhileTheLayerKeepsItsGridAndSettings) {
    for (int shade : {1, 2}) {
        mGraphicLayerGrid* l = analyse(ten_degree_grid(36, wave), shade);
        const mGraphicContour& c = *l->contours[0].contour;
        EXPECT_EQ(l->grid.nx, 36);
        EXPECT_DOUBLE_EQ(l->grid.lon_end, 350);
        EXPECT_DOUBLE_EQ(l->contours[0].ia.lon_end, 350) << "stored settings";
        if (shade == 1) {
            ASSERT_FALSE(c.shades.empty());
            double e = -1e9;
            for (const tag_shade_isoline& s : c.shades) e = std::max(e, east_most(s.nodes));
            EXPECT_NEAR(e, 360, 1e-9) << "bands";
        } else {
            ASSERT_EQ(c.filled_grid.nx, 37) << "raster";
            EXPECT_DOUBLE_EQ(c.filled_grid.lon_end, 360);
            const double* v = c.filled_grid.gridPtr();
            for (int r = 0; r < c.filled_grid.ny; ++r) EXPECT_EQ(v[r * 37 + 36], v[r * 37]) << r;
        }
        delete layer;
        layer = nullptr;
    }
}

TEST_F(GlobalGridSeam, RegionalGridsAndSubAreasStayOpen) {
    // 0 to 340 E: two steps short of the globe.
    mGraphicLayerGrid* l = analyse(ten_degree_grid(35, wave), 2);
    EXPECT_EQ(l->contours[0].contour->filled_grid.nx, 35);
    for (const tag_isoline& line : l->contours[0].contour->isolines)
        EXPECT_LE(east_most(line.nodes), 340 + 1e-9);
    delete layer;
    // A global grid analysed over part of its columns.
    layer = new mGraphicLayerGrid("", ten_degree_grid(36, wave));
    isoline_analysis_param ia;
    mGraphicLayerGrid::default_isoline_param(layer->grid, ia);
    ia.lon_end = 180;
    ASSERT_TRUE(layer->ComputeIsoline(1, obj_analysis_param(), ia));
    for (const tag_isoline& line : layer->contours[0].contour->isolines)
        EXPECT_LE(east_most(line.nodes), 180 + 1e-9);
}

// A cross section of 360 samples has columns 0 to 359 by 1, as a global grid would: its
// columns are no longitudes, so the shared analysis leaves it open.
TEST_F(GlobalGridSeam, DiagramColumnsAreNeverClosed) {
    micaps_data24 section;
    section.nx = 360;
    section.ny = 3;
    section.x_start = 0, section.x_step = 1, section.x_end = 359;
    section.y_start = 0, section.y_step = 1, section.y_end = 2;
    section.levels = {1000, 850, 700};
    section.contour_first = -10, section.contour_interval = 5, section.contour_last = 10;
    section.projection = 0;
    section.bold_value = 0;
    double* v = static_cast<double*>(std::malloc(sizeof(double) * 360 * 3));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 360; ++c) v[r * 360 + c] = wave(c, 0) + r;
    section.set_gridPtr(v);
    mGraphicLayerGeneralGrid diagram("", section, nullptr);
    isoline_analysis_param ia;
    ia.shade = true;
    ASSERT_TRUE(diagram.ComputeIsoline(1, obj_analysis_param(), ia));
    ASSERT_EQ(diagram.contours.size(), 1u);
    EXPECT_EQ(diagram.contours[0].contour->filled_grid.nx, 360);
    EXPECT_DOUBLE_EQ(diagram.contours[0].ia.lon_end, 359) << "stored settings";
    for (const tag_isoline& line : diagram.contours[0].contour->isolines)
        EXPECT_LE(east_most(line.nodes), 359 + 1e-9);
}

}  // namespace
