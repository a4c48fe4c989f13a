// Frame, grid and background lines of the diagram against the recording toolkit.
#include <algorithm>
#include <cmath>

#include "analysis/tlogp_thermo.h"
#include "tlogp_fixture.h"

namespace {

// Lines are told apart by colour alone: segments_of_color compares the low 24 bits, 0xRRGGBB, with
// the foreground set before each draw.
const unsigned int kFigure = 0x404040, kGrid = 0x808080, kDry = 0xff7c80, kWet = 0x9cc69c,
                   kHumidity = 0x6699ff;

// The tolerance is in pixels. A NaN coordinate compares false, so such a line drops out of the
// counts below.
bool near(float a, float b, float tolerance = 1e-3f) { return std::fabs(a - b) <= tolerance; }

using TlogpAxes = TlogpTest;

TEST_F(TlogpAxes, UnskewedFrameHasThirteenIsothermsAndTenStandardPressures) {
    mGraphicTlogp d(ncarg());
    d.drawCoordinate();
    const auto segments = segments_of_color(*rec, kFigure);
    // Pixel y grows downwards, so the high-pressure end of the plot is y_origin + height.
    const float top = d.y_origin, bottom = d.y_origin + d.height;
    int vertical = 0, horizontal = 0;
    for (const auto& s : segments) {
        // The direction counts too: an isotherm must run from the bottom edge to the top edge, and
        // a line recorded the other way round would not be counted.
        if (near(s.x1, s.x2) && near(s.y1, bottom) && near(s.y2, top)) ++vertical;
        if (near(s.y1, s.y2) && near(s.x1, d.x_origin) && near(s.x2, d.x_origin + d.width))
            ++horizontal;
    }
    // From -80 to 40 in steps of 10 is 120 / 10 + 1 = 13 lines, both side edges included.
    EXPECT_EQ(vertical, 13);
    EXPECT_EQ(horizontal, 12);                        // top, bottom and the ten pressures
    EXPECT_EQ(rec->count("drawGeometricObject"), 1);  // one call for the whole frame
    for (int t = -80; t <= 40; t += 10) EXPECT_EQ(count_text(*rec, std::to_string(t)), 2) << t;
    for (int p : {200, 250, 300, 400, 500, 600, 700, 850, 925, 1000})
        EXPECT_EQ(count_text(*rec, std::to_string(p)), 2) << p;
    // These two values belong to the upper scale, whose labels the folded test below lists, so
    // they must not show while the ordinate is unfolded.
    EXPECT_EQ(count_text(*rec, "50"), 0);
    EXPECT_EQ(count_text(*rec, "100"), 0);
}

TEST_F(TlogpAxes, FoldedFrameLabelsTheUpperScaleOnTheLeft) {
    mGraphicTlogp d(ncarg());
    d.foldOrdinate = true;
    d.drawCoordinate();
    std::vector<std::string> left, right;
    // The two sides are recognised by their label offsets, not by x. A changed offset would leave
    // a list empty and fail the comparison. The vectors also fix the drawing order, from low to
    // high pressure.
    for (const auto& t : recorded_texts(*rec)) {
        if (t.dx == -0.7f) left.push_back(t.text);
        if (t.dx == 0 && t.dy == 0.2f) right.push_back(t.text);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"40", "50", "60", "80", "100", "120", "140", "170",
                                              "185", "200"}));
    EXPECT_EQ(right, (std::vector<std::string>{"200", "250", "300", "400", "500", "600", "700",
                                               "850", "925", "1000"}));
}

TEST_F(TlogpAxes, TruncatedStartTemperatureLabelsWholeDegrees) {
    mGraphicTlogp d(ncarg());
    ASSERT_TRUE(d.setMinTemp(-75.5f));
    d.drawCoordinate();
    // Labels start at t_min and lose the fraction towards zero: -75.5 gives -75, and ten degrees
    // on, -65.5 gives -65. Rounding down would give -76.
    EXPECT_EQ(count_text(*rec, "-75"), 2);
    EXPECT_EQ(count_text(*rec, "-65"), 2);
    EXPECT_EQ(count_text(*rec, "-80"), 0);
    // Without this the isotherms of the frame would be among the lines searched for the leftmost
    // one.
    rec->clear();
    d.drawGrid();
    // The start value lies far outside the plot, so a grid without any vertical line fails the
    // check below.
    float leftmost = 1e9f;
    for (const auto& s : recorded_segments(*rec))
        if (near(s.x1, s.x2)) leftmost = std::min(leftmost, s.x1);
    EXPECT_NEAR(leftmost, d.x_origin, 1e-3);  // the grid starts at -75.5 itself
}

TEST_F(TlogpAxes, GridHas87IsobarsAnd121Isotherms) {
    mGraphicTlogp d(ncarg());
    d.drawGrid();
    int isobars = 0, isotherms = 0;
    for (const auto& s : segments_of_color(*rec, kGrid)) {
        isobars += near(s.y1, s.y2);
        isotherms += near(s.x1, s.x2);
    }
    // One isobar every 10 hPa from 200 to 1060 gives 860 / 10 + 1 = 87, and one isotherm per
    // degree from -80 to 40 gives 121.
    EXPECT_EQ(isobars, 87);
    EXPECT_EQ(isotherms, 121);
    EXPECT_EQ(rec->last("setLineWidth")->args[0], 1);  // width 0 would be a GL error
}

TEST_F(TlogpAxes, SkewedIsothermsAreCutAtThePlotEdges) {
    mGraphicTlogp d(ncarg());
    ASSERT_TRUE(d.toggleSkewAbscissa());
    d.drawCoordinate();
    const float left = d.x_origin, right = d.x_origin + d.width;
    const float top = d.y_origin, bottom = d.yOfP(d.p_max_lower);
    std::vector<RecordedSegment> isotherms;
    // The full-width horizontal lines are the isobars and edges of the frame. What remains in this
    // colour is taken for isotherms, so any other figure line would upset the count of 12.
    for (const auto& s : segments_of_color(*rec, kFigure))
        if (!(near(s.y1, s.y2) && near(s.x1, left) && near(s.x2, right))) isotherms.push_back(s);
    ASSERT_EQ(isotherms.size(), 12u);  // -70 to 40 (40 is the corner): -80 lies wholly left
    EXPECT_EQ(count_text(*rec, "-80"), 0);
    int from_left = 0, from_bottom = 0, to_right = 0;
    for (const auto& s : isotherms) {
        // The signed differences also require each line to run from lower left to upper right,
        // which the edge tests below rely on when they take x1, y1 as the lower end.
        EXPECT_NEAR(s.x2 - s.x1, s.y1 - s.y2, 1e-2);  // 45 degrees in pixels
        EXPECT_GE(s.x1, left - 1e-3);
        EXPECT_LE(s.x2, right + 1e-3);
        // The half pixel keeps -20 out of this count: it starts in the bottom-left corner and so
        // touches the left edge as well, but belongs to from_bottom.
        from_left += near(s.x1, left) && s.y1 < bottom - 0.5f;
        from_bottom += near(s.y1, bottom);
        // The plot is 486 by 406 pixels at 8.1 pixels per degree. The -10 line starts 81 pixels
        // from the left and meets the right edge after 405 pixels, one below the top, so it still
        // counts here. The -20 line reaches the top edge first.
        to_right += near(s.x2, right) && s.y2 > top + 0.5f;
    }
    EXPECT_EQ(from_left, 5);    // -70 to -30
    EXPECT_EQ(from_bottom, 7);  // -20 to 40
    EXPECT_EQ(to_right, 6);     // -10 to 40
    // -70 enters just below the top.
    const auto first = std::min_element(isotherms.begin(), isotherms.end(),
                                        [](const auto& a, const auto& b) { return a.y1 < b.y1; });
    // At the bottom, -70 lies 50 * 8.1 = 405 pixels left of the plot. Rising at 45 degrees it
    // enters 405 of the 406 pixels up and leaves a stub of about one pixel. The line for -80 would
    // need 486 pixels.
    EXPECT_TRUE(near(first->x1, left));
    EXPECT_LT(first->y1 - top, 5);
    // Each isotherm keeps a label, only at ends on the top or bottom edge.
    // -20 runs from the bottom-left corner to the top edge and has both.
    for (int t = -70; t <= 40; t += 10)
        EXPECT_EQ(count_text(*rec, std::to_string(t)), t == -20 ? 2 : 1) << t;
}

TEST_F(TlogpAxes, DryAdiabatsFollowPoissonAndUnlabelledOnesAreLeftOut) {
    mGraphicTlogp d(ncarg());
    d.drawDryAdiabat();
    std::vector<std::string> labels = texts_of_color(*rec, kDry);
    std::vector<std::string> want;
    for (int th = -60; th <= 180; th += 20) want.push_back(std::to_string(th));
    // -80 stays below the label path; 200 and 220 leave through the right
    // edge above its end at 250 hPa.
    EXPECT_EQ(labels, want);
    const auto segments = segments_of_color(*rec, kDry);
    ASSERT_FALSE(segments.empty());
    int sampled = 0;
    for (const auto& s : segments) {
        // Both ends are examined, so a point shared by two segments is tested and counted twice in
        // sampled.
        for (auto [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
            const double p = d.y2p(y);
            // Curve points are expected at multiples of 10 hPa. Where a curve is cut at the plot
            // edge its pressure is arbitrary, and the point is skipped.
            if (std::fabs(p - 10 * std::round(p / 10)) > 0.02) continue;  // an edge point
            // The rounded pressure removes the float error of the pixel position before it enters
            // the power.
            const double p10 = 10 * std::round(p / 10), t = d.x2t(x);
            const double theta = (t + 273.15) * std::pow(1000 / p10, 0.286) - 273.15;
            // This accepts any multiple of 20: a theta of 59.99 is compared with 60. Which
            // adiabats are drawn is settled by the labels above.
            EXPECT_NEAR(theta, 20 * std::round(theta / 20), 0.02) << "p " << p10 << " t " << t;
            // The inverse form the task states: T = (theta + 273.15)(p/1000)^0.286 - 273.15.
            const double th20 = 20 * std::round(theta / 20);
            EXPECT_NEAR(t, (th20 + 273.15) * std::pow(p10 / 1000, 0.286) - 273.15, 0.01);
            ++sampled;
        }
        EXPECT_GE(std::min(s.x1, s.x2), d.x_origin - 1e-3);
        EXPECT_LE(std::max(s.x1, s.x2), d.x_origin + d.width + 1e-3);
    }
    // The loop skips points silently, so without this minimum the test could pass with nothing
    // checked.
    EXPECT_GT(sampled, 500);
}

TEST_F(TlogpAxes, MoistAdiabatsAreFixedAndSkewedOnesStayInThePlot) {
    mGraphicTlogp d(ncarg());
    // The narrowed range must cut the curves without changing which ones are chosen: the labels
    // stay multiples of 20 and are not derived from -40 and 20.
    ASSERT_TRUE(d.setMinTemp(-40));
    ASSERT_TRUE(d.setMaxTemp(20));
    d.drawWetAdiabat();
    for (const auto& s : segments_of_color(*rec, kWet)) {
        EXPECT_GE(d.x2t(std::min(s.x1, s.x2)), -40 - 1e-3);
        EXPECT_LE(d.x2t(std::max(s.x1, s.x2)), 20 + 1e-3);
    }
    for (const auto& label : texts_of_color(*rec, kWet))
        EXPECT_EQ(std::stoi(label) % 20, 0) << label;  // from the fixed -80..180 set

    rec->clear();
    mGraphicTlogp skewed(ncarg());
    ASSERT_TRUE(skewed.toggleSkewAbscissa());
    skewed.drawWetAdiabat();
    skewed.drawIsoHumidity();
    const float left = skewed.x_origin, right = skewed.x_origin + skewed.width;
    int n = 0;
    // Moist adiabats and humidity lines are checked together, whatever their colour.
    for (const auto& s : recorded_segments(*rec)) {
        EXPECT_GE(std::min(s.x1, s.x2), left - 1e-3);
        EXPECT_LE(std::max(s.x1, s.x2), right + 1e-3);
        ++n;
    }
    EXPECT_GT(n, 100);
}

TEST_F(TlogpAxes, HumidityLinesAndTheirLabels) {
    mGraphicTlogp d(ncarg());
    d.drawIsoHumidity();
    EXPECT_EQ(texts_of_color(*rec, kHumidity),
              (std::vector<std::string>{"0.05", "0.1", "0.2", "0.5", "1", "1.5", "2", "3", "4", "6",
                                        "8", "12", "16", "20", "24", "30"}));
    // Points lie where the saturation humidity of (T, p) is the line's value.
    for (const auto& s : segments_of_color(*rec, kHumidity)) {
        const double p = d.y2p(s.y1), t = d.x2t(s.x1);
        EXPECT_GE(p, 399.9);
        // For a vapour pressure of 20 hPa at 1000 hPa this gives 622 * 20 / (1000 - 7.56) = 12.5
        // g/kg. The bounds below enclose the labelled values 0.05 to 30 as a whole; they do not
        // tie a point to its own line.
        const double qs = 622 * E(t) / (p - 0.378 * E(t));  // g/kg
        EXPECT_GT(qs, 0.04);
        EXPECT_LT(qs, 31);
    }

    // With the bottom at 400 hPa or above there is no humidity line.
    rec->clear();
    ASSERT_TRUE(d.setUpperPressure(100));
    ASSERT_TRUE(d.setLowerPressure(400));
    d.drawIsoHumidity();
    EXPECT_EQ(rec->count("drawGeometricObject"), 0);
    EXPECT_EQ(rec->count("drawString"), 0);
}

}  // namespace
