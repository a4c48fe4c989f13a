// Sounding curves, areas, winds, special levels, title and profiles of the
// diagram against the recording toolkit.
#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/tlogp_thermo.h"
#include "tlogp_fixture.h"

namespace {

// The fixture ignores alpha, so the plain 0xRRGGBB form matches colours that the diagram holds
// with it.
const unsigned int kStatus = 0x984807, kStrat = 0x0000ff, kDew = 0x00b050, kPositive = 0xff2100,
                   kNegative = 0x8eb4e3, kSpecial = 0x7030a0;

using TlogpCurves = TlogpTest;

TEST_F(TlogpCurves, RealSoundingDrawsEveryPartOfTheDiagram) {
    mGraphicTlogp d(ncarg());
    d.param[TLOGP_WIND].visible = true;
    d.Draw();
    EXPECT_EQ(rec->count("updateBackgroundColor"), 1);
    EXPECT_FALSE(segments_of_color(*rec, kStatus).empty());
    // An open curve of n points is recorded as n - 1 separate segments, so a skipped or doubled
    // point shows up here.
    EXPECT_EQ(segments_of_color(*rec, kStrat).size(), d.stratX.size() - 1);
    EXPECT_FALSE(segments_of_color(*rec, kDew).empty());
    const auto positive = segments_of_color(*rec, kPositive);
    EXPECT_GT(positive.size(), 50u);  // a moist tropical sounding
    // The areas are filled with horizontal rows. Both ends of a row must have exactly the same y,
    // hence no tolerance.
    for (const auto& s : positive) EXPECT_EQ(s.y1, s.y2);
    EXPECT_EQ(count_text(*rec, "T-LogP diagram"), 1);
    EXPECT_EQ(count_text(*rec, "Station: 99001"), 1);
    EXPECT_EQ(count_text(*rec, "2026070112"), 1);
    int winds = 0;
    // Each level with a complete wind inside the main scale adds one; 9999 marks a missing value.
    for (const auto& l : d.data.stations[0].levels)
        winds += l.wind_speed != 9999 && l.wind_dir != 9999 && l.p >= 200 && l.p <= 1060;
    EXPECT_GT(winds, 10);
    EXPECT_EQ(rec->count("drawWind"), winds);
    // One draw call per element, not per segment.
    EXPECT_LT(rec->count("drawGeometricObject"), 20);
}

TEST_F(TlogpCurves, AreaRowsRunUpFromTheParcelStart) {
    mGraphicTlogp d(ncarg());
    d.Draw();
    // Positive and negative rows are merged because they share one sequence: where one colour
    // stops the other has to go on at the next pixel.
    std::vector<RecordedSegment> rows = segments_of_color(*rec, kPositive);
    for (const auto& s : segments_of_color(*rec, kNegative)) rows.push_back(s);
    // The greatest y is the lowest row, so the sorted list starts at the ground.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.y1 > b.y1; });
    ASSERT_GT(rows.size(), 2u);
    EXPECT_FLOAT_EQ(rows[0].y1, d.statusY[0]);
    // A doubled row would give a distance of 0 and a gap one of 2 or more; both fail.
    for (size_t j = 1; j < rows.size(); ++j) EXPECT_NEAR(rows[j - 1].y1 - rows[j].y1, 1, 1e-3);
}

TEST_F(TlogpCurves, MissingLevelsLeaveOutTheirPartsOnly) {
    mGraphicTlogp d(ncarg());
    // The levels are altered in the diagram's own results after construction. The checks below
    // hold only as long as Draw uses these values and does not compute them again.
    tag_physics_station& ph = d.physics[0];
    ASSERT_TRUE(ph.computed);
    // If the level were missing from the start, the empty areas below would prove nothing.
    ASSERT_NE(ph.lfc.p, 9999);
    ph.lfc.p = 9999;  // no level of free convection: no areas
    ph.level_m20.p = 9999;
    ph.p_at_600 = 9999;
    d.Draw();
    EXPECT_TRUE(segments_of_color(*rec, kPositive).empty());
    EXPECT_TRUE(segments_of_color(*rec, kNegative).empty());
    EXPECT_EQ(count_text(*rec, "LFC"), 0);
    EXPECT_EQ(count_text(*rec, "-20\u00b0C"), 0);
    EXPECT_EQ(count_text(*rec, "6km"), 0);
    // count_text compares whole strings, so the two leading blanks before 0 belong to the label.
    for (const char* kept : {"LCL", "EL", "  0\u00b0C", "-10\u00b0C", "1km", "9km"})
        EXPECT_EQ(count_text(*rec, kept), 1) << kept;
    for (const auto& t : recorded_texts(*rec))
        if (t.text == "LCL") {
            EXPECT_NEAR(t.y, d.yOfP(ph.lcl.p), 1e-3);
        }
}

TEST_F(TlogpCurves, HiddenTemperatureHidesDewPointAndAreas) {
    mGraphicTlogp d(ncarg());
    d.param[TLOGP_STRAT].visible = false;
    // The dew point is switched on explicitly, so its absence can only follow from the hidden
    // temperature. The state curve does not depend on it and stays.
    d.param[TLOGP_STRAT_DEW_POINT].visible = true;
    d.Draw();
    EXPECT_TRUE(segments_of_color(*rec, kStrat).empty());
    EXPECT_TRUE(segments_of_color(*rec, kDew).empty());
    EXPECT_TRUE(segments_of_color(*rec, kPositive).empty());
    EXPECT_FALSE(segments_of_color(*rec, kStatus).empty());
}

TEST_F(TlogpCurves, RecordWithoutStationsDrawsOnlyTheAxes) {
    tag_micaps_data5 none;
    mGraphicTlogp d(none);
    d.Draw();
    // The single object is the frame. Draw has to manage without touching a station or its
    // physics, as there is none to index.
    EXPECT_EQ(rec->count("drawGeometricObject"), 1);
    EXPECT_EQ(count_text(*rec, "T-LogP diagram"), 0);
    EXPECT_EQ(count_text(*rec, "1000"), 2);
}

TEST_F(TlogpCurves, ParcelStartsAtTheFirstCompleteLevel) {
    tag_micaps_data5 data = ncarg();
    auto& levels = data.stations[0].levels;
    // With two dew points gone, level 2 is the lowest that has both temperature and dew point, and
    // the parcel has to start there.
    levels[0].td = 9999;
    levels[1].td = 9999;
    mGraphicTlogp d(data);
    d.drawStatus();
    ASSERT_FALSE(d.statusY.empty());
    EXPECT_FLOAT_EQ(d.statusY[0], d.yOfP(levels[2].p));
    // Dry part: one point per hPa on the dry adiabat of the start level.
    const double th = theta(levels[2].p, levels[2].t);
    // Index 0 is the start level, index 1 the point 1 hPa above it, so temperature and pressure of
    // the first step are both checked.
    EXPECT_NEAR(d.x2t(d.statusX[1]), t_dry_adiabat(levels[2].p - 1, th), 1e-3);
    EXPECT_NEAR(d.y2p(d.statusY[1]), levels[2].p - 1, 1e-2);

    // No complete level: no state curve, and the cache stays as it was.
    for (auto& l : levels) l.td = 9999;
    mGraphicTlogp dry(data);
    // Marker values: a drawStatus that cleared its cache before finding no start level would lose
    // them.
    dry.statusX = {1, 2};
    rec->clear();
    dry.drawStatus();
    EXPECT_EQ(rec->count("drawGeometricObject"), 0);
    EXPECT_EQ(dry.statusX.size(), 2u);
}

TEST_F(TlogpCurves, FoldContinuesTheParcelInTheUpperScale) {
    mGraphicTlogp d(ncarg());
    d.drawStatus();
    // The folded drawing is expected to repeat these segments first and to append its own, so this
    // count is also the index of the first extra segment.
    const size_t unfolded = segments_of_color(*rec, kStatus).size();
    rec->clear();
    d.foldOrdinate = true;
    d.drawStatus();
    const auto folded = segments_of_color(*rec, kStatus);
    ASSERT_GT(folded.size(), unfolded);
    // The extra points lie on the folded scale, between 40 and 200 hPa, not
    // colder than t_min.
    for (size_t i = unfolded; i < folded.size(); ++i) {
        // This is the inverse of the upper scale, since y2p serves the main one. At y_origin it
        // gives p_min_upper, and every gridspace_y pixels further down multiply the pressure by e.
        const double p = std::exp(std::log(double(d.p_min_upper)) +
                                  (folded[i].y2 - d.y_origin) / double(d.gridspace_y));
        EXPECT_GE(p, 40 - 1e-2);
        EXPECT_LE(p, 200 + 1e-2);
        EXPECT_GE(d.x2t(folded[i].x2), -80 - 1e-3);
    }
}

TEST_F(TlogpCurves, SkewedCurvesStayInThePlotAndWindsKeepUnskewedPositions) {
    mGraphicTlogp d(ncarg());
    ASSERT_TRUE(d.toggleSkewAbscissa());
    d.param[TLOGP_WIND].visible = true;
    d.Draw();
    for (unsigned int c : {kStatus, kStrat, kDew, kPositive, kNegative})
        for (const auto& s : segments_of_color(*rec, c)) {
            EXPECT_GE(std::min(s.x1, s.x2), d.x_origin - 1e-3) << std::hex << c;
            EXPECT_LE(std::max(s.x1, s.x2), d.x_origin + d.width + 1e-3) << std::hex << c;
        }
    const auto& levels = d.data.stations[0].levels;
    size_t k = 0;
    for (const auto* w : rec->named("drawWind")) {
        // Winds are recorded in level order, so one index can follow both lists: it passes over
        // levels without a drawn wind, and the increment at the end uses up the level just
        // matched.
        while (k < levels.size() && (levels[k].wind_speed == 9999 || levels[k].p < d.p_min_lower))
            ++k;
        ASSERT_LT(k, levels.size());
        // xOfT takes no height and so gives the unskewed position, although the diagram is skewed
        // here.
        EXPECT_FLOAT_EQ(float(w->args[2]), d.xOfT(levels[k].t));
        EXPECT_FLOAT_EQ(float(w->args[3]), d.yOfP(levels[k].p));
        EXPECT_EQ(w->args[4], 0.2f);
        ++k;
    }
}

// Points of the profile curve drawn for one element.
std::vector<RecordedSegment> profile(mgral_recording& rec, mGraphicTlogp& d, int flag,
                                     unsigned int color) {
    // The order matters: clearing leaves only this drawing in the record, and setShowFlag replaces
    // the temperature range, the x scale and the visible profiles before Draw uses them. Positions
    // worked out by the caller must therefore be computed after this call.
    rec.clear();
    d.setShowFlag(flag);
    d.Draw();
    return segments_of_color(rec, color);
}

TEST_F(TlogpCurves, ProfilesPlotTheirValuesOnTheQuantityAxis) {
    mGraphicTlogp d(ncarg());
    tag_physics_station& ph = d.physics[0];
    const int k = 4;  // a mandatory level low in the sounding
    // Relative humidity is held as a fraction and plotted in percent, so 0.85 has to appear at 85.
    ph.layers[k].rh = 0.85;
    // Looks a point up by its height, as its index in the curve shifts when levels are skipped.
    auto at_level = [&](const std::vector<RecordedSegment>& segs, int level) {
        const float y = d.yOfP(ph.layers[level].p);
        for (const auto& s : segs) {
            if (std::fabs(s.y1 - y) < 1e-3) return s.x1;
            if (std::fabs(s.y2 - y) < 1e-3) return s.x2;
        }
        // The fatal assertions of gtest return without a value and cannot be used in a lambda that
        // yields a float.
        ADD_FAILURE() << "no point at level " << level;
        return 0.0f;
    };
    // Reads the range and scale at the time of the call, so it must follow profile(). With 0 to 30
    // over 486 pixels a unit takes 16.2 pixels, and a value of 10 lies 162 pixels right of
    // x_origin.
    auto x_of = [&](double v) { return float(d.x_origin + (v - d.t_min) * d.gridspace_x); };
    struct Case {
        int flag;
        unsigned int color;
        double value;
    };
    // A reference, not a copy: it sees the winds being removed further down, and stays valid
    // because the layers are not resized in this test.
    const tag_physics_layer& l = ph.layers[k];
    // Heights are decametres: metres go into the energy.
    const double td =
        l.t + 9.81 * l.z * 10 / 1004.842 + l.wind_speed * l.wind_speed / (2 * 1004.842);
    EXPECT_GT(td, 20);
    EXPECT_LT(td, 100);
    // The humidities q and qs are multiplied by 1000 for the axis. Some curves share a colour,
    // which does no harm since each case shows one flag only.
    const Case cases[] = {
        {TLOGP_SHOW_RH, 0x00b050, 85},          {TLOGP_SHOW_Q, 0x6699ff, l.q * 1000},
        {TLOGP_SHOW_QS, 0xff9900, l.qs * 1000}, {TLOGP_SHOW_E, 0x00b050, E(l.td)},
        {TLOGP_SHOW_ES, 0x006666, l.e},         {TLOGP_SHOW_THETA, 0xff7c80, l.theta},
        {TLOGP_SHOW_TD, 0xcc9900, td},          {TLOGP_SHOW_TSIGMAS, 0x953735, l.tss},
        {TLOGP_SHOW_F, 0xff0000, l.fc},         {TLOGP_SHOW_TW, 0x00b050, l.tw}};
    for (const Case& c : cases) {
        const auto segs = profile(*rec, d, c.flag, c.color);
        EXPECT_NEAR(at_level(segs, k), x_of(c.value), 1e-3) << std::hex << c.flag;
    }
    // The range of q and theta together is the humidity one.
    profile(*rec, d, TLOGP_SHOW_Q | TLOGP_SHOW_THETA, 0);
    EXPECT_EQ(d.t_max, 30);
    // A sounding without winds keeps the dry curve's static part at every level.
    const size_t windy = profile(*rec, d, TLOGP_SHOW_TD, 0xcc9900).size();
    for (tag_physics_layer& level : ph.layers) level.wind_speed = 9999;
    const auto calm = profile(*rec, d, TLOGP_SHOW_TD, 0xcc9900);
    EXPECT_EQ(calm.size(), windy);
    // The kinetic term must drop out. A 9999 taken as a speed would add 9999 * 9999 / 2009.684,
    // about 49 749 degrees.
    EXPECT_NEAR(at_level(calm, k), x_of(l.t + 9.81 * l.z * 10 / 1004.842), 1e-3);
}

TEST_F(TlogpCurves, ProfileEndsAtTheFirstLevelAboveTheTopAndSkipsMissingValues) {
    mGraphicTlogp d(ncarg());
    tag_physics_station& ph = d.physics[0];
    ph.layers[3].q = 9999;
    ph.layers[6].p = 150;  // above the top: the curve ends here
    const auto segs = profile(*rec, d, TLOGP_SHOW_Q, 0x6699ff);
    // Five points make four segments: the curve runs straight from level 2 to level 4 across the
    // missing value.
    EXPECT_EQ(segs.size(), 4u);  // levels 0, 1, 2, 4, 5
    for (const auto& s : segs) {
        EXPECT_NE(s.y1, d.yOfP(ph.layers[3].p));
        EXPECT_NE(s.y2, d.yOfP(ph.layers[3].p));
    }
    // An uncomputed station has no profile.
    ph.layers.clear();
    // The count is kept beside the vector and has to be cleared with it.
    ph.layer_count = 0;
    EXPECT_TRUE(profile(*rec, d, TLOGP_SHOW_Q, 0x6699ff).empty());
}

}  // namespace

namespace {

// A small hand-made sounding: levels of (p, z in dam, t, td).
tag_micaps_data5 made_sounding(std::vector<std::array<int, 4>> levels) {
    tag_micaps_data5 d;
    tag_tlogp_station st;
    st.id = 54511;
    // The last two fields are set to 9999, so these soundings have no wind.
    for (const auto& l : levels) st.levels.push_back({l[0], l[1], l[2], l[3], 9999, 9999});
    // The record carries its counts separately from the vectors; both must agree for levels and
    // stations.
    st.level_count = int(st.levels.size());
    d.stations.push_back(st);
    d.station_count = 1;
    d.year = 2026;
    d.month = 1;
    d.day = 5;
    d.hour = 0;
    return d;
}

TEST_F(TlogpCurves, ParcelColderThanItsEnvironmentAboveTheStartHasNoAreas) {
    // A dry surface under a warm isothermal layer: the parcel is never warmer.
    mGraphicTlogp d(made_sounding({{1000, 10, 10, -20},
                                   {900, 95, 12, -20},
                                   {700, 300, 12, -25},
                                   {500, 570, 10, -30},
                                   {300, 950, 5, -40},
                                   {200, 1230, 0, -45}}));
    // A missing level alone already suppresses the areas, as shown above. Setting both makes sure
    // that the comparison of temperatures is what leaves them out here.
    d.physics[0].lfc.p = 800;  // even with both levels present
    d.physics[0].el.p = 300;
    d.Draw();
    // The parcel curve itself exists, so the missing areas are not due to a missing parcel.
    EXPECT_GT(d.statusX.size(), 2u);
    EXPECT_TRUE(segments_of_color(*rec, kPositive).empty());
    EXPECT_TRUE(segments_of_color(*rec, kNegative).empty());
}

TEST_F(TlogpCurves, FoldedTemperatureEndsOnTheLeftEdge) {
    mGraphicTlogp d(made_sounding({{1000, 10, 20, 15},
                                   {500, 570, -20, -30},
                                   {200, 1180, -55, -65},
                                   {100, 1600, -75, -85},
                                   {50, 2050, -90, -95}}));
    d.foldOrdinate = true;
    d.drawStrat();
    const auto segs = segments_of_color(*rec, kStrat);
    // Main scale 1000, 500, 200; folded 200, 100, then the edge point.
    ASSERT_EQ(segs.size(), 2u + 2u);
    const RecordedSegment& end = segs.back();
    EXPECT_NEAR(end.x2, d.x_origin, 1e-3);
    const float y100 = d.yUpOfP(100), y50 = d.yUpOfP(50);
    // On the folded scale 50 hPa lies above 100 hPa and has the smaller y, so the end must fall
    // between the two.
    EXPECT_GT(end.y2, y50);
    EXPECT_LT(end.y2, y100);
    // -80 is reached a third of the way from -75 at 100 to -90 at 50 hPa.
    EXPECT_NEAR(end.y2, y100 + (y50 - y100) / 3, 1e-2);
}

TEST_F(TlogpCurves, CloseSpecialLevelsLabelSideBySide) {
    mGraphicTlogp d(ncarg());
    tag_physics_station& ph = d.physics[0];
    // At 243.448 pixels per unit of ln p, 964 and 966 hPa are only half a pixel apart, so the
    // labels would cover each other.
    ph.lcl.p = 965;
    ph.ccl.p = 964;
    ph.lfc.p = 966;
    d.drawSpecialHeight();
    std::vector<float> offsets;
    for (const auto& t : recorded_texts(*rec))
        if (t.text == "LCL" || t.text == "CCL" || t.text == "LFC") offsets.push_back(t.dx);
    // The offsets come in drawing order, each 4 further than the last; which name gets which
    // offset is not checked.
    EXPECT_EQ(offsets, (std::vector<float>{0, 4, 8}));
}

}  // namespace
