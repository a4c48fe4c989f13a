#ifndef MGRAL_OPENGL3_GLBATCHGROUP_H
#define MGRAL_OPENGL3_GLBATCHGROUP_H

#include <map>
#include <memory>
#include <vector>

#include "mgral/opengl3/glBatchListItem.h"
#include "mgral/opengl3/glCullChunks.h"

// A run of consecutive items of one primitive kind and vertex layout, merged
// into one set of buffers and drawn by one indexed call; strips, fans and
// loops (taken as strips) are separated by the restart index, and strips go to
// GL as separate segments.
class glBatchGroup {
  public:
    enum { kRestartIndex = 0xFFFFFFFFu };
    enum Layout { NORMAL = 1, COLOR = 2, TEXCOORD = 4 };

    // Runs of the items in order. With itemColors the colour of each item
    // becomes its vertices' colour (the items' own colour buffers are then
    // not read). Empty when an item has no processor copy (nothing merges).
    static std::vector<glBatchGroup> merge(const std::vector<glBatchListItem>& items,
                                           bool itemColors);

    // mvp row by row; viewportWidth in pixels. Strips are drawn simplified to
    // kStillPixels at the scale of the view (built once per zoom step); quick
    // frames (a moving view) to kQuickPixels at the scale where each chunk lies.
    // Chunks the view cannot show are left out (see glCullView for clipPlanes
    // and occluder).
    void draw(const float* mvp, float viewportWidth, bool quick = false,
              const float* clipPlanes = nullptr, float occluder = 0) const;
    static const float kStillPixels, kQuickPixels;
    bool isLine() const { return mode >= 1 && mode <= 3; }
    static bool culling;  // a benchmark seam: false draws every chunk

    unsigned int mode;
    int layout;
    int firstItem, itemCount;
    int indexCount, vertexCount;
    std::shared_ptr<glContextVertexArray> vertexArray;
    glBatchListItem::Handle positionBuffer, normalBuffer, colorBuffer, texcoordBuffer,
        distanceBuffer, indexBuffer;

    // Strips and chunked runs: the positions and indices that simplified levels
    // and culled draws come from, the bounding sphere, and the levels made so far
    // by their step k (the tolerance is the sphere's diameter / 2^k). A level
    // keeps each chunk's range of its own indices.
    struct Level {
        glBatchListItem::Handle indexBuffer;
        int indexCount;
        std::vector<unsigned int> indices;  // chunked runs only
        std::vector<int> chunkFirst, chunkCount;
    };
    std::shared_ptr<std::vector<float>> xyz;
    std::shared_ptr<std::vector<unsigned int>> indices;
    std::shared_ptr<std::vector<glCullChunk>> chunks;  // null: drawn whole
    bool simplified;                                   // strips long enough to be simplified
    float centre[3], radius;
    mutable std::map<int, Level> levels;

    // The indices of the last culled draw: each chunk's level step (-1 every vertex, kHidden
    // out of sight).
    enum { kHidden = -2 };
    struct Culled {
        glBatchListItem::Handle indexBuffer;
        int indexCount = 0;
        std::vector<int> pick;
    };
    mutable std::shared_ptr<Culled> culled;

  private:
    // The level step for a sphere about `at` (model units); -1: every vertex.
    int detailStep(const float* mvp, float viewportWidth, float tolerance, const float* at,
                   float reach) const;
    const Level* level(int step) const;
    // Each chunk's level step, -1 or kHidden.
    std::vector<int> pickChunks(const float* mvp, float viewportWidth, bool quick,
                                const float* clipPlanes, float occluder) const;
    // The index buffer and count of this frame's visible chunks at their detail; false: draw
    // the whole run at the run's detail.
    bool cull(const float* mvp, float viewportWidth, bool quick, const float* clipPlanes,
              float occluder, unsigned int* buffer, int* count) const;
};

#endif
