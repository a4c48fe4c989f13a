// Douglas-Peucker over restart-separated strips.
#include <gtest/gtest.h>

#include <vector>

#include "mgral/opengl3/glLineSimplify.h"

TEST(LineSimplify, KeepsCornersEndsAndRestarts) {
    const unsigned R = 0xFFFFFFFFu;
    // 0..7: a closed square with a point in the middle of each side, the
    // middle of the last side 0.3 off the line; 8..10: a bent three-point strip.
    std::vector<float> xyz = {0, 0, 0,  5, 0,    0, 10, 0,  0, 10, 5,  0, 10, 10, 0, 5, 10,
                              0, 0, 10, 0, 0.3f, 5, 0,  20, 0, 0,  21, 3, 0,  22, 0, 0};
    const std::vector<unsigned> in = {0, 1, 2, 3, 4, 5, 6, 7, 0, R, 8, 9, 10, R, 8, 10};
    struct Case {
        float tolerance;
        std::vector<unsigned> want;
    } cases[] = {
        {0.5f, {0, 2, 4, 6, 0, R, 8, 9, 10, R, 8, 10}},
        {0.1f, {0, 2, 4, 6, 7, 0, R, 8, 9, 10, R, 8, 10}},
        {4.0f, {0, 2, 4, 6, 0, R, 8, 10, R, 8, 10}},
        {8.0f, {0, 4, 0, R, 8, 10, R, 8, 10}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> out;
        simplifyStrips(xyz, in, R, c.tolerance, &out);
        EXPECT_EQ(out, c.want) << c.tolerance;
    }
}
