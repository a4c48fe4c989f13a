// A global model field (GFS u at 10 hPa, 2.5 degrees, pole rows included) drawn
// as isolines over world charts whose projections cannot place every point.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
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

// The u field at 10 hPa, cut out of the sample with ecCodes' own tool.
bool read_u10(micaps_data4& grid) {
    std::string path = testing::TempDir() + "global_grid_u10.grib2";
    std::string cmd = "grib_copy -w shortName=u,level=10 '" + std::string(kGfs) + "' '" + path + "'";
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
        ASSERT_NO_FATAL_FAILURE(use_map_view(GRAPHICS_2D_PLANE, c.type, W, H, c.lon, c.lat, c.scale));
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        map = new mGraphicMap(nullptr, 156);
    }
    void TearDown() override {
        delete map;
        close_layer_canvas(gl);
    }
    mGraphicLayerGrid* layer() {
        micaps_data4 grid;
        EXPECT_TRUE(read_u10(grid));
        mGraphicLayerGrid* l = new mGraphicLayerGrid(kGfs, grid);
        isoline_analysis_param ia;
        ia.shade = GetParam().shade != 0;
        ia.vector_shade = GetParam().shade == 1;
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

INSTANTIATE_TEST_SUITE_P(Charts, GlobalGridPicture,
                         ::testing::Values(WorldChart{"mercator", 2, 0, 20, 0.012f, 0},
                                           WorldChart{"mercator_bands", 2, 0, 20, 0.012f, 1},
                                           WorldChart{"mercator_raster", 2, 0, 20, 0.012f, 2},
                                           WorldChart{"lambert_bands", 1, 110, 35, 0.02f, 1},
                                           WorldChart{"north_polar_bands", 3, 110, 70, 0.02f, 1},
                                           WorldChart{"south_polar_bands", 4, 110, -70, 0.02f, 1}),
                         [](const testing::TestParamInfo<WorldChart>& i) { return std::string(i.param.name); });

}  // namespace
