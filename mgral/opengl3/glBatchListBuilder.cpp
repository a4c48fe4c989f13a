/*
 * Keeps recorded lists in a static table shared by every builder, where id k sits in slot k-1 and
 * a null slot is a free id. glNewList picks the current list, each glNewListItem overload builds
 * an item on the stack, and append copies it into that list until glEndList closes it. Symbol
 * geometry waits in two member vectors and is flushed ahead of the next item and before the
 * current list changes through glNewList or glEndList. With no current list, items are still built
 * but recorded nowhere.
 */
#include "mgral/opengl3/glBatchListBuilder.h"

#include "mgral/opengl3/glBatchList.h"
#include "mgral/opengl3/glBatchListItem.h"
#include "mgral/opengl3/glUniformBuffer.h"

std::vector<glBatchList*> glBatchListBuilder::allLists;
// One-based search start for glGenLists, with 0 meaning append without searching. The slot it
// names may be occupied again, which only costs a longer search.
int glBatchListBuilder::unusedListId = 0;
glBatchList* glBatchListBuilder::pImmediateList = nullptr;

glBatchListBuilder::glBatchListBuilder(glShaderManager* shaders, glUniformBuffer* uniforms)
    : m_uniforms(uniforms), m_shaders(shaders), m_current(nullptr), m_scratch(nullptr) {
    unusedListId = 0;
    if (!pImmediateList) pImmediateList = new glBatchList(shaders, uniforms);
}

// Slots of freed ids are null, and deleting null does nothing. Clearing the table and the
// immediate pointer lets a later builder start again from id 1 with a new immediate list.
glBatchListBuilder::~glBatchListBuilder() {
    for (glBatchList* l : allLists) delete l;
    allLists.clear();
    delete pImmediateList;
    pImmediateList = nullptr;
}

void glBatchListBuilder::recomputeHint() {
    unusedListId = 0;
    for (size_t i = 0; i < allLists.size(); ++i)
        if (!allLists[i]) {
            unusedListId = static_cast<int>(i) + 1;
            return;
        }
}

// Returns the first id of a run of consecutive ids. With ids 2, 4 and 5 free and range 2, the
// search starts at slot 1, meets id 3 occupied in slot 2, moves to slot 3 and returns 4.
unsigned int glBatchListBuilder::glGenLists(int range) {
    if (range < 1) return 0;
    const size_t size = allLists.size();
    const int hint = unusedListId;
    size_t candidate = hint ? static_cast<size_t>(hint - 1) : size;
    // Search the table from the hint for a run of empty slots.
    while (hint && candidate + range <= size) {
        // The table size doubles as the mark for a run with no occupied slot.
        size_t occupied = size;
        for (size_t k = candidate; k < candidate + range; ++k)
            if (allLists[k]) {
                occupied = k;
                break;
            }
        if (occupied == size) break;
        // Any run starting at or before the occupied slot would contain it, so the search can jump
        // past it.
        candidate = occupied + 1;
    }
    if (hint && candidate + range <= size) {
        for (size_t k = candidate; k < candidate + range; ++k)
            allLists[k] = new glBatchList(m_shaders, m_uniforms, static_cast<unsigned>(k + 1));
        // A run found further on leaves the slot at the hint empty, so the hint still holds.
        if (candidate == static_cast<size_t>(hint - 1)) recomputeHint();
        return static_cast<unsigned>(candidate + 1);
    }
    // The run reaches past the end: start after the last occupied slot.
    for (size_t k = candidate; k < size; ++k)
        if (allLists[k]) candidate = k + 1;
    // Trailing empty slots are filled first, then the table grows by one slot per id, which keeps
    // the id equal to the index plus one. With three slots and only the third free, a range of 2
    // gives ids 3 and 4.
    for (size_t k = candidate; k < candidate + range; ++k) {
        glBatchList* l = new glBatchList(m_shaders, m_uniforms, static_cast<unsigned>(k + 1));
        if (k < allLists.size()) allLists[k] = l;
        else allLists.push_back(l);
    }
    return static_cast<unsigned>(candidate + 1);
}

void glBatchListBuilder::glNewList(unsigned int id, unsigned int immediate) {
    // Pending symbols belong to the list that was current until now, so they must go out before
    // m_current changes.
    flushSymbols();
    if (immediate) {
        pImmediateList->clear();
        m_current = pImmediateList;
        return;
    }
    // Only the immediate list is cleared on opening; reopening a recorded id appends to the items
    // it already has.
    m_current = list(id);
    if (m_current == pImmediateList) m_current = nullptr;  // id 0 without the flag
}

void glBatchListBuilder::glEndList() {
    // Must come before the reset, because flushing without a current list discards the symbols.
    flushSymbols();
    m_current = nullptr;
}

void glBatchListBuilder::addSymbolGeometry(const std::vector<tag_mpoint>& lines,
                                           const std::vector<tag_mpoint>& triangles) {
    if (!m_current) return;
    m_symbolLines.insert(m_symbolLines.end(), lines.begin(), lines.end());
    m_symbolTriangles.insert(m_symbolTriangles.end(), triangles.begin(), triangles.end());
}

void glBatchListBuilder::flushSymbols() {
    std::vector<tag_mpoint> lines, triangles;
    // Swapping into locals empties the members first: glNewListItem calls append, which calls this
    // method again, and that inner call must find nothing left to flush.
    lines.swap(m_symbolLines);
    triangles.swap(m_symbolTriangles);
    if (!m_current) return;
    // GL_LINES and GL_TRIANGLES.
    if (!lines.empty()) glNewListItem(1, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
    // Both items use the overload that takes the uniform colour, so in a list with perItemColor
    // they get the colour in force at the flush, not when the symbols were added.
    if (!triangles.empty())
        glNewListItem(4, triangles.data(), static_cast<int>(triangles.size()), nullptr, 0);
}

glBatchList* glBatchListBuilder::list(unsigned int id) const {
    if (id == 0) return pImmediateList;
    if (id > allLists.size()) return nullptr;
    return allLists[id - 1];
}

void glBatchListBuilder::glCallList(unsigned int id) {
    glBatchList* l = list(id);
    if (l) l->draw();
}

void glBatchListBuilder::glDeleteLists(unsigned int first, int range) {
    if (first == 0 || allLists.empty() || range < 1) return;
    // Zero-based index of the last list to delete: first 3 and range 2 give 3, the slot of id 4. A
    // range reaching past the table deletes nothing at all.
    const unsigned long last =
        static_cast<unsigned long>(first) + static_cast<unsigned>(range) - 2ul;
    if (last >= allLists.size()) return;
    for (unsigned long k = first - 1; k <= last; ++k) {
        if (allLists[k] == m_current) m_current = nullptr;
        delete allLists[k];
        // The slot stays in the table so that higher ids keep their positions.
        allLists[k] = nullptr;
    }
    if (unusedListId == 0 || unusedListId > static_cast<int>(first))
        unusedListId = static_cast<int>(first);
}

// Appends a copy of the scratch item when it was built; the copy shares its GL objects.
void glBatchListBuilder::append(glBatchListItem* item, bool ok, bool takeColor) {
    // Puts pending symbols ahead of this item in replay order. It also has to precede the
    // m_scratch assignment, since the nested append resets that pointer to null.
    flushSymbols();
    m_scratch = item;
    if (ok && m_current) {
        if (takeColor && m_current->perItemColor)
            item->color = {m_uniforms->color[0], m_uniforms->color[1], m_uniforms->color[2],
                           m_uniforms->color[3]};
        m_current->items.push_back(*item);
        ++m_current->itemCount;
    }
    m_scratch = nullptr;
}

void glBatchListBuilder::glNewListItem(unsigned int mode, tag_mpoint* positions, int count,
                                       unsigned int* indices, int indexCount) {
    glBatchListItem item;
    // The argument is evaluated first, so the GL buffers exist before append runs; if no copy is
    // recorded, they go when the local item does.
    append(&item, item.init(mode, positions, nullptr, nullptr, count, indices, indexCount), true);
}

void glBatchListBuilder::glNewListItem(unsigned int mode, tag_mpoint* positions, int count,
                                       unsigned int* indices, int indexCount,
                                       mRender::mVector4<float> color) {
    glBatchListItem item;
    item.color = color;
    // Passing false keeps the caller's colour from being replaced by the uniform one.
    append(&item, item.init(mode, positions, nullptr, nullptr, count, indices, indexCount), false);
}

void glBatchListBuilder::glNewListItem(unsigned int mode, tag_mpoint* positions,
                                       tag_mpoint* texcoords, int count, unsigned int* indices,
                                       int indexCount) {
    glBatchListItem item;
    append(&item, item.init(mode, positions, nullptr, texcoords, count, indices, indexCount), true);
}

void glBatchListBuilder::glNewListItem(unsigned int mode, tag_mpoint* positions, tag_mpoint* colors,
                                       tag_mpoint* texcoords, int count, unsigned int* indices,
                                       int indexCount) {
    glBatchListItem item;
    append(&item, item.init(mode, positions, colors, texcoords, count, indices, indexCount), false);
}

void glBatchListBuilder::glNewListItem(unsigned int mode, int layout, mVertexData* vertices,
                                       int count, unsigned int* indices, int indexCount) {
    glBatchListItem item;
    append(&item, item.init(mode, layout, vertices, count, indices, indexCount), true);
}

void glBatchListBuilder::glNewListItem(unsigned int mode, float** xy, float** uv, int rows,
                                       int columns) {
    glBatchListItem item;
    append(&item, item.initGrid(mode, xy, uv, rows, columns), false);
}

void glBatchListBuilder::glNewListItem(unsigned int mode, float x0, float y0, float x1, float y1,
                                       float s0, float t0, float s1, float t1) {
    glBatchListItem item;
    append(&item, item.initRect(mode, x0, y0, x1, y1, s0, t0, s1, t1), false);
}
