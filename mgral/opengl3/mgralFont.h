#ifndef MGRAL_OPENGL3_MGRALFONT_H
#define MGRAL_OPENGL3_MGRALFONT_H

#include <ft2build.h>
#include FT_FREETYPE_H

class mgralGlyph;
class mgralGlyphContainer;

// A FreeType face at one character size with its glyph cache; walks texts
// with kerning and hands each glyph the pen move since the previous one.
// Subclasses make and draw the glyphs.
class mgralFont {
  public:
    explicit mgralFont(const char* fontFilePath);
    virtual ~mgralFont();

    // Size in points, resolutions in dots per inch; drops the glyph cache.
    virtual bool SetCharSize(unsigned int size, unsigned int xResolution, unsigned int yResolution);
    virtual void Render(const char* text);     // bytes are the codes 0..255
    virtual void Render(const wchar_t* text);  // one code point an element
    virtual mgralGlyph* MakeGlyph(unsigned int glyphIndex) = 0;

    bool CheckGlyph(unsigned long code);  // the glyph is in the cache afterwards
    FT_GlyphSlot LoadGlyph(unsigned int glyphIndex, int loadFlags);  // null on failure
    float GetFaceWidth() const;                                      // largest glyph cell, pixels
    float GetFaceHeight() const;                                     // pixels
    // The pen's move over a text with kerning, pixels; glyphs not yet made count nothing.
    float Advance(const char* text);
    float Advance(const wchar_t* text);
    // Makes the glyphs of a text that are not yet made, drawing nothing.
    void MakeGlyphs(const char* text);
    void MakeGlyphs(const wchar_t* text);
    float Ascender() const;   // pixels above the base line
    float Descender() const;  // pixels, negative below the base line
    int Error() const { return m_error; }
    long FaceGlyphCount() const;  // glyphs of the face, 0 without one
    bool HasFace() const { return m_face != nullptr; }
    mgralGlyphContainer* Glyphs() const { return m_glyphs; }

    // One library for every font, started by the first font and shut down
    // when the last font holding it goes.
    static FT_Library* ftLibrary;
    static int ftLibraryUsers;

  protected:
    template <class C>
    void renderCodes(const C* text);
    template <class C>
    float advanceOf(const C* text);
    template <class C>
    void makeGlyphsOf(const C* text);

    mgralGlyphContainer* m_glyphs;  // null without a face
    FT_Face m_face;
    FT_Size m_size;
    unsigned int m_charSize;                    // points
    unsigned int m_xResolution, m_yResolution;  // dots per inch
    int m_error;
    bool m_holdsLibrary;

  private:
    mgralFont(const mgralFont&) = delete;
    mgralFont& operator=(const mgralFont&) = delete;
};

#endif
