/*
 * Collects lines, triangles and glyph quads from many small draws and issues them in few calls.
 * rememberList keeps a display list's points on the CPU; addList and addGlyph transform points by
 * the matrix of the moment, so flush() can draw everything under the identity matrix. Lines are
 * grouped by width, glyphs by texture, shader and colour, since each of these needs its own GL
 * state. flush() draws triangles, lines, halos and glyphs in that order, then empties the batch;
 * the remembered lists are shared by all batches and stay.
 */
#include "mgral/opengl3/glPrimitiveBatch.h"

#include <GL/glew.h>

#include <algorithm>

#include "mgral/opengl3/FTOGLTextureGlyph.h"
#include "mgral/opengl3/glBatchListItem.h"
#include "mgral/opengl3/glShaderManager.h"

glPrimitiveBatch* glPrimitiveBatch::active = nullptr;
int glPrimitiveBatch::glyphShader = 0;

namespace {

// The point under the matrix in normalised device coordinates; *w its clip w.
tag_mpoint transform(const glPrimitiveBatch::Matrix& m, const tag_mpoint& p, float* w = nullptr) {
    float v[4];
    for (int r = 0; r < 4; ++r) v[r] = m(r, 0) * p.x + m(r, 1) * p.y + m(r, 2) * p.z + m(r, 3);
    if (w) *w = v[3];
    // A w of 0 would give infinities, so such a point is left undivided.
    const float d = v[3] != 0 ? v[3] : 1;
    return tag_mpoint{v[0] / d, v[1] / d, v[2] / d};
}

// The primitive's points as separate lines (kind 1) or triangles (kind 4); false for points.
bool split(int mode, const std::vector<tag_mpoint>& p, std::vector<tag_mpoint>& out, int* kind) {
    const size_t n = p.size();
    switch (mode) {
        case GL_LINES:
            *kind = 1;
            for (size_t i = 0; i + 1 < n; i += 2) out.insert(out.end(), {p[i], p[i + 1]});
            return true;
        case GL_LINE_LOOP:
        case GL_LINE_STRIP:
            *kind = 1;
            for (size_t i = 0; i + 1 < n; ++i) out.insert(out.end(), {p[i], p[i + 1]});
            // With two points the closing line would only repeat the first one.
            if (mode == GL_LINE_LOOP && n > 2) out.insert(out.end(), {p[n - 1], p[0]});
            return true;
        case GL_TRIANGLES:
            *kind = 4;
            for (size_t i = 0; i + 2 < n; i += 3) out.insert(out.end(), {p[i], p[i + 1], p[i + 2]});
            return true;
        case GL_TRIANGLE_STRIP:
            *kind = 4;
            // Odd triangles swap their last two points, so that all keep the winding of the first:
            // points 0 to 3 give 0, 1, 2 and then 1, 3, 2.
            for (size_t i = 0; i + 2 < n; ++i)
                out.insert(out.end(), {p[i], p[i + 1 + (i & 1)], p[i + 2 - (i & 1)]});
            return true;
        case GL_TRIANGLE_FAN:
            *kind = 4;
            for (size_t i = 1; i + 1 < n; ++i) out.insert(out.end(), {p[0], p[i], p[i + 1]});
            return true;
        default: return false;
    }
}

void draw(unsigned int mode, std::vector<tag_mpoint>& positions, std::vector<tag_mpoint>* colors,
          std::vector<tag_mpoint>* texcoords) {
    // Groups may be empty, as addList makes a width's entry even for a list without lines. Colours
    // and texture coordinates, where given, must match the positions one for one.
    if (positions.empty()) return;
    glBatchListItem item;
    if (item.init(mode, positions.data(), colors ? colors->data() : nullptr,
                  texcoords ? texcoords->data() : nullptr, static_cast<int>(positions.size()),
                  nullptr, 0))
        item.draw();
}

// Copies of the glyphs moved by one pixel (dx, dy in clip units) in four directions.
void add_halo(const glPrimitiveBatch::Textured& glyphs, float dx, float dy,
              glPrimitiveBatch::Textured& halo) {
    // Each glyph's six vertices become 24 in the halo, with unchanged texture coordinates. The
    // shift needs no scaling by w, because the positions are already divided.
    static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kSteps)
        for (size_t i = 0; i < glyphs.positions.size(); ++i) {
            tag_mpoint p = glyphs.positions[i];
            p.x += step[0] * dx;
            p.y += step[1] * dy;
            halo.positions.push_back(p);
            halo.texcoords.push_back(glyphs.texcoords[i]);
        }
}

}  // namespace

std::map<unsigned int, std::vector<glPrimitiveBatch::Item>>& glPrimitiveBatch::lists() {
    // Built on first use, so it is ready whenever another static object's constructor calls in.
    static std::map<unsigned int, std::vector<Item>> known;
    return known;
}

void glPrimitiveBatch::rememberList(unsigned int list, int mode, const tag_mpoint* points,
                                    int count) {
    if (!list || !points || count <= 0) return;
    // Appends a copy of the points: a list with several primitives keeps them in order, and one
    // compiled again under the same number needs forgetLists first, or its old items stay.
    lists()[list].push_back(Item{mode, std::vector<tag_mpoint>(points, points + count)});
}

void glPrimitiveBatch::forgetLists(unsigned int first, int count) {
    // Numbers never remembered are passed over.
    for (int k = 0; k < count; ++k) lists().erase(first + static_cast<unsigned int>(k));
}

bool glPrimitiveBatch::expandList(unsigned int list, const Matrix& m,
                                  std::vector<tag_mpoint>* lines,
                                  std::vector<tag_mpoint>* triangles) {
    auto known = lists().find(list);
    if (known == lists().end()) return false;
    // Gathered apart first, so that an item split() cannot handle leaves the caller's vectors
    // untouched.
    std::vector<tag_mpoint> l, t;
    for (const Item& item : known->second) {
        int kind = 0;
        // GL numbers points and the line modes 0 to 3 and the triangle modes from 4, so one
        // comparison picks the vector.
        if (!split(item.mode, item.points, item.mode >= GL_TRIANGLES ? t : l, &kind)) return false;
    }
    for (const tag_mpoint& p : l) lines->push_back(transform(m, p));
    for (const tag_mpoint& p : t) triangles->push_back(transform(m, p));
    return true;
}

bool glPrimitiveBatch::addList(unsigned int list, const Matrix& mvp, const float* color,
                               float line_width) {
    std::vector<tag_mpoint> lines, triangles;
    if (!expandList(list, mvp, &lines, &triangles)) return false;
    const tag_mpoint rgb{color[0], color[1], color[2]};
    // The width is GL state and cannot vary within a draw, hence one group for each.
    Colored& l = m_lines[line_width];
    for (const tag_mpoint& p : lines) {
        l.positions.push_back(p);
        l.colors.push_back(rgb);
    }
    for (const tag_mpoint& p : triangles) {
        m_triangles.positions.push_back(p);
        m_triangles.colors.push_back(rgb);
    }
    return true;
}

void glPrimitiveBatch::addGlyph(unsigned int texture, int shader, const Matrix& mvp, float x,
                                float y, float w, float h, float s0, float t0, float s1, float t1,
                                const float* color) {
    const tag_mpoint corner[4] = {{x, y, 0}, {x + w, y, 0}, {x, y - h, 0}, {x + w, y - h, 0}};
    const tag_mpoint tex[4] = {{s0, t0, 0}, {s1, t0, 0}, {s0, t1, 0}, {s1, t1, 0}};
    tag_mpoint drawn[4];
    for (int k = 0; k < 4; ++k) {
        float clip_w = 1;
        drawn[k] = transform(mvp, corner[k], &clip_w);
        // Dividing by a w of 0 or less would put the corner in a wrong place on the screen. One
        // such corner drops the whole glyph, before a group is made for it.
        if (!(clip_w > 0)) return;  // only clipping could draw it
    }
    Textured& g = m_glyphs[GlyphKey(texture, shader, color[0], color[1], color[2], color[3])];
    // Corners 0 and 1 are the top, 2 and 3 the bottom; the two triangles share the edge from 1 to
    // 2.
    for (int i : {0, 1, 2, 2, 1, 3}) {
        g.positions.push_back(drawn[i]);
        g.texcoords.push_back(tex[i]);
    }
}

bool glPrimitiveBatch::empty() const {
    return m_lines.empty() && m_triangles.positions.empty() && m_glyphs.empty();
}

void glPrimitiveBatch::flush(glShaderManager* shaders, int unit) {
    // Without shaders nothing is drawn and the batch keeps its contents.
    if (!shaders) return;
    const int saved_shader = shaders->currentStockShader();
    GLfloat saved_width = 1;
    glGetFloatv(GL_LINE_WIDTH, &saved_width);
    Matrix identity = Matrix::identity();
    if (!m_triangles.positions.empty()) {
        shaders->UseStockShader(GLT_SHADER_SHADED, identity.m);
        draw(GL_TRIANGLES, m_triangles.positions, &m_triangles.colors, nullptr);
    }
    for (auto& l : m_lines) {
        shaders->UseStockShader(GLT_SHADER_SHADED, identity.m);
        glLineWidth(l.first);
        draw(GL_LINES, l.second.positions, &l.second.colors, nullptr);
    }
    // Put back before the glyphs, which do not depend on it.
    glLineWidth(saved_width);
    if (!m_glyphs.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    // Scene texts face the viewer in a winding of their own: their quads, already on the
    // screen, are drawn without face culling.
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (culling && !m_glyphs.empty()) glDisable(GL_CULL_FACE);
    // A one-pixel dark halo first (a light one behind the darkest colours), so
    // that the labels read over light land and dark sea alike; then the glyphs.
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::map<GlyphKey, Textured> halos;
    for (auto& g : m_glyphs) {
        // Only glyphs drawn by the modulating shader get a halo, as it takes the halo's colour
        // from the key.
        if (!m_halos || std::get<1>(g.first) != GLT_SHADER_TEXTURE_MODULATE) continue;
        const float light = 0.299f * std::get<2>(g.first) + 0.587f * std::get<3>(g.first) +
                            0.114f * std::get<4>(g.first);
        // White weighs 1 and red 0.299, so both get the dark halo; pure blue weighs 0.114 and gets
        // the light one.
        const float h = light > 0.2f ? 0.08f : 0.95f;
        // The key holds the halo's colour and not the text's, so texts of different colours in one
        // texture share a halo draw if their alpha is equal.
        Textured& halo = halos[GlyphKey(std::get<0>(g.first), GLT_SHADER_TEXTURE_MODULATE, h, h, h,
                                        std::get<5>(g.first))];
        // Device coordinates span 2 across the viewport, so one pixel of 800 is 0.0025. The lower
        // bound of 1 avoids dividing by zero in an empty viewport.
        add_halo(g.second, 2.0f / std::max(viewport[2], 1), 2.0f / std::max(viewport[3], 1), halo);
    }
    // All halos go before all glyphs, so that one label's halo does not paint over a neighbour's
    // letters.
    for (auto* set : {&halos, &m_glyphs})
        for (auto& g : *set) {
            float color[4] = {std::get<2>(g.first), std::get<3>(g.first), std::get<4>(g.first),
                              std::get<5>(g.first)};
            const int shader = std::get<1>(g.first);
            glBindTexture(GL_TEXTURE_2D, std::get<0>(g.first));
            if (shader == GLT_SHADER_TEXTURE_MODULATE)
                shaders->UseStockShader(shader, identity.m, color, unit);
            else if (shader == GLT_SHADER_TEXTURE_REPLACE)
                shaders->UseStockShader(shader, identity.m, unit);
            else shaders->UseStockShader(GLT_SHADER_FLAT, identity.m, color);
            draw(GL_TRIANGLES, g.second.positions, nullptr, &g.second.texcoords);
        }
    // Has to run before m_glyphs is cleared: the condition must come out as it did when culling
    // was turned off.
    if (culling && !m_glyphs.empty()) glEnable(GL_CULL_FACE);
    // The loop bound textures without updating this id, so its old value no longer describes what
    // is bound.
    FTOGLTextureGlyph::activeTextureID = 0;
    shaders->setCurrentStockShader(saved_shader);
    // Emptied so that the next flush does not draw the same things again.
    m_lines.clear();
    m_triangles = Colored();
    m_glyphs.clear();
}
