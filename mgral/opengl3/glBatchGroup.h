#ifndef MGRAL_OPENGL3_GLBATCHGROUP_H
#define MGRAL_OPENGL3_GLBATCHGROUP_H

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

    void draw() const;
    bool isLine() const { return mode >= 1 && mode <= 3; }

    unsigned int mode;
    int layout;
    int firstItem, itemCount;
    int indexCount;
    glBatchListItem::Handle vertexArray, positionBuffer, normalBuffer, colorBuffer,
        texcoordBuffer, distanceBuffer, indexBuffer;
};

#endif
