/*
 * Starts a glyph with no batch list; the destructor deletes any list recorded since, so the
 * builder must outlive the glyph.
 */
#include "mgral/opengl3/FTOGLGlyph.h"

#include "mgral/opengl3/glBatchListBuilder.h"

FTOGLGlyph::FTOGLGlyph(FT_GlyphSlot slot, glBatchListBuilder* builder)
    : mgralGlyph(slot), m_builder(builder), m_list(0) {}

FTOGLGlyph::~FTOGLGlyph() {
    if (m_builder && m_list) m_builder->glDeleteLists(m_list, 1);
    m_list = 0;
}
