#ifndef MGRAL_OPENGL3_GLBATCHLIST_H
#define MGRAL_OPENGL3_GLBATCHLIST_H

#include <vector>

#include "mgral/opengl3/glBatchListItem.h"

class glShaderManager;
struct glUniformBuffer;

// A recorded sequence of primitives, replayed with the current stock shader.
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
    void setDash(const glBatchListItem& item, int* current);
};

#endif
