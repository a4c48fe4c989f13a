/*
 * Checks that mGraphicIsoline works as a group: it builds its line as the first child from a code
 * and points, and labels added later become further children. Colour is taken from the line, while
 * moves and hit tests go through to the children. The tests reach the line as child 0, so that
 * order matters to them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/chart/mGraphicIsoline.h"
#include "graphics/chart/mGraphicLinestrip.h"
#include "graphics/chart/mGraphicText.h"

namespace {

const float kLon[3] = {100, 110, 120};
const float kLat[3] = {30, 35, 30};

TEST(ChartIsoline, LineChildTakesTheCodeStyleAndTheLowerId) {
    struct Case {
        int code;
        const char* name;
        // 235 has no colour of its own here and falls back to the line's default.
        unsigned int colour;
    } cases[] = {{156, "isoline", 0xFFFF00FF},
                 {150, "closed_isoline", 0xFFFF00FF},
                 {142, "isolinex", 0xFFFF0000},
                 {235, "isolinex", mGraphicLinestrip::kDefaultColor}};
    for (const Case& c : cases) {
        mGraphicIsoline iso(c.code, 3, kLon, kLat);
        EXPECT_EQ(iso.name(), c.name) << c.code;
        ASSERT_EQ(iso.children.size(), 1u);
        auto* line = dynamic_cast<mGraphicLinestrip*>(iso.children[0]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->code, c.code);
        EXPECT_EQ(line->point_count, 3);
        EXPECT_EQ(iso.color(), c.colour) << c.code;
        // The line holds the lower of two consecutive ids, the isoline the higher.
        EXPECT_EQ(line->id + 1, iso.id);
    }
    mGraphicIsoline styled(235, 3, kLon, kLat, 0xff102030, 3, 0xF0F0);
    auto* line = static_cast<mGraphicLinestrip*>(styled.children[0]);
    EXPECT_EQ(styled.color(), 0xff102030u);
    EXPECT_EQ(line->line_width, 3);
    EXPECT_EQ(line->line_style, 0xF0F0);
}

TEST(ChartIsoline, ColourZeroWithoutItsLine) {
    mGraphicIsoline iso(156, 3, kLon, kLat);
    iso.Add(new mGraphicText(158, 110, 35, "5880"));
    // The id is read before Remove, as the child should not be touched afterwards.
    std::uint64_t line_id = iso.children[0]->id;
    EXPECT_EQ(iso.Remove(line_id), line_id);
    ASSERT_EQ(iso.children.size(), 1u);
    EXPECT_EQ(iso.color(), 0u);  // a label is no line
}

TEST(ChartIsoline, ClonesKeepEveryIdAndMovesReachEveryChild) {
    mGraphicIsoline iso(150, 3, kLon, kLat);
    iso.Add(new mGraphicText(158, 110, 35, "5880"));
    iso.Add(new mGraphicText(158, 101, 30, "5880"));
    std::unique_ptr<mGraphicComponent> copy(iso.Clone());
    auto* clone = dynamic_cast<mGraphicIsoline*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->id, iso.id);
    EXPECT_EQ(clone->code, 150);
    EXPECT_EQ(clone->name(), "closed_isoline");
    ASSERT_EQ(clone->children.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Equal ids on different objects: the clone is a deep copy.
        EXPECT_NE(clone->children[i], iso.children[i]);
        EXPECT_EQ(clone->children[i]->id, iso.children[i]->id);
    }
    // The line now starts at (101, 32) and rises to (111, 37), so at longitude 106 it passes
    // latitude 34.5, the point hit below; before the move it passed 33 there.
    clone->OffsetPosition(1, 2, 0);
    auto* line = static_cast<mGraphicLinestrip*>(clone->children[0]);
    EXPECT_EQ(line->longitudes[0], 101);
    EXPECT_EQ(line->latitudes[2], 32);
    EXPECT_EQ(static_cast<mGraphicText*>(clone->children[1])->x, 111);
    // The original must stay where it was when its clone moves.
    EXPECT_EQ(static_cast<mGraphicLinestrip*>(iso.children[0])->longitudes[0], 100);
    // A hit on the line is a hit on the isoline.
    EXPECT_TRUE(clone->PointOnObject(106, 34.5f, 0.1f));
    EXPECT_FALSE(clone->PointOnObject(106, 25, 0.1f));
}

}  // namespace
