// The soundings window over a stand-in main canvas: its panes, tool bar, tabs, cursor readout,
// export and the diagram canvas drawing the toolkit's symbols in its own context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QToolBar>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "mgral/mgral.h"
#include "mgral/opengl3/glContextVertexArray.h"
#include "sounding/PhysicsEstimationTable.h"
#include "sounding/SoundingWindow.h"
#include "sounding/SoundingsDisplayWidget.h"
#include "sounding/TlogpOptionsWidget.h"
#include "sounding/WindDisplayWidget.h"
#include "sounding/mGraphicTlogp.h"
#include "sounding/sounding_panes_support.h"
#include "sounding/stratumDataWidget.h"
#include "sounding/tlogpCanvases.h"
#include "support/gltest_context.h"
#include "support/ncarg_sounding.h"

namespace {

// Runs a whole soundings window on top of the shared GL test context, whose widget is handed to
// the window as its main canvas. A test calls open once, then drives the window through its
// actions, tabs and lists and reads the result from the panes, the diagram or a captured frame.
class SoundingWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        gl = GLTestContext::get();
        ASSERT_NE(gl, nullptr);
        // The toolkit has to exist before its dimension is set and its resources are set up. The
        // assertion stops a test early when it could not be created.
        ASSERT_NE(mgral::toolkit(1, nullptr), nullptr);
        mgral::setDimension(0);
        mgral::setupToolkit();
    }
    void TearDown() override {
        // The window goes first because it holds a plain pointer to the diagram. Its canvases have
        // contexts of their own, so the main context is made current again before the toolkit
        // releases what was set up there.
        window.reset();
        diagram.reset();
        gl->makeCurrent();
        mgral::uninit();
    }
    // prepare runs after the diagram is built and before the window sees it, so a test can check
    // what the window does with a diagram that already has settings. Call it once per test: the
    // window from an earlier call would still point to the diagram replaced here.
    void open(const tag_micaps_data5& soundings,
              const std::function<void(mGraphicTlogp&)>& prepare = nullptr) {
        diagram.reset(new mGraphicTlogp(soundings));
        if (prepare) prepare(*diagram);
        window.reset(new SoundingWindow(diagram.get(), gl->widget(), nullptr));
        window->resize(1100, 560);
        window->show();
        // Lets the show and resize events arrive, so the canvases have their size before a test
        // measures or grabs them.
        QApplication::processEvents();
    }
    tlogpCanvas* diagramCanvas() const { return window->display()->diagramCanvas(); }
    tlogpCanvas* physicsCanvas() const { return window->display()->physicsCanvas(); }
    GLTestContext* gl = nullptr;
    std::unique_ptr<mGraphicTlogp> diagram;
    std::unique_ptr<SoundingWindow> window;
};

TEST_F(SoundingWindowTest, ToolBarTabsAndPanesAsBuilt) {
    // The upper pressure of 250 differs from the "200" the list starts with, so the last check can
    // tell whether building the window wrote the list's value into the diagram.
    open(two_station_soundings(), [](mGraphicTlogp& d) { ASSERT_TRUE(d.setUpperPressure(250)); });
    EXPECT_EQ(window->windowTitle(), "Soundings Analysis");
    QToolBar* bar = window->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList texts;
    // Entries without text, such as separators, are left out; the rest must match in wording and
    // in order.
    for (QAction* a : bar->actions())
        if (!a->text().isEmpty()) texts << a->text();
    EXPECT_EQ(texts,
              QStringList({"Wind Analysis", "Physics Element Estimation", "T-logP Display Options",
                           "Skew Abscissa", "Fold Ordinate", "Background Color", "Default View",
                           "Save to File", "Export as Image"}));
    EXPECT_FALSE(window->action("Default View")->isEnabled()) << "nothing attached: greyed";
    EXPECT_FALSE(window->action("Save to File")->isEnabled());
    ASSERT_EQ(window->display()->count(), 3);
    EXPECT_EQ(window->display()->tabText(0), "T-LogP Diagram");
    EXPECT_EQ(window->display()->tabText(1), "Physics Analysis");
    EXPECT_EQ(window->display()->tabText(2), "Strata Data");
    EXPECT_TRUE(window->optionsPane()->isVisible());
    EXPECT_TRUE(window->indexTable()->isVisible());
    EXPECT_FALSE(window->windPane()->isVisible());
    // The wind pane starts hidden and the index table visible, so one trigger of each action
    // covers both directions of the toggle.
    window->action("Wind Analysis")->trigger();
    EXPECT_TRUE(window->windPane()->isVisible());
    window->action("Physics Element Estimation")->trigger();
    EXPECT_FALSE(window->indexTable()->isVisible());
    // The lists start at "200" and the first station; neither reached the diagram.
    EXPECT_EQ(window->topPressureList()->currentText(), "200");
    EXPECT_EQ(window->stationList()->count(), 2);
    EXPECT_EQ(window->stationList()->currentText(), "54511");
    // Still 250: filling the list during construction must not count as a choice by the user.
    EXPECT_EQ(diagram->p_min_lower, 250.0f);
}

// Physics is computed on demand. After opening, the second station is still uncomputed; choosing
// it in the list must make it current, compute it and refill the index and strata tables.
TEST_F(SoundingWindowTest, StationChangeComputesOnceAndRefreshesThePanes) {
    open(two_station_soundings());
    ASSERT_EQ(diagram->physics.size(), 2u);
    EXPECT_FALSE(diagram->physics[1].computed);
    window->stationList()->setCurrentIndex(1);
    EXPECT_EQ(diagram->current_station, 58238);
    EXPECT_TRUE(diagram->physics[1].computed);
    EXPECT_EQ(diagram->physics[1].id, 58238);
    const int rows[7] = {4, 23, 5, 7, 6, 20, 11};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(window->indexTable()->pageModel(k)->rowCount(), rows[k]);
    EXPECT_EQ(window->display()->strataTable()->model()->rowCount(), 5 + 1 + 8);
    // Repeated updates must rebuild the strata rows: the count stays at five levels, one blank and
    // eight labels, 14 in all.
    window->update();
    window->update();
    EXPECT_EQ(window->display()->strataTable()->model()->rowCount(), 5 + 1 + 8);
    // 28 is the 1000 hPa temperature of 58238; 54511 has 25 there, so a table left on the old
    // station would fail.
    EXPECT_EQ(window->display()->strataTable()->model()->item(0, 2)->text(), "28");
    // Entry 2 of the list is 300 hPa, and choosing it must reach the diagram at once.
    window->topPressureList()->setCurrentIndex(2);
    EXPECT_EQ(diagram->p_min_lower, 300.0f);
}

TEST_F(SoundingWindowTest, TabsFlipTheDiagramBitAndTheOptionsPage) {
    open(two_station_soundings());
    // A second bit is set beside the diagram bit to show that changing tabs alters only the
    // latter.
    diagram->setShowFlag(TLOGP_SHOW_DIAGRAM | TLOGP_SHOW_THETA);
    // The strata tab has no options page: the pane keeps the one it shows.
    const int tabs[4] = {1, 2, 0, 2}, pages[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int tab = tabs[k];
        window->display()->setCurrentIndex(tab);
        // The masked result can be compared with 1 because the diagram flag is bit 0.
        EXPECT_EQ(diagram->show_flag & TLOGP_SHOW_DIAGRAM, tab == 0 ? 1 : 0) << "tab " << tab;
        EXPECT_EQ(diagram->show_flag & TLOGP_SHOW_THETA, TLOGP_SHOW_THETA) << "other bits stay";
        EXPECT_EQ(window->optionsPane()->currentPage(), pages[k]) << "tab " << tab;
    }
}

// The pane shows what the tool bar and the pressure list did to the diagram.
TEST_F(SoundingWindowTest, ToolBarTogglesAndThePressureListReloadThePane) {
    open(two_station_soundings());
    TlogpOptionsWidget* pane = window->optionsPane();
    // The controls are looked up by object name, so a rename in the pane's form makes the lookup
    // return null. The assertion below catches that before they are used.
    QCheckBox* skew = pane->findChild<QCheckBox*>("checkBox_coordSkewAbscissa");
    QCheckBox* fold = pane->findChild<QCheckBox*>("checkBox_coordFoldOrdinate");
    QPushButton* background = pane->findChild<QPushButton*>("pushButton_coordBkgColor");
    QLineEdit* top = pane->findChild<QLineEdit*>("lineEdit_coordYMin");
    ASSERT_TRUE(skew && fold && background && top);
    window->action("Skew Abscissa")->trigger();
    window->action("Fold Ordinate")->trigger();
    window->action("Background Color")->trigger();
    // Entry 0 is 500 hPa, which the pane's line edit must then show.
    window->topPressureList()->setCurrentIndex(0);
    EXPECT_TRUE(diagram->skewAbscissa);
    EXPECT_TRUE(skew->isChecked());
    EXPECT_TRUE(fold->isChecked());
    EXPECT_EQ(background->palette().color(QPalette::Button), QColor(0, 0, 0));
    EXPECT_EQ(top->text(), "500");
    // Back through the pane: the diagram follows the box.
    skew->click();
    EXPECT_FALSE(diagram->skewAbscissa);
    // A diagram handed over with profile bits shows them ticked on the physics page; one saved
    // on another tab (bit 0 clear) gets the bit of the tab on display.
    auto box = [pane](const char* text) -> QCheckBox* {
        for (QCheckBox* b : pane->findChildren<QCheckBox*>())
            if (b->text() == text) return b;
        return nullptr;
    };
    // Both boxes are looked up by their visible text and must exist, since the checks below
    // dereference the result directly.
    ASSERT_TRUE(box("Relative Humidity") && box("Specific humidity"));
    // This diagram and the one called other live on the stack. The window only points to them, so
    // the fixture's diagram has to be handed back before the test ends.
    mGraphicTlogp restored(two_station_soundings());
    restored.setShowFlag(TLOGP_SHOW_RH);
    window->setTlogpGraphics(&restored);
    EXPECT_EQ(restored.show_flag, TLOGP_SHOW_DIAGRAM | TLOGP_SHOW_RH)
        << "the diagram tab draws the diagram";
    EXPECT_EQ(pane->findChild<QLineEdit*>("lineEdit_coordXMin")->text(), "-80");
    window->display()->setCurrentIndex(1);
    EXPECT_TRUE(box("Relative Humidity")->isChecked());
    // On the physics tab the diagram bit is cleared again and the profile bit is left as it was.
    EXPECT_EQ(restored.show_flag, TLOGP_SHOW_RH);
    mGraphicTlogp other(two_station_soundings());
    other.setShowFlag(TLOGP_SHOW_DIAGRAM | TLOGP_SHOW_Q);
    window->setTlogpGraphics(&other);
    // The reverse of the first hand-over: this diagram arrives with the diagram bit set while the
    // physics tab is on display, so the bit must be cleared and Q kept.
    EXPECT_EQ(other.show_flag, TLOGP_SHOW_Q) << "the physics tab draws the profiles";
    EXPECT_TRUE(box("Specific humidity")->isChecked());
    EXPECT_FALSE(box("Relative Humidity")->isChecked());
    window->display()->setCurrentIndex(0);
    // The window lives until TearDown, after both local diagrams are gone, so it must point to the
    // fixture's diagram again by then.
    window->setTlogpGraphics(diagram.get());
}

TEST_F(SoundingWindowTest, CursorReadoutOfBothCanvases) {
    open(two_station_soundings());
    const QString before = window->statusLabel()->text();
    // A move without any button pressed is enough for the readout. sendEvent delivers it directly,
    // so the label can be read on the next line without processing events.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(diagramCanvas(), &move);
    const QString text = window->statusLabel()->text();
    EXPECT_NE(text, before);
    // The expected text is built from the diagram's own conversions while the abscissa is still
    // unskewed; skewing comes next and makes the two canvases differ.
    const float t = diagram->x2t(200), p = diagram->y2p(150);
    EXPECT_EQ(text, QString::asprintf("(x = %d, y = %d), (t = %.1f, p = %.1f)", 200, 150, t, p));
    ASSERT_TRUE(diagram->toggleSkewAbscissa());
    const QString skewed = diagramCanvas()->readout(200, 150);
    const QString plain = physicsCanvas()->readout(200, 150);
    EXPECT_NE(skewed, plain) << "the diagram canvas converts skewed, the physics canvas does not";
    EXPECT_EQ(plain, QString::asprintf("(x = %d, y = %d), (t = %.1f, p = %.1f)", 200, 150,
                                       diagram->x2t(200), diagram->y2p(150)));
    // Without a diagram a move leaves the label alone.
    window->setTlogpGraphics(nullptr);
    // The same event is sent again with no diagram attached: the canvas must neither fail on the
    // null pointer nor overwrite the last readout.
    QApplication::sendEvent(diagramCanvas(), &move);
    EXPECT_EQ(window->statusLabel()->text(), text);
}

// Mean column of the pixels near the colour in a band of rows; -1 when none.
double meanColumn(const QImage& image, QRgb want, int y0, int y1) {
    // Rows run from y0 up to but not including y1. Since -1 means that no pixel matched, callers
    // check for a positive result before comparing two means.
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - qRed(want)) < 40 && std::abs(qGreen(c) - qGreen(want)) < 40 &&
                std::abs(qBlue(c) - qBlue(want)) < 40) {
                sum += x;
                ++n;
            }
        }
    return n ? sum / n : -1;
}

// The strata tab is a table without a canvas, so its export takes the physics canvas instead. The
// test draws one red profile and reads its position back from the file, which shows both the right
// source and the right way up.
TEST_F(SoundingWindowTest, ExportOfTheStrataTabWritesThePhysicsCanvasUpright) {
    tag_micaps_data5 d;
    if (!ncarg_test_sounding(d, true, true)) GTEST_SKIP() << "libncarg-data is not installed";
    open(d);
    diagram->setShowFlag(TLOGP_SHOW_DIAGRAM | TLOGP_SHOW_Q);
    // Pure red at width 3 gives meanColumn enough pixels of a colour it can tell from the rest of
    // the picture.
    diagram->param[TLOGP_Q].color = 0xff0000;
    diagram->param[TLOGP_Q].lineWidth = 3;
    window->display()->setCurrentIndex(2);
    const std::string path = gltest_output_dir() + "/soundings_export_strata.png";
    QString why;
    ASSERT_TRUE(window->exportAsImageTo(QString::fromStdString(path), &why)) << why.toStdString();
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.format(), "png");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), physicsCanvas()->size());
    EXPECT_EQ(image.size(), window->display()->currentWidget()->size());
    // Specific humidity: near zero at the top (left), largest at the bottom (right).
    const int h = image.height();
    // The bands leave out the outer twentieth of the picture and take in about a fifth each. At a
    // height of 400 these are rows 20 to 99 and 300 to 379.
    const double top = meanColumn(image, qRgb(255, 0, 0), h / 20, h / 4);
    const double bottom = meanColumn(image, qRgb(255, 0, 0), 3 * h / 4, h - h / 20);
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, 0);
    EXPECT_LT(top + 50, bottom) << "upright: the moist end of the profile at the bottom";
    // A path without a known suffix is refused and writes nothing.
    const std::string bare = gltest_output_dir() + "/soundings_export_without_suffix";
    // Removes what an earlier run may have left, so that the existence check speaks only about
    // this call.
    std::remove(bare.c_str());
    EXPECT_FALSE(window->exportAsImageTo(QString::fromStdString(bare), &why));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(bare)).exists());
    EXPECT_FALSE(window->exportAsImageTo("/nonexistent-dir/x.png", &why))
        << "a failed save is reported";
}

// Replaces the file dialog and the warning box with functions that return at once, then takes the
// export action through a failing save and a cancelled dialog. Only the failure may raise a
// warning.
TEST_F(SoundingWindowTest, ExportAsksForAPathAndReportsAFailure) {
    open(two_station_soundings());
    QString warned;
    // The seams are shared by the whole process, so a copy is kept and put back at the end. The
    // warning function refers to a local variable and must not outlive this test.
    soundingWindowSeams saved = sounding_window_seams();
    sounding_window_seams().saveFileName = [](QWidget*, const QString&, const QString&,
                                              const QString&) {
        return QString("/nonexistent-dir/x.png");
    };
    sounding_window_seams().warning = [&](QWidget*, const QString&, const QString& text) {
        warned = text;
    };
    window->action("Export as Image")->trigger();
    EXPECT_FALSE(warned.isEmpty());
    warned.clear();
    sounding_window_seams().saveFileName = [](QWidget*, const QString&, const QString&,
                                              const QString&) {
        // A null string is what the file dialog gives when it is cancelled, and the action must
        // then return without a message.
        return QString();  // cancelled
    };
    window->action("Export as Image")->trigger();
    EXPECT_TRUE(warned.isEmpty());
    sounding_window_seams() = saved;
}

// The symbol lists were recorded in the toolkit's context; the diagram canvas replays them in
// its own, which needs its own vertex-array objects.
TEST_F(SoundingWindowTest, AHandedOverDiagramFillsTheShownCanvas) {
    // Next, Previous and Reload hand a new diagram to both canvases; the physics
    // canvas behind its tab must not leave the diagram at its own size.
    open(two_station_soundings());
    // Owned by this test and destroyed when it ends, which is why the fixture's diagram is handed
    // back on the last line.
    std::unique_ptr<mGraphicTlogp> next(new mGraphicTlogp(two_station_soundings()));
    window->setTlogpGraphics(next.get());
    QApplication::processEvents();
    // The widget size is a static of mGraphicTlogp, shared by both canvases. The shown canvas is
    // painted here, and the size must then be its own and not that of the canvas behind the tab.
    diagramCanvas()->updateGL();
    EXPECT_EQ(mGraphicTlogp::widget_width, diagramCanvas()->width());
    EXPECT_EQ(mGraphicTlogp::widget_height, diagramCanvas()->height());
    const QImage shown = diagramCanvas()->grabFrameBuffer();
    gltest_save_png(shown, "soundings_canvas_handed_over");
    // The plot's frame reaches the right and bottom twentieths of the canvas.
    const QRgb background = shown.pixel(2, 2);
    // The strips cover the last 15 percent of the width and height without the outermost two
    // pixels: at a width of 1000, columns 850 to 997. A frame line running along a strip gives
    // about one pixel per row or column, so more than half the side's length is required.
    int right = 0, bottom = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = shown.width() * 17 / 20; x < shown.width() - 2; ++x)
            if (shown.pixel(x, y) != background) ++right;
    for (int y = shown.height() * 17 / 20; y < shown.height() - 2; ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != background) ++bottom;
    EXPECT_GT(right, shown.height() / 2);
    EXPECT_GT(bottom, shown.width() / 2);
    window->setTlogpGraphics(diagram.get());
}

// Captures the same canvas with and without winds and counts the pixels that differ. The barbs'
// lists are recorded in the main context beforehand, so the canvas has to replay them in its own
// context.
TEST_F(SoundingWindowTest, WindBarbsShowInTheDiagramCanvas) {
    tag_micaps_data5 d;
    if (!ncarg_test_sounding(d, true, true)) GTEST_SKIP() << "libncarg-data is not installed";
    // The barb lists are recorded where they are first drawn: in the main canvas's context.
    ASSERT_TRUE(gl->bindFramebuffer(64, 64));
    mgral::setupProjectionViewport(64, 64);
    mgral::setupModelView(0, 0, 1, 1);
    // Draws each whole speed from 0 to 60 once, so that the lists these speeds use are recorded
    // here and not first in the diagram canvas.
    for (int speed = 0; speed <= 60; speed += 1)
        mgral::drawWind(float(speed), 270.0f, 32, 32, 1, 1);
    gl->unbindFramebuffer();
    // Read before the window opens, because opening it may already paint the canvas and raise the
    // counter.
    const int madeBefore = glContextVertexArray::arraysMadeForOtherContexts();
    open(d);
    // Only the wind settings change between the two captures, so differing pixels can be put down
    // to the barbs.
    diagram->param[TLOGP_WIND].visible = false;
    const QImage without = diagramCanvas()->captureFrame();
    diagram->param[TLOGP_WIND].visible = true;
    diagram->param[TLOGP_WIND].color = 0x0000ff;
    const QImage with = diagramCanvas()->captureFrame();
    gltest_save_png(with, "soundings_canvas_winds");
    EXPECT_EQ(gltest_drain_errors(), 0u);
    ASSERT_EQ(with.size(), diagramCanvas()->size());
    // A higher count shows that the replay made vertex arrays for a context other than the one the
    // lists were recorded in.
    EXPECT_GT(glContextVertexArray::arraysMadeForOtherContexts(), madeBefore);
    // The barbs stand right of the curves, in the upper part of the plot.
    int changed = 0;
    // The mask drops the alpha byte, so only visible colour differences are counted.
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if ((with.pixel(x, y) & 0xffffff) != (without.pixel(x, y) & 0xffffff)) ++changed;
    EXPECT_GT(changed, 200) << "wind barbs drawn";
    // Other parts of the plot may be bluish too, so the blue count is compared with that of the
    // frame without winds.
    EXPECT_GT(gltest_count_near(with, qRgb(0, 0, 255), 60),
              gltest_count_near(without, qRgb(0, 0, 255), 60) + 100);
}

}  // namespace

// The diagram follows the window's height as it follows its width: the status line below keeps
// one line's height.
TEST_F(SoundingWindowTest, DiagramFollowsTheWindowsHeight) {
    open(two_station_soundings());
    window->resize(1590, 960);
    // A resize passes through nested layouts, and handling one event can post others, so several
    // rounds are run before anything is measured.
    for (int k = 0; k < 20; ++k) QApplication::processEvents();
    EXPECT_LT(window->statusLabel()->height(), 40);
    // Tool bar, tabs and status line together may take less than 160 pixels: in a window 960 high
    // the canvas must be taller than 800.
    EXPECT_GT(diagramCanvas()->height(), window->height() - 160)
        << "window " << window->height() << ", diagram " << diagramCanvas()->height();
    // Painting once more comes before the static height is read, so that it reflects the canvas at
    // its new size.
    diagramCanvas()->updateGL();
    EXPECT_EQ(mGraphicTlogp::widget_height, diagramCanvas()->height());
}
