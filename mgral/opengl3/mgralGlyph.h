#ifndef MGRAL_OPENGL3_MGRALGLYPH_H
#define MGRAL_OPENGL3_MGRALGLYPH_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include "mgral/mRenderTypes.h"

// One glyph of a font at one size: its pen move and the control box of its
// outline (pixels, y upwards). Subclasses draw it.
class mgralGlyph {
  public:
    explicit mgralGlyph(FT_GlyphSlot slot);  // slot as loaded, before rendering; may be null
    virtual ~mgralGlyph();

    // Draws the glyph after moving the pen by `pen`; returns its advance.
    virtual const mRender::mVector3<float>& Render(const mRender::mVector3<float>& pen) = 0;

    mRender::mVector3<float> advance;  // pixels
    mRender::mVector3<float> lower;    // (xMin, yMin, 0) pixels
    mRender::mVector3<float> upper;    // (xMax, yMax, 0) pixels
    int error;                         // FreeType result of the subclass's preparation

  private:
    mgralGlyph(const mgralGlyph&) = delete;
    mgralGlyph& operator=(const mgralGlyph&) = delete;
};

#endif
