/*
 * Stores glyphs in a vector and finds them through a map from character code to vector position.
 * Kerning and glyph indices are asked of the face through the pointer given at construction, so
 * that pointer must stay valid while the container is used. Add takes ownership, and the
 * destructor deletes the glyphs.
 */
#include "mgral/opengl3/mgralGlyphContainer.h"

#include "mgral/opengl3/mgralGlyph.h"

mgralGlyphContainer::mgralGlyphContainer(FT_Face* face)
    : m_glyphs(1, nullptr),
      m_face(face),
      m_encoding(FT_ENCODING_NONE),
      m_hasKerning(false),
      m_error(0) {
    if (!m_face || !*m_face) return;
    FT_Face f = *m_face;
    // Texts are Unicode (narrow ones Latin-1): the face's Unicode map, else its first map.
    m_error = FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    if (m_error)
        m_error =
            f->num_charmaps > 0 ? FT_Set_Charmap(f, f->charmaps[0]) : FT_Err_Invalid_CharMap_Handle;
    if (f->charmap) m_encoding = f->charmap->encoding;
    m_hasKerning = FT_HAS_KERNING(f) != 0;
}

mgralGlyphContainer::~mgralGlyphContainer() {
    for (mgralGlyph* g : m_glyphs) delete g;
    m_glyphs.clear();
}

mgralGlyph* mgralGlyphContainer::FindGlyph(unsigned long code) const {
    const long position = m_charMap.find(code);
    // Position 0 is the null entry made by the constructor and stands for a code without a glyph.
    if (position <= 0 || position >= static_cast<long>(m_glyphs.size())) return nullptr;
    return m_glyphs[position];
}

unsigned int mgralGlyphContainer::GetGlyphIndex(unsigned long code) const {
    if (!m_face || !*m_face) return 0;
    return FT_Get_Char_Index(*m_face, code);
}

void mgralGlyphContainer::Add(mgralGlyph* glyph, unsigned long code) {
    // The size before the push is the new glyph's position, so the insert must come first; the
    // first glyph gets 1. Adding a code twice redirects it to the newer glyph, while the older one
    // stays owned until destruction.
    m_charMap.insert(code, static_cast<long>(m_glyphs.size()));
    m_glyphs.push_back(glyph);
}

mRender::mVector3<float> mgralGlyphContainer::CalcKernAdvance(unsigned int left,
                                                              unsigned int right) {
    if (!m_hasKerning || left == 0 || right == 0 || !m_face || !*m_face) return {0, 0, 0};
    FT_Vector delta = {0, 0};
    // Unfitted kerning is scaled but not rounded to whole pixels: a delta of -96 gives -1.5.
    m_error = FT_Get_Kerning(*m_face, left, right, FT_KERNING_UNFITTED, &delta);
    if (m_error) return {0, 0, 0};
    return {delta.x / 64.0f, delta.y / 64.0f, 0.0f};
}

// A failed kerning query (or character map selection) only costs the pair
// its kerning: the glyph is drawn all the same.
mRender::mVector3<float> mgralGlyphContainer::Render(unsigned long code, unsigned long nextCode,
                                                     mRender::mVector3<float> pen) {
    const mRender::mVector3<float> kern =
        CalcKernAdvance(GetGlyphIndex(code), GetGlyphIndex(nextCode));
    mgralGlyph* glyph = FindGlyph(code);
    if (!glyph) return kern;
    // The incoming pen move is applied by the glyph; the result holds just this glyph's advance
    // plus the kerning towards the next.
    const mRender::mVector3<float>& a = glyph->Render(pen);
    return {kern.x + a.x, kern.y + a.y, kern.z + a.z};
}
