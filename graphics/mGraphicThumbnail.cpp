/*
 * Keeps its own flipped, opaque copy of the caller's pixels and rebuilds the picture from it on
 * each projection change, so the caller's buffer is not needed after construction. With missing
 * pixels, a size of zero or less or a failed allocation, picture stays null and Draw shows
 * nothing, not even the title.
 */
#include "graphics/mGraphicThumbnail.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/mGraphicImage2D.h"
#include "mgral/mgral.h"
#include "util/mSystem.h"

mGraphicThumbnail::mGraphicThumbnail(const char* text, const unsigned char* rgba, int w, int h,
                                     float ax0, float ay0, float ax1, float ay1)
    : show_title(true),
      x0(ax0),
      y0(ay0),
      x1(ax1),
      y1(ay1),
      width(w),
      height(h),
      pixels(nullptr),
      picture(nullptr) {
    title[0] = '\0';
    if (text) {
        std::strncpy(title, text, 127);
        // strncpy writes no terminator when the text has 127 characters or more.
        title[127] = '\0';
    }
    if (!rgba || w <= 0 || h <= 0) return;
    // Widening before the multiplication keeps the byte count out of int arithmetic.
    size_t row = static_cast<size_t>(w) * 4;
    pixels = static_cast<unsigned char*>(std::malloc(row * h));
    if (!pixels) {
        std::fprintf(stderr, "mGraphicThumbnail::create_image(): memory allocation error.\n");
        return;
    }
    // Frame buffers are read bottom row first, with alpha bytes that may be 0.
    for (int r = 0; r < h; ++r) {
        unsigned char* out = pixels + row * r;
        // With h = 3, output row 0 takes source row 2 and output row 2 takes source row 0.
        std::memcpy(out, rgba + row * (h - 1 - r), row);
        for (int c = 0; c < w; ++c) out[4 * c + 3] = 255;
    }
    GenBatchList();
}

mGraphicThumbnail::~mGraphicThumbnail() {
    delete picture;
    std::free(pixels);
}

void mGraphicThumbnail::Draw() {
    if (!picture) return;
    if (theme == GRAPHICS_THEME_PUBLISH) mgral::foregroundColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    else mgral::foregroundColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    if (show_title) {
        // Layer names of Chinese data files are GBK text.
        wchar_t* wide = nullptr;
        // When the conversion yields nothing, the bytes are drawn unconverted. As wide starts
        // null, freeing it is harmless if no buffer was returned.
        if (ConvertStringA2W(title, &wide) > 0) drawString(wide, x0, y0, 0.0f, -1.5f, 0.0f, 1.0f);
        else drawString(title, x0, y0, 0.0f, -1.5f, 0.0f, 1.0f);
        std::free(wide);
    }
    picture->Draw();
}

void mGraphicThumbnail::OnProjChange() { GenBatchList(); }

// A new picture, so that its texture belongs to the current toolkit.
void mGraphicThumbnail::GenBatchList() {
    delete picture;
    // Cleared before the new picture is made, so the destructor cannot delete the old one twice if
    // construction throws.
    picture = nullptr;
    if (pixels) picture = new mGraphicImage2D(3, width, height, pixels, x0, x1, y0, y1, false);
}
std::string mGraphicThumbnail::name() const { return title; }
