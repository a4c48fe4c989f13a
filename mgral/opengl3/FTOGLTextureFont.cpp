/*
 * Packs the glyphs of a face into zero-filled single-channel atlas textures, row by row, creating
 * each glyph when MakeGlyph is called for it. The first glyph sizes and creates the first atlas,
 * and later ones move a shared cursor (xOffset, yOffset) along the row, down to the next row and
 * then into a new atlas. Each glyph receives the atlas name and size in force at that moment,
 * because the next atlas may have other dimensions. GL calls run throughout, including in the
 * destructor, so a context must be current.
 */
#include "mgral/opengl3/FTOGLTextureFont.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "mgral/opengl3/FTOGLTextureGlyph.h"

namespace {

// Returns 1 for n of 1 or less, and n itself when it is already a power of two.
long long powerOfTwoAtLeast(long long n) {
    long long p = 1;
    while (p < n) p <<= 1;
    return p;
}

}  // namespace

FTOGLTextureFont::FTOGLTextureFont(const char* path, glBatchListBuilder* builder)
    : FTOGLFont(path, builder),
      maxTextureSize(0),
      textureWidth(0),
      textureHeight(0),
      glyphHeight(0),
      glyphWidth(0),
      gap(kGap),
      glyphCount(static_cast<int>(FaceGlyphCount())),
      remainingGlyphs(glyphCount),
      xOffset(0),
      yOffset(0) {}

FTOGLTextureFont::~FTOGLTextureFont() { deleteTextures(); }

void FTOGLTextureFont::deleteTextures() {
    if (!textureList.empty())
        glDeleteTextures(static_cast<GLsizei>(textureList.size()), textureList.data());
    textureList.clear();
    // GL may hand out a deleted name again, so the remembered binding must not survive the
    // textures.
    FTOGLTextureGlyph::activeTextureID = 0;
}

bool FTOGLTextureFont::SetCharSize(unsigned int size, unsigned int xRes, unsigned int yRes) {
    if (!textureList.empty()) {
        deleteTextures();
        // The next atlas is sized from these counts, so they start again at the whole face.
        glyphCount = remainingGlyphs = static_cast<int>(FaceGlyphCount());
    }
    return mgralFont::SetCharSize(size, xRes, yRes);
}

void FTOGLTextureFont::Render(const char* text) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Other drawing may have bound its own texture since the last text; 0 forces the first glyph
    // to bind its atlas. Blending stays enabled afterwards.
    FTOGLTextureGlyph::activeTextureID = 0;
    mgralFont::Render(text);
}

void FTOGLTextureFont::Render(const wchar_t* text) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FTOGLTextureGlyph::activeTextureID = 0;
    mgralFont::Render(text);
}

// The width holds every glyph still to come in one row, the height the rows
// of the whole face; a cell or a count below one counts as one, so the rule
// never divides by zero.
void FTOGLTextureFont::CalculateTextureSize() {
    if (maxTextureSize == 0) {
        GLint max = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
        maxTextureSize = std::min<int>(max, kAtlasSideLimit);
    }
    const long long cellW = std::max(glyphWidth, 1), cellH = std::max(glyphHeight, 1);
    const long long remaining = std::max(remainingGlyphs, 1);
    const long long limit = std::max(maxTextureSize, 1);
    // For example, 1000 glyphs of 20 x 30 with gap 3 and limit 4096 ask for 20006 texels, so the
    // width is capped at 4096. A row then holds 4090 / 20 = 204 cells, which gives 1000 / 204 + 1
    // = 5 rows, and 150 rounds up to a height of 256.
    textureWidth =
        static_cast<int>(std::min(powerOfTwoAtLeast(remaining * cellW + 2 * gap), limit));
    long long perRow = (textureWidth - 2 * gap) / cellW;
    if (perRow < 1) perRow = 1;
    const long long rows = std::max(glyphCount, 0) / perRow + 1;
    textureHeight = static_cast<int>(std::min(powerOfTwoAtLeast(rows * cellH), limit));
}

unsigned int FTOGLTextureFont::CreateTexture() {
    CalculateTextureSize();
    // Texture storage created without data has undefined contents; zeros keep the gaps empty where
    // linear filtering samples across a glyph's edge.
    std::vector<unsigned char> zeros(static_cast<size_t>(textureWidth) * textureHeight, 0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, textureWidth, textureHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 zeros.data());
    FTOGLTextureGlyph::activeTextureID = 0;
    return name;
}

mgralGlyph* FTOGLTextureFont::MakeGlyph(unsigned int glyphIndex) {
    FT_GlyphSlot slot = LoadGlyph(glyphIndex, FT_LOAD_NO_HINTING);
    if (!slot) return nullptr;
    glyphWidth = static_cast<int>(GetFaceWidth());
    glyphHeight = static_cast<int>(GetFaceHeight());
    if (textureList.empty()) {
        textureList.push_back(CreateTexture());
        xOffset = yOffset = gap;
    }
    // The test uses the full cell, not this glyph's width, which is known only after the glyph is
    // made.
    if (xOffset > textureWidth - glyphWidth) {
        xOffset = gap;
        yOffset += glyphHeight;
        if (yOffset > textureHeight - glyphHeight) {
            // A cell that no atlas can hold gets no further atlases: its
            // glyphs are refused by the upload instead.
            if (glyphWidth + 2 * gap <= maxTextureSize && glyphHeight + 2 * gap <= maxTextureSize)
                textureList.push_back(CreateTexture());
            yOffset = gap;
        }
    }
    FTOGLTextureGlyph* glyph = new FTOGLTextureGlyph(slot, m_builder, textureList.back(), xOffset,
                                                     yOffset, textureWidth, textureHeight);
    // Advances by the glyph's own box plus the gap, so narrow glyphs sit closer together than the
    // cell width.
    xOffset += static_cast<int>(gap + glyph->upper.x - glyph->lower.x);
    // A later atlas is sized for only the glyphs still to come.
    --remainingGlyphs;
    return glyph;
}
