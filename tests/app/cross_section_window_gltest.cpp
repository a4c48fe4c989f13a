// The cross-section window in the running program: the section line drawn over
// the GrADS sample's model layer from the Tools menu opens the window, whose own
// canvas shows the section; it follows the model in time, comes back from the
// layer manager's row, and the command waits for a model layer.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/CrossSectionWindow.h"
#include "app/GLWidget.h"
#include "app/GraphlayerDialog.h"
#include "app/MainWindow.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/model/mGraphicLayerCrossSection.h"
#include "map/core/mMapProjection.h"

namespace {

const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";

class CrossSectionWindowSuite : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        if (FILE* f = std::fopen(kGrads, "rb")) {
            std::fclose(f);
        } else {
            GTEST_SKIP() << "grads is not installed";
        }
        use_projection(window, 1, 110, 35, 40, HomeView::stopped);
    }
    void TearDown() override {
        rubberband.changeDrawState(0);
        if (window->crossSectionWindow()) window->crossSectionWindow()->hide();
        gl_man.remove_all_layers();
    }
    // The window pixel of a place on the flat map.
    QPoint pixel_of(float lon, float lat) const {
        float x = 0, y = 0;
        project_world2image(hMP, x, y, 1, lon, lat);
        int dx = 0, dy = 0;
        mGraphicComponent::convertCoordImage2Dev(x, y, 0, &dx, &dy);
        return QPoint(dx, dy);
    }
    // The section line dragged from press to release.
    void draw_section_line(QPoint from, QPoint to) {
        QTest::mouseMove(window->canvas(), from);
        left_drag(window->canvas(), from, to, 6);
        QApplication::processEvents();
    }
    mGraphicLayerCrossSection* section() const {
        for (const tag_graphics_layer& entry : gl_man.graphics_layers)
            if (entry.layer_type == 18)
                return dynamic_cast<mGraphicLayerCrossSection*>(entry.layer);
        return nullptr;
    }
    QImage section_picture(const std::string& name) {
        QImage img = window->crossSectionWindow()->canvas()->captureFrame();
        gltest_save_png(img, name.c_str());
        return img;
    }
    // A drawn section: a white canvas, its frame, and isolines or barbs inside the plot.
    void expect_section(const QImage& img, const mGraphicLayerCrossSection& s) {
        ASSERT_FALSE(img.isNull());
        EXPECT_GT(gltest_count_near(img, qRgb(255, 255, 255), 4), img.width() * img.height() / 2)
            << "a white canvas";
        int dark = 0;
        for (int y = s.top_margin; y < s.top_margin + s.plot_height; ++y)
            if (qGray(img.pixel(s.left_margin, y)) < 60) ++dark;
        EXPECT_GT(dark, s.plot_height * 9 / 10) << "the frame's left edge";
        const QImage plot =
            img.copy(s.left_margin + 3, s.top_margin + 3, s.plot_width - 6, s.plot_height - 6);
        const int white = gltest_count_near(plot, qRgb(255, 255, 255), 30);
        EXPECT_GT(plot.width() * plot.height() - white, 1500) << "the fields inside the plot";
    }
    // Next Time: the section's fields and its window's title move to the model's second day.
    void step_to_the_next_day(mGraphicLayerCrossSection* s) {
        window->action("Next Time Instance")->trigger();
        QApplication::processEvents();
        int id = 0, type = 0, time = -1, level = 0;
        s->model.InterpretCommonIndex(int(s->layers->graphics_layers[0].layer->id), id, type, time,
                                      level);
        EXPECT_EQ(time, 1);
        EXPECT_TRUE(window->crossSectionWindow()->windowTitle().contains("1987-01-03_00:00"))
            << window->crossSectionWindow()->windowTitle().toStdString();
    }
};

}  // namespace

TEST_F(CrossSectionWindowSuite, LineOverTheModelOpensTheSectionWindow) {
    QAction* command = window->action("Cross Section");
    ASSERT_NE(command, nullptr);
    window->updateWindow();
    EXPECT_FALSE(command->isEnabled()) << "no model layer yet";
    ASSERT_TRUE(window->openFile(kGrads));
    window->updateWindow();
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(rubberband.drawState(), 170);
    window->canvas()->updateGL();
    draw_section_line(pixel_of(85, 20), pixel_of(135, 50));

    mGraphicLayerCrossSection* s = section();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rubberband.drawState(), 0) << "the section tool ends with its line";
    ASSERT_NE(window->crossSectionWindow(), nullptr);
    EXPECT_TRUE(window->crossSectionWindow()->isVisible());
    const QString title = window->crossSectionWindow()->windowTitle();
    for (const char* part : {"model.ctl: T", "1987-01-02_00:00", "(85.0, 20.0) to (134."})
        EXPECT_TRUE(title.contains(part)) << title.toStdString() << " names " << part;
    EXPECT_EQ(window->crossSectionWindow()->section(), s);
    ASSERT_GE(s->layers->layer_count(), 1);
    float x0, y0, x1, y1;
    ASSERT_EQ(s->GetCrossLinePosition(x0, y0, x1, y1), 0);
    EXPECT_NEAR(x0, 85, 0.5);
    EXPECT_NEAR(y1, 50, 0.5);
    const QImage first = section_picture("cross_section_window_first_time");
    expect_section(first, *s);

    // The model steps in time: the section shows the next day.
    step_to_the_next_day(s);
    const QImage next = section_picture("cross_section_window_next_time");
    expect_section(next, *s);
    EXPECT_GT(changed_pixels(first, next), 500);
}

// The line goes from press to release and shows while dragging; a press let go where it was
// made draws no section and leaves the tool armed.
TEST_F(CrossSectionWindowSuite, TheLineFollowsTheDragFromPressToRelease) {
    ASSERT_TRUE(window->openFile(kGrads));
    window->action("Cross Section")->trigger();
    GLWidget* canvas = window->canvas();
    canvas->updateGL();
    const QPoint west = pixel_of(90, 35), east = pixel_of(130, 35);
    QTest::mouseMove(canvas, west);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, west);
    QApplication::processEvents();
    EXPECT_EQ(section(), nullptr) << "a press without a move";
    EXPECT_EQ(rubberband.drawState(), 170);

    // Half way through the drag the line is drawn to the pointer.
    const QImage before = canvas->grabFrameBuffer();
    QMouseEvent press(QEvent::MouseButtonPress, west, canvas->mapToGlobal(west), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    const QPoint middle = (west + east) / 2;
    QMouseEvent move(QEvent::MouseMove, middle, canvas->mapToGlobal(middle), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    const QImage dragging = canvas->grabFrameBuffer();
    EXPECT_GT(changed_pixels(before, dragging, QRect(west, middle - QPoint(0, -3)).normalized()),
              (middle.x() - west.x()) / 2)
        << "the line shows while dragging";
    QMouseEvent release(QEvent::MouseButtonRelease, east, canvas->mapToGlobal(east), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    QApplication::processEvents();
    ASSERT_NE(section(), nullptr);
    float x0, y0, x1, y1;
    ASSERT_EQ(section()->GetCrossLinePosition(x0, y0, x1, y1), 0);
    EXPECT_NEAR(x0, 90, 0.5) << "from the press";
    EXPECT_NEAR(x1, 130, 0.5) << "to the release";
    EXPECT_NEAR(y1, 35, 0.5);

    // In the box the end labels are as large as the isoline labels: the red line and its two
    // labels stand about a text's height high over a line drawn along a parallel.
    switch_view(window, "3D Cube");
    for (int step = 0; step < 3; ++step) {  // zoomed in on the line
        const QPoint at = window->canvas()->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(window->canvas()->mapToGlobal(at)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->canvas(), &wheel);
    }
    const QImage box = export_picture(window, "cross_section_line_in_the_box.png");
    int top = box.height(), bottom = -1;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const QRgb c = box.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
                top = std::min(top, y), bottom = y;
        }
    ASSERT_GE(bottom, 0) << "the line shows in the box";
    EXPECT_LT(bottom - top, 32);
    switch_view(window, "2D Plane");
}

// The model deleted and its file opened again: the section follows the new model layer.
TEST_F(CrossSectionWindowSuite, SectionFollowsTheModelOfItsFileOpenedAgain) {
    ASSERT_TRUE(window->openFile(kGrads));
    window->action("Cross Section")->trigger();
    window->canvas()->updateGL();
    draw_section_line(pixel_of(85, 20), pixel_of(135, 50));
    mGraphicLayerCrossSection* s = section();
    ASSERT_NE(s, nullptr);
    GraphlayerDialog* list = window->layerList();
    list->updateGraphicsLayers();
    QTreeView* tree = list->treeView_graphicsLayers;
    tree->selectionModel()->clearSelection();
    tree->selectionModel()->select(tree->model()->index(0, 0), QItemSelectionModel::Select);
    ASSERT_EQ(gl_man.get_layer_type(tree->model()->index(0, 0).data(Qt::UserRole).toInt() >> 16),
              109);
    list->on_pushButton_Graphlayer_Delete_clicked();
    ASSERT_EQ(section(), s);
    ASSERT_TRUE(window->openFile(kGrads));
    window->crossSectionOpen(s);

    step_to_the_next_day(s);
}

TEST_F(CrossSectionWindowSuite, LayerManagerRowsStartTheLineAndShowTheSection) {
    ASSERT_TRUE(window->openFile(kGrads));
    GraphlayerDialog* list = window->layerList();
    window->action("Graph Layer Manager")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    list->updateGraphicsLayers();
    QTreeView* tree = list->treeView_graphicsLayers;
    // The model row's context menu starts the line.
    const QPoint modelRow = tree->visualRect(tree->model()->index(0, 0)).center();
    list->showContextMenu(modelRow);
    QMenu* menu = list->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* start = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Cross Section") start = a;
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    menu->hide();
    start->trigger();
    EXPECT_EQ(rubberband.drawState(), 170);
    window->canvas()->updateGL();
    draw_section_line(pixel_of(90, 30), pixel_of(130, 30));
    ASSERT_NE(section(), nullptr);
    window->crossSectionWindow()->hide();

    // View on the section's row, then a double click, bring the window back.
    list->updateGraphicsLayers();
    int row = -1;
    for (int i = 0; i < tree->model()->rowCount(); ++i)
        if (gl_man.get_layer_type(tree->model()->index(i, 0).data(Qt::UserRole).toInt() >> 16) ==
            18)
            row = i;
    ASSERT_GE(row, 0);
    tree->selectionModel()->clearSelection();
    tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select);
    list->on_pushButton_Graphlayer_View_clicked();
    EXPECT_TRUE(window->crossSectionWindow()->isVisible());
    window->crossSectionWindow()->hide();
    double_click(tree->viewport(), tree->visualRect(tree->model()->index(row, 0)).center());
    EXPECT_TRUE(window->crossSectionWindow()->isVisible());
    expect_section(section_picture("cross_section_window_from_the_row"), *section());
}
