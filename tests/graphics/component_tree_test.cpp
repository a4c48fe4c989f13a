/*
 * Checks how components form a tree: numbering, ownership, forwarding to children, copying,
 * removal and masking. Test elements carry a number that their Draw logs as a batch list, so the
 * recorder shows which children were drawn and in what order. Composites take over the elements
 * added to them and pass operations down, while copies hold clones with the ids of their
 * originals.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicCompositeComponent.h"
#include "support/mgral_recording.h"
#include "test_layers.h"

namespace {

class ComponentTree : public ::testing::Test {
  protected:
    void SetUp() override { rec = mgral_recording::install(); }
    void TearDown() override { mgral::uninit(); }
    // Gives the numbers of the drawn elements in drawing order, since each drawn TestElement logs
    // one executeBatchList with its number.
    std::vector<double> replayed() const {
        std::vector<double> out;
        for (auto* c : rec->named("executeBatchList")) out.push_back(c->args[0]);
        return out;
    }
    mgral_recording* rec = nullptr;
};

TEST_F(ComponentTree, IdsGrowAndCopiesKeepThem) {
    // The counter is shared by the whole process and earlier tests have moved it, so ids are
    // compared with its present value, not with fixed numbers.
    std::uint64_t next = mGraphicComponent::current_id;
    TestElement a(1), b(2);
    EXPECT_EQ(a.id, next);
    EXPECT_EQ(b.id, next + 1);
    TestLayer layer("x", 0);
    EXPECT_EQ(layer.id, next + 2);
    EXPECT_EQ(mGraphicComponent::current_id, next + 3);

    a.set_highlight_status(true);
    TestElement copy(a);
    EXPECT_EQ(copy.id, a.id);
    EXPECT_FALSE(copy.highlight_status);
    b.set_highlight_status(true);
    b = a;  // assignment keeps the highlight
    EXPECT_EQ(b.id, a.id);
    EXPECT_TRUE(b.highlight_status);
    // Neither the copy nor the assignment has used up a number; only the three fresh objects did.
    EXPECT_EQ(mGraphicComponent::current_id, next + 3);
}

TEST_F(ComponentTree, EmptyCompositeDrawsNothingAndFindsNothing) {
    mGraphicCompositeComponent c;
    c.Draw();
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_FALSE(c.PointOnObject(0, 0, 1));
    // Remove returns the id it removed and 0 when nothing matched. The cast selects the overload
    // by id, as there is also one taking a pointer.
    EXPECT_EQ(c.Remove(std::uint64_t(12345)), 0u);
    EXPECT_EQ(c.name(), "composite");
}

TEST_F(ComponentTree, CompositeForwardsInOrder) {
    mGraphicCompositeComponent c;
    auto* e1 = new TestElement(11);
    auto* e2 = new TestElement(12);
    c.Add(e1);
    c.Add(e2);
    c.Draw();
    EXPECT_EQ(replayed(), (std::vector<double>{11, 12}));
    c.OnProjChange();
    c.OffsetPosition(2, 0, 0);
    EXPECT_EQ(e1->projChanges + e2->projChanges, 2);
    // Each child is moved by 2, which makes 4 together.
    EXPECT_EQ(e1->offset + e2->offset, 4);
    // One child that is hit is enough for the composite.
    EXPECT_TRUE(c.PointOnObject(12, 0, 0));
    EXPECT_FALSE(c.PointOnObject(13, 0, 0));

    c.set_highlight_status(true);
    EXPECT_TRUE(e1->highlight_status && e2->highlight_status);
    // Highlighting is passed on to the children and not kept by the composite itself.
    EXPECT_FALSE(c.highlight_status);
}

TEST_F(ComponentTree, RemoveByIdReachesGrandchildren) {
    mGraphicCompositeComponent root;
    auto* child = new mGraphicCompositeComponent;
    auto* grandchild = new TestElement(3);
    auto* sibling = new TestElement(4);
    child->Add(grandchild);
    root.Add(child);
    root.Add(sibling);
    // Saved before the removal, so the later calls need not read the removed element.
    std::uint64_t gid = grandchild->id;
    EXPECT_EQ(root.Remove(gid), gid);
    ASSERT_EQ(root.children.size(), 2u);
    // The emptied child stays in the tree, in its old place; only the element with the given id
    // goes.
    EXPECT_EQ(root.children[0], child);
    EXPECT_TRUE(child->children.empty());
    EXPECT_EQ(root.Remove(gid), 0u);

    // Add by id goes into the direct child with that id; an unknown id leaves ownership with the
    // caller.
    mGraphicCompositeComponent holder;
    auto* group = new TestLayer("group", 0);
    holder.Add(group);
    holder.Add(group->id, new TestElement(5));
    EXPECT_EQ(group->children.size(), 1u);
    // Lives on the stack on purpose: had the holder taken it over, it would be destroyed twice.
    TestElement stray(6);
    holder.Add(std::uint64_t(999999), &stray);
    EXPECT_EQ(group->children.size(), 1u);

    root.Remove(sibling);
    EXPECT_EQ(root.children.size(), 1u);
}

TEST_F(ComponentTree, CopyClonesChildrenKeepingIdsAndSkipsUncloneable) {
    mGraphicCompositeComponent original;
    original.Add(new TestElement(1));
    original.Add(new TestElement(2, false));  // gives no clone
    original.Add(new TestElement(3));
    mGraphicCompositeComponent copy(original);
    // The element without a clone leaves no gap, so the copy's index 1 matches the original's
    // index 2.
    ASSERT_EQ(copy.children.size(), 2u);
    EXPECT_EQ(copy.children[0]->id, original.children[0]->id);
    EXPECT_EQ(copy.children[1]->id, original.children[2]->id);
    EXPECT_NE(copy.children[0], original.children[0]);
    copy.Draw();  // no null entry reached
    EXPECT_EQ(replayed(), (std::vector<double>{1, 3}));

    mGraphicCompositeComponent assigned;
    assigned.Add(new TestElement(9));
    assigned = original;
    ASSERT_EQ(assigned.children.size(), 2u);
    // Self-assignment must not drop the children before they have been cloned.
    assigned = assigned;
    EXPECT_EQ(assigned.children.size(), 2u);

    std::unique_ptr<mGraphicComponent> clone(original.Clone());
    EXPECT_EQ(clone->id, original.id);
    EXPECT_EQ(clone->name(), "composite");
}

TEST_F(ComponentTree, BaseOperationsThatMustBeProvidedComplain) {
    TestLayer layer("", 0);  // a composite: no complaint
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(layer.PointOnObject(0, 0, 0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Overrides just Draw and OnProjChange, so the other calls reach the base versions. These
    // report on stderr and return, and a plain component has id 0 and no clone.
    struct Bare : mGraphicComponent {
        void Draw() override {}
        void OnProjChange() override {}
    } bare;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(bare.PointOnObject(0, 0, 0));
    bare.OffsetPosition(1, 1, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: do not call me (mGraphicComponent::PointOnObject).\n"
              "Error: do not call me (mGraphicComponent::OffsetPosition).\n");
    EXPECT_EQ(bare.id, 0u);
    EXPECT_EQ(bare.name(), "none");
    EXPECT_EQ(bare.Clone(), nullptr);
}

TEST_F(ComponentTree, LayerSessionFormIsNameOrId) {
    TestLayer named("/data/a b/file.000", 0), unnamed(nullptr, 0);
    std::ostringstream out;
    out << named << "|" << unnamed;
    // Without a name the layer writes its id in decimal, so the session text is not empty.
    EXPECT_EQ(out.str(), "/data/a b/file.000|" + std::to_string(unnamed.id));
    EXPECT_EQ(named.filename(), "/data/a b/file.000");
    std::unique_ptr<mGraphicComponent> clone(named.Clone());
    EXPECT_EQ(clone->name(), "composite");  // a clone of a layer is a plain composite
}

TEST_F(ComponentTree, ApplyMaskNeedsFlagLayoutAndMap) {
    TestLayer layer("l", 0);
    TestMap map;
    layoutManager page;
    // The conditions are met one at a time, so each call but the last pair lacks at least one of
    // flag, layout and map, and must leave the stencil alone.
    layer.ApplyMask(true);  // no flag, no layout
    layer.apply_mask = true;
    layer.ApplyMask(true);  // no layout
    layer.SetLayout(&page);
    layer.ApplyMask(true);  // layout without map
    EXPECT_EQ(rec->count("enableStencilTest"), 0);
    page.map = &map;
    layer.ApplyMask(true);
    layer.ApplyMask(false);
    // Switching on and switching off both reach the toolkit, one call each.
    ASSERT_EQ(rec->count("enableStencilTest"), 2);
    EXPECT_TRUE(map.forced);
    layer.apply_mask = false;
    layer.ApplyMask(true);
    EXPECT_EQ(rec->count("enableStencilTest"), 2);
}

}  // namespace
