// Cross sections of the GrADS sample model through the OpenGL 3 toolkit: the
// section canvas with temperature isolines, wind barbs, the pressure axis and
// the positions along the line, and the cross line over the base map.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "cross_section_fixture.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/contour/mGraphicLayerGeneralGrid.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "support/gltest_context.h"
#include "support/layer_canvas_kit.h"

namespace {

// One size serves the window, the map view, the section canvas and the pixels read back, so a
// canvas coordinate is also an image coordinate.
const int W = 800, H = 600;

// Each test starts with a live GL context and a section that already holds two sub-layers,
// temperature at position 0 and wind at position 1. The tests then differ only in whether they
// draw the section canvas or its line over the map.
class CrossSectionPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open_layer_canvas(&gl, W, H));
        ASSERT_NO_FATAL_FAILURE(use_map_view(GRAPHICS_2D_PLANE, 1, W, H, 110, 35, 0.12f));
        // These are static members and outlive a test, so they are set anew for each picture.
        mGraphicComponent::scale = 1;
        mGraphicLayerContour::_contour_color_in_use = 0;
        mGraphicLayerContour::_contour_color_index = 0;
        UniversalModel model;
        ASSERT_TRUE(read_section_dataset(kGradsSample, 109, model));
        section.reset(new mGraphicLayerCrossSection(kGradsSample, model,
                                                    new mGraphicLinesegment(170, 80, 15, 140, 55)));
        // A selection of -1 makes CreateGraphicsLayer refuse, so both entries are set before the
        // sub-layers are made.
        section->selection[0] = section->selection[1] = 0;
        section->SetCanvasSize(W, H);
        section->HintLevelRange(100, 1000);
        const int t = field_index(section->model, element_named(section->model, "T"));
        ASSERT_TRUE(section->CreateGraphicsLayer(t, no_oa(), isoline_analysis_param()));
        ASSERT_TRUE(section->CreateGraphicsLayer(field_index(section->model, 11), no_oa(),
                                                 isoline_analysis_param()));
        auto* temperature =
            dynamic_cast<mGraphicLayerGeneralGrid*>(section->layers->graphics_layers[0].layer);
        // The parameters are copied, changed and handed back through set_contour_param. The colour
        // is written alpha, red, green, blue: 0xffd00000 is the qRgb(0xd0, 0, 0) counted in the
        // picture.
        tagGraphicContourParam p = temperature->contours[0].param;
        p.color_index = -1;
        p.color = 0xffd00000u;
        p.line_width = 2;
        temperature->set_contour_param(t, p);
        auto* wind = dynamic_cast<mGraphicLayerStream*>(section->layers->graphics_layers[1].layer);
        wind->param.color_index = -1;
        wind->param.color = 0xff0000c0u;
    }
    void TearDown() override {
        // The section goes before the context it was drawn with is closed.
        section.reset();
        close_layer_canvas(gl);
    }
    GLTestContext* gl = nullptr;
    std::unique_ptr<mGraphicLayerCrossSection> section;
};

TEST_F(CrossSectionPicture, SectionCanvasOfTheGradsSample) {
    section->DrawCrossSectionGraphics();
    glFinish();
    QImage img = gltest_read_pixels(0, 0, W, H);
    gltest_save_png(img, "cross_section_grads_canvas");
    // The frame is kept out of the counts by 3 pixels on each side. A plot of 700 by 526 at (50,
    // 37) gives a rectangle of 694 by 520 at (53, 40).
    const QRect plot(section->left_margin + 3, section->top_margin + 3, section->plot_width - 6,
                     section->plot_height - 6);
    QImage inside = img.copy(plot);
    EXPECT_GT(gltest_count_near(inside, qRgb(0xd0, 0, 0), 40), 1500) << "temperature isolines";
    EXPECT_GT(gltest_count_near(inside, qRgb(0, 0, 0xc0), 40), 1500) << "wind barbs";
    EXPECT_GT(gltest_count_near(img, qRgb(255, 255, 255), 4), W * H / 2) << "a white canvas";
    // The frame's left edge is black from the top to the bottom of the plot.
    int dark = 0;
    for (int y = section->top_margin; y < section->top_margin + section->plot_height; ++y)
        if (qGray(img.pixel(section->left_margin, y)) < 60) ++dark;
    // A tenth of the column may be lighter than the frame; for a plot height of 526 more than 473
    // dark pixels are needed.
    EXPECT_GT(dark, section->plot_height * 9 / 10);
}

TEST_F(CrossSectionPicture, CrossLineOverTheMap) {
    mGraphicMap map(nullptr, 156);
    ASSERT_EQ(section->SetCrossLinePosition(95, 22, 125, 45), 0);  // both ends on the map
    graphicsLayerManager list;
    // The fixture gives up its pointer, so the reset in TearDown finds null. The local list ends
    // with the test body, while the context is still open.
    list.add_graphic_layer(18, section.release());
    mgral::backgroundColor(1, 1, 1, 1);
    mgral::updateBackgroundColor();
    map.DrawShadeMap();
    list.draw_graphics(false);
    list.draw_graphics(true);
    map.Draw();
    glFinish();
    QImage img = gltest_read_pixels(0, 0, W, H);
    gltest_save_png(img, "cross_section_line_over_map");
    EXPECT_GT(gltest_count_near(img, qRgb(255, 0, 0), 40), 400) << "the red cross line";
    float x = 0, y = 0;
    // Longitude (95 + 125) / 2 is 110 and latitude (22 + 45) / 2 is 33.5.
    project_world2image(hMP, x, y, 1, 110, 33.5f);  // the middle of the line
    int red = 0;
    // The box of 9 by 9 pixels allows for the rounding of the projected point. Even a line one
    // pixel wide through its middle crosses about nine of them, so more than six is a fair demand.
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            QRgb c = img.pixel(int(x) + dx, int(y) + dy);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) ++red;
        }
    EXPECT_GT(red, 6) << "the line passes its middle";
    EXPECT_TRUE(list.graphics_layers[0].editable);
    EXPECT_EQ(list.drawing_layer, 0);
}

}  // namespace
