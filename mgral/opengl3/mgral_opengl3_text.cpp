/*
 * Places strings in the flat view or in the 3D scene and draws them with the selected font. The
 * public calls, in char and wchar_t forms, lead to drawFlatText or drawSceneText, which push a
 * placement matrix, refresh the uniforms and call textStep. textStep either draws the glyphs or,
 * in a measuring pass, only stores their screen box. The matrix is then popped and the uniforms
 * refreshed again.
 */
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/opengl3/FTOGLTextureFont.h"
#include "mgral/opengl3/glPrimitiveBatch.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/mgral_opengl3.h"

// Texts are drawn at once, glyph by glyph, under a transformation set on the
// matrix stack; the caller's stack depth and matrices come back afterwards.
// When the stack is full nothing is drawn, so the caller's model matrix is
// never overwritten.

namespace {

size_t textLength(const char* t) { return std::strlen(t); }
size_t textLength(const wchar_t* t) { return std::wcslen(t); }

mRender::mMatrix4x4<float> rotationZ(float degrees) {
    const float a = degrees * static_cast<float>(M_PI / 180.0);
    const float c = std::cos(a), s = std::sin(a);
    mRender::mMatrix4x4<float> r = mRender::mMatrix4x4<float>::identity();
    r.m[0] = c;
    r.m[1] = -s;
    r.m[4] = s;
    r.m[5] = c;
    return r;
}

}  // namespace

// Mode 1 toggles between a plain shader and its textured partner, mode 2 only turns texturing on,
// and other values only turn it off. The tests read s, not next, so one call makes one step: with
// mode 1 flat becomes texture replace and is not switched back by the later test. A shader not
// named here stays as it is.
void mgral_opengl3::enableTextureInShader(int mode) {
    const int s = m_shaders->currentStockShader();
    int next = s;
    if (mode == 1) {
        if (s == GLT_SHADER_FLAT) next = GLT_SHADER_TEXTURE_REPLACE;
        if (s == GLT_SHADER_DEFAULT_LIGHT) next = GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF;
        if (s == GLT_SHADER_TEXTURE_REPLACE || s == GLT_SHADER_TEXTURE_MODULATE)
            next = GLT_SHADER_FLAT;
        if (s == GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF) next = GLT_SHADER_DEFAULT_LIGHT;
    } else if (mode == 2) {
        if (s == GLT_SHADER_FLAT) next = GLT_SHADER_TEXTURE_MODULATE;
        if (s == GLT_SHADER_DEFAULT_LIGHT) next = GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF;
    } else {
        if (s == GLT_SHADER_TEXTURE_REPLACE || s == GLT_SHADER_TEXTURE_MODULATE)
            next = GLT_SHADER_FLAT;
        if (s == GLT_SHADER_TEXTURE_POINT_LIGHT_DIFF) next = GLT_SHADER_DEFAULT_LIGHT;
    }
    m_shaders->setCurrentStockShader(next);
}

FTOGLTextureFont* mgral_opengl3::font(int slot) const {
    return slot >= 0 && slot < 8 ? m_fonts[slot] : nullptr;
}

template <class C>
void mgral_opengl3::textStep(const C* text) {
    FTOGLTextureFont* f = font(m_font);
    if (!f || !text) return;
    // In a measuring pass the glyphs are made but not drawn, and the box goes to m_labelBoxes
    // instead of m_textBoxes.
    if (m_measuringLabels) {
        f->MakeGlyphs(text);
        keepTextBox(f, text, m_uniforms.mvpMatrix, m_labelBoxes);
        return;
    }
    const bool textFont = m_font == 2 || m_font == 5;
    if (textFont) enableTextureInShader(2);
    glActiveTexture(GL_TEXTURE0 + m_uniforms.textureUnit);
    // Read after the switch above, so that batched glyphs get the textured shader.
    glPrimitiveBatch::glyphShader = m_shaders->currentStockShader();
    // The glyphs move the pen on the matrix as they go.
    const mRender::mMatrix4x4<float> start = m_uniforms.mvpMatrix;
    f->Render(text);
    // The box needs the matrix saved before Render, since the pen has moved on by now.
    if (m_recordingTextBoxes) keepTextBox(f, text, start, m_textBoxes);
    if (textFont) enableTextureInShader(0);
}

template <class C>
void mgral_opengl3::keepTextBox(FTOGLTextureFont* f, const C* text,
                                const mRender::mMatrix4x4<float>& m, std::vector<float>& boxes) {
    const float advance = f->Advance(text), low = f->Descender(), high = f->Ascender();
    // Written as a negation so that a NaN advance is refused along with an empty or zero-width
    // text.
    if (!(advance > 0)) return;
    const float corners[4][2] = {{0, low}, {advance, low}, {advance, high}, {0, high}};
    // Starts inside out, so the first corner replaces all four limits.
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    for (const auto& c : corners) {
        float clip[4];
        // The corners lie at z 0 with w 1, so column 2 of the matrix drops out.
        for (int r = 0; r < 4; ++r) clip[r] = m(r, 0) * c[0] + m(r, 1) * c[1] + m(r, 3);
        // One such corner discards the whole box, so there can be fewer boxes than texts. The test
        // also keeps the division below away from zero.
        if (!(clip[3] > 0)) return;  // at or behind the eye
        // Maps -1..1 to pixels: with a width of 800, a clip x of 0 and w of 1 give 400.
        const float x = (clip[0] / clip[3] + 1) * 0.5f * static_cast<float>(m_view.viewportWidth);
        const float y = (clip[1] / clip[3] + 1) * 0.5f * static_cast<float>(m_view.viewportHeight);
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    }
    // Each box takes four floats: least x, least y, greatest x, greatest y.
    boxes.insert(boxes.end(), box, box + 4);
}

void mgral_opengl3::render_text(const char* text, float, float) { textStep(text); }
void mgral_opengl3::render_text(const wchar_t* text, float, float) { textStep(text); }

template <class C>
void mgral_opengl3::drawFlatText(const C* text, float x, float y, float dx, float dy, float angle,
                                 float scale) {
    if (!text) return;
    // The 32-point font is twice the size of the 16-point one, so offsets counted in characters
    // double too.
    if (m_font >= 5) {
        dx *= 2;
        dy *= 2;
    }
    // A negative dx is multiplied by the text length, moving the text left by its own approximate
    // width: dx -1 with four characters becomes -4, or -32 pixels in the small font.
    if (dx < 0) dx *= static_cast<float>(textLength(text));
    const float ox = 8 * dx, oy = 10 * dy;
    const mRender::mMatrix4x4<float>& m = m_view.stack.top();
    // Only scale and translation of the model matrix are used. m refers to the stack top, so the
    // anchor is worked out before push and replace change it.
    const float ax = x * m(0, 0) + m(0, 3) + ox;
    const float ay = y * m(1, 1) + m(1, 3) + oy;
    const double a = angle * M_PI / 180.0;
    const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
    if (!m_view.stack.push()) return;
    const float k = scale * m_textScale;
    mRender::mMatrix4x4<float> t = mRender::mMatrix4x4<float>::identity();
    // The second column is negated because text has y up and pixels have y down. At 90 degrees the
    // text's x axis maps to (0, k), down the screen, so angles turn clockwise.
    t(0, 0) = ca * k;
    t(0, 1) = sa * k;
    t(0, 3) = ax;
    t(1, 0) = sa * k;
    t(1, 1) = -ca * k;
    t(1, 3) = ay;
    t(2, 2) = -1;
    m_view.stack.replace(t);
    updateMatrices();
    textStep(text);
    m_view.stack.pop();
    // The pop alone restores only the stack; this brings the uniforms back to the caller's matrix.
    updateMatrices();
}

// facing: the text turns towards the viewer (the scene rotation is undone at
// the anchor) and keeps one size; otherwise it lies in the scene and grows
// with the tilt of the box.
template <class C>
void mgral_opengl3::drawSceneText(const C* text, float x, float y, float z, float dx, float dy,
                                  float dz, float rotX, float rotY, float rotZ, float scale,
                                  float viewScale, bool facing) {
    if (!text) return;
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glFrontFace(GL_CW);
    const mRender::mMatrix4x4<float>& r = m_view.globeRotation;
    float d[3] = {dx, dy, dz};
    float f = 0.03f;
    double tilt = 0.0;
    if (m_dimension == GRAPHICS_3D_SPHERE) {
        for (int i = 0; i < 3; ++i) d[i] = r(i, 0) * dx + r(i, 1) * dy + r(i, 2) * dz;
        f = 0.015f;
    } else if (!facing) {
        // h is the cosine of the turn about y. Near zero, r(2, 1) and r(2, 2) both vanish and give
        // no angle, so the tilt about x is taken from row 1 instead.
        const double h = std::sqrt(double(r(0, 0)) * r(0, 0) + double(r(1, 0)) * r(1, 0));
        tilt = h < 1e-6 ? std::atan2(-r(1, 2), r(1, 1)) : std::atan2(r(2, 1), r(2, 2));
    }
    // The offset shrinks as viewScale grows: dx 2 moves the box text by 0.06 at scale 1 and 0.03
    // at scale 2. viewScale must not be zero.
    const float px = x + f / viewScale * d[0];
    const float py = y + f / viewScale * d[1];
    const float pz = z + f / viewScale * d[2];
    if (m_view.stack.push()) {
        m_view.stack.translate(px, py, pz);
        float g;
        if (facing) {
            // The transpose of a rotation is its inverse, so this cancels the globe rotation; the
            // translation came first, so the anchor stays put.
            mRender::mMatrix4x4<float> rt = mRender::mMatrix4x4<float>::identity();
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) rt(i, j) = r(j, i);
            m_view.stack.multiply(rt);
            g = 0.0003f * scale / viewScale;
        } else {
            // An untilted box gives a factor of 1; a quarter turn, 1.57 radians, gives about 4.14.
            // On the globe tilt stays 0.
            g = static_cast<float>((2.0 * std::fabs(tilt) + 1.0) * 0.004 * scale / viewScale);
        }
        // The steps act on a glyph in reverse order: rotZ, rotX, rotY, then the scale.
        m_view.stack.scale(g, g, g);
        m_view.stack.Rotate(rotY, 0, 1, 0);
        m_view.stack.Rotate(rotX, 1, 0, 0);
        m_view.stack.multiply(rotationZ(rotZ));
        updateMatrices();
        textStep(text);
        m_view.stack.pop();
        updateMatrices();
    }
    // Outside the push test, so the caller's front face returns even when a full stack kept the
    // text from being drawn.
    glFrontFace(frontFace);
}

void mgral_opengl3::drawString(const char* text, float x, float y, float dx, float dy, float angle,
                               float scale, float) {
    drawFlatText(text, x, y, dx, dy, angle, scale);
}

void mgral_opengl3::drawString(const wchar_t* text, float x, float y, float dx, float dy,
                               float angle, float scale, float) {
    drawFlatText(text, x, y, dx, dy, angle, scale);
}

void mgral_opengl3::drawString3(const char* text, float x, float y, float z, float dx, float dy,
                                float dz, float rotX, float rotY, float rotZ, float scale,
                                float viewScale) {
    drawSceneText(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale, false);
}

void mgral_opengl3::drawString3(const wchar_t* text, float x, float y, float z, float dx, float dy,
                                float dz, float rotX, float rotY, float rotZ, float scale,
                                float viewScale) {
    drawSceneText(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale, false);
}

// No caller gives this form a meaning; it draws nothing.
void mgral_opengl3::drawString3(const char*, float, float, float, float, float, float, float, float,
                                float, float*, float, float) {}

void mgral_opengl3::drawString3ti(const char* text, float x, float y, float z, float dx, float dy,
                                  float dz, float rotX, float rotY, float rotZ, float scale,
                                  float viewScale) {
    // The last argument selects the form that faces the viewer; drawString3 passes false.
    drawSceneText(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale, true);
}

void mgral_opengl3::drawString3ti(const wchar_t* text, float x, float y, float z, float dx,
                                  float dy, float dz, float rotX, float rotY, float rotZ,
                                  float scale, float viewScale) {
    drawSceneText(text, x, y, z, dx, dy, dz, rotX, rotY, rotZ, scale, viewScale, true);
}
