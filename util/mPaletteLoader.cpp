/*
 * Finds palette files by name among the bundled resources and hands their full paths to the file
 * readers. The colour readers lay down a ramp before the lookup, because the file reader that
 * would do it is not reached when no path is found. The start-up routine runs them over the shared
 * palette tables and colour maps and ignores their results, so one bad file does not stop the
 * rest. It must run before palettes are selected.
 */
#include "util/mPaletteLoader.h"

#include "util/mColorTables.h"
#include "util/mPalette.h"
#include "util/mPaletteFile.h"
#include "util/mResource.h"

#include <cstdio>

namespace {

const int kPathSize = 260;

// The mask wraps instead of clamping: index 256 gives level 0, or 255 when inverted.
unsigned int greyLevel(int i, bool inverted) {
    unsigned int v = static_cast<unsigned int>(inverted ? 255 - i : i) & 0xFF;
    return v << 16 | v << 8 | v;
}

// A null colors pointer is accepted and does nothing.
void fillRamp(unsigned int* colors, int count, bool inverted) {
    for (int i = 0; colors && i < count; ++i) colors[i] = greyLevel(i, inverted);
}

}  // namespace

int read_one_palette_bin(const char* name, unsigned int* colors, int count) {
    fillRamp(colors, count, false);
    char path[kPathSize];
    if (!absoluteBundleResourcePath(name, nullptr, path)) return -1;
    return read_palette_bin_file(path, colors, count);
}

int read_ncl_colormap(const char* name, unsigned int* colors, int count) {
    fillRamp(colors, count, true);
    char path[kPathSize];
    if (!absoluteBundleResourcePath(name, nullptr, path)) return -1;
    return read_ncl_colormap_file(path, colors, count);
}

// Without a ramp, a failed lookup leaves values as they were.
int read_valued_palette(const char* name, int* values, int count) {
    char path[kPathSize];
    if (!absoluteBundleResourcePath(name, nullptr, path)) return -1;
    return read_valued_palette_file(path, values, count);
}

int read_one_palette(const char* name, unsigned int* colors, int count) {
    fillRamp(colors, count, false);
    char path[kPathSize];
    // A name that cannot be located counts as a missing file, so the result is 1, the same as when
    // the file does not open.
    if (!absoluteBundleResourcePath(name, nullptr, path)) return 1;
    return read_palette_text_file(path, colors, count);
}

int mcolor_read_palette() {
    struct Family {
        char letter;
        unsigned int (*palettes)[kPaletteSize];
    };
    const Family families[] = {{'I', palette_infrored},
                               {'R', palette_radar},
                               {'V', palette_visibility},
                               {'W', palette_watervapour}};
    char name[16];
    for (const Family& f : families) {
        // Slot 0 of each family comes from a binary file such as "I-00.bin"; slots 1 to 9 come
        // from text maps such as "I-01.rgb".
        std::snprintf(name, sizeof name, "%c-00.bin", f.letter);
        read_one_palette_bin(name, f.palettes[0], kPaletteSize);
    }
    for (const Family& f : families)
        for (int n = 1; n < kPalettesPerTheme; ++n) {
            std::snprintf(name, sizeof name, "%c-%02d.rgb", f.letter, n);
            read_ncl_colormap(name, f.palettes[n], kPaletteSize);
        }
    // The count is in entries, not ints: 99 entries fill the 198 ints of the table.
    read_valued_palette("BD-2E.rgb", valued_palette_BD2E, kValuedPaletteEntries);

    // Each last argument limits how many colours are stored, so it must not exceed the length of
    // its array.
    read_ncl_colormap("RainbowSmall24.rgb", MCOLOR_ColorMap_RainbowSmall24, 24);
    read_ncl_colormap("BlueGreenYellowRed.rgb", MCOLOR_ColorMap_BlueGreenYellowRed, 21);
    read_ncl_colormap("WhiteGreen.rgb", MCOLOR_ColorMap_WhiteGreen, 254);
    read_ncl_colormap("WhiteBlue.rgb", MCOLOR_ColorMap_WhiteBlue, 254);
    read_ncl_colormap("WhiteYellowOrangeRed.rgb", MCOLOR_ColorMap_WhiteYellowOrangeRed, 254);
    read_ncl_colormap("WhiteGray.rgb", MCOLOR_ColorMap_WhiteGray, 85);
    read_ncl_colormap("MatlabHsv.rgb", MCOLOR_ColorMap_MatlabHSV, 64);
    return 0;
}
