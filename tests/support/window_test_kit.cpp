/*
 * Drives a real main window from tests and keeps suites from disturbing each other. A listener
 * registered at load time snapshots the program's globals and its settings and hosts files before
 * a suite starts and writes them back after it ends; within a suite, put_back_opening_view
 * restores just the view for a test. Many helpers change the process-wide view, projection and
 * layer objects as well as the window passed in, so their effects last beyond the call. start_app
 * must come before a window is made.
 */
#include "support/window_test_kit.h"

#include "support/gltest_context.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/hostsFile.h"
#include "app/mgui2/mguiNavigateView.h"
#include "app/mgui2/trackball.h"
#include "app/settingsFile.h"
#include "dialogs/dialogText.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "graphics/layoutManager.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

namespace {

// QApplication keeps references to argc and argv and may edit them, so they are writable and live
// as long as the process.
int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

// A file the program keeps in HOME, as it was: its bytes, or absent.
struct KeptFile {
    std::string path;
    // Tells an absent file from an empty one, which both leave bytes empty: put_back removes the
    // first and writes the second back with no bytes.
    bool present = false;
    std::string bytes;

    static KeptFile of(const std::string& path) {
        KeptFile f;
        f.path = path;
        std::ifstream in(path, std::ios::binary);
        f.present = bool(in);
        if (f.present)
            f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return f;
    }
    void put_back() const {
        if (path.empty()) return;
        if (!present) {
            std::remove(path.c_str());
            return;
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

// What a window leaves behind in the process: the settings the program holds in globals
// and its settings and hosts files in HOME, which the next window it makes reads.
struct ProcessState {
    tagAppPreferences preferences;
    int view_dimension, isoline_preview;
    int surface_show, upperair_show, station_show;
    isoline_analysis_param surface_ia, upperair_ia, station_ia;
    obj_analysis_param surface_oa, upperair_oa, station_oa;
    micapsproj_param projection;
    tagSettingsMapBlock map_block;
    int layout_view, legend_style;
    bool layer_titles, map_grid, relayout;
    bool update_content;  // false while a view animates or a mouse drag turns the 3D view
    KeptViews views;
    unsigned int contour_colours_in_use;  // an entry given its own colour keeps its automatic one
    int next_contour_colour;
    std::vector<KeptFile> files;

    static ProcessState now() {
        const layoutManager& layout = gMainWindowLayoutMan;
        // The initialisers follow the order in which the fields are declared. Neighbours of one
        // type, such as the three show flags, would swap without a compile error, so a new field
        // needs its matching place here as well as a line in put_back.
        ProcessState s{gAppPreferences,
                       gViewDimension,
                       gDrawIsolinePreview,
                       _surface_show_flag,
                       _upperair_show_flag,
                       _station_show_flag,
                       _surface_ia_param,
                       _upperair_ia_param,
                       _station_ia_param,
                       _surface_oa_param,
                       _upperair_oa_param,
                       _station_oa_param,
                       proj_param,
                       gSettingsMapBlock,
                       layout.LayoutView,
                       layout.LegendStyle,
                       layout.UseGraphLayerTitle,
                       layout.UseMapGrid,
                       layout.RelayoutOnResize,
                       mGraphicComponent::update_content,
                       KeptViews::now(),
                       mGraphicLayerContour::_contour_color_in_use,
                       mGraphicLayerContour::_contour_color_index,
                       {}};
        for (const std::string& path : {std::string(settings_file_path()), hosts_file_path()})
            s.files.push_back(KeptFile::of(path));
        return s;
    }
    void put_back() const {
        gAppPreferences = preferences;
        gViewDimension = view_dimension;
        gDrawIsolinePreview = isoline_preview;
        _surface_show_flag = surface_show;
        _upperair_show_flag = upperair_show;
        _station_show_flag = station_show;
        _surface_ia_param = surface_ia;
        _upperair_ia_param = upperair_ia;
        _station_ia_param = station_ia;
        _surface_oa_param = surface_oa;
        _upperair_oa_param = upperair_oa;
        _station_oa_param = station_oa;
        proj_param = projection;
        gSettingsMapBlock = map_block;
        layoutManager& layout = gMainWindowLayoutMan;
        layout.LayoutView = layout_view;
        layout.LegendStyle = legend_style;
        layout.UseGraphLayerTitle = layer_titles;
        layout.UseMapGrid = map_grid;
        layout.RelayoutOnResize = relayout;
        mGraphicComponent::update_content = update_content;
        views.put_back();
        mGraphicLayerContour::_contour_color_in_use = contour_colours_in_use;
        mGraphicLayerContour::_contour_color_index = next_contour_colour;
        for (const KeptFile& f : files) f.put_back();
    }
};

// Each suite of window tests leaves the process as it found it, so that a suite passes the
// same after any other in one process as it does alone.
class ProcessStateKeeper : public testing::EmptyTestEventListener {
    // This runs before the suite's SetUpTestSuite, so the snapshot predates a window opened there.
    void OnTestSuiteStart(const testing::TestSuite&) override { saved_ = ProcessState::now(); }
    // This runs after TearDownTestSuite, so anything a window closed there writes to the two files
    // is undone too.
    void OnTestSuiteEnd(const testing::TestSuite&) override { saved_.put_back(); }
    ProcessState saved_;
};

// The initialiser runs before main, which registers the keeper without a call from a test program.
// The listener list takes ownership of the object and deletes it.
const bool keeper_listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateKeeper);
    return true;
}();

}  // namespace

KeptViews KeptViews::now() { return KeptViews{viewer, viewer3d}; }

void KeptViews::put_back() const {
    // The snapshot may hold pointers into a window deleted since, and the assignment below would
    // bring them back. The current ones are therefore set aside first and restored after it.
    mguiAdaptor* adaptor = viewer.adaptor;
    mguiHostClient* client = viewer.client;
    viewer = flat;
    viewer.set_adaptor(adaptor);
    viewer.set_client(client);
    adaptor = viewer3d.adaptor;
    client = viewer3d.client;
    mGraphicComponent* map = viewer3d.hit_test_object;
    viewer3d = turned;
    viewer3d.set_adaptor(adaptor);
    viewer3d.set_client(client);
    viewer3d.set_hit_test_object(map);
}

void start_app() {
    if (QApplication::instance()) return;
    // The constructor sets the locale from the environment, where LC_ALL outranks LC_NUMERIC, so
    // this variable alone cannot ensure a decimal point and the locale is set again afterwards.
    qputenv("LC_NUMERIC", "C");
    new QApplication(g_argc, g_argv);
    set_numeric_locale_c();  // QApplication took the user's locale
}

QTimer* when_modal(const std::function<void(QWidget*)>& act, int period_ms) {
    QTimer* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        // Stopped before act, because act may run an event loop of its own, in which the timer
        // would fire again and call act a second time on the same dialog.
        timer->stop();
        act(modal);
    });
    timer->start(period_ms);
    return timer;
}

void double_click(QWidget* target, const QPoint& at) {
    const QPoint global = target->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // In Qt buttons() gives the state after the event, so a release no longer counts the left
        // button, though button() still names it as the cause.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

void left_drag(QWidget* target, QPoint from, QPoint to, int steps) {
    auto send = [target](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, target->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Multiplying before dividing keeps rounding from building up and lands the last move on the
    // end point: from 0 to 10 in 4 steps gives 3, 5, 8 and 10.
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

int changed_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    return changed_pixels(a, b, a.rect());
}

int changed_pixels(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) ++n;
    return n;
}

double changed_share(const QImage& image, const QImage& base) {
    // Two null images have equal sizes, so the null check is what stops a division of 0 by 0.
    if (image.size() != base.size() || image.isNull()) return 0;
    return changed_pixels(image, base) / (double(image.width()) * image.height());
}

void show_main_window(MainWindow* window, int width, int height) {
    window->resize(width, height);
    window->show();
    QApplication::processEvents();
}

MainWindow* open_main_window(int width, int height) {
    MainWindow* window = new MainWindow;
    show_main_window(window, width, height);
    window->canvas()->grabFrameBuffer();
    return window;
}

void switch_view(MainWindow* window, const char* name) {
    window->action(name)->trigger();
    QApplication::processEvents();
}

void box_home_view(MainWindow* window) {
    switch_view(window, "3D Cube");
    GLWidget* canvas = window->canvas();
    canvas->stopViewAnimation();
    canvas->makeCurrent();
    // With the animation stopped, the home pose for this canvas size is written straight into
    // viewer3d.
    canvas->FindGLRotationScaleTranslation(canvas->width(), canvas->height(), viewer3d.quaternion,
                                           &viewer3d.scale, viewer3d.translation);
}

QPoint box_floor_pixel(float lon, float lat) {
    float x = 0, y = 0;
    project_world2image(hMP3d, x, y, 1, lon, lat);
    int dx = 0, dy = 0;
    mGraphicComponent::convertCoordImage2Dev(x, y, 0, &dx, &dy);
    return QPoint(dx, dy);
}

void face_globe_on(float lon, float lat) {
    float x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0}, qx[4], qy[4];
    // Longitude turns about the y axis and latitude, negated, about the x axis: (120, 30) gives
    // 120 degrees about y and -30 about x, both passed in radians.
    axis_to_quat(x_axis, float(-lat * M_PI / 180), qx);
    axis_to_quat(y_axis, float(lon * M_PI / 180), qy);
    add_quats(qx, qy, viewer3d.quaternion);
    viewer3d.translation[0] = viewer3d.translation[1] = viewer3d.translation[2] = 0;
}

void set_projection(GLWidget* canvas, int type, float lon, float lat, int ruler) {
    // The global parameters are filled in before the handle is fetched and the canvas fitted; the
    // base map, when there is one, is told last.
    proj_param.ProjectionType = type;
    proj_param.ProjectionCenterLon = lon;
    proj_param.ProjectionCenterLat = lat;
    proj_param.ScaleRuler = ruler;
    canvas->makeCurrent();
    get_proj_handle(0.25);
    canvas->FindGLZoomScaleOffset(canvas->width(), canvas->height());
    if (map_graph) map_graph->OnProjChange();
}

void use_projection(MainWindow* window, int type, float lon, float lat, int ruler, HomeView home) {
    switch_view(window, "2D Plane");
    GLWidget* canvas = window->canvas();
    if (home == HomeView::stopped) canvas->stopViewAnimation();
    set_projection(canvas, type, lon, lat, ruler);
    // set_projection tells only the base map; the data layers are told here, before the frame is
    // drawn.
    gl_man.OnProjChange();
    canvas->updateGL();
    QApplication::processEvents();
}

QImage export_picture(MainWindow* window, const std::string& name) {
    window->canvas()->updateGL();
    QApplication::processEvents();
    const std::string path = gltest_output_dir() + "/" + name;
    // A failed export marks the test failed but lets it go on, and the returned image is null if
    // the path cannot be read.
    EXPECT_TRUE(window->exportImage(QString::fromStdString(path))) << name;
    return QImage(QString::fromStdString(path));
}

std::string own_file_name(const std::string& name) {
    // current_test_info() is null outside a running test, so this cannot be called from
    // SetUpTestSuite. In a test named Opens, a.dat becomes Opens_a.dat.
    return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name;
}

std::string write_own_file(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = testing::TempDir() + own_file_name(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

int open_alone(MainWindow* window, const std::string& path, const char* picture) {
    // With the layers cleared first, a count of 1 after opening shows that the file made exactly
    // one layer, and the frame grabbed before it has no data layers.
    gl_man.remove_all_layers();
    switch_view(window, "2D Plane");
    QImage before = window->canvas()->grabFrameBuffer();
    bool opened = window->openFile(QString::fromStdString(path));
    EXPECT_TRUE(opened) << path;
    // A result of 0 means a failed open as well as no change; -1 comes back when the exported
    // picture and the earlier frame differ in size.
    if (!opened) return 0;
    EXPECT_EQ(gl_man.layer_count(), 1);
    QApplication::processEvents();
    std::string out = gltest_output_dir() + "/" + picture;
    EXPECT_TRUE(window->exportImage(QString::fromStdString(out)));
    return changed_pixels(QImage(QString::fromStdString(out)), before);
}

MainWindow* MainWindowSuite::window = nullptr;
int MainWindowSuite::opening_dimension = 0;
KeptViews MainWindowSuite::opening_views;

void MainWindowSuite::open_window(int width, int height) {
    start_app();
    window = open_main_window(width, height);
    opening_dimension = gViewDimension;
    opening_views = KeptViews::now();
}

void MainWindowSuite::put_back_opening_view() {
    // Indexed by gViewDimension: 0 flat, 1 box, 2 globe.
    static const char* const views[] = {"2D Plane", "3D Cube", "3D Sphere"};
    if (gViewDimension != opening_dimension) switch_view(window, views[opening_dimension]);
    // Last, so that it overrides whatever transform the view command has set.
    opening_views.put_back();
}

void MainWindowSuite::close_window() {
    delete window;
    window = nullptr;
}
