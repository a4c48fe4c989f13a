#pragma once

// Palette files located by name in the resource directory. Each reader fills
// its fallback ramp first, so a missing or broken file leaves usable colours.

int read_one_palette_bin(const char* name, unsigned int* colors, int count);  // 0 or -1
int read_ncl_colormap(const char* name, unsigned int* colors, int count);     // 0 or -1
int read_valued_palette(const char* name, int* values, int count);            // 0 or -1
// 0, 1 when the file is not there, -1 on bad data.
int read_one_palette(const char* name, unsigned int* colors, int count);

// Loads every image palette, the valued palette and the named colour maps
// once at start-up; a bad file is reported and skipped. Returns 0.
int mcolor_read_palette();
