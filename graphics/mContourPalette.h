#ifndef GRAPHICS_MCONTOURPALETTE_H
#define GRAPHICS_MCONTOURPALETTE_H

// The colour table of a contour palette code and the number of its entries in
// use: 2 aqua, 3 rainbow of 24, 4 blue-green-yellow-red, 5 white-green,
// 6 white-blue, 7 white-yellow-orange-red, 8 white-gray; 1 and any other code
// the shading rainbow of 20.
const unsigned int* contour_palette(int code, int* count);
// Entry i of the palette, clamped to its entries in use.
unsigned int contour_palette_color(int code, int i);

#endif
