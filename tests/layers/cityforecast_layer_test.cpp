// City forecasts (MICAPS type 8) and station lists (type 17), on the recording toolkit.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "data/micaps_station_files.h"
#include "layers/station/mGraphicLayerCityforecast.h"
#include "layers/station/mGraphicLayerStationInfo.h"
#include "station_fixture.h"

namespace {

// Every forecast field starts as 9999, the value the layer treats as missing, so a test sets only
// the fields it wants drawn. Members not named here are zero from the initialiser.
micapsData8Record city(int id, double lon, double lat) {
    micapsData8Record c = {};
    c.station_id = id;
    c.lon = lon;
    c.lat = lat;
    c.weather1 = c.weather2 = 9999;
    c.wind_direction1 = c.wind_direction2 = 9999;
    c.wind_force1 = c.wind_force2 = 9999;
    c.temperature1 = c.temperature2 = 9999;
    return c;
}

// Sets station_count from the vector, so the count and the stations cannot disagree whatever a
// test passes, the empty list included.
micaps_data8 forecasts(const std::vector<micapsData8Record>& cities) {
    micaps_data8 d;
    std::snprintf(d.description, sizeof d.description, "city forecasts");
    d.stations = cities;
    d.station_count = int(cities.size());
    return d;
}

// Copies the recorded calls of one drawing function and keeps their order, so index i of the
// result is the i-th such call. Without a match the result is empty.
std::vector<PlottedElement> named(const std::vector<PlottedElement>& e, const std::string& name) {
    std::vector<PlottedElement> out;
    for (const PlottedElement& p : e)
        if (p.name == name) out.push_back(p);
    return out;
}

// An equidistant map of 116 E twice as wide as the fixture's: about 40 to 190 E, 54 S to 54 N.
void wide_map() {
    // Both handles are released before they are overwritten, as their old projections could not be
    // reached afterwards. The flat and the globe projection get the same centre, 116 E on the
    // equator.
    ReleaseMP(hMP);
    ReleaseMP(hMP3d);
    hMP = GetMP(5, 400, 300, 116.0f, 0.0f, 0.05f);
    hMP3d = GetMP(5, 0, 0, 116.0f, 0.0f, 0.0001f);
}

}  // namespace

// A map wide enough for the cities of the tests.
class CityforecastLayer : public StationFixture {
  protected:
    // The fixture must be set up first: wide_map replaces the projections held in the global
    // handles.
    void SetUp() override {
        StationFixture::SetUp();
        wide_map();
    }
};

// Each row puts one code and one wind class into both forecast slots, so a drawn item appears
// twice and a rejected one not at all. Weather 4 with class 3 gives two red symbols 136 and two
// barbs of speed 12. The rows also mark the limits: weather 21 is drawn but 22 is not, wind class
// 9 is drawn but 10 is not.
TEST_F(CityforecastLayer, WeatherCodesAndWindClasses) {
    struct Case {
        int weather, wind_class;
        int symbols;  // drawn weather symbols (both slots carry the code)
        int symbol;
        unsigned int rgb;
        int barbs;
        float speed;
    } cases[] = {
        {4, 3, 2, 136, 0xff0000, 2, 12}, {22, 0, 0, 0, 0, 0, 0},
        {23, 10, 0, 0, 0, 0, 0},         {-1, 9, 0, 0, 0, 2, 34},
        {0, 1, 2, 131, 0x00ffff, 2, 8},  {21, 9999, 2, 127, 0xffff00, 0, 0},
    };
    for (const Case& c : cases) {
        micapsData8Record r = city(1, 116, 30);
        r.weather1 = r.weather2 = c.weather;
        r.wind_force1 = r.wind_force2 = c.wind_class;
        // A valid direction in every row leaves the wind class alone to decide whether a barb
        // appears.
        r.wind_direction1 = r.wind_direction2 = 90;
        mGraphicLayerCityforecast layer("f", forecasts({r}));
        layer.show_flags = 0x0f;
        rec->clear();
        layer.Draw();
        std::vector<PlottedElement> e = plotted(*rec);
        std::vector<PlottedElement> symbols = named(e, "drawWeatherSymbol");
        std::vector<PlottedElement> barbs = named(e, "drawWind");
        // The count is asserted before the loop, which would check nothing if no symbol had been
        // recorded.
        ASSERT_EQ(int(symbols.size()), c.symbols) << c.weather;
        for (const PlottedElement& s : symbols) {
            EXPECT_EQ(s.args[0], c.symbol);
            EXPECT_EQ(s.rgb, c.rgb);
        }
        ASSERT_EQ(int(barbs.size()), c.barbs) << c.wind_class;
        for (const PlottedElement& b : barbs) {
            EXPECT_FLOAT_EQ(b.args[0], c.speed);
            EXPECT_EQ(b.rgb, 0x984807u);
        }
    }
}

TEST_F(CityforecastLayer, TemperaturesIdAndDotAtTheirOffsets) {
    micapsData8Record r = city(58367, 121.43, 31.17);
    r.temperature1 = 7;
    r.temperature2 = -2;
    mGraphicLayerCityforecast layer("f", forecasts({r}));
    layer.show_flags = 0xff;
    layer.Draw();
    std::vector<PlottedElement> e = plotted(*rec);
    float x, y;
    image_of(121.43f, 31.17f, &x, &y);
    ASSERT_EQ(named(e, "drawStationAsDot").size(), 1u);
    EXPECT_EQ(named(e, "drawStationAsDot")[0].rgb, 0xff00ffu);
    struct Want {
        const char* text;
        float dx, dy;
        unsigned int rgb;
    } want[] = {
        {"7", -1.5f, -0.5f, 0x00ffff}, {"-2", -1.5f, 1, 0x00ffff}, {"58367", 0, 2, 0xc0c0c0}};
    // All three texts hang on the same projected station point in args 0 and 1; only the offsets
    // in args 2 and 3 keep them apart.
    for (const Want& w : want) {
        const PlottedElement* t = find_text(e, w.text);
        ASSERT_NE(t, nullptr) << w.text;
        EXPECT_NEAR(t->args[0], x, 1e-3);
        EXPECT_NEAR(t->args[1], y, 1e-3);
        EXPECT_FLOAT_EQ(t->args[2], w.dx);
        EXPECT_FLOAT_EQ(t->args[3], w.dy);
        EXPECT_EQ(t->rgb, w.rgb);
    }
    // Missing temperatures are left out; the default hides the id.
    mGraphicLayerCityforecast plain("f", forecasts({city(1, 121, 31)}));
    // Drops the first layer's calls, which would otherwise count as strings and dots of this one.
    rec->clear();
    plain.Draw();
    e = plotted(*rec);
    EXPECT_EQ(named(e, "drawString").size(), 0u);
    EXPECT_EQ(named(e, "drawStationAsDot").size(), 1u);
}

TEST_F(CityforecastLayer, SettingsBlockAndOwnThinning) {
    mGraphicLayerCityforecast a("f", forecasts({city(1, 116, 30), city(2, 116.01, 30.01)}));
    // Values unlike the defaults, so a setting that the reader skipped would show up in the
    // written block.
    a.show_flags = 1;
    a.wind_color = 5;
    std::stringstream in("191 4294902015 4290822336 4278255360 4288169991 4278255615\n");
    in >> a;
    std::ostringstream out;
    out << a;
    mGraphicLayerCityforecast fresh("g", forecasts({}));
    std::ostringstream defaults;
    defaults << fresh;
    EXPECT_EQ(out.str(), defaults.str());
    // The literal fixes the format as well as the defaults. Colours are written as decimal ARGB:
    // 4288169991 is 0xff984807, the barb colour, and 4278255615 is 0xff00ffff, the temperature
    // colour.
    EXPECT_EQ(out.str(), "191 4294902015 4290822336 4278255360 4288169991 4278255615\n");

    mGraphicComponent::apply_dynamic_content = true;
    mGraphicLayerCityforecast b("f", forecasts({city(1, 116, 30), city(2, 116.01, 30.01)}));
    for (int frame = 0; frame < 3; ++frame) {
        a.Draw();
        b.Draw();
    }
    // The layers drew in turn for three frames, yet each histogram was built just once: neither a
    // new frame nor the other layer's drawing makes it stale.
    EXPECT_EQ(a.histogram.rebuild_count, 1);
    EXPECT_EQ(b.histogram.rebuild_count, 1);
    // Both cities share one 60-pixel cell: one plot per layer and frame.
    rec->clear();
    a.Draw();
    EXPECT_EQ(named(plotted(*rec), "drawStationAsDot").size(), 1u);
}

TEST_F(CityforecastLayer, RealSamplePlots) {
    micaps_data8 d;
    ASSERT_EQ(read_datatype8(fixture("type8/15031220.024").c_str(), d), 0);
    ASSERT_EQ(d.stations.size(), 2395u);
    mGraphicLayerCityforecast layer("f", d);
    // Calls the station plotter directly, so every record of the file passes through it.
    for (int i = 0; i < int(d.stations.size()); ++i) layer.draw_one_station(i);
    std::vector<PlottedElement> e = plotted(*rec);
    EXPECT_GT(named(e, "drawStationAsDot").size(), 1000u);
    EXPECT_GT(named(e, "drawWeatherSymbol").size(), 1000u);
    EXPECT_GT(named(e, "drawString").size(), 2000u);
    // 45005 (Hong Kong): weather 1 (symbol 132, cyan), 16 and 19 degrees, no wind.
    const PlottedElement* t1 = find_text(e, "16");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->rgb, 0x00ffffu);
}

class StationInfoLayer : public StationFixture {
  protected:
    void SetUp() override {
        StationFixture::SetUp();
        wide_map();
    }
    // EXPECT is used because ASSERT can only return from a void function; after a failed read the
    // caller still gets the record set.
    micaps_data17 read() {
        micaps_data17 d;
        EXPECT_EQ(read_datatype17(fixture("type17/jxstation.txt").c_str(), d), 0);
        EXPECT_EQ(d.stations.size(), 86u);
        return d;
    }
};

// The last two digits are minutes and the rest degrees: 2902 is 29 + 2/60 = 29.0333. The sign
// covers both parts, so -3530 is -35.5, and -15, with no whole degrees, is still negative at
// -0.25.
TEST_F(StationInfoLayer, DegreeMinuteCodes) {
    const std::array<std::pair<int, float>, 5> cases = {
        {{2902, 29.0333333f}, {-3530, -35.5f}, {11435, 114.583333f}, {0, 0}, {-15, -0.25f}}};
    for (const auto& c : cases) {
        micapsData17Record r = {};
        r.lon = r.lat = c.first;
        EXPECT_NEAR(mGraphicLayerStationInfo::station_lat(r), c.second, 1e-4) << c.first;
    }
}

TEST_F(StationInfoLayer, NamesAsIconvReadsThemAndDefaultColours) {
    mGraphicLayerStationInfo layer("s", read());
    EXPECT_EQ(layer.show_flags, 6);
    layer.Draw();
    std::vector<PlottedElement> e = plotted(*rec);
    // The oracle: iconv's reading of the same file bytes, the last word of each station line.
    std::string out = ::testing::TempDir() + "jx_utf8.txt";
    // Needs a shell and the iconv program; the exit status is asserted before the converted file
    // is read.
    std::string command = "iconv -f GBK -t UTF-8 " + fixture("type17/jxstation.txt") + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    // Skips the header line, which holds no station.
    std::getline(in, line);
    std::vector<std::string> names;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w, last;
        while (words >> w) last = w;
        // A blank line leaves last empty and must not add a name, or all later indices would
        // shift.
        if (!last.empty()) names.push_back(last);
    }
    ASSERT_EQ(names.size(), 86u);
    std::vector<PlottedElement> texts = named(e, "drawString");
    ASSERT_EQ(texts.size(), 86u);  // names only: ids are off
    // Compared index by index, so the names must also be drawn in file order.
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, names[i]) << i;
        EXPECT_EQ(texts[i].rgb, 0u);
    }
    EXPECT_EQ(named(e, "drawStationAsDot").size(), 86u);
}

TEST_F(StationInfoLayer, ClickSelectsWithinTheRadius) {
    mGraphicLayerStationInfo layer("s", read());
    const float lon = mGraphicLayerStationInfo::station_lon(layer.data.stations[0]);
    const float lat = mGraphicLayerStationInfo::station_lat(layer.data.stations[0]);
    // West of the first station (Xiushui) the list has no other station within a degree.
    layer.update_current_stataion(lon - 0.4f, lat);
    EXPECT_EQ(layer.current_station, -1);
    // A click 0.4 degrees away missed and one 0.3 degrees away selects, so the radius on this map
    // lies between the two.
    layer.update_current_stataion(lon - 0.3f, lat);
    EXPECT_EQ(layer.current_station, 0);
    layer.set_current_stataion_id(layer.data.stations[5].station_id);
    EXPECT_EQ(layer.current_station, 5);
    // An id that is not in the list leaves the earlier selection as it was.
    layer.set_current_stataion_id(-77);
    EXPECT_EQ(layer.current_station, 5);
    mGraphicComponent::highlight_color = 0xff7030a0;
    layer.Draw();
    std::vector<PlottedElement> dots = named(plotted(*rec), "drawStationAsDot");
    ASSERT_EQ(dots.size(), 86u);
    // Dots come in list order, so index 5 is the selected station and 4 an ordinary neighbour. The
    // recorded colour has no alpha: 0xff7030a0 becomes 0x7030a0.
    EXPECT_EQ(dots[5].rgb, 0x7030a0u);
    EXPECT_EQ(dots[4].rgb, 0u);
    // The colour is static and would carry over into tests run later in the same process.
    mGraphicComponent::highlight_color = 0xffffffff;
}

// Without a range the layer must draw all stations, not none.
TEST_F(StationInfoLayer, WithoutAVisibleRangeEveryStationDraws) {
    mGraphicLayerStationInfo layer("s", read());
    // Half a world away from Jiangxi: the flat view's range leaves every station out.
    use_projection(5, -64.0f, 0.0f);
    layer.Draw();
    const size_t flat_dots = named(plotted(*rec), "drawStationAsDot").size();
    // On the globe with nothing under the edges no range is found.
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    rec->rayHits = 0;
    rec->clear();
    layer.Draw();
    EXPECT_EQ(named(plotted(*rec), "drawStationAsDot3").size(), 86u);
    // Shows that the range does filter in the flat view, so the full 86 on the globe comes from
    // having no range.
    EXPECT_LT(flat_dots, 86u);
}
