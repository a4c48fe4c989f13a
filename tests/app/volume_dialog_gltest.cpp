// The volume-rendering options dialog in the running program, on Debian's GrADS sample: the
// model browser makes T a volume sub-layer in the box view, a double click on that sub-layer
// in the layer list opens the dialog, and another colour scheme applied changes the canvas.
#include "support/gltest_context.h"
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
#include "app/layerListWindow.h"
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

int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

const char kGrads[] = "/usr/share/doc/grads/examples/model.ctl";

void start_app() {
    if (QApplication::instance()) return;
    qputenv("LC_NUMERIC", "C");
    new QApplication(g_argc, g_argv);
    set_numeric_locale_c();
}

QTimer* when_modal(const std::function<void(QWidget*)>& act) {
    QTimer* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        act(modal);
    });
    timer->start(50);
    return timer;
}

void double_click(QWidget* target, const QPoint& at) {
    const QPoint global = target->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

double changed_share(const QImage& image, const QImage& base) {
    if (image.size() != base.size() || image.isNull()) return 0;
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (base.pixel(x, y) & 0xffffff)) ++n;
    return double(n) / (image.width() * image.height());
}

// The tree item whose text starts with the word.
QModelIndex find_item(QAbstractItemModel* m, const QModelIndex& parent, const QString& word) {
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (parent.isValid() && i.data().toString().startsWith(word + " ")) return i;
        const QModelIndex below = find_item(m, i, word);
        if (below.isValid()) return below;
    }
    return QModelIndex();
}

TEST(VolumeDialogWindow, BrowserMakesATemperatureVolumeAndItsDialogRecoloursIt) {
    if (FILE* f = std::fopen(kGrads, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "grads is not installed";
    }
    start_app();
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    window.action("2D Plane")->trigger();
    proj_param.ProjectionType = 1;
    proj_param.ProjectionCenterLon = 105;
    proj_param.ProjectionCenterLat = 35;
    proj_param.ScaleRuler = 40;
    GLWidget* canvas = window.canvas();
    canvas->makeCurrent();
    get_proj_handle(0.25);
    canvas->FindGLZoomScaleOffset(canvas->width(), canvas->height());
    if (map_graph) map_graph->OnProjChange();
    window.action("3D Cube")->trigger();
    QApplication::processEvents();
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QListWidget* list = window.layerList()->list();
    QTimer* timer = when_modal([&](QWidget* modal) {
        universalModelDialog* browser = qobject_cast<universalModelDialog*>(modal);
        if (!browser) {
            modal->close();
            return;
        }
        QTreeView* tree = browser->findChild<QTreeView*>("treeView_gridFields");
        const QModelIndex t = find_item(tree->model(), QModelIndex(), "T");
        if (t.isValid()) {
            tree->setCurrentIndex(t);
            emit tree->clicked(t);
            QListWidget* times = browser->findChild<QListWidget*>("listWidget_times");
            if (times && times->count()) {
                times->clearSelection();
                times->item(0)->setSelected(true);
            }
            for (QAction* a : browser->createMenu()->actions())
                if (a->text() == "Volume Rendering") a->trigger();
        }
        browser->close();
    });
    double_click(list->viewport(), list->visualItemRect(list->item(0)).center());
    delete timer;
    ASSERT_EQ(subs->layer_count(), 1);
    ASSERT_EQ(subs->graphics_layers[0].layer_type, 120);
    auto* volume = dynamic_cast<mGraphicLayerVolume*>(subs->graphics_layers[0].layer);
    ASSERT_NE(volume, nullptr);

    window.layerList()->refresh();
    ASSERT_EQ(list->count(), 2);  // the model layer and its volume, indented
    EXPECT_TRUE(list->item(1)->text().startsWith("    ")) << list->item(1)->text().toStdString();
    EXPECT_TRUE(list->item(1)->text().endsWith("[120]"));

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
        canvas->updateGL();
        before = canvas->grabFrameBuffer();
        QComboBox* schemes = dialog->findChild<QComboBox*>("comboBox_colorSchemes");
        schemeBefore = schemes->currentIndex();
        schemes->setCurrentIndex(schemeBefore == 1 ? 2 : 1);
        dialog->grab().save(QString::fromStdString(gltest_output_dir() + "/dvr_dialog_grads_t.png"));
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Apply)->click();
        canvas->updateGL();
        after = canvas->grabFrameBuffer();
        dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    double_click(list->viewport(), list->visualItemRect(list->item(1)).center());
    delete timer;
    ASSERT_TRUE(wasDialog);
    EXPECT_EQ(volume->param.transferFunction.id, schemeBefore == 1 ? 2 : 1);
    before.save(QString::fromStdString(gltest_output_dir() + "/dvr_canvas_before_scheme.png"));
    after.save(QString::fromStdString(gltest_output_dir() + "/dvr_canvas_after_scheme.png"));
    EXPECT_GT(changed_share(after, before), 0.01);
    EXPECT_TRUE(window.findChildren<DvrDialog*>().isEmpty());  // deleted after exec
    gl_man.remove_all_layers();
}

}  // namespace
