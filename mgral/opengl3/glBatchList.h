#ifndef MGRAL_OPENGL3_GLBATCHLIST_H
#define MGRAL_OPENGL3_GLBATCHLIST_H

#include <vector>

#include "mgral/opengl3/glBatchGroup.h"
#include "mgral/opengl3/glBatchListItem.h"

class glShaderManager;
struct glUniformBuffer;

// A recorded sequence of primitives, replayed with the current stock shader.
// A recorded list replays its items merged into runs (see glBatchGroup), one
// draw each; with colours per item the flat program gives way to the shaded
// one reading them from the vertices. Items stay for picking and inspection.
class glBatchList {
  public:
    glBatchList(glShaderManager* shaders, glUniformBuffer* uniforms);  // the immediate list (id 0)
    glBatchList(glShaderManager* shaders, glUniformBuffer* uniforms, unsigned int id);
    ~glBatchList();

    void draw();
    void useShaderProgram();
    // Ray (origin, direction: 3 floats each) against the indexed triangles;
    // returns the hit count, writes the nearest hit (4 floats) and its distance.
    int intersect(const float* origin, const float* direction, int* hits, float* hit,
                  float* distance) const;
    void clear();  // drops every item

    glShaderManager* shaderManager;
    glUniformBuffer* uniformBuffer;
    unsigned int id;
    int itemCount;
    std::vector<glBatchListItem> items;
    bool perItemColor;  // items replay with their own colour

  private:
    void setDash(bool line, int* current);
    void drawItems();
    bool drawMerged();  // false when the list must replay item by item
    bool opaque(int shader) const;
    void mergeItems();

    // Merged runs of the items, rebuilt when items were added since.
    std::vector<glBatchGroup> m_groups;
    size_t m_mergedItems;
    bool m_mergedWithColors;
};

#endif
