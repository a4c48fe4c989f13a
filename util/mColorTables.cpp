/*
 * Defines the colour arrays shared by the whole process. The first group has fixed initial values,
 * while the colour maps at the end start as zeros and are filled at run time. None of the arrays
 * is const, so a write to one changes the colours for every user of it. Alpha is not uniform: some
 * entries have FF in the top byte and others 00.
 */
#include "util/mColorTables.h"

unsigned int MCOLOR_HEIGHT[12] = {0xFF0000FF, 0xFF7030A0, 0xFF0080FF, 0xFF92D050,
                                  0xFF00B050, 0xFFFFF59E, 0xFFFFFF00, 0xFF984807,
                                  0xFFFF8040, 0xFFFF0000, 0xFFFF00FF, 0xFFC00000};

// Entries 0, 18 and 19 are zero; the colours proper are entries 1 to 17.
unsigned int MCOLOR_ISOLINE[20] = {0x00000000, 0xFF00B050, 0xFFFF0000, 0xFF00FFFF, 0xFFE6DC32,
                                   0xFF984807, 0xFFFF00FF, 0xFF0000FF, 0xFF7030A0, 0xFFFF8040,
                                   0xFF92D050, 0xFF00FF00, 0xFFC00000, 0xFF388E8E, 0xFF0080FF,
                                   0xFFF00082, 0xFFFFFF00, 0xFF808080, 0x00000000, 0x00000000};

unsigned int MCOLOR_SHADE_RAINBOW[20] = {
    0x009933FF, 0xFF7030A0, 0x00002060, 0xFF0000FF, 0x000070C0, 0xFF0080FF, 0x0000B0F0,
    0xFF00FFFF, 0xFF388E8E, 0xFF00B050, 0xFF92D050, 0xFF00FF00, 0x00FFFF66, 0xFFFFFF00,
    0x00FFC000, 0xFFFF8040, 0xFFFF0000, 0xFFFF00FF, 0xFFC00000, 0xFF984807};

unsigned int MCOLOR_SHADE_AQUA[8] = {0x00A5F38D, 0x003DB93F, 0x0063B8F9, 0x000000FE,
                                     0x00F305EE, 0x00810040, 0x00000000, 0x00000000};

// Needs 16 entries, one per class: 1 is for means up to -5000, 15 for means above 5000. Classes 3
// and 4 share a colour, so means above -3000 and up to -1000 look alike.
unsigned int MCOLOR_TERRAIN[16] = {0xFF99B3CC, 0xFF002060, 0x00003C78, 0x00005CA4,
                                   0x00005CA4, 0x000080C0, 0xFF0080FF, 0xFF00B0F0,
                                   0x00189060, 0xFF00B050, 0x0000C85C, 0x00C4E8A0,
                                   0x00FFD85A, 0x00FFC000, 0x00FF9900, 0x00558ED5};

unsigned int MCOLOR_SHADE_PROVINCE_MAP[8] = {0x00CCC1DA, 0x00FCD5C8, 0x00D7ECD2, 0x00FFFCBA,
                                             0x00FAD2EB, 0x00DCE6F2, 0x00B6FCCD, 0x00000000};

unsigned int MCOLOR_SHADE_COUNTRY_MAP[12] = {0xFFF2EFE8, 0xFF9966FF, 0xFF558ED5, 0xFF00FFFF,
                                             0xFF92D050, 0xFFCCFF33, 0xFFFFFF00, 0xFFFFC000,
                                             0xFFFF8040, 0xFFFF5050, 0xFFFF00FF, 0xFF984807};

unsigned int MCOLOR_PARTICLES[8] = {0xFF0080FF, 0xFF0040FF, 0xFF1EB41E, 0xFF78F06E,
                                    0xFFFFFF00, 0xFFFF9900, 0xFFFF0000, 0xFFFF0000};

unsigned int MCOLOR_TROPICAL_CYCLONE[8] = {0xFF808080, 0xFFEED139, 0xFF0000FF, 0xFF0F8000,
                                           0xFFFE9C45, 0xFFFE00FE, 0xFFFE0000, 0x00000001};

// Without an initialiser these have static storage and read as zero until the palette is loaded.
unsigned int MCOLOR_ColorMap_RainbowSmall24[24];
unsigned int MCOLOR_ColorMap_BlueGreenYellowRed[24];
unsigned int MCOLOR_ColorMap_WhiteGreen[256];
unsigned int MCOLOR_ColorMap_WhiteBlue[256];
unsigned int MCOLOR_ColorMap_WhiteYellowOrangeRed[256];
unsigned int MCOLOR_ColorMap_WhiteGray[88];
unsigned int MCOLOR_ColorMap_MatlabHSV[64];
