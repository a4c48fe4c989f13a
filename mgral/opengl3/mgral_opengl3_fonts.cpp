/*
 * Owns the text fonts in m_fonts and selects the slot that text is drawn with. createFonts fills
 * the table, setFont picks a slot, swapFont exchanges one and releaseFonts deletes whatever the
 * table then holds.
 */
#include <cstdio>

#include "mgral/opengl3/FTOGLTextureFont.h"
#include "mgral/opengl3/mgral_opengl3.h"
#include "util/mResource.h"

// Slots 2 and 5 hold the 16- and 32-point text fonts; the others stay empty
// and are not sized.
void mgral_opengl3::createFonts() {
    static const unsigned int kSizes[8] = {16, 16, 16, 16, 16, 32, 32, 32};
    // Old pointers are overwritten, not deleted, so releaseFonts has to run before a second call.
    for (FTOGLTextureFont*& f : m_fonts) f = nullptr;
    char path[260];
    absoluteBundleResourcePath("GothicNeo.ttf", nullptr, path);
    m_fonts[2] = new FTOGLTextureFont(path, m_builder);
    m_fonts[5] = new FTOGLTextureFont(path, m_builder);
    for (int slot = 0; slot < 8; ++slot) {
        if (!m_fonts[slot]) continue;
        if (m_fonts[slot]->SetCharSize(kSizes[slot], 96, 96)) continue;
        std::fprintf(stderr, "Error: Unable to set font size (%d) for font #%d of %s\n",
                     kSizes[slot], slot, path);
        delete m_fonts[slot];
        m_fonts[slot] = nullptr;
    }
}

void mgral_opengl3::releaseFonts() {
    for (FTOGLTextureFont*& f : m_fonts) {
        delete f;
        f = nullptr;
    }
}

// Slot 4 becomes 2 and slot 7 becomes 5.
void mgral_opengl3::setFont(int slot) { m_font = slot < 5 ? 2 : 5; }

FTOGLTextureFont* mgral_opengl3::swapFont(int slot, FTOGLTextureFont* font) {
    // A bad slot returns the caller's own font, which stays with the caller.
    if (slot < 0 || slot > 7) return font;
    FTOGLTextureFont* old = m_fonts[slot];
    m_fonts[slot] = font;
    return old;
}
