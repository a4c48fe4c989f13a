// Flow-line settings: points per line, what counts as a data or a display
// change, the session line and the line-store budget.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "util/mTransferFunctionFile.h"
#include "volume/mGraphicVectorFieldFlowParams.h"

// The settings are checked as plain values, with no layer or wind data: how many points a line
// gets, which differences call for new lines or only new geometry, how the text form survives
// writing and reading, and when a line store is too large. Counting has two forms that return the
// same number, but calcMaxPoints also stores a derived count in maxPoints when automatic scaling
// is on. The comparison methods are called on the unchanged settings with an altered copy as
// argument.
TEST(FlowParams, PointsPerLine) {
    const struct {
        bool autoScale;
        float length, smoothness;
        int maxPoints, direction, expected, storedMaxPoints;
    } cases[] = {
        {true, 1, 20, 7, 0, 20, 20},                                  // stored
        {false, 1, 20, 2, 0, 3, 2},                                   // bidirectional: at least 3
        {false, 1, 20, 2, 1, 2, 2},      {false, 1, 20, 0, 1, 2, 0},  // at least 2
        {true, 2.5f, 0.5f, 9, -1, 2, 1},
    };
    // With automatic scaling the count is length times smoothness, so 1 * 20 replaces the 7 in
    // maxPoints. In the last case 2.5 * 0.5 = 1.25 is stored as 1, yet 2 is returned: the minimum
    // applies to the result and not to the stored value. Without scaling maxPoints stays as it was
    // set.
    for (const auto& c : cases) {
        mGraphicVectorFieldFlowParams p;
        p.autoScale = c.autoScale;
        p.flowLength = c.length;
        p.lineSmoothness = c.smoothness;
        p.maxPoints = c.maxPoints;
        p.integrationDirection = c.direction;
        EXPECT_EQ(p.pointsPerLine(), c.expected);
        EXPECT_EQ(p.calcMaxPoints(), c.expected);
        EXPECT_EQ(p.maxPoints, c.storedMaxPoints);
    }
    mGraphicVectorFieldFlowParams unsteady;
    // For this flow type the count comes from unsteadyPointCount instead.
    unsteady.flowType = 1;
    unsteady.unsteadyPointCount = 5;
    EXPECT_EQ(unsteady.calcMaxPoints(), 5);
}

TEST(FlowParams, DataAndDisplayChanges) {
    const mGraphicVectorFieldFlowParams base;
    mGraphicVectorFieldFlowParams p = base;
    // Rake edges are compared with a tolerance: 0.05 degrees passes as unchanged, 0.2 does not.
    p.rakeLonStart += 0.05;
    EXPECT_FALSE(base.dataParametersChanged(p));
    p.rakeLonStart = base.rakeLonStart + 0.2;
    EXPECT_TRUE(base.dataParametersChanged(p));
    // Here the caller gives the tolerance, so the same shift of 0.2 counts against 0.1 but not
    // against 0.5.
    EXPECT_TRUE(base.rakeExtentionChanged(p, 0.1));
    EXPECT_FALSE(base.rakeExtentionChanged(p, 0.5));

    p = base;
    p.shapeColor = 0xFF00FF00u;
    EXPECT_FALSE(base.dataParametersChanged(p));
    // The shape colour is in neither group, since it can be applied to geometry that already
    // exists.
    EXPECT_FALSE(base.displayParametersChanged(p));

    // The diamond colour only matters to tubes and arrows.
    for (int shape : {0, 1, 2, 3}) {
        mGraphicVectorFieldFlowParams a = base, b = base;
        a.flowShape = b.flowShape = shape;
        b.diamondColor = 0xFF0000FFu;
        EXPECT_EQ(a.displayParametersChanged(b), shape == 0 || shape == 3) << shape;
        EXPECT_FALSE(a.dataParametersChanged(b));
    }
    p = base;
    p.shapeOpacity = 0.5f;
    EXPECT_TRUE(base.displayParametersChanged(p));
    EXPECT_FALSE(base.dataParametersChanged(p));
    p = base;
    p.transferFunction.dataMax += 1;
    EXPECT_TRUE(base.displayParametersChanged(p));
    p = base;
    p.maxPoints = 999;  // follows from the other settings
    p.periodicX = true;
    EXPECT_FALSE(base.dataParametersChanged(p));
    p = base;
    // Accuracy has a tolerance as well: 1e-7 is ignored, and a further 1e-3 is a change.
    p.integrationAccuracy += 1e-7f;
    EXPECT_FALSE(base.dataParametersChanged(p));
    p.integrationAccuracy += 1e-3f;
    EXPECT_TRUE(base.dataParametersChanged(p));
}

// Writes altered settings, reads them into a fresh object and writes that again. Equal text shows
// that whatever is written is also read without loss; the single fields are checked besides,
// because a value that was never written would not show in the text.
TEST(FlowParams, SessionLineRoundTrip) {
    mGraphicVectorFieldFlowParams p;
    p.flowType = 2;
    p.useRandomRake = false;
    p.autoScale = false;
    p.maxPoints = 77;
    p.integrationDirection = -1;
    p.flowLength = 2.5f;
    p.periodicY = true;
    p.seedCountDimX = 7;
    p.seedCountTotal = 4096;
    p.seedDistributionBias = -3.5f;
    p.randomSeed = 99;
    p.shapeColor = 0x0012AB34u;
    p.shapeOpacity = 0.25f;
    p.flowShape = 3;
    p.colorMappedEntity = 1;
    p.rakeLonStart = 70.5;
    p.rakeLatEnd = -12.25;
    p.lighting = false;
    p.transferFunction = stockTransferFunctions[TRANSFERFUNCTION_REVERSED];
    p.transferFunction.dataMin = -4;
    std::ostringstream out;
    out << p;
    const std::string text = out.str();
    // Takes only the first line, with its newline; the settings are counted and matched on that
    // line alone.
    const std::string line = text.substr(0, text.find('\n') + 1);
    std::istringstream words(line);
    int n = 0;
    for (std::string w; words >> w;) ++n;
    EXPECT_EQ(n, 33);
    EXPECT_EQ(line.substr(line.size() - 2), " \n");
    // Pins the start of the field order: the flow type 2 comes first and the 77 points fifth.
    EXPECT_EQ(line.substr(0, 14), "2 0 1 0 77 1 -");

    std::istringstream in(text);
    mGraphicVectorFieldFlowParams q;
    ASSERT_TRUE(in >> q);
    std::ostringstream again;
    again << q;
    EXPECT_EQ(again.str(), text);
    EXPECT_FALSE(q.useRandomRake);
    EXPECT_TRUE(q.periodicY);
    EXPECT_EQ(q.seedCountTotal, 4096u);
    EXPECT_EQ(q.shapeColor, 0x0012AB34u);
    EXPECT_DOUBLE_EQ(q.rakeLatEnd, -12.25);
    EXPECT_FALSE(q.lighting);
    EXPECT_TRUE(q.transferFunction == p.transferFunction);

    // Thirty characters can hold at most 15 of the 33 words, so reading must fail. The 77 lies
    // within the part that is kept, yet maxPoints stays at its default of 20: a failed read leaves
    // its target as it was.
    std::istringstream cut(line.substr(0, 30));
    mGraphicVectorFieldFlowParams untouched;
    EXPECT_FALSE(cut >> untouched);
    EXPECT_EQ(untouched.maxPoints, 20);
}

// The check multiplies lines by points per line, and a refusal explains itself in the string when
// one is given.
TEST(FlowParams, LineStoreBudget) {
    mGraphicVectorFieldFlowParams p;
    std::string why;
    EXPECT_TRUE(p.lineStoreFits(&why));
    // 62500 * 10000 is 625 million points, and the message must name both factors as well as the
    // size.
    p.seedCountTotal = 62500;
    p.autoScale = false;
    p.maxPoints = 10000;
    EXPECT_FALSE(p.lineStoreFits(&why));
    EXPECT_NE(why.find("62500 seeds of 10000 points"), std::string::npos) << why;
    EXPECT_NE(why.find("MB"), std::string::npos);
    // A lattice product far past any count of lines.
    mGraphicVectorFieldFlowParams lattice;
    lattice.useRandomRake = false;
    // The product is 10^15 seeds, far beyond 32 bits; a wrapped product could look small enough to
    // fit.
    lattice.seedCountDimX = lattice.seedCountDimY = lattice.seedCountDimZ = 100000;
    // A null pointer is accepted when the caller does not want the reason.
    EXPECT_FALSE(lattice.lineStoreFits(nullptr));
    lattice.useRake = false;  // a seed list: no lines from the rake
    EXPECT_TRUE(lattice.lineStoreFits(nullptr));
}
