/*
 * Pure arithmetic behind the renderers' colour tables and brick textures: GL supplies only enum
 * constants here and no call is made to it. Opacities are rescaled to a sampling rate first, and
 * the pre-integration table applies that scaling per entry before it averages slabs. The format
 * choice and the size probe depend only on their arguments, the probe reaching the driver through
 * a callback.
 */
#include "mgral/opengl3/DVRTables.h"

#include <GL/glew.h>

#include <cmath>

namespace {

float clamp01(float v) {
    if (!(v < 1.0f)) return 1.0f;  // also NaN
    return v < 0.0f ? 0.0f : v;
}

}  // namespace

namespace dvr {

float correctedOpacity(float alpha, float samplingRate) {
    if (!(samplingRate > 0.0f)) return alpha;
    double a = 1.0 - std::pow(1.0 - double(alpha), 2.0 / double(samplingRate));
    return a < 1.0 ? float(a) : 1.0f;
}

void buildPreIntegrationTable(const float* clut, bool fixOpacity, float samplingRate,
                              float* table) {
    double entry[256][4], sum[256][4];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) entry[i][c] = clut[4 * i + c];
        float a = clut[4 * i + 3];
        entry[i][3] = fixOpacity ? correctedOpacity(a, samplingRate) : a;
    }
    // sum[i] is the trapezoid integral from entry 0 to i, which turns each slab average below into
    // one subtraction and one division.
    for (int c = 0; c < 4; ++c) sum[0][c] = 0;
    for (int i = 0; i < 255; ++i)
        for (int c = 0; c < 4; ++c) sum[i + 1][c] = sum[i][c] + (entry[i][c] + entry[i + 1][c]) / 2;
    for (int b = 0; b < 256; ++b)
        for (int f = 0; f < 256; ++f) {
            // Sorting the two ends makes the table symmetric. For f = 2 and b = 4 the value is
            // (e2/2 + e3 + e4/2) / 2; equal ends would divide by zero and take the entry itself.
            int lo = f < b ? f : b, hi = f < b ? b : f;
            double v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = lo == hi ? entry[lo][c] : (sum[hi][c] - sum[lo][c]) / double(hi - lo);
            float* t = table + 4 * (256 * b + f);
            for (int c = 0; c < 3; ++c) t[c] = clamp01(float(v[c]));
            t[3] = clamp01(float(1.0 - std::exp(-v[3])));
        }
}

int texImageParams(int bits, int components, bool missing, bool height, unsigned& internalFormat,
                   unsigned& format, unsigned& type, unsigned long& texelComponents) {
    if (bits != 8 && bits != 16) return -1;
    if (components < 1 || components > 4) return -1;
    // The extra channels count too: three components with both missing and height make 5 and fail,
    // with the output arguments still untouched.
    const unsigned long n = (missing ? 1 : 0) + components + (height ? 1 : 0);
    if (n > 4) return -1;
    static const unsigned formats[4] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};
    static const unsigned internal8[4] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
    static const unsigned internal16[4] = {GL_R16, GL_RG16, GL_RGB16, GL_RGBA16};
    texelComponents = n;
    type = bits == 8 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
    format = formats[n - 1];
    internalFormat = bits == 8 ? internal8[n - 1] : internal16[n - 1];
    return 0;
}

int probeTextureSize(int glMaximum, const std::function<bool(int)>& proxyFits) {
    if (glMaximum <= 64) return glMaximum;
    // The bound of twice the maximum also probes the first power of two above a maximum that is
    // not one: for 3000, 4096 is tried, and a failure there gives 2048.
    for (int s = 128; s < 2 * glMaximum; s *= 2)
        if (!proxyFits(s)) return s / 2;
    return glMaximum;
}

std::string effectDefines(bool lighting, bool preintegration, bool sphereGrid) {
    std::string list;
    auto add = [&list](const char* token) {
        list += list.empty() ? token : std::string(";") + token;
    };
    if (lighting) add("LIGHTING");
    if (preintegration) add("PREINTEGRATED");
    if (sphereGrid) add("SPHERE_GRID");
    return list;
}

}  // namespace dvr
