// Upper-air layer: a real 500 hPa station, barbs only with a whole wind, the
// values of each analysis kind and the settings line.
#include <cmath>
#include <sstream>
#include <string>

#include "data/micaps_station_files.h"
#include "layers/station/mGraphicLayerUpperair.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"
#include "station_fixture.h"

namespace {

// Builds a level in memory, without a file. station_count is held apart from the vector and has to
// be set to match it. A station lists number, longitude, latitude, altitude, one further field,
// height, temperature, dew point spread, wind direction and wind speed.
micaps_data2 level(int hpa, const std::vector<micapsData2Record>& stations) {
    micaps_data2 d;
    std::snprintf(d.description, sizeof d.description, "test %d hPa", hpa);
    d.level = hpa;
    d.stations = stations;
    d.station_count = static_cast<int>(stations.size());
    return d;
}

class UpperairLayer : public StationFixture {};

TEST_F(UpperairLayer, RealStationAtItsOffsetsAndColours) {
    // 01010    16.12    69.30   13 1    551    -23      8    215     14
    micaps_data2 d;
    const std::string path = fixture("type2/19082108.000");
    ASSERT_EQ(read_datatype2(path.c_str(), d), 0);
    ASSERT_EQ(d.stations.size(), 451u);
    EXPECT_EQ(d.level, 500);
    mGraphicLayerUpperair layer(path.c_str(), d);
    EXPECT_EQ(layer.param.show_flags, 15u);
    // Six bits for the six elements expected below; the default 15 sets only the lower four.
    layer.param.show_flags = 63;
    use_projection(5, 16.12f, 69.3f);
    // Plots the first station alone, so the recording holds nothing from the other 450.
    layer.draw_one_station(0);
    std::vector<PlottedElement> e = plotted(*rec);
    float x, y;
    image_of(16.12f, 69.3f, &x, &y);
    // dx and dy give the side of the station on which a text stands. Here a negative dy is up:
    // temperature has -1 in this flat view and +1.5 in the box. The station number is an integer,
    // so 01010 is drawn as 1010.
    struct Want {
        const char* name;
        const char* text;
        double dx, dy;
        unsigned rgb;
    } want[] = {{"drawWind", "", 0, 0, 0x984807},         {"drawString", "-23", -1, -1, 0xff0000},
                {"drawString", "8", -1, 1, 0xc0c0c0},     {"drawString", "551", 1, -1, 0x00ffff},
                {"drawStationAsDot", "", 0, 0, 0x00ffff}, {"drawString", "1010", 1, 1, 0xc0c0c0}};
    ASSERT_EQ(e.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].name, want[i].name);
        EXPECT_EQ(e[i].rgb, want[i].rgb);
        // The barb and the dot have no text or offset, so for them only the order, name and colour
        // are compared.
        if (e[i].name != "drawString") continue;
        EXPECT_EQ(e[i].text, want[i].text);
        EXPECT_NEAR(e[i].args[0], x, 1e-3);
        EXPECT_NEAR(e[i].args[1], y, 1e-3);
        EXPECT_FLOAT_EQ(e[i].args[2], want[i].dx);
        EXPECT_FLOAT_EQ(e[i].args[3], want[i].dy);
        EXPECT_FLOAT_EQ(e[i].args[5], 0.6f);
    }
    EXPECT_FLOAT_EQ(e[0].args[0], 14);  // the barb first, beneath the numbers
    // The reported direction of 215 is turned by the projection's own angle at the station, so
    // that the barb fits the map's local north.
    EXPECT_NEAR(e[0].args[1], 215 + mGraphicComponent::compute_wind_delta(16.12f, 69.3f), 1e-3);
}

// In the box the texts keep the flat chart's places about the dot (one left of it ends where a
// digit would); on the globe the offsets, however the globe is turned, land east and north
// on the station's tangent plane, as the texts' glyphs run there.
TEST_F(UpperairLayer, BoxAndGlobeOffsetsAndSizes) {
    mGraphicLayerUpperair layer("u", level(500, {{1, 110, 30, 0, 1, 580, -10, 5, 9999, 9999}}));
    // Four bits, matching the four texts expected. The wind is missing as well, so no barb is
    // involved.
    layer.param.show_flags = 0x17;
    // "-10" is two digits longer than one: 1.25 offset units a digit in the box, 4/3 on the globe.
    const float box[4][2] = {
        {-1.5f - 2 * 1.25f, 1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}};
    const float globe[4][2] = {
        {-1.5f - 2 * 4.0f / 3, 1.5f}, {-1.5f, -1.5f}, {1.5f, 1.5f}, {1.5f, -1.5f}};
    float east[3], north[3], a[3], b[3];
    const float r = mGraphicComponent::sphere_radius;
    geographic2cardisian(r, 109.9f, 30, &a[0], &a[1], &a[2]);
    geographic2cardisian(r, 110.1f, 30, &b[0], &b[1], &b[2]);
    // East is taken as the difference between two points 0.1 degree either side of the station,
    // and north likewise below; both are then scaled to length 1.
    for (int k = 0; k < 3; ++k) east[k] = b[k] - a[k];
    geographic2cardisian(r, 110, 29.9f, &a[0], &a[1], &a[2]);
    geographic2cardisian(r, 110, 30.1f, &b[0], &b[1], &b[2]);
    for (int k = 0; k < 3; ++k) north[k] = b[k] - a[k];
    auto unit = [](float* v) {
        const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k) v[k] /= n;
    };
    unit(east);
    unit(north);
    for (int view : {1, 2}) {
        // The component and the toolkit each keep the dimension, so both are set before the layer
        // is told of the change.
        mGraphicComponent::dimension = static_cast<GRAPHICS_DIMENSION>(view);
        mgral::setDimension(view);
        float q[4] = {0.3f, -0.5f, 0.1f, 0}, scale[3] = {1, 1, 1}, move[3] = {0, 0, 0};
        // Completes a unit quaternion: 1 - 0.09 - 0.25 - 0.01 = 0.65, so the last part is about
        // 0.806. The turn is oblique, so an offset that ignored the rotation would fail.
        q[3] = std::sqrt(1 - q[0] * q[0] - q[1] * q[1] - q[2] * q[2]);
        mgral::setupModelView3(q, scale, move);
        layer.OnDimensionChanged();
        rec->clear();
        layer.draw_one_station(0);
        std::vector<const mgral_recorded_call*> t = rec->named("drawString3");
        ASSERT_EQ(t.size(), 4u) << view;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(view) + " " + std::to_string(i));
            EXPECT_FLOAT_EQ(t[i]->args[9], view == 1 ? 0.75f : 0.4f);
            if (view == 1) {
                EXPECT_FLOAT_EQ(t[i]->args[3], box[i][0]);
                EXPECT_FLOAT_EQ(t[i]->args[4], box[i][1]);
                continue;
            }
            // The backend turns the offset by the scene's rotation.
            float v[4] = {float(t[i]->args[3]), float(t[i]->args[4]), float(t[i]->args[5]), 0};
            mgral::convertCoordModel2World(v);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(v[k], globe[i][0] * east[k] + globe[i][1] * north[k], 1e-3) << k;
        }
    }
    EXPECT_EQ(layer.converter.view, 1) << "the globe keeps the box's handle";
}

// Zero is a real value for both fields: calm air and a wind from due north still get a barb. Only
// 9999 in either one suppresses it.
TEST_F(UpperairLayer, BarbNeedsSpeedAndDirection) {
    struct Case {
        double speed, direction;
        bool barb;
    } cases[] = {{0, 270, true}, {9999, 270, false}, {12, 9999, false}, {12, 0, true}};
    for (const Case& c : cases) {
        mGraphicLayerUpperair layer(
            "u", level(500, {{1, 110, 10, 0, 1, 580, -10, 5, c.direction, c.speed}}));
        rec->clear();
        layer.Draw();
        EXPECT_EQ(rec->count("drawWind"), c.barb ? 1 : 0) << c.speed << " " << c.direction;
        EXPECT_EQ(rec->count("drawStationAsDot"), 0) << "no dot by default";
    }
}

// Kind 1 gives height, 4 gives dew point and 8 gives wind speed. For heights, the altitude field
// carries the wind packed as direction + 10000 * rounded speed: 270 and 12.5 give 130270, and 0
// stands for no wind.
TEST_F(UpperairLayer, ValuesOfEachAnalysisKind) {
    mGraphicLayerUpperair layer("u", level(500, {{1, 110, 30, 1500, 1, 580, -12, 3, 270, 12.5},
                                                 {2, 111, 30, 200, 1, 584, 9999, 3, 9999, 10},
                                                 {3, 112, 30, 300, 1, 9999, -8, 9999, 90, 9999}}));
    micaps_data3 v;
    ASSERT_TRUE(layer.station_values(1, v));
    EXPECT_DOUBLE_EQ(v.stations[0].value, 580);
    EXPECT_DOUBLE_EQ(v.stations[0].altitude, 270 + 10000 * 13) << "a whole speed";
    EXPECT_DOUBLE_EQ(v.stations[1].altitude, 0) << "no direction: no wind";
    EXPECT_DOUBLE_EQ(v.stations[2].altitude, 0) << "no speed: no wind";
    ASSERT_TRUE(layer.station_values(4, v));
    // Temperature minus spread, -12 - 3 = -15. If either is 9999 the result is 9999, not a
    // difference taken with the missing mark. The altitude field keeps the station's real height
    // here.
    EXPECT_DOUBLE_EQ(v.stations[0].value, -15);
    EXPECT_DOUBLE_EQ(v.stations[0].altitude, 1500);
    EXPECT_DOUBLE_EQ(v.stations[1].value, 9999);
    EXPECT_DOUBLE_EQ(v.stations[2].value, 9999);
    ASSERT_TRUE(layer.station_values(8, v));
    // A speed counts even when its direction is missing.
    EXPECT_DOUBLE_EQ(v.stations[1].value, 10);
    EXPECT_FALSE(layer.station_values(0, v));
    obj_analysis_param oa = {0, 160, 0, 80, 1, 3, 0, false};
    isoline_analysis_param ia;
    EXPECT_FALSE(layer.ComputeIsoline(0, oa, ia));
    // 3 combines two bits and is no analysis kind, so it is refused like 0 and -1.
    EXPECT_FALSE(layer.ComputeIsoline(3, oa, ia));
    EXPECT_FALSE(layer.ComputeIsoline(-1, oa, ia));
    // Every height missing: the analysis refuses, no entry, and the plot draws winds only.
    mGraphicLayerUpperair blank("u",
                                level(500, {{1, 110, 10, 0, 1, 9999, 9999, 9999, 270, 10},
                                            {2, 111, 11, 0, 1, 9999, 9999, 9999, 9999, 9999}}));
    // Capturing has to start before the call that writes the message; fetching the text ends it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(blank.ComputeIsoline(1, oa, ia));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no station has a valid value"),
              std::string::npos);
    EXPECT_TRUE(blank.contours.empty());
    rec->clear();
    blank.Draw();
    EXPECT_EQ(rec->count("drawString"), 0);
    EXPECT_EQ(rec->count("drawWind"), 1);
}

// The line holds the flags, the contour selector and six colours. show_by_level is not part of it,
// so the 1 in p is not written and the 7 in q survives the read.
TEST_F(UpperairLayer, SettingsLineHoldsEightWords) {
    tagGraphicLayerUpperairParam p;
    p.show_by_level = 1;
    p.contour_selector = 2;
    std::stringstream s;
    s << p;
    EXPECT_EQ(s.str(), "15 2 4278255615 4294901760 4290822336 4288169991 4290822336 4278255615\n");
    tagGraphicLayerUpperairParam q;
    q.show_by_level = 7;
    s >> q;
    EXPECT_EQ(q.show_by_level, 7u) << "left as it was";
    EXPECT_EQ(q.contour_selector, 2u);
    EXPECT_EQ(q.dot_color, 0xff00ffffu);
}

}  // namespace
