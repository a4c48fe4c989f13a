#ifndef MGRAL_OPENGL3_GLBATCHLISTITEM_H
#define MGRAL_OPENGL3_GLBATCHLISTITEM_H

#include <memory>
#include <vector>

#include "mgral/mRenderTypes.h"
#include "mgral/opengl3/glContextVertexArray.h"
#include "mgral/opengl3/glTriangleRuns.h"
#include "mgral/mVertexData.h"
#include "util/tag_mpoint.h"

// What an item's buffers hold, kept on the processor so that a list can merge
// its items into shared buffers. Three floats per vertex, one distance.
struct glBatchVertexCopy {
    std::vector<float> xyz, normal, color, texcoord, distance;  // empty: not recorded
};

// One recorded primitive: a vertex array object (one per context that draws
// it) with its buffers. Copies share the GL objects; the last copy to go
// deletes them.
class glBatchListItem {
  public:
    typedef std::shared_ptr<unsigned int> Handle;  // a GL buffer or vertex array name

    glBatchListItem();

    // Point arrays; colours and texture coordinates may be null.
    bool init(unsigned int mode, const tag_mpoint* positions, const tag_mpoint* colors,
              const tag_mpoint* texcoords, int count, const unsigned int* indices, int indexCount);
    // Members of mVertexData selected by the layout flags (position required).
    bool init(unsigned int mode, int layout, const mVertexData* vertices, int count,
              const unsigned int* indices, int indexCount);
    // Textured grid of rows strips by columns points (see the texture drawing).
    bool initGrid(unsigned int mode, float** xy, float** uv, int rows, int columns);
    // Textured rectangle: 4 vertices, indices 0 1 2 2 1 3.
    bool initRect(unsigned int mode, float x0, float y0, float x1, float y1, float s0, float t0,
                  float s1, float t1);

    void draw() const;
    bool isLine() const { return mode >= 1 && mode <= 3; }

    static unsigned long drawCalls;      // draw calls of every item and merged run so far
    static unsigned long drawnVertices;  // vertices (or indices) those calls sent
    // Called before every such draw when set (benchmarks take a frame's
    // geometry with it): GL mode, position buffer name and its vertex count,
    // index buffer name (0: not indexed) and the count drawn.
    typedef void (*DrawObserver)(unsigned int mode, unsigned int positions, int vertices,
                                 unsigned int indices, int count);
    static DrawObserver observer;

    unsigned int mode;
    mRender::mVector4<float> color;
    int vertexCount;
    int indexCount;
    std::shared_ptr<std::vector<float>> positionCopy;      // x y z per vertex; indexed items only
    std::shared_ptr<std::vector<unsigned int>> indexCopy;  // indexed items only
    std::shared_ptr<std::vector<glTriangleRun>> triangleRuns;  // indexed triangles only
    std::shared_ptr<glBatchVertexCopy> vertices;               // null when it could not be had
    Handle positionBuffer, normalBuffer, colorBuffer, texcoordBuffer, indexBuffer, distanceBuffer;
    std::shared_ptr<glContextVertexArray> vertexArray;

  private:
    bool begin(unsigned int mode, int count);
    bool addBuffer(Handle* handle, const void* data, long bytes, int location, int stride,
                   long offset);
    bool addIndices(const unsigned int* indices, int indexCount, const float* xyz, int count,
                    int stride);
    void addLineDistances(const float* xyz, int count, int stride);
    void keepVertices(const float* base, int count, int stride, int normalAt, int colorAt,
                      int texcoordAt);
};

#endif
