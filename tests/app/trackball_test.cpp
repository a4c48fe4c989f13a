// The quaternion and trackball functions against GLM.
#include <gtest/gtest.h>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <vector>

#include "app/mgui2/trackball.h"

namespace {

glm::quat to_glm(const float* q) { return glm::quat(q[3], q[0], q[1], q[2]); }  // w first

float length4(const float* q) {
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

glm::vec3 rotate(const float* q, glm::vec3 v) {
    float m[4][4];
    build_rotmatrix(m, q);
    return glm::vec3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                     m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                     m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

}  // namespace

TEST(Trackball, RotationMatrixIsGlmsMatrixOfTheQuaternion) {
    const float quats[][4] = {{0, 0, 0, 1},
                              {0.2f, -0.4f, 0.1f, 0.888819f},
                              {0.5f, 0.5f, 0.5f, 0.5f},
                              {0, 0.7071068f, 0, 0.7071068f},
                              {-0.3f, 0.1f, 0.9f, 0.3f}};
    for (const auto& q : quats) {
        float m[4][4];
        build_rotmatrix(m, q);
        const glm::mat4 want = glm::toMat4(glm::normalize(to_glm(q)));  // column major
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(m[r][c], want[c][r], 2e-3f) << r << "," << c;
    }
}

TEST(Trackball, AddQuatsIsTheFirstRotationFollowedByTheSecond) {
    float axis1[3] = {0, 1, 0}, axis2[3] = {1, 2, -1};
    float q1[4], q2[4], d[4];
    axis_to_quat(axis1, 0.7f, q1);
    axis_to_quat(axis2, -1.1f, q2);
    EXPECT_NEAR(vlength(axis2), 1, 1e-6f) << "the axis is normalised in place";
    const glm::quat glm1 = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    const glm::quat glm2 = glm::angleAxis(-1.1f, glm::normalize(glm::vec3(1, 2, -1)));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q1[i], (i < 3 ? glm1[i] : glm1.w), 1e-6f);
    add_quats(q1, q2, d);
    const glm::quat want = glm2 * glm1;
    EXPECT_NEAR(d[0], want.x, 1e-5f);
    EXPECT_NEAR(d[1], want.y, 1e-5f);
    EXPECT_NEAR(d[2], want.z, 1e-5f);
    EXPECT_NEAR(d[3], want.w, 1e-5f);
    const glm::vec3 v(0.3f, -0.5f, 0.8f);
    const glm::vec3 got = rotate(d, v), then = rotate(q2, rotate(q1, v));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], then[i], 1e-5f);
}

// The counter is shared and may stand anywhere when this test starts: of calls in a row on
// quaternions that are not unit, every 98th renormalises and no other.
TEST(Trackball, EveryNinetyEighthAddQuatsReturnsAUnitQuaternion) {
    const float grown[4] = {0, 0, 0, 1.01f};
    std::vector<int> unit;
    for (int call = 0; call < 300; ++call) {
        float d[4];
        add_quats(grown, grown, d);
        if (std::fabs(length4(d) - 1) < 1e-6f) unit.push_back(call);
        else EXPECT_NEAR(length4(d), 1.0201f, 1e-5f) << call;
    }
    ASSERT_GE(unit.size(), 3u);
    ASSERT_LE(unit.size(), 4u);
    EXPECT_LT(unit[0], 98);
    for (size_t i = 1; i < unit.size(); ++i) EXPECT_EQ(unit[i] - unit[i - 1], 98);
}

TEST(Trackball, TwoAxesToQuat) {
    float q[4], axis[3], angle = -1;
    const float a[3] = {1, 2, 3}, b[3] = {2, 4, 6};
    two_axes_to_quat2(a, b, q, axis, &angle);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 1);

    // The rotation by -angle about a x b: its matrix takes b back onto a.
    const float c[3] = {0, 0, 2}, e[3] = {1, 0, 1};
    two_axes_to_quat2(c, e, q, axis, &angle);
    EXPECT_NEAR(angle, float(M_PI / 4), 1e-6f);
    EXPECT_NEAR(axis[0], 0, 1e-6f);
    EXPECT_NEAR(axis[1], 1, 1e-6f);
    const glm::quat want = glm::angleAxis(-float(M_PI / 4), glm::vec3(0, 1, 0));
    EXPECT_NEAR(q[1], want.y, 1e-6f);
    EXPECT_NEAR(q[3], want.w, 1e-6f);
    const glm::vec3 back = rotate(q, glm::normalize(glm::vec3(1, 0, 1)));
    EXPECT_NEAR(back.x, 0, 1e-5f);
    EXPECT_NEAR(back.z, 1, 1e-5f);
}

TEST(Trackball, DragRotations) {
    float q[4] = {9, 9, 9, 9};
    trackball(q, 0.1f, 0.2f, 0.1f, 0.2f);
    EXPECT_EQ(q[3], 1);
    EXPECT_EQ(q[0], 0);
    // A small horizontal drag at the centre turns about the y axis by about the drag / 0.8.
    trackball(q, 0, 0, 0.01f, 0);
    EXPECT_NEAR(q[0], 0, 1e-6f);
    EXPECT_NEAR(q[2], 0, 1e-6f);
    EXPECT_NEAR(2 * std::asin(std::fabs(q[1])), 0.01f / 0.8f, 1e-4f);
    EXPECT_LT(q[1], 0);
    EXPECT_NEAR(length4(q), 1, 1e-6f);

    // Upright: a horizontal drag turns only about the polar axis passed in.
    float polar[4] = {0, 0, 1, 0};
    trackball_meridian_upright(polar, 0.3f, 0.1f, 0.1f, 0.1f);
    const glm::quat want = glm::angleAxis(2 * std::asin(0.2f / 1.6f), glm::vec3(0, 0, 1));
    EXPECT_NEAR(polar[0], 0, 1e-6f);
    EXPECT_NEAR(polar[1], 0, 1e-6f);
    EXPECT_NEAR(polar[2], want.z, 1e-6f);
    EXPECT_NEAR(polar[3], want.w, 1e-6f);
    // A vertical one only about x, whatever the polar axis; a long one is clamped.
    float tilt[4] = {0, 1, 0, 0};
    trackball_meridian_upright(tilt, 0, -1, 0, 1);
    EXPECT_NEAR(tilt[0], 1, 1e-6f);  // 2 asin(1) = pi about x
    EXPECT_NEAR(tilt[3], 0, 1e-6f);
}
