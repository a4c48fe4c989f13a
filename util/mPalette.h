#pragma once

// Process-wide image palettes of the satellite and radar layers.

enum enum_palette_theme {
    PALETTE_THEME_INFRARED = 0,
    PALETTE_THEME_RADAR = 1,
    PALETTE_THEME_VISIBILITY = 2,
    PALETTE_THEME_WATERVAPOUR = 3,
    PALETTE_THEME_VALUED = 4  // "BD-2E": 99 thresholds, then their 99 colours
};

const int kPaletteSize = 256;
const int kPalettesPerTheme = 10;
const int kValuedPaletteEntries = 99;

extern unsigned int palette_infrored[kPalettesPerTheme][kPaletteSize];
extern unsigned int palette_radar[kPalettesPerTheme][kPaletteSize];
extern unsigned int palette_visibility[kPalettesPerTheme][kPaletteSize];
extern unsigned int palette_watervapour[kPalettesPerTheme][kPaletteSize];
extern int valued_palette_BD2E[2 * kValuedPaletteEntries];
// The current image palette, overwritten by mcolor_select_palette().
extern unsigned int nephogram_palette[kPaletteSize];

// Copies palette n (0-9) of a theme, or the valued palette, into
// nephogram_palette: 0, or -1 with a message (palette unchanged).
int mcolor_select_palette(enum_palette_theme theme, int n);
