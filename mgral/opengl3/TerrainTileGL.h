#ifndef MGRAL_OPENGL3_TERRAINTILEGL_H
#define MGRAL_OPENGL3_TERRAINTILEGL_H

#include <memory>
#include <vector>

#include "mgral/mRenderTypes.h"
#include "util/tag_mpoint.h"

// A GL object name shared by copies of a tile; the last copy deletes it.
class glSharedName {
  public:
    enum Kind { VertexArray, Buffer, Texture };
    glSharedName(Kind kind, unsigned int name);
    ~glSharedName();
    glSharedName(const glSharedName&) = delete;
    glSharedName& operator=(const glSharedName&) = delete;
    unsigned int name() const { return m_name; }

  private:
    Kind m_kind;
    unsigned int m_name;
};

// The GPU side of one elevation tile: its resampled grid in a vertex array
// and, for tessellation, every source point in a float texture with the
// patch bounds in the vertices. The index buffer is the renderer's.
class TerrainTileGL {
  public:
    TerrainTileGL();
    // Needs the context current: uploads the grid of rows x columns taken
    // from width x height source points (at least width * height of them).
    void SetSharedResource(bool hardware, unsigned int indexBuffer,
                           const std::vector<tag_mpoint>& points, unsigned int width,
                           unsigned int height, unsigned int rows, unsigned int columns);
    void createGridBuffer(const std::vector<tag_mpoint>& points, unsigned int width,
                          unsigned int height);
    void calculateElevationBounds(const std::vector<tag_mpoint>& points, unsigned int width,
                                  unsigned int height);
    void createQuadPatchBuffer(const std::vector<tag_mpoint>& points, unsigned int width,
                               unsigned int height);
    void releaseResource();  // this copy's share of the GL objects

    unsigned int rows() const { return m_rows; }
    unsigned int columns() const { return m_columns; }
    unsigned int pointCount() const { return m_pointCount; }
    unsigned int indexBuffer() const { return m_indexBuffer; }
    unsigned int vertexArray() const { return m_vertexArray ? m_vertexArray->name() : 0; }
    unsigned int vertexBuffer() const { return m_vertexBuffer ? m_vertexBuffer->name() : 0; }
    unsigned int heightTexture() const { return m_heightTexture ? m_heightTexture->name() : 0; }
    const std::vector<mRender::mVector3<float>>& boundsMin() const { return m_boundsMin; }
    const std::vector<mRender::mVector3<float>>& boundsMax() const { return m_boundsMax; }

  private:
    // Vertex array and buffer of the records; attributes as many as given.
    void uploadVertices(const std::vector<float>& records, int floatsPerVertex, bool bounds);

    unsigned int m_rows, m_columns, m_pointCount, m_indexBuffer;
    std::shared_ptr<glSharedName> m_vertexArray, m_vertexBuffer, m_heightTexture;
    std::vector<mRender::mVector3<float>> m_boundsMin, m_boundsMax;
};

#endif
