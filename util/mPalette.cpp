/*
 * Holds the palette tables and copies the chosen one into the current palette. The selection
 * copies values, so a table filled or changed later shows up only after another selection.
 */
#include "util/mPalette.h"

#include <cstdio>
#include <cstring>

unsigned int palette_infrored[kPalettesPerTheme][kPaletteSize];
unsigned int palette_radar[kPalettesPerTheme][kPaletteSize];
unsigned int palette_visibility[kPalettesPerTheme][kPaletteSize];
unsigned int palette_watervapour[kPalettesPerTheme][kPaletteSize];
int valued_palette_BD2E[2 * kValuedPaletteEntries];
unsigned int nephogram_palette[kPaletteSize];

int mcolor_select_palette(enum_palette_theme theme, int n) {
    if (theme == PALETTE_THEME_VALUED) {
        // n is ignored here. The 198 ints fill entries 0..197, thresholds in 0..98 and colours in
        // 99..197; later entries keep their previous contents.
        std::memcpy(nephogram_palette, valued_palette_BD2E, sizeof valued_palette_BD2E);
        return 0;
    }
    unsigned int(*family)[kPaletteSize] = nullptr;
    switch (theme) {
        case PALETTE_THEME_INFRARED: family = palette_infrored; break;
        case PALETTE_THEME_RADAR: family = palette_radar; break;
        case PALETTE_THEME_VISIBILITY: family = palette_visibility; break;
        case PALETTE_THEME_WATERVAPOUR: family = palette_watervapour; break;
        default: break;
    }
    if (!family || n < 0 || n >= kPalettesPerTheme) {
        std::fprintf(stderr, "Invalid palette theme or number.\n");
        return -1;
    }
    std::memcpy(nephogram_palette, family[n], sizeof nephogram_palette);
    return 0;
}
