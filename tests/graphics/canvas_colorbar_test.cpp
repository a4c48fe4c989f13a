/*
 * Checks what mGraphicCanvas and mGraphicColorbar send to the drawing toolkit, using a recorder
 * that logs the calls and tracks which batch lists are alive. The fixture sets one zoomed and
 * shifted flat view, and recorded image points are turned back into device pixels, so expectations
 * read as screen rectangles. A test clears the log just before the draw it examines. Converting
 * points adds to the log, so calls are copied before they are converted. The view lives in statics
 * of mGraphicComponent, which outlast a test and are put back after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicCanvas.h"
#include "graphics/mGraphicColorbar.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// A flat 1000 x 600 view zoomed 2 and shifted, as the shell leaves it.
class CanvasColorbar : public ::testing::Test {
  protected:
    // The recorder goes in first so that the set-up calls reach it, and the log is emptied last
    // because one test expects no calls at all after its first Draw. Offset and scale are given
    // twice, to mGraphicComponent and to the toolkit, and the two must agree.
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mgral::setDimension(0);
        mgral::setupProjectionViewport(1000, 600);
        mGraphicComponent::scale = 2;
        mGraphicComponent::offsetx = 100;
        mGraphicComponent::offsety = 50;
        mgral::setupModelView(100, 50, 2, 2);
        rec->clear();
    }
    // Also undoes the globe view that LabelsFaceTheScreenIn3D switches to.
    void TearDown() override {
        mgral::uninit();
        mGraphicComponent::scale = 1;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = 0;
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    }
    // Device pixel of an image point of the flat view.
    static std::pair<int, int> device(const tag_mpoint& p) {
        int x = 0, y = 0;
        mGraphicComponent::convertCoordImage2Dev(p.x, p.y, 0, &x, &y);
        return {x, y};
    }
    // Conversions log calls too, so the points are copied first.
    static std::vector<std::pair<int, int>> devices(const mgral_recorded_call* c) {
        std::vector<tag_mpoint> points = c->points;
        std::vector<std::pair<int, int>> out;
        for (const tag_mpoint& p : points) out.push_back(device(p));
        return out;
    }
    // Copies of the calls of one name, safe from later logging.
    std::vector<mgral_recorded_call> copies(const std::string& name) const {
        std::vector<mgral_recorded_call> out;
        for (auto* c : rec->named(name)) out.push_back(*c);
        return out;
    }
    // Values run 2.5, 5, 7.5, 10 and so on, and the index is mixed into the colour, so no two
    // items are alike.
    static std::vector<ColorTableItem> table(int n) {
        std::vector<ColorTableItem> t;
        for (int i = 0; i < n; ++i) t.push_back({0xff000000u | unsigned(i), 2.5 * (i + 1)});
        return t;
    }
    mgral_recording* rec = nullptr;
};

using Corners = std::vector<std::pair<int, int>>;

TEST_F(CanvasColorbar, CanvasKeepsOneMaskListAndFreesIt) {
    unsigned int first = 0, second = 0;
    {
        mGraphicCanvas canvas;
        EXPECT_EQ(canvas.mask_list, 0u);
        EXPECT_EQ(canvas.name(), "canvas");
        canvas.SetCanvasSize(50, 120, 800, 400);
        first = canvas.mask_list;
        canvas.SetCanvasSize(60, 130, 700, 300);
        second = canvas.mask_list;
        EXPECT_NE(second, 0u);
        EXPECT_TRUE(rec->isLiveList(second));
        // A new list may get the number just freed; only when the numbers differ must the first
        // one be dead.
        if (first != second) {
            EXPECT_FALSE(rec->isLiveList(first));
        }
        // The mask: one transparent white quad over the canvas.
        auto mask = rec->recordedInto(second);
        const mgral_recorded_call* quad = nullptr;
        for (auto* c : mask)
            if (c->name == "drawGeometricObject") quad = c;
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->args[0], 7);
        // The corners follow the second size: 60 + 700 = 760 and 130 + 300 = 430.
        EXPECT_EQ(devices(quad), (Corners{{60, 130}, {760, 130}, {760, 430}, {60, 430}}));

        // A copy needs a list of its own, since each canvas frees its list when destroyed.
        mGraphicCanvas copy(canvas);
        EXPECT_NE(copy.mask_list, 0u);
        EXPECT_NE(copy.mask_list, canvas.mask_list);
        unsigned int copied = copy.mask_list;
        copy = canvas;
        // After assignment the copy's former list must be either freed or still the one in use;
        // alive but no longer held would be a leak.
        EXPECT_FALSE(rec->isLiveList(copied) && copied != copy.mask_list);
        EXPECT_EQ(copy.width, 700);
        unsigned int kept = copy.mask_list;
        // Self-assignment must not free the list it is about to keep.
        copy = copy;
        EXPECT_EQ(copy.mask_list, kept);
        EXPECT_TRUE(rec->isLiveList(kept));
    }
    EXPECT_FALSE(rec->isLiveList(second));
}

TEST_F(CanvasColorbar, FrameAndMask) {
    mGraphicCanvas canvas;
    canvas.SetCanvasSize(50, 120, 800, 400);
    // A width other than 1 beforehand, cleared from the log, so the first setLineWidth recorded is
    // the canvas's own.
    rec->setLineWidth(3);
    rec->clear();
    canvas.Draw();
    ASSERT_NE(rec->last("drawGeometricObject"), nullptr);
    mgral_recorded_call loop = *rec->last("drawGeometricObject");
    EXPECT_EQ(loop.args[0], 2);
    EXPECT_EQ(devices(&loop), (Corners{{50, 120}, {850, 120}, {850, 520}, {50, 520}}));
    EXPECT_FLOAT_EQ(rec->named("setLineWidth")[0]->args[0], 1);

    rec->clear();
    canvas.ApplyMask(true);
    // Other calls may come in between, so only these three are kept. The mask list has to run
    // after the stencil test is enabled and before it is applied, or there is no mask to clip
    // against.
    std::vector<std::string> order;
    for (const auto& c : rec->calls)
        if (c.name == "enableStencilTest" || c.name == "executeBatchList" ||
            c.name == "applyStencilTest")
            order.push_back(c.name);
    EXPECT_EQ(order, (std::vector<std::string>{"enableStencilTest", "executeBatchList",
                                               "applyStencilTest"}));
    EXPECT_EQ(rec->last("executeBatchList")->args[0], canvas.mask_list);
    EXPECT_TRUE(rec->stencilApplied);
    canvas.ApplyMask(false);
    EXPECT_FALSE(rec->stencilTest);
}

TEST_F(CanvasColorbar, BoxesSplitTheLegendStrip) {
    layoutManager page;
    page.LayoutView = 1;
    page.SetLegendRect(100, 500, 800, 20);
    mGraphicColorbar bar;
    bar.SetLayout(&page);
    auto t = table(8);
    bar.SetColorTable(t.data(), 8);
    // Font 2 is set so that the switch to 3 for the labels and the return to 2 can both be seen.
    rec->setFont(2);
    rec->clear();
    bar.Draw();
    std::vector<mgral_recorded_call> boxes;
    for (const auto& c : copies("drawGeometricObject"))
        if (c.args[0] == 9) boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 8u);
    EXPECT_EQ(rec->count("drawGeometricObject"), 16);  // each outlined too
    EXPECT_EQ(rec->named("setFont")[0]->args[0], 3);
    EXPECT_EQ(rec->getFont(), 2);
    EXPECT_FLOAT_EQ(rec->color[0], 0);  // labels in black
    auto labels = copies("drawString");
    ASSERT_EQ(labels.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // The legend is 800 wide, so eight boxes take 100 each: box 3 runs from 400 to 500, and
        // its label is anchored at its left edge, at y 500.
        int x = 100 + 100 * i;
        EXPECT_EQ(devices(&boxes[i]), (Corners{{x, 500}, {x, 520}, {x + 100, 520}, {x + 100, 500}}))
            << i;
        EXPECT_EQ(device(tag_mpoint{float(labels[i].args[0]), float(labels[i].args[1]), 0}),
                  std::make_pair(x, 500));
        EXPECT_EQ(labels[i].args[2], -0.5);
        EXPECT_EQ(labels[i].args[3], -0.5);
    }
    EXPECT_EQ(labels[0].text, "2.5");
    EXPECT_EQ(labels[3].text, "10");
}

TEST_F(CanvasColorbar, StripWithoutALayoutAndTableLimits) {
    mGraphicColorbar bar;
    bar.Draw();
    EXPECT_TRUE(rec->calls.empty());  // empty table
    auto t = table(4);
    bar.SetColorTable(t.data(), 4);
    rec->clear();
    bar.Draw();
    auto first = copies("drawGeometricObject")[0];
    // With no layout the strip sits on the bottom edge of the 600 high view, starting at x 10.
    EXPECT_EQ(devices(&first), (Corners{{10, 590}, {10, 600}, {210, 600}, {210, 590}}));

    auto many = table(300);
    bar.SetColorTable(many.data(), 300);
    // A table that is too long keeps its first 256 items and drops the rest.
    EXPECT_EQ(bar.count, mGraphicColorbar::kMaxItems);
    EXPECT_EQ(bar.items[255].value, many[255].value);
    rec->clear();
    bar.Draw();
    EXPECT_EQ(rec->count("drawString"), 256);
    // A negative count empties the bar instead of being used as a length.
    bar.SetColorTable(many.data(), -3);
    EXPECT_EQ(bar.count, 0);
}

TEST_F(CanvasColorbar, LabelsFaceTheScreenIn3D) {
    // The dimension goes to both mGraphicComponent and the toolkit, and the viewport is set again
    // after it.
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    mGraphicComponent::scale = 1;
    mgral::setDimension(2);
    mgral::setupProjectionViewport(1000, 600);
    mGraphicColorbar bar;
    auto t = table(2);
    bar.SetColorTable(t.data(), 2);
    rec->clear();
    bar.Draw();
    EXPECT_EQ(rec->count("drawString3ti"), 2);
    EXPECT_FLOAT_EQ(rec->color[0], 0.5f);  // grey on the globe
}

}  // namespace
