// Navigating the running program's canvas with the mouse under Xvfb: the flat map pans and
// zooms, the globe turns and pans under the pointer, the band preview is drawn into the
// window, and the status bar reads out the place under the pointer.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QWheelEvent>

#include <cmath>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/mgui2/mguiNavigateView.h"

namespace {

class MouseNavigation : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        ASSERT_TRUE(window->canvas()->initialised());
        put_back_opening_view();
    }

    GLWidget* canvas() const { return window->canvas(); }
    QPoint centre() const { return QPoint(canvas()->width() / 2, canvas()->height() / 2); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(held_ | button);
        QMouseEvent event(type, at, canvas()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QApplication::sendEvent(canvas(), &event);
        held_ = held;
    }
    // A press, moves in `steps` steps, and the release.
    void drag(Qt::MouseButton button, QPoint from, QPoint to, int steps = 4,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool release = true) {
        mouse(QEvent::MouseButtonPress, from, button, modifiers);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, modifiers);
        if (release) mouse(QEvent::MouseButtonRelease, to, button, modifiers);
    }
    void wheel(QPoint at, int delta) {
        QWheelEvent event(QPointF(at), QPointF(canvas()->mapToGlobal(at)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &event);
    }
    // The status text after the pointer comes to rest at `at`.
    QString readout(QPoint at) {
        mouse(QEvent::MouseMove, at + QPoint(1, 0));
        mouse(QEvent::MouseMove, at);
        QLabel* place = window->statusBar()->findChild<QLabel*>("pointerPosition");
        return place ? place->text() : QString();
    }
    bool lon_lat(const QString& text, double* lon, double* lat) {
        QRegularExpressionMatch m =
            QRegularExpression("lon\\s?=\\s*(-?[0-9.]+), lat\\s?=\\s*(-?[0-9.]+)").match(text);
        if (!m.hasMatch()) return false;
        *lon = m.captured(1).toDouble();
        *lat = m.captured(2).toDouble();
        return true;
    }
    void expect_same_place(const QString& before, const QString& after, double tolerance) {
        double lon0, lat0, lon1, lat1;
        ASSERT_TRUE(lon_lat(before, &lon0, &lat0)) << before.toStdString();
        ASSERT_TRUE(lon_lat(after, &lon1, &lat1)) << after.toStdString();
        EXPECT_NEAR(lon1, lon0, tolerance) << before.toStdString() << " / " << after.toStdString();
        EXPECT_NEAR(lat1, lat0, tolerance) << before.toStdString() << " / " << after.toStdString();
    }
    // The still frame, drawn at once even while a drag's quick frames have not settled.
    QImage frame(const char* name) {
        canvas()->alias_while_moving = false;
        canvas()->updateGL();
        canvas()->alias_while_moving = true;
        QImage image = canvas()->grabFrameBuffer();
        image.save(QString::fromStdString(gltest_output_dir() + "/" + name));
        return image;
    }
    void show(const char* action) {
        window->action(action)->trigger();
        QApplication::processEvents();
    }

    Qt::MouseButtons held_ = Qt::NoButton;
};

// Of the pixels where the first picture has an edge (its colour changes to the right), the
// share that the second picture has at the same place moved by (dx, dy).
double edges_found_moved(const QImage& a, const QImage& b, int dx, int dy) {
    int edges = 0, found = 0;
    for (int y = 40; y < a.height() - 40; ++y)
        for (int x = 40; x < a.width() - 41; ++x) {
            if (a.pixel(x, y) == a.pixel(x + 1, y)) continue;
            const int bx = x + dx, by = y + dy;
            if (bx < 0 || by < 0 || bx >= b.width() || by >= b.height()) continue;
            ++edges;
            if (a.pixel(x, y) == b.pixel(bx, by)) ++found;
        }
    return edges ? double(found) / edges : 0;
}

int count_red(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120) ++n;
        }
    return n;
}

}  // namespace

TEST_F(MouseNavigation, LeftDragMovesTheFlatMapByTheDragAndTheWheelZoomsAboutThePointer) {
    show("2D Plane");
    const QImage before = frame("nav_flat_before.png");
    const QPoint from = centre(), by(70, -45);
    const QString under = readout(from);
    EXPECT_TRUE(QRegularExpression(
                    "^\\(x = \\d+, y = \\d+\\), \\(lon = -?\\d+\\.\\d, lat = -?\\d+\\.\\d\\)$")
                    .match(under)
                    .hasMatch())
        << under.toStdString();
    drag(Qt::LeftButton, from, from + by);
    const QImage after = frame("nav_flat_dragged.png");
    const double moved = edges_found_moved(before, after, by.x(), by.y());
    EXPECT_GT(moved, 0.9);
    EXPECT_LT(edges_found_moved(before, after, 0, 0), moved - 0.3);
    expect_same_place(under, readout(from + by), 0.15);
    // The pointer moving on after the release leaves the map where it is.
    mouse(QEvent::MouseMove, from + by + QPoint(100, 80));
    EXPECT_GT(edges_found_moved(before, frame("nav_flat_released.png"), by.x(), by.y()), 0.9);

    const QPoint at = from + QPoint(-150, 60);
    const QString there = readout(at);
    const float scale = viewer.scale;
    wheel(at, 120);
    EXPECT_NEAR(viewer.scale, scale * 1.2f, scale * 1e-4f);
    expect_same_place(there, readout(at), 0.15);
    frame("nav_flat_wheel_in.png");
    wheel(at, -120);
    EXPECT_NEAR(viewer.scale, scale, scale * 1e-4f);
    for (int i = 0; i < 80; ++i) wheel(at, -120);
    EXPECT_GE(viewer.scale, 0.05f / 1.2f) << "the flat map stops zooming out";
}

TEST_F(MouseNavigation, BandPreviewIsDrawnIntoTheWindowAndZooms) {
    show("2D Plane");
    const float scale = viewer.scale;
    const QPoint start(100, 100), end(100 + canvas()->width() / 3, 300);
    drag(Qt::RightButton, start, end, 3, Qt::ControlModifier, false);
    EXPECT_TRUE(viewer.banding);
    // The preview was drawn and swapped without a repaint. The X server's copy of the window
    // is shared with every other test's windows; Mesa keeps the swapped frame in the back
    // buffer, so that is where it is read.
    const int w = canvas()->width(), h = canvas()->height();
    canvas()->makeCurrent();
    QImage shown(w, h, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown.bits());
    shown = shown.mirrored();
    shown.save(QString::fromStdString(gltest_output_dir() + "/nav_band_preview.png"));
    const int band_w = viewer.band_corner_x - viewer.band_start_x,
              band_h = viewer.band_corner_y - viewer.band_start_y;
    EXPECT_NEAR(double(band_w) / band_h, double(w) / h, 0.02)
        << "the band keeps the window's shape";
    EXPECT_GT(count_red(shown), band_w + band_h) << "the red band outline";
    const QRgb top = shown.pixel(viewer.band_start_x + band_w / 2, viewer.band_start_y);
    EXPECT_GT(qRed(top), qGreen(top) + 80) << "on the band's top edge";
    mouse(QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::ControlModifier);
    EXPECT_FALSE(viewer.banding);
    EXPECT_NEAR(viewer.scale, scale * w / band_w, scale * 0.01f);
    frame("nav_band_zoomed.png");
}

TEST_F(MouseNavigation, GlobeTurnsAndPansUnderThePointerAndReadsOutTheSurface) {
    show("3D Sphere");
    frame("nav_globe_home.png");
    const QPoint c = centre();
    const QString at_centre = readout(c);
    EXPECT_TRUE(
        QRegularExpression(
            "^x=[ -]?\\d\\.\\d\\d, y=[ -]?\\d\\.\\d\\d, z=[ -]?\\d\\.\\d\\d, lon=[ -]*\\d+\\.\\d, "
            "lat=[ -]*\\d+\\.\\d, alt= *\\d+\\.\\d, distance=\\d+km$")
            .match(at_centre)
            .hasMatch())
        << at_centre.toStdString();
    EXPECT_TRUE(readout(QPoint(3, 3)).isEmpty()) << "off the globe";

    drag(Qt::LeftButton, c, c + QPoint(90, 0), 6);
    frame("nav_globe_turned.png");
    expect_same_place(at_centre, readout(c + QPoint(90, 0)), 1.0);

    const QString before_pan = readout(c);
    drag(Qt::RightButton, c, c + QPoint(-60, 50), 4);
    frame("nav_globe_panned.png");
    expect_same_place(before_pan, readout(c + QPoint(-60, 50)), 1.0);

    const QPoint at = c + QPoint(-60, 50);
    const QString before_zoom = readout(at);
    for (int i = 0; i < 8; ++i) wheel(at, 120);
    const QImage zoomed = frame("nav_globe_wheel_in.png");
    expect_same_place(before_zoom, readout(at), 0.5);
    // Still outside the globe: the surface fills the picture (inside it would be black).
    int lit = 0;
    for (int y = 0; y < zoomed.height(); y += 4)
        for (int x = 0; x < zoomed.width(); x += 4)
            if ((zoomed.pixel(x, y) & 0xffffff) != 0) ++lit;
    EXPECT_GT(lit, (zoomed.width() / 4) * (zoomed.height() / 4) / 2);
}

TEST_F(MouseNavigation, BoxReadout) {
    show("3D Cube");
    frame("nav_box.png");
    const QString text = readout(centre());
    EXPECT_TRUE(QRegularExpression(
                    "^\\(x=[ -]?\\d+\\.\\d\\d, y=[ -]?\\d+\\.\\d\\d\\), \\(lon=[ -]*\\d+\\.\\d, "
                    "lat=[ -]*\\d+\\.\\d\\)$")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    double lon, lat;
    ASSERT_TRUE(lon_lat(text, &lon, &lat));
    // The floor reaches beyond the map: a corner has a place too, further west and north.
    double corner_lon, corner_lat;
    ASSERT_TRUE(lon_lat(readout(QPoint(2, 2)), &corner_lon, &corner_lat));
    EXPECT_LT(corner_lon, lon);
    EXPECT_GT(corner_lat, lat);
    // A right drag pans the box: the place under the pointer goes with it.
    const QPoint c = centre(), to = c + QPoint(-120, 70);
    drag(Qt::RightButton, c, to);
    frame("nav_box_panned.png");
    expect_same_place(text, readout(to), 0.5);
}
