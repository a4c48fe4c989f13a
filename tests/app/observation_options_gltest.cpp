// The surface and upper-air option dialogs in the running program: the real type-1 and type-2
// samples opened, their dialogs reached by a double click in the layer list, temperature and
// isotachs contoured from them.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/surfaceOptionDialog.h"
#include "dialogs/layers2d/upperairOptionDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/contour/mGraphicLayerContour.h"

namespace {

// Opens the sample, contours the element of the given combo row through the layer's dialog
// (found by the layer list's double click) and returns the kinds the layer then holds.
struct tagContourRun {
    // Stays false when the sample doesn't open as a single contour layer, so the early returns
    // below still fail the test that called.
    bool right_dialog = false;
    QStringList messages;
    QImage before, after;
    std::vector<int> kinds;
    unsigned int shown_before = 0;
};

// Dialog is the class the double click is expected to bring up. The caller's element_row picks the
// row in the element combo box, picture names the saved images, and pan_to is where the drag ends.
template <class Dialog>
tagContourRun contour_through_dialog(const char* sample, int element_row, const char* picture,
                                     QPoint pan_to) {
    tagContourRun run;
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    window.action("2D Plane")->trigger();
    EXPECT_TRUE(window.openFile(QString::fromStdString(std::string(TALVIX_FIXTURE_DIR) + sample)));
    if (gl_man.layer_count() != 1) return run;
    mGraphicLayerContour* layer =
        dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    if (!layer) return run;
    run.shown_before = unsigned(layer->contours.size());
    left_drag(window.canvas(), QPoint(850, 250), pan_to);  // China to the middle
    // Lets the pending repaint happen, so the picture taken before contouring already has the
    // moved map. Otherwise the pan itself would count as changed pixels.
    QApplication::processEvents();
    run.before = window.canvas()->grabFrameBuffer();
    window.action("Graph Layer Manager")->trigger();
    // The double click needs the position of the row on screen, so the list must be shown first.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    // Collects messages as text, which the tests expect to be empty. The lambda refers to run, so
    // the seams are reset before the function returns.
    dialog_seams().message = [&](const QString& text) { run.messages << text; };
    // Has to be set up before the double click: the dialog is modal and holds that call until it
    // closes, so the work on it happens in this callback.
    QTimer* timer = when_modal([&](QWidget* modal) {
        run.right_dialog = qobject_cast<Dialog*>(modal) != nullptr;
        QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>("buttonBox");
        // An unexpected dialog is closed at once, since nothing else would end it and the double
        // click would not return.
        if (!run.right_dialog || !box) {
            modal->close();
            return;
        }
        modal->findChild<QTabWidget*>("tabWidget_optionCategary")->setCurrentIndex(2);
        modal->findChild<QComboBox*>("comboBox_oaElement")->setCurrentIndex(element_row);
        QCheckBox* contours = modal->findChild<QCheckBox*>("checkBox_showContour");
        // A click sends the clicked signal as a user's would, which setChecked does not. It is
        // made only when the box is clear, because a second click would untick it.
        if (!contours->isChecked()) contours->click();
        // Apply draws the contours while the dialog stays open, so the picture is taken before Ok
        // closes it.
        box->button(QDialogButtonBox::Apply)->click();
        modal->grab().save(
            QString::fromStdString(gltest_output_dir() + "/" + picture + "_dialog.png"));
        run.after = window.canvas()->grabFrameBuffer();
        box->button(QDialogButtonBox::Ok)->click();
    });
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    delete timer;
    reset_dialog_seams();
    run.before.save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_before.png"));
    run.after.save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_after.png"));
    // Read while the layer still exists; remove_all_layers below ends its life.
    for (const mContourData& e : layer->contours) run.kinds.push_back(e.contour_kind);
    EXPECT_TRUE(window.findChildren<Dialog*>().isEmpty());
    gl_man.remove_all_layers();
    return run;
}

TEST(ObservationOptions, SurfaceTemperatureContouredFromTheLayerList) {
    tagContourRun run = contour_through_dialog<surfaceOptionDialog>(
        "/micaps/type1/15031214.000", 1, "surface_temperature", QPoint(350, 400));
    EXPECT_TRUE(run.right_dialog);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join("; ").toStdString();
    // Row 1 of the element list is temperature, which the layer holds as contour kind 2.
    EXPECT_NE(std::find(run.kinds.begin(), run.kinds.end(), 2), run.kinds.end());
    EXPECT_GT(changed_pixels(run.before, run.after), 2000);
}

TEST(ObservationOptions, UpperAirIsotachsContouredFromTheLayerList) {
    tagContourRun run = contour_through_dialog<upperairOptionDialog>(
        "/micaps/type2/19082108.000", 3, "upperair_isotachs", QPoint(800, 300));
    EXPECT_TRUE(run.right_dialog);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join("; ").toStdString();
    // Row 3 of the upper-air list is the isotachs, held as contour kind 8.
    EXPECT_NE(std::find(run.kinds.begin(), run.kinds.end(), 8), run.kinds.end());
    EXPECT_GT(changed_pixels(run.before, run.after), 2000);
}

}  // namespace
