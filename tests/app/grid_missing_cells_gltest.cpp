// Missing cells of a grid in the running window: a type-4 file with a hole of 9999 values,
// opened as File > Open does, shows the hole lightly shaded in the flat chart, the box and on
// the globe, where its isolines stop.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mLabelPlacer.h"
#include "layers/contour/mGraphicLayerGrid.h"

namespace {

// 500 hPa heights over China at 2.5 degrees, missing from 95 to 110 E and 30 to 40 N.
std::string grid_with_hole() {
    std::string text =
        "diamond 4 500hPa height with missing cells\n"
        "2024 01 15 08 24 500 2.5 2.5 70 140 10 60 29 21 4 500 600 0 0\n";
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 29; ++i) {
            const double lon = 70 + 2.5 * i, lat = 10 + 2.5 * j;
            const bool hole = lon >= 95 && lon <= 110 && lat >= 30 && lat <= 40;
            text += hole ? "9999" : std::to_string(588 - 0.9 * (lat - 10) + 4 * std::sin(lon / 10));
            text += (i + 1) % 10 == 0 || i == 28 ? "\n" : " ";
        }
    return write_own_file("hole.000", std::vector<unsigned char>(text.begin(), text.end()));
}

class MissingCellsWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
};

TEST_F(MissingCellsWindow, TheHoleIsShadedLightlyInTheThreeViews) {
    use_projection(window, 1, 105, 35, 60, HomeView::stopped);  // Lambert, China
    ASSERT_TRUE(window->openFile(QString::fromStdString(grid_with_hole())));
    auto* layer = dynamic_cast<mGraphicLayerGrid*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->contours.empty());
    mGraphicContour* contour = layer->contours[0].contour;
    ASSERT_NE(contour->missing_image, nullptr) << "a shade for the missing cells";
    for (const char* view : {"2D Plane", "3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        switch_view(window, view);
        window->canvas()->stopViewAnimation();
        if (std::string(view) == "3D Sphere") face_globe_on(103, 35);
        const QImage shaded = window->canvas()->captureFrame();
        gltest_save_png(shaded, std::string("grid_missing_cells_") + view);
        // The hole's middle and a place with values, on the box's floor or through the view.
        auto pixel = [&](float lon, float lat) {
            if (std::string(view) == "3D Cube") return box_floor_pixel(lon, lat);
            float x = -1, y = -1;
            EXPECT_TRUE(world_to_device(lon, lat, &x, &y)) << lon << " " << lat;
            return QPoint(int(x), int(y));
        };
        const QPoint c = pixel(102.5f, 35), f = pixel(80, 20);
        ASSERT_TRUE(shaded.rect().contains(c) && shaded.rect().contains(f));
        mGraphicImage2D* kept = contour->missing_image;
        contour->missing_image = nullptr;
        const QImage plain = window->canvas()->captureFrame();
        contour->missing_image = kept;
        // Darker, yet light: the map still shows through.
        const QRgb in = shaded.pixel(c), under = plain.pixel(c);
        EXPECT_LT(qGray(in), qGray(under) - 15) << "shaded";
        EXPECT_GT(qGray(in), qGray(under) * 6 / 10) << "lightly";
        EXPECT_EQ(shaded.pixel(f), plain.pixel(f)) << "no shade where the grid has values";
    }
    window->canvas()->makeCurrent();
    gl_man.remove_all_layers();
    switch_view(window, "2D Plane");
}

}  // namespace
