#ifndef MGRAL_OPENGL3_FTOGLFONT_H
#define MGRAL_OPENGL3_FTOGLFONT_H

#include "mgral/opengl3/mgralFont.h"

class glBatchListBuilder;

// A font whose glyphs record themselves into batch lists of the backend's builder.
class FTOGLFont : public mgralFont {
  public:
    FTOGLFont(const char* fontFilePath, glBatchListBuilder* builder);  // builder not owned

    glBatchListBuilder* Builder() const { return m_builder; }

  protected:
    glBatchListBuilder* m_builder;
};

#endif
