// The model dataset browser in the running program, on Debian's GrADS sample (package grads):
// opened from the layer list, browsed, and a 500 hPa height contour made from it.
#include "support/gltest_context.h"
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
#include "app/layerListWindow.h"
#include "app/settingsFile.h"
#include "dialogs/dialogText.h"
#include "dialogs/tools/universalModelDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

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

// Runs `act` on the first modal dialog that comes up while the returned timer runs.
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

// Element items of the tree: children of the branches that carry a common index.
int element_items(QAbstractItemModel* m, const QModelIndex& parent, bool derived_too) {
    int n = 0;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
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
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    window.action("2D Plane")->trigger();
    QApplication::processEvents();
    proj_param.ProjectionType = 1;  // Lambert over China, as a forecaster looks at it
    proj_param.ProjectionCenterLon = 105;
    proj_param.ProjectionCenterLat = 35;
    proj_param.ScaleRuler = 40;
    GLWidget* canvas = window.canvas();
    canvas->makeCurrent();
    get_proj_handle(0.25);
    canvas->FindGLZoomScaleOffset(canvas->width(), canvas->height());
    if (map_graph) map_graph->OnProjChange();
    ASSERT_TRUE(window.openFile(kGrads));
    ASSERT_EQ(gl_man.layer_count(), 1);
    graphicsLayerManager* subs = gl_man.graphics_layers[0].layer->sub_layers();
    ASSERT_NE(subs, nullptr);
    ASSERT_GE(subs->layer_count(), 1);

    window.action("Graph Layer Manager")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QListWidget* list = window.layerList()->list();
    ASSERT_EQ(list->count(), 1 + subs->layer_count());  // the model layer, then its sub-layers

    bool was_browser = false;
    int elements = 0, time_rows = 0;
    QStringList level_rows;
    QString picked, picked_level;
    int made = 0;
    QImage before, after;
    QTimer* timer = when_modal([&](QWidget* modal) {
        universalModelDialog* browser = qobject_cast<universalModelDialog*>(modal);
        was_browser = browser != nullptr;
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
        browser->grab().save(QString::fromStdString(gltest_output_dir() + "/model_browser_grads.png"));

        // The map alone, then the heights made again from the browser.
        subs->remove_all_layers();
        canvas->updateGL();
        before = canvas->grabFrameBuffer();
        for (QAction* a : browser->createMenu()->actions())
            if (a->text() == "Contour") a->trigger();
        made = subs->layer_count();
        canvas->updateGL();
        after = canvas->grabFrameBuffer();
        browser->close();
    });
    double_click(list->viewport(), list->visualItemRect(list->item(0)).center());
    delete timer;

    EXPECT_TRUE(was_browser);
    EXPECT_EQ(elements, 8);  // PS, U, V, Z, T, Q, TS, P
    EXPECT_EQ(picked, "Z Geopotential Heights @ Isobaric");
    EXPECT_EQ(time_rows, 5);
    ASSERT_EQ(level_rows.size(), 7) << level_rows.join("|").toStdString();
    EXPECT_TRUE(level_rows.first().startsWith("100 ")) << level_rows.first().toStdString();
    EXPECT_TRUE(level_rows.last().startsWith("1000 ")) << level_rows.last().toStdString();
    EXPECT_TRUE(picked_level.startsWith("500 ")) << picked_level.toStdString();
    ASSERT_EQ(made, 1);
    EXPECT_EQ(subs->graphics_layers[0].layer_type, 4);
    before.save(QString::fromStdString(gltest_output_dir() + "/model_browser_canvas_before.png"));
    after.save(QString::fromStdString(gltest_output_dir() + "/model_browser_canvas_after.png"));
    EXPECT_GT(changed_share(after, before), 0.01);
    EXPECT_TRUE(window.findChildren<universalModelDialog*>().isEmpty());  // deleted after exec
    gl_man.remove_all_layers();
}

}  // namespace
