/*
 * Opens a font file through a FreeType library shared by all fonts and turns texts into glyph
 * draws. A size must be set before the face metrics mean anything; until then they return 0.
 * Drawing runs each character through CheckGlyph, which has the subclass make what the cache
 * lacks, and then through the glyph container, which draws it and returns the move to the next
 * one. Measuring reads the same cache without filling it, so MakeGlyphs has to come before
 * Advance.
 */
#include "mgral/opengl3/mgralFont.h"

#include <cstdio>

#include "mgral/opengl3/mgralCharToGlyphIndexMap.h"
#include "mgral/opengl3/mgralGlyph.h"
#include "mgral/opengl3/mgralGlyphContainer.h"

FT_Library* mgralFont::ftLibrary = nullptr;
int mgralFont::ftLibraryUsers = 0;

namespace {

const int kGlyphNotRendered = 19;  // FreeType's "cannot render this glyph"
const int kUnknownFileFormat = 2;

}  // namespace

mgralFont::mgralFont(const char* path)
    : m_glyphs(nullptr),
      m_face(nullptr),
      m_size(nullptr),
      m_charSize(0),
      m_xResolution(0),
      m_yResolution(0),
      m_error(0),
      m_holdsLibrary(false) {
    // The first font starts the library. If that fails the pointer goes back to null, so the next
    // font tries again and this one holds no share.
    if (!ftLibrary) {
        ftLibrary = new FT_Library;
        m_error = FT_Init_FreeType(ftLibrary);
        if (m_error) {
            delete ftLibrary;
            ftLibrary = nullptr;
            std::fprintf(stderr, "an error occurred during FreeType library initialization\n");
            return;
        }
        ftLibraryUsers = 0;
    }
    ++ftLibraryUsers;
    // Set before the face is opened, so a font whose file fails to load still gives its share back
    // in the destructor.
    m_holdsLibrary = true;
    m_error = FT_New_Face(*ftLibrary, path ? path : "", 0, &m_face);
    if (m_error) {
        if (m_error == kUnknownFileFormat)
            std::fprintf(stderr,
                         "the font file could be opened and read, but it appears that its font "
                         "format is unsupported\n");
        else std::fprintf(stderr, "the font file could not be opened or read\n");
        m_face = nullptr;
        return;
    }
    // The container gets the address of m_face, not the face itself, so it must be deleted before
    // this member goes away.
    m_glyphs = new mgralGlyphContainer(&m_face);
}

// Glyphs first (their GL objects), then the face, then this font's share of
// the library: other fonts keep theirs.
mgralFont::~mgralFont() {
    delete m_glyphs;
    m_glyphs = nullptr;
    if (m_face) FT_Done_Face(m_face);
    m_face = nullptr;
    // The flag keeps a font that failed to start the library from lowering the count held by
    // others.
    if (m_holdsLibrary && ftLibrary && --ftLibraryUsers <= 0) {
        FT_Done_FreeType(*ftLibrary);
        delete ftLibrary;
        ftLibrary = nullptr;
        ftLibraryUsers = 0;
    }
}

long mgralFont::FaceGlyphCount() const { return m_face ? m_face->num_glyphs : 0; }

bool mgralFont::SetCharSize(unsigned int size, unsigned int xRes, unsigned int yRes) {
    if (!m_face) {
        m_error = FT_Err_Invalid_Face_Handle;
        return false;
    }
    // An unchanged size skips FreeType, but the glyph cache below is still dropped and made anew.
    // Sizes are in 1/64 point, so 12 becomes 768; the width of 0 means the same as the height.
    if (size != m_charSize || xRes != m_xResolution || yRes != m_yResolution) {
        m_error = FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(size) * 64, xRes, yRes);
        if (m_error) {
            // Forgetting the size makes a repeat of the same request reach FreeType again, and the
            // null m_size turns the metrics to 0. The old glyph cache stays.
            m_charSize = m_xResolution = m_yResolution = 0;
            m_size = nullptr;
            return false;
        }
        m_charSize = size;
        m_xResolution = xRes;
        m_yResolution = yRes;
        m_size = m_face->size;
    }
    delete m_glyphs;
    m_glyphs = new mgralGlyphContainer(&m_face);
    return true;
}

bool mgralFont::CheckGlyph(unsigned long code) {
    // Codes the cache cannot hold (above 0xFFFF, or negative wide elements)
    // are not drawn.
    if (!m_glyphs || !mgralCharToGlyphIndexMap::inRange(code)) return false;
    if (m_glyphs->FindGlyph(code)) return true;
    // A code the face does not map has glyph index 0, which goes to MakeGlyph like any other. A
    // glyph that cannot be made is not cached, so it is tried again next time.
    mgralGlyph* glyph = MakeGlyph(m_glyphs->GetGlyphIndex(code));
    if (glyph) {
        m_glyphs->Add(glyph, code);
        return true;
    }
    // An error already recorded, such as one from LoadGlyph, is kept as the more exact reason.
    if (m_error == 0) m_error = kGlyphNotRendered;
    return false;
}

FT_GlyphSlot mgralFont::LoadGlyph(unsigned int glyphIndex, int loadFlags) {
    if (!m_face) return nullptr;
    // The returned slot belongs to the face and is overwritten by the next load, so callers must
    // take what they need first.
    m_error = FT_Load_Glyph(m_face, glyphIndex, loadFlags);
    return m_error ? nullptr : m_face->glyph;
}

float mgralFont::GetFaceWidth() const {
    if (!m_size || !m_face) return 0.0f;
    // A scalable face's box is in font units and is scaled by pixels per em: 2560 units at 16
    // pixels and 2048 units per em give 20. Other faces use the size's own metric, in 1/64 pixel.
    if (FT_IS_SCALABLE(m_face))
        return (m_face->bbox.xMax - m_face->bbox.xMin) *
               (static_cast<float>(m_size->metrics.x_ppem) / m_face->units_per_EM);
    return m_size->metrics.max_advance / 64.0f;
}

float mgralFont::GetFaceHeight() const {
    if (!m_size || !m_face) return 0.0f;
    if (FT_IS_SCALABLE(m_face))
        return (m_face->bbox.yMax - m_face->bbox.yMin) *
               (static_cast<float>(m_size->metrics.y_ppem) / m_face->units_per_EM);
    return m_size->metrics.height / 64.0f;
}

// Wide elements are taken as signed 32-bit values, bytes as 0..255.
template <class C>
void mgralFont::renderCodes(const C* text) {
    if (!text) return;
    // The pen holds the move since the last drawn glyph, not a running total. A skipped character
    // leaves it as it is, so the next drawn glyph still receives it; the move after the last glyph
    // is discarded.
    mRender::mVector3<float> pen = {0, 0, 0};
    for (const C* p = text; *p; ++p) {
        // Going through unsigned char keeps bytes above 127 positive where char is signed: 0xE9 is
        // code 233, not -23.
        const long c = sizeof(C) == 1 ? static_cast<long>(static_cast<unsigned char>(*p))
                                      : static_cast<long>(static_cast<int>(*p));
        // At the last character this reads the terminator, so the next code is 0.
        const long n = sizeof(C) == 1 ? static_cast<long>(static_cast<unsigned char>(p[1]))
                                      : static_cast<long>(static_cast<int>(p[1]));
        if (c < 0 || !CheckGlyph(static_cast<unsigned long>(c))) continue;
        pen = m_glyphs->Render(static_cast<unsigned long>(c),
                               n < 0 ? 0ul : static_cast<unsigned long>(n), pen);
    }
}

template <class C>
float mgralFont::advanceOf(const C* text) {
    if (!text || !m_glyphs) return 0;
    float x = 0;
    for (const C* p = text; *p; ++p) {
        const long c = sizeof(C) == 1 ? static_cast<long>(static_cast<unsigned char>(*p))
                                      : static_cast<long>(static_cast<int>(*p));
        const long n = sizeof(C) == 1 ? static_cast<long>(static_cast<unsigned char>(p[1]))
                                      : static_cast<long>(static_cast<int>(p[1]));
        if (c < 0) continue;
        // Unlike renderCodes, this sums the moves, the last glyph's included. A glyph not yet made
        // adds no advance, but the pair's kerning is still added below.
        const mgralGlyph* g = m_glyphs->FindGlyph(static_cast<unsigned long>(c));
        if (g) x += g->advance.x;
        x += m_glyphs
                 ->CalcKernAdvance(
                     m_glyphs->GetGlyphIndex(static_cast<unsigned long>(c)),
                     m_glyphs->GetGlyphIndex(n < 0 ? 0ul : static_cast<unsigned long>(n)))
                 .x;
    }
    return x;
}

template <class C>
void mgralFont::makeGlyphsOf(const C* text) {
    if (!text) return;
    for (const C* p = text; *p; ++p) {
        const long c = sizeof(C) == 1 ? static_cast<long>(static_cast<unsigned char>(*p))
                                      : static_cast<long>(static_cast<int>(*p));
        if (c >= 0) CheckGlyph(static_cast<unsigned long>(c));
    }
}

void mgralFont::MakeGlyphs(const char* text) { makeGlyphsOf(text); }
void mgralFont::MakeGlyphs(const wchar_t* text) { makeGlyphsOf(text); }

float mgralFont::Advance(const char* text) { return advanceOf(text); }
float mgralFont::Advance(const wchar_t* text) { return advanceOf(text); }

float mgralFont::Ascender() const { return m_size ? m_size->metrics.ascender / 64.0f : 0.0f; }
float mgralFont::Descender() const { return m_size ? m_size->metrics.descender / 64.0f : 0.0f; }

void mgralFont::Render(const char* text) { renderCodes(text); }

void mgralFont::Render(const wchar_t* text) { renderCodes(text); }
