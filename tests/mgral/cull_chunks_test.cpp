// Chunks of merged runs and the views that leave chunks out: the flat chart's sides, the box's
// walls and the globe's horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "mgral/opengl3/glCullChunks.h"

namespace {

const unsigned R = 0xFFFFFFFFu;

// Segments of restart-separated strips, each as an ordered pair of vertex indices.
std::multiset<std::pair<unsigned, unsigned>> segments(const std::vector<unsigned>& indices) {
    std::multiset<std::pair<unsigned, unsigned>> out;
    for (size_t i = 1; i < indices.size(); ++i)
        if (indices[i] != R && indices[i - 1] != R) out.insert({indices[i - 1], indices[i]});
    return out;
}

// A 2000-point spiral over the plane and 40 separate short strips.
void strips(std::vector<float>* xyz, std::vector<unsigned>* indices) {
    for (int i = 0; i < 2000; ++i) {
        const double a = i * 0.05, r = 10 + i * 0.2;
        xyz->insert(xyz->end(), {float(r * std::cos(a)), float(r * std::sin(a)), 0});
        indices->push_back(unsigned(i));
    }
    for (int s = 0; s < 40; ++s) {
        indices->push_back(R);
        for (int k = 0; k < 3; ++k) {
            indices->push_back(unsigned(xyz->size() / 3));
            xyz->insert(xyz->end(), {float(-400 + 20 * s + k), float(300 + k), 0});
        }
    }
}

TEST(CullChunks, StripsKeepEverySegmentAndChunksCoverTheIndices) {
    std::vector<float> xyz;
    std::vector<unsigned> indices;
    strips(&xyz, &indices);
    const auto before = segments(indices);
    std::vector<unsigned> rewritten = indices;
    const std::vector<glCullChunk> chunks = makeCullChunks(3, xyz, &rewritten, R);
    ASSERT_GT(chunks.size(), 8u);
    EXPECT_EQ(segments(rewritten), before) << "pieces share their end vertices";
    // The chunks follow one another with one restart between them, up to the list's end.
    int next = 0;
    for (const glCullChunk& c : chunks) {
        EXPECT_EQ(c.first, next);
        next = c.first + c.count + 1;
        EXPECT_LE(c.count, 1024);
        for (int i = c.first; i < c.first + c.count; ++i) {
            if (rewritten[size_t(i)] == R) continue;
            const float* p = &xyz[3 * rewritten[size_t(i)]];
            EXPECT_LE(std::hypot(p[0] - c.centre[0], p[1] - c.centre[1]), c.radius)
                << "inside its sphere";
        }
    }
    EXPECT_EQ(size_t(next - 1), rewritten.size());
}

TEST(CullChunks, TrianglesAndLinesAreChunkedWholeAndSmallRunsNot) {
    std::vector<float> xyz;
    std::vector<unsigned> triangles;
    for (int i = 0; i < 3000; ++i) {
        xyz.insert(xyz.end(), {float(i % 100), float(i / 100), 0});
        triangles.push_back(unsigned(i));
    }
    std::vector<unsigned> copy = triangles;
    const std::vector<glCullChunk> chunks = makeCullChunks(4, xyz, &copy, R);
    ASSERT_GT(chunks.size(), 1u);
    EXPECT_EQ(copy, triangles) << "triangles keep their indices";
    for (const glCullChunk& c : chunks) EXPECT_EQ(c.count % 3, 0);
    std::vector<float> few(xyz.begin(), xyz.begin() + 3 * 300);
    std::vector<unsigned> some(triangles.begin(), triangles.begin() + 300);
    EXPECT_TRUE(makeCullChunks(1, few, &some, R).empty()) << "too few vertices to be worth it";
    EXPECT_TRUE(makeCullChunks(5, xyz, &copy, R).empty()) << "triangle strips are drawn whole";
}

// A chunk about (x, y, z) whose points stand as far from the origin as its centre.
glCullChunk chunk_at(float x, float y, float z, float radius) {
    const float d = std::sqrt(x * x + y * y + z * z);
    return {0, 3, {x, y, z}, radius, d, d};
}

// Row by row: a perspective camera 3 units from the origin on +z, looking at it.
std::vector<float> globe_camera() {
    const float n = 0.1f, f = 10, t = std::tan(0.5f);  // a vertical field of about 57 degrees
    std::vector<float> m = {
        1 / t, 0, 0,  0, 0, 1 / t, 0, 0, 0, 0, -(f + n) / (f - n), -2 * f * n / (f - n),
        0,     0, -1, 0};
    // Times a translation by -3 along z.
    for (int r = 0; r < 4; ++r) m[4 * r + 3] += -3 * m[4 * r + 2];
    return m;
}

TEST(CullView, FlatSidesBoxWallsAndTheGlobesHorizon) {
    // The flat chart: pixels 0..1000 x 0..500 onto clip space.
    const std::vector<float> flat = {0.002f, 0, 0, -1, 0, -0.004f, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    const glCullView chart(flat.data(), nullptr, 0);
    struct Case {
        const char* what;
        glCullChunk chunk;
        bool visible;
    } flat_cases[] = {
        {"inside", chunk_at(500, 250, 0, 10), true},
        {"straddling the left side", chunk_at(-5, 250, 0, 10), true},
        {"left of the chart", chunk_at(-20, 250, 0, 10), false},
        {"below the chart", chunk_at(500, 520, 0, 10), false},
    };
    for (const Case& c : flat_cases) EXPECT_EQ(chart.visible(c.chunk), c.visible) << c.what;

    // The box's walls x, y in -1..1 handed over in clip space; here the camera is the identity.
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float walls[16] = {1, 0, 0, 0.5f, -1, 0,  0, 0.5f,
                             0, 1, 0, 0.5f, 0,  -1, 0, 0.5f};  // |x|, |y| <= 0.5
    const glCullView box(identity.data(), walls, 0);
    EXPECT_TRUE(box.visible(chunk_at(0.4f, 0, 0, 0.05f)));
    EXPECT_FALSE(box.visible(chunk_at(0.7f, 0, 0, 0.05f))) << "outside a wall, inside the view";

    const std::vector<float> camera = globe_camera();
    const glCullView globe(camera.data(), nullptr, 1);
    const glCullView no_globe(camera.data(), nullptr, 0);
    // The horizon seen from 3 radii lies acos(1/3), about 70.5 degrees, round from the eye.
    auto on_sphere = [](double degrees, float radius, float height) {
        const double a = degrees * M_PI / 180;
        return chunk_at(float(height * std::sin(a)), 0, float(height * std::cos(a)), radius);
    };
    Case globe_cases[] = {
        {"facing the eye", on_sphere(0, 0.05f, 1), true},
        {"just inside the horizon", on_sphere(68, 0.02f, 1), true},
        {"within the margin past it", on_sphere(74, 0.02f, 1), true},
        {"well past it", on_sphere(100, 0.02f, 1), false},
        {"on the far side", on_sphere(180, 0.05f, 1), false},
        {"past it but standing high", on_sphere(100, 0.02f, 1.6f), true},
    };
    for (const Case& c : globe_cases) {
        EXPECT_EQ(globe.visible(c.chunk), c.visible) << c.what;
        EXPECT_TRUE(no_globe.visible(c.chunk)) << c.what << ": nothing hides it without the globe";
    }
    glCullChunk inside = on_sphere(180, 0.05f, 0.9f);
    EXPECT_TRUE(globe.visible(inside)) << "what lies inside the globe is left to the depth test";
}

}  // namespace
