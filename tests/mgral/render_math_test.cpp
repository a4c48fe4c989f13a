// Render math against GLM as an independent oracle, plus the documented edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "mgral/glBasicCamera.h"
#include "mgral/mBoundingSphere.h"
#include "mgral/mRenderMath.h"
#include "mgral/mRenderMatrixStack.h"

using mRender::mMatrix4x4;

namespace {

// Ours is row by row, GLM's column by column: ours(i, j) == glm[j][i].
void expectSame(const mMatrix4x4<float>& ours, const glm::mat4& theirs, float tol) {
    // The tolerance is absolute for elements up to 1 and relative above that: with tol = 1e-5, an
    // element of 1000 may differ by 0.01.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(ours(i, j), theirs[j][i], tol * std::fmax(1.0f, std::fabs(theirs[j][i])))
                << "element (" << i << ", " << j << ")";
}

// Swaps the indices the same way as expectSame, so a matrix copied here and compared there keeps
// its meaning.
mMatrix4x4<float> fromGlm(const glm::mat4& g) {
    mMatrix4x4<float> m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(i, j) = g[j][i];
    return m;
}

}  // namespace

TEST(RenderMath, ViewMatrixMatchesLookAt) {
    struct Case {
        glm::vec3 eye, target, up;
    } cases[] = {
        {{0, 0, 4}, {0, 0, -1}, {0, 1, 0}},  // the 3D camera
        {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // the flat map: identity
        {{3, -2, 5}, {0.5f, 1, -1}, {0, 1, 0}},
        {{-1, 7, 2}, {4, 0, 0}, {0.3f, 0.9f, 0.1f}},
    };
    // The last two cases use an up vector that isn't perpendicular to the view direction, so they
    // fail if the side vector isn't brought back to unit length.
    for (const Case& c : cases) {
        glBasicCamera cam{};
        cam.SetViewParameters({c.eye.x, c.eye.y, c.eye.z}, {c.target.x, c.target.y, c.target.z},
                              {c.up.x, c.up.y, c.up.z});
        glm::vec3 upOrtho = c.up;  // lookAt re-normalises its side vector as we do
        expectSame(cam.view, glm::lookAt(c.eye, c.target, upOrtho), 1e-5f);
    }
    glBasicCamera cam{};
    cam.SetViewParameters({0, 0, 4}, {0, 0, -1}, {0, 1, 0});
    // Moving the eye from z = 4 to the origin puts -4 in the last column of the third row. This
    // pins the storage order without going through GLM.
    EXPECT_FLOAT_EQ(cam.view(2, 3), -4.0f);
    EXPECT_FLOAT_EQ(cam.forward[2], -1.0f);
}

TEST(RenderMath, ProjectionsMatchGlm) {
    glBasicCamera cam{};
    // Bottom is 600 and top is 0, so y grows downwards as in window coordinates: (0, 0) must land
    // at (-1, 1) and (800, 600) at (1, -1).
    cam.SetOrthographicProjection(0, 800, 600, 0, -1, 1);
    expectSame(cam.projection, glm::ortho(0.f, 800.f, 600.f, 0.f, -1.f, 1.f), 1e-6f);
    float p[4] = {0, 0, 0, 1}, q[4];
    mRender::vector_transform(cam.projection.m, p, q);
    EXPECT_FLOAT_EQ(q[0], -1.0f);
    EXPECT_FLOAT_EQ(q[1], 1.0f);
    float r[4] = {800, 600, 0, 1};
    mRender::vector_transform(cam.projection.m, r, q);
    EXPECT_FLOAT_EQ(q[0], 1.0f);
    EXPECT_FLOAT_EQ(q[1], -1.0f);

    // Half of 45 degrees expressed in radians is 45 * pi / 360. Its tangent, 0.41421, times the
    // near distance 0.01 gives the top edge, about 0.00414.
    const float top = static_cast<float>(std::tan(45.0 * M_PI / 360.0) * 0.01);
    const float right = (800.0f / 600.0f) * top;
    cam.SetPerspectiveProjection(-right, right, -top, top, 0.01f, 1000.0f);
    expectSame(cam.projection, glm::frustum(-right, right, -top, top, 0.01f, 1000.0f), 1e-5f);
    // An off-centre frustum fills the terms that vanish in a symmetric one: (3 - 2) / 5 = 0.2 for
    // x and (4 - 1) / 5 = 0.6 for y.
    cam.SetPerspectiveProjection(-2, 3, -1, 4, 0.5f, 20.0f);
    expectSame(cam.projection, glm::frustum(-2.f, 3.f, -1.f, 4.f, 0.5f, 20.f), 1e-5f);
    // With four arguments the call takes a vertical angle in degrees and an aspect ratio instead
    // of the frustum edges.
    cam.SetPerspectiveProjection(45.0f, 4.0f / 3.0f, 0.01f, 1000.0f);
    expectSame(cam.projection, glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.01f, 1000.0f),
               1e-5f);
}

TEST(RenderMath, QuaternionRotationMatchesGlm) {
    // The fourth component is the angle in degrees. Some axes are deliberately not of unit length.
    const glm::vec4 axes[] = {
        {0, 0, 1, 90}, {1, 0, 0, 30}, {1, 1, 0, -75}, {0.2f, -0.7f, 0.4f, 160}};
    for (const glm::vec4& a : axes) {
        glm::quat gq = glm::angleAxis(glm::radians(a.w), glm::normalize(glm::vec3(a)));
        // The rotation builder expects the scalar part last.
        float q[4] = {gq.x, gq.y, gq.z, gq.w};
        mMatrix4x4<float> m;
        mRender::build_rotation_matrix(m.rows(), q);
        expectSame(m, glm::mat4_cast(gq), 1e-6f);
        // The stack's Rotate about the same axis gives the same matrix.
        mRender::mRenderMatrixStack stack(4);
        // The axis is passed as it stands, while GLM got a normalised one, so the results agree
        // only if Rotate normalises it.
        stack.Rotate(a.w, a.x, a.y, a.z);
        expectSame(stack.top(), glm::mat4_cast(gq), 1e-5f);
    }
}

TEST(RenderMath, InversesMatchGlm) {
    // The uneven scale means that the transpose of the upper 3x3 part is not its inverse, so a
    // shortcut for pure rotations would fail.
    glm::mat4 g = glm::translate(glm::mat4(1), glm::vec3(3, -1, 2)) *
                  glm::rotate(glm::mat4(1), 0.7f, glm::normalize(glm::vec3(1, 2, 3))) *
                  glm::scale(glm::mat4(1), glm::vec3(2, 0.5f, 4));
    // A projection changes the bottom row away from 0, 0, 0, 1, so this source needs a full 4x4
    // inverse, not an affine one.
    glm::mat4 persp = glm::frustum(-1.f, 1.f, -0.75f, 0.75f, 1.f, 100.f) * g;
    for (const glm::mat4& src : {g, persp}) {
        mMatrix4x4<float> m = fromGlm(src), out;
        ASSERT_TRUE(mRender::invert_matrix(m.m, out.m));
        expectSame(out, glm::inverse(src), 1e-4f);
        expectSame(mRender::inv(m), glm::inverse(src), 1e-4f);
    }
    // A zero row: no inverse.
    mMatrix4x4<float> singular = mMatrix4x4<float>::identity(), dst = mMatrix4x4<float>::identity();
    for (int j = 0; j < 4; ++j) singular(2, j) = 0;
    // Failure is reported by the return value, and the destination keeps its old contents. A
    // caller that ignores the result goes on with a stale matrix.
    EXPECT_FALSE(mRender::invert_matrix(singular.m, dst.m));
    EXPECT_FLOAT_EQ(dst(0, 0), 1.0f);  // untouched
    // This form has no status to return, so a matrix of zeros is the sign that no inverse exists.
    mMatrix4x4<float> z = mRender::inv(singular);
    for (float v : z.m) EXPECT_EQ(v, 0.0f);
}

TEST(RenderMath, ProductAndTransposeMatchGlm) {
    glm::mat4 a =
        glm::rotate(glm::translate(glm::mat4(1), glm::vec3(1, 2, 3)), 0.4f, glm::vec3(0, 1, 0));
    // Uneven scaling doesn't commute with the rotation, so swapped operands in the product would
    // show up.
    glm::mat4 b = glm::scale(glm::mat4(1), glm::vec3(2, 3, 4));
    mMatrix4x4<float> ma = fromGlm(a), mb = fromGlm(b), r;
    mRender::matrix_product(ma.rows(), mb.rows(), r.rows());
    expectSame(r, a * b, 1e-6f);
    expectSame(ma * mb, a * b, 1e-6f);
    // Transposes in place, so r no longer holds the product after this call.
    mRender::matrix_transpose(r.rows());
    expectSame(r, glm::transpose(a * b), 1e-6f);
    float v[4] = {1, -2, 0.5f, 1}, out[4];
    mRender::vector_transform(ma.m, v, out);
    glm::vec4 gv = a * glm::vec4(1, -2, 0.5f, 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], gv[i], 1e-5f);
}

TEST(RenderMath, MatrixStackTransformsActFirstAndBoundsHold) {
    mRender::mRenderMatrixStack stack(3);
    // For x = 1 the expected result is 1 * 2 + 10 = 12. Applying the move first would give (1 +
    // 10) * 2 = 22.
    stack.translate(10, 0, 0);
    stack.scale(2, 2, 2);
    float p[4] = {1, 1, 0, 1}, q[4];
    mRender::vector_transform(stack.top().m, p, q);
    EXPECT_FLOAT_EQ(q[0], 12.0f);  // scaled first, then moved
    EXPECT_FLOAT_EQ(q[1], 2.0f);

    mRender::mRenderMatrixStack r(4);
    r.Rotate(90, 0, 0, 2);  // the axis is normalised
    float x[4] = {1, 0, 0, 1};
    mRender::vector_transform(r.top().m, x, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[1], 1.0f, 1e-6f);

    // A capacity of 3 includes the base matrix, so two pushes fit and the third is refused. The
    // depth counts pushes, which is why it reads 2 when the stack is full.
    EXPECT_TRUE(stack.push());
    EXPECT_TRUE(stack.push());
    mMatrix4x4<float> before = stack.top();
    EXPECT_FALSE(stack.push());  // full: refused, top untouched
    EXPECT_EQ(stack.error, mRender::mRenderMatrixStack::kOverflow);
    EXPECT_EQ(stack.depth(), 2);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(stack.top().m[i], before.m[i]);
    EXPECT_TRUE(stack.pop());
    EXPECT_TRUE(stack.pop());
    // Two pops undo the two pushes. The base matrix can't be popped, and the error now reads
    // underflow instead of the earlier overflow.
    EXPECT_FALSE(stack.pop());
    EXPECT_EQ(stack.error, mRender::mRenderMatrixStack::kUnderflow);
}

TEST(RenderMath, SmallHelpers) {
    float zero[4] = {0, 0, 0, 0};
    // A vector of length zero has no direction, so it is refused and left as it was, with no
    // division by zero.
    EXPECT_FALSE(mRender::normalize_vector(zero));
    EXPECT_EQ(zero[0], 0.0f);
    // All four components count towards the length: sqrt(9 + 16) = 5, hence 0.6 and 0.8.
    float v[4] = {3, 0, 0, 4};
    EXPECT_TRUE(mRender::normalize_vector(v));
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[3], 0.8f);

    // Zero and negative numbers are not powers of two and give 0 as the next one. 1 << 30 is the
    // largest power of two a 32-bit int can hold, so the search must stop there without
    // overflowing.
    struct {
        int n;
        bool pow2;
        int next;
    } table[] = {{0, false, 0},    {1, true, 1},      {2, true, 2},   {3, false, 4},
                 {256, true, 256}, {300, false, 512}, {-4, false, 0}, {1 << 30, true, 1 << 30}};
    for (const auto& t : table) {
        EXPECT_EQ(mRender::isPowerOfTwo(t.n), t.pow2) << t.n;
        EXPECT_EQ(mRender::nextPowerOf2(t.n), t.next) << t.n;
    }
    // The second argument is an upper limit: 1000 lies nearest to 1024 but is held to 512. 300
    // gives 256, where nextPowerOf2 gives 512. A zero size or a zero limit gives 0.
    EXPECT_EQ(mRender::getNearestPowerOfTwo(1000, 512), 512);
    EXPECT_EQ(mRender::getNearestPowerOfTwo(300, 4096), 256);
    EXPECT_EQ(mRender::getNearestPowerOfTwo(0, 4096), 0);
    EXPECT_EQ(mRender::getNearestPowerOfTwo(5, 0), 0);

    float a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, c[3];
    mRender::vector_cross_product(a, b, c);
    glm::vec3 gc = glm::cross(glm::vec3(1, 2, 3), glm::vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(c[0], gc.x);
    EXPECT_FLOAT_EQ(c[1], gc.y);
    EXPECT_FLOAT_EQ(c[2], gc.z);
    EXPECT_FLOAT_EQ(mRender::vector_dot_product(a, b), 32.0f);
}

TEST(RenderMath, RayTests) {
    float p0[3] = {-1, -1, 0}, p1[3] = {1, -1, 0}, p2[3] = {0, 1, 0};
    float hit[3], t;
    float origin[3] = {0, 0, 5}, down[3] = {0, 0, -1};
    ASSERT_TRUE(mRender::RayTriangleIntersection(origin, down, p0, p1, p2, hit, &t));
    EXPECT_FLOAT_EQ(t, 5.0f);
    EXPECT_NEAR(hit[2], 0.0f, 1e-6f);
    float parallel[3] = {1, 0, 0};
    // The ray runs within the plane z = 5 and never meets the triangle's plane, so there is no
    // distance to compute.
    EXPECT_FALSE(mRender::RayTriangleIntersection(origin, parallel, p0, p1, p2, hit, &t));
    float up[3] = {0, 0, 1};  // triangle behind the origin: a hit with t < 0
    // The test treats the ray as a full line. A caller that wants hits in front of the origin has
    // to check the sign of t itself.
    ASSERT_TRUE(mRender::RayTriangleIntersection(origin, up, p0, p1, p2, hit, &t));
    EXPECT_FLOAT_EQ(t, -5.0f);
    float aside[3] = {5, 5, 5};
    EXPECT_FALSE(mRender::RayTriangleIntersection(aside, down, p0, p1, p2, hit, &t));

    // A slanted ray through a vertex or an edge that triangles share hits one of them: with
    // rounding it slipped between them (a pick at the very centre of the box's floor missed).
    const float xs[] = {-0.1617f, 0.0f, 0.0437f, 0.3f}, ys[] = {-0.097f, 0.0f, 0.0119f, 0.21f};
    int missed = 0;
    // Each square is split along the diagonal from a to c. Rays to those two corners may hit
    // either triangle, while b belongs only to the first and d only to the second.
    for (int i = 0; i + 1 < 4; ++i)
        for (int j = 0; j + 1 < 4; ++j) {
            float a[3] = {xs[i], ys[j], 0}, b[3] = {xs[i + 1], ys[j], 0},
                  c[3] = {xs[i + 1], ys[j + 1], 0}, d[3] = {xs[i], ys[j + 1], 0};
            for (const float* corner : {a, c, b, d}) {
                float eye[3] = {0.013f, -0.007f, 4.0f};
                float to[3] = {corner[0] - eye[0], corner[1] - eye[1], corner[2] - eye[2]};
                const float length = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
                for (float& v : to) v /= length;
                const bool first = mRender::RayTriangleIntersection(eye, to, a, b, c, hit, &t);
                const bool second = mRender::RayTriangleIntersection(eye, to, a, c, d, hit, &t);
                // Counts a ray only when both triangles reject it, because which of them reports a
                // shared point doesn't matter.
                missed += !first && !second;
            }
        }
    EXPECT_EQ(missed, 0);

    mRender::mBoundingSphere unit{{0, 0, 0, 1}, 2.0f};
    float centre[3] = {0, 0, 0};
    float dirs[][3] = {{1, 0, 0}, {0, -1, 0}, {0.6f, 0.8f, 0}};
    for (auto& d : dirs) {
        // From the centre the entry point lies behind the origin, so t must be the exit distance,
        // which equals the radius in each direction.
        ASSERT_TRUE(unit.Intersect(centre, d, &t));
        EXPECT_FLOAT_EQ(t, 2.0f);
    }
    float outside[3] = {0, 0, 10}, away[3] = {0, 0, 1};
    // Unlike the triangle test, a sphere wholly behind the origin is no hit.
    EXPECT_FALSE(unit.Intersect(outside, away, &t));
    ASSERT_TRUE(unit.Intersect(outside, down, &t));
    // From outside, the nearer crossing counts: 10 - 2 = 8, not 12.
    EXPECT_FLOAT_EQ(t, 8.0f);
    // The ray passes 3 from the centre, beyond the radius of 2.
    float miss[3] = {0, 3, 10};
    EXPECT_FALSE(unit.Intersect(miss, down, &t));
}
