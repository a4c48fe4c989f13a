// The running window under Xvfb: a GRIB2 file and an AWX picture opened through openFile,
// then stepped with Next Time Instance to the neighbouring file; a picture of each.
#include "mgral/mgral.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "awx_file_support.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicLayer.h"
#include "layers/contour/mGraphicLayerContour.h"
#include "support/gltest_context.h"
#include "support/window_test_kit.h"

namespace {

const char* const kGfs = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";

std::string folder(const std::string& name) {
    std::string dir = testing::TempDir() + "step_" + name;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

class OpenAndStep : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() {
        gl_man.remove_all_layers();
        close_window();
    }
    void TearDown() override { gl_man.remove_all_layers(); }

    // Opens the first file, selects its layer, saves a picture, steps to the next file and
    // saves another; the two pictures and the names the layer had.
    void open_and_step(const std::string& first, const std::string& picture, QImage& opened,
                       QImage& stepped) {
        ASSERT_TRUE(window->openFile(QString::fromStdString(first))) << first;
        ASSERT_EQ(gl_man.layer_count(), 1);
        gl_man.graphics_layers[0].selected = true;
        QApplication::processEvents();
        opened = window->canvas()->grabFrameBuffer();
        opened.save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_opened.png"));
        window->action("Next Time Instance")->trigger();
        QApplication::processEvents();
        stepped = window->canvas()->grabFrameBuffer();
        stepped.save(QString::fromStdString(gltest_output_dir() + "/" + picture + "_next.png"));
    }
};

}  // namespace

TEST_F(OpenAndStep, GribFileStepsToTheNextFileOfItsFolder) {
    window->action("2D Plane")->trigger();
    const QImage empty = window->canvas()->grabFrameBuffer();
    const std::string dir = folder("gfs");
    ASSERT_EQ(std::system(("cp '" + std::string(kGfs) + "' '" + dir +
                           "/gfs_120.grib2' && grib_copy -w level=500 '" + kGfs + "' '" + dir +
                           "/gfs_132.grib2'")
                              .c_str()),
              0);
    gAppPreferences.AnimationInterval = 0;
    QImage opened, stepped;
    open_and_step(dir + "/gfs_120.grib2", "step_gfs", opened, stepped);
    EXPECT_GT(changed_pixels(empty, opened), 2000);  // isolines over the chart
    EXPECT_EQ(gl_man.get_layer_filename(0), dir + "/gfs_132.grib2");
    EXPECT_EQ(gl_man.get_layer_type(0), 108);
    EXPECT_TRUE(window->statusMessage().startsWith("Showing gfs_132.grib2"))
        << window->statusMessage().toStdString();
    // The same sub-layer (heights, first level) of the next file: 500 hPa, other isolines.
    EXPECT_GT(changed_pixels(opened, stepped), 500);
}

TEST_F(OpenAndStep, AwxPictureStepsToTheNextFileOfItsFolder) {
    window->action("2D Plane")->trigger();
    const std::string dir = folder("awx");
    // Both over 0..30 E, 0..40 N, the second with its pixels in reverse order.
    BinaryWriter first = awx_test_image(), second = awx_test_image();
    for (BinaryWriter* w : {&first, &second})
        w->put_i16(72, 4000).put_i16(74, 0).put_i16(76, 0).put_i16(78, 3000);
    const size_t pixels = second.size() - 8;
    for (size_t k = 0; k < 8; k += 2)
        second.put_i16(pixels + k,
                       first.data()[pixels + 7 - k] | (first.data()[pixels + 6 - k] << 8));
    std::rename(first.save().c_str(), (dir + "/a.awx").c_str());
    std::rename(second.save().c_str(), (dir + "/b.awx").c_str());
    QImage opened, stepped;
    open_and_step(dir + "/a.awx", "step_awx", opened, stepped);
    EXPECT_EQ(gl_man.get_layer_filename(0), dir + "/b.awx");
    EXPECT_TRUE(window->statusMessage().startsWith("Showing b.awx"))
        << window->statusMessage().toStdString();
    EXPECT_EQ(gl_man.get_layer_type(0), 101);
    EXPECT_GT(changed_pixels(opened, stepped), 50);
}

// A 500 hPa height grid steps to an 850 hPa temperature grid of the same type: the picture
// shows the temperature isolines its own header gives. With nothing selected Next Time says
// so and steps nothing.
TEST_F(OpenAndStep, GridStepsToAnotherElementWithItsOwnLevelsAndNothingSelectedSaysSo) {
    window->action("2D Plane")->trigger();
    const std::string dir = folder("element");
    ASSERT_EQ(
        std::system(("cp '" TALVIX_SOURCE_DIR "/resources/samples/24011508.000' '" + dir +
                     "/24011508.000' && cp '" TALVIX_FIXTURE_DIR "/micaps/type4/15021208.000' '" +
                     dir + "/24011520.000'")
                        .c_str()),
        0);
    gAppPreferences.AnimationInterval = 0;
    QImage opened, stepped;
    open_and_step(dir + "/24011508.000", "step_element", opened, stepped);
    ASSERT_EQ(gl_man.get_layer_filename(0), dir + "/24011520.000");
    EXPECT_GT(changed_pixels(opened, stepped), 2000) << "temperature isolines drawn";
    auto* grid = dynamic_cast<mGraphicLayerContour*>(gl_man.graphics_layers[0].layer);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->get_ia_param(1), nullptr) << "an entry of the stepped-to grid";
    EXPECT_EQ(grid->get_ia_param(1)->level_begin, -40);

    gl_man.graphics_layers[0].selected = false;
    window->action("Next Time Instance")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(gl_man.get_layer_filename(0), dir + "/24011520.000");
    EXPECT_EQ(window->statusMessage(), "Select a layer in the layer manager to step it in time");
}
