// The drawing tools in the running window under Xvfb: File > New, the line tool chosen in the
// toolbox, four clicks and a right click on the canvas; undo and redo by their keys, Save to a
// type-14 file read back; the same clicks on the globe add nothing and the status bar says why.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QApplication>
#include <QStatusBar>
#include <QtTest/QTest>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/windowSeams.h"
#include "app/mgui2/commandManager.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "data/micaps_data14.h"
#include "dialogs/tools/SynopticscaleToolbox.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicCompositeComponent.h"
#include "graphics/mGraphicLayer.h"

namespace {

std::size_t drawn_elements() {
    auto* chart = dynamic_cast<mGraphicCompositeComponent*>(gl_man.get_drawing_graphics());
    return chart ? chart->children.size() : 0;
}

void draw_line(GLWidget* canvas) {
    const QPoint points[] = {{300, 250}, {420, 220}, {540, 290}, {660, 260}};
    for (const QPoint& p : points) {
        QTest::mouseMove(canvas, p);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
    }
    QTest::mouseMove(canvas, QPoint(700, 300));
    QTest::mouseClick(canvas, Qt::RightButton, Qt::NoModifier, QPoint(700, 300));
    QApplication::processEvents();
}

TEST(DrawingWindow, LineDrawnUndoneRedoneAndSaved) {
    start_app();
    QString saved_as = QString::fromStdString(testing::TempDir()) + "drawn_line.000";
    window_seams().save_file_name = [&](QWidget*, const QString&, const QString&, const QString&,
                                        const QString&) { return saved_as; };
    window_seams().message = [](QWidget*, const QString&, const QString& text) {
        ADD_FAILURE() << text.toStdString();
    };
    MainWindow window;
    show_main_window(&window, 1000, 700);
    GLWidget* canvas = window.canvas();
    canvas->grabFrameBuffer();
    gl_man.remove_all_layers();
    window.action("2D Plane")->trigger();  // the settings may start on the globe
    QApplication::processEvents();

    window.action("&New")->trigger();
    window.action("Synoptic-scale Toolbox")->trigger();
    auto* box = window.findChild<SynopticscaleToolbox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->toolButton(141), Qt::LeftButton);
    ASSERT_EQ(rubberband.drawState(), 141);
    const QImage before = canvas->grabFrameBuffer();

    draw_line(canvas);
    EXPECT_EQ(drawn_elements(), 1u);
    const QImage drawn = canvas->grabFrameBuffer();
    gltest_save_png(drawn, "drawing_window_line");
    EXPECT_GT(changed_pixels(before, drawn), 200);
    EXPECT_TRUE(window.action("Undo")->isEnabled());

    box->hide();  // the shortcuts belong to the main window
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(drawn_elements(), 0u);
    EXPECT_TRUE(window.action("Redo")->isEnabled());
    EXPECT_EQ(changed_pixels(before, canvas->grabFrameBuffer()), 0);
    QTest::keyClick(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(drawn_elements(), 1u);

    QFile::remove(saved_as);
    window.action("&Save")->trigger();
    micaps_data14 back;
    ASSERT_EQ(read_datatype14(QFile::encodeName(saved_as).constData(), back), 0);
    EXPECT_EQ(back.lines.size() + back.line_symbols.size() + back.property_lines.size(), 1u);

    // On the globe the clicks add nothing, and the status bar says why.
    switch_view(&window, "3D Sphere");
    draw_line(canvas);
    EXPECT_EQ(drawn_elements(), 1u);
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("2D Plane"))
        << window.statusBar()->currentMessage().toStdString();
    switch_view(&window, "2D Plane");
    rubberband.changeDrawState(0);
    gl_man.remove_all_layers();
    reset_window_seams();
}

}  // namespace
