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
#include <QTest>
#include <QTreeView>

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
    // The two clicks of the section line.
    void draw_section_line(QPoint from, QPoint to) {
        GLWidget* canvas = window->canvas();
        for (QPoint p : {from, to}) {
            QTest::mouseMove(canvas, p);
            QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
        }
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
    ASSERT_NE(window->crossSectionWindow(), nullptr);
    EXPECT_TRUE(window->crossSectionWindow()->isVisible());
    EXPECT_EQ(window->crossSectionWindow()->section(), s);
    ASSERT_GE(s->layers->layer_count(), 1);
    float x0, y0, x1, y1;
    ASSERT_EQ(s->GetCrossLinePosition(x0, y0, x1, y1), 0);
    EXPECT_NEAR(x0, 85, 0.5);
    EXPECT_NEAR(y1, 50, 0.5);
    const QImage first = section_picture("cross_section_window_first_time");
    expect_section(first, *s);

    // The model steps in time: the section shows the next day.
    window->action("Next Time Instance")->trigger();
    QApplication::processEvents();
    int id = 0, type = 0, time = -1, level = 0;
    s->model.InterpretCommonIndex(int(s->layers->graphics_layers[0].layer->id), id, type, time,
                                  level);
    EXPECT_EQ(time, 1);
    const QImage next = section_picture("cross_section_window_next_time");
    expect_section(next, *s);
    EXPECT_GT(changed_pixels(first, next), 500);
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
