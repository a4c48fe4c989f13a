/*
 * Maps a palette code to a colour table and its length, and reads single colours from it with the
 * index clamped, so that a contour with more classes than colours still gets a valid one.
 */
#include "graphics/mContourPalette.h"

#include "util/mColorTables.h"

const unsigned int* contour_palette(int code, int* count) {
    switch (code) {
        case 2: *count = 6; return MCOLOR_SHADE_AQUA;
        case 3: *count = 24; return MCOLOR_ColorMap_RainbowSmall24;
        case 4: *count = 21; return MCOLOR_ColorMap_BlueGreenYellowRed;
        case 5: *count = 254; return MCOLOR_ColorMap_WhiteGreen;
        case 6: *count = 254; return MCOLOR_ColorMap_WhiteBlue;
        case 7: *count = 254; return MCOLOR_ColorMap_WhiteYellowOrangeRed;
        case 8: *count = 85; return MCOLOR_ColorMap_WhiteGray;
        default: *count = 20; return MCOLOR_SHADE_RAINBOW;
    }
}

unsigned int contour_palette_color(int code, int i) {
    int n = 0;
    const unsigned int* table = contour_palette(code, &n);
    if (i < 0) i = 0;
    // Code 2 has 6 entries, so i = 9 reads entry 5.
    if (i >= n) i = n - 1;  // classes past the palette take its last entry
    return table[i];
}
