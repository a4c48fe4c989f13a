/*
 * Renders one FreeType glyph to a coverage bitmap, copies it into its place in an atlas and
 * records a textured rectangle for it. The constructor does all of this once, while the glyph slot
 * still holds the loaded glyph; Render then only binds the atlas, shifts the matrix and replays
 * the list or hands the rectangle to the active primitive batch. The static activeTextureID is
 * shared by all glyphs to avoid repeated binds, so code that binds another 2D texture has to reset
 * it to 0.
 */
#include "mgral/opengl3/FTOGLTextureGlyph.h"

#include <GL/glew.h>

#include <cstdio>
#include <vector>

#include "mgral/opengl3/glBatchListBuilder.h"
#include "mgral/opengl3/glPrimitiveBatch.h"
#include "mgral/opengl3/glUniformBuffer.h"

unsigned int FTOGLTextureGlyph::activeTextureID = 0;

namespace {

// Stored in error when upload refuses the bitmap.
const int kGlyphNotRendered = 19;

}  // namespace

FTOGLTextureGlyph::FTOGLTextureGlyph(FT_GlyphSlot slot, glBatchListBuilder* builder,
                                     unsigned int texture, int xOffset, int yOffset,
                                     int textureWidth, int textureHeight)
    : FTOGLGlyph(slot, builder),
      bitmapWidth(0),
      bitmapHeight(0),
      corner{0, 0, 0},
      texTopLeft{0, 0, 0},
      texBottomRight{0, 0, 0},
      textureName(texture) {
    if (!slot) return;
    error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
    // Outlines must have become a bitmap before the slot's bitmap fields are read.
    if (error || slot->format != FT_GLYPH_FORMAT_BITMAP) return;
    bitmapWidth = static_cast<int>(slot->bitmap.width);
    bitmapHeight = static_cast<int>(slot->bitmap.rows);
    // An empty bitmap, such as that of a space, skips the upload without being an error.
    if (bitmapWidth && bitmapHeight &&
        !upload(slot, xOffset, yOffset, textureWidth, textureHeight)) {
        error = kGlyphNotRendered;
        return;
    }
    if (textureWidth > 0 && textureHeight > 0) {
        const float w = static_cast<float>(textureWidth), h = static_cast<float>(textureHeight);
        // Texel positions divided by the atlas size: a 16-texel-wide bitmap at x 64 in a 256-wide
        // atlas spans 0.25 to 0.3125.
        texTopLeft = {xOffset / w, yOffset / h, 0};
        texBottomRight = {(xOffset + bitmapWidth) / w, (yOffset + bitmapHeight) / h, 0};
    }
    corner = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top), 0};
    if (!m_builder) return;
    // Glyphs are made in the middle of a text: the caller's current list stays current.
    glBatchList* current = m_builder->currentList();
    m_list = m_builder->glGenLists(1);
    if (m_list) {
        m_builder->glNewList(m_list, 0);
        // Bitmap rows run downwards while y runs upwards, so the bottom edge is corner.y minus the
        // height: top 12 and height 15 put it at -3, below the baseline.
        m_builder->glNewListItem(GL_TRIANGLES, corner.x, corner.y, corner.x + bitmapWidth,
                                 corner.y - bitmapHeight, texTopLeft.x, texTopLeft.y,
                                 texBottomRight.x, texBottomRight.y);
        m_builder->glEndList();
    }
    m_builder->setCurrentList(current);
}

// Copies the coverage bitmap into the atlas; false when it does not fit its place.
bool FTOGLTextureGlyph::upload(FT_GlyphSlot slot, int x, int y, int textureWidth,
                               int textureHeight) {
    const FT_Bitmap& b = slot->bitmap;
    // The whole bitmap must lie inside the atlas; the message appears only once per process,
    // however many glyphs are refused.
    if (x < 0 || y < 0 || x + bitmapWidth > textureWidth || y + bitmapHeight > textureHeight ||
        textureName == 0) {
        static bool told = false;
        if (!told)
            std::fprintf(stderr,
                         "FTOGLTextureGlyph::FTOGLTextureGlyph(): a glyph of %d x %d pixels does "
                         "not fit its atlas; it is not drawn\n",
                         bitmapWidth, bitmapHeight);
        told = true;
        return false;
    }
    // Pitch is the byte distance between rows and may exceed the width because of padding; the
    // copy in pixels is tightly packed.
    const int pitch = b.pitch < 0 ? -b.pitch : b.pitch;
    std::vector<unsigned char> pixels(static_cast<size_t>(bitmapWidth) * bitmapHeight);
    for (int r = 0; r < bitmapHeight; ++r) {
        // Rows top first; a negative pitch stores them bottom first.
        const unsigned char* src =
            b.buffer + static_cast<size_t>(pitch) * (b.pitch < 0 ? bitmapHeight - 1 - r : r);
        unsigned char* dst = &pixels[static_cast<size_t>(r) * bitmapWidth];
        for (int c = 0; c < bitmapWidth; ++c) {
            // Mono bitmaps hold eight pixels per byte, leftmost in the high bit: column 10 is byte
            // 1, mask 0x80 >> 2 = 0x20. Set bits become 255 to match the 8-bit atlas.
            if (b.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else if (b.pixel_mode == FT_PIXEL_MODE_GRAY) dst[c] = src[c];
            else return false;
        }
    }
    // Unpack state left by other uploads would skew the rows. With an alignment of 4, for
    // instance, a 5-pixel row would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, bitmapWidth, bitmapHeight, GL_RED, GL_UNSIGNED_BYTE,
                    pixels.data());
    // The bind above replaced whatever atlas the text was drawing from.
    activeTextureID = 0;
    return true;
}

const mRender::mVector3<float>& FTOGLTextureGlyph::Render(const mRender::mVector3<float>& pen) {
    if (textureName != activeTextureID) {
        glBindTexture(GL_TEXTURE_2D, textureName);
        activeTextureID = textureName;
    }
    if (m_builder) {
        glUniformBuffer* u = m_builder->uniforms();
        mRender::mMatrix4x4<float> t = mRender::mMatrix4x4<float>::identity();
        // Elements 3 and 7 are the x and y translation. The product stays in the uniform block, so
        // the pen offsets of successive calls add up.
        t.m[3] = pen.x;
        t.m[7] = pen.y;
        u->mvpMatrix = u->mvpMatrix * t;
        // An active batch gets the matrix and colour along with the rectangle, so it needs no
        // list.
        if (glPrimitiveBatch::active)
            glPrimitiveBatch::active->addGlyph(
                textureName, glPrimitiveBatch::glyphShader, u->mvpMatrix, corner.x, corner.y,
                static_cast<float>(bitmapWidth), static_cast<float>(bitmapHeight), texTopLeft.x,
                texTopLeft.y, texBottomRight.x, texBottomRight.y, u->color);
        else if (m_list) m_builder->glCallList(m_list);
    }
    return advance;
}
