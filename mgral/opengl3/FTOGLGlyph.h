#ifndef MGRAL_OPENGL3_FTOGLGLYPH_H
#define MGRAL_OPENGL3_FTOGLGLYPH_H

#include "mgral/opengl3/mgralGlyph.h"

class glBatchListBuilder;

// A glyph that owns one batch list of the builder.
class FTOGLGlyph : public mgralGlyph {
  public:
    FTOGLGlyph(FT_GlyphSlot slot, glBatchListBuilder* builder);  // builder not owned
    ~FTOGLGlyph() override;                                      // deletes the list

    unsigned int ListId() const { return m_list; }

  protected:
    glBatchListBuilder* m_builder;
    unsigned int m_list;  // 0: none
};

#endif
