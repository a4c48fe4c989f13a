// The model dataset browser in the running program, on Debian's GrADS sample (package grads):
// opened from the layer list, browsed, and a 500 hPa height contour made from it.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "app/settingsFile.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/universalModelDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

namespace {

// Opens the GrADS sample in the main window, double-clicks its row in the layer list to bring up
// the model browser, and makes a contour layer from the browser's menu. The browser is modal, so
// the work inside it is a callback handed to when_modal before the double click. The callback
// stores what it finds in locals of the test, and the expectations on them run once the dialog has
// closed. Canvas pictures taken without and with the contour are compared at the end.
const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";

// Element items of the tree: children of the branches that carry a common index.
int element_items(QAbstractItemModel* m, const QModelIndex& parent, bool derived_too) {
    // Top-level rows are only descended into; rows below a valid parent count one each and are not
    // opened. A branch with four elements and a "Derived" node gives 4, or 4 plus the children of
    // that node when derived_too is set.
    int n = 0;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        // Tested before the counting, so the "Derived" node itself never adds to the number.
        if (i.data().toString() == "Derived") {
            if (derived_too) n += element_items(m, i, true);
            continue;
        }
        if (parent.isValid()) ++n;
        else n += element_items(m, i, derived_too);
    }
    return n;
}

TEST(ModelBrowser, GradsSampleBrowsedAndAHeightContourMade) {
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    switch_view(&window, "2D Plane");
    GLWidget* canvas = window.canvas();
    set_projection(canvas, 1, 105, 35, 40);  // Lambert over China, as a forecaster looks at it
    ASSERT_TRUE(window.openFile(kGrads));
    ASSERT_EQ(gl_man.layer_count(), 1);
    // The callback empties and refills this same manager, so the pointer has to stay valid while
    // the browser is open.
    graphicsLayerManager* subs = gl_man.graphics_layers[0].layer->sub_layers();
    ASSERT_NE(subs, nullptr);
    ASSERT_GE(subs->layer_count(), 1);

    window.action("Graph Layer Manager")->trigger();
    // The list must be on screen before its row rectangle is used as the place to click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    ASSERT_EQ(list->model()->rowCount(), 1);  // the model layer, its sub-layers under it
    ASSERT_EQ(list->model()->rowCount(list->model()->index(0, 0)), subs->layer_count());

    // Filled in by the callback through references. The starting values fail the expectations
    // below if no dialog ever appears.
    bool was_browser = false;
    int elements = 0, time_rows = 0;
    QStringList level_rows;
    QString picked, picked_level;
    int made = 0;
    QImage before, after;
    // Has to be set up before the double click, which does not return until the modal dialog is
    // closed.
    QTimer* timer = when_modal([&](QWidget* modal) {
        universalModelDialog* browser = qobject_cast<universalModelDialog*>(modal);
        was_browser = browser != nullptr;
        // Some other dialog is closed at once so that the test can go on; was_browser stays false
        // and reports it.
        if (!browser) {
            modal->close();
            return;
        }
        QTreeView* tree = browser->findChild<QTreeView*>("treeView_gridFields");
        QListWidget* times = browser->findChild<QListWidget*>("listWidget_times");
        QListWidget* levels = browser->findChild<QListWidget*>("listWidget_levels");
        elements = element_items(tree->model(), QModelIndex(), false);
        // The opener's first sub-layer, 500 hPa heights, is picked.
        picked = tree->currentIndex().data().toString();
        time_rows = times->count();
        for (int r = 0; r < levels->count(); ++r) level_rows << levels->item(r)->text();
        if (levels->currentItem()) picked_level = levels->currentItem()->text();
        browser->grab().save(
            QString::fromStdString(gltest_output_dir() + "/model_browser_grads.png"));

        // The map alone, then the heights made again from the browser.
        subs->remove_all_layers();
        canvas->updateGL();
        before = canvas->grabFrameBuffer();
        for (QAction* a : browser->createMenu()->actions())
            if (a->text() == "Contour") a->trigger();
        made = subs->layer_count();
        canvas->updateGL();
        after = canvas->grabFrameBuffer();
        // Ends the dialog's event loop, which lets the double click below return.
        browser->close();
    });
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    delete timer;

    EXPECT_TRUE(was_browser);
    EXPECT_EQ(elements, 8);  // PS, U, V, Z, T, Q, TS, P
    EXPECT_EQ(picked, "Z Geopotential Heights @ Isobaric");
    EXPECT_EQ(time_rows, 5);
    // Stops here on a wrong count, because first() and last() need a list that is not empty.
    ASSERT_EQ(level_rows.size(), 7) << level_rows.join("|").toStdString();
    // The space after the number matters: without it "100" would also match a row that begins with
    // "1000".
    EXPECT_TRUE(level_rows.first().startsWith("100 ")) << level_rows.first().toStdString();
    EXPECT_TRUE(level_rows.last().startsWith("1000 ")) << level_rows.last().toStdString();
    EXPECT_TRUE(picked_level.startsWith("500 ")) << picked_level.toStdString();
    // The next line reads layer 0, so the test must stop if none was made.
    ASSERT_EQ(made, 1);
    EXPECT_EQ(subs->graphics_layers[0].layer_type, 4);
    before.save(QString::fromStdString(gltest_output_dir() + "/model_browser_canvas_before.png"));
    after.save(QString::fromStdString(gltest_output_dir() + "/model_browser_canvas_after.png"));
    EXPECT_GT(changed_share(after, before), 0.01);
    EXPECT_TRUE(window.findChildren<universalModelDialog*>().isEmpty());  // deleted after exec
    // gl_man is global and outlives the window, so its layers are removed here.
    gl_man.remove_all_layers();
}

}  // namespace
