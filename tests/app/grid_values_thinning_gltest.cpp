// Grid values printed for the view on screen, in the running program's window: a global grid in
// the box and on a world chart wider than 360 degrees, and a fine grid on the world chart (one
// step under a pixel), with the layer's grid values on. The values stand apart: the pixels
// they change against the same frame without them stay few, where printing every value of the
// grid covers the map.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mGraphicContour.h"
#include "graphics/mLabelPlacer.h"
#include "layers/contour/mGraphicLayerGrid.h"

namespace {

// A type-4 grid of `step` degrees over the lon and lat ranges, values with one decimal.
std::string grid_file(const char* name, double step, double lon0, double lon1, double lat0,
                      double lat1) {
    const int nx = int(std::lround((lon1 - lon0) / step)) + 1;
    const int ny = int(std::lround((lat1 - lat0) / step)) + 1;
    char head[256];
    std::snprintf(head, sizeof head,
                  "diamond 4 grid values\n2024 01 15 08 24 500 %g %g %g %g %g %g %d %d 4 500 600 "
                  "0 0\n",
                  step, step, lon0, lon1, lat0, lat1, nx, ny);
    std::string text = head;
    char v[32];
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double lon = lon0 + step * i, lat = lat0 + step * j;
            std::snprintf(v, sizeof v, "%.1f", 560 - 0.5 * lat + 4 * std::sin(lon / 20));
            text += v;
            text += (i + 1) % 10 == 0 || i == nx - 1 ? "\n" : " ";
        }
    return write_own_file(name, std::vector<unsigned char>(text.begin(), text.end()));
}

class GridValuesWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }

    GLWidget* canvas() const { return window->canvas(); }
    void wheel(int steps) {
        const QPoint c(canvas()->width() / 2, canvas()->height() / 2);
        for (int i = 0; i < std::abs(steps); ++i) {
            QWheelEvent event(QPointF(c), QPointF(canvas()->mapToGlobal(c)), QPoint(),
                              QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas(), &event);
            canvas()->grabFrameBuffer();
        }
        canvas()->stopViewAnimation();
    }
};

// Share of the pixels of `area` (the whole frame when empty) that the grid values change.
double value_share(GLWidget* canvas, mGraphicContour* contour, QRect area, const char* name) {
    tagGraphicContourParam p = contour->get_contour_graph_param();
    p.show_grid_value = false;
    contour->set_contour_graph_param(p);
    const QImage without = canvas->captureFrame();
    p.show_grid_value = true;
    contour->set_contour_graph_param(p);
    const QImage with = canvas->captureFrame();
    gltest_save_png(with, std::string("grid_values_") + name);
    if (area.isEmpty()) area = with.rect();
    area &= with.rect();
    return double(changed_pixels(without, with, area)) / double(area.width() * area.height());
}

TEST_F(GridValuesWindow, ValuesStandApartInTheBoxOnAWideWorldChartAndUnderAPixel) {
    const std::string global = grid_file("global.000", 2.5, 0, 357.5, -90, 90);
    const std::string fine = grid_file("fine.000", 0.1, 100, 140, 20, 50);
    const struct Case {
        const char* name;
        const std::string& file;
        const char* view;
        int zoom;        // wheel steps in; -1: the world chart zoomed out past 360 degrees
        double at_most;  // share of the pixels the values may change
    } cases[] = {
        {"box_global", global, "3D Cube", 0, 0.08},
        {"world_global", global, "2D Plane", -1, 0.08},
        {"world_fine", fine, "2D Plane", 0, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_back_opening_view();
        use_projection(window, 5, 0, 0, 34, HomeView::stopped);
        ASSERT_TRUE(window->openFile(QString::fromStdString(c.file)));
        auto* layer = dynamic_cast<mGraphicLayerGrid*>(gl_man.graphics_layers[0].layer);
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(layer->contours.empty());
        mGraphicContour* contour = layer->contours[0].contour;
        ASSERT_TRUE(mGraphicComponent::apply_dynamic_content);
        switch_view(window, c.view);
        if (std::string(c.view) == "3D Cube") box_home_view(window);
        if (c.zoom > 0) wheel(c.zoom);
        // Zoomed out until the chart's edges wrap past the longitude at its centre.
        bool wider = false;
        for (int i = 0; c.zoom < 0 && !wider && i < 6; ++i) {
            wheel(-1);
            float r[6] = {0, 0, 0, 0, 0, 0};
            mGraphicComponent::getGeographicRange(nullptr, &r[0], &r[1], &r[2], &r[3], &r[4],
                                                  &r[5]);
            wider = !mGraphicComponent::posInGeoRange(r, r[4], r[5]);
        }
        if (c.zoom < 0) {
            ASSERT_TRUE(wider) << "the world chart is wider than the globe";
        }
        // The fine grid's rectangle on screen; the whole frame for the global grid.
        QRect area;
        float x0, y0, x1, y1;
        if (&c.file == &fine && world_to_device(100, 50, &x0, &y0) &&
            world_to_device(140, 20, &x1, &y1))
            area = QRect(QPoint(int(x0), int(y0)), QPoint(int(x1), int(y1))).normalized();
        if (&c.file == &fine) {
            ASSERT_GT(area.width(), 20) << "the fine grid is on screen";
        }
        const double share = value_share(canvas(), contour, area, c.name);
        EXPECT_GT(share, 0.0005) << "values are printed";
        EXPECT_LT(share, c.at_most) << "the values cover the map";
        gl_man.remove_all_layers();
    }
}

}  // namespace
