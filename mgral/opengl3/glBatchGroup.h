#ifndef MGRAL_OPENGL3_GLBATCHGROUP_H
#define MGRAL_OPENGL3_GLBATCHGROUP_H

#include <map>
#include <memory>
#include <vector>

#include "mgral/opengl3/glBatchListItem.h"

// A run of consecutive items of one primitive kind and vertex layout, merged
// into one set of buffers and drawn by one indexed call; strips, fans and
// loops (drawn as strips) are separated by the restart index.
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
    // half a pixel at the scale of the view (built once per zoom step).
    void draw(const float* mvp, float viewportWidth) const;
    bool isLine() const { return mode >= 1 && mode <= 3; }

    unsigned int mode;
    int layout;
    int firstItem, itemCount;
    int indexCount, vertexCount;
    std::shared_ptr<glContextVertexArray> vertexArray;
    glBatchListItem::Handle positionBuffer, normalBuffer, colorBuffer,
        texcoordBuffer, distanceBuffer, indexBuffer;

    // Strips only: the positions and indices that simplified levels come from,
    // the bounding sphere, and the levels made so far by their step k (the
    // tolerance is the sphere's diameter / 2^k).
    struct Level {
        glBatchListItem::Handle indexBuffer;
        int indexCount;
    };
    std::shared_ptr<std::vector<float>> xyz;
    std::shared_ptr<std::vector<unsigned int>> indices;
    float centre[3], radius;
    mutable std::map<int, Level> levels;

  private:
    int detailStep(const float* mvp, float viewportWidth) const;  // -1: every vertex
    const Level* level(int step) const;
};

#endif
