// The view a layer's thinning was worked out for, and when the view now shown replaces it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "graphics/mGraphicComponent.h"
#include "graphics/mThinningView.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// The view lives in static members of mGraphicComponent and in the toolkit's viewport, so it would
// leak from one test into the next if it were not set and put back here.
class ThinningView : public ::testing::Test {
  protected:
    void SetUp() override {
        mgral_recording::install();
        mgral::setupProjectionViewport(800, 600);
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 2;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = mGraphicComponent::offsetz = 0;
    }
    void TearDown() override {
        // The first test switches this off to stand for a drag; later tests expect a view at rest.
        mGraphicComponent::update_content = true;
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::scale = 1;
        mGraphicComponent::offsetx = mGraphicComponent::offsety = 0;
        mgral::uninit();
    }
};

// A pan waits until the drag is over, while a new view kind, scale or viewport replaces the
// thinning at once.
TEST_F(ThinningView, AnotherKindScaleOrViewportAtOnceAPanOnceTheViewStands) {
    const struct Case {
        const char* change;
        std::function<void()> apply;
        bool while_dragged, when_still;
    } cases[] = {
        {"nothing", [] {}, false, false},
        {"view kind", [] { mGraphicComponent::dimension = GRAPHICS_3D_CUBE; }, true, true},
        {"zoom", [] { mGraphicComponent::scale = 3; }, true, true},
        {"viewport", [] { mgral::setupProjectionViewport(640, 600); }, true, true},
        {"pan", [] { mGraphicComponent::offsetx = 10; }, false, true},
    };
    for (const Case& c : cases) {
        // Each case starts again from the same view. As the framework also calls SetUp and
        // TearDown around the test, both must bear being run twice in a row.
        SetUp();
        const mThinningView last = mThinningView::current();
        c.apply();
        const mThinningView now = mThinningView::current();
        // Switched after both views were taken, so replaces() has to read the flag when it is
        // called.
        mGraphicComponent::update_content = false;
        EXPECT_EQ(now.replaces(last), c.while_dragged) << c.change << " while dragged";
        mGraphicComponent::update_content = true;
        EXPECT_EQ(now.replaces(last), c.when_still) << c.change << " once still";
        // A default-made view stands for no thinning so far and is replaced even when nothing
        // changed.
        EXPECT_TRUE(now.replaces(mThinningView())) << "nothing thinned yet: " << c.change;
        TearDown();
    }
}

TEST_F(ThinningView, TheGlobesTurnCountsOnlyIn3D) {
    const mThinningView flat = mThinningView::current();
    const float q = mGraphicComponent::quaterion[0];
    mGraphicComponent::quaterion[0] = q + 0.1f;
    EXPECT_FALSE(mThinningView::current().replaces(flat)) << "the flat chart has no turn";
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    const mThinningView globe = mThinningView::current();
    // The globe's view was taken with the turned value, so putting the old one back is itself a
    // turn that must count in 3D.
    mGraphicComponent::quaterion[0] = q;
    EXPECT_TRUE(mThinningView::current().replaces(globe));
}

}  // namespace
