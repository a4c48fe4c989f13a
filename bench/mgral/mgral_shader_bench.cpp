// Making the texture-modulate stock program current with its three uniforms, as
// text drawing does for every character: through the shader manager, which keeps
// the uniform locations, and by asking GL for each location by name every time.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include "mgral/mgral.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "support/gltest_context.h"

namespace {

// Compares two ways of binding the same program and setting its matrix, colour and texture unit.
// setUp makes the toolkit and hands out its shader manager, which is valid until uninit. Both
// loops do 2000 uses per iteration and then wait in glFinish, so their uses/s counters can be
// compared directly.
constexpr int kCharacters = 2000;

// The identity equals its own transpose, so the GL_TRUE transpose flag in the by-name loop does
// not change the matrix.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kColor[4] = {0, 0, 0, 1};

glShaderManager* setUp() {
    GLTestContext* gl = GLTestContext::get();
    if (!gl || !gl->bindFramebuffer(64, 64) || !mgral::toolkit(1, nullptr)) return nullptr;
    mgral::setupToolkit();
    // The cast relies on toolkit(1, nullptr) having installed an mgral_opengl3 as the global
    // instance.
    return static_cast<mgral_opengl3*>(mgral::_instance)->shaderManager();
}

void BM_UseTextureModulateShader(benchmark::State& state) {
    glShaderManager* shaders = setUp();
    if (!shaders) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i)
            shaders->UseStockShader(GLT_SHADER_TEXTURE_MODULATE, kIdentity, kColor, 0);
        glFinish();
    }
    // A rate counter is divided by the elapsed time: 100 iterations in one second report 200000
    // uses/s.
    state.counters["uses/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCharacters, benchmark::Counter::kIsRate);
    mgral::uninit();
}

void BM_UseTextureModulateShaderByName(benchmark::State& state) {
    glShaderManager* shaders = setUp();
    if (!shaders) {
        state.SkipWithError("no OpenGL 3.2 context");
        return;
    }
    // The program id is fetched once outside the loop, so the repeated cost is the three location
    // lookups and not the search for the program.
    const GLuint p = shaders->stockShader(GLT_SHADER_TEXTURE_MODULATE);
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "mvpMatrix"), 1, GL_TRUE, kIdentity);
            glUniform4fv(glGetUniformLocation(p, "vColor"), 1, kColor);
            glUniform1i(glGetUniformLocation(p, "textureMap"), 0);
        }
        glFinish();
    }
    state.counters["uses/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCharacters, benchmark::Counter::kIsRate);
    mgral::uninit();
}

BENCHMARK(BM_UseTextureModulateShader)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UseTextureModulateShaderByName)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
