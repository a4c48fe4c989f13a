// Editing one element of a real chart in the running window under Xvfb, with the tools chosen
// in the toolbox: the cut-or-move tool removes the isoline under the pointer on a right click
// and the Delete key does the same; the reshape tool changes the line and a drag with it never
// pans the map; points drawn off the chart are not taken; a weather symbol draws its glyph.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/mgui2/commandManager.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "dialogs/tools/SynopticscaleToolbox.h"
#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "map/core/mMapProjection.h"
#include "util/mViewTransform.h"

namespace {

std::string fixture_copy() {
    const std::string from = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type14/14110508.000";
    const std::string to = testing::TempDir() + "editing_14110508.000";
    QFile::remove(QString::fromStdString(to));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(from), QString::fromStdString(to)));
    return to;
}

mGraphicSynopticChart* chart() {
    return dynamic_cast<mGraphicSynopticChart*>(gl_man.get_drawing_graphics());
}

mGraphicLinestrip* line_of(mGraphicComponent* element) {
    if (auto* line = dynamic_cast<mGraphicLinestrip*>(element)) return line;
    if (auto* isoline = dynamic_cast<mGraphicIsoline*>(element))
        for (mGraphicComponent* child : isoline->children)
            if (auto* line = dynamic_cast<mGraphicLinestrip*>(child)) return line;
    return nullptr;
}

// The canvas pixel of a place on the flat map.
QPoint pixel_of(float lon, float lat) {
    float ix = 0, iy = 0, x = 0, y = 0;
    project_world2image(hMP, ix, iy, 1, lon, lat);
    convert_coordinate_im2gl(ix, iy, &x, &y, viewer.offset_x, viewer.offset_y, viewer.scale);
    return QPoint(int(x + 0.5f), int(y + 0.5f));
}

// The first isoline of the chart whose middle point lies well inside the canvas.
mGraphicComponent* isoline_in_view(const QSize& canvas, QPoint* at) {
    for (mGraphicComponent* c : chart()->children) {
        mGraphicLinestrip* line = c && c->name() == "isoline" ? line_of(c) : nullptr;
        if (!line || line->point_count < 8) continue;
        const int middle = line->point_count / 2;
        const QPoint p = pixel_of(line->longitudes[middle], line->latitudes[middle]);
        if (p.x() > 100 && p.y() > 100 && p.x() < canvas.width() - 100 &&
            p.y() < canvas.height() - 100) {
            *at = p;
            return c;
        }
    }
    return nullptr;
}

bool has_child(mGraphicComponent* element) {
    const auto& children = chart()->children;
    return std::find(children.begin(), children.end(), element) != children.end();
}

// The pointer moved there with no button held, as the window system reports it.
void hover(GLWidget* canvas, QPoint at) {
    for (QPoint p : {at + QPoint(1, 0), at}) {
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QApplication::processEvents();
}

class ChartEditingWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        gl_man.remove_all_layers();
        window->action("2D Plane")->trigger();
        use_projection(window, 1, 110, 35, 40);
        ASSERT_TRUE(window->fileOpen(QString::fromStdString(fixture_copy())));
        ASSERT_NE(chart(), nullptr);
        window->action("Synoptic-scale Toolbox")->trigger();
        box = window->findChild<SynopticscaleToolbox*>();
        ASSERT_NE(box, nullptr);
        canvas = window->canvas();
        canvas->grabFrameBuffer();
    }
    void TearDown() override {
        rubberband.changeDrawState(0);
        gl_man.remove_all_layers();
    }
    void choose(int code) {
        QTest::mouseClick(box->toolButton(code), Qt::LeftButton);
        ASSERT_EQ(rubberband.drawState(), code);
    }
    SynopticscaleToolbox* box = nullptr;
    GLWidget* canvas = nullptr;
};

}  // namespace

TEST_F(ChartEditingWindow, CutToolRemovesTheIsolineUnderThePointerByRightClickOrDeleteKey) {
    choose(159);
    for (bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "Delete key" : "right click");
        QPoint at;
        mGraphicComponent* isoline = isoline_in_view(canvas->size(), &at);
        ASSERT_NE(isoline, nullptr);
        const size_t before = chart()->children.size();
        at += QPoint(
            0, 2);  // beside the line, as a hand points: zoomed out, 0.1 degree is under a pixel
        hover(canvas, at);
        ASSERT_EQ(gl_man.highlighted, isoline);
        if (by_key) {
            window->activateWindow();
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_Delete);
        } else {
            QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, at);
        }
        EXPECT_EQ(chart()->children.size(), before - 1);
        EXPECT_FALSE(has_child(isoline));
        EXPECT_TRUE(chart()->is_unsaved());
        ASSERT_TRUE(cmnd_man.canUndo());
        window->action("Undo")->trigger();
        EXPECT_EQ(chart()->children.size(), before) << "the removal is undone";
        window->action("Redo")->trigger();
        EXPECT_EQ(chart()->children.size(), before - 1);
    }
}

TEST_F(ChartEditingWindow, ReshapeToolChangesTheLineAndADragNeverPans) {
    choose(157);
    QPoint at;
    mGraphicComponent* isoline = isoline_in_view(canvas->size(), &at);
    ASSERT_NE(isoline, nullptr);
    mGraphicLinestrip* line = line_of(isoline);
    const std::vector<float> lons_before = line->longitudes, lats_before = line->latitudes;
    const float offset_x = viewer.offset_x, offset_y = viewer.offset_y;
    const QImage before = canvas->grabFrameBuffer();

    // A drag away from every line: nothing to reshape, and the map stays.
    hover(canvas, QPoint(30, 30));
    ASSERT_EQ(gl_man.highlighted, nullptr);
    left_drag(canvas, QPoint(30, 30), QPoint(200, 150), 6);
    EXPECT_EQ(viewer.offset_x, offset_x) << "a drag with the reshape tool does not pan";
    EXPECT_EQ(viewer.offset_y, offset_y);

    // A stroke starting beside the line, bulging 40 pixels off it, ending on it again.
    at += QPoint(0, 2);
    hover(canvas, at);
    ASSERT_EQ(gl_man.highlighted, isoline);
    const int middle = line->point_count / 2;
    const QPoint end = pixel_of(line->longitudes[middle + 3], line->latitudes[middle + 3]);
    const QPoint bulge = (at + end) / 2 + QPoint(0, 40);
    left_drag(canvas, at, bulge, 6);
    EXPECT_EQ(viewer.offset_x, offset_x) << "a drag with the reshape tool does not pan";
    EXPECT_EQ(viewer.offset_y, offset_y);
    for (QPoint p : {bulge, end}) {
        QTest::mouseMove(canvas, p);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
    }
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, end);
    QApplication::processEvents();
    EXPECT_EQ(viewer.offset_x, offset_x);
    line = line_of(isoline);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->longitudes != lons_before || line->latitudes != lats_before)
        << "the line is reshaped";
    const QImage after = canvas->grabFrameBuffer();
    gltest_save_png(after, "chart_editing_reshaped");
    EXPECT_GT(changed_pixels(before, after), 50);
    EXPECT_TRUE(cmnd_man.canUndo());
}

// Pixels from a canvas point to the nearest drawn vertex of any other line of the chart.
float clearance(QPoint at, mGraphicComponent* own) {
    float nearest = 1e9f;
    for (mGraphicComponent* c : chart()->children) {
        mGraphicLinestrip* line = c == own ? nullptr : line_of(c);
        for (int i = 0; line && i < line->point_count; ++i) {
            const QPoint p = pixel_of(line->longitudes[i], line->latitudes[i]);
            nearest = std::min(nearest, float(std::hypot(p.x() - at.x(), p.y() - at.y())));
        }
    }
    return nearest;
}

// The pointer a pixel from an isoline highlights that isoline, not one whose label box (a size
// in map units, tens of degrees at world scale) reaches the pointer, at world and national scale.
TEST_F(ChartEditingWindow, CutToolHighlightsTheIsolineNearestThePointerAtEveryScale) {
    struct Scale {
        const char* name;
        int type;
        float lon, lat;
        int ruler;
    } scales[] = {{"world", 5, 110, 0, 10}, {"national", 1, 110, 35, 40}};
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.name);
        use_projection(window, s.type, s.lon, s.lat, s.ruler);
        canvas->grabFrameBuffer();
        choose(159);
        int tried = 0;
        for (mGraphicComponent* c : chart()->children) {
            mGraphicLinestrip* line = c && c->name() == "isoline" ? line_of(c) : nullptr;
            if (!line || line->point_count < 8) continue;
            for (int quarter = 1; quarter <= 3; ++quarter) {
                const int i = line->point_count * quarter / 4;
                const QPoint at = pixel_of(line->longitudes[i], line->latitudes[i]);
                if (at.x() < 20 || at.y() < 20 || at.x() > canvas->width() - 20 ||
                    at.y() > canvas->height() - 20 || clearance(at, c) < 6)
                    continue;
                hover(canvas, at + QPoint(0, 1));
                EXPECT_EQ(gl_man.highlighted, c) << "isoline point at " << at.x() << ", " << at.y();
                ++tried;
            }
        }
        EXPECT_GT(tried, 5);
        rubberband.changeDrawState(0);
    }
}

// On a flat world chart about 110 E the left margin lies west of 70 W: a line whose points
// reach into it keeps only the points on the chart, never points at the far side.
TEST_F(ChartEditingWindow, PointsOffTheChartAreNotTaken) {
    use_projection(window, 5, 110, 0, 10);
    canvas->grabFrameBuffer();
    choose(141);
    const QPoint left_edge = pixel_of(-69.9f, 30);
    ASSERT_GT(left_edge.x(), 60) << "the chart leaves a margin to its left";
    const size_t before = chart()->children.size();
    for (QPoint p : {pixel_of(-40, 30), pixel_of(-60, 20), left_edge - QPoint(40, 0),
                     left_edge - QPoint(50, 10)}) {
        hover(canvas, p);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
    }
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, pixel_of(-50, 25));
    ASSERT_EQ(chart()->children.size(), before + 1);
    mGraphicLinestrip* drawn = line_of(chart()->children.back());
    ASSERT_NE(drawn, nullptr);
    for (int i = 0; i < drawn->point_count; ++i)
        EXPECT_TRUE(drawn->longitudes[i] > -75 && drawn->longitudes[i] < -35)
            << "point " << i << " at " << drawn->longitudes[i]
            << " stays at the chart's western edge";
}

// The bounding box of the green pixels (the rain glyphs' colour) in an area.
bool is_green(QRgb c) { return qGreen(c) > 200 && qRed(c) < 100 && qBlue(c) < 100; }
QRect green_box(const QImage& image, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (is_green(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// The rain buttons draw the dots their toolbox pictures show: two side by side for light rain,
// three in a triangle for moderate rain, four in a diamond for heavy rain.
TEST_F(ChartEditingWindow, RainSymbolsDrawTheDotsOfTheirButtons) {
    gl_man.remove_all_layers();
    window->action("&New")->trigger();
    canvas->grabFrameBuffer();
    int column = 0;
    for (int code : {112, 113, 114}) {
        SCOPED_TRACE(code);
        choose(code);
        const QPoint at(250 + 150 * column++, 350);
        QTest::mouseMove(canvas, at);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
        const QImage after = canvas->grabFrameBuffer();
        const QRect box = green_box(after, QRect(at - QPoint(40, 40), QSize(80, 80)));
        ASSERT_FALSE(box.isEmpty());
        if (code == 112) {
            EXPECT_GT(box.width(), 3 * box.height() / 2) << "two dots side by side";
            continue;
        }
        EXPECT_GE(box.height(), 20) << "dots above one another";
        if (code == 114) {
            EXPECT_FALSE(is_green(after.pixel(box.center()))) << "an empty middle";
            EXPECT_GT(box.height(), 5 * box.width() / 4) << "a diamond";
        }
    }
    gltest_save_png(canvas->grabFrameBuffer(), "chart_editing_rain");
}

// A weather symbol placed with its toolbox button draws its glyph at a chart's size, not a
// speck: light rain is two dots, heavy snow three stars, a thunderstorm its arrow.
TEST_F(ChartEditingWindow, PlacedWeatherSymbolsDrawTheirGlyphs) {
    gl_man.remove_all_layers();
    window->action("&New")->trigger();
    canvas->grabFrameBuffer();
    struct Case {
        int code;
        int pixels;  // at least this many pixels of the glyph's colour about the place
    } cases[] = {{112, 40}, {113, 60}, {124, 100}, {136, 100}};
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        choose(c.code);
        const QPoint at(250 + 150 * column++, 350);
        const QImage before = canvas->grabFrameBuffer();
        QTest::mouseMove(canvas, at);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
        const QImage after = canvas->grabFrameBuffer();
        EXPECT_GT(changed_pixels(before, after, QRect(at - QPoint(40, 40), QSize(80, 80))),
                  c.pixels);
    }
    gltest_save_png(canvas->grabFrameBuffer(), "chart_editing_symbols");
}
