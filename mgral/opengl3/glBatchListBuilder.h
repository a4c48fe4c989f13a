#ifndef MGRAL_OPENGL3_GLBATCHLISTBUILDER_H
#define MGRAL_OPENGL3_GLBATCHLISTBUILDER_H

#include <vector>

#include "mgral/mRenderTypes.h"
#include "mgral/mVertexData.h"
#include "util/tag_mpoint.h"

class glBatchList;
class glShaderManager;
struct glUniformBuffer;

// Hands out batch-list ids (from 1, freed ids reused lowest first), records
// primitives into the current list and replays lists by id. Id 0 is the
// immediate list, refilled by every drawing call made outside a recording.
class glBatchListBuilder {
  public:
    glBatchListBuilder(glShaderManager* shaders, glUniformBuffer* uniforms);
    ~glBatchListBuilder();  // deletes every list

    unsigned int glGenLists(int range);  // first id, 0 when range < 1
    void glNewList(unsigned int id, unsigned int immediate);
    void glEndList();
    void glCallList(unsigned int id);
    void glDeleteLists(unsigned int first, int range);

    void glNewListItem(unsigned int mode, tag_mpoint* positions, int count, unsigned int* indices,
                       int indexCount);
    void glNewListItem(unsigned int mode, tag_mpoint* positions, int count, unsigned int* indices,
                       int indexCount, mRender::mVector4<float> color);
    void glNewListItem(unsigned int mode, tag_mpoint* positions, tag_mpoint* texcoords, int count,
                       unsigned int* indices, int indexCount);
    void glNewListItem(unsigned int mode, tag_mpoint* positions, tag_mpoint* colors,
                       tag_mpoint* texcoords, int count, unsigned int* indices, int indexCount);
    void glNewListItem(unsigned int mode, int layout, mVertexData* vertices, int count,
                       unsigned int* indices, int indexCount);
    void glNewListItem(unsigned int mode, float** xy, float** uv, int rows, int columns);
    void glNewListItem(unsigned int mode, float x0, float y0, float x1, float y1, float s0,
                       float t0, float s1, float t1);

    // Lines (as pairs) and triangles of symbols placed while a list records, in model
    // units: gathered into one item of each kind, appended before the next item and
    // when the list ends, so that a list of many symbols replays in two draws.
    void addSymbolGeometry(const std::vector<tag_mpoint>& lines,
                           const std::vector<tag_mpoint>& triangles);

    glBatchList* list(
        unsigned int id) const;  // null for free or unknown ids; 0 is the immediate list
    glBatchList* currentList() const { return m_current; }
    void setCurrentList(glBatchList* list) { m_current = list; }
    glUniformBuffer* uniforms() const { return m_uniforms; }
    glShaderManager* shaderManager() const { return m_shaders; }

    static std::vector<glBatchList*> allLists;
    static int unusedListId;
    static glBatchList* pImmediateList;

  private:
    glBatchListBuilder(const glBatchListBuilder&) = delete;
    glBatchListBuilder& operator=(const glBatchListBuilder&) = delete;
    void append(class glBatchListItem* item, bool ok, bool takeColor);
    void flushSymbols();
    void recomputeHint();

    glUniformBuffer* m_uniforms;
    glShaderManager* m_shaders;
    glBatchList* m_current;
    class glBatchListItem* m_scratch;
    std::vector<tag_mpoint> m_symbolLines, m_symbolTriangles;
};

#endif
