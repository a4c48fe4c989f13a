// Openers of the station files: the real samples become their layers, a
// broken file makes none.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/station/mGraphicLayerStation.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"

namespace {

// Opens station files through the dispatcher and checks the layers they leave in the global
// gl_man, without a window. The tests look at parsed counts and values, at whether contours were
// analysed, at the settings and session text after a replacement, and at pressures decoded from
// SYNOP groups. The open template covers a successful open; failures and replacements call
// process_micaps_file directly. gl_man is emptied around each test, so layer counts start from
// zero.
std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

class StationOpeners : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(init_global_settings());
        gl_man.remove_all_layers();
    }
    void TearDown() override { gl_man.remove_all_layers(); }
    // Opens through the dispatcher, quietly; the new current layer.
    template <class Layer>
    Layer* open(const std::string& path, int code) {
        testing::internal::CaptureStdout();
        // The true asks for an added layer, which is why the type is then read from the last slot.
        bool ok = process_micaps_file(path.c_str(), true);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok) << path;
        EXPECT_EQ(gl_man.get_layer_type(gl_man.layer_count() - 1), code);
        Layer* layer = dynamic_cast<Layer*>(gl_man.get_current_graphics());
        // The failure is recorded without stopping, so null can be returned and each caller has to
        // check for it.
        EXPECT_NE(layer, nullptr) << path;
        if (layer) {
            EXPECT_EQ(layer->filename(), path);
            EXPECT_EQ(layer->layout, &gMainWindowLayoutMan);
        }
        return layer;
    }
};

TEST_F(StationOpeners, RealSamplesOpenAsTheirLayers) {
    mGraphicLayerSurface* surface = open<mGraphicLayerSurface>(fixture("type1/15031214.000"), 1);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->data.stations.size(), 4693u);
    // 97 is 64 + 32 + 1, so its highest set bit is bit 6.
    EXPECT_TRUE(surface->contours.empty()) << "97 has neither bit 16 nor bit 17";

    mGraphicLayerUpperair* upper = open<mGraphicLayerUpperair>(fixture("type2/19082108.000"), 2);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->data.level, 500);
    EXPECT_TRUE(upper->contours.empty()) << "15 asks for no analysis";

    const std::string t2m = std::string(TALVIX_SOURCE_DIR) + "/resources/samples/24011508.t2m";
    mGraphicLayerStation* values = open<mGraphicLayerStation>(t2m, 3);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->data.stations.size(), 12u);
    EXPECT_TRUE(values->contours.empty()) << "its header lists no contour level";
    // Temperatures, not rainfall: frost is printed as its value, never as a trace "T".
    ASSERT_EQ(values->data.stations[0].value, -3.2);
    // The value is asserted to be -3.2 first, so a wrong label here points to the formatting and
    // not to the reader.
    EXPECT_EQ(
        mGraphicLayerStation::value_label(values->data.stations[0].value, values->data.level, 1),
        "-3.2");

    mGraphicLayerStation* snow = open<mGraphicLayerStation>(fixture("type3/15012908.dat"), 3);
    ASSERT_NE(snow, nullptr);
    ASSERT_EQ(snow->contours.size(), 1u) << "one contour level in the header: analysed";
    EXPECT_EQ(snow->contours[0].contour_kind, 1);
    // Four files were opened as additions, and the replacement below must leave this count
    // unchanged.
    EXPECT_EQ(gl_man.layer_count(), 4);

    // Replacing keeps the entry and the settings of the layer it replaces.
    snow->param.show_flags = 15;
    snow->param.decimals = 0;
    testing::internal::CaptureStdout();
    // With add false the new layer takes the slot of the current one. The snow pointer is not used
    // after this, and the replacement is fetched from gl_man again.
    ASSERT_TRUE(process_micaps_file(fixture("type3/15012908.dat").c_str(), false));
    testing::internal::GetCapturedStdout();
    mGraphicLayerStation* again =
        dynamic_cast<mGraphicLayerStation*>(gl_man.get_current_graphics());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gl_man.layer_count(), 4);
    EXPECT_EQ(again->param.decimals, 0);
    // The same file has one contour level in its header, so the new layer has one analysis as
    // well.
    EXPECT_EQ(again->contours.size(), 1u);

    std::ostringstream session;
    session << gl_man;
    EXPECT_NE(session.str().find("ContourCount 1"), std::string::npos);
    // The searched text includes both line ends, so the whole settings line has to match. It
    // begins with the 15 given to show_flags above, which shows that the carried value is also the
    // one saved.
    EXPECT_NE(
        session.str().find("\n15 1 4278255615 4290822336 4278255615 0 0 0 0 0 0 0 0 0 1 0 0\n"),
        std::string::npos)
        << session.str().substr(0, 2000);
}

TEST_F(StationOpeners, TruncatedSurfaceFileMakesNoLayer) {
    std::ifstream in(fixture("type1/15031214.000"), std::ios::binary);
    // The buffer is filled with zero bytes up to 2000. Writing just gcount() of them keeps that
    // padding out of the file if the sample is shorter.
    std::string head(2000, '\0');
    in.read(&head[0], 2000);
    const std::string path = testing::TempDir() + "truncated.000";
    std::ofstream(path, std::ios::binary) << head.substr(0, static_cast<size_t>(in.gcount()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(process_micaps_file(path.c_str(), true));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(err.empty()) << "the reader says why";
    // A partly read surface file must not leave a layer behind.
    EXPECT_EQ(gl_man.layer_count(), 0);
}

}  // namespace

namespace {

// Deep lows and strong highs: the analysed pressure is the reported one from 870 to 1080 hPa,
// the printed code its tenths without the thousands.
TEST_F(StationOpeners, SynopPressuresStayRightFrom870To1080hPa) {
    // Five reports differ in their pressure group, whose last four digits are tenths of hPa
    // without the ten-thousands. 40123 gives 1012.3 and 40800 gives 1080.0, with 1000 added, while
    // 49985 gives 998.5 and 48700 gives 870.0 as they stand.
    const std::string path = testing::TempDir() + "09010512.syn";
    std::ofstream(path) << "001\nSMCI01 BABJ 051200\nAAXX 05121\n"
                           "54511 32965 72405 10123 21045 40123 52015=\n"
                           "58367 32970 80810 10051 21010 39985 49985 52010=\n"
                           "59287 32970 80810 10051 21010 39985 49490 52010=\n"
                           "56294 32970 80810 10051 21010 39985 48700 52010=\n"
                           "57494 32970 80810 10051 21010 39985 40800 52010=\n\n";
    mGraphicLayerSurface* layer = open<mGraphicLayerSurface>(path, 31);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->data.stations.size(), 5u);
    // The printed code keeps three digits of the tenths: 870.0 is 8700, so 700, and 1080.0 is
    // 10800, so 800. Both arrays follow the order of the reports in the file.
    const double hpa[] = {1012.3, 998.5, 949.0, 870.0, 1080.0}, code[] = {123, 985, 490, 700, 800};
    micaps_data3 v;
    // A fatal check, because the loop below indexes v.stations.
    ASSERT_TRUE(layer->station_values(0, v));
    for (size_t k = 0; k < 5; ++k) {
        // The tolerance absorbs floating-point rounding of tenths such as 1012.3.
        EXPECT_NEAR(v.stations[k].value, hpa[k], 1e-9) << k;
        EXPECT_NEAR(layer->pressure_code(layer->data.stations[k]), code[k], 1e-9) << k;
    }

    const std::string unknown = testing::TempDir() + "09010600.syn";
    std::ofstream(unknown) << "001\nSMCI01 BABJ 060000\nAAXX 06001\n"
                              "54511 32965 72405 10123 21045 40123 52015=\n"
                              "50001 32965 72405 10123 21045 40123 52015=\n\n";  // no station
    testing::internal::CaptureStdout();
    // open_data_file is called here because its result carries a description as well as success. A
    // report from an unknown station is counted in that text and does not make the open fail.
    const OpenedFile opened = open_data_file(unknown.c_str(), true);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(opened.ok);
    EXPECT_EQ(opened.description, "2 reports, 1 with no known station");
    testing::internal::CaptureStderr();
    const std::string empty = testing::TempDir() + "empty.syn";
    std::ofstream(empty) << "nothing here\n";
    // A file without a single report is refused, unlike the one above, which had one usable
    // station.
    EXPECT_FALSE(process_micaps_file(empty.c_str(), true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no SYNOP report"), std::string::npos);
}

}  // namespace
