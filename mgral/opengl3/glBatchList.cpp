/*
 * Draws a list of recorded items with the current stock shader, and tests a line against their
 * triangles. draw first tries drawMerged, which joins the items into groups; where that is not
 * possible, drawItems draws them one by one. Both hand the shared uniform buffer to the program
 * through useShaderProgram, which has to run again after the colour or the current shader changes.
 * Both then set dashes through setDash, and afterwards put back the colour, shader or blending
 * they changed.
 */
#include "mgral/opengl3/glBatchList.h"

#include <GL/glew.h>

#include <cstring>

#include "mgral/mRenderMath.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/glUniformBuffer.h"

glBatchList::glBatchList(glShaderManager* shaders, glUniformBuffer* uniforms)
    : glBatchList(shaders, uniforms, 0) {}

glBatchList::glBatchList(glShaderManager* shaders, glUniformBuffer* uniforms, unsigned int listId)
    : shaderManager(shaders),
      uniformBuffer(uniforms),
      id(listId),
      itemCount(0),
      perItemColor(false),
      m_mergedItems(0),
      m_mergedWithColors(false) {}

glBatchList::~glBatchList() { clear(); }

// m_mergedItems goes back to 0 because mergeItems compares counts: 3 items cleared and replaced by
// 3 others would otherwise pass for already merged, with no groups to draw.
void glBatchList::clear() {
    items.clear();
    m_groups.clear();
    m_mergedItems = 0;
    itemCount = 0;
}

// Picks the arguments by the current stock shader, and each case lists them in the order its
// program takes them. Without a shader manager or uniform buffer it does nothing.
void glBatchList::useShaderProgram() {
    if (!shaderManager || !uniformBuffer) return;
    glUniformBuffer& u = *uniformBuffer;
    // Copies, as the shader manager takes pointers.
    mRender::mMatrix4x4<float> mvp = u.mvpMatrix, mv = u.mvMatrix;
    float color[4], ambient[4], diffuse[4], specular[4], light[3];
    std::memcpy(color, u.color, sizeof color);
    std::memcpy(ambient, u.ambientColor, sizeof ambient);
    std::memcpy(diffuse, u.diffuseColor, sizeof diffuse);
    std::memcpy(specular, u.specularColor, sizeof specular);
    std::memcpy(light, u.lightPosition, sizeof light);
    const int two = u.twoSideLighting, unit = u.textureUnit;
    glShaderManager& s = *shaderManager;
    switch (s.currentStockShader()) {
        case 0: s.UseStockShader(0, color); break;
        case 1: s.UseStockShader(1, mvp.m, color); break;
        case 2: s.UseStockShader(2, mvp.m); break;
        case 3: s.UseStockShader(3, mv.m, mvp.m, diffuse, light, two); break;
        case 4: s.UseStockShader(4, mv.m, mvp.m, ambient, diffuse, specular, light, two); break;
        case 5: s.UseStockShader(5, mvp.m, unit); break;
        case 6: s.UseStockShader(6, mvp.m, color, unit); break;
        case 7: s.UseStockShader(7, mv.m, mvp.m, diffuse, light, two, unit); break;
        case 8:
            s.UseStockShader(8, mv.m, mvp.m, ambient, diffuse, specular, light, two, unit);
            break;
        case 9: s.UseStockShader(9, mv.m, mvp.m, light, two); break;
        case 10: s.UseStockShader(10, mv.m, mvp.m, ambient, specular, light, two); break;
        default: break;  // an effect is bound by its caller
    }
}

// Dashes apply to lines only; *current is the pattern last handed to the program.
void glBatchList::setDash(bool line, int* current) {
    // Only the low 16 bits form the pattern, and 0 stands for no dashes. Callers start *current at
    // 0 after useShaderProgram, so a list without dashed lines never calls SetLineDash.
    const int pattern = line ? (uniformBuffer->linePattern & 0xFFFF) : 0;
    if (pattern == *current) return;
    shaderManager->SetLineDash(shaderManager->currentStockShader(), pattern,
                               uniformBuffer->lineFactor, uniformBuffer->viewportWidth);
    *current = pattern;
}

void glBatchList::draw() {
    if (!shaderManager || !uniformBuffer) return;
    // The immediate list holds one drawing at a time: nothing to merge.
    if (id != 0 && items.size() > 1 && drawMerged()) return;
    drawItems();
}

void glBatchList::drawItems() {
    int dash = 0;
    if (!perItemColor) {
        useShaderProgram();
        for (const glBatchListItem& item : items) {
            setDash(item.isLine(), &dash);
            item.draw();
        }
        return;
    }
    // The colour reaches the program through the shared uniform buffer, so each item writes its
    // own there and hands the uniforms over again. The dash state restarts at 0 with each of these
    // calls, and the saved colour goes back at the end for whoever draws next.
    float saved[4];
    std::memcpy(saved, uniformBuffer->color, sizeof saved);
    for (const glBatchListItem& item : items) {
        uniformBuffer->color[0] = item.color.x;
        uniformBuffer->color[1] = item.color.y;
        uniformBuffer->color[2] = item.color.z;
        uniformBuffer->color[3] = item.color.w;
        useShaderProgram();
        dash = 0;
        setDash(item.isLine(), &dash);
        item.draw();
    }
    std::memcpy(uniformBuffer->color, saved, sizeof saved);
}

// Item colours are baked into the merged vertices, so a change of perItemColor merges anew, as
// does a new item count. Editing an item in place changes neither and needs clear() first. An
// empty result is remembered too, so a list that cannot merge is not tried at every draw.
void glBatchList::mergeItems() {
    if (m_mergedItems == items.size() && m_mergedWithColors == perItemColor) return;
    m_groups = glBatchGroup::merge(items, perItemColor);
    m_mergedItems = items.size();
    m_mergedWithColors = perItemColor;
}

namespace {

// Blending that leaves an opaque colour as it is: such a draw may go unblended.
bool blendsOverOnly() {
    // At alpha 1 these factors give source * 1 + frame * 0, the source itself, for colour and
    // alpha alike. Other factors or equations could still mix in the frame.
    GLint f[4] = {0, 0, 0, 0}, equation[2] = {0, 0};
    glGetIntegerv(GL_BLEND_SRC_RGB, &f[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &f[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &f[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &f[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation[0]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equation[1]);
    return f[0] == GL_SRC_ALPHA && f[1] == GL_ONE_MINUS_SRC_ALPHA && f[2] == GL_SRC_ALPHA &&
           f[3] == GL_ONE_MINUS_SRC_ALPHA && equation[0] == GL_FUNC_ADD &&
           equation[1] == GL_FUNC_ADD;
}

}  // namespace

// The flat program's colour, or every item's own, at full alpha; the shaded program's vertex
// colours always are.
bool glBatchList::opaque(int shader) const {
    if (shader == GLT_SHADER_SHADED && !perItemColor) return true;
    if (shader != GLT_SHADER_FLAT) return false;
    if (!perItemColor) return uniformBuffer->color[3] >= 1.0f;
    // One translucent item keeps blending on for the whole list, as the groups are drawn under one
    // blend state. The negated test also takes a NaN alpha as not opaque.
    for (const glBatchListItem& item : items)
        if (!(item.color.w >= 1.0f)) return false;
    return true;
}

// Each false return comes before blending or the shader is touched, so drawItems starts from the
// state the caller set. With item colours the flat program is swapped for the shaded one while the
// groups are drawn, then made current again.
bool glBatchList::drawMerged() {
    const int shader = shaderManager->currentStockShader();
    // Colours per item ride on the vertices, which only the shaded program reads.
    if (perItemColor && shader != GLT_SHADER_FLAT) return false;
    mergeItems();
    if (m_groups.empty()) return false;
    // An opaque colour blended over the frame is the colour itself. Unblended, a software
    // rasteriser writes the samples without reading them first.
    const bool unblended = opaque(shader) && glIsEnabled(GL_BLEND) && blendsOverOnly();
    if (unblended) glDisable(GL_BLEND);
    if (perItemColor) shaderManager->setCurrentStockShader(GLT_SHADER_SHADED);
    useShaderProgram();
    int dash = 0;
    for (const glBatchGroup& group : m_groups) {
        setDash(group.isLine(), &dash);
        group.draw(uniformBuffer->mvpMatrix.m, uniformBuffer->viewportWidth,
                   uniformBuffer->quickLines, shaderManager->clipPlanes(),
                   uniformBuffer->occluderRadius);
    }
    shaderManager->setCurrentStockShader(shader);
    if (unblended) glEnable(GL_BLEND);
    return true;
}

// Counts the triangles met in front of the origin and keeps the nearest: t values of 7, 3 and -2
// give 2 hits and a distance of 3. With no hit the distance is 10000 and hit is left unwritten, so
// callers check the count first.
int glBatchList::intersect(const float* origin, const float* direction, int* hitCount, float* hit,
                           float* distance) const {
    float best = 10000.0f;
    int hits = 0;
    for (const glBatchListItem& item : items) {
        if (item.mode < 4 || item.indexCount <= 0 || !item.indexCopy || !item.positionCopy)
            continue;
        const std::vector<unsigned int>& idx = *item.indexCopy;
        const std::vector<float>& pos = *item.positionCopy;
        const size_t nv = pos.size() / 3;
        auto meet = [&](size_t first, size_t end) {
            // Takes whole triangles only: a range from 0 to 7 tries those at 0 and 3. One with an
            // index past the positions is skipped.
            for (size_t k = first; k + 2 < end; k += 3) {
                if (idx[k] >= nv || idx[k + 1] >= nv || idx[k + 2] >= nv) continue;
                float p[3], t;
                if (!mRender::RayTriangleIntersection(origin, direction, &pos[3 * idx[k]],
                                                      &pos[3 * idx[k + 1]], &pos[3 * idx[k + 2]], p,
                                                      &t))
                    continue;
                // Only hits in front of the eye count.
                if (t < 0.0f) continue;
                ++hits;
                if (t < best) {
                    best = t;
                    hit[0] = p[0];
                    hit[1] = p[1];
                    hit[2] = p[2];
                    hit[3] = 1.0f;
                }
            }
        };
        // The triangles of runs the line passes clear of are not tried: the same hits.
        if (!item.triangleRuns) meet(0, idx.size());
        else
            for (const glTriangleRun& run : *item.triangleRuns)
                if (lineMayMeetRun(run, origin, direction)) meet(run.first, run.end);
    }
    if (hitCount) *hitCount = hits;
    if (distance) *distance = best;
    return hits;
}
