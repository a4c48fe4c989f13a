// The synoptic drawing toolbox in the running window under Xvfb: hidden at start, shown by its
// action, out of the way in full screen, closed by Exit, and its clicks reaching the
// rubber-band view.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/mguiRubberbandView.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/tools/SynopticscaleToolbox.h"
#include "dialogs/tools/mapProjectionDialog.h"
#include "map/core/micapsproj_param.h"

namespace {

TEST(ToolboxWindow, ShownByItsActionHiddenInFullScreenClosedByExit) {
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    // The toolbox exists from the start as a descendant of the window, so it can be found while
    // still hidden.
    SynopticscaleToolbox* box = window.findChild<SynopticscaleToolbox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    QAction* open = window.action("Synoptic-scale Toolbox");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(box->isVisible());
    gltest_save_png(box->grab().toImage(), "toolbox_window");

    // A click selects its tool in the rubber-band view, with the line's attributes.
    QTest::mouseClick(box->toolButton(150), Qt::LeftButton);
    EXPECT_EQ(rubberband.drawState(), 150);
    EXPECT_EQ(rubberband.lineColor, 0xFFFF00FFu);
    EXPECT_EQ(rubberband.lineWidth, 2);
    EXPECT_EQ(rubberband.lineStyle, 0);
    QTest::mouseClick(box->toolButton(160), Qt::LeftButton);
    EXPECT_EQ(rubberband.drawState(), 160);
    EXPECT_TRUE(viewer.roam);
    QTest::mouseClick(box->toolButton(112), Qt::LeftButton);
    // This means something only because tool 160 has just switched roam on: choosing another tool
    // must switch it off.
    EXPECT_FALSE(viewer.roam);

    QAction* full = window.action("Full Screen");
    ASSERT_NE(full, nullptr);
    // Where the action is disabled the toolbox simply stays open, so both paths reach Exit with it
    // visible and the last check shows that Exit closed it.
    if (full->isEnabled()) {
        full->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(box->isVisible());
        // The second trigger leaves full screen, and the toolbox returns because it was open
        // before.
        full->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(box->isVisible());
    }
    window.action("E&xit")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(box->isVisible());
}

// Through "Projection and Map": the north polar chart at 110 E, 90 N with an unusual ocean.
TEST(ToolboxWindow, ProjectionAndMapThroughTheMenu) {
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    switch_view(&window, "2D Plane");
    const QColor ocean(23, 171, 97);
    // Answers in place of the colour picker, which would otherwise wait for a user. The colour is
    // captured by value because the seam is shared state outside this test.
    dialog_seams().pick_color = [ocean](const QColor&) { return ocean; };
    bool seen = false;
    // Must be queued before the action is triggered: the trigger returns only after the dialog has
    // closed, and this lambda is what fills it in and closes it.
    QTimer::singleShot(0, [&] {
        mapProjectionDialog* dialog = window.findChild<mapProjectionDialog*>();
        ASSERT_NE(dialog, nullptr);
        // Set only once the dialog is found. Without it, a lambda that never ran would show up
        // merely as wrong projection values.
        seen = true;
        dialog->findChild<QComboBox*>("comboBox_projectionType")->setCurrentIndex(2);
        dialog->findChild<QLineEdit*>("lineEdit_projectionLongitude")->setText("110");
        dialog->findChild<QLineEdit*>("lineEdit_projectionLatitude")->setText("90");
        QTest::mouseClick(dialog->findChild<QPushButton*>("pushButton_colorOcean"), Qt::LeftButton);
        // Taken before Ok, while the dialog still shows the values entered.
        gltest_save_png(dialog->grab().toImage(), "projection_dialog");
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    window.action("Projection and Map")->trigger();
    // Comes before the assertions, since a failed ASSERT leaves the test at once and would pass
    // the fixed colour on to later tests.
    reset_dialog_seams();
    ASSERT_TRUE(seen);
    // The combo box counts from 0 and its index 2 gives projection type 3.
    EXPECT_EQ(proj_param.ProjectionType, 3);
    EXPECT_EQ(proj_param.ProjectionCenterLon, 110.0f);
    EXPECT_EQ(proj_param.ProjectionCenterLat, 90.0f);
    window.action("Default View")->trigger();
    const QImage frame = window.canvas()->captureFrame();
    gltest_save_png(frame, "projection_north_hemisphere");
    // The colour is unusual so that nothing else on the map is likely to match it. More than a
    // twentieth of the frame must have it: over 27000 pixels if the canvas were 900 by 600. This
    // shows that the chosen colour reached the drawing and not just the dialog.
    EXPECT_GT(gltest_count_near(frame, ocean.rgb(), 0), frame.width() * frame.height() / 20);
}

}  // namespace
