// A real MICAPS type-4 grid drawn as isolines, labels and shaded bands over
// the Lambert base map of China, through the OpenGL 3 toolkit, in the
// canvas's order of passes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mGraphicImage2D.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

// Renders one 800 by 600 frame per test and judges it by counting pixels near a colour: little
// white means the shading covers the chart, plenty of blue means the isolines were drawn. SetUp
// opens the canvas, sets the projection and then makes the map; layer() reads and analyses a grid
// file, and frame() draws the map and the layer list into an image. The tests hand their layers to
// the list and do not delete them.
const int W = 800, H = 600;

class GridLayerPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H));
        ASSERT_NO_FATAL_FAILURE(use_map_view(GRAPHICS_2D_PLANE, 1, W, H, 110, 35, 0.12f));
        // Static members, so a value left by an earlier test in the same process would carry over.
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        map = new mGraphicMap(nullptr, 156);
    }
    // The reverse order of SetUp: the map is deleted while the GL context is still open.
    void TearDown() override {
        delete map;
        close_layer_canvas(gl);
    }
    // The 500 hPa heights as a grid layer with the given shading.
    mGraphicLayerGrid* layer(bool vector_shading, const char* file = "17033108.240") {
        micaps_data4 grid;
        std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/" + file;
        // EXPECT, since gtest's fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(read_datatype4(path.c_str(), grid), 0);
        mGraphicLayerGrid* l = new mGraphicLayerGrid(path.c_str(), grid);
        isoline_analysis_param ia;
        ia.shade = 1;
        // Shading is on either way; true gives polygons, false a raster image.
        ia.vector_shade = vector_shading;
        EXPECT_TRUE(l->ComputeIsoline(1, _upperair_oa_param, ia));
        tagGraphicContourParam p = l->contours[0].param;
        p.color_index = -1;
        // Alpha ff, red 00, green 00, blue c0: the colour counted below as qRgb(0, 0, 0xc0).
        p.color = 0xff0000c0u;
        l->set_contour_param(1, p);
        return l;
    }
    QImage frame(graphicsLayerManager& list) { return draw_layer_frame(map, list, W, H); }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(GridLayerPicture, ShadedPolygonsOfA500hPaChartOverChina) {
    graphicsLayerManager list;
    list.add_graphic_layer(4, layer(true));
    QImage img = frame(list);
    gltest_save_png(img, "grid_layer_500hPa_polygons_over_china");
    EXPECT_LT(gltest_count_near(img, qRgb(255, 255, 255), 4), W * H / 10)
        << "the bands cover the chart";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xc0), 40), 2000) << "isolines in the entry colour";
}

TEST_F(GridLayerPicture, RasterShadingOfTheSameChart) {
    graphicsLayerManager list;
    mGraphicLayerGrid* l = layer(false);
    list.add_graphic_layer(4, l);
    mGraphicContour* c = l->get_contour(1);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->shade_image, nullptr);
    // Asked before frame() runs: the texture has to exist once the layer is analysed and listed,
    // not first at drawing.
    EXPECT_NE(c->shade_image->GetSubImage(0).texture_id(), 0u);
    QImage img = frame(list);
    gltest_save_png(img, "grid_layer_500hPa_raster_over_china");
    EXPECT_LT(gltest_count_near(img, qRgb(255, 255, 255), 4), W * H / 10)
        << "the raster covers the chart";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xc0), 40), 2000) << "isolines in the entry colour";
}

TEST_F(GridLayerPicture, BandsOfAGridFromZeroTo360East) {
    // 850 hPa temperatures on 0 to 357.5 E: bands across 180 E.
    proj_param.ProjectionCenterLon = 180;
    // The handles are renewed before the new map is built, so that it is made for 180 E; the scale
    // of 0.05 against SetUp's 0.12 takes in a wider area.
    ASSERT_EQ(renew_projection_handles(1, W, H, 180, 35, 0.05f), 0);
    delete map;
    map = new mGraphicMap(nullptr, 156);
    graphicsLayerManager list;
    list.add_graphic_layer(4, layer(true, "15021208.000"));
    QImage img = frame(list);
    gltest_save_png(img, "grid_layer_850hPa_polygons_dateline");
    EXPECT_LT(gltest_count_near(img, qRgb(255, 255, 255), 4), W * H / 8)
        << "the bands cover the chart";
}

}  // namespace
