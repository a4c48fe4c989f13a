// Automatic isoline colours in the running window: a colour the user picks in a layer's dialog
// gives the layer's automatic colour back, so that layers opened later still get one.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <string>

#include "app/GLWidget.h"
#include "app/GraphlayerDialog.h"
#include "app/MainWindow.h"
#include "dialogs/dialogSeams.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

const std::string kGrid = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/15021208.000";

class ContourColoursWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1000, 700);
        window->action("Graph Layer Manager")->trigger();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->layerList()));
    }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        gl_man.remove_all_layers();
        dialog_seams().pick_color = [](const QColor&) { return QColor(200, 0, 200); };
    }
    void TearDown() override {
        reset_dialog_seams();
        gl_man.remove_all_layers();
    }
    // The automatic colour index of a top-level grid layer's first entry.
    static int colour_index(int layer) {
        auto* grid = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[layer].layer);
        return grid && !grid->contours.empty() ? grid->contours[0].param.color_index : -2;
    }
    // Double clicks the layer's row and picks a line colour in its dialog, then OK.
    static void pick_colour_in_dialog(int row) {
        QTreeView* list = window->layerList()->treeView_graphicsLayers;
        bool seen = false;
        QTimer* timer = when_modal([&](QWidget* modal) {
            seen = true;
            modal->findChild<QPushButton*>("pushButton_lineColor")->click();
            modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        double_click(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        delete timer;
        EXPECT_TRUE(seen) << "no dialog came up";
    }
};

TEST_F(ContourColoursWindow, PickedColoursGiveTheAutomaticOnesBack) {
    // A layer recoloured many times, then closed, eighteen times over: as many as there are
    // automatic colours.
    for (int round = 0; round < 18; ++round) {
        ASSERT_TRUE(window->openFile(QString::fromStdString(kGrid)));
        ASSERT_EQ(gl_man.layer_count(), 1);
        ASSERT_EQ(colour_index(0), 0) << "round " << round;
        for (int edit = 0; edit < 3; ++edit) pick_colour_in_dialog(0);
        EXPECT_EQ(colour_index(0), -1);
        auto* grid = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
        EXPECT_EQ(grid->contours[0].param.color, 0x00C800C8u);
        EXPECT_EQ(mGraphicLayerContour::_contour_color_in_use, 0u);
        gl_man.remove_all_layers();
    }
    // The next two layers take the first automatic colours, not black.
    ASSERT_TRUE(window->openFile(QString::fromStdString(kGrid)));
    ASSERT_TRUE(window->openFile(QString::fromStdString(kGrid)));
    EXPECT_EQ(colour_index(0), 0);
    EXPECT_EQ(colour_index(1), 1);
}

}  // namespace
