// The shared view state, through the recording toolkit: the numbers that the
// OpenGL 3 backend gives, without a context.
#include <gtest/gtest.h>

#include <cmath>

#include "mgral/mgral.h"
#include "support/mgral_recording.h"

// Each test gets a newly installed recording toolkit, set up before the body runs and dropped
// after it. q is the identity rotation with its scalar part last.
class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mgral::setupToolkit();
    }
    void TearDown() override { mgral::uninit(); }
    mgral_recording* rec = nullptr;
    float q[4] = {0, 0, 0, 1}, one[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
};

TEST_F(ViewTest, FlatMapConversionsFollowTheModelTransform) {
    mgral::setDimension(0);
    mgral::setupProjectionViewport(800, 600);
    mgral::setupModelView(5, 7, 2, 2);
    float l, r, b, t, n, f;
    mgral::getClipPlanes(&l, &r, &b, &t, &n, &f);
    EXPECT_EQ(r, 800);
    EXPECT_EQ(b, 600);
    // The offset is taken off before the scale is divided out: (25 - 5) / 2 = 10 and (47 - 7) / 2
    // = 20.
    float v[4] = {25, 47, 0, 1};
    mgral::convertCoordWorld2Model(v);
    EXPECT_FLOAT_EQ(v[0], 10);
    EXPECT_FLOAT_EQ(v[1], 20);
    int x, y;
    mgral::convertCoordToolkit2Dev(-0.5f, 3, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);
}

TEST_F(ViewTest, GlobeNumbers) {
    mgral::setDimension(2);
    mgral::setupProjectionViewport(800, 600);
    mgral::setupModelView3(q, one, zero);
    float tx, ty;
    // The top left corner of the window: y is tan 22.5° = 0.41421, and x is that times 800 / 600,
    // negated.
    mgral::convertCoordDev2Toolkit(0, 0, &tx, &ty);
    EXPECT_NEAR(tx, -0.55228f, 1e-4);
    EXPECT_NEAR(ty, 0.41421f, 1e-4);
    tag_mpoint p[4];
    ASSERT_EQ(mgral::cameraObjectTangentPoints(0, p), 4);
    for (const tag_mpoint& k : p) EXPECT_NEAR(k.z, 0.25f, 1e-5);
    float ten[3] = {10, 10, 10};
    EXPECT_NEAR(mgral::moveCameraInFrontOfObject(0, q, ten, zero), 3.25f, 1e-5);
    EXPECT_NEAR(rec->view.modelScale, 3.25f, 1e-5);
    ASSERT_NE(rec->last("moveCameraInFrontOfObject"), nullptr);
    // Arguments are logged in one row: the object at 0, q at 1 to 4, so ten starts at 5.
    EXPECT_EQ(rec->last("moveCameraInFrontOfObject")->args[5], 10.0);  // the proposal is logged
}
