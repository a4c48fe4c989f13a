// The box's frame leaves out the edges that would run in front of what the box holds: those
// whose two faces both turn their outer side to the eye.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "map/mBoxFrame.h"

namespace {

using Point = std::tuple<float, float, float>;
using Edge = std::pair<Point, Point>;

std::set<Edge> edges_seen_from(float x, float y, float z) {
    const float eye[3] = {x, y, z};
    const std::vector<tag_mpoint> points = box_frame_edges(eye);
    EXPECT_EQ(points.size() % 2, 0u);
    std::set<Edge> edges;
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        Point a{points[i].x, points[i].y, points[i].z},
            b{points[i + 1].x, points[i + 1].y, points[i + 1].z};
        edges.insert(a < b ? Edge{a, b} : Edge{b, a});
    }
    return edges;
}

bool has(const std::set<Edge>& edges, Point a, Point b) {
    return edges.count(a < b ? Edge{a, b} : Edge{b, a}) == 1;
}

TEST(BoxFrame, EdgesInFrontOfTheContentAreLeftOut) {
    const struct {
        float x, y, z;
        size_t count;
    } eyes[] = {
        {0, 0, 4, 12},     // straight above: the top face's edges lie about the floor
        {0, 0, 0.5f, 12},  // inside the box
        {0, 0, -3, 12},    // beneath the floor: the floor's edges frame it
        {0, -3, 3, 11},    // south, above: the top's southern edge crosses the floor
        {3, -3, 3, 9},  // south-east, above: and the south-eastern upright and top's eastern edge
        {3, -3, 0.5f, 11}  // south-east, level with the box: only the south-eastern upright
    };
    for (const auto& e : eyes) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        EXPECT_EQ(edges_seen_from(e.x, e.y, e.z).size(), e.count);
    }
    const std::set<Edge> southEast = edges_seen_from(3, -3, 3);
    EXPECT_FALSE(has(southEast, Point{-1, -1, 1}, Point{1, -1, 1}));
    EXPECT_FALSE(has(southEast, Point{1, -1, 1}, Point{1, 1, 1}));
    EXPECT_FALSE(has(southEast, Point{1, -1, 0}, Point{1, -1, 1}));
    EXPECT_TRUE(has(southEast, Point{-1, 1, 1}, Point{1, 1, 1})) << "the far top edge frames it";
    EXPECT_TRUE(has(southEast, Point{1, -1, 0}, Point{1, 1, 0})) << "the floor's edges stay";
}

}  // namespace
