// The soundings window in the running program: opened by a type-5 file, following its layer
// through replacement and removal, and leaving the main canvas's drawing alone.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <fstream>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/fileDispatch.h"
#include "data/micaps_datatype5.h"
#include "graphics/graphicsLayerManager.h"
#include "sounding/PhysicsEstimationTable.h"
#include "sounding/SoundingWindow.h"
#include "sounding/SoundingsDisplayWidget.h"
#include "sounding/TlogpOptionsWidget.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/stratumDataWidget.h"
#include "sounding/tlogpCanvases.h"
#include "support/ncarg_sounding.h"

namespace {

// Drives the soundings window through the main window's openFile, through gl_man and through its
// own widgets, then compares the diagram's fields and captured pictures. Data goes from a written
// file to a layer, from the layer's diagram to the soundings window, and from there to the station
// list, tables and canvases. The suite shares one main window, and SetUp removes its layers before
// each test. Tab and action choices are not reset by SetUp, so tests that change them put them
// back at their end. Painting is event driven, so events are processed before pictures are taken.
std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// The 30 on each station line counts five levels of six numbers. The strata table test relies on
// those five levels.
const char* const kTwoStations =
    "diamond 5 soundings\n16 07 21 08 2\n"
    "54511 116.47 39.80 31 30\n"
    "1000 11 25 20 180 4 850 150 18 12 200 8 700 310 9 2 240 12 500 584 -6 -20 260 18 300 960 -30 "
    "-42 270 26\n"
    "58238 118.80 32.00 7 30\n"
    "1000 10 28 24 160 3 850 151 20 15 190 6 700 312 10 4 220 9 500 586 -5 -15 250 14 300 962 -29 "
    "-40 260 21\n";

// Differs from the first text in station numbers and in depth: 18 numbers make three levels. A
// window still showing the earlier file would therefore fail on both the list and the row count.
const char* const kOtherStations =
    "diamond 5 other soundings\n16 07 21 20 2\n"
    "57516 106.47 29.58 351 18\n"
    "1000 10 27 22 90 2 850 152 19 14 120 5 500 588 -4 -12 250 16\n"
    "57494 114.13 30.62 23 18\n"
    "1000 9 29 23 180 3 850 150 21 16 200 7 500 587 -5 -14 240 15\n";

class SoundingsInTheWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1100, 800);
        switch_view(window, "2D Plane");
    }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
    // Starts each test with no layers, so the count of 1 after a replacement does not depend on
    // which tests ran earlier.
    void SetUp() override { gl_man.remove_all_layers(); }
    SoundingWindow* soundings() const { return window->soundingWindow(); }
    // Gives null when the current layer is missing or of another kind. Tests follow the pointer
    // without a check, so they call this after a successful open.
    mGraphicTlogp* current_diagram() const {
        auto* layer = dynamic_cast<mGraphicLayerTlogp*>(gl_man.get_current_graphics());
        return layer ? layer->diagram : nullptr;
    }
    // The window with its canvases drawn in (a widget grab leaves GL children empty).
    QImage window_picture() {
        QImage image = soundings()->grab().toImage();
        QPainter painter(&image);
        // The casts give both canvases their common base type, which the braced list needs in
        // order to have a single element type.
        for (tlogpCanvas* canvas :
             {static_cast<tlogpCanvas*>(soundings()->display()->diagramCanvas()),
              static_cast<tlogpCanvas*>(soundings()->display()->physicsCanvas())}) {
            // The canvas on a tab that is not showing is skipped; otherwise its frame would be
            // painted over the visible tab.
            if (!canvas->isVisible()) continue;
            // mapTo turns the canvas's own corner into window coordinates, so the frame lands
            // exactly where the grab left a gap.
            painter.drawImage(canvas->mapTo(soundings(), QPoint(0, 0)), canvas->captureFrame());
        }
        return image;
    }
};

TEST_F(SoundingsInTheWindow, ATypeFiveFileOpensTheWindowAndStationsFillThePanes) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(write_file("two.000", kTwoStations))));
    ASSERT_NE(soundings(), nullptr);
    EXPECT_TRUE(soundings()->isVisible());
    EXPECT_EQ(soundings()->windowTitle(), "Soundings Analysis");
    EXPECT_EQ(soundings()->diagram(), current_diagram());
    ASSERT_EQ(soundings()->stationList()->count(), 2);
    // Choosing in the list must reach the diagram at once: no events are processed before
    // current_station is read. Index 1 is the second station of the file, 58238.
    soundings()->stationList()->setCurrentIndex(1);
    EXPECT_EQ(current_diagram()->current_station, 58238);
    // Expected row counts of the index table's seven pages, in page order.
    const int rows[7] = {4, 23, 5, 7, 6, 20, 11};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(soundings()->indexTable()->pageModel(k)->rowCount(), rows[k]);
    // The 5 is the number of levels in the chosen station, so this file gives 14 rows.
    EXPECT_EQ(soundings()->display()->strataTable()->model()->rowCount(), 5 + 1 + 8);
}

TEST_F(SoundingsInTheWindow, ResizingTheSoundingsWindowLeavesTheMainCanvasAlone) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(write_file("two.000", kTwoStations))));
    ASSERT_NE(soundings(), nullptr);
    // The size is set and its events are handled before the first picture, so the comparison
    // covers one later resize and not the window's first layout.
    soundings()->resize(1000, 560);
    QApplication::processEvents();
    window->canvas()->updateGL();
    const QImage before = window->canvas()->grabFrameBuffer();
    soundings()->resize(760, 470);
    QApplication::processEvents();
    soundings()->update();
    window->canvas()->updateGL();
    const QImage after = window->canvas()->grabFrameBuffer();
    gltest_save_png(after, "soundings_main_canvas_after_resize");
    // An exact match is required: a viewport or other GL state leaking from the soundings canvases
    // into the main one would show as changed pixels.
    EXPECT_EQ(changed_pixels(before, after), 0);
}

// What navigation and Reload do: the layer is replaced in its slot (add false), then removed.
TEST_F(SoundingsInTheWindow, TheWindowFollowsItsLayerThroughReplacementAndRemoval) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(write_file("two.000", kTwoStations))));
    ASSERT_NE(soundings(), nullptr);
    // Kept for comparing addresses; it is not followed once the layer has been replaced.
    mGraphicTlogp* first = soundings()->diagram();
    // The dispatcher is called directly here instead of through openFile, so the test itself makes
    // the main canvas's GL context current first.
    window->canvas()->makeCurrent();
    ASSERT_TRUE(process_micaps_file(write_file("other.000", kOtherStations).c_str(), false));
    EXPECT_EQ(gl_man.layer_count(), 1);
    EXPECT_NE(current_diagram(), first);
    EXPECT_EQ(soundings()->diagram(), current_diagram()) << "the new diagram is handed over";
    QApplication::processEvents();
    window->canvas()->updateGL();
    ASSERT_EQ(soundings()->stationList()->count(), 2);
    EXPECT_EQ(soundings()->stationList()->itemText(0), "57516");
    soundings()->stationList()->setCurrentIndex(1);
    EXPECT_EQ(current_diagram()->current_station, 57494);
    // The last index page keeps its 11 rows although the new stations have fewer levels.
    EXPECT_EQ(soundings()->indexTable()->pageModel(6)->rowCount(), 11);
    // Three levels now instead of five, so the table must shrink from 14 rows to 12.
    EXPECT_EQ(soundings()->display()->strataTable()->model()->rowCount(), 3 + 1 + 8);
    soundings()->update();
    QApplication::processEvents();
    gl_man.remove_layer(gl_man.current_layer, false);
    // The window must let go of its diagram as soon as the layer is removed. The redraw and events
    // that follow would otherwise reach it through a stale pointer.
    EXPECT_EQ(soundings()->diagram(), nullptr);
    EXPECT_FALSE(soundings()->isVisible());
    window->canvas()->updateGL();
    QApplication::processEvents();
    // Opened again, it shows again.
    ASSERT_TRUE(window->openFile(QString::fromStdString(write_file("two.000", kTwoStations))));
    EXPECT_TRUE(soundings()->isVisible());
    EXPECT_EQ(soundings()->diagram(), current_diagram());
}

TEST_F(SoundingsInTheWindow, PicturesOfEachTab) {
    tag_micaps_data5 d;
    // The sounding comes from data that may be missing on a machine, in which case the test is
    // skipped, not failed.
    if (!ncarg_test_sounding(d, true, true)) GTEST_SKIP() << "libncarg-data is not installed";
    const std::string path = testing::TempDir() + "ncarg.000";
    // The sounding is written out and then opened, so it takes the same path through the reader as
    // a user's file.
    ASSERT_EQ(write_datatype5(path.c_str(), d), 0);
    ASSERT_TRUE(window->openFile(QString::fromStdString(path)));
    ASSERT_NE(soundings(), nullptr);
    soundings()->resize(1100, 560);
    soundings()->action("Wind Analysis")->trigger();
    current_diagram()->param[TLOGP_WIND].visible = true;
    // The flags are added with OR, so those already set on the diagram stay on.
    current_diagram()->setShowFlag(current_diagram()->show_flag | TLOGP_SHOW_THETA |
                                   TLOGP_SHOW_THETA_SE);
    // The names are in tab order, since the loop uses one index for both.
    const char* names[] = {"soundings_window_diagram", "soundings_window_physics",
                           "soundings_window_strata"};
    for (int tab = 0; tab < 3; ++tab) {
        soundings()->display()->setCurrentIndex(tab);
        soundings()->update();
        // Lets the tab change and the queued repaints happen before the picture is taken.
        QApplication::processEvents();
        const QImage picture = window_picture();
        // The check asks just for a picture; its content is left to whoever looks at the saved
        // file.
        EXPECT_FALSE(picture.isNull());
        gltest_save_png(picture, names[tab]);
    }
    // Pairs with the trigger above, and the first tab is chosen again, because later tests use the
    // same window.
    soundings()->action("Wind Analysis")->trigger();
    soundings()->display()->setCurrentIndex(0);
}

// The options pane as a user drives it: colours from the chooser, widths and styles from the
// combos, ranges typed key by key, then the potential-temperature profiles.
TEST_F(SoundingsInTheWindow, PaneEditsReachTheCanvases) {
    tag_micaps_data5 d;
    if (!ncarg_test_sounding(d, true, true)) GTEST_SKIP() << "libncarg-data is not installed";
    const std::string path = testing::TempDir() + "ncarg_pane.000";
    ASSERT_EQ(write_datatype5(path.c_str(), d), 0);
    ASSERT_TRUE(window->openFile(QString::fromStdString(path)));
    ASSERT_NE(soundings(), nullptr);
    soundings()->resize(1100, 560);
    soundings()->display()->setCurrentIndex(0);
    QApplication::processEvents();
    TlogpOptionsWidget* pane = soundings()->optionsPane();
    ASSERT_TRUE(pane->isVisible());
    mGraphicTlogp* diagram = current_diagram();
    tlogpCanvas* canvas = soundings()->display()->diagramCanvas();
    const QImage before = canvas->captureFrame();
    // Counted before any edit, because some pixels may already be close to magenta; the later
    // check asks for 300 more than this.
    const int magentaBefore = gltest_count_near(before, qRgb(255, 0, 255), 50);

    auto saved = tlogp_color_chooser();
    QColor next;
    tlogp_color_chooser() = [&](const QColor&) { return next; };
    auto pick = [&](const char* button, QColor colour) {
        next = colour;
        QPushButton* b = pane->findChild<QPushButton*>(button);
        // Inside a lambda this ASSERT leaves just the lambda. It prevents a click on a null
        // button, but the test itself goes on.
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    pick("pushButton_coordBkgColor", QColor(255, 250, 225));
    pick("pushButton_statusLineColor", QColor(255, 0, 255));
    pick("pushButton_stratumLineColor", QColor(0, 150, 255));
    tlogp_color_chooser() = saved;
    // The combo indexes start at 0 while the stored values start at 1: index 3 gives width 4, and
    // index 1 in the style combo gives style 2.
    pane->findChild<QComboBox*>("comboBox_statusLineWidth")->setCurrentIndex(3);
    pane->findChild<QComboBox*>("comboBox_statusLineStyle")->setCurrentIndex(1);
    pane->findChild<QComboBox*>("comboBox_stratumLineWidth")->setCurrentIndex(2);
    auto type = [&](const char* edit, const char* text) {
        QLineEdit* e = pane->findChild<QLineEdit*>(edit);
        ASSERT_NE(e, nullptr) << edit;
        // Selecting and deleting empties the field first, so the typed keys do not join the old
        // text. The pane then sees each partial entry, such as "-", "-5" and "-50", and must end
        // on the last one.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    };
    type("lineEdit_coordXMin", "-50");
    type("lineEdit_coordXMax", "35");
    type("lineEdit_coordYMin", "250");
    // Colours are stored as red, green, blue without alpha: 255, 250, 225 is ff, fa, e1.
    EXPECT_EQ(diagram->colorBackground, 0xfffae1u);
    EXPECT_EQ(diagram->param[TLOGP_STATUS].color, 0xff00ffu);
    EXPECT_EQ(diagram->param[TLOGP_STATUS].lineWidth, 4);
    EXPECT_EQ(diagram->param[TLOGP_STATUS].lineStyle, 2);
    // The stratum width picked at index 2 is checked on the dew-point curve, where it becomes 3.
    EXPECT_EQ(diagram->param[TLOGP_STRAT_DEW_POINT].lineWidth, 3);
    EXPECT_EQ(diagram->t_min, -50.0f);
    EXPECT_EQ(diagram->t_max, 35.0f);
    EXPECT_EQ(diagram->p_min_lower, 250.0f);
    soundings()->update();
    QApplication::processEvents();
    const QImage after = canvas->captureFrame();
    gltest_save_png(window_picture(), "soundings_pane_styles");
    EXPECT_GT(gltest_count_near(after, qRgb(255, 0, 255), 50), magentaBefore + 300)
        << "the state curve, wide";
    EXPECT_GT(gltest_count_near(after, qRgb(0, 150, 255), 50), 300) << "the dew-point curve";
    // The tolerance is 4 here, not 50, because the new background is pale: its blue of 225 is just
    // 30 from white's 255, so a wide tolerance would count white pixels too.
    EXPECT_GT(gltest_count_near(after, qRgb(255, 250, 225), 4), after.width() * after.height() / 3)
        << "the new background";

    // The physics tab and its page: the potential-temperature group.
    soundings()->display()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(pane->currentPage(), 1);
    tlogpCanvas* physics = soundings()->display()->physicsCanvas();
    // Captured before the group is ticked, as the picture the profiles are compared with.
    const QImage empty = physics->captureFrame();
    QGroupBox* theta = nullptr;
    // The group is looked up by its visible title, so renaming it in the pane makes the ASSERT
    // below fail.
    for (QGroupBox* g : pane->findChildren<QGroupBox*>())
        if (g->title() == "Potential temperature") theta = g;
    ASSERT_NE(theta, nullptr);
    theta->setChecked(true);
    // An exact comparison: ticking the group must set these three flags and leave no other flag
    // on.
    EXPECT_EQ(diagram->show_flag, TLOGP_SHOW_THETA | TLOGP_SHOW_THETA_SE | TLOGP_SHOW_THETA_SES);
    soundings()->update();
    QApplication::processEvents();
    const QImage profiles = physics->captureFrame();
    gltest_save_png(window_picture(), "soundings_pane_theta");
    EXPECT_GT(changed_pixels(empty, profiles), 1000) << "three profile curves drawn";
    soundings()->display()->setCurrentIndex(0);
}

}  // namespace

namespace {

// The curves ticked on the physics tab, and the x axis they give, stay for a second file.
TEST_F(SoundingsInTheWindow, PhysicsChoicesStayForASecondFile) {
    ASSERT_TRUE(window->openFile(QString::fromStdString(write_file("two.000", kTwoStations))));
    ASSERT_NE(soundings(), nullptr);
    mGraphicTlogp* first = soundings()->diagram();
    // This tab choice lasts through the second open and is put back to 0 at the end of the test.
    soundings()->display()->setCurrentIndex(1);
    QApplication::processEvents();
    QGroupBox* energy = nullptr;
    for (QGroupBox* g : soundings()->findChildren<QGroupBox*>())
        if (g->title() == "Energy") energy = g;
    ASSERT_NE(energy, nullptr);
    energy->setChecked(true);
    // 0x7000 is three bits, 12 to 14. Masking with it requires all three while ignoring the other
    // flags.
    ASSERT_EQ(first->show_flag & 0x7000, 0x7000);
    // Copied as plain values now, because the first diagram is not to be read after the second
    // file opens.
    const float t_min = first->t_min, t_max = first->t_max;
    ASSERT_TRUE(window->openFile(QString::fromStdString(write_file("other.000", kOtherStations))));
    mGraphicTlogp* second = soundings()->diagram();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->show_flag & 0x7000, 0x7000) << "the energy curves stay ticked";
    // This is the same group box found before the second open, so the pane and the new diagram
    // must still agree.
    EXPECT_TRUE(energy->isChecked());
    EXPECT_EQ(second->t_min, t_min) << "the x axis of those curves, not -80..40";
    EXPECT_EQ(second->t_max, t_max);
    soundings()->display()->setCurrentIndex(0);
}

}  // namespace
