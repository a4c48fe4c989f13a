// The main window under Xvfb: actions, menus, timers, and a real type-4 file drawn on the
// canvas in the three views.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "graphics/graphicsLayerManager.h"

namespace {

int g_argc = 1;
char g_arg0[] = "talvix_test";
char* g_argv[] = {g_arg0, nullptr};

class MainWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // HOME is the test process's own directory: the settings file goes there.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
        QElapsedTimer clock;
        clock.start();
        window = new MainWindow;
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
        window->canvas()->grabFrameBuffer();
        printf("time from start to the first drawn frame: %lld ms\n", (long long)clock.elapsed());
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        // The canvas writes the settings file when it goes.
        const std::string settings = std::string(getenv("HOME")) + "/tvconfig16.ini";
        EXPECT_EQ(access(settings.c_str(), R_OK), 0) << settings;
    }
    static MainWindow* window;
};

MainWindow* MainWindowTest::window = nullptr;

// The run held to GL 3.2 goes at the same time as the plain one: each writes
// and reads back pictures of its own.
std::string output_dir() {
    std::string dir = std::string(TALVIX_SOURCE_DIR) + "/build/test-output";
    if (std::getenv("MESA_GL_VERSION_OVERRIDE")) dir += "/gl32";
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

// Pixels that are neither the background nor the map's own colours cannot be counted
// independently here; the count of non-background pixels is the check.
int painted_pixels(const QImage& image, QRgb background) {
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
    struct Case { const char* text; const char* shortcut; bool checkable; } cases[] = {
        {"&New", "Ctrl+N", false},   {"&Open", "Ctrl+O", false},       {"&Save", "Ctrl+S", false},
        {"&Save As", "Ctrl+A", false}, {"E&xit", "Ctrl+Q", false},      {"Undo", "Ctrl+Z", false},
        {"Redo", "Ctrl+Y", false},   {"Copy", "Ctrl+C", false},        {"Previous Time Instance", "Alt+Left", false},
        {"Next Time Instance", "Alt+Right", false}, {"Lower Level", "Alt+Down", false},
        {"Higher Level", "Alt+Up", false}, {"&Help Contents", "F1", false}, {"Show Data Menu", "", true},
        {"Auto", "", true},          {"2D Plane", "", true},           {"Full Screen", "Ctrl+Meta+F", true},
    };
    for (auto& c : cases) {
        QAction* a = window->action(c.text);
        ASSERT_NE(a, nullptr) << c.text;
        EXPECT_EQ(a->shortcut(), QKeySequence(c.shortcut)) << c.text;
        EXPECT_EQ(a->isCheckable(), c.checkable) << c.text;
    }
    EXPECT_FALSE(window->action("Undo")->isEnabled());
    EXPECT_FALSE(window->action("Redo")->isEnabled());
    EXPECT_FALSE(window->action("Show Data Menu")->isChecked());
    EXPECT_TRUE(window->action("Auto")->isChecked());
    EXPECT_EQ(window->action("Animation")->toolTip(), QString("Start animation"));
    QStringList menus;
    for (QAction* m : window->menuBar()->actions()) menus << m->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Option", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(window->findChildren<QToolBar*>().size(), 4);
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
    struct View { const char* action; const char* file; QRgb background; } views[] = {
        {"2D Plane", "canvas_flat.png", 0xffffffff},
        {"3D Cube", "canvas_box.png", 0xff000000},
        {"3D Sphere", "canvas_globe.png", 0xff000000},
    };
    for (auto& v : views) {
        window->action(v.action)->trigger();
        QApplication::processEvents();
        std::string path = output_dir() + "/" + v.file;
        ASSERT_TRUE(window->exportImage(QString::fromStdString(path))) << v.file;
        QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(painted_pixels(image, v.background), image.width() * image.height() / 50) << v.file;
    }
}

TEST_F(MainWindowTest, TypeFourGridDrawsIsolinesOverTheMap) {
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/17033108.240";
    const char* actions[] = {"2D Plane", "3D Cube", "3D Sphere"};
    const char* names[] = {"grid_flat.png", "grid_box.png", "grid_globe.png"};
    std::vector<QImage> before;
    for (const char* a : actions) {
        window->action(a)->trigger();
        QApplication::processEvents();
        before.push_back(window->canvas()->grabFrameBuffer());
    }
    ASSERT_TRUE(window->openFile(QString::fromStdString(sample)));
    EXPECT_EQ(gl_man.layer_count(), 1);
    for (int v = 0; v < 3; ++v) {
        window->action(actions[v])->trigger();
        QApplication::processEvents();
        std::string path = output_dir() + "/" + names[v];
        ASSERT_TRUE(window->exportImage(QString::fromStdString(path)));
        QImage after(QString::fromStdString(path));
        ASSERT_EQ(after.size(), before[v].size());
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if ((after.pixel(x, y) & 0xffffff) != (before[v].pixel(x, y) & 0xffffff)) ++changed;
        EXPECT_GT(changed, 2000) << names[v];  // the isolines and their labels
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window->openFile("/nonexistent/grid.000"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gl_man.layer_count(), 1);
}
