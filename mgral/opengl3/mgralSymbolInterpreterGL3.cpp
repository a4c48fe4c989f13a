/*
 * Records the interpreter's lines as one new batch list and returns its id, or 0 without a builder
 * or a free id. Items have to be added between glNewList and glEndList.
 */
#include "mgral/opengl3/mgralSymbolInterpreterGL3.h"

#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glPrimitiveBatch.h"

unsigned int mgralSymbolInterpreterGL3::getBatchList() {
    if (!m_builder) return 0;
    const unsigned int id = m_builder->glGenLists(1);
    if (id == 0) return 0;
    m_builder->glNewList(id, 0);
    for (tag_mline& l : m_lines) {
        m_builder->glNewListItem(l.closed ? 2 : 3, l.points.data(),
                                 static_cast<int>(l.points.size()), nullptr, 0);
        // The same points are also registered under the list's id, with the same 2 or 3 for closed
        // and open lines.
        glPrimitiveBatch::rememberList(id, l.closed ? 2 : 3, l.points.data(),
                                       static_cast<int>(l.points.size()));
    }
    m_builder->glEndList();
    return id;
}
