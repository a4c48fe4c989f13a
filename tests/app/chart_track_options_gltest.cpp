// The chart, typhoon and city-forecast samples opened in the running program get their
// option dialogs by a double click in the Graph Layer Manager, and Apply redraws the canvas.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/cityforecastOptionDialog.h"
#include "dialogs/layers2d/synopticChartDialog.h"
#include "dialogs/layers2d/typhoonOptionDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "mgral/mgral.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

// Drives one sample file through its option dialog in a live main window, then checks both the
// repainted pixels and the fields stored in the layer. A test hands open_and_edit a path, a map
// area and a callback that fills in the form. The callback runs inside the modal dialog's event
// loop, so the double click that opens the dialog returns after the dialog has closed. The picture
// before the edit is the return value, the one after Apply is left in `after`. The window lasts
// for the whole suite, while the global gl_man is emptied after each test.
class OptionsInTheWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        start_app();
        window = new MainWindow;
        show_main_window(window, 1000, 700);
        window->action("2D Plane")->trigger();
    }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
    void TearDown() override {
        // The seams are global: a colour picker installed by one test would otherwise still answer
        // in the next.
        reset_dialog_seams();
        gl_man.remove_all_layers();
    }

    // Opens the file alone over the given area and double clicks its row; `edit` changes the
    // dialog's form, then Apply is pressed and the canvas grabbed, then OK. The picture before.
    QImage open_and_edit(const std::string& path, const QRectF& area, const char* name,
                         const std::function<void(QWidget*)>& edit) {
        // Starting from no layers makes the opened file the one row of the list, which the double
        // click on row 0 relies on.
        gl_man.remove_all_layers();
        // EXPECT is used throughout, because the fatal ASSERT macros need a function that returns
        // void and this one returns the picture.
        EXPECT_TRUE(window->openFile(QString::fromStdString(path))) << path;
        EXPECT_EQ(gl_man.layer_count(), 1);
        // The height is negative because the area starts at its northern edge: QRectF(70, 55, 70,
        // -40) spans 70 to 140 across and 55 down to 15.
        window->canvas()->setZoomArea(area);
        window->canvas()->updateGL();
        const QImage before = window->canvas()->grabFrameBuffer();
        before.save(QString::fromStdString(gltest_output_dir() + "/" + name + "_before.png"));
        window->action("Graph Layer Manager")->trigger();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->layerList()));
        QTreeView* list = window->layerList()->treeView_graphicsLayers;
        EXPECT_EQ(list->model()->rowCount(), 1);
        // Cleared first, so that a dialog that never opens leaves a null picture, which the tests
        // assert against.
        dialog = nullptr;
        after = QImage();
        // Armed before the double click, since that call blocks while the dialog is open and
        // nothing after it could reach the form.
        QTimer* timer = when_modal([&](QWidget* modal) {
            dialog = modal;
            edit(modal);
            modal->grab().save(
                QString::fromStdString(gltest_output_dir() + "/" + name + "_dialog.png"));
            QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>("buttonBox");
            // Without a button box the dialog is closed by hand, or its event loop would hold the
            // test; `after` stays null and the test fails.
            if (!box) {
                modal->close();
                return;
            }
            // The canvas is grabbed between Apply and OK, so the picture proves what Apply did,
            // with no help from OK.
            box->button(QDialogButtonBox::Apply)->click();
            after = window->canvas()->grabFrameBuffer();
            box->button(QDialogButtonBox::Ok)->click();
        });
        if (list->model()->rowCount() > 0)
            double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
        // The timer's callback refers to this function's arguments, so it must be gone before they
        // are.
        delete timer;
        window->layerList()->hide();
        after.save(QString::fromStdString(gltest_output_dir() + "/" + name + "_after.png"));
        return before;
    }
    // Finds a widget by both type and object name; a miss is reported with the name looked for.
    template <class T>
    static T* in(QWidget* modal, const char* name) {
        T* w = modal->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QWidget* dialog = nullptr;  // deleted once exec returns: compared, never used
    QImage after;
};

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

TEST_F(OptionsInTheWindow, ChartLinesTakeTheColourAndWidthApplied) {
    // Answers the colour question at once in place of a second modal dialog, ignoring the colour
    // it is offered.
    dialog_seams().pick_color = [](const QColor&) { return QColor(255, 0, 255); };
    bool right_dialog = false;
    const QImage before =
        open_and_edit(fixture("type14/14110508.000"), QRectF(70, 55, 70, -40), "chart_options",
                      [&](QWidget* modal) {
                          // The type is tested in here because the dialog no longer exists once
                          // open_and_edit returns.
                          right_dialog = qobject_cast<synopticChartDialog*>(modal) != nullptr;
                          in<QPushButton>(modal, "pushButton_lineColor")->click();
                          in<QLineEdit>(modal, "lineEdit_lineWidth")->setText("3");
                      });
    EXPECT_TRUE(right_dialog);
    ASSERT_FALSE(after.isNull());
    EXPECT_LT(gltest_count_near(before, 0xFF00FF, 0), 50);
    EXPECT_GT(gltest_count_near(after, 0xFF00FF, 0), 3000);  // the chart's isolines, drawn magenta
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(chart, nullptr);
    // Magenta has equal red and blue, so this value would be the same in either byte order; the
    // yellow of the city test tells them apart.
    EXPECT_EQ(chart->contours[0].param.color, 0x00FF00FFu);
    EXPECT_EQ(chart->contours[0].param.line_width, 3);
}

TEST_F(OptionsInTheWindow, CityForecastsShowOnlyTheirDotsInTheColourApplied) {
    dialog_seams().pick_color = [](const QColor&) { return QColor(255, 255, 0); };
    bool right_dialog = false;
    const QImage before =
        open_and_edit(fixture("type8/15031220.024"), QRectF(75, 55, 60, -40), "city_options",
                      [&](QWidget* modal) {
                          right_dialog = qobject_cast<cityforecastOptionDialog*>(modal) != nullptr;
                          // Unticks each box but the station one, whatever the dialog's defaults
                          // were, so the flags must come out as a single bit.
                          for (QCheckBox* box : modal->findChildren<QCheckBox*>())
                              box->setChecked(box->objectName() == "checkBox_showStation");
                          in<QPushButton>(modal, "pushButton_colorStation")->click();
                      });
    EXPECT_TRUE(right_dialog);
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(changed_pixels(before, after), 2000);         // symbols, barbs and temperatures gone
    EXPECT_GT(gltest_count_near(after, 0xFFFF00, 0), 100);  // yellow dots
    auto* cities = dynamic_cast<mGraphicLayerCityforecast*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(cities->show_flags, 0x80u);
    // QColor(255, 255, 0) is stored as 0x00FFFF00, with red in the higher byte and blue in the
    // lowest.
    EXPECT_EQ(cities->dot_color, 0x00FFFF00u);
}

TEST_F(OptionsInTheWindow, TyphoonWindCirclesAppearWhenTicked) {
    bool right_dialog = false;
    const std::string track =
        std::string(TALVIX_SOURCE_DIR) + "/tests/dialogs/fixtures/typhoon_one_track.000";
    const QImage before =
        open_and_edit(track, QRectF(115, 35, 40, -30), "typhoon_options", [&](QWidget* modal) {
            right_dialog = qobject_cast<typhoonOptionDialog*>(modal) != nullptr;
            in<QCheckBox>(modal, "checkBox_showWindScale7Circle")->setChecked(true);
            in<QCheckBox>(modal, "checkBox_showWindScale10Circle")->setChecked(true);
            in<QCheckBox>(modal, "checkBox_showForecastTrack")->setChecked(true);
            // The list index is not the stored number: index 3 must come back as forecast_symbol
            // 2.
            in<QComboBox>(modal, "comboBox_forecastTrackShape")->setCurrentIndex(3);
        });
    EXPECT_TRUE(right_dialog);
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(changed_pixels(before, after), 1000);
    // The scale-7 circles, brown on the sea.
    EXPECT_LT(gltest_count_near(before, 0x984807, 24), 20);
    // A tolerance of 24, against 0 in the other tests, also counts shades close to the brown.
    EXPECT_GT(gltest_count_near(after, 0x984807, 24), 150);
    auto* typhoon = dynamic_cast<mGraphicLayerTyphoon*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(typhoon, nullptr);
    // The bits add up to 0xF1 and are compared exactly, so a flag switched on or off by accident
    // fails as well.
    EXPECT_EQ(typhoon->show_flags, 0x01u | 0x10u | 0x20u | 0x40u | 0x80u);
    EXPECT_EQ(typhoon->forecast_symbol, 2u);
}

}  // namespace
