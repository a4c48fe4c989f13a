/*
 * Packs and unpacks 32-bit colours, converts between HSV and RGB, and sorts a mean height into a
 * class. The setters share one rounding and clamping helper: the 0-1 forms scale by 255 and hand
 * over to the 0-255 forms, and the alpha forms add the top byte to the three-component result. The
 * only shared data is a constant threshold table, so calls may come in any order.
 */
#include "util/mColor.h"

#include <algorithm>
#include <cmath>

namespace {

// A component already scaled to 0-255: rounded, clamped so it never spills
// into the neighbouring byte (NaN becomes 0).
unsigned int packByte(float c) {
    // Written as a negation to catch NaN, which fails every comparison; it must not reach the
    // integer cast below.
    if (!(c > 0.0f)) return 0u;
    if (c >= 255.0f) return 255u;
    return std::min(255u, static_cast<unsigned int>(c + 0.5f));
}

// Must stay ascending, since the search stops at the first threshold the mean does not exceed.
const float kTerrainThresholds[14] = {-5000, -3000, -2000, -1000, -200, -50,  0,
                                      50,    200,   500,   1000,  2000, 3000, 5000};

}  // namespace

void mcolor_get_component(unsigned int color, int& r, int& g, int& b) {
    r = (color >> 16) & 0xFF;
    g = (color >> 8) & 0xFF;
    b = color & 0xFF;
}

void mcolor_get_component(unsigned int color, int& r, int& g, int& b, int& a) {
    mcolor_get_component(color, r, g, b);
    a = (color >> 24) & 0xFF;
}

void mcolor_get_norm_component(unsigned int color, float& r, float& g, float& b) {
    r = ((color >> 16) & 0xFF) / 255.0f;
    g = ((color >> 8) & 0xFF) / 255.0f;
    b = (color & 0xFF) / 255.0f;
}

void mcolor_get_norm_component(unsigned int color, float& r, float& g, float& b, float& a) {
    mcolor_get_norm_component(color, r, g, b);
    a = ((color >> 24) & 0xFF) / 255.0f;
}

unsigned int mcolor_set_component(float r, float g, float b) {
    return (packByte(r) << 16) | (packByte(g) << 8) | packByte(b);
}

unsigned int mcolor_set_component(float r, float g, float b, float a) {
    return (packByte(a) << 24) | mcolor_set_component(r, g, b);
}

unsigned int mcolor_set_norm_component(float r, float g, float b) {
    return mcolor_set_component(r * 255.0f, g * 255.0f, b * 255.0f);
}

unsigned int mcolor_set_norm_component(float r, float g, float b, float a) {
    return mcolor_set_component(r * 255.0f, g * 255.0f, b * 255.0f, a * 255.0f);
}

void mcolor_hsv2rgb(float h, float s, float v, float* r, float* g, float* b) {
    if (s == 0.0f) {
        *r = *g = *b = v;
        return;
    }
    // The hue circle has six sectors: fi is the sector and f the position within it. A hue of 0.5
    // gives sector 3 with f = 0, so green and blue are both v.
    float e = h * 6.0f;
    float fi = std::floor(e);
    float f = e - fi;
    float p = v * (1.0f - s);
    float q = v * (1.0f - f * s);
    float t = v * (1.0f - (1.0f - f) * s);
    // Reduced as a float first, because a huge value would not fit the int. fmod keeps the sign: h
    // = -0.25 gives floor -2, then sector 4, the same as h = 0.75.
    int i = std::isfinite(fi) ? static_cast<int>(std::fmod(fi, 6.0f)) : 0;
    if (i < 0) i += 6;
    switch (i) {
        case 0:
            *r = v;
            *g = t;
            *b = p;
            break;
        case 1:
            *r = q;
            *g = v;
            *b = p;
            break;
        case 2:
            *r = p;
            *g = v;
            *b = t;
            break;
        case 3:
            *r = p;
            *g = q;
            *b = v;
            break;
        case 4:
            *r = t;
            *g = p;
            *b = v;
            break;
        default:
            *r = v;
            *g = p;
            *b = q;
            break;
    }
}

void mcolor_rgb2hsv(float r, float g, float b, float* h, float* s, float* v) {
    float mx = std::max(r, std::max(g, b));
    float mn = std::min(r, std::min(g, b));
    *v = mx;
    // Returns before the division by mx. The hue of -1 does no harm on the way back, as zero
    // saturation makes mcolor_hsv2rgb ignore it.
    if (mx == 0.0f) {
        *s = 0.0f;
        *h = -1.0f;
        return;
    }
    float delta = mx - mn;
    *s = delta / mx;
    if (delta == 0.0f) {
        // A grey has no hue; 0 keeps hue interpolation of transfer functions finite.
        *h = 0.0f;
        return;
    }
    float hp;
    if (mx == r) hp = (g - b) / delta;
    else if (mx == g) hp = (b - r) / delta + 2.0f;
    else hp = (r - g) / delta + 4.0f;
    // Kept in 0..1 like every stored hue (colour pickers, transfer-function
    // points); a red with more blue than green would otherwise fall below 0.
    *h = hp / 6.0f;
    // For example, RGB (1, 0, 0.5) gives hp = -0.5 and a hue of about -0.083, which becomes 0.917.
    if (*h < 0.0f) *h += 1.0f;
}

int find_terrain_color(float h1, float h2, float h3, float missing) {
    double sum = 0.0;
    int n = 0;
    for (float h : {h1, h2, h3}) {
        if (h != missing) {
            sum += h;
            ++n;
        }
    }
    if (n == 0) return 0;
    float mean = static_cast<float>(sum / n);
    int cls = 1;
    for (float t : kTerrainThresholds) {
        // A mean equal to a threshold stays in the lower class: 200 exceeds eight thresholds and
        // gets class 9.
        if (!(mean > t)) break;
        ++cls;
    }
    return cls;
}
