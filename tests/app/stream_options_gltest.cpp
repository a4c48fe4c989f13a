// The wind-field options dialog in the running program: the real type-11 sample opened, its
// dialog reached by a double click in the layer list, the particle timer following the
// graphics type, and barbs switched to streamlines; a skip typed there outlives the next zoom.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/GraphlayerDialog.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/streamOptionDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/stream/mGraphicLayerStream.h"

namespace {

// The type-11 sample opened alone on the flat map of the window; its layer, or null.
mGraphicLayerStream* open_wind_sample(MainWindow& window) {
    show_main_window(&window, 1000, 700);
    window.action("2D Plane")->trigger();
    const bool opened = window.openFile(
        QString::fromStdString(std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041020.000"));
    if (!opened || gl_man.layer_count() != 1) return nullptr;
    return dynamic_cast<mGraphicLayerStream*>(gl_man.graphics_layers[0].layer);
}

TEST(StreamOptions, BarbsBecomeStreamlinesFromTheLayerList) {
    start_app();
    MainWindow window;
    mGraphicLayerStream* layer = open_wind_sample(window);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->param.graphics_type, 1);
    QApplication::processEvents();
    const QImage before = window.canvas()->grabFrameBuffer();
    window.action("Graph Layer Manager")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;

    bool right_dialog = false;
    bool timer_after_barbs = true, timer_after_trajectories = false, timer_after_streamlines = true;
    QImage dialog_picture, after;
    QTimer* timer = when_modal([&](QWidget* modal) {
        right_dialog = qobject_cast<streamOptionDialog*>(modal) != nullptr;
        QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>("buttonBox");
        QComboBox* type = modal->findChild<QComboBox*>("comboBox_graphicsType");
        if (!right_dialog || !box || !type) {
            modal->close();
            return;
        }
        QPushButton* apply = box->button(QDialogButtonBox::Apply);
        apply->click();  // barbs: no particles
        timer_after_barbs = window.particleTimer()->isActive();
        type->setCurrentIndex(3);
        apply->click();
        timer_after_trajectories = window.particleTimer()->isActive();
        type->setCurrentIndex(0);
        apply->click();
        timer_after_streamlines = window.particleTimer()->isActive();
        dialog_picture = modal->grab().toImage();
        after = window.canvas()->grabFrameBuffer();
        box->button(QDialogButtonBox::Ok)->click();
    });
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    delete timer;
    const std::string dir = gltest_output_dir();
    before.save(QString::fromStdString(dir + "/stream_barbs_before.png"));
    after.save(QString::fromStdString(dir + "/stream_streamlines_after.png"));
    dialog_picture.save(QString::fromStdString(dir + "/stream_dialog.png"));
    EXPECT_TRUE(right_dialog);
    EXPECT_FALSE(timer_after_barbs);
    EXPECT_TRUE(timer_after_trajectories);
    EXPECT_FALSE(timer_after_streamlines);
    EXPECT_EQ(layer->param.graphics_type, 0);
    EXPECT_GT(layer->streamlines.line_count, 0);
    EXPECT_GT(changed_pixels(before, after), 2000);
    EXPECT_TRUE(window.findChildren<streamOptionDialog*>().isEmpty());
    gl_man.remove_all_layers();
}

// A wheel step over the canvas's centre: zooms in by one step.
void zoom_in(GLWidget* canvas) {
    const QPoint centre(canvas->width() / 2, canvas->height() / 2);
    QWheelEvent wheel(QPointF(centre), QPointF(canvas->mapToGlobal(centre)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    canvas->grabFrameBuffer();
}

TEST(StreamOptions, ATypedSkipIsKeptAtTheNextZoom) {
    start_app();
    MainWindow window;
    mGraphicLayerStream* layer = open_wind_sample(window);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(mGraphicComponent::apply_dynamic_content);
    window.canvas()->grabFrameBuffer();
    const int thinned = layer->param.skip;
    zoom_in(window.canvas());
    zoom_in(window.canvas());
    ASSERT_NE(layer->param.skip, thinned) << "untyped, the skip follows the zoom";

    const int typed = layer->param.skip + 3;
    QTimer* timer = when_modal([&](QWidget* modal) {
        QLineEdit* skip = modal->findChild<QLineEdit*>("lineEdit_skipGridCount");
        if (skip) skip->setText(QString::number(typed));
        modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    window.action("Graph Layer Manager")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QTreeView* list = window.layerList()->treeView_graphicsLayers;
    double_click(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    delete timer;
    ASSERT_EQ(layer->param.skip, typed);
    zoom_in(window.canvas());
    zoom_in(window.canvas());
    EXPECT_EQ(layer->param.skip, typed);
    gl_man.remove_all_layers();
}

}  // namespace

namespace {

// Pixels the wind layer's particles add to the frame: the frame with the layer shown against
// the frame with it hidden.
int particle_pixels(MainWindow& window, const std::string& name) {
    QTest::qWait(1000);  // the particle timer moves them on
    const QImage shown = export_picture(&window, own_file_name(name));
    gl_man.hide_layer(0);
    const QImage hidden = export_picture(&window, own_file_name("hidden_" + name));
    gl_man.show_layer(0);
    return changed_pixels(shown, hidden);
}

// Particles in the box are drawn again after View > Default View, which shows the whole box
// with the window past its map's edges, as they were before it.
TEST(StreamOptions, BoxParticlesOutliveTheDefaultView) {
    start_app();
    MainWindow window;
    mGraphicLayerStream* layer = open_wind_sample(window);
    ASSERT_NE(layer, nullptr);
    layer->param.graphics_type = 3;
    layer->param.show_colorbar = false;  // only the particles change the frame
    window.toggleParticleAnimationTimer();
    switch_view(&window, "3D Cube");
    const int before = particle_pixels(window, "particles_box.png");
    EXPECT_GT(before, 400);
    window.action("Default View")->trigger();
    QTest::qWait(3500);  // the return to the home view
    const int after = particle_pixels(window, "particles_box_default_view.png");
    EXPECT_GT(after, before / 3);
    ASSERT_NE(layer->particles, nullptr);
    EXPECT_GT(layer->particles->count, 20u);
    switch_view(&window, "2D Plane");
    gl_man.remove_all_layers();
}

}  // namespace
