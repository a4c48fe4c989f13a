/*
 * Pins down how isoline_analysis_param is written to and read from a stream and when two of them
 * count as equal, and how isolineContourBuilder gathers a layer. The text holds either a level
 * range or a level list, told apart by a count field, and the comparison likewise looks only at
 * the form in use. sample_param supplies a filled-in record for the text tests, and equality
 * serves there to judge what was read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "analysis/isolineContourBuilder.h"
#include "analysis/isoline_analysis_param.h"

namespace {

// Every number survives the stream's default six significant digits, so a record read back can
// equal the original exactly. The very small latitude brings out the exponent form, 1e-05.
isoline_analysis_param sample_param() {
    isoline_analysis_param p;
    p.initialised = true;
    p.lon_start = 70;
    p.lon_end = 140.5;
    p.lat_start = 0.00001;
    p.lat_end = 5880;
    p.lon_step = 0.25;
    p.lat_step = -0.25;
    p.by_range = true;
    p.level_begin = -40;
    p.level_step = 4;
    p.level_end = 40;
    p.shade = 1;
    p.vector_shade = true;
    p.spline_isolines = true;
    p.smooth_method = 3;
    return p;
}

}  // namespace

TEST(IsolineParamText, WritesTheRangeAndListForms) {
    isoline_analysis_param p = sample_param();
    std::ostringstream range;
    range << p;
    // The eighth field is the level count. A 0 there announces a range, so -40 4 40 are begin,
    // step and end; a positive count is followed by that many levels.
    EXPECT_EQ(range.str(), "1 70 140.5 1e-05 5880 0.25 -0.25 0 -40 4 40 1 1 0 1 0 3");
    p.by_range = false;
    p.levels = {10, 2.5, -3};
    p.smooth_method = 7;  // outside 0..3: kept as it is
    std::ostringstream list;
    list << p;
    EXPECT_EQ(list.str(), "1 70 140.5 1e-05 5880 0.25 -0.25 3 10 2.5 -3 1 1 0 1 0 7");
}

TEST(IsolineParamText, ReadsBackWhatItWrote) {
    for (bool by_range : {true, false}) {
        isoline_analysis_param p = sample_param();
        p.by_range = by_range;
        if (!by_range) p.levels = {1, 2, 3};
        p.reserved_flag = true;
        p.smooth_method = 9;
        std::stringstream s;
        // The extra word shows that reading stops right after the last field and leaves the rest
        // of the stream to the caller.
        s << p << " tail";
        isoline_analysis_param back;
        if (!by_range) {  // the list form carries no range values
            back.level_begin = p.level_begin;
            back.level_step = p.level_step;
            back.level_end = p.level_end;
        }
        ASSERT_TRUE(s >> back);
        EXPECT_EQ(back, p);
        std::string tail;
        s >> tail;
        EXPECT_EQ(tail, "tail");
    }
}

TEST(IsolineParamText, AppendsLevelsAndRejectsBadCounts) {
    isoline_analysis_param p;
    p.levels = {100};
    // The count 2 takes 5 and 6 as levels, and they are added after the 100 already present. Code
    // that reads into a used record must clear its levels first if it wants only the new ones.
    std::istringstream list("0 0 0 0 0 0 0 2 5 6 0 0 0 0 0 0");
    ASSERT_TRUE(list >> p);
    EXPECT_EQ(p.levels, (std::vector<double>{100, 5, 6}));
    EXPECT_FALSE(p.by_range);

    // In turn: a negative count, a count that is no number, a range cut short after two values,
    // and a list of three with only two levels.
    for (const char* bad : {"1 0 0 0 0 0 0 -2 5 6 0 0 0 0 0 0", "1 0 0 0 0 0 0 x",
                            "1 0 0 0 0 0 0 0 1 2", "1 0 0 0 0 0 0 3 1 2"}) {
        isoline_analysis_param q = sample_param();
        std::istringstream in(bad);
        EXPECT_FALSE(in >> q) << bad;
        // The bad texts carry a box of zeros, unlike the sample, so storing fields while still
        // reading would show up here.
        EXPECT_EQ(q, sample_param()) << bad;  // untouched on failure
    }
}

TEST(IsolineContourBuilder, CollectsLinesLabelsAndPolygonsInOrder) {
    isolineContourBuilder b;
    EXPECT_EQ(b.getContour(), nullptr);
    b.newLine(5, true);
    b.addPoint(1, 2, true);
    b.addPoint(3, 4, false);
    // A label belongs to the line begun by newLine, so it has to be added before addLine closes
    // that line off. The same begin, add points, finish order holds for shaded outlines.
    b.addLabel("a very long label text", 1, 2, 0);
    b.addLine();
    b.newShadedLine(5, 2, 1);
    b.addShadedPoint(0, 0, false);
    b.addShadedLine();
    tag_isoline_layer* r = b.getContour();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->isoline_count, 1u);
    EXPECT_EQ(r->isolines[0].node_count, 2u);
    EXPECT_TRUE(r->isolines[0].closed);
    EXPECT_EQ(r->isolines[0].label_count, 1u);
    EXPECT_STREQ(r->isolines[0].labels[0].text, "a very long lab");  // cut to 15
    ASSERT_EQ(r->shade_count, 1u);
    EXPECT_EQ(r->shades[0].level_index, 2);
    EXPECT_EQ(r->shades[0].kind, 1);
    // After this the builder reports no layer, as before its first line, and the pointer obtained
    // earlier is not used again.
    b.releaseContour();
    EXPECT_EQ(b.getContour(), nullptr);
}

TEST(IsolineParamCompare, OnlyTheLevelFormInUseAndNotTheFilledInFlag) {
    isoline_analysis_param base;
    base.by_range = true;
    base.level_begin = 0;
    base.level_step = 4;
    base.level_end = 40;
    // The list is filled although the range is in use, so a change to the idle form can be told
    // from a change that counts.
    base.levels = {1, 2};
    struct Case {
        const char* what;
        std::function<void(isoline_analysis_param&)> change;
        bool equal;
    } cases[] = {
        {"filled-in flag", [](isoline_analysis_param& p) { p.initialised = !p.initialised; }, true},
        {"list while a range", [](isoline_analysis_param& p) { p.levels = {3}; }, true},
        {"range step", [](isoline_analysis_param& p) { p.level_step = 5; }, false},
        {"box", [](isoline_analysis_param& p) { p.lat_end = 1; }, false},
        {"sampling step", [](isoline_analysis_param& p) { p.lon_step = 1; }, false},
        {"shade", [](isoline_analysis_param& p) { p.shade = 1; }, false},
        {"shade method", [](isoline_analysis_param& p) { p.vector_shade = true; }, false},
        {"sequential colours", [](isoline_analysis_param& p) { p.reserved_flag = true; }, false},
        {"smoothing", [](isoline_analysis_param& p) { p.smooth_method = 2; }, false},
        {"spline", [](isoline_analysis_param& p) { p.spline_shading = !p.spline_shading; }, false},
        {"form", [](isoline_analysis_param& p) { p.by_range = false; }, false},
        {"NaN", [](isoline_analysis_param& p) { p.lon_start = std::nan(""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case alters one field of a fresh copy. For NaN, a comparison written as "difference
        // greater than a tolerance" would be false and wrongly call the records equal.
        isoline_analysis_param other = base;
        c.change(other);
        EXPECT_EQ(base == other, c.equal);
    }
    // In the list form the range is not looked at, the list is, in order.
    isoline_analysis_param a = base, b = base;
    a.by_range = b.by_range = false;
    b.level_end = 99;
    EXPECT_TRUE(a == b);
    // The same two levels in another order make a different record.
    b.levels = {2, 1};
    EXPECT_FALSE(a == b);
}
