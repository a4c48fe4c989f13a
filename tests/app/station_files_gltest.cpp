// The running program opens the station samples through File > Open's path
// and draws them over the map: surface, upper-air, station values and SYNOP.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "graphics/graphicsLayerManager.h"

namespace {

class StationFilesInTheWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1100, 800); }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
};

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

TEST_F(StationFilesInTheWindow, SamplesOpenAsLayersOverTheMap) {
    const std::string samples = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/";
    EXPECT_GT(open_alone(window, fixture("type1/15031214.000"), "window_surface_type1.png"), 3000);
    EXPECT_GT(open_alone(window, fixture("type2/19082108.000"), "window_upperair_type2.png"), 3000);
    // The same layer in the box and on the globe.
    const char* views[] = {"3D Cube", "3D Sphere"};
    const char* pictures[] = {"window_upperair_type2_box.png", "window_upperair_type2_globe.png"};
    for (int v = 0; v < 2; ++v) {
        switch_view(window, views[v]);
        const std::string out = gltest_output_dir() + "/" + pictures[v];
        EXPECT_TRUE(window->exportImage(QString::fromStdString(out)));
        EXPECT_FALSE(QImage(QString::fromStdString(out)).isNull());
    }
    // The home view of the test's locale shows little of China: few of these values.
    EXPECT_GT(open_alone(window, fixture("type3/17011418.000"), "window_station_type3.png"), 100);
    EXPECT_GT(open_alone(window, samples + "24011508.t2m", "window_station_t2m.png"), 100);
    // Two land reports of London and Paris, placed by the shipped station list.
    const std::string synop = testing::TempDir() + "09010512.syn";
    std::ofstream(synop) << "001\nSMCI01 BABJ 051200\nAAXX 05121\n"
                            "03772 32965 72405 10123 21045 40123 52015 60012 71022 83830=\n"
                            "07150 32970 80810 10051 21010 40200 52010=\n\n";
    EXPECT_GT(open_alone(window, synop, "window_surface_synop.png"), 50);
    gl_man.remove_all_layers();
}

}  // namespace
