// The triangle runs that let a ray search skip triangles: every triangle the ray test meets
// lies in a run the line may meet, on a globe mesh seen from outside and inside, for rays
// through the limb and along the floor, and with corners that name no vertex or lie nowhere.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mgral/mRenderMath.h"
#include "mgral/opengl3/glTriangleRuns.h"

namespace {

// A unit sphere of latitude-longitude quads, two triangles each, as the globe's ocean is made.
void sphere_mesh(int rows, int columns, std::vector<float>* xyz, std::vector<unsigned>* idx) {
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const double lat = M_PI * (double(r) / rows - 0.5), lon = 2 * M_PI * c / columns;
            xyz->insert(xyz->end(), {float(std::cos(lat) * std::cos(lon)),
                                     float(std::cos(lat) * std::sin(lon)), float(std::sin(lat))});
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const unsigned a = unsigned(r * (columns + 1) + c), b = a + 1,
                           d = a + unsigned(columns + 1), e = d + 1;
            idx->insert(idx->end(), {a, b, d, d, b, e});
        }
}

// The runs missed by the line that hold a triangle the ray test meets.
int met_but_skipped(const std::vector<glTriangleRun>& runs, const std::vector<unsigned>& idx,
                    const std::vector<float>& xyz, const float* origin, const float* direction) {
    int skipped = 0;
    const size_t n = xyz.size() / 3;
    for (const glTriangleRun& run : runs) {
        if (lineMayMeetRun(run, origin, direction)) continue;
        for (size_t k = run.first; k + 2 < run.end; k += 3) {
            if (idx[k] >= n || idx[k + 1] >= n || idx[k + 2] >= n) continue;
            float hit[3], t;
            skipped += mRender::RayTriangleIntersection(origin, direction, &xyz[3 * idx[k]],
                                                        &xyz[3 * idx[k + 1]], &xyz[3 * idx[k + 2]],
                                                        hit, &t);
        }
    }
    return skipped;
}

}  // namespace

TEST(TriangleRuns, NoTriangleARayMeetsIsSkipped) {
    std::vector<float> xyz;
    std::vector<unsigned> idx;
    sphere_mesh(90, 180, &xyz, &idx);
    const std::vector<glTriangleRun> runs = makeTriangleRuns(idx, xyz);
    ASSERT_EQ(runs.size(), (idx.size() / 3 + 15) / 16);
    std::mt19937 random(85);
    std::uniform_real_distribution<float> unit(-1, 1);
    int rays = 0, skipped_runs = 0;
    for (int i = 0; i < 1000; ++i) {
        // Eyes outside (4 units away) and inside the sphere; aims at the disk, its limb
        // (grazing rays) and past it.
        const float eye_distance = i % 3 == 2 ? 0.5f : 4.0f;
        float origin[3] = {unit(random), unit(random), unit(random)};
        const float n =
            std::sqrt(origin[0] * origin[0] + origin[1] * origin[1] + origin[2] * origin[2]);
        for (float& o : origin) o *= eye_distance / n;
        const float reach = i % 3 == 1 ? 0.999f + 0.002f * (unit(random) + 1) / 2 : 1.2f;
        float aim[3] = {unit(random), unit(random), unit(random)};
        const float m = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
        const float direction[3] = {reach * aim[0] / m - origin[0], reach * aim[1] / m - origin[1],
                                    reach * aim[2] / m - origin[2]};
        EXPECT_EQ(met_but_skipped(runs, idx, xyz, origin, direction), 0) << "ray " << i;
        ++rays;
        for (const glTriangleRun& run : runs)
            skipped_runs += !lineMayMeetRun(run, origin, direction);
    }
    // Most runs are passed clear of: the point of the runs.
    EXPECT_GT(skipped_runs, int(0.8 * rays * runs.size()));
}

TEST(TriangleRuns, CornersThatNameNoVertexOrLieNowhere) {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, NAN, 0, 0};
    const float origin[3] = {0.2f, 0.2f, 5}, down[3] = {0, 0, -1}, far_away[3] = {100, 0, 5};
    // Only corners past the vertices: no run. A corner lying nowhere: always tried.
    EXPECT_TRUE(makeTriangleRuns({7, 8, 9}, xyz).empty());
    const std::vector<glTriangleRun> nowhere = makeTriangleRuns({0, 1, 3}, xyz);
    ASSERT_EQ(nowhere.size(), 1u);
    EXPECT_TRUE(lineMayMeetRun(nowhere[0], far_away, down));
    // One good triangle and one naming a missing vertex share a run about the good corners.
    const std::vector<glTriangleRun> runs = makeTriangleRuns({0, 1, 2, 0, 1, 9}, xyz);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].end, 6u);
    EXPECT_TRUE(lineMayMeetRun(runs[0], origin, down));
    EXPECT_FALSE(lineMayMeetRun(runs[0], far_away, down));
    // A direction of no length leaves the decision to the triangle test.
    const float none[3] = {0, 0, 0};
    EXPECT_TRUE(lineMayMeetRun(runs[0], far_away, none));
}
