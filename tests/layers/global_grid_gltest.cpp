// A global model field (GFS u at 10 hPa, 2.5 degrees, pole rows included) drawn
// as isolines over world charts whose projections cannot place every point.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/read_grib_gribapi.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

const int W = 800, H = 600;
const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";
const QRgb kLine = qRgb(0, 0, 0xc0);
const QRgb kFirstClass = qRgb(0x99, 0x33, 0xff);  // first colour of the default band scheme

// The u field at 10 hPa, cut out of the sample with ecCodes' own tool.
bool read_u10(micaps_data4& grid) {
    std::string path = testing::TempDir() + "global_grid_u10.grib2";
    std::string cmd =
        "grib_copy -w shortName=u,level=10 '" + std::string(kGfs) + "' '" + path + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    std::vector<micaps_data4> grids;
    std::vector<int> ids;
    read_grib_gribapi(path.c_str(), grids, ids, nullptr);
    std::remove(path.c_str());
    if (grids.size() != 1) return false;
    grid = grids[0];
    return true;
}

struct WorldChart {
    const char* name;
    int type;
    float lon, lat, scale;
    int shade;  // 0 none, 1 bands as polygons, 2 bands as a raster
};

class GlobalGridPicture : public ::testing::TestWithParam<WorldChart> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H));
        const WorldChart& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(
            use_map_view(GRAPHICS_2D_PLANE, c.type, W, H, c.lon, c.lat, c.scale));
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        map = new mGraphicMap(nullptr, 156);
    }
    void TearDown() override {
        delete map;
        close_layer_canvas(gl);
    }
    mGraphicLayerGrid* layer() { return layer(GetParam().shade); }
    mGraphicLayerGrid* layer(int shade) {
        micaps_data4 grid;
        EXPECT_TRUE(read_u10(grid));
        mGraphicLayerGrid* l = new mGraphicLayerGrid(kGfs, grid);
        isoline_analysis_param ia;
        ia.shade = shade != 0;
        ia.vector_shade = shade == 1;
        EXPECT_TRUE(l->ComputeIsoline(1, _upperair_oa_param, ia));
        tagGraphicContourParam p = l->contours[0].param;
        p.color_index = -1;
        p.color = 0xff0000c0u;
        l->set_contour_param(1, p);
        return l;
    }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_P(GlobalGridPicture, PolarRowsDoNotRadiateFromTheOrigin) {
    graphicsLayerManager list;
    list.add_graphic_layer(4, layer());
    QImage img = draw_layer_frame(map, list, W, H);
    gltest_save_png(img, std::string("global_grid_u10_") + GetParam().name);
    EXPECT_GT(gltest_count_near(img, kLine, 40), 2000) << "isolines in the entry colour";
    // The image origin is the top-left pixel: lines running there converge on it.
    QImage corner = img.copy(0, 0, 24, 24);
    EXPECT_EQ(gltest_count_near(corner, kLine, 60), 0) << "isolines reach the image origin";
}

// The grid's last column is 357.5 E: the shading must run on to 360 E. A point
// on 358.75 E showing the black background where both 356.25 E and 1.25 E are
// shaded is the gap (a wider black patch is a band hole, not the seam).
TEST_P(GlobalGridPicture, ShadingIsClosedAcrossZeroLongitude) {
    if (GetParam().shade == 0) GTEST_SKIP() << "no shading";
    mGraphicLayerGrid* l = layer();
    tagGraphicContourParam p = l->contours[0].param;
    p.line_width = 0;  // the shading alone
    l->set_contour_param(1, p);
    graphicsLayerManager list;
    list.add_graphic_layer(4, l);
    // The frame without the map's lines and their dark-haloed labels.
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    map->DrawShadeMap();
    list.draw_graphics(false);
    list.draw_graphics(true);
    glFinish();
    QImage img = gltest_read_pixels(0, 0, W, H);
    gltest_save_png(img, std::string("global_grid_u10_") + GetParam().name + "_seam");
    // 1 black, 0 shaded, -1 off the picture (or on the colour bar's strip).
    auto black_at = [&](float lon, float lat) {
        float x = 0, y = 0;
        if (project_world2image(hMP, x, y, 1, lon, lat) != 0) return -1;
        int px = int(std::lround(x)), py = int(std::lround(y));
        if (px < 0 || py < 0 || px >= W || py >= H - 30) return -1;
        QColor c(img.pixel(px, py));
        return c.red() + c.green() + c.blue() < 40 ? 1 : 0;
    };
    int inside = 0, gaps = 0;
    std::string where;
    for (float lat = -60; lat <= 80; lat += 2.5f) {
        int west = black_at(356.25f, lat), seam = black_at(358.75f, lat),
            east = black_at(1.25f, lat);
        if (seam < 0 || west < 0 || east < 0) continue;
        ++inside;
        if (seam == 1 && west == 0 && east == 0) {
            ++gaps;
            where += " " + std::to_string(lat);
        }
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(gaps, 0) << "of " << inside << " points on 358.75 E, at latitudes" << where;
}

bool is_black(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) < 30; }

TEST_P(GlobalGridPicture, BandsPaintTheLowestClassWhereTheRasterDoes) {
    if (GetParam().shade != 1) GTEST_SKIP() << "a chart with bands only";
    QImage bands, raster;
    {
        graphicsLayerManager list;
        list.add_graphic_layer(4, layer(1));
        bands = draw_layer_frame(map, list, W, H);
    }
    {
        graphicsLayerManager list;
        list.add_graphic_layer(4, layer(2));
        raster = draw_layer_frame(map, list, W, H);
    }
    gltest_save_png(raster, std::string("global_grid_u10_") + GetParam().name + "_vs_raster");
    // Values below the first level (the raster's first class): no unpainted holes in the bands.
    int holes = 0, lowest = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            QRgb r = raster.pixel(x, y);
            bool raster_lowest = std::abs(qRed(r) - qRed(kFirstClass)) +
                                     std::abs(qGreen(r) - qGreen(kFirstClass)) +
                                     std::abs(qBlue(r) - qBlue(kFirstClass)) <
                                 40;
            lowest += raster_lowest;
            if (raster_lowest && is_black(bands.pixel(x, y))) ++holes;
        }
    EXPECT_GT(lowest, 1000) << "the raster shows the first class";
    EXPECT_LT(holes, 20) << "black where the raster shows the first class";
}

INSTANTIATE_TEST_SUITE_P(Charts, GlobalGridPicture,
                         ::testing::Values(WorldChart{"mercator", 2, 0, 20, 0.012f, 0},
                                           WorldChart{"mercator_bands", 2, 0, 20, 0.012f, 1},
                                           WorldChart{"mercator_raster", 2, 0, 20, 0.012f, 2},
                                           WorldChart{"lambert_bands", 1, 110, 35, 0.02f, 1},
                                           WorldChart{"north_polar_bands", 3, 110, 70, 0.02f, 1},
                                           WorldChart{"north_polar_raster", 3, 110, 70, 0.02f, 2},
                                           WorldChart{"south_polar_bands", 4, 110, -70, 0.02f, 1}),
                         [](const testing::TestParamInfo<WorldChart>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
