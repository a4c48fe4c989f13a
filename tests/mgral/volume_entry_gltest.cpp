// The volume and isosurface entries of the backend: which renderer draws,
// what is reused from frame to frame (by counters), and failures.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "mgral/dvr_support.h"
#include "mgral/grid_support.h"
#include "mgral/opengl3/DVRRayCastingGLShader.h"
#include "mgral/opengl3/IsosurfaceMeshGL.h"
#include "mgral/opengl3/VolumeRendererCache.h"
#include "mgral/opengl3/glReducedTarget.h"
#include "mgral/opengl3/glShaderManager.h"

namespace {

// Draws small lattices through the backend's volume and isosurface entries and checks which
// renderer answered, what it had to rebuild and what reached the screen. The fixture supplies a
// 16-cubed grid, a colour table and a box view, and volume() passes them to the backend. Tests
// then compare the renderer cache's current entry and running counters before and after further
// draws, so the order of draws within a test matters. Pixels read back into m_pixels confirm that
// reuse, reduced resolution or a failed shader load leaves the right picture.
float constantHalf(int, int, int, int) { return 0.5f; }
// The value is 100 plus the distance from the lattice centre, so each isosurface is a sphere: 110
// has radius 10. For n = 32 the centre is 15.5, the nearest voxels give about 100.87 and the
// corners about 126.85.
float radial(int i, int j, int k, int n) {
    float c = (n - 1) / 2.0f;
    return 100 + std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c));
}

class VolumeEntryTest : public VolumeGLTest {
  protected:
    // A fatal failure in the base SetUp only returns from that function, so it is tested here
    // before any call that needs the context.
    void SetUp() override {
        VolumeGLTest::SetUp();
        if (HasFatalFailure()) return;
        mgral::setDimension(1);  // the box
        grid = cubeGrid(16, constantHalf);
        table = oneColourTable(1, 0.5f, 0.2f, 0.1f);
        boxView();
    }
    // The transforms apply from right to left: the lattice centre (15 / 2 = 7.5) goes to the
    // origin, is tilted by 20 degrees and is then pushed back by 100. With 30 units across the
    // view, the 15-unit box takes about half of its width.
    void boxView() {
        view(translation(0, 0, -100) * rotationX(20) * translation(-7.5f, -7.5f, -7.5f),
             orthoProjection(2.0f / 30));
    }
    // A null g stands for the fixture's own grid. The cast is there because the backend entry
    // takes a non-const pointer.
    void volume(int kind, int bits = 8, bool lighting = false, bool pre = false,
                const RegularGrid* g = nullptr) {
        tk->volumeRendering(enumDVRType(kind), const_cast<RegularGrid*>(g ? g : grid.get()), bounds,
                            lighting, pre, table.data(), bits, 1);
    }
    // Null until the backend has a renderer cache; afterwards the renderer that served the last
    // volume draw.
    DVRBase* current() {
        return tk->volumeRenderers() ? tk->volumeRenderers()->current() : nullptr;
    }
    // Gives null both when there is no renderer and when it is of another class, so one null check
    // in a test covers both.
    template <class R>
    R* currentAs() {
        return dynamic_cast<R*>(current());
    }
    // Counts as zero while there is no cache, so tests can read it at any moment.
    unsigned creations() { return tk->volumeRenderers() ? tk->volumeRenderers()->creations() : 0; }
    std::unique_ptr<RegularGrid> grid;
    std::vector<float> table;
    // Holds the constant 0.5 of the grid as well as the 0 to 1 ramps that some tests draw instead.
    float bounds[2] = {0, 1};
};

}  // namespace

TEST_F(VolumeEntryTest, SecondIdenticalFrameMakesAndUploadsNothing) {
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        clearBlack();
        volume(kind);
        readBack();
        // A copy, because the next readBack() overwrites m_pixels.
        std::vector<float> first = m_pixels;
        // Kind 2 passes this cast too: the ray caster is also a DVRTexture3dGLShader and shares
        // its counters.
        auto* r = currentAs<DVRTexture3dGLShader>();
        ASSERT_NE(r, nullptr);
        // Taken by value after the first frame, so the first frame's uploads are left out and the
        // second frame cannot alter the snapshot.
        const DVRCounters before = r->counters();
        const unsigned made = creations();
        clearBlack();
        volume(kind);
        readBack();
        EXPECT_EQ(current(), r);
        // The equal pointer alone would not do, since a renderer freed and made again could land
        // at the same address.
        EXPECT_EQ(creations(), made);
        EXPECT_EQ(r->counters().textureUploads, before.textureUploads);
        EXPECT_EQ(r->counters().colorMapUploads, before.colorMapUploads);
        EXPECT_EQ(r->counters().effectDefinitions, before.effectDefinitions);
        EXPECT_EQ(r->counters().sliceRecordings, before.sliceRecordings);
        EXPECT_EQ(m_pixels, first);
        // The red of the centre pixel. Without this, two black frames would pass as identical.
        EXPECT_GT(first[4 * (S / 2 * S + S / 2)], 0.1f);  // something was drawn
    }
}

TEST_F(VolumeEntryTest, IdentityChangesAndViewChanges) {
    volume(0);
    auto* eight = currentAs<DVRTexture3dGLShader>();
    ASSERT_NE(eight, nullptr);
    EXPECT_FALSE(eight->m_globe);
    // 8 to 16 bits: another renderer with 16-bit bricks.
    volume(0, 16);
    auto* sixteen = currentAs<DVRTexture3dGLShader>();
    ASSERT_NE(sixteen, nullptr);
    EXPECT_NE(sixteen, eight);
    EXPECT_EQ(sixteen->m_type, unsigned(GL_UNSIGNED_SHORT));
    EXPECT_EQ(sixteen->counters().brickFills, 1u);
    // Box to globe: the same kind-0 renderer, now on the globe, bricks again.
    mgral::setDimension(2);
    boxView();
    volume(0, 16);
    EXPECT_EQ(current(), sixteen);
    EXPECT_TRUE(sixteen->m_globe);
    // The counter runs on over the renderer's life: one fill for the box and one more for the
    // globe.
    EXPECT_EQ(sixteen->counters().brickFills, 2u);
    mgral::setDimension(1);
    boxView();
    // Lighting of a volume: the same renderer, its effect defined once more.
    volume(0, 16);
    // Read after a draw back in the box, so whatever that return costs is not charged to the
    // lighting.
    const unsigned definitions = sixteen->counters().effectDefinitions;
    volume(0, 16, true);
    EXPECT_EQ(current(), sixteen);
    EXPECT_EQ(sixteen->counters().effectDefinitions, definitions + 1);
    // A resize reaches the ray caster.
    glViewport(0, 0, 64, 48);
    volume(2);
    auto* caster = currentAs<DVRRayCastingGLShader>();
    ASSERT_NE(caster, nullptr);
    // The buffers follow the viewport in force at the draw, not the S x S target.
    EXPECT_EQ(caster->bufferWidth(), 64);
    EXPECT_EQ(caster->bufferHeight(), 48);
    // The full viewport returns before the next draws, which are judged over the whole picture.
    glViewport(0, 0, S, S);
    // A kind outside 0-3 draws nothing and makes nothing.
    const unsigned made = creations();
    clearBlack();
    volume(7);
    volume(-1);
    readBack();
    // Accepts black whether its alpha is 0 or 1. The fatal form stops at the first wrong value
    // instead of reporting thousands.
    for (float v : m_pixels) ASSERT_TRUE(v == 0.0f || v == 1.0f);
    EXPECT_EQ(creations(), made);
}

TEST_F(VolumeEntryTest, TwoLayersKeepTheirRenderers) {
    // Rises from 0 at i = 0 to 1 at i = 15, so only the grid tells this layer from the first.
    auto other = cubeGrid(16, [](int i, int, int, int) { return i / 15.0f; });
    volume(0, 8, false, false, grid.get());
    auto* a = currentAs<DVRTexture3dGLShader>();
    volume(0, 8, false, false, other.get());
    auto* b = currentAs<DVRTexture3dGLShader>();
    volume(2, 8, false, false, grid.get());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Both layers and the ray caster have drawn by now, so any later fill would mean that one
    // layer had pushed out another's bricks.
    const unsigned fillsA = a->counters().brickFills, fillsB = b->counters().brickFills;
    for (int frame = 0; frame < 3; ++frame) {
        volume(0, 8, false, false, grid.get());
        EXPECT_EQ(current(), a);
        volume(0, 8, false, false, other.get());
        EXPECT_EQ(current(), b);
        volume(2, 8, false, false, grid.get());
    }
    EXPECT_EQ(a->counters().brickFills, fillsA);
    EXPECT_EQ(b->counters().brickFills, fillsB);
    // Two renderers for kind 0, one for each grid, and one for kind 2; the nine draws of the loop
    // add none.
    EXPECT_EQ(creations(), 3u);
}

TEST_F(VolumeEntryTest, IsosurfaceEntry) {
    const int n = 32;
    auto field = cubeGrid(n, radial);
    // The upper end is about 127.7, just above the corner voxels, so the whole field lies inside
    // the range.
    float range[2] = {100, 100 + 16 * std::sqrt(3.0f)};
    float colour[4] = {0.2f, 0.9f, 0.4f, 1};
    // The view spans 1.6 x 32 = 51.2 units, so a length of u units covers u * scale * S / 2
    // pixels.
    const float c = (n - 1) / 2.0f, scale = 2.0f / (1.6f * n);
    view(translation(0, 0, -100) * translation(-c, -c, -c), orthoProjection(scale));
    // Returns the number of pixels the surface covers, judged by green, the strongest channel of
    // its colour. Its bounds parameter hides the fixture's member, so each call names its own
    // range.
    auto draw = [&](int kind, float iso, bool lighting, float* bounds) {
        clearBlack();
        tk->isosurfaceRendering(enumDVRType(kind), field.get(), bounds, iso, colour, lighting,
                                table.data(), 8, 1);
        readBack();
        int count = 0;
        for (size_t i = 0; i < m_pixels.size(); i += 4) count += m_pixels[i + 1] > 0.1f;
        return count;
    };
    // Kinds 0, 1 and 3 draw nothing and make nothing.
    for (int kind : {0, 1, 3}) EXPECT_EQ(draw(kind, 110, false, range), 0) << kind;
    EXPECT_EQ(tk->isosurfaceRenderers(), nullptr);
    // 110 lies 10 voxels out: a disc of that radius, with lo = 100. In the box a full
    // lattice's surface is extracted once and drawn as triangles.
    const int disc = draw(2, 110, false, range);
    picture("isosurface_entry");
    // Turns the pixel count back into a radius through area = pi r squared, and allows two pixels
    // for the ragged rim.
    EXPECT_NEAR(std::sqrt(disc / M_PI), 10 * scale * S / 2, 2.0);
    IsosurfaceMeshCache* meshes = tk->isosurfaceMeshes();
    ASSERT_NE(meshes, nullptr);
    EXPECT_EQ(meshes->extractions(), 1u);
    const int lit = draw(2, 110, true, range);
    picture("isosurface_entry_lit");
    // Lighting may change the shade but not the outline, so the covered areas agree within 2
    // percent.
    EXPECT_NEAR(lit, disc, disc / 50);
    EXPECT_EQ(meshes->extractions(), 1u);  // lighting is the drawing's, not the surface's
    // A new level is a new surface: the second extraction.
    draw(2, 111, true, range);
    EXPECT_EQ(meshes->extractions(), 2u);
    EXPECT_EQ(tk->isosurfaceRenderers(), nullptr);
    // On the globe the shell caster draws it; lighting replaces that renderer.
    mgral::setDimension(2);
    draw(2, 110, false, range);
    VolumeRendererCache* isos = tk->isosurfaceRenderers();
    ASSERT_NE(isos, nullptr);
    DVRBase* unlit = isos->current();
    draw(2, 110, true, range);
    EXPECT_NE(isos->current(), unlit);
    // One creation for the unlit renderer and one for the lit one that took its place.
    EXPECT_EQ(isos->creations(), 2u);
    mgral::setDimension(1);
    // No range: no isosurface.
    float flat[2] = {100, 100};
    // With equal ends there is no span to place the level in, so even a level that drew before
    // leaves the screen black.
    EXPECT_EQ(draw(2, 110, true, flat), 0);
}

TEST_F(VolumeEntryTest, SharedEffectsFollowTheirUsers) {
    glShaderManager* shaders = tk->shaderManager();
    // Plain pointers, since the test must delete the three users in an order of its own.
    auto* plain = new DVRTexture3dGLShader(8, 1, false, tk->batchListBuilder());
    auto* lit = new DVRTexture3dGLShader(8, 1, false, tk->batchListBuilder());
    // Lighting changes the effect key, which is what keeps the lit program apart from the plain
    // one.
    lit->EnableLighting(true);
    auto* plainToo = new DVRTexture3dGLShader(8, 1, false, tk->batchListBuilder());
    EXPECT_STRNE(plain->effectKey(), lit->effectKey());
    EXPECT_EQ(shaders->effect(plain->effectKey()), shaders->effect(plainToo->effectKey()));
    EXPECT_NE(shaders->effect(plain->effectKey()), shaders->effect(lit->effectKey()));
    const unsigned program = shaders->effect(plain->effectKey());
    // The lit renderer is the sole user of its effect; the plain program still has a user after
    // the second delete.
    delete lit;
    delete plain;
    EXPECT_TRUE(plainToo->effectDefined());  // its program lives on
    EXPECT_EQ(shaders->effect(plainToo->effectKey()), program);
    // Copied into a string so that the key can still be looked up once its renderer is gone.
    const std::string key = plainToo->effectKey();
    delete plainToo;
    EXPECT_EQ(shaders->effect(key.c_str()), 0u);
    // The key being forgotten is not enough: the GL program itself must be deleted with its last
    // user.
    EXPECT_FALSE(glIsProgram(program));
}

// While the view moves a volume is drawn with half the samples at half resolution and blended
// over the scene: what stands in front of it (here the left half, at the nearest depth) still
// hides it, the picture is the still one at a coarser grain, and the still frame after is
// unchanged.
TEST_F(VolumeEntryTest, MovingViewDrawsTheVolumeAtHalfResolution) {
    // Runs diagonally from 0 at i = j = 0 to 1 at i = j = 15, where the sum is 30.
    auto ramp = cubeGrid(16, [](int i, int j, int, int) { return (i + j) / 30.0f; });
    const float low[4] = {0.2f, 0.4f, 1, 0.1f}, high[4] = {1, 0.5f, 0.1f, 0.6f};
    table = splitTable(128, low, high);
    glEnable(GL_DEPTH_TEST);
    // Draws one frame and returns a copy of its pixels, so later frames can be compared with it.
    auto frame = [&](int kind, bool moving) {
        glClearColor(0.3f, 0.3f, 0.3f, 1);  // a scene to blend over
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // The scissor also limits glClear, so only the left half gets depth 0, which hides
        // whatever the volume draws there.
        glScissor(0, 0, S / 2, S);
        glClearDepth(0);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Back to the farthest depth, or the next frame's full clear would hide the volume
        // everywhere.
        glClearDepth(1);
        glDisable(GL_SCISSOR_TEST);
        mgral::setViewMoving(moving);
        volume(kind, 8, false, false, ramp.get());
        mgral::setViewMoving(false);
        readBack();
        return m_pixels;
    };
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        const std::vector<float> still = frame(kind, false);
        auto* r = currentAs<DVRTexture3dGLShader>();
        ASSERT_NE(r, nullptr);
        // Kept from the still frame, because the moving frame changes both fields on the same
        // renderer.
        const int slices = r->m_numSlices;
        const float rate = r->m_samplingRate;
        // Only the first round can check this: the moving frame of kind 0 makes the target, and it
        // is still there for kind 2.
        if (kind == 0) {
            EXPECT_EQ(tk->reducedTarget(), nullptr);
        }
        const std::vector<float> moving = frame(kind, true);
        picture("volume_moving_kind" + std::to_string(kind));
        EXPECT_EQ(r->m_numSlices, slices / 2);
        // The tolerance is a tenth of the expected half, which leaves room for a rate tied to a
        // whole number of slices.
        EXPECT_NEAR(r->m_samplingRate, rate / 2, 0.05 * rate);
        ASSERT_NE(tk->reducedTarget(), nullptr);
        EXPECT_EQ(tk->reducedTarget()->width(), S / 2);
        // Drawing into the reduced target needs its own framebuffer and viewport, so the caller's
        // state must be back afterwards.
        GLint blend[2] = {0, 0}, viewport[4] = {0, 0, 0, 0}, bound = 0;
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend[0]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend[1]);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(blend[0], GL_SRC_ALPHA);
        EXPECT_EQ(blend[1], GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(viewport[2], S);
        EXPECT_EQ(GLuint(bound), m_fbo);
        // Exact equality: nothing of the halved sampling may linger in the renderer.
        EXPECT_EQ(frame(kind, false), still);
        EXPECT_EQ(r->m_numSlices, slices);
        picture("volume_still_kind" + std::to_string(kind));
        // Left of the depth edge (less the stretch's blur of a reduced pixel) the scene shows;
        // on the right the same light, apart only within two pixels of an edge of the still
        // picture.
        auto at = [&](const std::vector<float>& p, int x, int y, int c) {
            x = std::min(std::max(x, 0), S - 1);
            y = std::min(std::max(y, 0), S - 1);
            return p[4 * (size_t(y) * S + x) + c];
        };
        // True where some pixel of the surrounding 5 x 5 block of the still picture differs by
        // more than 0.1 in a colour channel. There the coarser grain may rightly differ.
        auto nearEdge = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    for (int c = 0; c < 3; ++c)
                        if (std::fabs(at(still, x + dx, y + dy, c) - at(still, x, y, c)) > 0.1f)
                            return true;
            return false;
        };
        double hidden = 0, light[2] = {0, 0};
        int lit = 0, apart = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float most = 0;
                for (int c = 0; c < 3; ++c) {
                    // One reduced pixel spans two full ones, so the last two columns before the
                    // depth edge are left out.
                    if (x < S / 2 - 2)
                        hidden = std::max(hidden, std::fabs(double(at(moving, x, y, c)) - 0.3));
                    light[0] += at(still, x, y, c);
                    light[1] += at(moving, x, y, c);
                    most = std::max(most, std::fabs(at(still, x, y, c) - at(moving, x, y, c)));
                }
                lit += std::fabs(at(still, x, y, 0) - 0.3f) > 0.05f;
                // Takes the worst of the three channels, so a shift in one colour is not averaged
                // away.
                apart += most > 0.1f && !nearEdge(x, y);
            }
        EXPECT_LT(hidden, 1e-6);
        // The volume must cover over a twentieth of the picture, or the comparisons would only
        // match background with background.
        EXPECT_GT(lit, S * S / 20);
        EXPECT_NEAR(light[1], light[0], 0.05 * light[0]);
        EXPECT_EQ(apart, 0);
    }
    // One moving frame for each of the two kinds; the still frames do not use the target.
    EXPECT_EQ(tk->reducedTarget()->pictures(), 2u);
    glDisable(GL_DEPTH_TEST);
}

namespace {

class MissingRayCastEffect : public VolumeEntryTest {
  protected:
    void SetUp() override {
        VolumeEntryTest::SetUp();
        // getenv gives null for an unset variable, which must not reach a std::string, so that
        // case is kept as an empty string.
        const char* old = std::getenv("TALVIX_RESOURCES");
        saved = old ? old : "";
        dir = testing::TempDir() + "raycast_effect/";
        // Folders in place of the files: found, nothing to read.
        ASSERT_EQ(
            std::system(("mkdir -p " + dir + "DVRRayCastmodern.vsh " + dir + "DVRRayCastmodern.fsh")
                            .c_str()),
            0);
        // Set after the base SetUp, so only what is looked up from here on meets the folders.
        setenv("TALVIX_RESOURCES", dir.c_str(), 1);
    }
    // The variable is put back before the folder goes and before the base class tears down.
    void TearDown() override {
        setenv("TALVIX_RESOURCES", saved.c_str(), 1);
        std::system(("rm -rf " + dir).c_str());
        VolumeEntryTest::TearDown();
    }
    std::string saved, dir;
};

}  // namespace

TEST_F(MissingRayCastEffect, NothingIsDrawnAnywhere) {
    // Something on the screen first: it must stay as it is.
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    readBack();
    const std::vector<float> before = m_pixels;
    testing::internal::CaptureStderr();
    volume(2);
    // The second draw checks that a failed load is remembered: it must neither draw nor report
    // again.
    volume(2);
    const std::string err = testing::internal::GetCapturedStderr();
    readBack();
    EXPECT_EQ(m_pixels, before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    size_t messages = 0;
    // Counts every occurrence by resuming one character after the last match.
    for (size_t at = err.find("could not be found"); at != std::string::npos;
         at = err.find("could not be found", at + 1))
        ++messages;
    EXPECT_EQ(messages, 1u) << err;
}
