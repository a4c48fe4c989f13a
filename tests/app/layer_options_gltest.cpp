// The option dialog of a grid layer, opened from the running program's layer list.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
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
#include "app/layerOptions.h"
#include "data/micapsGridFiles.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogShell.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/contourDialog.h"
#include "dialogs/layers2d/stationOptionDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/station/mGraphicLayerStation.h"
#include "util/mColorTables.h"

namespace {

// Pixels within 8 of one of the Rainbow shading colours.
int rainbow_pixels(const QImage& image) {
    // Counts a pixel once however many scheme colours it lies near, so the result stays between 0
    // and width * height and can be compared with a share of the picture.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A table entry is read as red in bits 16 to 23, green in bits 8 to 15 and blue in the
            // lowest byte, and each channel may differ by 8 at most.
            const QRgb p = image.pixel(x, y);
            for (unsigned int c : MCOLOR_SHADE_RAINBOW)
                if (std::abs(qRed(p) - int((c >> 16) & 0xff)) <= 8 &&
                    std::abs(qGreen(p) - int((c >> 8) & 0xff)) <= 8 &&
                    std::abs(qBlue(p) - int(c & 0xff)) <= 8) {
                    ++n;
                    // Without this break a pixel close to two neighbouring scheme colours would be
                    // counted twice.
                    break;
                }
        }
    return n;
}

// The double click on the list row does not return until the dialog is closed, so the dialog is
// worked from a handler set up beforehand. The handler stores what it saw in locals, and the
// checks are made once the click has returned.
TEST(LayerOptions, RainbowAppliedFromTheLayerListRepaintsTheCanvas) {
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";
    window.action("2D Plane")->trigger();
    ASSERT_TRUE(window.openFile(QString::fromStdString(sample)));
    const QImage before = window.canvas()->grabFrameBuffer();
    before.save(QString::fromStdString(gltest_output_dir() + "/options_before.png"));
    window.action("Graph Layer Manager")->trigger();
    ASSERT_NE(window.layerList(), nullptr);
    // The click position comes from the row's rectangle in the view, so the list has to be on
    // screen before it is computed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    ASSERT_EQ(list->model()->rowCount(), 1);

    int repaints = 0;
    // The old hook is copied first because the counting one calls it: the canvas still repaints.
    // Calling dialog_shell().repaint from inside the new hook would recurse without end.
    std::function<void()> repaint = dialog_shell().repaint;
    dialog_shell().repaint = [&] {
        ++repaints;
        repaint();
    };
    QImage after;
    // Starts at -1 so that a handler that did not run can be told from an Apply that repainted
    // nothing, which would give 0.
    int repaints_after_apply = -1;
    bool was_contour_dialog = false;
    QTimer* timer = when_modal([&](QWidget* modal) {
        was_contour_dialog = qobject_cast<contourDialog*>(modal) != nullptr;
        QComboBox* schemes = modal->findChild<QComboBox*>("comboBox_shadeScheme");
        // Index 1 is the value expected back in shade_scheme at the end of the test.
        if (schemes) schemes->setCurrentIndex(1);  // "Rainbow"
        modal->grab().save(QString::fromStdString(gltest_output_dir() + "/options_dialog.png"));
        QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>("buttonBox");
        // Apply keeps the dialog open, so the count and the picture taken next show the effect of
        // Apply alone, before Ok adds its own repaint.
        if (box) box->button(QDialogButtonBox::Apply)->click();
        repaints_after_apply = repaints;
        after = window.canvas()->grabFrameBuffer();
        // The dialog must be ended on either path, or the double click below would wait in it for
        // good.
        if (box) box->button(QDialogButtonBox::Ok)->click();
        else modal->close();
    });
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    // The handler refers to locals of this test, so its timer must not outlive them.
    delete timer;
    // The shell is shared by the whole process and the counting hook refers to the local counter,
    // so the old hook goes back before the test ends.
    dialog_shell().repaint = repaint;
    EXPECT_TRUE(was_contour_dialog);
    EXPECT_EQ(repaints_after_apply, 1);
    EXPECT_GE(repaints, 2);  // Apply, then the opener after exec
    EXPECT_TRUE(window.findChildren<contourDialog*>().isEmpty());  // deleted after exec
    // A null picture means that the handler was not reached, and there would be no pixels to
    // judge.
    ASSERT_FALSE(after.isNull());
    after.save(QString::fromStdString(gltest_output_dir() + "/options_after.png"));
    // On a canvas of 800 by 600, for example, fewer than 4800 of the 480000 pixels may be near a
    // Rainbow colour before Apply, and more than 48000 must be after it.
    EXPECT_LT(rainbow_pixels(before), before.width() * before.height() / 100);
    EXPECT_GT(rainbow_pixels(after), after.width() * after.height() / 10);  // bands over the chart
    mGraphicLayerGrid* grid = dynamic_cast<mGraphicLayerGrid*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->contours[0].param.shade_scheme, 1);
    EXPECT_EQ(grid->contours[0].ia.shade, 1);
    // gl_man is global, and the next test expects to find its own layer as the single one.
    gl_man.remove_all_layers();
}

// The type-3 rain sample, opened as the program opens it, shaded through its dialog.
TEST(LayerOptions, StationValuesShadedFromTheLayerList) {
    // Two dialogs are nested here: the station dialog opens the contour options, and each one is
    // answered from inside the event loop that the dialog before it left running.
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type3/15012108.000";
    window.action("2D Plane")->trigger();
    ASSERT_TRUE(window.openFile(QString::fromStdString(sample)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    mGraphicLayerStation* station =
        dynamic_cast<mGraphicLayerStation*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(station, nullptr);
    left_drag(window.canvas(), QPoint(850, 250),
              QPoint(350, 400));  // China from the right edge to the middle
    // The move must be drawn before the first picture is taken, or the shifted map itself would
    // count as changed pixels below.
    QApplication::processEvents();
    const QImage before = window.canvas()->grabFrameBuffer();
    before.save(QString::fromStdString(gltest_output_dir() + "/station_options_before.png"));
    window.action("Graph Layer Manager")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    ASSERT_EQ(list->model()->rowCount(), 1);

    QStringList messages;
    // Messages are collected instead of shown, and the check after the dialog prints their words
    // if there were any.
    dialog_seams().message = [&](const QString& text) { messages << text; };
    QImage after;
    bool was_station_dialog = false;
    QTimer* timer = when_modal([&](QWidget* modal) {
        was_station_dialog = qobject_cast<stationOptionDialog*>(modal) != nullptr;
        QTabWidget* tabs = modal->findChild<QTabWidget*>("tabWidget_optionCategary");
        if (tabs) tabs->setCurrentIndex(1);
        // The opener's analysis made no entry (the file's levels lie above its wettest
        // station): contours on, levels 1 to 9 mm in the contour options, then shading.
        QCheckBox* contours = modal->findChild<QCheckBox*>("checkBox_showContour");
        // A click toggles the box, so it is made only when contours are off.
        if (contours && !contours->isChecked()) contours->click();
        // Queued before the button is clicked, because that click stays inside the contour dialog.
        // The zero timer then fires in that dialog's own event loop, where it is the active modal
        // widget.
        QTimer::singleShot(0, [] {
            QWidget* levels = QApplication::activeModalWidget();
            if (!qobject_cast<contourDialog*>(levels)) return;
            // Start 1, interval 2 and end 9 ask for the levels 1, 3, 5, 7 and 9.
            levels->findChild<QLineEdit*>("lineEdit_isolineStart")->setText("1");
            levels->findChild<QLineEdit*>("lineEdit_isolineInterval")->setText("2");
            levels->findChild<QLineEdit*>("lineEdit_isolineEnd")->setText("9");
            // Ok ends the inner dialog, which lets the click on the options button return and the
            // outer handler go on to shading.
            levels->findChild<QDialogButtonBox*>("buttonBox")
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
        QPushButton* more = modal->findChild<QPushButton*>("pushButton_moreContourOptions");
        if (more) more->click();
        QCheckBox* shade = modal->findChild<QCheckBox*>("checkBox_shadeIsoline");
        if (shade) shade->click();
        modal->grab().save(
            QString::fromStdString(gltest_output_dir() + "/station_options_dialog.png"));
        QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>("buttonBox");
        if (box) box->button(QDialogButtonBox::Apply)->click();
        after = window.canvas()->grabFrameBuffer();
        if (box) box->button(QDialogButtonBox::Ok)->click();
        else modal->close();
    });
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    delete timer;
    // The message seam refers to the local list, so the seams are reset before that list goes
    // away.
    reset_dialog_seams();
    EXPECT_TRUE(was_station_dialog);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_TRUE(window.findChildren<stationOptionDialog*>().isEmpty());
    ASSERT_FALSE(after.isNull());
    after.save(QString::fromStdString(gltest_output_dir() + "/station_options_after.png"));
    ASSERT_EQ(station->contours.size(), 1u);
    EXPECT_EQ(station->contours[0].param.shade_scheme, 1);
    EXPECT_EQ(station->contours[0].ia.shade, 1);
    // Isolines and shading over China, and the colour bar at the lower left (the cyan station
    // dots are a Rainbow colour too, so pixels are compared, not counted by colour).
    const int bar = 50;
    // The lowest 50 rows are left out so that the colour bar cannot supply the changes: with a
    // height of 600, rows 0 to 549 are compared.
    EXPECT_GT(changed_pixels(before, after, QRect(0, 0, after.width(), after.height() - bar)), 800);
    // The shading's bar first, then the key of the labels' class colours.
    ASSERT_EQ(gMainWindowLayoutMan.colorbars.size(), 2u);
    // The key needs one text for each of its colours.
    EXPECT_EQ(gMainWindowLayoutMan.colorbars.bar(1).texts.size(),
              size_t(gMainWindowLayoutMan.colorbars.bar(1).count));
    const tagLayoutRect r = gMainWindowLayoutMan.colorbars.placed()[0];
    // More than half of the bar's box must have changed: over 2000 pixels for a box of 200 by 20.
    EXPECT_GT(changed_pixels(before, after, QRect(r.x, r.y, r.width, r.height)),
              r.width * r.height / 2);
    gl_man.remove_all_layers();
}

// Each refusal must return false, leave no dialog under the parent and ask for no repaint.
TEST(LayerOptions, NothingOpensWithoutADialogForTheLayer) {
    start_app();
    QWidget parent;
    micaps_data4 g;
    ASSERT_EQ(
        read_datatype4((std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000").c_str(), g),
        0);
    gl_man.add_graphic_layer(4, new mGraphicLayerGrid("no entries", g));  // never analysed
    int repaints = 0;
    // This hook only counts; there is no main window here to repaint.
    dialog_shell().repaint = [&] { ++repaints; };
    // First the layer that exists but has no entries, then a layer index one past the last, a
    // second argument of 1, and a negative layer index.
    EXPECT_FALSE(setupOneGraphicsLayer(0, 0, &parent));
    EXPECT_FALSE(setupOneGraphicsLayer(1, 0, &parent));
    EXPECT_FALSE(setupOneGraphicsLayer(0, 1, &parent));
    EXPECT_FALSE(setupOneGraphicsLayer(-1, 0, &parent));
    EXPECT_TRUE(parent.findChildren<QDialog*>().isEmpty());
    EXPECT_EQ(repaints, 0);
    // The hook refers to the local counter, so it is emptied before the test returns.
    dialog_shell().repaint = nullptr;
    gl_man.remove_all_layers();
}

}  // namespace
