// Typhoon (MICAPS type 7) and cyclone-track (rainbow type 7) layers, read from small files in
// the readers' formats and drawn on the recording toolkit.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "data/micaps_station_files.h"
#include "data/rainbow_files.h"
#include "layers/station/mCycloneIntensity.h"
#include "layers/station/mGraphicLayerTCGI.h"
#include "layers/station/mGraphicLayerTyphoon.h"
#include "station_fixture.h"
#include "util/mColorTables.h"

namespace {

// The temporary stream is flushed and closed at the semicolon, so a caller can read the file at
// once. A second call with the same name overwrites the first file.
std::string write_file(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// Two observed points (speeds 10.8 and 24.4, radii 200/100 and 0/0), then two forecast points.
const char* kTyphoon =
    "diamond 7 typhoon_track\n"
    "MUIFA 1109 9 4\n"
    "11 8 1 8 0 130.0 20.0 990 10.8 200 100 0 0\n"
    "11 8 1 14 0 129.0 21.0 980 24.4 0 0 0 0\n"
    "11 8 1 14 24 127.0 23.0 970 51 0 0 0 0\n"
    "11 8 1 14 48 125.0 25.0 970 9999 0 0 0 0\n";

// Every call reuses typhoon.txt, which works because the records are already in r before the next
// call rewrites the file.
micaps_data7 read_typhoon(const std::string& text) {
    micaps_data7 r;
    EXPECT_EQ(read_datatype7(write_file("typhoon.txt", text).c_str(), r), 0);
    return r;
}

// Drops the alpha byte, since the plotted elements are compared by their 24-bit colour while the
// tables hold 32-bit values.
unsigned int rgb(unsigned int argb) { return argb & 0xffffff; }

}  // namespace

// The class bound at 10.8 is exclusive and compared as a double. The float 10.8f widens to about
// 10.80000019, just above the bound, so it gives class 1 where the double 10.8 gives 0. The float
// 24.4f widens to about 24.3999996 and stays in class 2. A speed of 9999 means missing and gives
// -1.
TEST(CycloneIntensity, ThresholdsAndTheFloatWidening) {
    struct Case {
        double speed;
        int level;
    } cases[] = {
        {10.8, 0},          {10.9, 1},          {24.4, 2},         {51, 6},    {0, 0},
        {double(10.8f), 1}, {double(24.4f), 2}, {double(51.f), 6}, {9999, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(findIntensityLevel(c.speed), c.level) << c.speed;
    // The second argument is a fallback: a valid class ignores it, and class -1 returns it
    // unchanged.
    EXPECT_EQ(intensity_color(6, 1), 0xfffe0000u);
    EXPECT_EQ(intensity_color(-1, 0xff0000ffu), 0xff0000ffu);
}

class TyphoonLayer : public StationFixture {};

TEST_F(TyphoonLayer, DefaultsShowNameObservedTrackOnly) {
    mGraphicLayerTyphoon layer("t.txt", read_typhoon(kTyphoon));
    // 25 is 1 + 8 + 16. Bit 0x20, which draws the forecast track, is not among them, so the two
    // forecast points of the file must leave no mark here.
    EXPECT_EQ(layer.show_flags, 25u);
    // The name comes from the header line of the data, not from the "t.txt" given to the
    // constructor.
    EXPECT_EQ(layer.name(), "typhoon_track");
    layer.Draw();
    std::vector<PlottedElement> e = plotted(*rec);
    // Name at the first observed point, in the track colour; no code, no number.
    float x0, y0, x1, y1;
    image_of(130, 20, &x0, &y0);
    image_of(129, 21, &x1, &y1);
    const PlottedElement* name = find_text(e, "MUIFA");
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->args[0], x0, 1e-3);
    EXPECT_NEAR(name->args[1], y0, 1e-3);
    EXPECT_EQ(name->rgb, 0x0000ffu);
    EXPECT_EQ(find_text(e, "1109"), nullptr);
    EXPECT_EQ(find_text(e, "9"), nullptr);
    // One segment, from the first to the second observed point, width 2, class colour of 24.4.
    std::vector<const mgral_recorded_call*> lines = rec->named("drawGeometricObject");
    // A fatal check, because the lines after it index into the vector.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->args[0], 1);
    ASSERT_EQ(lines[0]->points.size(), 2u);
    EXPECT_NEAR(lines[0]->points[0].x, x0, 1e-3);
    EXPECT_NEAR(lines[0]->points[1].x, x1, 1e-3);
    EXPECT_EQ(rec->named("setLineWidth")[0]->args[0], 2);
    // Two observed symbols, classes 1 (10.8 read as a float) and 2; no forecast symbol.
    std::vector<PlottedElement> shapes;
    for (const PlottedElement& p : e)
        if (p.name == "drawGeometricShape") shapes.push_back(p);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].rgb, rgb(MCOLOR_TROPICAL_CYCLONE[1]));
    EXPECT_EQ(shapes[1].rgb, rgb(MCOLOR_TROPICAL_CYCLONE[2]));
    EXPECT_EQ(shapes[0].args[0], 8);
}

TEST_F(TyphoonLayer, ForecastTrackLabelsAndCircles) {
    mGraphicLayerTyphoon layer("t.txt", read_typhoon(kTyphoon));
    layer.show_flags = 0xff;
    layer.Draw();
    std::vector<PlottedElement> e = plotted(*rec);
    EXPECT_NE(find_text(e, "1109"), nullptr);
    EXPECT_NE(find_text(e, "9"), nullptr);
    // Circles 200 and 100 km at the first point only (the second has radius 0).
    int loops = 0;
    // Object kind 2 is used for the closed circles and kind 1 for track segments, so the first
    // argument tells them apart.
    for (const mgral_recorded_call* c : rec->named("drawGeometricObject"))
        if (c->args[0] == 2) {
            ++loops;
            EXPECT_EQ(c->points.size(), 36u);
        }
    EXPECT_EQ(loops, 2);
    // Forecast segments dashed: 129/21 -> 127/23 in class 6, 127/23 -> 125/25 in the track
    // colour (speed missing).
    EXPECT_EQ(rec->last("setLineStyle")->args[0], 0);
    bool dashed = false;
    for (const mgral_recorded_call& c : rec->calls)
        if (c.name == "setLineStyle" && c.args[0] == 1 && c.args[1] == 0x0f0f) dashed = true;
    EXPECT_TRUE(dashed);
    std::vector<PlottedElement> forecast_lines;
    for (const PlottedElement& p : e)
        if (p.name == "drawGeometricObject" && p.args[0] == 1 && p.args[1] == 2)
            forecast_lines.push_back(p);
    // the observed segment (class 2) and two forecast segments
    ASSERT_EQ(forecast_lines.size(), 3u);
    // With class colouring off, forecast segments take forecast_color. The settings are changed
    // after a Draw, so this also checks that the next Draw picks them up. The recorder is cleared
    // first so that the colour can only come from the second pass.
    layer.intensity_coloring = false;
    layer.forecast_color = 0xff123456;
    rec->clear();
    layer.Draw();
    bool forecast_colour = false;
    for (const PlottedElement& p : plotted(*rec))
        if (p.name == "drawGeometricObject" && p.rgb == 0x123456) forecast_colour = true;
    EXPECT_TRUE(forecast_colour);
}

// A forecast segment joins a point to the one before it, and the first point here has none. Two
// points must therefore give one segment that starts at 130/20, not an extra one from an unset
// position.
TEST_F(TyphoonLayer, RecordStartingWithAForecastHasNoSegmentToNowhere) {
    mGraphicLayerTyphoon layer("t.txt", read_typhoon("diamond 7 x\nA B 1 2\n"
                                                     "11 8 1 8 12 130.0 20.0 990 30 0 0 0 0\n"
                                                     "11 8 1 8 24 128.0 22.0 990 30 0 0 0 0\n"));
    // Only the forecast track bit, so that every recorded drawGeometricObject call is a forecast
    // segment.
    layer.show_flags = 0x20;
    layer.Draw();
    std::vector<const mgral_recorded_call*> lines = rec->named("drawGeometricObject");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->points.size(), 2u);  // 130/20 -> 128/22 only
    float x, y;
    image_of(130, 20, &x, &y);
    EXPECT_NEAR(lines[0]->points[0].x, x, 1e-3);
    EXPECT_NEAR(lines[0]->points[0].y, y, 1e-3);
}

// Checks the circle against the geod program of PROJ, which must be installed and on the path. For
// each of the 36 points, geod solves the inverse problem from the centre and returns two azimuths
// and the distance in km.
TEST_F(TyphoonLayer, WindCircleLiesAtItsRadiusByGeod) {
    double lons[36], lats[36];
    mGraphicLayerTyphoon::wind_circle_points(120, 30, 200, lons, lats);
    std::string input;
    for (int k = 0; k < 36; ++k) {
        char line[128];
        // geod reads latitude before longitude, whereas wind_circle_points takes the centre with
        // longitude first.
        std::snprintf(line, sizeof line, "30 120 %.8f %.8f\n", lats[k], lons[k]);
        input += line;
    }
    std::string in_path = write_file("geod_in.txt", input);
    std::string out_path = ::testing::TempDir() + "geod_out.txt";
    std::string command = "geod +ellps=WGS84 +units=km -I -f %.4f < " + in_path + " > " + out_path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream out(out_path);
    std::string az1, az2;
    double distance;
    int count = 0;
    // The azimuths are read as words because only the distance matters. The loop ends quietly at
    // the first line it can't parse, so the count after it is what catches short output.
    while (out >> az1 >> az2 >> distance) {
        // The tolerance of 4 km is 2 percent of the radius.
        EXPECT_NEAR(distance, 200, 4) << "point " << count;
        ++count;
    }
    EXPECT_EQ(count, 36);
}

TEST_F(TyphoonLayer, SettingsLineKeepsTheIntensityFlag) {
    mGraphicLayerTyphoon a("a", read_typhoon(kTyphoon)), b("b", read_typhoon(kTyphoon));
    a.show_flags = 0xf7;
    a.circle2_color = 0xff00ff00;
    a.intensity_coloring = false;
    std::stringstream s;
    s << a;
    // Colours are written as decimal ARGB: 4278255360 is 0xff00ff00, the circle2_color set above.
    // 247 is 0xf7, and the eighth number is the intensity flag.
    EXPECT_EQ(s.str(), "247 8 8 4278190335 4278190335 4288169991 4278255360 0\n");
    s >> b;
    EXPECT_EQ(b.show_flags, 0xf7u);
    EXPECT_EQ(b.circle2_color, 0xff00ff00u);
    EXPECT_FALSE(b.intensity_coloring);
    // An older line of seven numbers leaves the flag as it was and reads on.
    std::stringstream old("25 8 8 4278190335 4278190335 4288169991 4294901760\nnext\n");
    old >> b;
    EXPECT_EQ(b.show_flags, 25u);
    EXPECT_FALSE(b.intensity_coloring);
    std::string word;
    old >> word;
    EXPECT_EQ(word, "next");
    // Replacing carries all eight settings.
    a.update_graph_param(&b);
    // 0xffff0000 is the 4294901760 that b took from the older line, replacing the green set on a.
    EXPECT_EQ(a.circle2_color, 0xffff0000u);
}

namespace {

// One point line has 23 numbers: hour, longitude, latitude, two fixed values, the speed and 17
// zeros that fill the remaining columns.
std::string tcgi_point(int hour, double lon, double lat, double speed) {
    std::ostringstream s;
    s << hour << " " << lon << " " << lat << " 1000 0 " << speed;
    for (int k = 0; k < 17; ++k) s << " 0";
    s << "\n";
    return s.str();
}

// Five tracks; track 0 has points every 3 hours, a 999 break and a missing speed.
std::string tcgi_file() {
    std::string t = "rainbow 7 tcgi_product\n2016 7 21 8\n";
    // Each track is the previous one moved a degree east. The 7 that ends the header line is the
    // number of point lines that follow and must change with them.
    for (int k = 0; k < 5; ++k) {
        t += "T" + std::to_string(k) + " x LABEL" + std::to_string(k) + " 7\n";
        t += tcgi_point(0, 120 + k, 20, 10.8);
        t += tcgi_point(3, 121 + k, 21, 20);
        t += tcgi_point(6, 122 + k, 22, 24.4);
        t += tcgi_point(12, 999, 999, 30);
        t += tcgi_point(18, 124 + k, 24, 51);
        t += tcgi_point(24, 125 + k, 25, 9999);
        t += tcgi_point(30, 126 + k, 26, 40);
    }
    return t;
}

}  // namespace

class CycloneTrackLayer : public StationFixture {
  protected:
    rainbow_data7 read() {
        rainbow_data7 r;
        EXPECT_EQ(read_rainbow7(write_file("tcgi.txt", tcgi_file()).c_str(), r), 0);
        EXPECT_EQ(r.tracks.size(), 5u);
        return r;
    }
};

// Each track reaches the toolkit as a single call, so five tracks give five objects, in track
// order.
TEST_F(CycloneTrackLayer, StepsJoinsBreaksLabelsAndColours) {
    mGraphicLayerTCGI layer("c.txt", read());
    EXPECT_EQ(layer.name(), "tcgi_product");
    layer.Draw();
    std::vector<PlottedElement> e = plotted(*rec);
    // Track colours: the first four entries of the contour table, the fifth repeats the first.
    const unsigned int expected[5] = {0x000000, 0x00b050, 0xff0000, 0x00ffff, 0x000000};
    std::vector<PlottedElement> lines;
    for (const PlottedElement& p : e)
        if (p.name == "drawGeometricObject") lines.push_back(p);
    ASSERT_EQ(lines.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(lines[k].rgb, expected[k]) << k;
    // Track 0, hour step 6: hours 0, 6 drawn, 3 passed over, 999 breaks, 18 starts anew,
    // 24 (no wind) keeps 18's position, 30 joins from there.
    float x0, y0, x6, y6, x18, y18, x30, y30;
    image_of(120, 20, &x0, &y0);
    image_of(122, 22, &x6, &y6);
    image_of(124, 24, &x18, &y18);
    image_of(126, 26, &x30, &y30);
    // The vector from named() is a temporary, but it holds pointers; the call they point to
    // belongs to the recorder, so this reference stays usable until the recorder is cleared or
    // draws again.
    const std::vector<tag_mpoint>& p = rec->named("drawGeometricObject")[0]->points;
    // The points are pairs, two for each segment, which lets one call hold a track with a gap:
    // nothing joins hour 6 to hour 18. The missing wind at 24 leaves a segment of zero length.
    ASSERT_EQ(p.size(), 6u);  // 0-6, 18-18 (no wind at 24), 18-30
    EXPECT_NEAR(p[0].x, x0, 1e-3);
    EXPECT_NEAR(p[1].x, x6, 1e-3);
    EXPECT_NEAR(p[2].x, x18, 1e-3);
    EXPECT_NEAR(p[3].x, x18, 1e-3);
    EXPECT_NEAR(p[5].x, x30, 1e-3);
    // Symbols at hours 0, 6, 18, 30 in class colours, per track.
    int shapes = 0;
    for (const PlottedElement& s : e)
        if (s.name == "drawGeometricShape") ++shapes;
    // Hour 3 falls between steps, 12 has no position and 24 has no wind, which leaves four symbols
    // for each track.
    EXPECT_EQ(shapes, 5 * 4);
    // Label: the third header word at the first point.
    const PlottedElement* label = find_text(e, "LABEL0");
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->args[0], x0, 1e-3);
    EXPECT_NE(find_text(e, "LABEL4"), nullptr);
}

// Out-of-range indices are clamped when drawing: 99 uses entry 19 and -5 uses entry 0. The value
// -1 is special and selects the style's own colour instead.
TEST_F(CycloneTrackLayer, StyleEdgesDrawWithoutFaults) {
    mGraphicLayerTCGI layer("c.txt", read());
    layer.styles[0].hour_step = 0;  // every point
    layer.styles[1].color_index = 99;
    layer.styles[2].color_index = -5;
    layer.styles[3].color_index = -1;
    layer.styles[3].color = 0xff112233;
    // With a step of 6, a last hour of 6 leaves only hours 0 and 6, one segment of two points.
    layer.styles[3].last_hour = 6;
    layer.Draw();
    std::vector<PlottedElement> lines;
    for (const PlottedElement& p : plotted(*rec))
        if (p.name == "drawGeometricObject") lines.push_back(p);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].rgb, rgb(MCOLOR_ISOLINE[19]));
    EXPECT_EQ(lines[2].rgb, rgb(MCOLOR_ISOLINE[0]));
    EXPECT_EQ(lines[3].rgb, 0x112233u);
    // Four pairs: 0-3, 3-6, 18-18 and 18-30. A step of 0 has to be handled apart from the others,
    // as no hour can be tested as a multiple of 0.
    EXPECT_EQ(rec->named("drawGeometricObject")[0]->points.size(), 8u);  // 0-3-6, 18-18-18-30
    EXPECT_EQ(rec->named("drawGeometricObject")[3]->points.size(), 2u);  // ends after hour 6
    std::stringstream s;
    s << layer;
    mGraphicLayerTCGI other("o", read());
    s >> other;
    EXPECT_EQ(other.styles[3].color, 0xff112233u);
    // The settings keep the raw 99; clamping does not write back to the style.
    EXPECT_EQ(other.styles[1].color_index, 99);
}
