#ifndef LAYERS_IMAGES_MNEPHOGRAMPIXELS_H
#define LAYERS_IMAGES_MNEPHOGRAMPIXELS_H

#include <cstddef>
#include <vector>

// Colouring helpers shared by the image layers. They read nephogram_palette,
// which the caller selected before.

// Palette entry trunc((v - lo) * 255 / (hi - lo)), held to 0..255; every
// value takes entry 0 when hi <= lo (one value only) or v is not a number.
int nephogram_scaled_index(double v, double lo, double hi);

// The colour of a value in the valued palette (99 thresholds, then their 99
// colours): the entry i with threshold i <= round(v) < threshold i + 1, found
// by bisection from the middle entry.
unsigned int nephogram_valued_colour(double v);

// A columns x rows RGBA buffer (4 bytes a pixel), or false when it cannot be had.
bool nephogram_alloc(std::vector<unsigned char>& rgba, long long columns, long long rows);

// Writes palette colour `colour` (0xAARRGGBB, alpha taken from `alpha`) at pixel i.
inline void nephogram_put(std::vector<unsigned char>& rgba, size_t i, unsigned int colour,
                          unsigned char alpha = 255) {
    unsigned char* p = rgba.data() + i * 4;
    p[0] = static_cast<unsigned char>((colour >> 16) & 0xff);
    p[1] = static_cast<unsigned char>((colour >> 8) & 0xff);
    p[2] = static_cast<unsigned char>(colour & 0xff);
    p[3] = alpha;
}

// Palette entry `index` of nephogram_palette at pixel i.
void nephogram_put_entry(std::vector<unsigned char>& rgba, size_t i, int index,
                         unsigned char alpha = 255);

#endif
