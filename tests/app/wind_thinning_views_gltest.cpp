// Wind barbs thinned for the view on screen, in the running program's window: the 500 hPa sample
// and a northern-hemisphere type-11 wind file opened on the globe as File > Open opens them, then
// the box, a zoom, its home view, the flat chart, a zoom and a pan. After each change the barbs
// near the canvas's centre stand the minimum spacing apart (60 pixels on the plane and the globe,
// 100 in the box, between barbs a sample step apart in both directions), and the barbs' colour
// covers little of the canvas.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/mLabelPlacer.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

class WindThinningViews : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }

    GLWidget* canvas() const { return window->canvas(); }
    QPoint centre() const { return QPoint(canvas()->width() / 2, canvas()->height() / 2); }
    void wheel_in(int steps) {
        for (int i = 0; i < steps; ++i) {
            QWheelEvent event(QPointF(centre()), QPointF(canvas()->mapToGlobal(centre())), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(canvas(), &event);
            canvas()->grabFrameBuffer();
        }
    }
    void home_view() {
        canvas()->restoreHomeView();
        while (canvas()->viewAnimationRunning()) {
            canvas()->doViewAnimation();
            canvas()->grabFrameBuffer();  // every step of the way is drawn
        }
    }
};

// Median on-screen distance between a drawn barb within `radius` pixels of `at` and the drawn
// barb one sample step north-east of it (the grid step the spacing is measured on, times the
// skip); -1 when no such pair is in view.
double diagonal_spacing(const mGraphicLayerStream& layer, QPointF at, double radius) {
    const micaps_data11& w = layer.wind;
    const int skip = layer.param.skip;
    // The grid repeats its first column at 180 degrees: the columns go round the globe.
    const std::vector<int> rows = mGraphicLayerStream::sample_indices(w.ny, skip, false);
    const std::vector<int> columns = mGraphicLayerStream::sample_indices(w.nx - 1, skip, true);
    auto device = [&w](int r, int k, QPointF* p) {
        float x, y;
        if (!world_to_device(static_cast<float>(w.lon_start + k * w.lon_step),
                             static_cast<float>(w.lat_start + r * w.lat_step), &x, &y))
            return false;
        *p = QPointF(x, y);
        return true;
    };
    std::vector<double> spacing;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        for (size_t j = 0; j + 1 < columns.size(); ++j) {
            QPointF p, q;
            if (rows[i + 1] - rows[i] != skip || columns[j + 1] - columns[j] != skip) continue;
            if (!device(rows[i], columns[j], &p) || !device(rows[i + 1], columns[j + 1], &q))
                continue;
            if (std::hypot(p.x() - at.x(), p.y() - at.y()) > radius) continue;
            spacing.push_back(std::hypot(q.x() - p.x(), q.y() - p.y()));
        }
    if (spacing.empty()) return -1;
    std::nth_element(spacing.begin(), spacing.begin() + spacing.size() / 2, spacing.end());
    return spacing[spacing.size() / 2];
}

// Share of the pixels of a square about the centre drawn in about the barbs' colour.
double colour_share(const QImage& picture, unsigned int argb, int half) {
    const QPoint c(picture.width() / 2, picture.height() / 2);
    const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    long hits = 0, all = 0;
    for (int y = c.y() - half; y < c.y() + half; ++y)
        for (int x = c.x() - half; x < c.x() + half; ++x) {
            const QRgb p = picture.pixel(x, y);
            ++all;
            if (std::abs(qRed(p) - r) + std::abs(qGreen(p) - g) + std::abs(qBlue(p) - b) < 90)
                ++hits;
        }
    return all ? double(hits) / double(all) : 0;
}

TEST_F(WindThinningViews, BarbsAreSpacedForTheViewAfterEveryChangeOfView) {
    switch_view(window, "3D Sphere");
    const std::string grid = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.000";
    const std::string wind = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041020.000";
    ASSERT_TRUE(window->openFile(QString::fromStdString(grid)));
    ASSERT_TRUE(window->openFile(QString::fromStdString(wind)));
    ASSERT_EQ(gl_man.layer_count(), 2);
    mGraphicLayerStream* layer =
        dynamic_cast<mGraphicLayerStream*>(gl_man.graphics_layers[1].layer);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(mGraphicComponent::apply_dynamic_content);
    ASSERT_EQ(layer->param.graphics_type, 1);

    // Each step as the user takes it, then the picture it leaves.
    const struct Step {
        const char* name;
        int spacing;  // the minimum spacing of the view
    } steps[] = {{"globe", 60}, {"box", 100},        {"box_zoomed", 100}, {"box_home", 100},
                 {"flat", 60},  {"flat_zoomed", 60}, {"flat_panned", 60}};
    for (const Step& step : steps) {
        const std::string name = step.name;
        if (name == "box") switch_view(window, "3D Cube");
        if (name == "box_zoomed" || name == "flat_zoomed") wheel_in(3);
        if (name == "box_home") home_view();
        if (name == "flat") switch_view(window, "2D Plane");
        if (name == "flat_panned") left_drag(canvas(), centre(), centre() + QPoint(0, 250));
        const QImage picture = export_picture(window, own_file_name(name + ".png"));
        ASSERT_FALSE(picture.isNull());

        // Drawn barbs a sample step apart stand about the minimum spacing apart where the user
        // looks: never much closer, and, thinned, not much further.
        const double d = diagonal_spacing(*layer, centre(), 150);
        EXPECT_GE(d, 0.6 * step.spacing)
            << name << ": skip " << layer->param.skip << ", barbs " << d << " pixels apart";
        if (layer->param.skip > 1) {
            EXPECT_LE(d, 1.5 * step.spacing)
                << name << ": skip " << layer->param.skip << ", barbs " << d << " pixels apart";
        }
        EXPECT_LT(colour_share(picture, layer->drawing_color(), 120), 0.1)
            << name << ": the barbs' colour covers the centre of the canvas";
    }
    gl_man.remove_all_layers();
}

}  // namespace
