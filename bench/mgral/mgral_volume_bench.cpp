// A 128^3 analytic field (a warm core in a cold ramp) drawn through
// mgral::volumeRendering at 1280 x 720, turning a degree every frame, for
// the four renderer kinds, the isosurface (extracted triangles, and ray cast;
// its extraction is timed in isosurface_bench), and two layers drawn
// alternately (still, and as a moving view draws them);
// beside them a naive one-pass ray caster (half-voxel steps, early stop) as
// the reference. Reports frames per second and the GL threads in use.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "mgral/RegularGrid.h"
#include "mgral/mgral.h"
#include "mgral/mRenderMath.h"
#include "mgral/opengl3/DVRRayCastingGLShader.h"
#include "mgral/opengl3/VolumeRendererCache.h"
#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"
#include "support/view_matrices.h"
#include "warm_core_field.h"

namespace {

using view_matrix::mat4;
using view_matrix::rotation;
using view_matrix::translation;
// kN counts lattice points, so a side has 127 cells, and extents of 0..127 make a cell one user
// unit. The reference fragment shader writes 128 out in its step length and must change with kN.
constexpr int kWidth = 1280, kHeight = 720, kN = 128;

mat4 perspective(float aspect) {
    return view_matrix::perspective(aspect, float(M_PI) / 8, 1, 1000);
}

std::unique_ptr<RegularGrid> field(const float* extents) { return warmCoreField(kN, extents); }

// 256 RGBA entries. Up to v = 0.5 w is 0, which keeps the cold ramp blue and almost clear; above
// that the opacity grows with w squared. Entry 127 gives 0.15, 0.2, 1, 0.004 and entry 255 gives
// 1, 0.6, 0.1, 0.304.
std::vector<float> table() {
    std::vector<float> t(1024);
    for (int i = 0; i < 256; ++i) {
        float v = i / 255.0f, w = v < 0.5f ? 0 : (v - 0.5f) * 2;
        t[4 * i] = 0.15f + 0.85f * w;
        t[4 * i + 1] = 0.2f + 0.4f * w * w;
        t[4 * i + 2] = 1 - 0.9f * w;
        t[4 * i + 3] = 0.004f + 0.3f * w * w;
    }
    return t;
}

// On failure the benchmark is marked as skipped and null comes back, so callers must leave before
// their loop. The cast relies on toolkit(1, ...) having made the OpenGL 3 instance.
mgral_opengl3* start(benchmark::State& state) {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
        state.SkipWithError("no OpenGL 3.2 context");
        return nullptr;
    }
    mgral::setupToolkit();
    glViewport(0, 0, kWidth, kHeight);
    return static_cast<mgral_opengl3*>(mgral::_instance);
}

// Must run after the timed loop, where the read-back no longer counts, and before mgral::uninit(),
// while the last frame can still be read.
void report(benchmark::State& state) {
    // Share of the frame the last picture covers (a check that it drew).
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    size_t covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        covered += pixels[i] + pixels[i + 1] + pixels[i + 2] > 24;
    state.counters["covered"] = double(covered) / (double(kWidth) * kHeight);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // LP_NUM_THREADS is the setting of Mesa's llvmpipe; without it the hardware thread count is
    // reported. The GL itself is not asked.
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["threads"] =
        threads ? std::atoi(threads) : int(std::thread::hardware_concurrency());
}

// The box view of the cube of user extents 0..127, turned by `degrees`.
void boxView(mgral_opengl3* tk, float degrees) {
    const float c = (kN - 1) / 2.0f;
    tk->uniforms().projectionMatrix = perspective(float(kWidth) / kHeight);
    // The product acts from right to left: the cube's centre (63.5 on each axis) moves to the
    // origin, so the turn and the 20 degree tilt are about the centre, and then the cube is pushed
    // 215 away. Half its diagonal is about 110, so the eye stays outside, as the reference ray
    // caster needs.
    tk->uniforms().mvMatrix =
        translation(0, 0, -215) * rotation(20, 0) * rotation(degrees, 1) * translation(-c, -c, -c);
    tk->uniforms().mvpMatrix = tk->uniforms().projectionMatrix * tk->uniforms().mvMatrix;
}

void globeView(mgral_opengl3* tk, float degrees) {
    tk->uniforms().projectionMatrix = perspective(float(kWidth) / kHeight);
    // The globe swings instead of turning, because the data cover only 40 to 140 degrees round it.
    // The angle stays between -100 and -80, about the middle of that range; the sine takes
    // radians, so one swing lasts about 126 frames.
    tk->uniforms().mvMatrix =
        translation(0, 0, -3.2f) * rotation(30, 0) * rotation(-90 + 10 * std::sin(degrees / 20), 1);
    tk->uniforms().mvpMatrix = tk->uniforms().projectionMatrix * tk->uniforms().mvMatrix;
}

// Argument: renderer kind 0 to 3.
void BM_VolumeKind(benchmark::State& state) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    const int kind = int(state.range(0));
    // Extents, dimension and view must agree, so all three hang on this flag: kinds 1 and 3 take
    // the shell, dimension 2 and the globe view, the others the box.
    const bool globe = kind == 1 || kind == 3;
    mgral::setDimension(globe ? 2 : 1);
    const float box[6] = {0, 0, 0, kN - 1, kN - 1, kN - 1};
    const float shell[6] = {40, -10, 6371110.0f, 140, 70, 6371110.0f * 1.2f};
    auto grid = field(globe ? shell : box);
    std::vector<float> clut = table();
    float bounds[2] = {0, 1};
    float degrees = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        globe ? globeView(tk, degrees) : boxView(tk, degrees);
        mgral::volumeRendering(enumDVRType(kind), grid.get(), bounds, false, false, clut.data(), 8,
                               1);
        // Waits for the drawing itself; otherwise the loop could time little more than the issuing
        // of commands. Wall-clock time is used because that work may run outside this thread.
        glFinish();
        degrees += 1;
    }
    report(state);
    mgral::uninit();
}
BENCHMARK(BM_VolumeKind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Isosurface(benchmark::State& state) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    mgral::setDimension(1);
    const float box[6] = {0, 0, 0, kN - 1, kN - 1, kN - 1};
    auto grid = field(box);
    std::vector<float> clut = table();
    float bounds[2] = {0, 1}, colour[4] = {0.9f, 0.6f, 0.2f, 1};
    float degrees = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        boxView(tk, degrees);
        // 0.6 is above the ramp's top of 0.45, so the surface closes round the warm core. At the
        // core's centre the ramp gives 0.315; the missing 0.285 of the core's 0.55 is reached
        // about 14.7 lattice steps out.
        mgral::isosurfaceRendering(DVR_RAYCASTING, grid.get(), bounds, 0.6f, colour, true,
                                   clut.data(), 8, 1);
        glFinish();
        degrees += 1;
    }
    report(state);
    mgral::uninit();
}
BENCHMARK(BM_Isosurface)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same surface ray cast every frame (the globe's way), beside
// the extracted triangles above.
void BM_IsosurfaceRayCast(benchmark::State& state) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    mgral::setDimension(1);
    const float box[6] = {0, 0, 0, kN - 1, kN - 1, kN - 1};
    auto grid = field(box);
    float bounds[2] = {0, 1}, colour[4] = {0.9f, 0.6f, 0.2f, 1};
    {
        // The inner block destroys the caster before mgral::uninit(), since it was built on the
        // toolkit's batch list builder.
        DVRRayCastingGLShader caster(8, 1, false, tk->batchListBuilder(), true, true);
        caster.SetRegion(grid.get(), bounds);
        caster.Resize(kWidth, kHeight);
        caster.SetIsoValueColor(0.6f, colour);
        float degrees = 0;
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            boxView(tk, degrees);
            caster.Render();
            glFinish();
            degrees += 1;
        }
        report(state);
    }
    mgral::uninit();
}
BENCHMARK(BM_IsosurfaceRayCast)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two layers (kinds 0 and 2, different grids) in each frame; moving: as the canvas draws them
// while the view turns (half the samples at half resolution, blended over the frame).
void twoLayers(benchmark::State& state, bool moving) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    mgral::setDimension(1);
    mgral::setViewMoving(moving);
    const float box[6] = {0, 0, 0, kN - 1, kN - 1, kN - 1};
    auto a = field(box), b = field(box);
    std::vector<float> clut = table();
    float bounds[2] = {0, 1};
    float degrees = 0;
    // What the layers upload again in the frames (bricks, colour maps): nothing is expected.
    auto uploads = [&] {
        auto* r = dynamic_cast<DVRTexture3dGLShader*>(tk->volumeRenderers()->current());
        return r ? r->counters().textureUploads + r->counters().colorMapUploads : 0u;
    };
    unsigned before[2] = {0, 0}, after[2] = {0, 0};
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        boxView(tk, degrees);
        mgral::volumeRendering(DVR_TEXTURE3D, a.get(), bounds, false, false, clut.data(), 8, 1);
        after[0] = uploads();
        mgral::volumeRendering(DVR_RAYCASTING, b.get(), bounds, false, false, clut.data(), 8, 1);
        after[1] = uploads();
        // The first frame has to upload its data, so its counts become the baseline; degrees is 0
        // in that frame only. A layer at 5 after the first frame and still 5 after the last adds
        // 0.
        if (degrees == 0) std::copy(after, after + 2, before);
        glFinish();
        degrees += 1;
    }
    report(state);
    state.counters["uploads"] = double(after[0] - before[0] + after[1] - before[1]);
    // Switched back so that the moving mode cannot carry over into the next benchmark.
    mgral::setViewMoving(false);
    mgral::uninit();
}

void BM_TwoLayersAlternately(benchmark::State& state) { twoLayers(state, false); }
BENCHMARK(BM_TwoLayersAlternately)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoLayersMoving(benchmark::State& state) { twoLayers(state, true); }
BENCHMARK(BM_TwoLayersMoving)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kReferenceVertex =
    "in vec4 vVertex;\n"
    "in vec4 vTexCoord0;\n"
    "uniform mat4 mvpMatrix;\n"
    "out vec3 texCoord;\n"
    "void main() { texCoord = vTexCoord0.xyz; gl_Position = mvpMatrix * vVertex; }\n";

// Entry from the face, exit by the slab method, half-voxel steps.
const char* const kReferenceFragment =
    "in vec3 texCoord;\n"
    "out vec4 fragColor;\n"
    "uniform sampler3D volumeTexture;\n"
    "uniform sampler1D colormap;\n"
    "uniform vec3 eye;\n"
    "void main() {\n"
    "    vec3 dir = normalize(texCoord - eye);\n"
    "    vec3 inv = 1.0 / dir;\n"
    "    vec3 t1 = (vec3(0.0) - texCoord) * inv, t2 = (vec3(1.0) - texCoord) * inv;\n"
    "    vec3 far = max(t1, t2);\n"
    "    float tExit = min(min(far.x, far.y), far.z);\n"
    "    float step = 0.5 / 128.0;\n"
    "    vec3 sum = vec3(0.0); float alpha = 0.0;\n"
    "    for (float t = 0.0; t < tExit && alpha < 0.99; t += step) {\n"
    "        vec4 c = texture(colormap, texture(volumeTexture, texCoord + t * dir).r);\n"
    "        sum += (1.0 - alpha) * c.a * c.rgb; alpha += (1.0 - alpha) * c.a;\n"
    "    }\n"
    "    if (alpha <= 0.0) discard;\n"
    "    fragColor = vec4(sum / alpha, alpha);\n"
    "}\n";

// The fragment shader works in texture coordinates, where the cube has side 1: a ray straight
// through takes about 256 samples of 0.5 / 128. Samples are added front to back, each weighted by
// what is still transparent, so two of opacity 0.3 give 0.3 + 0.7 * 0.3 = 0.51, and the loop ends
// at 0.99. The sum is divided by alpha at the end, so the colour leaves unpremultiplied.
void BM_ReferenceRayCaster(benchmark::State& state) {
    mgral_opengl3* tk = start(state);
    if (!tk) return;
    glShaderManager* shaders = tk->shaderManager();
    GLuint program = shaders->LoadShaderPairSrcWithAttributes(kReferenceVertex, kReferenceFragment,
                                                              2, 0, "vVertex", 3, "vTexCoord0");
    if (!program) {
        state.SkipWithError("reference program failed");
        return;
    }
    // The texture: 8-bit values of the field; the colour map as given.
    std::vector<unsigned char> texels(size_t(kN) * kN * kN);
    for (int k = 0; k < kN; ++k)
        for (int j = 0; j < kN; ++j)
            for (int i = 0; i < kN; ++i)
                texels[(size_t(k) * kN + j) * kN + i] =
                    (unsigned char)std::lround(255 * std::min(1.0f, warmCore(kN, i, j, k)));
    GLuint textures[2];
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_3D, textures[0]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_R8, kN, kN, kN, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 is uploaded, and the default minifying filter wants mipmaps, so without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::vector<float> clut = table();
    glBindTexture(GL_TEXTURE_1D, textures[1]);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA32F, 256, 0, GL_RGBA, GL_FLOAT, clut.data());
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The cube's faces, texture coordinates 0..1, counter-clockwise from outside.
    const unsigned faces[36] = {4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1, 5, 1, 3, 5, 3, 7,
                                4, 6, 2, 4, 2, 0, 6, 7, 3, 6, 3, 2, 4, 0, 1, 4, 1, 5};
    std::vector<tag_mpoint> positions, coords;
    // The bits of c are the corner's x, y and z: corner 5 is (1, 0, 1), at position (127, 0, 127).
    // The faces table relies on this numbering; its first six indices are the z = 1 face.
    for (int c = 0; c < 8; ++c) {
        float x = c & 1 ? 1.0f : 0.0f, y = c & 2 ? 1.0f : 0.0f, z = c & 4 ? 1.0f : 0.0f;
        positions.push_back({x * (kN - 1), y * (kN - 1), z * (kN - 1)});
        coords.push_back({x, y, z});
    }
    std::vector<unsigned> indices(faces, faces + 36);
    glBatchListBuilder* builder = tk->batchListBuilder();
    unsigned list = builder->glGenLists(1);
    builder->glNewList(list, 0);
    builder->glNewListItem(GL_TRIANGLES, positions.data(), coords.data(), 8, indices.data(), 36);
    builder->glEndList();
    // With back faces culled, a pixel gets one fragment, on the face where its ray enters. A back
    // face would start a second ray at the exit.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    float degrees = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        boxView(tk, degrees);
        mat4 inverse = mRender::inv(tk->uniforms().mvMatrix);
        // The inverse model-view matrix takes the eye from the origin into user space. The
        // matrices are stored by rows, so its translation is in elements 3, 7 and 11 (and the
        // upload below asks for a transpose). Dividing by 127 gives texture coordinates, with the
        // eye 215 / 127 = 1.69 from the cube's centre.
        const float eye[3] = {inverse.m[3] / (kN - 1), inverse.m[7] / (kN - 1),
                              inverse.m[11] / (kN - 1)};
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "mvpMatrix"), 1, GL_TRUE,
                           tk->uniforms().mvpMatrix.m);
        glUniform3fv(glGetUniformLocation(program, "eye"), 1, eye);
        glUniform1i(glGetUniformLocation(program, "volumeTexture"), 0);
        glUniform1i(glGetUniformLocation(program, "colormap"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_1D, textures[1]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, textures[0]);
        // The stock shader must be set aside before the list is called, and is put back so that
        // the toolkit's state is the same after each frame.
        const int stock = shaders->currentStockShader();
        shaders->setCurrentStockShader(GLT_SHADER_LAST);  // our program draws
        builder->glCallList(list);
        shaders->setCurrentStockShader(stock);
        glFinish();
        degrees += 1;
    }
    glDisable(GL_CULL_FACE);
    // The list belongs to the toolkit's builder, so it goes before mgral::uninit(). None of these
    // deletions touches the picture that report() reads.
    builder->glDeleteLists(list, 1);
    glDeleteTextures(2, textures);
    glDeleteProgram(program);
    report(state);
    mgral::uninit();
}
BENCHMARK(BM_ReferenceRayCaster)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
