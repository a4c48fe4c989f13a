#ifndef MGRAL_OPENGL3_FTOGLTEXTUREFONT_H
#define MGRAL_OPENGL3_FTOGLTEXTUREFONT_H

#include <vector>

#include "mgral/opengl3/FTOGLFont.h"

// A font whose glyphs are rendered once into 8-bit atlas textures and drawn
// as textured rectangles from their own batch lists.
class FTOGLTextureFont : public FTOGLFont {
  public:
    // Atlas sides stay at or below this many texels even where the GL allows
    // more: a CJK face would otherwise take a 16384 x 8192 atlas at 32 points.
    enum { kAtlasSideLimit = 4096, kGap = 3 };

    FTOGLTextureFont(const char* fontFilePath, glBatchListBuilder* builder);
    ~FTOGLTextureFont() override;  // deletes the atlases, then the glyphs

    bool SetCharSize(unsigned int size, unsigned int xResolution,
                     unsigned int yResolution) override;  // drops atlases and glyphs
    void Render(const char* text) override;
    void Render(const wchar_t* text) override;
    mgralGlyph* MakeGlyph(unsigned int glyphIndex) override;

    void CalculateTextureSize();   // size of the next atlas
    unsigned int CreateTexture();  // an empty atlas, bound

    int maxTextureSize;  // 0 until the first atlas
    int textureWidth, textureHeight;
    std::vector<unsigned int> textureList;  // the last one is being filled
    int glyphHeight, glyphWidth;            // cell of the largest glyph, pixels
    int gap;                                // pixels between glyphs and at the edges
    int glyphCount;                         // glyphs of the face
    int remainingGlyphs;
    int xOffset, yOffset;  // place of the next glyph

  private:
    void deleteTextures();
};

#endif
