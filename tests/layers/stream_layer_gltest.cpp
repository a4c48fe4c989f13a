// The 850 hPa winds of a real MICAPS type-11 file drawn over the Lambert base
// map of China through the OpenGL 3 toolkit: barbs with isotachs, and
// streamlines.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

const int W = 800, H = 600;

class StreamLayerPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->bindFramebuffer(W, H));
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        proj_param.ProjectionType = 1;
        proj_param.ProjectionCenterLon = 110;
        proj_param.ProjectionCenterLat = 35;
        ASSERT_EQ(renew_projection_handles(1, W, H, 110, 35, 0.12f), 0);
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mgral::setDimension(0);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(W, H);
        mgral::setupModelView(0, 0, 1, 1);
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        mGraphicLayerStream::prev_scale = 0;
        map = new mGraphicMap(nullptr, 156);
    }
    void TearDown() override {
        delete map;
        ReleaseMP(hMP);
        ReleaseMP(hMP3d);
        hMP = hMP3d = -1;
        proj_param.init();
        mgral::uninit();
        if (gl) EXPECT_EQ(gltest_drain_errors(), 0u);
    }
    mGraphicLayerStream* layer() {
        micaps_data11 wind;
        std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041720.048";
        EXPECT_EQ(read_datatype11(path.c_str(), wind), 0);
        mGraphicLayerStream* l = new mGraphicLayerStream(path.c_str(), wind);
        l->param.color_index = -1;
        l->param.color = 0xff0000c0u;
        return l;
    }
    QImage frame(graphicsLayerManager& list) {
        mgral::backgroundColor(1, 1, 1, 1);
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        list.draw_graphics(false);
        map->ApplyMask(false, false);
        list.draw_graphics(true);
        map->Draw();
        glFinish();
        return gltest_read_pixels(0, 0, W, H);
    }
    GLTestContext* gl = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(StreamLayerPicture, BarbsAndIsotachsOf850hPaWindsOverChina) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    isoline_analysis_param ia;
    ia.level_step = 4;
    obj_analysis_param oa = {0, 0, 0, 0, 0, 0, 0, false};
    ASSERT_TRUE(l->ComputeIsoline(8, oa, ia));
    tagGraphicContourParam p = l->contours[0].param;
    p.color_index = -1;
    p.color = 0xffc00000u;
    l->set_contour_param(8, p);
    l->param.contour_selector = 0x10;
    list.add_graphic_layer(11, l);
    QImage img = frame(list);
    gltest_save_png(img, "stream_layer_850hPa_barbs_isotachs");
    EXPECT_GT(l->param.skip, 1) << "a quarter-degree grid is thinned at this scale";
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xc0), 40), 1500) << "barbs in the layer colour";
    EXPECT_GT(gltest_count_near(img, qRgb(0xc0, 0, 0), 40), 1500) << "isotachs in their colour";
}

TEST_F(StreamLayerPicture, StreamlinesOf850hPaWindsOverChina) {
    graphicsLayerManager list;
    mGraphicLayerStream* l = layer();
    l->param.graphics_type = 0;
    list.add_graphic_layer(11, l);
    QImage img = frame(list);
    gltest_save_png(img, "stream_layer_850hPa_streamlines");
    EXPECT_GT(l->streamlines.lines.size(), 10u) << "traced for the visible range on the first draw";
    EXPECT_NE(l->streamline_list, 0u);
    EXPECT_GT(gltest_count_near(img, qRgb(0, 0, 0xc0), 40), 3000) << "streamlines in the layer colour";
}

}  // namespace
