// The layer manager window in the running program: its tree of gl_man's layers and their
// keys, the selection handed to the list, the buttons, the check boxes, the double click and
// the page's title and legend from the context menu. Boxes and launches are scripted.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextCodec>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/GraphlayerDialog.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/performanceManager.h"
#include "app/windowSeams.h"
#include "data/micapsGridFiles.h"
#include "data/micaps_station_data.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "graphics/mGraphicLayer.h"
#include "dialogs/tools/modelSubLayerCreation.h"
#include "layers/chart/mGraphicSynopticChart.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/model/mGraphicLayerUniversalModel.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "sounding/SoundingWindow.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "volume/mGraphicLayerIsosurface.h"

namespace {

const std::string kMicaps = std::string(TALVIX_FIXTURE_DIR) + "/micaps/";
const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";
const char kGfs[] = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

std::string sample(const char* name) { return kMicaps + name; }

// A copy of a sample in the test's own folder (charts are written back and autosaved).
std::string copy_of(const char* name, const char* as) {
    const std::string path = testing::TempDir() + as;
    QFile::remove(QString::fromStdString(path));
    EXPECT_TRUE(QFile::copy(QString::fromStdString(sample(name)), QString::fromStdString(path)));
    return path;
}

std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

const char* const kTwoStations =
    "diamond 5 soundings\n16 07 21 08 2\n"
    "54511 116.47 39.80 31 30\n"
    "1000 11 25 20 180 4 850 150 18 12 200 8 700 310 9 2 240 12 500 584 -6 -20 260 18 300 960 -30 "
    "-42 270 26\n"
    "58238 118.80 32.00 7 30\n"
    "1000 10 28 24 160 3 850 151 20 15 190 6 700 312 10 4 220 9 500 586 -5 -15 250 14 300 962 -29 "
    "-40 260 21\n";

class LayerManagerWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1000, 700);
        switch_view(window, "2D Plane");
    }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
    void SetUp() override {
        gl_man.remove_all_layers();
        reset_window_seams();
        window_seams().ask_yes_no = [this](QWidget*, const QString&, const QString& text, bool,
                                           bool) {
            questions << text;
            return answer_yes;
        };
        window_seams().launch = [this](const QByteArray& application, const QByteArray& document) {
            launches.push_back({application.toStdString(), document.toStdString()});
            return true;
        };
        window->action("Graph Layer Manager")->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager()));
    }
    void TearDown() override {
        reset_window_seams();
        gl_man.remove_all_layers();
        manager()->updateGraphicsLayers();
    }

    GraphlayerDialog* manager() const { return window->layerList(); }
    QTreeView* tree() const { return manager()->treeView_graphicsLayers; }
    QStandardItemModel* rows() const { return manager()->model(); }
    QModelIndex row(int r, int child = -1) const {
        const QModelIndex top = rows()->index(r, 0);
        return child < 0 ? top : rows()->index(child, 0, top);
    }
    void open(const std::string& path) {
        ASSERT_TRUE(window->openFile(QString::fromStdString(path))) << path;
    }
    // A click on the row's text toggles its selection (the tree selects many rows).
    void click(const QModelIndex& index) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree()->visualRect(index).center());
    }
    void click_check_box(const QModelIndex& index) {
        QStyleOptionViewItem option;
        option.initFrom(tree());
        option.rect = tree()->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            tree()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree());
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    void press(const char* button) {
        manager()->findChild<QPushButton*>(QString("pushButton_Graphlayer_") + button)->click();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const tag_graphics_layer& e : gl_man.graphics_layers)
            out.push_back(e.layer ? e.layer->filename() : "");
        return out;
    }

    QStringList questions;
    bool answer_yes = false;
    std::vector<std::pair<std::string, std::string>> launches;
};

// A grid, a wind field and a model dataset with its sub-layers: the keys, the shown names, the
// window's place and the selection reaching the list with its trace.
TEST_F(LayerManagerWindow, TreeKeysSelectionAndPicture) {
    open(sample("type4/15021208.000"));
    open(sample("type11/17041020.000"));
    open(kGrads);
    ASSERT_EQ(gl_man.layer_count(), 3);
    graphicsLayerManager* subs = gl_man.graphics_layers[2].layer->sub_layers();
    ASSERT_NE(subs, nullptr);
    ASSERT_GE(subs->layer_count(), 2);

    QTextCodec* locale = QTextCodec::codecForLocale();
    manager()->updateGraphicsLayers();
    EXPECT_EQ(QTextCodec::codecForLocale(), locale);  // names decoded one by one, no codec set
    ASSERT_EQ(rows()->rowCount(), 3);
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(row(i).data(Qt::UserRole).toInt(), i << 16);
        EXPECT_EQ(row(i).data().toString(),
                  gbk->toUnicode(gl_man.graphics_layers[i].layer->name().c_str()));
        EXPECT_EQ(rows()->itemFromIndex(row(i))->checkState(), Qt::Checked);
    }
    ASSERT_EQ(rows()->rowCount(row(2)), subs->layer_count());
    for (int j = 0; j < subs->layer_count(); ++j)
        EXPECT_EQ(row(2, j).data(Qt::UserRole).toInt(), (2 << 16) | (j + 1)) << j;
    EXPECT_TRUE(tree()->isExpanded(row(2)));
    EXPECT_EQ(rows()->rowCount(row(0)), 0);

    // Bottom right of the main window. Shown again while up, it stays where it is.
    const QPoint corner = window->mapToGlobal(QPoint(window->width() - 1, window->height() - 1));
    EXPECT_EQ(manager()->frameGeometry().bottomRight(), corner);
    manager()->move(manager()->pos() - QPoint(40, 40));
    QApplication::processEvents();
    const QPoint moved = manager()->pos();
    window->viewGraphslayerManager();
    EXPECT_EQ(manager()->pos(), moved);
    manager()->resize(560, 320);
    QApplication::processEvents();
    gltest_save_png(manager()->grab().toImage(), "layer_manager_window");

    testing::internal::CaptureStdout();
    click(row(1));
    click(row(2, 1));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("Selected Indexes:(    1,     0), \n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Selected Indexes:(    1,     0), (    2,     2), \n"), std::string::npos)
        << trace;
    EXPECT_FALSE(gl_man.is_layer_selected(0, 0));
    EXPECT_TRUE(gl_man.is_layer_selected(1, 0));
    EXPECT_FALSE(gl_man.is_layer_selected(2, 0));
    EXPECT_FALSE(gl_man.is_layer_selected(2, 1));
    EXPECT_TRUE(gl_man.is_layer_selected(2, 2));
    click(row(1));  // deselected: the list follows
    EXPECT_FALSE(gl_man.is_layer_selected(1, 0));
    EXPECT_TRUE(gl_man.is_layer_selected(2, 2));
    click(row(2, 1));
    EXPECT_FALSE(gl_man.is_layer_selected(2, 2));

    // Hide and Show on the second sub-layer's row act on sub-layer 1 alone.
    click(row(2, 1));
    testing::internal::CaptureStdout();
    press("Hide");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Selected Indexes:(    2,     2), \n");
    EXPECT_FALSE(subs->graphics_layers[1].visible);
    EXPECT_TRUE(subs->graphics_layers[0].visible);
    EXPECT_TRUE(gl_man.graphics_layers[2].visible);
    EXPECT_EQ(rows()->itemFromIndex(row(2, 1))->checkState(), Qt::Unchecked);  // rebuilt
    click(row(2, 1));
    press("Show");
    EXPECT_TRUE(subs->graphics_layers[1].visible);
}

// The selection model's order is the order of the clicks: any order deletes exactly those.
TEST_F(LayerManagerWindow, DeletingThreeSelectedRowsInAnyOrder) {
    const std::vector<std::string> files = {
        sample("type4/15021208.000"), sample("type4/17033108.240"), sample("type4/23041808.024"),
        sample("type11/17041020.000"), sample("type11/17041720.048")};
    const std::vector<std::vector<int>> orders = {{0, 2, 4}, {4, 0, 2}, {3, 1, 2}, {2, 3, 4}};
    for (const std::vector<int>& order : orders) {
        gl_man.remove_all_layers();
        for (const std::string& f : files) open(f);
        manager()->updateGraphicsLayers();
        ASSERT_EQ(rows()->rowCount(), 5);
        for (int r : order) click(row(r));
        press("Delete");
        std::vector<std::string> kept;
        for (int i = 0; i < 5; ++i)
            if (std::find(order.begin(), order.end(), i) == order.end()) kept.push_back(files[i]);
        EXPECT_EQ(names(), kept) << order[0] << order[1] << order[2];
        EXPECT_EQ(rows()->rowCount(), 2);
        EXPECT_EQ(window->statusMessage().toStdString(), "2 layers")
            << "the message of a deleted layer goes with it";
        EXPECT_TRUE(questions.isEmpty());
        // The session file was written again with the layers left.
        std::ifstream in(perf_man.path());
        const std::string session((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        for (int i = 0; i < 5; ++i) {
            const bool deleted = std::find(order.begin(), order.end(), i) != order.end();
            EXPECT_EQ(session.find(files[i]) == std::string::npos, deleted) << files[i];
        }
    }
    // A model layer's sub-layer goes alone, its siblings and the layer stay.
    gl_man.remove_all_layers();
    open(kGrads);
    graphicsLayerManager* subs = gl_man.graphics_layers[0].layer->sub_layers();
    const int before = subs->layer_count();
    ASSERT_GE(before, 2);
    const std::string second = subs->graphics_layers[1].layer->name();
    click(row(0, 0));
    press("Delete");
    ASSERT_EQ(gl_man.layer_count(), 1);
    ASSERT_EQ(subs->layer_count(), before - 1);
    EXPECT_EQ(subs->graphics_layers[0].layer->name(), second);
    EXPECT_EQ(rows()->rowCount(row(0)), before - 1);
    click(row(0));
    press("Delete");
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_EQ(window->statusMessage().toStdString(), "No layers");
}

// The charts: deleting the last stops the autosave and forgets the edited file's name; one
// with unsaved edits is only deleted or reloaded after a Yes.
TEST_F(LayerManagerWindow, ChartsAskBeforeGoingAndTheLastStopsTheAutosave) {
    open(sample("type4/15021208.000"));
    const std::string chart_path = copy_of("type14/14110508.000", "layer_manager_chart.000");
    open(chart_path);
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_TRUE(window->autosaveTimer()->isActive());
    EXPECT_EQ(std::string(editFilename), chart_path);
    auto* chart = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[1].layer);
    ASSERT_NE(chart, nullptr);
    chart->mark_changed();
    ASSERT_TRUE(chart->is_unsaved());

    for (const char* button : {"Delete", "Reload"}) {
        questions.clear();
        answer_yes = false;
        click(row(1));
        press(button);
        EXPECT_EQ(questions.size(), 1) << button;
        ASSERT_EQ(gl_man.layer_count(), 2) << button;
        EXPECT_EQ(gl_man.graphics_layers[1].layer, chart) << button;  // No keeps it
        EXPECT_TRUE(chart->is_unsaved());
    }
    EXPECT_TRUE(window->autosaveTimer()->isActive());

    answer_yes = true;
    click(row(1));
    press("Reload");
    ASSERT_EQ(gl_man.layer_count(), 2);
    auto* fresh = dynamic_cast<mGraphicSynopticChart*>(gl_man.graphics_layers[1].layer);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->is_unsaved());  // read again from its file
    EXPECT_EQ(fresh->filename(), chart_path);
    // Its file gone, a reload keeps the layer and the status bar says why.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(chart_path)));
    click(row(1));
    press("Reload");
    ASSERT_EQ(gl_man.layer_count(), 2);
    EXPECT_EQ(gl_man.graphics_layers[1].layer, fresh);
    EXPECT_TRUE(window->statusMessage().startsWith("Cannot open"))
        << window->statusMessage().toStdString();

    questions.clear();
    click(row(1));
    press("Delete");
    EXPECT_TRUE(questions.isEmpty());  // nothing unsaved: no question
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.graphics_layers[0].layer_type, 4);
    EXPECT_FALSE(window->autosaveTimer()->isActive());
    EXPECT_STREQ(editFilename, "");
}

// A chart made by File > New with nothing drawn on it has nothing to lose: Delete asks nothing.
// Once drawn on, it asks.
TEST_F(LayerManagerWindow, ANewChartWithNothingDrawnGoesWithoutAQuestion) {
    for (bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn on" : "empty");
        questions.clear();
        answer_yes = true;
        window->action("&New")->trigger();
        ASSERT_EQ(gl_man.layer_count(), 1);
        if (drawn) {
            ASSERT_NE(gl_man.add_graphic_element(112, 116.0f, 40.0f), nullptr);
        }
        click(row(0));
        press("Delete");
        EXPECT_EQ(questions.size(), drawn ? 1 : 0);
        EXPECT_EQ(gl_man.layer_count(), 0);
    }
}

// View opens a layer's file in the text viewer, without a shell; rows without a file, and
// sub-layer rows, open nothing. Modify makes a chart the drawing layer.
TEST_F(LayerManagerWindow, ViewAndModify) {
    open(sample("type11/17041020.000"));
    window->fileNew();
    window->fileNew();
    open(kGrads);
    ASSERT_EQ(gl_man.layer_count(), 4);
    EXPECT_EQ(gl_man.drawing_layer, 2);
    for (const QModelIndex& r : {row(0), row(1), row(3, 0)}) click(r);
    press("View");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].first, std::string(textViewer));
    EXPECT_EQ(launches[0].second, sample("type11/17041020.000"));

    click(row(1));
    press("Modify");
    EXPECT_EQ(gl_man.drawing_layer, 1);
    EXPECT_FALSE(rows()->itemFromIndex(row(1))->icon().isNull());
    EXPECT_EQ(rows()->itemFromIndex(row(1))->icon().pixmap(16).toImage(),
              QIcon(":images/stock-edit.png").pixmap(16).toImage());
    EXPECT_EQ(rows()->itemFromIndex(row(2))->icon().pixmap(16).toImage(),
              QIcon(":images/stock-dnd.png").pixmap(16).toImage());
    EXPECT_EQ(window->statusMessage().toStdString(), "The drawing tools draw into the new chart");
    tree()->selectionModel()->clearSelection();
    click(row(0));
    press("Modify");
    EXPECT_EQ(gl_man.drawing_layer, 1);
    EXPECT_EQ(window->statusMessage().toStdString(),
              "17041020.000 cannot be drawn into: only a synoptic chart takes drawn elements");
}

// A dataset's sub-layer rows name their kind, element, level and time, each its own.
TEST_F(LayerManagerWindow, SubLayerRowsNameKindElementLevelAndTime) {
    open(kGrads);
    manager()->updateGraphicsLayers();
    const int subs = rows()->rowCount(row(0));
    ASSERT_GE(subs, 2);
    QStringList texts;
    for (int j = 0; j < subs; ++j) texts << rows()->itemFromIndex(row(0, j))->text();
    for (const QString& t : texts)
        EXPECT_TRUE(QRegularExpression("^(Contour|Wind): \\S+ \\d+ hPa 1987-01-02_00:00:00$")
                        .match(t)
                        .hasMatch())
            << t.toStdString();
    EXPECT_EQ(texts.removeDuplicates(), 0);
}

// The main window's keyboard shortcuts work while the layer manager has the focus.
TEST_F(LayerManagerWindow, ShortcutsWorkWhileTheManagerHasTheFocus) {
    manager()->activateWindow();
    QApplication::setActiveWindow(manager());
    tree()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), manager());
    QTest::keyClick(tree(), Qt::Key_N, Qt::ControlModifier);  // File > New
    EXPECT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 14);
}

// The check box shows or hides its row: the text greys or takes the layer's colour again, and
// the canvas follows at once.
TEST_F(LayerManagerWindow, CheckBoxGreysAndRecoloursItsRow) {
    open(sample("type4/15021208.000"));
    mGraphicLayer* grid = gl_man.graphics_layers[0].layer;
    const QColor colour = QColor(QRgb(grid->color()));
    EXPECT_EQ(rows()->itemFromIndex(row(0))->foreground().color(), colour);
    window->canvas()->updateGL();
    const QImage shown = window->canvas()->grabFrameBuffer();

    click_check_box(row(0));
    EXPECT_FALSE(gl_man.graphics_layers[0].visible);
    QStandardItem* item = rows()->itemFromIndex(row(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    EXPECT_EQ(item->foreground().color(), QColor(128, 128, 128));
    const QImage hidden = window->canvas()->grabFrameBuffer();
    EXPECT_GT(changed_share(hidden, shown), 0.005);

    click_check_box(row(0));
    EXPECT_TRUE(gl_man.graphics_layers[0].visible);
    EXPECT_EQ(rows()->itemFromIndex(row(0))->foreground().color(), colour);
    EXPECT_LT(changed_share(window->canvas()->grabFrameBuffer(), shown), 0.001);
}

// Checking a sub-layer of a hidden dataset draws the dataset again: its own box is ticked and
// its row takes its colour back, as the boxes of a tree do.
TEST_F(LayerManagerWindow, CheckingASubLayerTicksItsHiddenDataset) {
    open(kGrads);
    manager()->updateGraphicsLayers();
    ASSERT_GE(rows()->rowCount(row(0)), 1);
    const QBrush shown_colour = rows()->itemFromIndex(row(0))->foreground();
    window->canvas()->updateGL();
    const QImage shown = window->canvas()->grabFrameBuffer();
    click_check_box(row(0));
    ASSERT_FALSE(gl_man.graphics_layers[0].visible);
    click_check_box(row(0, 0));  // the sub-layer hidden
    EXPECT_EQ(rows()->itemFromIndex(row(0, 0))->checkState(), Qt::Unchecked);
    EXPECT_EQ(rows()->itemFromIndex(row(0))->checkState(), Qt::Unchecked);

    click_check_box(row(0, 0));
    EXPECT_TRUE(gl_man.graphics_layers[0].visible);
    EXPECT_EQ(rows()->itemFromIndex(row(0, 0))->checkState(), Qt::Checked);
    QStandardItem* dataset = rows()->itemFromIndex(row(0));
    EXPECT_EQ(dataset->checkState(), Qt::Checked);
    EXPECT_EQ(dataset->foreground(), shown_colour);
    EXPECT_LT(changed_pixels(window->canvas()->grabFrameBuffer(), shown), 20);
    // Hiding a sub-layer leaves its dataset shown.
    click_check_box(row(0, 0));
    EXPECT_TRUE(gl_man.graphics_layers[0].visible);
    EXPECT_EQ(rows()->itemFromIndex(row(0))->checkState(), Qt::Checked);
}

// A double click or Properties opens the row's dialog through the opener; a grid without
// contour entries has none to open.
TEST_F(LayerManagerWindow, GridWithoutContoursOpensNoDialog) {
    open(sample("type4/15021208.000"));
    auto dialog_opened = [&](const std::function<void()>& act) {
        bool opened = false;
        QTimer* timer = when_modal([&](QWidget* modal) {
            opened = true;
            modal->close();
        });
        act();
        QTest::qWait(150);
        delete timer;
        return opened;
    };
    auto double_click_row = [&] {
        double_click(tree()->viewport(), tree()->visualRect(row(0)).center());
    };
    EXPECT_TRUE(dialog_opened(double_click_row));  // the contour dialog
    // The same grid read without analysis: a layer without contour entries.
    gl_man.remove_all_layers();
    micaps_data4 grid;
    ASSERT_EQ(read_datatype4(sample("type4/15021208.000").c_str(), grid), 0);
    gl_man.add_graphic_layer(4, new mGraphicLayerGrid(sample("type4/15021208.000").c_str(), grid));
    ASSERT_TRUE(
        dynamic_cast<mGraphicLayerGrid*>(gl_man.graphics_layers[0].layer)->contours.empty());
    manager()->updateGraphicsLayers();
    EXPECT_FALSE(dialog_opened(double_click_row));
    EXPECT_FALSE(dialog_opened([&] {
        if (!tree()->selectionModel()->isSelected(row(0))) click(row(0));
        press("Properties");
    }));
    EXPECT_EQ(rows()->rowCount(), 1);
}

// The context menu's actions on the current row: any layer titles the page; only a contour or
// model layer lends its colour bar, so a typhoon track leaves the legend alone.
TEST_F(LayerManagerWindow, TitleAndLegendFromTheContextMenu) {
    open(sample("type4/15021208.000"));
    gl_man.add_graphic_layer(7, new mGraphicLayerTyphoon("typhoon", micaps_data7()));
    open(kGrads);
    manager()->updateGraphicsLayers();
    QAction* title = nullptr;
    QAction* legend = nullptr;
    for (QAction* a : manager()->findChildren<QAction*>()) {
        if (a->text() == "Use layer title as window &title") title = a;
        if (a->text() == "Use layer colorbar as window &legend") legend = a;
    }
    ASSERT_TRUE(title && legend);
    const int title_before = gMainWindowLayoutMan.TitleLayerIndex;
    const int legend_before = gMainWindowLayoutMan.LegendLayerIndex;

    // The current row alone (a plain setCurrentIndex would select it too).
    auto make_current = [this](const QModelIndex& index) {
        tree()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    };
    make_current(QModelIndex());
    legend->trigger();
    title->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.LegendLayerIndex, legend_before);
    EXPECT_EQ(gMainWindowLayoutMan.TitleLayerIndex, title_before);

    make_current(row(0));
    legend->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.LegendLayerIndex, 0);
    make_current(row(1));
    legend->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.LegendLayerIndex, 0);  // the typhoon: unchanged
    title->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.TitleLayerIndex, 1 << 16);
    make_current(row(2, 1));
    legend->trigger();
    EXPECT_EQ(gMainWindowLayoutMan.LegendLayerIndex, (2 << 16) | 2);

    // Deleting the layer before the model moves the legend reference with it.
    click(row(0));
    press("Delete");
    EXPECT_EQ(gMainWindowLayoutMan.LegendLayerIndex, (1 << 16) | 2);
    EXPECT_EQ(gMainWindowLayoutMan.TitleLayerIndex, 0);
    gMainWindowLayoutMan.SetTitleGraphicsLayerIndex(-1);
    gMainWindowLayoutMan.LegendLayerIndex = -1;
}

// Hiding the sounding layer hides its window, showing it brings the window back, a reload hands
// the new diagram over, and deleting it leaves the window without a diagram.
TEST_F(LayerManagerWindow, SoundingLayerAndItsWindow) {
    open(write_file("layer_manager_soundings.000", kTwoStations));
    SoundingWindow* soundings = window->soundingWindow();
    ASSERT_NE(soundings, nullptr);
    auto diagram_of_layer = [] {
        auto* layer = dynamic_cast<mGraphicLayerTlogp*>(gl_man.graphics_layers[0].layer);
        return layer ? layer->diagram : nullptr;
    };
    mGraphicTlogp* first = diagram_of_layer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(soundings->diagram(), first);
    EXPECT_TRUE(soundings->isVisible());

    click(row(0));
    press("Hide");
    EXPECT_FALSE(soundings->isVisible());
    click(row(0));
    press("Show");
    EXPECT_TRUE(soundings->isVisible());
    EXPECT_EQ(soundings->diagram(), first);

    click(row(0));
    press("Reload");
    mGraphicTlogp* second = diagram_of_layer();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(soundings->diagram(), second);
    soundings->update();
    QApplication::processEvents();  // the window draws the handed-over diagram

    click(row(0));
    press("Delete");
    EXPECT_EQ(gl_man.layer_count(), 0);
    EXPECT_EQ(soundings->diagram(), nullptr);
    EXPECT_FALSE(soundings->isVisible());
    QApplication::processEvents();
}

}  // namespace

namespace {

// The GFS sample's isobaric element of that ecCodes short name at the first time, or -1.
int gfs_field(mGraphicLayerUniversalModel* model, const char* name) {
    for (const tagUniversalModelElement& e : model->model.elements)
        if (std::string(e.name) == name && e.level_type == 100)
            return model->model.MakeCommonIndex(e.id, 100, 0, 0);
    return -1;
}

// Beside its contours, a raster, a volume, an isosurface and flow lines of the dataset, the
// 3D ones over East Asia.
void add_every_sub_layer_kind(mGraphicLayerUniversalModel* model) {
    const int t = gfs_field(model, "t"), u = gfs_field(model, "u"), v = gfs_field(model, "v"),
              w = gfs_field(model, "w");
    ASSERT_TRUE(t >= 0 && u >= 0 && v >= 0 && w >= 0);
    ASSERT_TRUE(model->CreateNephogramLayer(t));
    ASSERT_TRUE(model->CreateVolumeLayer(t, 120));
    ASSERT_TRUE(model->CreateVolumeLayer(t, 121));
    const tagFlowComponents uvw = find_flow_components(model->model, {u, v, w});
    ASSERT_TRUE(uvw.usable);
    ASSERT_EQ(create_flow_sublayers(*model, uvw, {0}, nullptr), 1);
    for (tag_graphics_layer& entry : model->sub_layers()->graphics_layers) {
        auto* volume = dynamic_cast<mGraphicLayerVolume*>(entry.layer);
        if (!volume) continue;
        tagGraphicVolumeParam p = volume->param;
        p.lonStart = 70, p.lonEnd = 140, p.latStart = 60, p.latEnd = 10;
        volume->setVolumeParam(p);
    }
    if (auto* iso = dynamic_cast<mGraphicLayerIsosurface*>(
            model->sub_layers()->graphics_layers[model->sub_layers()->layer_count() - 2].layer))
        iso->isoParam.isoValue = 0;  // the freezing level
}

}  // namespace

// Unchecking a dataset's row hides every sub-layer of it, of every kind, in each view and
// after a step in time; checking it again brings them back.
TEST_F(LayerManagerWindow, DatasetRowCheckBoxHidesEverySubLayer) {
    if (access(kGfs, R_OK) != 0) GTEST_SKIP() << "python-grib-doc is not installed";
    use_projection(window, 1, 105, 35, 40);
    open(kGfs);
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(model, nullptr);
    add_every_sub_layer_kind(model);
    graphicsLayerManager* subs = model->sub_layers();
    manager()->updateGraphicsLayers();
    auto frame = [this] {
        window->canvas()->updateGL();
        return window->canvas()->grabFrameBuffer();
    };
    for (const char* view : {"2D Plane", "3D Cube", "3D Sphere", "2D Plane"}) {
        switch_view(window, view);
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(std::string(view) + (step ? " after Next Time" : ""));
            // The map alone: the dataset and each of its sub-layers hidden.
            gl_man.hide_layer(0);
            for (int k = 0; k < subs->layer_count(); ++k) subs->hide_layer(k);
            const QImage map = frame();
            gl_man.show_layer(0);
            for (int k = 0; k < subs->layer_count(); ++k) subs->show_layer(k);
            manager()->updateGraphicsLayers();
            const QImage shown = frame();
            EXPECT_GT(changed_share(shown, map), 0.01);
            click_check_box(row(0));
            ASSERT_FALSE(gl_man.graphics_layers[0].visible);
            EXPECT_LT(changed_pixels(frame(), map), 20);
            click_check_box(row(0));
            ASSERT_TRUE(gl_man.graphics_layers[0].visible);
            EXPECT_LT(changed_pixels(frame(), shown), 20);
            // The space bar on the current row toggles its box as a click does.
            tree()->setCurrentIndex(row(0));
            tree()->setFocus();
            QTest::keyClick(tree(), Qt::Key_Space);
            EXPECT_EQ(rows()->itemFromIndex(row(0))->checkState(), Qt::Unchecked);
            EXPECT_FALSE(gl_man.graphics_layers[0].visible);
            EXPECT_LT(changed_pixels(frame(), map), 20);
            QTest::keyClick(tree(), Qt::Key_Space);
            EXPECT_TRUE(gl_man.graphics_layers[0].visible);
            EXPECT_LT(changed_pixels(frame(), shown), 20);
            if (step == 0) {
                gl_man.deselect_all_layers();
                for (tag_graphics_layer& entry : subs->graphics_layers) entry.selected = true;
                window->viewGotoNext();
                manager()->updateGraphicsLayers();
                model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
                ASSERT_NE(model, nullptr);
                subs = model->sub_layers();
            }
        }
    }
}

// The isosurface row reads its name in a colour the list shows (its surface is white) and its
// box hides and shows the surface in the box.
TEST_F(LayerManagerWindow, IsosurfaceRowIsNamedAndItsBoxIsLive) {
    if (access(kGfs, R_OK) != 0) GTEST_SKIP() << "python-grib-doc is not installed";
    use_projection(window, 1, 105, 35, 40);
    switch_view(window, "3D Cube");
    open(kGfs);
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(model, nullptr);
    add_every_sub_layer_kind(model);
    graphicsLayerManager* subs = model->sub_layers();
    int k = -1;
    for (int j = 0; j < subs->layer_count(); ++j) {
        if (dynamic_cast<mGraphicLayerIsosurface*>(subs->graphics_layers[j].layer)) k = j;
        else subs->hide_layer(j);
    }
    ASSERT_GE(k, 0);
    manager()->updateGraphicsLayers();
    gltest_save_png(manager()->grab().toImage(), "layer_manager_isosurface_row");
    QStandardItem* item = rows()->itemFromIndex(row(0, k));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().startsWith("Isosurface: t ")) << item->text().toStdString();
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isEnabled());
    const QColor base = tree()->palette().color(QPalette::Base);
    EXPECT_GT(std::abs(qGray(item->foreground().color().rgb()) - qGray(base.rgb())), 100);
    auto frame = [this] {
        window->canvas()->updateGL();
        return window->canvas()->grabFrameBuffer();
    };
    const QImage shown = frame();
    click_check_box(row(0, k));
    EXPECT_FALSE(subs->graphics_layers[k].visible);
    EXPECT_EQ(rows()->itemFromIndex(row(0, k))->foreground().color(), QColor(128, 128, 128));
    EXPECT_GT(changed_share(frame(), shown), 0.01);
    click_check_box(row(0, k));
    EXPECT_TRUE(subs->graphics_layers[k].visible);
    EXPECT_LT(changed_pixels(frame(), shown), 20);
    switch_view(window, "2D Plane");
}

// Every sub-layer kind's row reads its kind, element(s), level (a 3D kind takes every level)
// and time; the flow row names its three components.
TEST_F(LayerManagerWindow, EverySubLayerKindRowNamesItsFields) {
    if (access(kGfs, R_OK) != 0) GTEST_SKIP() << "python-grib-doc is not installed";
    open(kGfs);
    auto* model = dynamic_cast<mGraphicLayerUniversalModel*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(model, nullptr);
    add_every_sub_layer_kind(model);
    manager()->updateGraphicsLayers();
    QStringList texts;
    for (int j = 0; j < rows()->rowCount(row(0)); ++j)
        texts << rows()->itemFromIndex(row(0, j))->text();
    const QString when = " \\d{4}-\\d\\d-\\d\\d_\\d\\d:\\d\\d:\\d\\d$";
    for (const char* form : {"^Contour: \\S+ \\d+ hPa", "^Raster: t \\d+ hPa", "^Volume: t",
                             "^Isosurface: t", "^Flow: u v w"})
        EXPECT_EQ(texts.filter(QRegularExpression(form + when)).size(), 1)
            << form << "\n"
            << texts.join("\n").toStdString();
}
