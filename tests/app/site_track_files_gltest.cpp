// The running program opens city forecasts, station lists, typhoon and cyclone tracks,
// soundings and wind profilers through File > Open's path and draws them over the map.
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
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

namespace {

// Opens small and real data files one after another in a single running window and requires the
// number open_alone returns for each to exceed a floor chosen for that file. The window, the
// global layer manager gl_man and the global proj_param are shared by the suite, so the projection
// is copied before the test and written back afterwards. Samples come from the fixture directory,
// while the other inputs are written as text to the temporary directory first. Each use_projection
// call stays in force for the opens that follow it, until the next call.
std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller opens the returned path.
    std::ofstream(path) << text;
    return path;
}

class SiteAndTrackFilesInTheWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() {
        open_window(1100, 800);
        // Taken after open_window, so the copy holds the projection that the opening left behind.
        saved = proj_param;
    }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        proj_param = saved;
        close_window();
    }
    static micapsproj_param saved;
};

micapsproj_param SiteAndTrackFilesInTheWindow::saved;

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

// Writes five tracks of 11 points, at hours 0 to 120 in steps of 12. The 11 in each track's
// heading must match that loop and the length of speeds. For k = 2 and h = 24, i is 2, giving 138
// - 3.2 - 5 = 129.8, then 12 + 2.6 + 1.6 = 16.2, and speed 28.
std::string rainbow_tracks() {
    std::string t = "rainbow 7 tracks\n2016 7 21 8\n";
    const double speeds[] = {15, 20, 28, 36, 45, 55, 40, 30, 22, 16, 12};
    for (int k = 0; k < 5; ++k) {
        t += "M" + std::to_string(k) + " x ENS" + std::to_string(k) + " 11\n";
        for (int h = 0; h <= 120; h += 12) {
            const int i = h / 12;
            t += std::to_string(h) + " " + std::to_string(138.0 - i * 1.6 - k * 2.5) + " " +
                 std::to_string(12.0 + i * 1.3 + k * 0.8) + " 1000 0 " + std::to_string(speeds[i]);
            // Six numbers are already on the line, so these zeros bring it to 23.
            for (int n = 0; n < 17; ++n) t += " 0";
            t += "\n";
        }
    }
    return t;
}

TEST_F(SiteAndTrackFilesInTheWindow, FilesOpenAsLayersOverTheMap) {
    use_projection(window, 1, 108, 34, 110);
    EXPECT_GT(open_alone(window, fixture("type8/15031220.024"), "window_cityforecast_type8.png"),
              5000);
    use_projection(window, 1, 116, 27, 700);
    EXPECT_GT(open_alone(window, fixture("type17/jxstation.txt"), "window_stationlist_type17.png"),
              2000);
    use_projection(window, 1, 122, 23, 160);
    // The 6 ending the second line counts the rows below it. The first three have different dates
    // and hour 0; the last three repeat the third date with hours 24, 48 and 72.
    const std::string typhoon = write_file("typhoon.dat",
                                           "diamond 7 typhoon\nNEPARTAK 1601 1 6\n"
                                           "16 7 5 8 0 128.0 16.0 990 18 300 100 0 0\n"
                                           "16 7 6 8 0 124.5 19.5 960 33 350 150 0 0\n"
                                           "16 7 7 8 0 121.0 22.0 920 52 400 200 0 0\n"
                                           "16 7 7 8 24 118.5 24.5 940 42 0 0 0 0\n"
                                           "16 7 7 8 48 116.5 27.0 970 25 0 0 0 0\n"
                                           "16 7 7 8 72 115.5 30.0 995 12 0 0 0 0\n");
    EXPECT_GT(open_alone(window, typhoon, "window_typhoon_type7.png"), 100);
    EXPECT_GT(open_alone(window, write_file("tracks.txt", rainbow_tracks()),
                         "window_tracks_rainbow7.png"),
              100);
    // The 12 ending each station line counts the numbers that follow: two levels of six.
    const std::string soundings =
        write_file("soundings.000",
                   "diamond 5 soundings\n16 07 21 08 2\n"
                   "54511 116.47 39.80 31 12\n1000 11 25 20 180 4 850 150 18 12 200 8\n"
                   "58238 118.80 32.00 7 12\n1000 10 28 24 160 3 850 151 20 15 190 6\n");
    use_projection(window, 1, 116, 34, 300);
    EXPECT_GT(open_alone(window, soundings, "window_soundings_type5.png"), 20);
    const std::string profile =
        write_file("profile.txt",
                   "WNDROBS 01.00\n54511 116.47 39.80 31.3 LC 20160721080000\nROBS\n"
                   " 150 /////  4.3  -0.2 100 100 5.9e-14\nNNNN\n");
    EXPECT_GT(open_alone(window, profile, "window_windprofiler.png"), 10);
    gl_man.remove_all_layers();
}

}  // namespace
