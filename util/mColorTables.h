#pragma once

// Process-wide colour tables (packed 0xAARRGGBB colours), chosen by index.

extern unsigned int MCOLOR_HEIGHT[12];
extern unsigned int MCOLOR_ISOLINE[20];  // automatic contour colours
extern unsigned int MCOLOR_SHADE_RAINBOW[20];
extern unsigned int MCOLOR_SHADE_AQUA[8];
extern unsigned int MCOLOR_TERRAIN[16];  // indexed by find_terrain_color()
extern unsigned int MCOLOR_SHADE_PROVINCE_MAP[8];
extern unsigned int MCOLOR_SHADE_COUNTRY_MAP[12];
extern unsigned int MCOLOR_PARTICLES[8];
extern unsigned int MCOLOR_TROPICAL_CYCLONE[8];  // intensity classes 0-6

// Colour maps filled by mcolor_read_palette() from the resource directory.
extern unsigned int MCOLOR_ColorMap_RainbowSmall24[24];
extern unsigned int MCOLOR_ColorMap_BlueGreenYellowRed[24];     // 21 used
extern unsigned int MCOLOR_ColorMap_WhiteGreen[256];            // 254 used
extern unsigned int MCOLOR_ColorMap_WhiteBlue[256];             // 254 used
extern unsigned int MCOLOR_ColorMap_WhiteYellowOrangeRed[256];  // 254 used
extern unsigned int MCOLOR_ColorMap_WhiteGray[88];              // 85 used
extern unsigned int MCOLOR_ColorMap_MatlabHSV[64];
