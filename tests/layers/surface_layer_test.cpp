// Surface layer: the station model of a real type-1 station, the lookup
// tables, thinning with its 60-pixel cells, the pressure analysis with the
// stations' own winds, and the settings line.
#include <map>
#include <sstream>

#include "data/micaps_station_files.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "station_fixture.h"

namespace {

micapsData1Record station(int id, double lon, double lat) {
    micapsData1Record r;
    // The elements start out at 9999, which stands for missing, so a test sees drawn only what it
    // sets itself besides the id and the position.
    setDefaultValues(&r, 9999);
    r.station_id = id;
    r.lon = lon;
    r.lat = lat;
    return r;
}

micaps_data1 observations(const std::vector<micapsData1Record>& stations) {
    micaps_data1 d;
    std::snprintf(d.description, sizeof d.description, "test surface");
    // The stations are copied, so a test can change its own vector afterwards and build a second
    // layer from it without affecting the first.
    d.stations = stations;
    d.station_count = static_cast<int>(stations.size());
    return d;
}

class SurfaceLayer : public StationFixture {
  protected:
    // Elements of one synthetic station drawn with every show bit set.
    std::vector<PlottedElement> draw_all(const micapsData1Record& r) {
        mGraphicLayerSurface layer("s", observations({r}));
        // 0x1ffff has the 17 lowest bits set.
        layer.param.show_flags = 0x1ffff;
        // Clearing after the layer is built leaves only the calls of this one station in the
        // record.
        rec->clear();
        layer.draw_one_station(0);
        return plotted(*rec);
    }
};

TEST_F(SurfaceLayer, RealStationModelAtItsOffsetsAndColours) {
    // 01008 15.47 78.25 26 1 9 100 5 004 -22 2 2 9999 35 1 600 -15 65 3 -11.7 9999 17 9999 9999
    micaps_data1 d;
    const std::string path = fixture("type1/15031214.000");
    ASSERT_EQ(read_datatype1(path.c_str(), d), 0);
    ASSERT_EQ(d.stations.size(), 4693u);
    int index = -1;
    for (size_t i = 0; i < d.stations.size(); ++i)
        if (d.stations[i].station_id == 1008) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    use_projection(5, 15.47f, 78.25f);
    mGraphicLayerSurface layer(path.c_str(), d);
    // The default is checked before it is overwritten: 117 is 64 + 32 + 16 + 4 + 1, so bits 0, 2,
    // 4, 5 and 6 are on.
    EXPECT_EQ(layer.param.show_flags, 117u);
    layer.param.show_flags = 0x1ffff;
    rec->clear();
    layer.draw_one_station(index);
    std::vector<PlottedElement> e = plotted(*rec);
    float x, y;
    image_of(15.47f, 78.25f, &x, &y);
    // name, text or symbol code, symbol index, offsets in character cells, colour.
    struct Want {
        const char* name;
        const char* text;
        int code, index;
        double dx, dy;
        unsigned rgb;
    };
    // The rows stand in drawing order, because element i is compared with row i. A new element in
    // the station model needs its row at the place where it is drawn.
    const Want want[] = {
        {"drawWind", "", 5, 0, 0, 0, 0x984807},               // 5 m/s from 100 degrees
        {"drawWeatherSymbol", "", 168, 6, 0, -3, 0xc0c0c0},   // high cloud 17
        {"drawString", "-12", 0, 0, -1.5, -1.5, 0xff0000},    // temperature -11.7
        {"drawString", "004", 0, 0, 1.5, -1.5, 0x00ffff},     // pressure code 004
        {"drawWeatherSymbol", "", 165, 7, 0, 0, 0xc0c0c0},    // total cloud 9
        {"drawString", "-22", 0, 0, 1.5, 0, 0xff0000},        // 3-hour change
        {"drawString", "65", 0, 0, -1.5, 1.5, 0xff00ff},      // visibility
        {"drawWeatherSymbol", "", 166, 4, 0, 1.5, 0xc0c0c0},  // low cloud 35
        {"drawString", "-15", 0, 0, -1.5, 3, 0xff00ff},       // dew point
        {"drawString", "1", 0, 0, 0, 3, 0xc0c0c0},            // low cloud amount
        {"drawString", "600", 0, 0, -1.5, 4.5, 0xc0c0c0},     // low cloud height
        {"drawString", "1008", 0, 0, 1.5, 4.5, 0xc0c0c0},     // station id
    };
    // Present weather 3 and past weather 2 draw nothing; precipitation is missing.
    ASSERT_EQ(e.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < e.size(); ++i) {
        const Want& w = want[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].name, w.name);
        EXPECT_EQ(e[i].rgb, w.rgb);
        if (e[i].name == "drawString") {
            EXPECT_EQ(e[i].text, w.text);
            // A string is anchored at the station's own pixel, and its offset in character cells
            // is passed separately. Strings hold that offset in arguments 2 and 3, weather symbols
            // in 3 and 4.
            EXPECT_NEAR(e[i].args[0], x, 1e-3);
            EXPECT_NEAR(e[i].args[1], y, 1e-3);
            EXPECT_FLOAT_EQ(e[i].args[2], w.dx);
            EXPECT_FLOAT_EQ(e[i].args[3], w.dy);
            EXPECT_FLOAT_EQ(e[i].args[5], 0.6f);
        } else if (e[i].name == "drawWeatherSymbol") {
            EXPECT_EQ(e[i].args[0], w.code);
            EXPECT_FLOAT_EQ(e[i].args[3], w.dx);
            EXPECT_FLOAT_EQ(e[i].args[4], w.dy);
            EXPECT_EQ(e[i].args[7], w.index);
        } else {
            EXPECT_FLOAT_EQ(e[i].args[0], 5);
            // The barb is not drawn at the raw 100 degrees: compute_wind_delta for the station's
            // position is added to the direction.
            EXPECT_NEAR(e[i].args[1], 100 + mGraphicComponent::compute_wind_delta(15.47f, 78.25f),
                        1e-3);
            EXPECT_FLOAT_EQ(e[i].args[4], 0.2f);
        }
    }
}

TEST_F(SurfaceLayer, WeatherCloudPressureAndPrecipitationTables) {
    // An index of -1 or a null text means that the element must not be drawn. Pressure codes are
    // padded to three digits, so 45 becomes 045 and 0 becomes 000. Rain below 1 keeps one decimal,
    // as in 0.3 and 0.0, and from 1 upwards it is rounded to a whole number, so 12.6 becomes 13.
    struct Case {
        int weather;
        int cloud;
        double pressure;
        double rain;
        int weather_index;
        int cloud_index;
        const char* pressure_text;
        const char* rain_text;
    } cases[] = {
        {2, 10, 132, 0.3, -1, 8, "132", "0.3"},   {100, -1, 45, 12.6, -1, 0, "045", "13"},
        {101, 9999, 7, 13, -1, -1, "007", "13"},  {102, 0, 100, 0, 0, 0, "100", "0.0"},
        {95, 4, 998, 1, 93, 3, "998", "1"},       {4, 8, 9999, 9999, 2, 6, nullptr, nullptr},
        {200, 5, 0, 9999, -1, 4, "000", nullptr},
    };
    for (const Case& c : cases) {
        micapsData1Record r = station(1, 110, 10);
        r.present_weather = c.weather;
        r.total_cloud = c.cloud;
        r.pressure = c.pressure;
        r.precipitation_6h = c.rain;
        // The same change is set in each case as a probe: it must be drawn even where the present
        // weather has no symbol.
        r.pressure_change_3h = -5;
        std::vector<PlottedElement> e = draw_all(r);
        SCOPED_TRACE(c.weather);
        int weather = -1, cloud = -1;
        for (const PlottedElement& p : e) {
            if (p.name != "drawWeatherSymbol") continue;
            // Symbol code 169 is the present weather and 165 the total cloud. If neither turns up,
            // the -1 set above stays and is compared as not drawn.
            if (p.args[0] == 169) weather = static_cast<int>(p.args[7]);
            if (p.args[0] == 165) cloud = static_cast<int>(p.args[7]);
        }
        EXPECT_EQ(weather, c.weather_index);
        EXPECT_EQ(cloud, c.cloud_index);
        const PlottedElement* change = find_text(e, "-5");
        EXPECT_NE(change, nullptr) << "elements after present weather still draw";
        // The pressure is looked for by its colour, which no other element of the station model
        // above uses, because its text differs from case to case.
        const PlottedElement* p = nullptr;
        for (const PlottedElement& q : e)
            if (q.rgb == 0x00ffff) p = &q;
        if (c.pressure_text) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->text, c.pressure_text);
        } else {
            EXPECT_EQ(p, nullptr);
        }
        // The rain is looked for by its offset of 1.5 and 3 cells, a place left empty in the
        // station model above, where precipitation is missing.
        const PlottedElement* rain = nullptr;
        for (const PlottedElement& q : e)
            if (q.name == "drawString" && q.args[2] == 1.5 && q.args[3] == 3) rain = &q;
        if (c.rain_text) {
            ASSERT_NE(rain, nullptr);
            EXPECT_EQ(rain->text, c.rain_text);
        } else {
            EXPECT_EQ(rain, nullptr);
        }
    }
    EXPECT_EQ(mGraphicLayerSurface::past_weather_index(4), 43);
    EXPECT_EQ(mGraphicLayerSurface::past_weather_index(9), 94);
    EXPECT_EQ(mGraphicLayerSurface::past_weather_index(3), -1);
}

// Speed and direction must both be present and the speed above zero. Direction 0 is a real
// direction, not a missing one, and 0.4 still gets a barb although it would round to 0.
TEST_F(SurfaceLayer, BarbOnlyForAWholeWind) {
    struct Case {
        double speed, direction;
        bool barb;
    } cases[] = {
        {0, 270, false}, {9999, 270, false}, {4, 9999, false}, {4, 0, true}, {0.4, 90, true}};
    for (const Case& c : cases) {
        micapsData1Record r = station(1, 110, 10);
        r.wind_speed = c.speed;
        r.wind_direction = c.direction;
        mGraphicLayerSurface layer("s", observations({r}));
        rec->clear();
        layer.Draw();
        EXPECT_EQ(rec->count("drawWind"), c.barb ? 1 : 0) << c.speed << " " << c.direction;
    }
}

TEST_F(SurfaceLayer, PressureAnalysisTakesTheStationsOwnWinds) {
    std::vector<micapsData1Record> s;
    for (int i = 0; i < 4; ++i) s.push_back(station(i + 1, 100 + i, 30));
    // Codes from 500 up are tenths above 900 hPa, so 850 gives 900 + 85.0. Lower codes are tenths
    // above 1000 hPa, so 45 gives 1000 + 4.5.
    s[0].pressure = 850;  // 985 hPa
    s[0].wind_direction = 270;
    s[0].wind_speed = 12.4;  // packed as a whole 12
    s[1].pressure = 800;     // 980 hPa: the reader's decoding splits the codes at 500
    s[1].wind_direction = 9999;
    s[1].wind_speed = 5;
    s[2].pressure = 45;  // 1004.5 hPa
    s[2].wind_direction = 90;
    s[2].wind_speed = 9999;
    s[2].flag1 = 7;  // the code fields stay out of the analysis
    s[2].flag2 = 3;
    s[3].lon = 9999;  // not placed: left out
    mGraphicLayerSurface layer("s", observations(s));
    micaps_data3 v;
    ASSERT_TRUE(layer.station_values(0, v));
    ASSERT_EQ(v.stations.size(), 3u);
    EXPECT_DOUBLE_EQ(v.stations[0].value, 985.0);
    // For the pressure the altitude field carries the wind instead: the direction plus 10000 times
    // the whole speed. Here 270 and 12 give 120270. If either part is missing the field is 0, as
    // for the other two stations.
    EXPECT_DOUBLE_EQ(v.stations[0].altitude, 270 + 120000);
    EXPECT_DOUBLE_EQ(v.stations[1].value, 980.0);
    EXPECT_DOUBLE_EQ(v.stations[1].altitude, 0);
    EXPECT_DOUBLE_EQ(v.stations[2].value, 1004.5);
    EXPECT_DOUBLE_EQ(v.stations[2].altitude, 0);
    s[0].altitude = 1500;
    s[0].temperature = -3;
    // The first layer holds a copy of the old records, so a second one is needed to see the
    // changed altitude and temperature.
    mGraphicLayerSurface other("s", observations(s));
    ASSERT_TRUE(other.station_values(2, v));
    EXPECT_DOUBLE_EQ(v.stations[0].value, -3);
    EXPECT_DOUBLE_EQ(v.stations[0].altitude, 1500) << "the altitude for the other kinds";
    // Kind 0 is the pressure and kind 2 the temperature; kind 1 has no values to analyse here.
    EXPECT_FALSE(other.station_values(1, v));
    obj_analysis_param oa = {0, 160, 0, 80, 1, 3, 0, false};
    isoline_analysis_param ia;
    EXPECT_FALSE(other.ComputeIsoline(-1, oa, ia)) << "no entries to re-analyse";
    EXPECT_FALSE(other.ComputeIsoline(5, oa, ia));
}

TEST_F(SurfaceLayer, RealSampleAnalysesPressureAndThinsToOnePlotPerCell) {
    micaps_data1 d;
    const std::string path = fixture("type1/15031214.000");
    ASSERT_EQ(read_datatype1(path.c_str(), d), 0);
    mGraphicLayerSurface layer(path.c_str(), d);
    // The first four numbers bound the analysis: 70 to 140 E and 15 to 55 N.
    obj_analysis_param oa = {70, 140, 15, 55, 1, 3, 0, false};
    isoline_analysis_param ia;
    ia.by_range = true;
    ia.level_step = 2.5;
    testing::internal::CaptureStdout();
    // The result is kept and checked only after the capture has ended, so that a failed assertion
    // does not leave the output captured.
    bool made = layer.ComputeIsoline(0, oa, ia);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made);
    ASSERT_EQ(layer.contours.size(), 1u);
    EXPECT_EQ(layer.contours[0].contour_kind, 0);
    EXPECT_GE(layer.contours[0].ia.level_begin, 980);
    EXPECT_LT(layer.contours[0].ia.level_end, 1060);

    rec->clear();
    layer.Draw();
    // This count is taken before thinning is switched on and serves as the measure for the thinned
    // one.
    const int unthinned = rec->count("drawWind");
    mGraphicComponent::apply_dynamic_content = true;
    rec->clear();
    layer.Draw();
    const int thinned = rec->count("drawWind");
    EXPECT_GT(thinned, 20);
    // Thinned, the cells of the whole world draw, the visible ones among them.
    EXPECT_LT(thinned, unthinned);
    // A cell spans 60 pixels on this cylindrical map: a 60-pixel square meets
    // at most four cells, so it holds at most four plots.
    std::map<std::pair<int, int>, int> per_square;
    for (const mgral_recorded_call* c : rec->named("drawWind"))
        ++per_square[{static_cast<int>(std::floor(c->args[2] / 60)),
                      static_cast<int>(std::floor(c->args[3] / 60))}];
    for (const auto& square : per_square) EXPECT_LE(square.second, 4);
}

TEST_F(SurfaceLayer, SettingsLineHoldsTwelveWords) {
    tagGraphicLayerSurfaceParam p;
    // The field is given a value other than its default to show that it does not reach the line.
    p.show_by_level = 1;
    std::ostringstream out;
    out << p;
    // The colours are written as decimal numbers with the alpha byte on top: 4288169991 is
    // 0xff984807, the wind colour of the station model above, and 4278255615 is 0xff00ffff, the
    // pressure colour.
    EXPECT_EQ(out.str(),
              "117 0 4290822336 4288169991 4278255615 4294901760 4290822336 4294901760 "
              "4278255360 4294902015 4294902015 4294901760\n");
    tagGraphicLayerSurfaceParam q;
    // The twelve different numbers show the order of reading: the flags take the first word and
    // the temperature colour the last.
    std::istringstream in("1 2 3 4 5 6 7 8 9 10 11 12");
    in >> q;
    EXPECT_EQ(q.show_by_level, 0u) << "not in the line";
    EXPECT_EQ(q.show_flags, 1u);
    EXPECT_EQ(q.temperature_color, 12u);
}

}  // namespace
