// The texture-slicing renderers drawn offscreen: constant volumes against
// the analytic opacity, turned views, the globe shell, lighting, missing
// voxels, caching by counters and failing effect files.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "mgral/dvr_support.h"
#include "mgral/grid_support.h"
#include "mgral/opengl3/DVRTexture3dGLShader.h"
#include "mgral/opengl3/glShaderManager.h"
#include "util/mGlobe.h"

namespace {

float constantHalf(int, int, int, int) { return 0.5f; }

// c (1 - (1 - a)^(2L)) for a path of L voxels.
float analytic(float c, float a, float voxels) {
    return c * float(1 - std::pow(1.0 - a, 2.0 * voxels));
}

const float kColour[3] = {1.0f, 0.6f, 0.3f};

class SlicingTest : public VolumeGLTest {
  protected:
    // One frame as the backend entry drives a renderer.
    template <class R>
    void frame(R& r, const RegularGrid* grid, std::vector<float>& table, float lo = 0,
               float hi = 1) {
        float bounds[2] = {lo, hi};
        r.SetRegion(grid, bounds);
        r.SetCLUT(table.data(), true);
        r.Render();
    }
    // The cube of n voxels turned about y by degrees about its centre.
    void cubeView(int n, float degrees) {
        float c = (n - 1) / 2.0f;
        view(translation(0, 0, -100) * rotationY(degrees) * translation(-c, -c, -c),
             orthoProjection(2.0f / (1.6f * n)));
    }
};

}  // namespace

TEST_F(SlicingTest, ConstantCubeMatchesTheAnalyticOpacity) {
    struct Case {
        int n;
        bool preintegrated;
        float alpha;
    } cases[] = {{32, false, 0.015f}, {32, true, 0.015f}, {64, false, 0.008f},
                 {64, true, 0.008f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n * 10 + c.preintegrated);
        auto grid = cubeGrid(c.n, constantHalf);
        std::vector<float> table = oneColourTable(kColour[0], kColour[1], kColour[2], c.alpha);
        DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
        r.EnablePreintegration(c.preintegrated);
        // Face-on, then turned by 45 and 90 degrees: the centre ray crosses
        // n - 1 voxels, then the diagonal.
        for (float degrees : {0.0f, 45.0f, 90.0f}) {
            SCOPED_TRACE(degrees);
            clearBlack();
            cubeView(c.n, degrees);
            frame(r, grid.get(), table);
            picture("dvr_cube_" + std::to_string(c.n) +
                                 (c.preintegrated ? "_pre_" : "_") +
                                 std::to_string(int(degrees)));
            float rgb[3];
            centre(rgb);
            float path = (c.n - 1) * (degrees == 45.0f ? std::sqrt(2.0f) : 1.0f);
            for (int k = 0; k < 3; ++k) {
                float want = analytic(kColour[k], c.alpha, path);
                EXPECT_NEAR(rgb[k], want, 0.03f * want) << k;
            }
        }
    }
}
