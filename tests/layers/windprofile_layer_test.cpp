// The wind-profiler site layer: its title and its mark in the three views.
#include <fstream>
#include <string>

#include "data/windprofiler.h"
#include "layers/station/mGraphicLayerWindProfile.h"
#include "station_fixture.h"
#include "util/mGlobe.h"

namespace {

// Builds the input for both tests by writing a small station file into the test temp folder and
// parsing it back. The parse is checked with EXPECT because a gtest ASSERT needs a function that
// returns void.
WindProfileRadar read_profile() {
    std::string path = ::testing::TempDir() + "wind_profile.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path) << "WNDROBS 01.00\n"
                           "54511 116.47 39.80 31.3 LC 20160721080000\n"
                           "ROBS\n"
                           " 150 /////  4.3  -0.2 100 100 5.9e-14\n"
                           "NNNN\n";
    WindProfileRadar r;
    EXPECT_EQ(read_windprofileradar(path.c_str(), r), 0);
    return r;
}

}  // namespace

class WindProfileLayer : public StationFixture {};

TEST_F(WindProfileLayer, TitleInEnglishAndInGbk) {
    mGraphicLayerWindProfile layer("w.txt", read_profile());
    EXPECT_EQ(layer.name(), "2016-07-21_08:00:00 Wind Profile Data");
    mGraphicComponent::use_chinese_charset = true;
    const std::string gbk = layer.name();
    // The charset flag is static and outlives the layer, so it goes back to false before the
    // comparison.
    mGraphicComponent::use_chinese_charset = false;
    // The GBK bytes of 2016年07月21日08时00分00秒-风廓线雷达数据.
    EXPECT_EQ(gbk,
              "2016\xc4\xea"
              "07\xd4\xc2"
              "21\xc8\xd5"
              "08\xca\xb1"
              "00\xb7\xd6"
              "00"
              "\xc3\xeb-\xb7\xe7\xc0\xaa\xcf\xdf\xc0\xd7\xb4\xef\xca\xfd\xbe\xdd");
}

TEST_F(WindProfileLayer, MarkPlacedPerView) {
    mGraphicLayerWindProfile layer("w.txt", read_profile());
    float x, y;
    image_of(116.47f, 39.8f, &x, &y);
    layer.Draw();
    std::vector<PlottedElement> e = plotted(*rec);
    const PlottedElement* label = find_text(e, "54511");
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->args[0], x, 1e-3);
    EXPECT_NEAR(label->args[1], y, 1e-3);
    EXPECT_FLOAT_EQ(label->args[3], 1.2f);
    EXPECT_EQ(label->rgb, 0xff8040u);
    // In the box through the 3D projection, y negated; on the globe at 1.01 radii.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    // Without this clear, last() could return a dot recorded in the previous view instead of
    // showing that this view drew one.
    rec->clear();
    layer.Draw();
    float bx = 0, by = 0;
    project_world2image(hMP3d, bx, by, 1, 116.47f, 39.8f);
    const mgral_recorded_call* dot = rec->last("drawStationAsDot3");
    ASSERT_NE(dot, nullptr);
    EXPECT_NEAR(dot->args[0], bx, 1e-4);
    EXPECT_NEAR(dot->args[1], -by, 1e-4);
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    rec->clear();
    layer.Draw();
    dot = rec->last("drawStationAsDot3");
    ASSERT_NE(dot, nullptr);
    float gx, gy, gz;
    geographic2cardisian(mGraphicComponent::sphere_radius * 1.01f, 116.47f, 39.8f, &gx, &gy, &gz);
    // The tolerance grows with the coordinate, since float rounding does too. The added 1e-6 keeps
    // it above zero for a coordinate near 0.
    EXPECT_NEAR(dot->args[0], gx, std::fabs(gx) * 1e-5 + 1e-6);
    EXPECT_NEAR(dot->args[2], gz, std::fabs(gz) * 1e-5 + 1e-6);
}
