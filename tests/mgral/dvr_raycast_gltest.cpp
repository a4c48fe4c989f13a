// The ray casters drawn offscreen: constant volumes against the analytic
// opacity and the slicing renderers, entry and exit on both sides of
// longitude 0, isosurfaces, the eye inside a brick, and failures.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "mgral/dvr_support.h"
#include "mgral/grid_support.h"
#include "mgral/opengl3/DVRRayCastingGLShader.h"
#include "util/mGlobe.h"

namespace {

// With bounds 0 to 1 this is the middle of the colour table.
float constantHalf(int, int, int, int) { return 0.5f; }

// What a ray should leave on black after crossing a constant volume, with opacity a applied twice
// per voxel. For c = 1, a = 0.015 and 31 voxels, 0.985 to the power 62 is about 0.39, so the
// result is about 0.61.
float analytic(float c, float a, float voxels) {
    return c * float(1 - std::pow(1.0 - a, 2.0 * voxels));
}

const float kColour[3] = {1.0f, 0.6f, 0.3f};
const double kEarth = 6371110.0;

class RayCastTest : public VolumeGLTest {
  protected:
    // One whole frame in the order used throughout these tests: region, colour table, then Render,
    // which returns 0 on success. The view must be set and the target cleared before; lo and hi
    // are the data values at the two ends of the table.
    template <class R>
    void frame(R& r, const RegularGrid* grid, std::vector<float>& table, float lo = 0,
               float hi = 1) {
        float bounds[2] = {lo, hi};
        r.SetRegion(grid, bounds);
        r.SetCLUT(table.data(), true);
        EXPECT_EQ(r.Render(), 0);
    }
    // The matrices apply from right to left: the cube's centre moves to the origin, turns there,
    // then goes 100 units away from the viewer. The picture is 1.6 n voxels wide, 51.2 for n = 32,
    // which leaves room for the cube's diagonal of 43.8 at 45 degrees.
    void cubeView(int n, float degrees) {
        float c = (n - 1) / 2.0f;
        view(translation(0, 0, -100) * rotationY(degrees) * translation(-c, -c, -c),
             orthoProjection(2.0f / (1.6f * n)));
    }
    float centreRed() {
        readBack();
        float rgb[3];
        centre(rgb);
        return rgb[0];
    }
};

// A sector centred at (lon, lat), 2 half-widths wide and 1.5 high, with nz
// levels from 1 to `top` Earth radii.
std::unique_ptr<RegularGrid> sector(float lon, float lat, int n, int nz,
                                    const std::function<float(int, int, int)>& f,
                                    float halfWidth = 30, float top = 1.2f) {
    GridSpec s = oneBlockSpec(n, n, nz);
    // The latitude half-width is two thirds of the longitude one: the default 30 gives 60 degrees
    // of longitude by 40 of latitude. The vertical extents are distances from the Earth's centre
    // in metres, not heights above ground.
    const float e[6] = {lon - halfWidth, lat - halfWidth * 2 / 3, float(kEarth),
                        lon + halfWidth, lat + halfWidth * 2 / 3, float(kEarth * top)};
    for (int i = 0; i < 6; ++i) s.extents[i] = e[i];
    return std::unique_ptr<RegularGrid>(makeGrid(s, f));
}

// Turns the point at (lon, lat) to face the viewer, longitude first and then latitude, and moves
// the globe 3 radii back. The centre pixel then looks straight down on that point.
mat4 globeView(float lon, float lat) {
    return translation(0, 0, -3) * rotationX(lat) * rotationY(-lon);
}

}  // namespace

TEST_F(RayCastTest, ConstantBoxMatchesTheAnalyticOpacityAndTheSlices) {
    const float alpha = 0.015f;
    auto grid = cubeGrid(32, constantHalf);
    std::vector<float> table = oneColourTable(kColour[0], kColour[1], kColour[2], alpha);
    for (bool pre : {false, true})
        for (float degrees : {0.0f, 45.0f}) {
            // The trace number joins both loops: 145 is preintegration on at 45 degrees.
            SCOPED_TRACE(pre * 100 + degrees);
            cubeView(32, degrees);
            // 32 samples span 31 voxels. At 45 degrees the centre ray runs along the diagonal of
            // the cube's horizontal section, 31 x 1.414 = 43.8 voxels.
            float path = 31 * (degrees == 45.0f ? std::sqrt(2.0f) : 1.0f);
            float cast, sliced;
            {
                clearBlack();
                // The block ends this renderer's life before the slicing one is made. The view
                // stays as it was, so both draw the same picture.
                DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), false, false);
                r.EnablePreintegration(pre);
                frame(r, grid.get(), table);
                picture(std::string("raycast_cube") + (pre ? "_pre_" : "_") +
                        std::to_string(int(degrees)));
                cast = centreRed();
            }
            {
                clearBlack();
                DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
                r.EnablePreintegration(pre);
                frame(r, grid.get(), table);
                sliced = centreRed();
            }
            const float want = analytic(kColour[0], alpha, path);
            // The caster must meet the formula, and the slices must meet the caster. The tolerance
            // is relative: at 0 degrees about 0.61 with 0.018 either way.
            EXPECT_NEAR(cast, want, 0.03f * want);
            EXPECT_NEAR(cast, sliced, 0.03f * sliced);
        }
}

// Cells of 2 x 1 x 0.5: slices and rays both count the grid's own voxels.
TEST_F(RayCastTest, UnequalCellsSliceAndCastAlike) {
    GridSpec s = oneBlockSpec(32, 32, 32);
    // 31 cells per axis: 62 / 31 = 2, 31 / 31 = 1 and 15.5 / 31 = 0.5. The view below shifts by
    // half of each extent to turn the box about its centre.
    const float e[6] = {0, 0, 0, 62, 31, 15.5f};
    for (int i = 0; i < 6; ++i) s.extents[i] = e[i];
    std::unique_ptr<RegularGrid> grid(makeGrid(s, [](int, int, int) { return 0.5f; }));
    std::vector<float> table = oneColourTable(kColour[0], kColour[1], kColour[2], 0.01f);
    // The two angles make the centre ray cross the long and the short cells in different
    // proportions. No analytic value is used here: the two renderers are compared with each other.
    for (float degrees : {30.0f, 60.0f}) {
        SCOPED_TRACE(degrees);
        view(translation(0, 0, -100) * rotationY(degrees) * translation(-31, -15.5f, -7.75f),
             orthoProjection(2.0f / 80));
        float cast, sliced;
        {
            clearBlack();
            DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), false, false);
            frame(r, grid.get(), table);
            cast = centreRed();
        }
        {
            clearBlack();
            DVRTexture3dGLShader r(8, 1, false, tk->batchListBuilder());
            frame(r, grid.get(), table);
            sliced = centreRed();
        }
        EXPECT_NEAR(sliced, cast, 0.03f * cast);
    }
}

TEST_F(RayCastTest, ConstantShellMatchesTheAnalyticOpacityAndTheSlices) {
    const float alpha = 0.05f;
    const int nz = 12;
    auto grid = sector(90, 30, 16, nz, [](int, int, int) { return 0.5f; });
    std::vector<float> table = oneColourTable(kColour[0], kColour[1], kColour[2], alpha);
    // The scale 0.8 shows 2.5 Earth radii across, so the shell's outer surface at 1.2 fits in.
    view(globeView(90, 30), orthoProjection(0.8f));
    float cast, sliced;
    {
        clearBlack();
        DVRRayCastingSphereGLShader r(8, 1, tk->batchListBuilder(), false, false);
        frame(r, grid.get(), table);
        picture("raycast_shell_constant");
        cast = centreRed();
    }
    {
        clearBlack();
        DVRTexture3dSphereGLShader r(8, 1, tk->batchListBuilder());
        frame(r, grid.get(), table);
        picture("raycast_shell_constant_sliced");
        sliced = centreRed();
    }
    // Seen from above its centre the ray crosses the levels: nz - 1 voxels.
    const float want = analytic(kColour[0], alpha, nz - 1);
    // For 11 voxels at 0.05 the opacity is 1 - 0.95 to the power 22, about 0.68. The sliced result
    // has to lie between about 0.51 and that.
    EXPECT_NEAR(cast, want, 0.03f * want);
    // Kind 1 gets the opacity correction too, but its slices do not fill the
    // sector seen from above (no plane crosses both surfaces past the middle).
    EXPECT_GT(sliced, 0.75f * want);
    EXPECT_LT(sliced, want);
}

namespace {

// Both colours have the same opacity, so the half that wins is decided by which one lies in front
// and not by its strength.
const float kBlue[4] = {0.1f, 0.2f, 1.0f, 0.4f};
const float kRed[4] = {1.0f, 0.1f, 0.1f, 0.4f};

// Red in the upper half (high k), blue in the lower: seen from above, red.
float upperRed(int, int, int k, int n) { return k >= n / 2 ? 1.0f : 0.0f; }

}  // namespace

TEST_F(RayCastTest, UpperHalfShowsFromAbove) {
    std::vector<float> table = splitTable(128, kBlue, kRed);
    {
        // Box: volume z towards the viewer.
        auto grid = cubeGrid(32, upperRed);
        clearBlack();
        // Without a rotation the volume's high k faces the viewer, so the red half is in front.
        // Compositing in the wrong order, or a flipped z, would let the blue half win.
        view(translation(0, 0, -100) * translation(-15.5f, -15.5f, -15.5f),
             orthoProjection(2.0f / 51));
        DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), false, false);
        frame(r, grid.get(), table);
        picture("raycast_upper_box");
        readBack();
        float c[3];
        centre(c);
        EXPECT_GT(c[0], 2 * c[2]) << "box";
    }
    // Kind 2 spherifies a box of flat faces: only small regions (the layer
    // draws large ones with kind 3).
    for (float lon : {90.0f, -90.0f, 10.0f, -10.0f})
        for (int kind : {2, 3}) {
            // Longitude and kind in one number: 902 is longitude 90 with kind 2.
            SCOPED_TRACE(lon * 10 + kind);
            // With 30 degrees either way, the kind 3 sectors at 10 and -10 reach across longitude
            // 0: the first spans -20 to 40. The small kind 2 sectors stay on one side.
            const float halfWidth = kind == 2 ? 5 : 30, top = kind == 2 ? 1.03f : 1.2f;
            // The sector's function gets no size, so the lambda supplies the 8 levels: k from 4 up
            // is red.
            auto grid = sector(
                lon, 30, 16, 8, [](int i, int j, int k) { return upperRed(i, j, k, 8); }, halfWidth,
                top);
            clearBlack();
            // The kind 2 sector is just 10 degrees wide, so its view is magnified: 5 shows 0.4
            // radii across against 2.5 for kind 3.
            view(globeView(lon, 30), orthoProjection(kind == 2 ? 5.0f : 0.8f));
            std::unique_ptr<DVRBase> r;
            if (kind == 2)
                r.reset(
                    new DVRRayCastingGLShader(8, 1, true, tk->batchListBuilder(), false, false));
            else
                r.reset(
                    new DVRRayCastingSphereGLShader(8, 1, tk->batchListBuilder(), false, false));
            float bounds[2] = {0, 1};
            r->SetRegion(grid.get(), bounds);
            r->SetCLUT(table.data(), true);
            EXPECT_EQ(r->Render(), 0);
            picture("raycast_upper_globe_" + std::to_string(kind) + "_" + std::to_string(int(lon)));
            readBack();
            float c[3];
            centre(c);
            EXPECT_GT(c[0], 2 * c[2]);
        }
}

namespace {

// 100 + the distance from the cube's centre, in voxels.
float radial(int i, int j, int k, int n) {
    // The centre lies between samples, at 15.5 for n = 32, so the field never falls to exactly
    // 100.
    float c = (n - 1) / 2.0f;
    return 100 + std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c));
}

}  // namespace

TEST_F(RayCastTest, IsosurfaceOfARadialFieldIsADisc) {
    const int n = 32;
    auto grid = cubeGrid(n, radial);
    // hi is about 127.7. The farthest corner is 15.5 x 1.732 = 26.8 voxels from the centre, a
    // value of 126.8, so no sample exceeds the bounds.
    const float radius = 10, lo = 100, hi = 100 + 16 * std::sqrt(3.0f);
    // The surface value 110 scaled into 0 to 1 by the bounds: 10 / 27.7, about 0.36.
    // SetIsoValueColor takes this scaled level, not the data value.
    const float level = (radius) / (hi - lo);  // as the bricks hold it
    const float colour[4] = {0.9f, 0.8f, 0.2f, 1.0f};
    for (bool lit : {false, true}) {
        SCOPED_TRACE(lit);
        clearBlack();
        // The surface writes depth, so the first pass would otherwise leave its disc in the way of
        // the second and in the depth read at the end.
        glClear(GL_DEPTH_BUFFER_BIT);
        // Has to equal the scale inside cubeView, because the expected radius in pixels is worked
        // out from it.
        const float scale = 2.0f / (1.6f * n);
        cubeView(n, 0);
        // The light comes from the right and from the viewer's side, so the lit disc must be
        // brighter in its right half.
        tk->uniforms().lightPosition[0] = 1;
        tk->uniforms().lightPosition[1] = 0;
        tk->uniforms().lightPosition[2] = 1;
        DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), true, lit);
        float bounds[2] = {lo, hi};
        r.SetRegion(grid.get(), bounds);
        r.SetIsoValueColor(level, colour);
        EXPECT_EQ(r.Render(), 0);
        picture(lit ? "isosurface_disc_lit" : "isosurface_disc");
        readBack();
        int count = 0;
        double left = 0, right = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float c[3];
                pixel(x, y, c);
                // Pixels this dark count as background; the rest form the disc.
                if (c[0] + c[1] + c[2] < 0.05f) continue;
                ++count;
                (x < S / 2 ? left : right) += c[0] + c[1] + c[2];
            }
        // Clip space is 2 wide over S pixels, so voxels times scale times S / 2 gives pixels. The
        // count is turned into the radius of a disc of equal area, which makes the check
        // independent of single ragged edge pixels.
        const float pixels = radius * scale * S / 2;
        EXPECT_NEAR(std::sqrt(count / M_PI), pixels, 2.0);
        if (lit) {
            EXPECT_GT(right, 1.3 * left);
        }  // brightest towards the light
    }
    // Depth is written where the surface is.
    float depth = 0;
    // Read after the lit pass. The clear leaves 1, so a smaller value at the centre means that the
    // surface stored its own depth.
    glReadPixels(S / 2, S / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_LT(depth, 1.0f);
}

TEST_F(RayCastTest, EyeCrossingAFaceKeepsTheImage) {
    const int n = 32;
    auto grid = cubeGrid(n, constantHalf);
    std::vector<float> table = oneColourTable(kColour[0], kColour[1], kColour[2], 0.02f);
    // One renderer serves all the eye positions, so nothing from a frame with the eye outside may
    // linger when it moves inside.
    DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), false, false);
    // A perspective view looking down -z along the cube's axis; near 0.5.
    mat4 p{};
    // The matrix is stored row by row, and the -1 in m[14] makes w the distance in front of the
    // eye. The near plane at 0.5 is why the list below has 0.6 and 0.3: between them it passes
    // through the face while the eye is still outside.
    const float nearPlane = 0.5f, farPlane = 200, f = 1.5f;
    p.m[0] = f;
    p.m[5] = f;
    p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.m[11] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    p.m[14] = -1;
    float previous = -1;
    const float c = (n - 1) / 2.0f;
    for (float outside : {3.0f, 0.6f, 0.3f, 0.05f, -0.05f, -0.3f, -3.0f}) {
        SCOPED_TRACE(outside);
        clearBlack();
        // The eye on the axis, `outside` voxels beyond the face at z = n - 1.
        view(translation(-c, -c, -(n - 1 + outside)), p);
        frame(r, grid.get(), table);
        picture("raycast_eye_" + std::to_string(int(std::lround(outside * 100))));
        float red = centreRed();
        // From outside the ray crosses all 31 voxels; from inside just those ahead of the eye, 28
        // for -3.
        float path = std::min(float(n - 1), float(n - 1) + outside);
        float want = analytic(kColour[0], 0.02f, path);
        EXPECT_NEAR(red, want, 0.03f * want + 0.01f);
        // No comparison for the first frame. The limit allows the largest real step, from -0.3 to
        // -3, where red falls from about 0.71 to 0.68; a face clipped away without a substitute
        // would drop it much further.
        if (previous >= 0) {
            EXPECT_LT(std::fabs(red - previous), 0.05f);
        }
        previous = red;
    }
}

TEST_F(RayCastTest, FramebufferOfEachFrame) {
    auto grid = cubeGrid(16, constantHalf);
    std::vector<float> table = oneColourTable(1, 1, 1, 0.2f);
    // Made while the test context's own framebuffer is bound ...
    gl->bindFramebuffer(W, H);
    DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), false, false);
    // ... drawn into the float one.
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glViewport(0, 0, S, S);
    clearBlack();
    cubeView(16, 0);
    frame(r, grid.get(), table);
    // Thirty samples of opacity 0.2 give nearly 1, so 0.5 merely separates drawn from not drawn.
    EXPECT_GT(centreRed(), 0.5f);
}

namespace {

// Stands in for the query of the available texture units.
int threeUnits() { return 3; }

}  // namespace

TEST_F(RayCastTest, ThreeTextureUnitsAreNotEnough) {
    // The hook is a static member of a template, so each base class has its own and both must be
    // set before the renderers are constructed.
    DVRRayCaster<DVRTexture3dGLShader>::textureUnitQuery = threeUnits;
    DVRRayCaster<DVRTexture3dSphereGLShader>::textureUnitQuery = threeUnits;
    DVRRayCastingGLShader box(8, 1, false, tk->batchListBuilder(), false, false);
    DVRRayCastingSphereGLShader shell(8, 1, tk->batchListBuilder(), false, false);
    // Put back at once, so that later tests are not affected. Render still fails below, so the
    // answer was taken at construction.
    DVRRayCaster<DVRTexture3dGLShader>::textureUnitQuery = nullptr;
    DVRRayCaster<DVRTexture3dSphereGLShader>::textureUnitQuery = nullptr;
    EXPECT_FALSE(box.usable());
    EXPECT_EQ(box.Render(), -1);
    EXPECT_EQ(shell.Render(), -1);
}

TEST_F(RayCastTest, FormatsOfTheExitBuffer) {
    DVRRayCastingGLShader r(8, 1, false, tk->batchListBuilder(), false, false);
    EXPECT_EQ(r.colorFormat(), unsigned(GL_RGBA32F));
    EXPECT_EQ(r.depthFormat(), unsigned(GL_DEPTH_COMPONENT32F));
    EXPECT_EQ(r.bufferWidth(), S);
    r.Resize(S, S);  // the same size: nothing
    // Width and height differ here, so swapping them would be noticed; the final error check
    // covers the reallocation too.
    r.Resize(64, 48);
    EXPECT_EQ(r.bufferWidth(), 64);
    EXPECT_EQ(r.bufferHeight(), 48);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
