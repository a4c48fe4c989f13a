// Flow-line geometry recorded through the recording toolkit: tubes with and
// without caps, arrows, diamonds where a line stopped, points and curves.
// Primitives are recorded grouped by kind: strips, polygons, fans, line
// strips, points, then diamonds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "volume/flow/FlowLineData.h"
#include "volume/mGraphicLayerVectorFieldFlow.h"

using OSUFlow::FlowLineData;

namespace {

// One recorded draw call cut down to what the tables below compare: the kind of primitive, its
// number of vertices and its number of indices, 0 when it is drawn without them.
struct Primitive {
    int kind, count, indexCount;
    bool operator==(const Primitive& o) const {
        return kind == o.kind && count == o.count && indexCount == o.indexCount;
    }
};

// Lets gtest print a failed comparison as readable triples such as (5, 66, 140).
std::ostream& operator<<(std::ostream& out, const Primitive& p) {
    return out << "(" << p.kind << ", " << p.count << ", " << p.indexCount << ")";
}

// One forward line of n points along x, 1 apart, then an optional marker.
std::unique_ptr<FlowLineData> line_of(int n, bool stationaryAfter, bool stationaryBefore = false,
                                      float step = 1.0f) {
    std::unique_ptr<FlowLineData> lines(new FlowLineData(1, 16, false, 1, false));
    // Counts slots, markers included. With a marker in front the first point goes to slot 1,
    // though its x is still 0. Points and markers together must fit the 16 slots.
    int k = 0;
    if (stationaryBefore) lines->setFlowPoint(0, k++, OSUFlow::kStationaryMarker, 0, 0);
    for (int i = 0; i < n; ++i) lines->setFlowPoint(0, k++, step * i, 0, 0);
    if (stationaryAfter) lines->setFlowPoint(0, k++, OSUFlow::kStationaryMarker, 0, 0);
    return lines;
}

class FlowGeometry : public testing::Test {
  protected:
    void SetUp() override {
        // The recording has to be in place before the layer draws, or there would be nothing to
        // compare.
        rec = mgral_recording::install();
        layer.diamondRadius = 0.25f;
        layer.arrowheadRadius = 0.2f;
    }
    void TearDown() override {
        // Comes before uninit, so that whatever toolkit calls it makes still reach the recording.
        layer.GenBatchList();
        mgral::uninit();
    }
    // Keeps the draw calls that went into the layer's own list, in the order they were made, so a
    // comparison also checks the grouping by kind.
    std::vector<Primitive> recorded() const {
        std::vector<Primitive> out;
        for (const mgral_recorded_call* c : rec->recordedInto(layer.flowList))
            if (c->name == "drawGeometricObject")
                out.push_back({int(c->args[0]), int(c->args[1]), int(c->indices.size())});
        return out;
    }
    mgral_recording* rec = nullptr;
    mGraphicLayerVectorFieldFlow layer{""};
};

}  // namespace

TEST_F(FlowGeometry, PrimitivesOfEachShape) {
    enum Builder { TUBES, ARROWS, POINTS };
    // Counts follow from rings of 6 vertices: 11 rings have 66, and each of the 10 gaps takes 14
    // indices, 140 in all. A cap is a polygon of 6. An arrow has a shaft of 2 rings (12 vertices,
    // 14 indices), one cap and a fan of 8 indices over 19 vertices. A diamond is 8 faces of 3
    // corners, 24 vertices. The first number is the kind: 5 strip, 9 polygon, 6 fan, 3 line strip,
    // 0 points, 4 diamond.
    const struct {
        const char* what;
        Builder builder;
        int shape, points;
        bool before, after;
        float step;
        std::vector<Primitive> expected;
    } cases[] = {
        {"tube of 11 rings: no caps", TUBES, 0, 11, false, false, 1, {{5, 66, 140}}},
        {"tube of 12 rings: both caps",
         TUBES,
         0,
         12,
         false,
         false,
         1,
         {{5, 72, 154}, {9, 6, 0}, {9, 6, 0}}},
        {"tube ending in still air", TUBES, 0, 3, false, true, 1, {{5, 18, 28}, {4, 24, 0}}},
        {"a point then the marker", TUBES, 0, 1, false, true, 1, {{4, 24, 0}}},
        {"one arrow", ARROWS, 3, 2, false, false, 1, {{5, 12, 14}, {9, 6, 0}, {6, 19, 8}}},
        {"two arrows and a diamond",
         ARROWS,
         3,
         3,
         false,
         true,
         1,
         {{5, 12, 14}, {5, 12, 14}, {9, 6, 0}, {9, 6, 0}, {6, 19, 8}, {6, 19, 8}, {4, 24, 0}}},
        {"segment shorter than 1e-10", ARROWS, 3, 2, false, false, 1e-12f, {}},
        {"arrow: a point then the marker", ARROWS, 3, 1, false, true, 1, {{4, 24, 0}}},
        {"points after a stop", POINTS, 2, 3, true, false, 1, {{0, 3, 0}, {4, 24, 0}}},
        {"curve", POINTS, 1, 4, false, false, 1, {{3, 4, 0}}},
        {"a marker ends a curve", POINTS, 1, 4, false, true, 1, {{3, 4, 0}}},
    };
    for (const auto& c : cases) {
        // Without this the calls of earlier cases would stay in the recording and the count of
        // endBatchList would exceed 1.
        rec->clear();
        auto lines = line_of(c.points, c.after, c.before, c.step);
        layer.flowParams.flowShape = c.shape;
        // 0 and 15 are the first and last slot of the 16, so the unused slots after the line are
        // in the range as well.
        if (c.builder == TUBES) layer.renderTubes(lines.get(), 0.1f, true, 0, 15, true);
        if (c.builder == ARROWS) layer.renderArrows(lines.get(), 0.1f, true, 0, 15, true);
        if (c.builder == POINTS) layer.renderPoints(lines.get(), 0, 0, 15, true);
        ASSERT_NE(layer.flowList, 0u) << c.what;
        EXPECT_EQ(recorded(), c.expected) << c.what;
        // The list must be closed once even when nothing was drawn, as with the segment that is
        // too short.
        EXPECT_EQ(rec->count("endBatchList"), 1) << c.what;
    }
}

// Looks at the vertices themselves, where the test above just counts them: first a tube that ends
// in a diamond, then a single arrow.
TEST_F(FlowGeometry, RingsDiamondsAndArrowsWhereTheyBelong) {
    // A tube along x: every ring vertex lies r from the axis, at its point's x.
    auto lines = line_of(4, true);
    layer.renderTubes(lines.get(), 0.1f, true, 0, 15, true);
    std::vector<const mgral_recorded_call*> calls = rec->named("drawGeometricObject");
    ASSERT_EQ(calls.size(), 2u);
    const mgral_recorded_call& strip = *calls[0];
    EXPECT_EQ(int(strip.args[2]), 3);  // position and normal: lit, constant colour
    ASSERT_EQ(strip.points.size(), 24u);
    for (size_t k = 0; k < strip.points.size(); ++k) {
        const tag_mpoint& p = strip.points[k];
        EXPECT_NEAR(std::hypot(p.y, p.z), 0.1, 1e-6) << k;
        // Whole-number division gives the ring: vertex 13 belongs to ring 13 / 6 = 2, which lies
        // at x = 2.
        EXPECT_NEAR(p.x, float(k / 6), 1e-6) << k;
    }
    // The strip goes back and forth between ring 0 (vertices 0 to 5) and ring 1 (6 to 11). Six
    // pairs use indices 0 to 11; the seventh repeats vertices 0 and 6 and so closes the tube.
    EXPECT_EQ(strip.indices[0], 0u);
    EXPECT_EQ(strip.indices[1], 6u);
    EXPECT_EQ(strip.indices[12], 0u);
    EXPECT_EQ(strip.indices[13], 6u);
    // The diamond at the last point, its corners diamondRadius along each axis.
    const mgral_recorded_call& diamond = *calls[1];
    ASSERT_EQ(diamond.points.size(), 24u);
    // The last point is at x = 3. A corner is off the centre along a single axis, so the three
    // distances add up to the radius: at (3.25, 0, 0) they give 0.25 + 0 + 0.
    for (const tag_mpoint& p : diamond.points)
        EXPECT_NEAR(std::fabs(p.x - 3) + std::fabs(p.y) + std::fabs(p.z), 0.25, 1e-6);

    // An arrow from (0,0,0) to (1,0,0): shaft rings at 0 and 0.9, apex at 1.0,
    // head ring of the arrowhead radius at 0.8.
    rec->clear();
    // Made after the last use of strip and diamond, which refer to calls that the clear above
    // removes.
    auto one = line_of(2, false);
    layer.renderArrows(one.get(), 0.1f, false, 0, 15, false);
    calls = rec->named("drawGeometricObject");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(int(calls[2]->args[2]), 5);  // position and colour: unlit, mapped colours
    const std::vector<tag_mpoint>& v = calls[2]->points;
    // The head is drawn from the arrow's whole vertex array: 6 for the ring at the start, 6 for
    // the ring at the shaft's end, the apex at 12 and 6 more for the head ring from 13 on.
    ASSERT_EQ(v.size(), 19u);
    EXPECT_NEAR(v[0].x, 0, 1e-6);
    EXPECT_NEAR(v[6].x, 0.9, 1e-6);
    EXPECT_NEAR(v[12].x, 1.0, 1e-6);
    EXPECT_NEAR(v[13].x, 0.8, 1e-6);
    EXPECT_NEAR(std::hypot(v[13].y, v[13].z), 0.2, 1e-6);
}

// Two kinds of nothing to draw: an empty slot range does not even open a list, while a store
// without points leaves a list with no draw calls in it.
TEST_F(FlowGeometry, NoListNoGeometryAndEmptyRanges) {
    auto lines = line_of(5, false);
    layer.renderTubes(lines.get(), 0.1f, true, 3, 3, true);  // first >= last
    EXPECT_EQ(layer.flowList, 0u);
    EXPECT_EQ(rec->count("newBatchList"), 0);
    FlowLineData empty(3, 8, false, 0, false);  // lines without a point
    layer.renderTubes(&empty, 0.1f, true, 0, 7, true);
    EXPECT_NE(layer.flowList, 0u);
    EXPECT_EQ(rec->count("drawGeometricObject"), 0);
}
