#pragma once

// Palette files read and written by full path. Each reader first fills the
// target with its fallback ramp, so a bad file still leaves usable colours.

// Binary palette: "March", int32 15, 11 description bytes, 15 reserved int32,
// then records of int32 index (1-based), blue, green, red (little-endian).
// Fallback: grey ramp. 0, or -1 with a message.
int read_palette_bin_file(const char* path, unsigned int* colors, int count);
// Writes that layout (description of 11 characters, padded or cut). 0 or -1.
int write_one_palette_bin(const char* path, const char* description, const unsigned int* colors,
                          int count);

// Text colour map: "ncolors=N" on the first line, then N lines of "r g b"
// (0-255), lines starting with '#' skipped. Fallback: inverted grey ramp.
// 0 (also when the file ends early), or -1.
int read_ncl_colormap_file(const char* path, unsigned int* colors, int count);

// Up to count entries of "value r g b": values[i], colour in values[count + i].
// 0, or -1 on a broken entry.
int read_valued_palette_file(const char* path, int* values, int count);

// Text twin of the binary palette: "word int word" header, then records of
// index, blue, green, red. 0, 1 when the file does not open, -1 on bad data.
int read_palette_text_file(const char* path, unsigned int* colors, int count);
