// Frame time of the README's 500 hPa sample (isolines and labels) over the
// base map at 1280 x 720, in the canvas's order of passes, on the globe, in
// the box and in the flat Lambert chart; with the draw calls and vertices
// each frame sends. The first frame of each view goes to the test output
// folder. The floor draws the same frame's geometry naively: one buffer per
// primitive kind, one draw each.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/isoline_analysis_param.h"
#include "analysis/obj_analysis_param.h"
#include "data/micapsGridFiles.h"
#include "graphics/graphicsLayerManager.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "mgral/opengl3/glBatchListItem.h"
#include "mgral/opengl3/glMultisampleTarget.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

// Sets up a map and isoline layer in Scene, then times either its full frame or a bare redraw of
// the same geometry. BM_ContourFrame draws once untimed and then averages the toolkit's draw and
// vertex counters over the timed frames. BM_ContourFloor also draws once untimed, then hooks
// take_draw into the batch lists for a single frame, which copies every accepted primitive into
// Floor as clip coordinates. Those two arrays go into two buffers and are drawn with a
// pass-through shader. The hook reaches Floor through g_floor, which is set only during that
// capture.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The flat view takes only an offset and a scale. The other two take a quaternion in x, y, z, w
// order, a scale and a translation.
void camera(GRAPHICS_DIMENSION view) {
    if (view == GRAPHICS_2D_PLANE) {
        mgral::setupModelView(0, 0, 1, 1);
        return;
    }
    float q[4] = {0, 0, 0, 1};
    float s[3] = {1.2f, 1.2f, 1.2f}, t[3] = {0, 0, 0};
    if (view == GRAPHICS_3D_CUBE) {
        // A quaternion holds half the turn, hence 15 degrees here: q becomes about (-0.26, 0, 0,
        // 0.97).
        const double h = -15 * M_PI / 180;  // the box tilted 30 degrees away
        q[0] = float(std::sin(h));
        q[3] = float(std::cos(h));
    } else {
        // Looking at China from above 105E 35N.
        double a = 105 * M_PI / 360, b = -35 * M_PI / 360;
        // a and b are already half angles, since dividing by 360 instead of 180 halves them. The
        // four terms are the product of a 105 degree turn about y and a -35 degree turn about x.
        q[0] = float(std::cos(a) * std::sin(b));
        q[1] = float(std::sin(a) * std::cos(b));
        q[2] = float(-std::sin(a) * std::sin(b));
        q[3] = float(std::cos(a) * std::cos(b));
        s[0] = s[1] = s[2] = 1.8f;
    }
    mgral::setupModelView3(q, s, t);
}

// The canvas's base map with the sample's isolines, in one view.
struct Scene {
    mGraphicMap* map = nullptr;
    graphicsLayerManager layers;

    // Needs two benchmark arguments, the view and the multisampling switch. On false the benchmark
    // has already been marked as skipped and the caller must return without drawing a frame, since
    // map may still be null.
    bool open(benchmark::State& state) {
        const auto view = GRAPHICS_DIMENSION(state.range(0));
        GLTestContext* gl = GLTestContext::get();
        if (!gl || !gl->bindFramebuffer(kWidth, kHeight) || !mgral::toolkit(1, nullptr)) {
            state.SkipWithError("no OpenGL 3.2 context");
            return false;
        }
        set_map_projection(156);
        renew_projection_handles(proj_param.ProjectionType, kWidth, kHeight,
                                 proj_param.ProjectionCenterLon, proj_param.ProjectionCenterLat,
                                 0.14f);
        mGraphicComponent::dimension = view;
        mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
        mgral::setDimension(view);
        mgral::setupToolkit();
        mgral::setupProjectionViewport(kWidth, kHeight);
        camera(view);
        // A nonzero second argument allows up to 4 samples per pixel; zero gives 1, the aliased
        // case.
        toolkit()->multisampling().setSampleLimit(state.range(1) ? 4 : 1);
        map = new mGraphicMap(nullptr, 156);
        micaps_data4 grid;
        const std::string path = std::string(TALVIX_SAMPLE_DIR) + "/24011508.000";
        if (!map->ready() || read_datatype4(path.c_str(), grid) != 0) {
            state.SkipWithError("no shipped map files or no sample");
            return false;
        }
        layers.set_graphics_dimension(view);
        auto* layer = new mGraphicLayerGrid(path.c_str(), grid);
        isoline_analysis_param isolines;  // the defaults: lines and labels, no shading
        layer->ComputeIsoline(1, _upperair_oa_param, isolines);
        layers.add_graphic_layer(4, layer);
        mgral::backgroundColor(0.05f, 0.05f, 0.1f, 1);
        return true;
    }
    // Members are destroyed after this body, so the layers are removed by hand to have them gone
    // before uninit. The map is deleted ahead of uninit for the same reason; it is null if open
    // failed early, and deleting null does nothing.
    ~Scene() {
        layers.remove_all_layers();
        delete map;
        mgral::uninit();
    }
    // The cast is unchecked, so this holds only while the current mgral instance is an
    // mgral_opengl3.
    static mgral_opengl3* toolkit() { return static_cast<mgral_opengl3*>(mgral::_instance); }

    // The first layer pass runs between the two ApplyMask calls and the second after the mask is
    // switched off, so swapping these lines changes which pass is masked.
    void frame() {
        mgral::preDraw();
        mgral::updateBackgroundColor();
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        layers.draw_graphics(false);
        map->ApplyMask(false, false);
        layers.draw_graphics(true);
        map->Draw();
        mgral::postDraw();
        // Waits until the GPU has finished; without it the timer would mostly measure the queuing
        // of commands.
        glFinish();
    }
};

// draws and vertices are the running totals read just before the timed loop. Totals of 1000 before
// and 4000 after 100 iterations give 30 per frame.
void report(benchmark::State& state, unsigned long draws, unsigned long vertices) {
    const double n = double(state.iterations());
    state.counters["draws"] = double(mgral_opengl3::drawCallCount() - draws) / n;
    state.counters["vertices"] = double(mgral_opengl3::drawnVertexCount() - vertices) / n;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

void BM_ContourFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.open(state)) return;
    scene.frame();  // records the lazily built lists; not timed
    const char* names[3] = {"contour_frame_flat", "contour_frame_box", "contour_frame_globe"};
    // The picture comes from the untimed frame. Only multisampled runs save one, because the
    // aliased globe run shares its file name with the multisampled one.
    if (state.range(1))
        gltest_save_png(gltest_read_pixels(0, 0, kWidth, kHeight), names[state.range(0)]);
    // Read after the warm-up frame, so that its draws stay out of the averages.
    const unsigned long draws = mgral_opengl3::drawCallCount();
    const unsigned long vertices = mgral_opengl3::drawnVertexCount();
    for (auto _ : state) scene.frame();
    report(state, draws, vertices);
}

// The floor: the same frame's lines and triangles, taken in clip coordinates
// as the toolkit draws them, from one buffer per kind, one draw each.
struct Floor {
    std::vector<float> lines, triangles;  // x y z w per vertex
};
// take_draw is a plain function with no context argument, so its target has to be global. While
// this is null, take_draw ignores the draws it is given.
Floor* g_floor = nullptr;

// Copies a whole GPU buffer back as floats. The copy-read target is used because binding to it
// leaves the array and element bindings of the draw in progress alone.
std::vector<float> buffer_floats(unsigned int name) {
    GLint bytes = 0;
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bytes);
    std::vector<float> out(size_t(bytes) / sizeof(float));
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, bytes, out.data());
    return out;
}

void take_draw(unsigned int mode, unsigned int positions, int vertices, unsigned int indices,
               int count) {
    if (!g_floor || !positions || vertices <= 0 || count <= 0) return;
    const std::vector<float> xyz = buffer_floats(positions);
    // Floats per vertex: 300 floats for 100 vertices give 3. At least three are needed, since put
    // reads p[0] to p[2].
    const size_t stride = xyz.size() / size_t(vertices);
    std::vector<unsigned int> idx(static_cast<size_t>(count));
    if (indices) {
        glBindBuffer(GL_COPY_READ_BUFFER, indices);
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, count * sizeof(unsigned int), idx.data());
    } else {
        // A draw without an index buffer uses its vertices in order, so the loop below can treat
        // both kinds alike.
        for (int i = 0; i < count; ++i) idx[size_t(i)] = unsigned(i);
    }
    // Taken at the time of the draw, so each primitive is stored under the transform it was drawn
    // with. Each row has four values, the last being the translation, as the input w counts as 1.
    const float* m = Scene::toolkit()->uniforms().mvpMatrix.m;
    auto put = [&](std::vector<float>& out, unsigned int k) {
        const float* p = &xyz[stride * k];
        for (int r = 0; r < 4; ++r)
            out.push_back(m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] +
                          m[4 * r + 3]);
    };
    // The largest index marks a break between strips. A segment or triangle that would reach
    // across it is dropped by the tests below.
    const unsigned int restart = 0xFFFFFFFFu;
    // The mode numbers are OpenGL's: 1 lines, 2 line loop, 3 line strip, 4 triangles, 5 triangle
    // strip, 6 triangle fan. Each primitive is emitted at its last index, so strips turn into
    // separate pieces: a line strip 0 1 2 gives 0-1 and 1-2.
    for (size_t i = 0; i < idx.size(); ++i) {
        const bool ok = idx[i] != restart && idx[i] < unsigned(vertices);
        if (mode == 1 && i % 2 == 1 && ok && idx[i - 1] != restart)
            put(g_floor->lines, idx[i - 1]), put(g_floor->lines, idx[i]);
        if ((mode == 2 || mode == 3) && i > 0 && ok && idx[i - 1] != restart)
            put(g_floor->lines, idx[i - 1]), put(g_floor->lines, idx[i]);
        if (mode == 4 && i % 3 == 2 && ok)
            put(g_floor->triangles, idx[i - 2]), put(g_floor->triangles, idx[i - 1]),
                put(g_floor->triangles, idx[i]);
        // Indices 0 1 2 3 give triangles 0 1 2 and 1 2 3 as a strip, but 0 1 2 and 0 2 3 as a fan.
        if ((mode == 5 || mode == 6) && i >= 2 && ok && idx[i - 1] != restart &&
            idx[i - 2] != restart)
            put(g_floor->triangles, mode == 6 ? idx[0] : idx[i - 2]),
                put(g_floor->triangles, idx[i - 1]), put(g_floor->triangles, idx[i]);
    }
    // Adds the closing segment of a loop, 2-0 for three vertices. With two vertices it would only
    // repeat the single segment.
    if (mode == 2 && !indices && count > 2)
        put(g_floor->lines, idx.back()), put(g_floor->lines, idx[0]);
}

// Positions pass through unchanged because take_draw has already applied the matrix.
unsigned int floor_program() {
    const char* vs = "#version 150\nin vec4 p;\nvoid main() { gl_Position = p; }\n";
    const char* fs = "#version 150\nout vec4 c;\nvoid main() { c = vec4(0.5, 0.5, 0.5, 1.0); }\n";
    GLuint prog = glCreateProgram();
    for (auto [type, text] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        glAttachShader(prog, sh);
        // The shader is attached, so this only marks it; it is freed once the program is deleted.
        glDeleteShader(sh);
    }
    // Attribute locations take effect at link time, so this must precede glLinkProgram. Slot 0 is
    // the one enabled in the draw loop.
    glBindAttribLocation(prog, 0, "p");
    glLinkProgram(prog);
    return prog;
}

void BM_ContourFloor(benchmark::State& state) {
    Scene scene;
    if (!scene.open(state)) return;
    // The lists are built lazily, so this frame gets that done before the capture.
    scene.frame();
    Floor floor;
    g_floor = &floor;
    // Hooked for exactly one frame; a second would store the geometry twice.
    glBatchListItem::observer = take_draw;
    scene.frame();
    glBatchListItem::observer = nullptr;
    g_floor = nullptr;
    GLuint vao = 0, buffers[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    const std::vector<float>* kinds[2] = {&floor.lines, &floor.triangles};
    for (int k = 0; k < 2; ++k) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[k]);
        glBufferData(GL_ARRAY_BUFFER, long(kinds[k]->size() * sizeof(float)), kinds[k]->data(),
                     GL_STATIC_DRAW);
    }
    const GLuint prog = floor_program();
    // The two draws sit between the same begin, clear, end and glFinish calls as in Scene::frame,
    // so both timings carry that cost.
    for (auto _ : state) {
        mgral::preDraw();
        mgral::updateBackgroundColor();
        glUseProgram(prog);
        glBindVertexArray(vao);
        glEnableVertexAttribArray(0);
        // Counts down so that the triangles are sent first and the lines after them.
        for (int k = 1; k >= 0; --k) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[k]);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
            glDrawArrays(k ? GL_TRIANGLES : GL_LINES, 0, GLsizei(kinds[k]->size() / 4));
        }
        glBindVertexArray(0);
        mgral::postDraw();
        glFinish();
    }
    state.counters["draws"] = 2;
    // Four floats make one vertex: 800 line floats and 1200 triangle floats are 500 vertices per
    // frame.
    state.counters["vertices"] = double((floor.lines.size() + floor.triangles.size()) / 4);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(prog);
}

// Arguments: the view kind (2 the globe, 1 the box, 0 the flat chart); 1
// drawn multisampled and resolved, 0 aliased.
BENCHMARK(BM_ContourFrame)
    ->Args({2, 1})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ContourFloor)
    ->Args({2, 1})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
