// In the running program: the style dialogs of a shapefile and a KML layer reached by a double
// click in the layer list, "Zoom to Area" on 100-120 E, 20-45 N, and "Page Layout" from its menu.
#include "support/gltest_context.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <shapefil.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "app/mgui2/mguiNavigateView.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/vectorStyleDialog.h"
#include "dialogs/layers2d/zoomToAreaDialog.h"
#include "dialogs/tools/layoutDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "map/core/mMapProjection.h"
#include "map/vector/mGraphicLayerEsriShape.h"
#include "map/vector/mGraphicLayerGoogleKml.h"
#include "map/vector/vector_fixture.h"
#include "support/window_test_kit.h"
#include "util/mViewTransform.h"

namespace {

// Clicks the button of the given role in the child named "buttonBox". A dialog without that box is
// closed instead, so that its modal loop still ends and the test goes on. The box must hold the
// requested button, as button() returns null for one it lacks.
void press(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    QDialogButtonBox* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (box) box->button(which)->click();
    else dialog->close();
}

// A square polygon over south China, 105..115 E, 22..30 N.
std::string polygon_shapefile() {
    using namespace vector_fixture;
    // The square lies wholly within the 100-120 E, 20-45 N range typed in the zoom test, so its
    // whole fill can be counted there.
    return write_shp("square", SHPT_POLYGON, {{SHPT_POLYGON, {ring(105, 22, 115, 30, true)}}});
}

// Writes one placemark with a four-point line, each point as longitude,latitude, and returns the
// path for openFile.
std::string kml_file() {
    const std::string path = vector_fixture::path("line.kml");
    vector_fixture::write_text(path,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                               "<Placemark><name>coast</name>\n"
                               "<LineString>\n"
                               "<coordinates>\n"
                               "102,25 108,35 116,38 119,42\n"
                               "</coordinates>\n"
                               "</LineString>\n"
                               "</Placemark>\n"
                               "</kml>\n");
    return path;
}

// The tests share one window and the global layer manager, so each starts with no layers and in
// the flat view. The layers are removed again afterwards, even when a failed assertion ends a test
// early.
class OverlayLayoutWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        // A fatal failure here ends SetUp before the window is used, and gtest then skips the test
        // body.
        ASSERT_NE(window, nullptr);
        gl_man.remove_all_layers();
        switch_view(window, "2D Plane");
    }
    void TearDown() override { gl_man.remove_all_layers(); }
};

TEST_F(OverlayLayoutWindow, StyleDialogsFromTheLayerList) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(polygon_shapefile())));
    ASSERT_TRUE(window->openFile(QString::fromStdString(kml_file())));
    ASSERT_EQ(gl_man.layer_count(), 2);
    window->action("Graph Layer Manager")->trigger();
    // The double clicks below aim at row rectangles in the list's viewport, so the list has to be
    // on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->layerList()));
    QTreeView* list = window->layerList()->treeView_graphicsLayers;
    ASSERT_EQ(list->model()->rowCount(), 2);
    QStringList titles;
    for (int row = 0; row < 2; ++row) {
        // Armed before the double click, because a modal dialog holds its caller until it is
        // closed: the handler has to fill it in and press OK from inside that wait.
        QTimer* timer = when_modal([&](QWidget* modal) {
            titles << modal->windowTitle();
            // One edit name serves both dialogs. If it is not found nothing is typed, and the
            // line_width checks after the loop have to tell.
            QLineEdit* width = modal->findChild<QLineEdit*>("lineEdit_lineWidth");
            if (width) width->setText("4");
            modal->grab().save(
                QString::fromStdString(gltest_output_dir() + "/" +
                                       own_file_name(modal->objectName().toStdString() + ".png")));
            press(modal, QDialogButtonBox::Ok);
        });
        double_click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        // Deleted in the same pass, so the timer cannot fire later for another dialog or outlive
        // the locals its handler refers to.
        delete timer;
    }
    // Sorted because the rows' order decides which dialog opens first. The same dialog opened
    // twice would still fail the comparison.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"ESRI Shape Properties", "Google KML Properties"}));
    // The cast finds each layer's kind, so the check does not depend on the order in which the
    // manager keeps the two.
    for (int i = 0; i < 2; ++i) {
        mGraphicLayer* layer = gl_man.graphics_layers[i].layer;
        if (auto* shape = dynamic_cast<mGraphicLayerEsriShape*>(layer))
            EXPECT_EQ(shape->get_shape_param().line_width, 4);
        else if (auto* kml = dynamic_cast<mGraphicLayerGoogleKml*>(layer))
            EXPECT_EQ(kml->get_kml_param().line_width, 4);
        else ADD_FAILURE() << "layer " << i << " is no overlay";
    }
    QApplication::processEvents();
    window->canvas()->grabFrameBuffer().save(
        QString::fromStdString(gltest_output_dir() + "/" + own_file_name("overlays_styled.png")));
}

// The four edits typed in: the canvas then shows that range, its larger extent filling the canvas.
TEST_F(OverlayLayoutWindow, ZoomToAreaShowsTheTypedRange) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(polygon_shapefile())));
    QAction* zoom = window->action("Zoom to Area");
    ASSERT_TRUE(zoom->isEnabled());
    // Starts false, so the test also fails when no dialog comes up at all.
    bool right_dialog = false;
    QTimer* timer = when_modal([&](QWidget* modal) {
        right_dialog = qobject_cast<zoomToAreaDialog*>(modal) != nullptr;
        const char* edits[4] = {"lineEdit_zoomLonStart", "lineEdit_zoomLonEnd",
                                "lineEdit_zoomLatStart", "lineEdit_zoomLatEnd"};
        // In the order of the edits above: 20 degrees of longitude by 25 of latitude.
        const char* values[4] = {"100", "120", "20", "45"};
        for (int i = 0; i < 4; ++i)
            if (QLineEdit* e = modal->findChild<QLineEdit*>(edits[i])) e->setText(values[i]);
        modal->grab().save(
            QString::fromStdString(gltest_output_dir() + "/" + own_file_name("zoom_dialog.png")));
        press(modal, QDialogButtonBox::Ok);
    });
    zoom->trigger();
    delete timer;
    EXPECT_TRUE(right_dialog);
    QApplication::processEvents();
    const QImage picture = window->canvas()->grabFrameBuffer();
    picture.save(QString::fromStdString(gltest_output_dir() + "/" +
                                        own_file_name("zoom_to_area_100_120E_20_45N.png")));
    // The range's edge midpoints on the canvas: inside it, and one pair of edges on its border.
    window->canvas()->makeCurrent();
    const tagLayoutRect c = gMainWindowLayoutMan.GetActualCanvasRect();
    // Takes a position through the map projection to image coordinates, then through the viewer's
    // offset and scale to the canvas. It reads the viewer at the time of the call, so it gives the
    // zoomed positions only after OK.
    auto device = [&](float lon, float lat) {
        float ix = 0, iy = 0, tx = 0, ty = 0;
        EXPECT_EQ(project_world2image(hMP, ix, iy, 1, lon, lat), 0);
        convert_coordinate_im2gl(ix, iy, &tx, &ty, viewer.offset_x, viewer.offset_y, viewer.scale);
        return QPointF(tx, ty);
    };
    // The midpoints come from the typed range: (100 + 120) / 2 = 110 E and (20 + 45) / 2 = 32.5 N.
    const QPointF w = device(100, 32.5), e = device(120, 32.5), s = device(110, 20),
                  n = device(110, 45);
    // Distances rather than differences, so the direction of the y axis does not matter.
    const double wide = std::hypot(e.x() - w.x(), e.y() - w.y()),
                 high = std::hypot(n.x() - s.x(), n.y() - s.y());
    EXPECT_LE(wide, c.width + 1.0);
    EXPECT_LE(high, c.height + 1.0);
    // The two upper bounds alone would also accept a range shown far too small; this asks that one
    // extent reaches the canvas's size to within a pixel.
    EXPECT_TRUE(std::fabs(wide - c.width) < 1.0 || std::fabs(high - c.height) < 1.0)
        << wide << " " << high;
    const QPointF centre = device(110, 32.5);
    EXPECT_NEAR(centre.x(), c.x + c.width / 2.0, 2.0);
    // The shapefile's square (105..115 E, 22..30 N) is on the chart in its fill colour 0xBE4444,
    // its west and east sides at a tenth of the canvas either side of the centre at 110 E.
    const QPointF sw = device(105, 22), ne = device(115, 30);
    // The expected area in pixels, from two opposite corners.
    const double side = std::fabs(ne.x() - sw.x()) * std::fabs(ne.y() - sw.y());
    int filled = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Each channel may be off by at most 5, so red passes from 185 to 195 and green and
            // blue from 63 to 73.
            const QRgb p = picture.pixel(x, y);
            filled += std::abs(qRed(p) - 0xBE) < 6 && std::abs(qGreen(p) - 0x44) < 6 &&
                      std::abs(qBlue(p) - 0x44) < 6;
        }
    // A fifth either way leaves room for edge pixels and for lines drawn over the fill: an area of
    // 10000 pixels accepts counts from 8001 to 11999.
    EXPECT_GT(filled, 0.8 * side);
    EXPECT_LT(filled, 1.2 * side);

    // Cancel keeps the range.
    const float scale = viewer.scale;
    timer = when_modal([&](QWidget* modal) { press(modal, QDialogButtonBox::Cancel); });
    zoom->trigger();
    delete timer;
    // Compared exactly, since a cancelled dialog has no reason to compute the scale again.
    EXPECT_EQ(viewer.scale, scale);
}

TEST_F(OverlayLayoutWindow, PageLayoutFromItsMenu) {
    QAction* layout = window->action("Page Layout");
    ASSERT_TRUE(layout->isEnabled());
    bool in_option_menu = false;
    // Looks through the direct entries of each top-level menu; an action in a submenu would not be
    // found.
    for (QAction* m : window->menuBar()->actions())
        if (m->menu() && m->menu()->actions().contains(layout)) in_option_menu = true;
    EXPECT_TRUE(in_option_menu);
    int repaints = 0;
    // A copy of the present callback: the counting wrapper calls it, and calling through
    // dialog_shell() there would make the wrapper call itself.
    std::function<void()> repaint = dialog_shell().repaint;
    dialog_shell().repaint = [&] {
        ++repaints;
        repaint();
    };
    const int width = gMainWindowLayoutMan.LegendRect.width;
    bool right_dialog = false;
    QTimer* timer = when_modal([&](QWidget* modal) {
        right_dialog = qobject_cast<layoutDialog*>(modal) != nullptr;
        // The new width is relative to the present one, so OK has a real change to write. setValue
        // clamps to the spin box's range, which therefore has to admit width + 15.
        if (QSpinBox* s = modal->findChild<QSpinBox*>("spinBox_legendWidth"))
            s->setValue(width + 15);
        modal->grab().save(QString::fromStdString(gltest_output_dir() + "/" +
                                                  own_file_name("page_layout_dialog.png")));
        press(modal, QDialogButtonBox::Ok);
    });
    layout->trigger();
    delete timer;
    // Put back before the test returns, because the wrapper refers to local variables.
    dialog_shell().repaint = repaint;
    EXPECT_TRUE(right_dialog);
    EXPECT_EQ(gMainWindowLayoutMan.LegendRect.width, width + 15);
    EXPECT_EQ(repaints, 1);
    // Once the command has returned, no layout dialog may remain as a child of the window.
    EXPECT_TRUE(window->findChildren<layoutDialog*>().isEmpty());
    // The layout is global, so the old width is restored for the tests that follow.
    gMainWindowLayoutMan.LegendRect.width = width;
}

}  // namespace
