// Coordinate conversions, the pick ray, the limb of the globe and the zoom limiter.
#include <chrono>
#include <cmath>

#include "backend_fixture.h"

class PickingTest : public BackendTest {
  protected:
    void globe(int w, int h) {
        mgral::setDimension(2);
        mgral::setupProjectionViewport(w, h);
        identity3();
    }
    void identity3(float zoom = 1) {
        float s[3] = {zoom, zoom, zoom};
        mgral::setupModelView3(q, s, t);
    }
    float q[4] = {0, 0, 0, 1};
    float t[3] = {0, 0, 0};
};

TEST_F(PickingTest, FlatMapDeviceAndToolkitCoordinates) {
    float tx, ty;
    mgral::convertCoordDev2Toolkit(10, 20, &tx, &ty);
    EXPECT_EQ(tx, 10);
    EXPECT_EQ(ty, 20);
    struct {
        float tx, ty;
        int x, y;
    } table[] = {{10.7f, 20.2f, 10, 20}, {-0.5f, 3, 0, 3}, {159.9f, 0, 159, 0}};
    for (const auto& c : table) {
        int x, y;
        mgral::convertCoordToolkit2Dev(c.tx, c.ty, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(PickingTest, GlobeDeviceAndToolkitCoordinates) {
    globe(800, 600);
    float tx, ty;
    mgral::convertCoordDev2Toolkit(400, 300, &tx, &ty);
    EXPECT_NEAR(tx, 0, 1e-6);
    EXPECT_NEAR(ty, 0, 1e-6);
    mgral::convertCoordDev2Toolkit(0, 0, &tx, &ty);
    EXPECT_NEAR(tx, -0.55228f, 1e-4);
    EXPECT_NEAR(ty, 0.41421f, 1e-4);
    int x, y;
    mgral::convertCoordToolkit2Dev(0.2f, -0.1f, &x, &y);
    mgral::convertCoordDev2Toolkit(x, y, &tx, &ty);
    EXPECT_NEAR(tx, 0.2f, 0.002);
    EXPECT_NEAR(ty, -0.1f, 0.002);

    float v[4] = {0, 0, 0, 1};
    mgral::convertCoordView2World(v);
    mgral::convertCoordWorld2Model(v);
    EXPECT_NEAR(v[2], 4, 1e-5);
    EXPECT_NEAR(v[3], 1, 1e-6);
    mgral::convertCoordModel2World(v);
    mgral::convertCoordWorld2View(v);
    EXPECT_NEAR(v[2], 0, 1e-5);
}

TEST_F(PickingTest, LimbPointsOfTheGlobe) {
    globe(800, 600);
    tag_mpoint p[4];
    ASSERT_EQ(mgral::cameraObjectTangentPoints(0, p), 4);
    const float s = std::sqrt(1 - 1 / 16.0f);
    const float expected[4][3] = {{s, 0, 0.25f}, {-s, 0, 0.25f}, {0, -s, 0.25f}, {0, s, 0.25f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z), 1, 1e-5);
        EXPECT_NEAR(p[i].z, 0.25f, 1e-5);
        bool found = false;
        for (const auto& e : expected)
            found |= std::fabs(p[i].x - e[0]) < 1e-4 && std::fabs(p[i].y - e[1]) < 1e-4;
        EXPECT_TRUE(found) << p[i].x << " " << p[i].y;
    }
    // Looking down the model's y axis: still four finite points on the sphere.
    float down[4] = {std::sin(0.25f * float(M_PI)), 0, 0, std::cos(0.25f * float(M_PI))};
    float one[3] = {1, 1, 1};
    mgral::setupModelView3(down, one, t);
    ASSERT_EQ(mgral::cameraObjectTangentPoints(0, p), 4);
    for (const tag_mpoint& k : p) {
        ASSERT_TRUE(std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z));
        EXPECT_NEAR(k.x * k.x + k.y * k.y + k.z * k.z, 1, 1e-4);
    }
    // An eye inside the globe sees no limb.
    identity3(10);
    EXPECT_EQ(mgral::cameraObjectTangentPoints(0, p), 0);
}

TEST_F(PickingTest, RayPicksTheRecordedSurface) {
    globe(W, H);
    // A square at z = 0.5 facing the eye, recorded as indexed triangles.
    unsigned int id = mgral::newBatchList();
    tag_mpoint sq[4] = {
        {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}};
    unsigned int idx[6] = {0, 1, 2, 0, 2, 3};
    mgral::drawGeometricObject(4, sq, 4, idx, 6);
    mgral::endBatchList();
    float tx, ty;
    mgral::convertCoordDev2Toolkit(W / 2, H / 2, &tx, &ty);
    float ray[4] = {tx, ty, -1, 0}, hit[4] = {7, 7, 7, 7}, d = 0;
    EXPECT_EQ(mgral::rayIntersectObject(ray, id, hit, &d), 2);  // the shared diagonal
    EXPECT_NEAR(d, 3.5f, 1e-4);
    EXPECT_NEAR(hit[2], 0.5f, 1e-5);
    EXPECT_EQ(hit[3], 1.0f);
    // A ray that misses the unit sphere leaves hit and distance alone.
    mgral::convertCoordDev2Toolkit(0, 0, &tx, &ty);
    float miss[4] = {tx, ty, -1, 0}, h2[4] = {7, 7, 7, 7}, d2 = -3;
    EXPECT_EQ(mgral::rayIntersectObject(miss, id, h2, &d2), 0);
    EXPECT_EQ(h2[0], 7.0f);
    EXPECT_EQ(d2, -3.0f);
}

TEST_F(PickingTest, ZoomLimiterKeepsTheEyeOutside) {
    globe(800, 600);
    float s1[3] = {1, 1, 1};
    EXPECT_FLOAT_EQ(mgral::moveCameraInFrontOfObject(0, q, s1, t), 1.0f);
    float s10[3] = {10, 10, 10};
    EXPECT_NEAR(mgral::moveCameraInFrontOfObject(0, q, s10, t), 3.25f, 1e-5);
    EXPECT_NEAR(tk->modelScale(), 3.25f, 1e-5);

    // Flat map: the proposal comes back unchanged.
    mgral::setDimension(0);
    EXPECT_FLOAT_EQ(mgral::moveCameraInFrontOfObject(0, q, s10, t), 10.0f);

    // The box seen from below: backing off never lifts the eye above it, and
    // the limiter gives back the previous zoom instead of looping.
    mgral::setDimension(1);
    float flip[4] = {1, 0, 0, 0};  // half a turn about x
    float s2[3] = {2, 2, 2};
    mgral::setupModelView3(flip, s2, t);
    auto start = std::chrono::steady_clock::now();
    float z = mgral::moveCameraInFrontOfObject(0, flip, s10, t);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FLOAT_EQ(z, 2.0f);
    // From above the box zooms in until the eye is just over it.
    mgral::setupModelView3(q, s1, t);
    float s3[3] = {3, 3, 3};
    EXPECT_FLOAT_EQ(mgral::moveCameraInFrontOfObject(0, q, s3, t), 3.0f);
}
