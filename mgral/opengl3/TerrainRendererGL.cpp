/*
 * Draws elevation tiles covered with images, in one of two modes that tessellating() picks from
 * the caller's wish and the GL version. createResource fixes the grid size, the effect and the
 * index buffer of the mode, CreateTile builds tiles against them, and Render hands over to
 * renderTess or renderSoft. Both of these set the uniforms once, then loop over tiles and images
 * and issue one draw for each overlapping pair. A mode switch rebuilds the shared resources but
 * not the tiles, so drawable checks each tile against the current grid before use.
 */
#include "mgral/opengl3/TerrainRendererGL.h"

#include <GL/glew.h>

#include <cmath>

#include "mgral/opengl3/TerrainGrid.h"
#include "mgral/opengl3/TerrainTileGL.h"
#include "mgral/opengl3/glShaderManager.h"
#include "mgral/opengl3/glUniformBuffer.h"

// Needs a current context with its GL functions loaded, because it queries the version and creates
// the index buffer. The shader manager and uniforms are borrowed and are not deleted here.
TerrainRendererGL::TerrainRendererGL(glShaderManager* shaders, glUniformBuffer* uniforms,
                                     bool hardware, unsigned int tileWidth, unsigned int tileHeight)
    : m_patchSize(64),
      m_shaders(shaders),
      m_uniforms(uniforms),
      m_hardware(hardware),
      m_capable(false),
      m_globe(false),
      m_tileWidth(tileWidth),
      m_tileHeight(tileHeight),
      m_rows(1),
      m_columns(1),
      m_indexCount(0),
      m_indexBuffer(0),
      m_planes{},
      m_screen{0, 0},
      m_modelviewScale(1),
      m_triangleWidth(10.0f),
      m_draws(0) {
    GLint major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // Tessellation shaders are core from OpenGL 4.0. If the query fails, major stays 0 and the
    // strip mode is used. This must be settled before createResource, which asks tessellating().
    m_capable = major > 3;
    createResource();
}

TerrainRendererGL::~TerrainRendererGL() {
    // Removed tiles leave null slots, and deleting null does nothing.
    for (TerrainTileGL* t : m_tiles) delete t;
    m_tiles.clear();
    releaseResource();
}

// Overwrites m_effect and m_indexBuffer without freeing what they named, so releaseResource has to
// run first when resources already exist.
void TerrainRendererGL::createResource() {
    std::vector<unsigned short> indices;
    if (tessellating()) {
        // Patches are 64 source points wide: a 256 point side gives 256 / 64 + 1 = 5 grid lines,
        // hence 4 patches.
        m_rows = m_tileHeight / m_patchSize + 1;
        m_columns = m_tileWidth / m_patchSize + 1;
        m_effect = "TerrainTess";
        // The numbers before the names are the attribute slots that TerrainTileGL::uploadVertices
        // fills (0, 3, 4, 5); change them together.
        if (m_shaders)
            m_shaders->DefineTessellationEffect(m_effect.c_str(), nullptr, 4, 0, "vVertex", 3,
                                                "vTexCoord", 4, "vBoundsMin", 5, "vBoundsMax");
        m_triangleWidth = 10.0f;
        indices = terrain_grid::patchIndices(m_rows, m_columns);
    } else {
        // The strip grid has 32 x 32 cells whatever the tile size, so indices.size() is 32 * (2 *
        // 33 + 2) = 2176.
        m_rows = m_columns = 33;
        m_effect = "Terrain";
        if (m_shaders)
            m_shaders->DefineEffect(m_effect.c_str(), nullptr, 2, 0, "vVertex", 3, "vTexCoord");
        indices = terrain_grid::stripIndices(m_rows, m_columns);
    }
    m_indexCount = static_cast<unsigned int>(indices.size());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    m_indexBuffer = buffer;
    if (!buffer) return;
    // Unbound vertex array first: the element binding belongs to the one bound.
    GLint vao = 0;
    // The caller's vertex array is remembered here and bound again once the buffer is filled.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(static_cast<GLuint>(vao));
}

// m_effect still names the old mode's effect at this point, so this has to run before
// createResource assigns the new name.
void TerrainRendererGL::releaseResource() {
    if (m_shaders && !m_effect.empty()) m_shaders->UndefineEffect(m_effect.c_str());
    if (m_indexBuffer) {
        const GLuint b = m_indexBuffer;
        glDeleteBuffers(1, &b);
    }
    m_indexBuffer = 0;
}

// Without OpenGL 4 only the wish changes: tessellating() stays false, so the resources still fit.
// Tiles made before a real switch have to be created again to be drawn in the new mode.
bool TerrainRendererGL::SwitchHardwareTessellation() {
    m_hardware = !m_hardware;
    if (m_capable) {
        releaseResource();
        createResource();
    }
    return m_hardware;
}

// Takes the first empty slot, so ids are reused: after removing tile 2 of 3, the next tile is 2
// again. Callers must drop an id once they remove it. A tile whose vertex array could not be made
// still gets an id, and drawable passes over it.
unsigned int TerrainRendererGL::CreateTile(const std::vector<tag_mpoint>& points,
                                           unsigned int width, unsigned int height) {
    size_t slot = 0;
    while (slot < m_tiles.size() && m_tiles[slot]) ++slot;
    // The tessellated grid is derived from the tile size in createResource, so a tile of another
    // size would not match it.
    if (width != m_tileWidth || height != m_tileHeight) return 0;
    // The cast widens the product, which could otherwise wrap in 32 bits and let a short vector
    // through.
    if (points.size() < static_cast<size_t>(width) * height) return 0;
    TerrainTileGL* tile = new TerrainTileGL;
    tile->SetSharedResource(tessellating(), m_indexBuffer, points, width, height, m_rows,
                            m_columns);
    if (slot < m_tiles.size()) m_tiles[slot] = tile;
    else m_tiles.push_back(tile);
    return static_cast<unsigned int>(slot + 1);
}

// The slot is emptied rather than erased, because erasing would shift the later tiles and change
// their ids.
void TerrainRendererGL::RemoveTile(unsigned int id) {
    if (id == 0 || id > m_tiles.size()) return;
    delete m_tiles[id - 1];
    m_tiles[id - 1] = nullptr;
}

const TerrainTileGL* TerrainRendererGL::tile(unsigned int id) const {
    return id == 0 || id > m_tiles.size() ? nullptr : m_tiles[id - 1];
}

// A tile made in the other mode (before a switch) does not fit the index buffer.
bool TerrainRendererGL::drawable(unsigned int id, const TerrainTileGL** out) const {
    // Sets out only when it returns true, so callers must test the result before using the
    // pointer.
    const TerrainTileGL* t = tile(id);
    if (!t || !t->vertexArray() || t->rows() != m_rows || t->columns() != m_columns) return false;
    // The tessellation effect is given the height texture on unit 1, so a tile that failed to get
    // one is skipped.
    if (tessellating() && !t->heightTexture()) return false;
    *out = t;
    return true;
}

// terrainSectors pairs with ids and imageSectors with textures by position; where lengths differ,
// the surplus entries are ignored.
void TerrainRendererGL::Render(const std::vector<mGeoSector>& terrainSectors,
                               const std::vector<unsigned int>& ids,
                               const std::vector<mGeoSector>& imageSectors,
                               const std::vector<unsigned int>& textures, float modelviewScale) {
    GLint winding = GL_CCW;
    // The caller's winding is saved because both index sequences are drawn as counter-clockwise,
    // and it is put back at the end.
    glGetIntegerv(GL_FRONT_FACE, &winding);
    glFrontFace(GL_CCW);
    if (tessellating()) renderTess(terrainSectors, ids, imageSectors, textures, modelviewScale);
    else renderSoft(terrainSectors, ids, imageSectors, textures);
    glFrontFace(static_cast<GLenum>(winding));
}

// In the box the tiles stay within its walls, as the map and the layers do; true when the
// effect now clips.
bool TerrainRendererGL::clip_to_walls(const char* effect) {
    // The walls are four planes of four floats each, 16 in a row. On true the clip distances stay
    // enabled, and the caller must turn them off after drawing.
    const float* walls = m_shaders->clipPlanes();
    if (!walls) return false;
    mRender::mVector4<float> planes[4];
    for (int p = 0; p < 4; ++p)
        planes[p] = {walls[4 * p], walls[4 * p + 1], walls[4 * p + 2], walls[4 * p + 3]};
    m_shaders->SetEffectData(effect, "uClipPlanes", 4, planes);
    glShaderManager::SetClipDistances(true);
    return true;
}

void TerrainRendererGL::maskMatrix(const mGeoSector& terrain, const mGeoSector& image) {
    m_shaders->SetEffectData(m_effect.c_str(), "uTexMaskMatrix",
                             terrain_grid::textureMaskMatrix(terrain, image));
}

// Called through Render, which sets the winding. The frustum planes, screen size and scale are
// refreshed on every call, so they follow the current matrices and viewport.
void TerrainRendererGL::renderTess(const std::vector<mGeoSector>& terrainSectors,
                                   const std::vector<unsigned int>& ids,
                                   const std::vector<mGeoSector>& imageSectors,
                                   const std::vector<unsigned int>& textures,
                                   float modelviewScale) {
    if (!m_capable || !m_shaders || !m_uniforms) return;
    const mRender::mMatrix4x4<float>& m = m_uniforms->mvpMatrix;
    // Each plane is the matrix's last row plus or minus one of the first three, in the order left,
    // right, bottom, top, near, far. For p = 3, row is 1 and sign is -1, which gives w - y >= 0,
    // the top plane. Points inside give positive values.
    for (int p = 0; p < 6; ++p) {
        const int row = p / 2;
        const float sign = p % 2 ? -1.0f : 1.0f;
        float v[4];
        for (int k = 0; k < 4; ++k) v[k] = m(3, k) + sign * m(row, k);
        // Dividing by the normal's length makes the plane equation yield a true distance in the
        // space the matrix starts from. A zero normal is left unscaled to avoid dividing by zero.
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const float s = len > 0 ? 1.0f / len : 1.0f;
        m_planes[p] = {v[0] * s, v[1] * s, v[2] * s, v[3] * s};
    }
    m_modelviewScale = modelviewScale;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Entries 2 and 3 of the viewport are its width and height; 0 and 1 are its origin.
    m_screen[0] = static_cast<float>(viewport[2]);
    m_screen[1] = static_cast<float>(viewport[3]);
    const char* e = m_effect.c_str();
    if (!m_shaders->UseEffect(e)) return;
    m_shaders->SetEffectData(e, "uModelview", m_uniforms->mvMatrix);
    m_shaders->SetEffectData(e, "uProjection", m_uniforms->projectionMatrix);
    m_shaders->SetEffectData(e, "uMVPMatrix", m_uniforms->mvpMatrix);
    m_shaders->SetEffectData(e, "uFrustumPlanesLocal", 6, m_planes);
    m_shaders->SetEffectData(e, "uModelviewScale", m_modelviewScale);
    m_shaders->SetEffectData(e, "uScreenSize", mRender::mVector2<float>{m_screen[0], m_screen[1]});
    m_shaders->SetEffectData(e, "uTessellatedTriangleWidth", m_triangleWidth);
    // These are texture units, not texture names: the image goes to unit 0 and the heights to unit
    // 1, as bound in the loop below.
    m_shaders->SetEffectData(e, "uSurfaceMap", 0);
    m_shaders->SetEffectData(e, "uHeightMap", 1);
    m_shaders->SetEffectData(e, "uRadialUp", m_globe ? 1.0f : 0.0f);
    const bool walls = clip_to_walls(e);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Must equal the number of indices that patchIndices writes per patch.
    glPatchParameteri(GL_PATCH_VERTICES, 4);
    for (size_t i = 0; i < terrainSectors.size() && i < ids.size(); ++i) {
        const TerrainTileGL* t = nullptr;
        if (!drawable(ids[i], &t)) continue;
        // The heights belong to the tile, so they are bound once here, while unit 0 changes with
        // every image.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, t->heightTexture());
        glBindVertexArray(t->vertexArray());
        for (size_t j = 0; j < imageSectors.size() && j < textures.size(); ++j) {
            // This test comes before maskMatrix, which divides by the image's width and height.
            if (!terrain_grid::hasArea(imageSectors[j])) continue;
            if (!terrainSectors[i].Overlaps(imageSectors[j])) continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures[j]);
            maskMatrix(terrainSectors[i], imageSectors[j]);
            // The null pointer is an offset of 0 into the index buffer that the tile's vertex
            // array remembers.
            glDrawElements(GL_PATCHES, static_cast<GLsizei>(m_indexCount), GL_UNSIGNED_SHORT,
                           nullptr);
            ++m_draws;
        }
        glBindVertexArray(0);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (walls) glShaderManager::SetClipDistances(false);
    m_shaders->UnuseEffect(e);
    // Unit 1 is cleared first so that unit 0 is the active one on return.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Follows the same steps as renderTess, but the vertices already hold their final grid positions,
// so no height texture, frustum planes or screen size are needed.
void TerrainRendererGL::renderSoft(const std::vector<mGeoSector>& terrainSectors,
                                   const std::vector<unsigned int>& ids,
                                   const std::vector<mGeoSector>& imageSectors,
                                   const std::vector<unsigned int>& textures) {
    if (!m_shaders || !m_uniforms) return;
    const char* e = m_effect.c_str();
    if (!m_shaders->UseEffect(e)) return;
    m_shaders->SetEffectData(e, "uMVPMatrix", m_uniforms->mvpMatrix);
    m_shaders->SetEffectData(e, "uTextureMap", 0);
    m_shaders->SetEffectData(e, "uRadialUp", m_globe ? 1.0f : 0.0f);
    const bool walls = clip_to_walls(e);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (size_t i = 0; i < terrainSectors.size() && i < ids.size(); ++i) {
        const TerrainTileGL* t = nullptr;
        // The strip indices count 33 vertices to a row, so a tile with another grid would join the
        // wrong points.
        if (!drawable(ids[i], &t)) continue;
        glBindVertexArray(t->vertexArray());
        for (size_t j = 0; j < imageSectors.size() && j < textures.size(); ++j) {
            if (!terrain_grid::hasArea(imageSectors[j])) continue;
            if (!terrainSectors[i].Overlaps(imageSectors[j])) continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures[j]);
            maskMatrix(terrainSectors[i], imageSectors[j]);
            // One call draws the whole tile, since the repeated indices between columns make
            // triangles without area.
            glDrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(m_indexCount), GL_UNSIGNED_SHORT,
                           nullptr);
            ++m_draws;
        }
        glBindVertexArray(0);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (walls) glShaderManager::SetClipDistances(false);
    m_shaders->UnuseEffect(e);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}
