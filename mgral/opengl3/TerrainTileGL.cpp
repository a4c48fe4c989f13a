/*
 * Uploads one elevation tile and keeps its GL objects alive. SetSharedResource drops the old
 * objects, then builds either a plain vertex grid or, for tessellation, patch bounds, a wider
 * vertex record and a texture of all source points. Both ways end in uploadVertices, which ties
 * vertices, attribute slots and the renderer's index buffer into one vertex array, so drawing
 * needs only that binding. Copies of a tile share the GL objects through shared pointers but have
 * their own sizes and bounds.
 */
#include "mgral/opengl3/TerrainTileGL.h"

#include <GL/glew.h>

#include "mgral/opengl3/TerrainGrid.h"

glSharedName::glSharedName(Kind kind, unsigned int name) : m_kind(kind), m_name(name) {}

// Runs when the last shared pointer goes, so a context that holds the object must be current then.
// Name 0 means there is nothing to delete.
glSharedName::~glSharedName() {
    if (!m_name) return;
    const GLuint n = m_name;
    if (m_kind == VertexArray) glDeleteVertexArrays(1, &n);
    else if (m_kind == Buffer) glDeleteBuffers(1, &n);
    else glDeleteTextures(1, &n);
}

TerrainTileGL::TerrainTileGL() : m_rows(1), m_columns(1), m_pointCount(1), m_indexBuffer(0) {}

// The sizes are stored before the checks, so a tile can report rows and columns and still have no
// vertex array; callers have to test vertexArray().
void TerrainTileGL::SetSharedResource(bool hardware, unsigned int indexBuffer,
                                      const std::vector<tag_mpoint>& points, unsigned int width,
                                      unsigned int height, unsigned int rows,
                                      unsigned int columns) {
    m_indexBuffer = indexBuffer;
    m_rows = rows;
    m_columns = columns;
    m_pointCount = rows * columns;
    releaseResource();
    if (points.size() < static_cast<size_t>(width) * height || rows < 2 || columns < 2) return;
    if (!hardware) {
        createGridBuffer(points, width, height);
        return;
    }
    // The bounds come first because createQuadPatchBuffer copies them into the vertices.
    calculateElevationBounds(points, width, height);
    createQuadPatchBuffer(points, width, height);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The vertices stay, but heightTexture() returns 0 and the renderer skips the tile while
    // tessellating.
    if (!texture) return;
    m_heightTexture = std::make_shared<glSharedName>(glSharedName::Texture, texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Clamping keeps samples at 0 and 1 from blending with the opposite edge of the tile.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps, which would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed without padding. Under an alignment of 8, a row of 3 points (36 bytes) would
    // be read as 40 and the next rows would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The points are passed as they are, so tag_mpoint must be exactly three floats in the order
    // x, y, z. The float format keeps coordinates beyond 0..1.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB32F, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGB, GL_FLOAT, points.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TerrainTileGL::createGridBuffer(const std::vector<tag_mpoint>& points, unsigned int width,
                                     unsigned int height) {
    // Five floats a vertex: position, then texture coordinate.
    std::vector<float> records(static_cast<size_t>(m_pointCount) * 5);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_columns; ++c) {
            float* v = &records[(static_cast<size_t>(r) * m_columns + c) * 5];
            terrain_grid::gridPoint(points, width, height, m_rows, m_columns, r, c, v, v + 3);
        }
    uploadVertices(records, 5, false);
}

void TerrainTileGL::calculateElevationBounds(const std::vector<tag_mpoint>& points,
                                             unsigned int width, unsigned int height) {
    terrain_grid::patchBounds(points, width, height, m_rows, m_columns, &m_boundsMin, &m_boundsMax);
}

void TerrainTileGL::createQuadPatchBuffer(const std::vector<tag_mpoint>& points, unsigned int width,
                                          unsigned int height) {
    // Eleven floats a vertex: position at 0, texture coordinate at 3, lower bound at 5, upper
    // bound at 8. Vertices of the last row and column keep zero bounds.
    std::vector<float> records(static_cast<size_t>(m_pointCount) * 11, 0.0f);
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_columns; ++c) {
            float* v = &records[(static_cast<size_t>(r) * m_columns + c) * 11];
            terrain_grid::gridPoint(points, width, height, m_rows, m_columns, r, c, v, v + 3);
            if (r + 1 == m_rows || c + 1 == m_columns) continue;  // no patch starts here
            // Bounds are numbered by patch and vertices by point: in a 5 x 5 grid, r = 1 and c = 2
            // is vertex 7 but patch 6.
            const size_t e = static_cast<size_t>(r) * (m_columns - 1) + c;
            const mRender::mVector3<float>& lo = m_boundsMin[e];
            const mRender::mVector3<float>& hi = m_boundsMax[e];
            const float b[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
            for (int k = 0; k < 6; ++k) v[5 + k] = b[k];
        }
    uploadVertices(records, 11, true);
}

void TerrainTileGL::uploadVertices(const std::vector<float>& records, int floatsPerVertex,
                                   bool bounds) {
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    // Each name is handed to its owner before the check, so if only one was created it is still
    // freed.
    if (vao) m_vertexArray = std::make_shared<glSharedName>(glSharedName::VertexArray, vao);
    if (vbo) m_vertexBuffer = std::make_shared<glSharedName>(glSharedName::Buffer, vbo);
    if (!vao || !vbo) return;
    const GLsizei stride = static_cast<GLsizei>(floatsPerVertex * sizeof(float));
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(records.size() * sizeof(float)),
                 records.data(), GL_STATIC_DRAW);
    // With a buffer bound, the pointer argument is a byte offset; this turns a count of floats
    // into one.
    const auto at = [](size_t floats) {
        return reinterpret_cast<const void*>(floats * sizeof(float));
    };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(3));
    if (bounds) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, at(5));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride, at(8));
    }
    // The vertex array records this binding, so it must be made before the array is unbound. The
    // GL_ARRAY_BUFFER binding is not part of that state and can be cleared afterwards.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sizes and bounds stay as they were; only the GL names go back to 0.
void TerrainTileGL::releaseResource() {
    m_vertexArray.reset();
    m_vertexBuffer.reset();
    m_heightTexture.reset();
}
