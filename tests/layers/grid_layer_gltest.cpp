// A real MICAPS type-4 grid drawn as shaded isolines over the outline of China
// in the Lambert projection, through the OpenGL 3 toolkit.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "map/core/mMapProjection.h"
#include "map/core/micaps_map.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"

namespace {

const int W = 800, H = 600;

int count_near(const QImage& img, QRgb want, int tol) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            if (std::abs(qRed(c) - qRed(want)) <= tol && std::abs(qGreen(c) - qGreen(want)) <= tol &&
                std::abs(qBlue(c) - qBlue(want)) <= tol)
                ++n;
        }
    return n;
}

void draw_outline(const micaps_map& map) {
    mgral::foregroundColor3f(0.3f, 0.3f, 0.3f);
    mgral::setLineWidth(1);
    for (const tag_mapline& line : map.raw_lines) {
        if (line.kind != MAPLINE_NATION && line.kind != MAPLINE_LAND && line.region != 0) continue;
        std::vector<tag_mpoint> pts;
        for (const tag_mappoint& p : line.points) {
            float x = 0, y = 0;
            if (project_world2image(hMP, x, y, 1, p.x, p.y) == 0) pts.push_back({x, y, 0});
        }
        if (pts.size() > 1) mgral::drawGeometricObject(3, pts.data(), static_cast<int>(pts.size()));
    }
}

TEST(GridLayerPicture, ShadedIsolinesOfA500hPaChartOverChina) {
    GLTestContext* gl = GLTestContext::get();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(gl->bindFramebuffer(W, H));
    ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
    mgral::setDimension(0);
    mgral::setupToolkit();
    mgral::setupProjectionViewport(W, H);
    mgral::setupModelView(0, 0, 1, 1);
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;

    proj_param.ProjectionType = 1;
    proj_param.ProjectionCenterLon = 110;
    proj_param.ProjectionCenterLat = 35;
    hMP = GetMP(1, W / 2, H / 2, 110, 35, 0.12f);
    hMP3d = GetMP(1, 0, 0, 110, 35, 0.00012f);
    ASSERT_GE(hMP, 0);

    micaps_data4 grid;
    std::string path = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/17033108.240";
    ASSERT_EQ(read_datatype4(path.c_str(), grid), 0);
    const char* res = std::getenv("TALVIX_RESOURCES");
    micaps_map china;
    ASSERT_EQ(read_map_bin((std::string(res ? res : ".") + "/map3_156.bin").c_str(), china), 0);

    {
        graphicsLayerManager list;
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        mGraphicLayerGrid* layer = new mGraphicLayerGrid(path.c_str(), grid);
        isoline_analysis_param ia;
        ia.shade = 4;  // blue-green-yellow-red, loaded from the resources
        ia.vector_shade = true;
        ASSERT_TRUE(layer->ComputeIsoline(1, _upperair_oa_param, ia));
        tagGraphicContourParam p = layer->contours[0].param;
        p.shade_scheme = 1;  // the fixed rainbow: independent of palette files
        p.color_index = -1;
        p.color = 0xff0000c0u;
        p.line_width = 2;
        layer->set_contour_param(1, p);
        list.add_graphic_layer(4, layer);

        list.draw_graphics(false);
        draw_outline(china);
        list.draw_graphics(true);
        QImage img = gltest_read_pixels(0, 0, W, H);
        gltest_save_png(img, "grid_layer_500hPa_over_china");

        int white = count_near(img, qRgb(255, 255, 255), 4);
        int lines = count_near(img, qRgb(0, 0, 0xc0), 40);
        int outline = count_near(img, qRgb(77, 77, 77), 6);
        EXPECT_LT(white, W * H / 10) << "the shading covers the chart";
        EXPECT_GT(lines, 2000) << "isolines in the entry colour";
        EXPECT_GT(outline, 500) << "the outline of China";
    }
    ReleaseMP(hMP);
    ReleaseMP(hMP3d);
    hMP = hMP3d = -1;
    proj_param.init();
    mgral::uninit();
    EXPECT_EQ(gltest_drain_errors(), 0u);
}

}  // namespace
