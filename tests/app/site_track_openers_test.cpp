// Openers of city forecasts, station lists, typhoon and cyclone tracks, soundings and wind
// profilers: real samples and small written files become their layers through the dispatcher,
// a truncated file of each kind makes none and says why.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/appGlobals.h"
#include "app/fileDispatch.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/layoutManager.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "layers/station/mGraphicLayerTCGI.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "layers/station/mGraphicLayerWindProfile.h"
#include "sounding/mGraphicLayerTlogp.h"
#include "sounding/mGraphicTlogp.h"

namespace {

// Feeds files to process_micaps_file and inspects the layer that results in the global gl_man,
// with no window involved. The open template does the common checks and hands back the typed
// layer, so the tests can compare its data, its saved session text and what survives a
// replacement. The same small texts serve twice: whole, they must give a layer, and cut short,
// they must give none. Since gl_man outlives each test, it is emptied both before and after.
std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

std::string slurp(const std::string& path) {
    // Read as raw bytes, so the lengths later passed to substr count real file bytes, line endings
    // included.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The 12 on a station line promises two levels of six numbers. A test that changes this text must
// also recheck the cut at 60 characters, which depends on its exact length.
const char* kSoundings =
    "diamond 5 soundings\n16 07 21 08 2\n"
    "54511 116.47 39.80 31 12\n"
    "1000 11 25 20 180 4 850 150 18 12 200 8\n"
    "58238 118.80 32.00 7 12\n"
    "1000 10 28 24 160 3 850 151 20 15 190 6\n";
const char* kTyphoon =
    "diamond 7 typhoon\nNEPARTAK 1601 1 2\n"
    "16 7 5 8 0 138.0 14.0 990 18 300 100 0 0\n"
    "16 7 5 8 24 134.0 17.0 990 33 0 0 0 0\n";
const char* kProfile =
    "WNDROBS 01.00\n54511 116.47 39.80 31.3 LC 20160721080000\nROBS\n"
    " 150 /////  4.3  -0.2 100 100 5.9e-14\nNNNN\n";

// One track whose heading promises two points, at hours 0 and 6. Both points have the same
// position, so the text suits counting and reading, not drawing.
std::string rainbow() {
    std::string t = "rainbow 7 tracks\n2016 7 21 8\nA x LABEL 2\n";
    for (int h : {0, 6}) {
        t += std::to_string(h) + " 130 20 1000 0 30";
        for (int k = 0; k < 17; ++k) t += " 0";
        t += "\n";
    }
    return t;
}

class SiteAndTrackOpeners : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running without its settings.
        ASSERT_TRUE(init_global_settings());
        gl_man.remove_all_layers();
    }
    void TearDown() override { gl_man.remove_all_layers(); }
    template <class Layer>
    Layer* open(const std::string& path, int code) {
        // Standard output is captured to keep the test log quiet, and the text is dropped.
        testing::internal::CaptureStdout();
        bool ok = process_micaps_file(path.c_str(), true);
        testing::internal::GetCapturedStdout();
        // The checks are EXPECT and not ASSERT because an ASSERT needs a function returning void.
        // A failed open therefore still reaches the return, and callers must test the pointer for
        // null before using it.
        EXPECT_TRUE(ok) << path;
        // The new layer is expected in the last slot, so its code is read at layer_count() - 1.
        EXPECT_EQ(gl_man.get_layer_type(gl_man.layer_count() - 1), code);
        Layer* layer = dynamic_cast<Layer*>(gl_man.get_current_graphics());
        EXPECT_NE(layer, nullptr) << path;
        if (layer) {
            EXPECT_EQ(layer->layout, &gMainWindowLayoutMan);
        }
        return layer;
    }
};

TEST_F(SiteAndTrackOpeners, EachKindBecomesItsLayer) {
    auto* city = open<mGraphicLayerCityforecast>(fixture("type8/15031220.024"), 8);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->data.stations.size(), 2395u);
    auto* list = open<mGraphicLayerStationInfo>(fixture("type17/jxstation.txt"), 17);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->data.stations.size(), 86u);
    auto* soundings = open<mGraphicLayerTlogp>(write_file("s.000", kSoundings), 5);
    ASSERT_NE(soundings, nullptr);
    EXPECT_EQ(soundings->diagram->data.stations.size(), 2u);
    auto* typhoon = open<mGraphicLayerTyphoon>(write_file("t.dat", kTyphoon), 7);
    ASSERT_NE(typhoon, nullptr);
    EXPECT_EQ(typhoon->data.points.size(), 2u);
    auto* tracks = open<mGraphicLayerTCGI>(write_file("r.txt", rainbow()), 207);
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->data.tracks.size(), 1u);
    auto* profile = open<mGraphicLayerWindProfile>(write_file("w.txt", kProfile), 111);
    ASSERT_NE(profile, nullptr);
    // The opens above were all made with add set to true, so six files leave six layers.
    EXPECT_EQ(gl_man.layer_count(), 6);

    // The session holds the city-forecast line and the typhoon line with its eighth number.
    typhoon->intensity_coloring = false;
    std::ostringstream session;
    session << gl_man;
    // The newlines on both sides make the search match a whole line: a number added to or missing
    // from either end fails the test. The same holds for the typhoon line, whose last number is 0
    // with intensity_coloring turned off.
    EXPECT_NE(session.str().find("\n191 4294902015 4290822336 4278255360 4288169991 4278255615\n"),
              std::string::npos);
    EXPECT_NE(session.str().find("\n25 8 8 4278190335 4278190335 4288169991 4294901760 0\n"),
              std::string::npos);
}

TEST_F(SiteAndTrackOpeners, ReplacingCarriesTheSettings) {
    auto* typhoon = open<mGraphicLayerTyphoon>(write_file("t.dat", kTyphoon), 7);
    ASSERT_NE(typhoon, nullptr);
    typhoon->show_flags = 0xff;
    typhoon->intensity_coloring = false;
    // With add false the layer takes the place of the one before it, so the count stays at 1. The
    // old pointer is not used after this call; the new layer is fetched again from gl_man.
    ASSERT_TRUE(process_micaps_file(write_file("t2.dat", kTyphoon).c_str(), false));
    auto* again = dynamic_cast<mGraphicLayerTyphoon*>(gl_man.get_current_graphics());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(again->show_flags, 0xffu);
    EXPECT_FALSE(again->intensity_coloring);
}

TEST_F(SiteAndTrackOpeners, TruncatedFilesMakeNoLayer) {
    const std::string city = slurp(fixture("type8/15031220.024"));
    const std::string list = slurp(fixture("type17/jxstation.txt"));
    // The cuts fall inside data that a heading has promised. At 60 characters the soundings keep
    // the first station line and one digit of its 12 numbers; at 70 the typhoon stops inside its
    // first point of two; at 80 the track stops after ten of the 17 zeros in its first point; at
    // 20 the profile ends just after the station number.
    const std::string cases[][2] = {
        {"t8.024", city.substr(0, 4000)},
        {"t17.txt", list.substr(0, 300)},
        {"t5.000", std::string(kSoundings).substr(0, 60)},
        {"t7.dat", std::string(kTyphoon).substr(0, 70)},
        {"tr.txt", rainbow().substr(0, 80)},
        {"tw.txt", std::string(kProfile).substr(0, 20)},
    };
    for (const auto& c : cases) {
        const std::string path = write_file(c[0], c[1]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(process_micaps_file(path.c_str(), true)) << c[0];
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(err.empty()) << c[0] << ": the reader says why";
        // Checked inside the loop, so a failed open that left a layer behind is reported against
        // its own case.
        EXPECT_EQ(gl_man.layer_count(), 0) << c[0];
    }
}

}  // namespace
