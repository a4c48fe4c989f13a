// The diagram's model: defaults, setters, station selection, geometry and
// its settings block.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "tlogp_fixture.h"

namespace {

// The line break after the last line yields no empty entry, so the size is the true number of
// lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line)) out.push_back(line);
    return out;
}

std::string block_of(const mGraphicTlogp& d) {
    // The default stream precision of six significant digits applies, which is why fields read
    // back are compared with a tolerance further down.
    std::ostringstream s;
    s << d;
    return s.str();
}

// Two stations: the ncarg sounding and a copy of it under another id.
tag_micaps_data5 two_stations() {
    tag_micaps_data5 d;
    // A fatal assertion is not possible in a function that returns a value. The lines below need
    // at least one station.
    EXPECT_TRUE(ncarg_test_sounding(d, true, true));
    d.stations.push_back(d.stations[0]);
    // Only the id differs, so a mix-up of the stations shows in current_station and the index, not
    // in the values.
    d.stations[1].id = 58362;
    d.station_count = 2;
    return d;
}

using TlogpModel = TlogpTest;

TEST_F(TlogpModel, FreshDiagramWritesItsDefaultBlock) {
    mGraphicTlogp d(ncarg());
    const std::vector<std::string> lines = lines_of(block_of(d));
    ASSERT_EQ(lines.size(), 43u);
    // Visible, colour, width and style: 8421504 is 0x808080, and the width of 0 is the one the
    // grid is drawn with as 1.
    EXPECT_EQ(lines[0], "0 8421504 0 1");
    EXPECT_EQ(lines[1], "1 16743552 1 1");
    // Colours are written in decimal with their alpha: 4288169991 is 0xff984807.
    EXPECT_EQ(lines[4], "1 4288169991 2 1");
    EXPECT_EQ(lines[22], "colorFigure 4210752");
    EXPECT_EQ(lines[23], "colorBackground 4294967295");
    EXPECT_EQ(lines[32], "p_max_lower 1060");
    EXPECT_EQ(lines[33], "current_station 99001");
    // The plot is 486 pixels wide for 120 degrees, 486 / 120 = 4.05.
    EXPECT_EQ(lines[35], "gridspace_x 4.05");
    // 406 pixels of height over ln(1060 / 200) = 1.6677 give 243.448 pixels per unit of ln p.
    EXPECT_EQ(lines[36], "gridspace_y 243.448");
    EXPECT_EQ(lines[37], "x_origin 27");
    EXPECT_EQ(lines[41], "widget_width 540");
    EXPECT_EQ(lines[42], "widget_height 450");
}

TEST_F(TlogpModel, BlockReadBackReproducesEveryField) {
    tag_micaps_data5 data = two_stations();
    mGraphicTlogp a(data);
    // From here on as many settings as possible are moved off their defaults, since a field that
    // the reader forgot would go unnoticed at its default.
    a.toggleSkewAbscissa();
    a.foldOrdinate = true;
    a.toggleBackgroundColor();
    a.setCurrentStationIndex(1);
    a.param[TLOGP_WIND] = {true, 0x123456, 3, 2};
    a.param[TLOGP_RH].visible = true;  // profile flags come from their lines, not show_flag
    ASSERT_TRUE(a.setUpperPressure(150));
    ASSERT_TRUE(a.setLowerPressure(1000));
    const std::string block = block_of(a);

    mGraphicTlogp::widget_width = 800;  // another canvas sized since
    mGraphicTlogp::widget_height = 600;
    // Laid out for 800 by 600, so the layout and the shared size must both come from the block.
    mGraphicTlogp b(data);
    std::istringstream in(block);
    ASSERT_TRUE(b.readSettings(in));
    // Equal text covers every written line but only to its printed digits. The single checks below
    // name the field that went wrong.
    EXPECT_EQ(block_of(b), block);
    for (int e = 0; e < TLOGP_ELEMENT_COUNT; ++e) {
        EXPECT_EQ(b.param[e].visible, a.param[e].visible) << e;
        EXPECT_EQ(b.param[e].color, a.param[e].color) << e;
        EXPECT_EQ(b.param[e].lineWidth, a.param[e].lineWidth) << e;
        EXPECT_EQ(b.param[e].lineStyle, a.param[e].lineStyle) << e;
    }
    EXPECT_EQ(b.colorFigure, 0xc0c0c0u);
    EXPECT_EQ(b.colorBackground, 0xff000000u);
    EXPECT_TRUE(b.skewAbscissa);
    EXPECT_TRUE(b.foldOrdinate);
    EXPECT_EQ(b.current_station, 58362);
    EXPECT_EQ(b.show_flag, a.show_flag);
    // Six significant digits leave a relative error of at most 5e-6, so 1e-5 is enough for each of
    // these floats.
    for (auto f :
         {&mGraphicTlogp::t_min, &mGraphicTlogp::t_max, &mGraphicTlogp::t_min_skew,
          &mGraphicTlogp::p_min_upper, &mGraphicTlogp::p_max_upper, &mGraphicTlogp::p_min_lower,
          &mGraphicTlogp::p_max_lower, &mGraphicTlogp::gridspace_x, &mGraphicTlogp::gridspace_y})
        EXPECT_NEAR(b.*f, a.*f, 1e-5 * std::fabs(a.*f));
    EXPECT_EQ(b.x_origin, a.x_origin);
    EXPECT_EQ(b.y_origin, a.y_origin);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(mGraphicTlogp::widget_width, 540);
    EXPECT_EQ(mGraphicTlogp::widget_height, 450);
    // The block stores the id; the index follows from looking it up in the data.
    EXPECT_EQ(b.getCurrentStationIndex(), 1);
    EXPECT_TRUE(b.physics[1].computed);  // the restored station can be drawn
}

// Two diagrams share the canvas size; the window made smaller while the second is shown leaves
// the first one's block with a layout wider than that size. Both blocks are read back, the
// first laid out again for the smaller canvas.
TEST_F(TlogpModel, BlockOfADiagramNotShownWhenTheCanvasShrankReadsBack) {
    mGraphicTlogp first(ncarg()), second(ncarg());
    // Changes the shared size but lays out only this diagram. The first keeps its 486 pixels of
    // width, and its block pairs them with a widget 400 wide.
    second.setSize(400, 300);
    const std::string blocks[2] = {block_of(first), block_of(second)};
    for (const std::string& block : blocks) {
        mGraphicTlogp d(ncarg());
        // Gives the reader a start value that neither block contains, so the last check can tell
        // that the settings were replaced.
        ASSERT_TRUE(d.setMinTemp(-60));
        std::istringstream in(block);
        ASSERT_TRUE(d.readSettings(in));
        EXPECT_EQ(mGraphicTlogp::widget_width, 400);
        EXPECT_EQ(mGraphicTlogp::widget_height, 300);
        EXPECT_LE(d.x_origin + d.width, 400);
        EXPECT_LE(d.y_origin + d.height, 300);
        // Whichever block was read, the result is the layout that setSize gave the second diagram.
        EXPECT_EQ(d.width, second.width);
        EXPECT_NEAR(d.gridspace_x, second.gridspace_x, 1e-4);
        EXPECT_NE(d.t_min, -60.0f) << "the block's own settings";
    }
}

// A damaged block is refused whole: the diagram keeps every setting, and a
// block of the right length leaves the stream at the next record.
TEST_F(TlogpModel, DamagedBlocksAreRefused) {
    mGraphicTlogp source(ncarg());
    const std::vector<std::string> good = lines_of(block_of(source));
    auto join = [](const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    };
    // The line number counts from 0 in the 43 lines. Except for the truncations each case spoils a
    // single line: t_max -90 falls below the default t_min of -80, and p_max_lower 200 equals the
    // top of the scale.
    struct Case {
        const char* what;
        int line;
        const char* text;  // replaces the line; null removes it and every later line
    } cases[] = {
        {"truncated", 30, nullptr},
        {"truncated element lines", 10, nullptr},
        {"reordered keys", 26, "t_max -80"},
        {"word for a number", 27, "t_max warm"},
        {"trailing token", 0, "0 8421504 0 1 7"},
        {"inverted temperatures", 27, "t_max -90"},
        {"equal pressures", 32, "p_max_lower 200"},
        {"negative pressure", 31, "p_min_lower -5"},
        {"zero scale", 35, "gridspace_x 0"},
        {"not a number", 36, "gridspace_y nan"},
        {"huge widget", 41, "widget_width 99999999"},
    };
    for (const Case& c : cases) {
        // Starts from the intact block each time, so the damages do not add up.
        std::vector<std::string> lines = good;
        if (c.text) lines[c.line] = c.text;
        else lines.resize(c.line);
        // The record behind the block shows where reading stopped. After a truncated block it
        // stands where a setting is expected.
        std::istringstream in(join(lines) + "next_record\n");
        mGraphicTlogp d(ncarg());
        // The diagram is moved off the defaults in the block, otherwise a partly applied block
        // would look like an untouched diagram.
        d.toggleBackgroundColor();
        ASSERT_TRUE(d.setMinTemp(-60));
        const std::string before = block_of(d);
        EXPECT_FALSE(d.readSettings(in)) << c.what;
        EXPECT_EQ(block_of(d), before) << c.what;
        // A truncated block has no end that could be found, so the position is checked only for
        // those of full length.
        if (c.text) {
            std::string next;
            EXPECT_TRUE(std::getline(in, next) && next == "next_record") << c.what;
        }
    }
    // The stream operator reports the refusal through the stream.
    std::istringstream in("0 8421504 0 1\n");
    mGraphicTlogp d(ncarg());
    // A failed stream converts to false, so callers can test the extraction like any other.
    EXPECT_FALSE(in >> d);
}

TEST_F(TlogpModel, UnknownStationInBlockFallsBackToTheFirst) {
    mGraphicTlogp a(two_stations());
    // Set directly, since the index setter can only choose stations that exist.
    a.current_station = 12345;
    std::istringstream in(block_of(a));
    mGraphicTlogp b(two_stations());
    // Starting on the second station distinguishes falling back to the first from merely keeping
    // the current one.
    b.setCurrentStationIndex(1);
    ASSERT_TRUE(b.readSettings(in));
    EXPECT_EQ(b.current_station, 99001);
}

TEST_F(TlogpModel, RangeSettersRefuseScalesThatCannotBeDrawn) {
    mGraphicTlogp d(ncarg());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(d.setUpperPressure(100));
    // Moving the top of the main scale also moves the top of the upper one: 220 * 100 / 1060 =
    // 20.755, printed with one decimal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "p_min_upper = 20.8\n");
    EXPECT_EQ(d.p_min_lower, 100);
    EXPECT_NEAR(d.p_min_upper, 220 * 100 / 1060.0, 1e-3);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(d.setLowerPressure(1000));
    // The same ratio at the other end: 1000 * 20.755 / 100 = 207.5. Both scales span the same
    // ratio of pressures and can therefore share gridspace_y.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "p_max_upper = 207.5\n");

    // Taken after the accepted changes. The refused calls that follow may neither alter a setting
    // nor print a line.
    const std::string before = block_of(d);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(d.setMinTemp(40));   // equal to t_max
    EXPECT_FALSE(d.setMinTemp(50));   // above it
    EXPECT_FALSE(d.setMaxTemp(-80));  // equal to t_min
    // Comparisons with NaN are false, so a test for wrong order alone would let it pass.
    EXPECT_FALSE(d.setMinTemp(NAN));
    // The bottom was moved to 1000 above, so this is the case of equal pressures.
    EXPECT_FALSE(d.setUpperPressure(1000));  // top at the bottom
    EXPECT_FALSE(d.setUpperPressure(0));
    EXPECT_FALSE(d.setUpperPressure(-10));
    EXPECT_FALSE(d.setLowerPressure(50));  // bottom above the top
    EXPECT_FALSE(d.setLowerPressure(INFINITY));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(block_of(d), before);

    // Skewed, the left end is t_min_skew: a t_max at or below it is refused,
    // and so is skewing a range whose t_max lies below it.
    EXPECT_TRUE(d.setMaxTemp(-30));
    EXPECT_FALSE(d.toggleSkewAbscissa());
    EXPECT_FALSE(d.skewAbscissa);
    EXPECT_TRUE(d.setMaxTemp(40));
    EXPECT_TRUE(d.toggleSkewAbscissa());
    // Equal to the skewed left end, which would leave a range of zero degrees to divide by.
    EXPECT_FALSE(d.setMaxTemp(-20));
    EXPECT_TRUE(d.setMinTemp(30));  // t_min may pass t_min_skew: the skewed scale holds
    EXPECT_GT(d.gridspace_x, 0);
    EXPECT_TRUE(std::isfinite(d.gridspace_y));
}

TEST_F(TlogpModel, ShowFlagSetsRangeAndProfileVisibility) {
    // Each case gives the flag, the range expected after it and the profile elements expected to
    // be visible; all other profiles must be off.
    struct Case {
        int flag;
        float t_min, t_max;
        std::vector<int> shown;
    } cases[] = {
        {0x110, 0, 30, {TLOGP_Q, TLOGP_THETA}},  // the humidity rule comes first
        {0x40, 0, 30, {TLOGP_E}},
        {0x1000 | 0x10000, 0, 100, {TLOGP_TD, TLOGP_RH}},
        {0x400, 0, 100, {TLOGP_THETA_SES}},
        {0x20000, 0, 10, {TLOGP_F}},
        {0x40000, -20, 40, {TLOGP_TW}},
        {0x4000, 0, 100, {TLOGP_TSIGMAS}},
        {0x2, 5, 25, {}},  // no rule: the range stays
        {1, -80, 40, {}},
    };
    for (const Case& c : cases) {
        mGraphicTlogp d(ncarg());
        // A range that no rule produces. If it is still there after the call, the flag matched no
        // rule.
        d.t_min = 5;
        d.t_max = 25;
        d.setShowFlag(c.flag);
        EXPECT_EQ(d.show_flag, c.flag);
        EXPECT_EQ(d.t_min, c.t_min) << std::hex << c.flag;
        EXPECT_EQ(d.t_max, c.t_max) << std::hex << c.flag;
        // The scale has to follow the range: 0 to 30 over 486 pixels gives 16.2 pixels per unit.
        EXPECT_NEAR(d.gridspace_x, d.width / (c.t_max - c.t_min), 1e-4) << std::hex << c.flag;
        // The profile elements are consecutive from TLOGP_Q to TLOGP_TW. One inserted between them
        // is tested as a profile too.
        for (int e = TLOGP_Q; e <= TLOGP_TW; ++e) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), e) != c.shown.end();
            EXPECT_EQ(d.param[e].visible, shown)
                << std::hex << c.flag << " element " << std::dec << e;
        }
    }
    // Back to the diagram, a typed range is reset; setTRange changes only the range.
    mGraphicTlogp d(ncarg());
    ASSERT_TRUE(d.setMinTemp(-60));
    d.setShowFlag(1);
    EXPECT_EQ(d.t_min, -80);
    // This is the scale for -80 to 40. After setTRange alone it no longer fits the range, whereas
    // setShowFlag updates both.
    const float gx = d.gridspace_x;
    d.setTRange(0x20000);
    EXPECT_EQ(d.t_max, 10);
    EXPECT_EQ(d.show_flag, 1);
    EXPECT_EQ(d.gridspace_x, gx);
}

TEST_F(TlogpModel, StationSelection) {
    mGraphicTlogp d(two_stations());
    EXPECT_EQ(d.getStationIDs(), (std::vector<int>{99001, 58362}));
    EXPECT_EQ(d.current_station, 99001);
    EXPECT_TRUE(d.physics[0].computed);
    EXPECT_FALSE(d.physics[1].computed);  // only the shown station is computed at first
    // An index of -1, one just past the end and one far beyond are ignored; the selection is not
    // clamped to the nearest station.
    for (int bad : {-1, 2, 100}) {
        d.setCurrentStationIndex(bad);
        EXPECT_EQ(d.current_station, 99001) << bad;
    }
    d.setCurrentStationIndex(1);
    EXPECT_EQ(d.current_station, 58362);
    EXPECT_EQ(d.getCurrentStationIndex(), 1);
    // Works on the station selected at the time of the call, so the selection has to come first.
    d.computeTlogpPhysics();
    EXPECT_TRUE(d.physics[1].computed);
    // An id that matches no station also yields index 0, so a result of 0 does not prove that the
    // id was found.
    d.current_station = 7;
    EXPECT_EQ(d.getCurrentStationIndex(), 0);

    tag_micaps_data5 none;
    mGraphicTlogp empty(none);
    EXPECT_EQ(empty.current_station, -1);
    EXPECT_TRUE(empty.getStationIDs().empty());
    // Index 0 is returned even without stations. Callers have to check for an empty record before
    // they use it to index.
    EXPECT_EQ(empty.getCurrentStationIndex(), 0);
    // Nothing is asserted: the call only has to return without reaching for a station.
    empty.computeTlogpPhysics();
}

TEST_F(TlogpModel, BackgroundToggle) {
    mGraphicTlogp d(ncarg());
    d.toggleBackgroundColor();
    EXPECT_EQ(d.colorBackground, 0xff000000u);
    EXPECT_EQ(d.colorFigure, 0xc0c0c0u);
    d.toggleBackgroundColor();
    EXPECT_EQ(d.colorBackground, 0xffffffffu);
    EXPECT_EQ(d.colorFigure, 0x404040u);
    // The toggle compares all 32 bits. 0x00000000 is not 0xff000000, so it counts as not yet black
    // and the toggle goes to black, not to white.
    d.colorBackground = 0x000000;  // black without alpha is not the black of the toggle
    d.toggleBackgroundColor();
    EXPECT_EQ(d.colorBackground, 0xff000000u);
}

TEST_F(TlogpModel, PlotAreaOfTheWidget) {
    mGraphicTlogp d(ncarg());
    // Each margin is a twentieth of the widget, cut to whole pixels: 540 / 20 = 27, and 450 / 20 =
    // 22.5 becomes 22.
    EXPECT_EQ(d.x_origin, 27);
    EXPECT_EQ(d.y_origin, 22);
    EXPECT_EQ(d.x_origin + d.width, 513);
    EXPECT_EQ(d.y_origin + d.height, 428);
    d.setSize(541, 450);
    EXPECT_EQ(d.x_origin, 27);
    // The odd pixel goes to the plot: 541 / 20 is cut to 27, and 541 - 2 * 27 = 487.
    EXPECT_EQ(d.width, 487);
    d.setSize(540, 450);
    // A later diagram takes the size of the last canvas.
    d.setSize(800, 600);
    mGraphicTlogp later(ncarg());
    EXPECT_EQ(later.x_origin, 40);
    // 800 - 2 * 40 = 720, though no size was given to this diagram: the constructor uses the
    // shared one.
    EXPECT_EQ(later.width, 720);
}

TEST_F(TlogpModel, ConversionsAtTheCorners) {
    mGraphicTlogp d(ncarg());
    const float left = d.x_origin, right = d.x_origin + d.width;
    const float top = d.y_origin, bottom = d.y_origin + d.height;
    EXPECT_NEAR(d.x2t(left), -80, 1e-4);
    EXPECT_NEAR(d.x2t(right), 40, 1e-4);
    EXPECT_NEAR(d.y2p(top), 200, 1e-3);
    // The looser tolerance suits the scale: near 1060 hPa one pixel is 1060 / 243.448 = 4.4 hPa,
    // so rounding in y weighs more than at the top.
    EXPECT_NEAR(d.y2p(bottom), 1060, 1e-2);
    ASSERT_TRUE(d.toggleSkewAbscissa());
    // Skewed, the bottom edge runs from -20 to 40, and 486 pixels over 60 degrees give 8.1.
    EXPECT_NEAR(d.gridspace_x, 8.1, 1e-5);
    EXPECT_NEAR(d.x2t_skew(left, bottom), -20, 1e-4);
    EXPECT_NEAR(d.x2t_skew(right, bottom), 40, 1e-4);
    // One pixel up moves the isotherm one pixel right.
    EXPECT_NEAR(d.x2t_skew(left + 100, bottom - 100), -20, 1e-4);
    // The plot is 406 pixels high, so the top-left corner is at -20 - 406 / 8.1 = -70.1 degrees.
    // This is why no isotherm colder than -70 can be seen.
    EXPECT_NEAR(d.x2t_skew(left, top), -20 - d.height / 8.1, 1e-3);
}

// Mapped points against the formulas computed by python3 on their own.
TEST_F(TlogpModel, MappingAgreesWithAnIndependentComputation) {
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0) GTEST_SKIP() << "no python3";
    // The second setup has sizes that 20 does not divide, 813 / 20 = 40.65 and 617 / 20 = 30.85,
    // so the cutting of the margins is compared as well.
    struct Setup {
        int w, h;
        float t_min, t_max, p_top, p_bottom;
    } setups[] = {{540, 450, -80, 40, 200, 1060}, {813, 617, -60, 30, 100, 1000}};
    const double points[][2] = {{-40, 500}, {0, 850}, {25.5, 1013}, {-75, 250}};
    for (const Setup& s : setups) {
        // Must precede the constructor, which lays the plot out from the shared size.
        mGraphicTlogp::widget_width = s.w;
        mGraphicTlogp::widget_height = s.h;
        mGraphicTlogp d(ncarg());
        ASSERT_TRUE(d.setMinTemp(s.t_min));
        ASSERT_TRUE(d.setMaxTemp(s.t_max));
        ASSERT_TRUE(d.setUpperPressure(s.p_top));
        ASSERT_TRUE(d.setLowerPressure(s.p_bottom));
        char cmd[512];
        // The literal -20 is the left end of the skewed scale. It must agree with the diagram's
        // t_min_skew, which is not passed along.
        int n = std::snprintf(cmd, sizeof cmd,
                              "%s %s/tests/sounding/tlogp_mapping.py %d %d %g %g -20 %g %g", python,
                              TALVIX_SOURCE_DIR, s.w, s.h, s.t_min, s.t_max, s.p_top, s.p_bottom);
        for (const auto& p : points)
            n += std::snprintf(cmd + n, sizeof cmd - n, " %g %g", p[0], p[1]);
        // The pipe carries only standard output. The script inherits the redirected standard
        // error, and its messages stay out of the test log.
        testing::internal::CaptureStderr();
        FILE* f = popen(cmd, "r");
        ASSERT_NE(f, nullptr);
        int x0, y0, w, h;
        double gx, gx_skew, gy;
        // The script prints seven layout numbers first, then three for each point: x, y and the
        // skewed x.
        ASSERT_EQ(std::fscanf(f, "%d %d %d %d %lf %lf %lf", &x0, &y0, &w, &h, &gx, &gx_skew, &gy),
                  7);
        EXPECT_EQ(d.x_origin, x0);
        EXPECT_EQ(d.y_origin, y0);
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
        EXPECT_NEAR(d.gridspace_x, gx, 1e-4);
        EXPECT_NEAR(d.gridspace_y, gy, 1e-3);
        std::vector<std::array<double, 3>> want;
        double x, y, xs;
        while (std::fscanf(f, "%lf %lf %lf", &x, &y, &xs) == 3) want.push_back({x, y, xs});
        // Waits for the script to end, after its output has been read up to the end.
        pclose(f);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(want.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // These comparisons must come before the toggle below, which changes gridspace_x and
            // with it the result of xOfT.
            EXPECT_NEAR(d.xOfT(points[i][0]), want[i][0], 1e-3);
            EXPECT_NEAR(d.yOfP(points[i][1]), want[i][1], 1e-3);
        }
        ASSERT_TRUE(d.toggleSkewAbscissa());
        EXPECT_NEAR(d.gridspace_x, gx_skew, 1e-4);
        for (size_t i = 0; i < 4; ++i) {
            // The skewed x depends on the height, so the pixel row of the point is needed first.
            const float yp = d.yOfP(points[i][1]);
            EXPECT_NEAR(d.xOf(points[i][0], yp, false), want[i][2], 2e-3);
            // The inverse starts from the script's numbers, not from those of xOf, so an error
            // common to both directions cannot cancel out.
            EXPECT_NEAR(d.x2t_skew(float(want[i][2]), yp), points[i][0], 1e-3);
            // The tolerance is relative because equal steps in y are equal ratios of pressure:
            // 1e-3 is about a quarter of a pixel in the first setup.
            EXPECT_NEAR(d.y2p(float(want[i][1])), points[i][1], 1e-3 * points[i][1]);
        }
    }
}

}  // namespace
