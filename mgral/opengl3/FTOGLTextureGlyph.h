#ifndef MGRAL_OPENGL3_FTOGLTEXTUREGLYPH_H
#define MGRAL_OPENGL3_FTOGLTEXTUREGLYPH_H

#include "mgral/opengl3/FTOGLGlyph.h"

// A glyph rendered into a place of an 8-bit atlas texture and recorded as
// one textured rectangle (pixels, y upwards, pen on the baseline).
class FTOGLTextureGlyph : public FTOGLGlyph {
  public:
    // The bitmap goes to (xOffset, yOffset) of the atlas; a bitmap that does
    // not fit there is not uploaded and the glyph only advances the pen.
    FTOGLTextureGlyph(FT_GlyphSlot slot, glBatchListBuilder* builder, unsigned int textureName,
                      int xOffset, int yOffset, int textureWidth, int textureHeight);

    // Moves the uniform block's model-view-projection by pen, replays the list.
    const mRender::mVector3<float>& Render(const mRender::mVector3<float>& pen) override;

    int bitmapWidth, bitmapHeight;    // pixels
    mRender::mVector3<float> corner;  // top-left of the bitmap from the pen, y up
    mRender::mVector3<float> texTopLeft, texBottomRight;
    unsigned int textureName;

    // Atlas the last glyph draw bound; 0 makes the next draw bind its own.
    static unsigned int activeTextureID;

  private:
    bool upload(FT_GlyphSlot slot, int xOffset, int yOffset, int textureWidth, int textureHeight);
};

#endif
