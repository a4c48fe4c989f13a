#ifndef TESTS_SUPPORT_WINDOW_TEST_KIT_H
#define TESTS_SUPPORT_WINDOW_TEST_KIT_H

// Helpers of the tests that drive the running program's main window: the
// application, modal dialogs, synthetic mouse events, the map projection and
// the pictures compared.
#include <QImage>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/mgui2/mguiNavigateView.h"

class GLWidget;
class MainWindow;
class QTimer;
class QWidget;

// The process's one QApplication, made on the first call, with the C numeric
// locale the program itself sets.
void start_app();

// Runs `act` on the first modal dialog that comes up while the returned timer
// runs (it looks every `period_ms`). The caller deletes the timer.
QTimer* when_modal(const std::function<void(QWidget*)>& act, int period_ms = 50);

// A left double click as the window system delivers it: press, release,
// double click, release.
void double_click(QWidget* target, const QPoint& at);

// A left-button drag: the press, `steps` moves and the release.
void left_drag(QWidget* target, QPoint from, QPoint to, int steps = 4);

// Pixels whose colour (alpha left out) differs; -1 when the sizes differ.
int changed_pixels(const QImage& a, const QImage& b);
// The same inside a rectangle that lies within both images.
int changed_pixels(const QImage& a, const QImage& b, const QRect& area);
// The share of the pixels that changed; 0 when the sizes differ or image is null.
double changed_share(const QImage& image, const QImage& base);

// Resizes and shows the window and lets it lay itself out.
void show_main_window(MainWindow* window, int width, int height);
// A new main window shown at that size, its first frame drawn.
MainWindow* open_main_window(int width, int height);
// Triggers a view command ("2D Plane", "3D Cube", "3D Sphere") and lets it act.
void switch_view(MainWindow* window, const char* name);
// The box in its home view, reached at once.
void box_home_view(MainWindow* window);
// The window pixel of a map point on the box's floor, in the view drawn last.
QPoint box_floor_pixel(float lon, float lat);
// Turns the globe so that (lon, lat) faces the viewer, the translation cleared.
void face_globe_on(float lon, float lat);

// Sets the map projection (type 1: Lambert) about a centre at a scale ruler
// and fits the canvas and the base map to it.
void set_projection(GLWidget* canvas, int type, float lon, float lat, int ruler);
// What use_projection does with a home view still animating, which would hold
// the next pictures back.
enum class HomeView { left, stopped };
// The flat map in that projection with its layers projected again and a frame drawn.
void use_projection(MainWindow* window, int type, float lon, float lat, int ruler,
                    HomeView home = HomeView::left);

// Draws a frame, exports the window's picture as `name` into the test output
// folder and reads it back.
QImage export_picture(MainWindow* window, const std::string& name);
// `name` prefixed by the running test's name: test processes run at once and
// each writes files of its own.
std::string own_file_name(const std::string& name);
// Writes the bytes into a file of the running test's own in the test temporary folder; its path.
std::string write_own_file(const std::string& name, const std::vector<unsigned char>& bytes);

// Opens the file alone on the flat map and exports the picture as `picture`;
// the pixels it changed against the map before.
int open_alone(MainWindow* window, const std::string& path, const char* picture);

// The navigation views of the flat map and of the box and globe, with their transforms.
struct KeptViews {
    static KeptViews now();
    // The transforms put back; the window objects the views point to stay those of the window
    // open now.
    void put_back() const;
    mguiNavigateView flat;
    mguiNavigateView3D turned;
};

// A suite of tests sharing one main window.
class MainWindowSuite : public testing::Test {
  protected:
    // For a suite's SetUpTestSuite: the application, and the window at that size with its
    // first frame drawn.
    static void open_window(int width, int height);
    // For a suite's TearDownTestSuite.
    static void close_window();
    // For a test's SetUp: the view (2D, box or globe) and its transform the window opened with,
    // whatever the test before left.
    static void put_back_opening_view();
    static MainWindow* window;
    static int opening_dimension;
    static KeptViews opening_views;
};

#endif
