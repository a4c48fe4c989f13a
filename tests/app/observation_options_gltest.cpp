// The surface and upper-air option dialogs in the running program: the real type-1 and type-2
// samples opened, their dialogs reached by a double click in the layer list, temperature and
// isotachs contoured from them.
#include "support/gltest_context.h"
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/layerListWindow.h"
#include "dialogs/dialogSeams.h"
#include "dialogs/dialogText.h"
#include "dialogs/layers2d/surfaceOptionDialog.h"
#include "dialogs/layers2d/upperairOptionDialog.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/contour/mGraphicLayerContour.h"

namespace {

int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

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

void pan(QWidget* canvas, QPoint from, QPoint to) {
    auto send = [canvas](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

int changed_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) ++n;
    return n;
}

// Opens the sample, contours the element of the given combo row through the layer's dialog
// (found by the layer list's double click) and returns the kinds the layer then holds.
struct tagContourRun {
    bool right_dialog = false;
    QStringList messages;
    QImage before, after;
    std::vector<int> kinds;
    unsigned int shown_before = 0;
};

template <class Dialog>
tagContourRun contour_through_dialog(const char* sample, int element_row, const char* picture, QPoint pan_to) {
    tagContourRun run;
    start_app();
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    window.action("2D Plane")->trigger();
    EXPECT_TRUE(window.openFile(QString::fromStdString(std::string(TALVIX_FIXTURE_DIR) + sample)));
    if (gl_man.layer_count() != 1) return run;
    mGraphicLayerContour* layer = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    if (!layer) return run;
    run.shown_before = unsigned(layer->contours.size());
    pan(window.canvas(), QPoint(850, 250), pan_to);  // China to the middle
    QApplication::processEvents();
    run.before = window.canvas()->grabFrameBuffer();
    window.action("Graph Layer Manager")->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.layerList()));
    QListWidget* list = window.layerList()->list();
    dialog_seams().message = [&](const QString& text) { run.messages << text; };
    QTimer* timer = when_modal([&](QWidget* modal) {
        run.right_dialog = qobject_cast<Dialog*>(modal) != nullptr;
        QDialogButtonBox* box = modal->findChild<QDialogButtonBox*>("buttonBox");
        if (!run.right_dialog || !box) {
            modal->close();
            return;
        }
        modal->findChild<QTabWidget*>("tabWidget_optionCategary")->setCurrentIndex(2);
        modal->findChild<QComboBox*>("comboBox_oaElement")->setCurrentIndex(element_row);
        QCheckBox* contours = modal->findChild<QCheckBox*>("checkBox_showContour");
        if (!contours->isChecked()) contours->click();
        box->button(QDialogButtonBox::Apply)->click();
        modal->grab().save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_dialog.png"));
        run.after = window.canvas()->grabFrameBuffer();
        box->button(QDialogButtonBox::Ok)->click();
    });
    double_click(list->viewport(), list->visualItemRect(list->item(0)).center());
    delete timer;
    reset_dialog_seams();
    run.before.save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_before.png"));
    run.after.save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_after.png"));
    for (const mContourData& e : layer->contours) run.kinds.push_back(e.contour_kind);
    EXPECT_TRUE(window.findChildren<Dialog*>().isEmpty());
    gl_man.remove_all_layers();
    return run;
}

TEST(ObservationOptions, SurfaceTemperatureContouredFromTheLayerList) {
    tagContourRun run =
        contour_through_dialog<surfaceOptionDialog>("/micaps/type1/15031214.000", 1, "surface_temperature",
                                                    QPoint(350, 400));
    EXPECT_TRUE(run.right_dialog);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join("; ").toStdString();
    EXPECT_NE(std::find(run.kinds.begin(), run.kinds.end(), 2), run.kinds.end());
    EXPECT_GT(changed_pixels(run.before, run.after), 2000);
}

TEST(ObservationOptions, UpperAirIsotachsContouredFromTheLayerList) {
    tagContourRun run =
        contour_through_dialog<upperairOptionDialog>("/micaps/type2/19082108.000", 3, "upperair_isotachs",
                                                     QPoint(800, 300));
    EXPECT_TRUE(run.right_dialog);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join("; ").toStdString();
    EXPECT_NE(std::find(run.kinds.begin(), run.kinds.end(), 8), run.kinds.end());
    EXPECT_GT(changed_pixels(run.before, run.after), 2000);
}

}  // namespace
