// The volume-rendering options dialog in the running program, on Debian's GrADS sample: the
// model browser makes T a volume sub-layer in the box view, a double click on that sub-layer
// in the layer list opens the dialog, and another colour scheme applied changes the canvas.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/settingsFile.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/DvrDialog.h"
#include "dialogs/tools/universalModelDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "util/mTransferFunctionFile.h"
#include "volume/mGraphicLayerVolume.h"

namespace {

const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";

// The tree item whose text starts with the word.
QModelIndex find_item(QAbstractItemModel* m, const QModelIndex& parent, const QString& word) {
    // Searches depth first and returns an invalid index when nothing fits. Top-level items are
    // passed over but their children are searched. The space after the word keeps "T" from
    // matching a longer name that begins with T.
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (parent.isValid() && i.data().toString().startsWith(word + " ")) return i;
        const QModelIndex below = find_item(m, i, word);
        if (below.isValid()) return below;
    }
    return QModelIndex();
}

TEST(VolumeDialogWindow, BrowserMakesATemperatureVolumeAndItsDialogRecoloursIt) {
    // Opened merely to see whether the sample can be read.
    if (FILE* f = std::fopen(kGrads, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "grads is not installed";
    }
    start_app();
    MainWindow window;
    show_main_window(&window, 1000, 700);
    window.action("2D Plane")->trigger();
    GLWidget* canvas = window.canvas();
    set_projection(canvas, 1, 105, 35, 40);
    switch_view(&window, "3D Cube");
    // A quaternion holds the sine and cosine of half the angle, hence 360 and not 180. A tilt of
    // -55 degrees about the x axis gives b = -0.48, so x is about -0.46 and w about 0.89.
    const double b = -55 * M_PI / 360;
    viewer3d.quaternion[0] = float(std::sin(b));
    viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
    viewer3d.quaternion[3] = float(std::cos(b));
    viewer3d.scale = 0.8f;
    ASSERT_TRUE(window.openFile(kGrads));
    ASSERT_EQ(gl_man.layer_count(), 1);
    graphicsLayerManager* subs = gl_man.graphics_layers[0].layer->sub_layers();
    ASSERT_NE(subs, nullptr);
    subs->remove_all_layers();  // the opener's heights and winds: only the volume is shown

    window.action("Graph Layer Manager")->trigger();
    // The double clicks below aim at row rectangles, so the list must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    // The handler is set up before the double click because the click does not return while the
    // modal dialog is open. Every path through it must close the dialog, or the test would hang.
    QTimer* timer = when_modal([&](QWidget* modal) {
        universalModelDialog* browser = qobject_cast<universalModelDialog*>(modal);
        if (!browser) {
            // An unexpected dialog is closed as well; the layer count checked afterwards then
            // reports the failure.
            modal->close();
            return;
        }
        QTreeView* tree = browser->findChild<QTreeView*>("treeView_gridFields");
        const QModelIndex t = find_item(tree->model(), QModelIndex(), "T");
        if (t.isValid()) {
            tree->setCurrentIndex(t);
            // Setting the current index does not emit clicked, so the signal a mouse would cause
            // is sent by hand.
            emit tree->clicked(t);
            QListWidget* times = browser->findChild<QListWidget*>("listWidget_times");
            if (times && times->count()) {
                // Leaves the first time as the single one selected, whatever the browser had
                // chosen.
                times->clearSelection();
                times->item(0)->setSelected(true);
            }
            for (QAction* a : browser->createMenu()->actions())
                if (a->text() == "Volume Rendering") a->trigger();
        }
        browser->close();
    });
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    delete timer;
    // The opener's sub-layers were removed above, so the one found here was made by the browser.
    ASSERT_EQ(subs->layer_count(), 1);
    ASSERT_EQ(subs->graphics_layers[0].layer_type, 120);
    auto* volume = dynamic_cast<mGraphicLayerVolume*>(subs->graphics_layers[0].layer);
    ASSERT_NE(volume, nullptr);

    // The list is brought up to date first, since its rows are read and clicked below.
    window.layerList()->updateGraphicsLayers();
    const QModelIndex model_row = list->model()->index(0, 0);
    ASSERT_EQ(list->model()->rowCount(), 1);  // the model layer, its volume under it
    ASSERT_EQ(list->model()->rowCount(model_row), 1);
    const QModelIndex volume_row = list->model()->index(0, 0, model_row);
    EXPECT_EQ(volume_row.data(Qt::UserRole).toInt(), 1);  // layer 0, sub-layer 0

    // Filled by the handler while the dialog is open and checked after it has closed.
    QImage before, after;
    bool wasDialog = false;
    int schemeBefore = -1;
    timer = when_modal([&](QWidget* modal) {
        DvrDialog* dialog = qobject_cast<DvrDialog*>(modal);
        wasDialog = dialog != nullptr;
        if (!dialog) {
            modal->close();
            return;
        }
        // Drawn at once, with the dialog already open, so that the two pictures differ by the
        // scheme and not by the dialog's presence.
        canvas->updateGL();
        before = canvas->grabFrameBuffer();
        QComboBox* schemes = dialog->findChild<QComboBox*>("comboBox_colorSchemes");
        schemeBefore = schemes->currentIndex();
        // Choosing the current scheme again would change nothing, so scheme 1 is taken unless it
        // is already set, and then 2. The id checked at the end follows the same rule.
        schemes->setCurrentIndex(schemeBefore == 1 ? 2 : 1);
        dialog->grab().save(
            QString::fromStdString(gltest_output_dir() + "/dvr_dialog_grads_t.png"));
        // Apply is pressed and the canvas grabbed before Ok, so the change in the picture is owed
        // to Apply alone.
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Apply)->click();
        canvas->updateGL();
        after = canvas->grabFrameBuffer();
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    // The volume is row 0 under the model's row 0, so this click lands on the sub-layer and not on
    // the model, which would open the browser again.
    double_click(list->viewport(),
                 list->visualRect(list->model()->index(0, 0, list->model()->index(0, 0))).center());
    delete timer;
    // A missing or different dialog shows up here, before the pictures are compared.
    ASSERT_TRUE(wasDialog);
    EXPECT_EQ(volume->param.transferFunction.id, schemeBefore == 1 ? 2 : 1);
    before.save(QString::fromStdString(gltest_output_dir() + "/dvr_canvas_before_scheme.png"));
    after.save(QString::fromStdString(gltest_output_dir() + "/dvr_canvas_after_scheme.png"));
    EXPECT_GT(changed_share(after, before), 0.01);
    EXPECT_TRUE(window.findChildren<DvrDialog*>().isEmpty());  // deleted after exec
    gl_man.remove_all_layers();
}

}  // namespace
