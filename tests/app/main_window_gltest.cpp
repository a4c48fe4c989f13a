// The main window under Xvfb: actions, menus, timers, and a real type-4 file drawn on the
// canvas in the three views.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/mgui2/mguiNavigateView.h"
#include "graphics/graphicsLayerManager.h"
#include "app/settingsFile.h"
#include "graphics/layoutManager.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

namespace {

// Fixture for every test in the document. One window is made for the whole suite and shared, so
// the view, the loaded layers and the projection that one test leaves behind are what the next one
// starts from. A test that changes them has to put them back, or later tests must measure against
// a count taken at their own start.
class MainWindowTest : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        // HOME is the test process's own directory: the settings file goes there.
        start_app();
        // The clock starts after start_app(), so the printed time covers building the window,
        // showing it and one drawn frame, but not the start of the application object. It is
        // printed only; no limit is asserted.
        QElapsedTimer clock;
        clock.start();
        window = new MainWindow;
        show_main_window(window, 1000, 700);
        // Grabbing the frame buffer here puts the first drawing inside the measured time, rather
        // than leaving it to whichever test draws first.
        window->canvas()->grabFrameBuffer();
        printf("time from start to the first drawn frame: %lld ms\n", (long long)clock.elapsed());
    }
    static void TearDownTestSuite() {
        // The window has to be closed before the check below, because the settings file is written
        // as the canvas is destroyed.
        close_window();
        // The canvas writes the settings file when it goes.
        const std::string settings = std::string(getenv("HOME")) + "/tvconfig16.ini";
        EXPECT_EQ(access(settings.c_str(), R_OK), 0) << settings;
    }
};

// The chart centred on lon, lat, with the map and the layers projected again.
void centre_chart(MainWindow* window, float lon, float lat) {
    // The context is made current first, so that any GL calls made while the map and the layers
    // are projected again have one to work in.
    window->canvas()->makeCurrent();
    proj_param.ProjectionCenterLon = lon;
    proj_param.ProjectionCenterLat = lat;
    // A fatal assertion returns from this helper only: the map and the layers are then left as
    // they were, and the calling test goes on. The parameters above must be set before this call,
    // since the handle is made from them.
    ASSERT_TRUE(get_proj_handle(0.25));
    // The map is told before the layers; it may be absent, hence the test of the pointer.
    if (gMainWindowLayoutMan.map) gMainWindowLayoutMan.map->OnProjChange();
    gl_man.OnProjChange();
}

// Pixels that are neither the background nor the map's own colours cannot be counted
// independently here; the count of non-background pixels is the check.
int painted_pixels(const QImage& image, QRgb background) {
    // Both colours are masked with 0xffffff, which drops the alpha byte: a pixel 0x00ffffff counts
    // as background when the background is given as 0xffffffff.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (background & 0xffffff)) ++n;
    return n;
}

}  // namespace

TEST_F(MainWindowTest, ActionsMenusAndTimers) {
    ASSERT_TRUE(window->canvas()->isValid());
    ASSERT_TRUE(window->canvas()->initialised());
    // One row for each action: the text it is looked up by, with its ampersand, the expected
    // shortcut, and whether it can be checked.
    struct Case {
        const char* text;
        const char* shortcut;
        bool checkable;
    } cases[] = {
        {"&New", "Ctrl+N", false},
        {"&Open", "Ctrl+O", false},
        {"&Save", "Ctrl+S", false},
        {"&Save As", "Ctrl+A", false},
        {"E&xit", "Ctrl+Q", false},
        {"Undo", "Ctrl+Z", false},
        {"Redo", "Ctrl+Y", false},
        {"Copy", "Ctrl+C", false},
        {"Previous Time Instance", "Alt+Left", false},
        {"Next Time Instance", "Alt+Right", false},
        {"Lower Level", "Alt+Down", false},
        {"Higher Level", "Alt+Up", false},
        {"&Help Contents", "F1", false},
        {"Show Data Menu", "", true},
        {"Auto", "", true},
        {"2D Plane", "", true},
        {"Full Screen", "Ctrl+Meta+F", true},
    };
    for (auto& c : cases) {
        QAction* a = window->action(c.text);
        // Fatal, because the next lines use the pointer.
        ASSERT_NE(a, nullptr) << c.text;
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut)) << c.text;
        EXPECT_EQ(a->isCheckable(), c.checkable) << c.text;
    }
    // These start states hold for a window in which nothing has been done yet, so this test
    // expects to run before others change the undo list or the checked actions.
    EXPECT_FALSE(window->action("Undo")->isEnabled());
    EXPECT_FALSE(window->action("Redo")->isEnabled());
    EXPECT_FALSE(window->action("Show Data Menu")->isChecked());
    EXPECT_TRUE(window->action("Auto")->isChecked());
    EXPECT_EQ(window->action("Animation")->toolTip(), QString("Start animation"));
    QStringList menus;
    // The menu bar holds one action for each menu, so the list compared below fixes both the
    // titles and their order from left to right.
    for (QAction* m : window->menuBar()->actions()) menus << m->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Option", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(window->findChildren<QToolBar*>().size(), 4);
    // Intervals are in milliseconds: 120000 is two minutes for logging, 300000 is five minutes for
    // autosave, and 2000 is two seconds between animation steps. Of the timers tested for
    // activity, only the logging one runs from the start.
    EXPECT_TRUE(window->loggingTimer()->isActive());
    EXPECT_EQ(window->loggingTimer()->interval(), 120000);
    EXPECT_FALSE(window->autosaveTimer()->isActive());
    EXPECT_EQ(window->autosaveTimer()->interval(), 300000);
    EXPECT_FALSE(window->animationTimer()->isActive());
    EXPECT_EQ(window->animationTimer()->interval(), 2000);
    EXPECT_EQ(window->particleTimer()->interval(), 200);
    EXPECT_EQ(window->windowTitle(), QString("Talvora"));
    EXPECT_FALSE(window->action("&Open")->icon().isNull());
    EXPECT_FALSE(window->action("Next Time Instance")->icon().isNull());
    EXPECT_FALSE(window->windowIcon().isNull());
}

TEST_F(MainWindowTest, BaseMapInTheThreeViews) {
    // The background differs by view: opaque white on the plane, opaque black in the box and
    // around the globe. A wrong value here would make nearly the whole picture count as painted.
    struct View {
        const char* action;
        const char* file;
        QRgb background;
    } views[] = {
        {"2D Plane", "canvas_flat.png", 0xffffffff},
        {"3D Cube", "canvas_box.png", 0xff000000},
        {"3D Sphere", "canvas_globe.png", 0xff000000},
    };
    for (auto& v : views) {
        window->action(v.action)->trigger();
        // Pending events, repaints among them, are handled before the export, so the picture
        // belongs to the view just chosen.
        QApplication::processEvents();
        std::string path = gltest_output_dir() + "/" + v.file;
        ASSERT_TRUE(window->exportImage(QString::fromStdString(path))) << v.file;
        // The picture is read back from the disk, so the check covers the writing of the file as
        // well as the drawing.
        QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull());
        // At least about a fiftieth of the picture must be painted: for 800 x 600 pixels that is
        // more than 480000 / 50 = 9600.
        EXPECT_GT(painted_pixels(image, v.background), image.width() * image.height() / 50)
            << v.file;
    }
}

TEST_F(MainWindowTest, TypeFourGridDrawsIsolinesOverTheMap) {
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/17033108.240";
    const char* actions[] = {"2D Plane", "3D Cube", "3D Sphere"};
    const char* names[] = {"grid_flat.png", "grid_box.png", "grid_globe.png"};
    // One picture of each view before the file is opened, in the order of the actions array.
    // Comparing view by view cancels out the base map, so what differs afterwards comes from the
    // new layer.
    std::vector<QImage> before;
    for (const char* a : actions) {
        window->action(a)->trigger();
        QApplication::processEvents();
        before.push_back(window->canvas()->grabFrameBuffer());
    }
    ASSERT_TRUE(window->openFile(QString::fromStdString(sample)));
    // An exact count, so the test relies on no layer being loaded when it begins.
    EXPECT_EQ(gl_man.layer_count(), 1);
    for (int v = 0; v < 3; ++v) {
        window->action(actions[v])->trigger();
        QApplication::processEvents();
        std::string path = gltest_output_dir() + "/" + names[v];
        ASSERT_TRUE(window->exportImage(QString::fromStdString(path)));
        QImage after(QString::fromStdString(path));
        // The sizes must agree before the loop, because it reads both images at the same x and y.
        ASSERT_EQ(after.size(), before[v].size());
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if ((after.pixel(x, y) & 0xffffff) != (before[v].pixel(x, y) & 0xffffff)) ++changed;
        EXPECT_GT(changed, 2000) << names[v];  // the isolines and their labels
    }
    // The capture keeps the expected error message out of the test log; its text is fetched only
    // to end the capture and is not checked. A refused file must leave the earlier layer in place
    // and add none.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window->openFile("/nonexistent/grid.000"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gl_man.layer_count(), 1);
}

namespace {

// Writes the bytes to a file in the test's temporary directory and returns its path. Binary mode
// keeps every byte as given, and with no bytes the file is still created, with length zero. The
// path is returned even if the file could not be opened.
std::string scratch_file(const std::string& name, const std::string& bytes) {
    const std::string path = testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f && !bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    if (f) fclose(f);
    return path;
}

// The whole window as a person sees it: widgets from grab(), the canvas from its frame buffer.
void save_window_picture(MainWindow* window, const std::string& name) {
    // The canvas picture is painted over the grabbed widgets at the canvas's own offset within the
    // window, so that the GL drawing appears in its right place.
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    painter.drawImage(window->canvas()->mapTo(window, QPoint(0, 0)),
                      window->canvas()->grabFrameBuffer());
    // The painter must let go of the pixmap before it is saved.
    painter.end();
    picture.save(QString::fromStdString(gltest_output_dir() + "/" + name));
}

// Sends six moves, at x = 100, 150 and so on to 350, with y fixed at 200. No button is held, so
// they are plain hovering and not a drag. sendEvent delivers each at once; processEvents then
// handles what they queued.
void move_pointer_over_canvas(MainWindow* window) {
    for (int x = 100; x < 400; x += 50) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window->canvas(), &move);
    }
    QApplication::processEvents();
}

}  // namespace

// Every refusal names its own reason in the window, and it stays while the pointer moves
// (the coordinates have a place of their own); a good file says what opened.
TEST_F(MainWindowTest, OpeningTellsTheReasonInTheWindow) {
    window->action("2D Plane")->trigger();
    // The header announces 3 x 3 = 9 values but only four follow, which is what the expected
    // reason refers to.
    const std::string truncated4 =
        "diamond 4 t\n15 2 12 8 0 500\n1 1 0 2 10 12 3 3 4 480 588 0 5880\n1 2 3 4\n";
    std::string binary(256, '\0');
    // 37 is odd, so i * 37 + 11 taken modulo 256 passes through each byte value exactly once: 11,
    // 48, 85 and so on. The file therefore holds zero and control bytes as well as printable ones.
    for (int i = 0; i < 256; ++i) binary[i] = char(i * 37 + 11);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {scratch_file("open_empty.000", ""), "the file is empty"},
        {scratch_file("open_truncated.000", truncated4), "too short for 3 x 3 values"},
        {scratch_file("open_binary.bin", binary), "not a micaps data file"},
        {testing::TempDir(), "a folder, not a data file"},
        {scratch_file("open_type6.000", "diamond 6 a kind with no opener\n1 2 3\n"),
         "not formally supported"},
        {"/nonexistent/grid.000", "no such file"},
    };
    // Layers from earlier tests may still be loaded, so the count is compared with this one and
    // not with zero.
    const int layers = gl_man.layer_count();
    int shot = 0;
    for (auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(window->openFile(QString::fromStdString(c.path))) << c.path;
        // The capture ends before the pointer moves, so the text holds only what opening the file
        // wrote.
        const std::string err = testing::internal::GetCapturedStderr();
        // The pointer moves before the message is read, so a message that the coordinates
        // overwrote would fail the checks below.
        move_pointer_over_canvas(window);
        const QString shown = window->statusMessage();
        EXPECT_TRUE(shown.startsWith("Cannot open ")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.reason)) << shown.toStdString() << " | stderr: " << err;
        EXPECT_FALSE(shown.contains("(): ")) << shown.toStdString();  // no function names
        EXPECT_FALSE(err.empty())
            << c.path;  // the reason still goes to the standard error stream too
        save_window_picture(window, "status_refusal_" + std::to_string(shot++) + ".png");
    }
    EXPECT_EQ(gl_man.layer_count(), layers);
    QLabel* pointer = window->statusBar()->findChild<QLabel*>("pointerPosition");
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(pointer->text().contains("lon = ")) << pointer->text().toStdString();

    const std::string wind = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041020.000";
    ASSERT_TRUE(window->openFile(QString::fromStdString(wind)));
    move_pointer_over_canvas(window);
    const QString shown = window->statusMessage();
    EXPECT_TRUE(shown.startsWith("17041020.000: ")) << shown.toStdString();
    // With no layers at the start the message must end in ", 1 layer"; with one at the start, in
    // ", 2 layers".
    const QString count =
        layers + 1 == 1 ? QString(", 1 layer") : QString(", %1 layers").arg(layers + 1);
    EXPECT_TRUE(shown.endsWith(count)) << shown.toStdString();
    // The compared text is a message with nothing between the file name and the count, so a longer
    // one must also say something about what was opened.
    EXPECT_GT(shown.size(), QString("17041020.000: , 2 layers").size()) << shown.toStdString();
    save_window_picture(window, "status_opened.png");
    // The newest layer has the last index; removing it brings the count back to what it was when
    // the test began.
    gl_man.remove_layer(gl_man.layer_count() - 1, false);
}

// Only the commands the window carries out are enabled; Undo and Redo follow the undo list.
TEST_F(MainWindowTest, UnbuiltCommandsAreGreyed) {
    const QStringList enabled_expected = {"&New",
                                          "&Open",
                                          "&Save",
                                          "&Save As",
                                          "&Save As Image",
                                          "E&xit",
                                          "Default View",
                                          "Graph Layer Manager",
                                          "Browse View",
                                          "Image Export View",
                                          "Thumbnails View",
                                          "Copy",
                                          "2D Plane",
                                          "3D Cube",
                                          "3D Sphere",
                                          "Previous Time Instance",
                                          "Next Time Instance",
                                          "Lower Level",
                                          "Higher Level",
                                          "Animation",
                                          "Auto",
                                          "6 Hours",
                                          "12 Hours",
                                          "24 Hours",
                                          "Full Screen",
                                          "&Help Contents",
                                          "&Talvora Home Page",
                                          "&About Talvora",
                                          "&View Update",
                                          "Synoptic-scale Toolbox",
                                          "Projection and Map",
                                          "Preferences",
                                          "Show Data Menu",
                                          "Zoom to Area",
                                          "Page Layout"};
    QStringList enabled;
    for (QAction* a : window->findChildren<QAction*>()) {
        // Actions that only open a menu, separators and actions without text are not commands, so
        // they are passed over along with the disabled ones.
        if (a->menu() || a->isSeparator() || a->text().isEmpty() || !a->isEnabled()) continue;
        if (a->parent() != window) continue;  // the tool bars' own handles
        enabled << a->text();
    }
    // Both lists are sorted, so the order in which the actions were created does not matter. The
    // lists must still match in full: an extra command, a missing one or a repeated text fails the
    // test.
    enabled.sort();
    QStringList expected = enabled_expected;
    expected.sort();
    EXPECT_EQ(enabled, expected);
    for (const char* greyed : {"Undo", "Redo"})
        EXPECT_FALSE(window->action(greyed)->isEnabled()) << greyed;
}

// The logging timer's slot writes its trace line.
TEST_F(MainWindowTest, LoggingTimerTraces) {
    testing::internal::CaptureStdout();
    // The slot is called directly, so the test need not wait two minutes for the timer. The whole
    // captured output is compared, so any other line printed by the call fails too.
    window->doAppLogging();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MainWindow::doAppLogging() is called.\n");
}

// A type-4 and a type-11 grid in the box (tilted back, zoomed out) and on the globe, for a
// person to look at: barbs in the box, the box's outline, no floor beyond it.
TEST_F(MainWindowTest, GridAndWindInTheBoxAndOnTheGlobe) {
    gl_man.remove_all_layers();
    const std::string grid = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/17033108.240";
    const std::string wind = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type11/17041720.048";
    // The box holds the chart about the place under the window's centre: the globe is
    // turned to the wind grid's China first.
    const micapsproj_param saved = proj_param;
    centre_chart(window, 110, 35);
    window->action("3D Sphere")->trigger();
    face_globe_on(110, 35);
    window->updateWindow();
    window->action("3D Cube")->trigger();
    // Half the tilt in radians, as a quaternion needs: -50 degrees about the x axis gives b = -25
    // degrees, so the x part is about -0.42 and the last part about 0.91.
    const double b = -50 * M_PI / 360;
    // Sets the whole camera, rotation, scale and translation, so that calling it again gives
    // exactly the same view.
    auto tilt = [&] {
        viewer3d.quaternion[0] = float(std::sin(b));
        viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
        viewer3d.quaternion[3] = float(std::cos(b));
        viewer3d.scale = 0.7f;
        viewer3d.translation[0] = viewer3d.translation[1] = viewer3d.translation[2] = 0;
    };
    tilt();
    window->updateWindow();
    window->canvas()->grabFrameBuffer().save(
        QString::fromStdString(gltest_output_dir() + "/views_box_map.png"));
    ASSERT_TRUE(window->openFile(QString::fromStdString(grid)));
    window->updateWindow();
    // The grid alone, kept as the picture that the one with the wind layer is compared with.
    const QImage grid_only = window->canvas()->grabFrameBuffer();
    grid_only.save(QString::fromStdString(gltest_output_dir() + "/views_box_grid.png"));
    ASSERT_TRUE(window->openFile(QString::fromStdString(wind)));
    // The same camera as for grid_only, so that the differing pixels counted below come from the
    // wind layer and not from a moved view.
    tilt();
    window->updateWindow();
    const QImage both = window->canvas()->grabFrameBuffer();
    both.save(QString::fromStdString(gltest_output_dir() + "/views_box.png"));
    int changed = 0;
    for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x)
            if ((both.pixel(x, y) & 0xffffff) != (grid_only.pixel(x, y) & 0xffffff)) ++changed;
    EXPECT_GT(changed, 100);  // the barbs, thinned to the view
    // Closer, over the wind grid: more barbs, the grid's northern and eastern edge among them.
    float bx = 0, by = 0;
    // Finds where longitude 107.5, latitude 30 falls on the chart; zero means success. The
    // translation below uses the result.
    ASSERT_EQ(project_world2image(hMP3d, bx, by, 1, 107.5f, 30), 0);
    const float zoom = 1.5f;
    viewer3d.scale = zoom;
    // The offsets are multiplied by the zoom because the chart is scaled as well: a point at bx =
    // 0.2 lies at 0.3 with a zoom of 1.5, so the shift is -0.3. The y shift has the opposite sign
    // to the x shift.
    viewer3d.translation[0] = -bx * zoom;
    viewer3d.translation[1] = by * zoom;
    window->updateWindow();
    window->canvas()->grabFrameBuffer().save(
        QString::fromStdString(gltest_output_dir() + "/views_box_wind.png"));
    viewer3d.translation[0] = viewer3d.translation[1] = 0;
    window->action("3D Sphere")->trigger();
    // The quaternion 0, 0, 0, 1 is no rotation; with scale 1 and no translation it undoes the
    // box's tilt and zoom before the globe is drawn.
    viewer3d.quaternion[0] = viewer3d.quaternion[1] = viewer3d.quaternion[2] = 0;
    viewer3d.quaternion[3] = 1;
    viewer3d.scale = 1;
    window->updateWindow();
    window->canvas()->grabFrameBuffer().save(
        QString::fromStdString(gltest_output_dir() + "/views_globe.png"));
    window->action("2D Plane")->trigger();
    window->canvas()->grabFrameBuffer().save(
        QString::fromStdString(gltest_output_dir() + "/views_flat.png"));
    // The layers go first, so only the base map is left to be projected again.
    gl_man.remove_all_layers();
    proj_param = saved;
    // Assigning the saved parameters does not by itself project anything again; this call makes
    // the handle anew from them and passes the change on to the map, so later tests find the chart
    // where it was.
    centre_chart(window, saved.ProjectionCenterLon, saved.ProjectionCenterLat);
}
