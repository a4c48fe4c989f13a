#ifndef MGRAL_OPENGL3_MGRALGLYPHCONTAINER_H
#define MGRAL_OPENGL3_MGRALGLYPHCONTAINER_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "mgral/mRenderTypes.h"
#include "mgral/opengl3/mgralCharToGlyphIndexMap.h"

class mgralGlyph;

// The glyph cache of one font at one size, keyed by character code, with
// the kerning of glyph pairs. Owns its glyphs.
class mgralGlyphContainer {
  public:
    explicit mgralGlyphContainer(FT_Face* face);  // selects the face's first character map
    ~mgralGlyphContainer();

    mgralGlyph* FindGlyph(unsigned long code) const;  // null when none
    unsigned int GetGlyphIndex(unsigned long code) const;
    void Add(mgralGlyph* glyph, unsigned long code);
    // Draws the glyph of code after the pen move; returns the move to the next character.
    mRender::mVector3<float> Render(unsigned long code, unsigned long nextCode,
                                    mRender::mVector3<float> pen);
    mRender::mVector3<float> CalcKernAdvance(unsigned int leftGlyphIndex,
                                             unsigned int rightGlyphIndex);  // pixels

    int Error() const { return m_error; }
    int GlyphCount() const { return static_cast<int>(m_glyphs.size()) - 1; }
    const mgralCharToGlyphIndexMap& charMap() const { return m_charMap; }

  private:
    mgralGlyphContainer(const mgralGlyphContainer&) = delete;
    mgralGlyphContainer& operator=(const mgralGlyphContainer&) = delete;

    mgralCharToGlyphIndexMap m_charMap;
    std::vector<mgralGlyph*> m_glyphs;  // position 0: no glyph
    FT_Face* m_face;
    FT_Encoding m_encoding;
    bool m_hasKerning;
    int m_error;  // last FreeType result: character map selection, then kerning queries
};

#endif
