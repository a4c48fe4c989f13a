#ifndef MAP_CORE_MMAPCOUNTRIES_H
#define MAP_CORE_MMAPCOUNTRIES_H

#include "util/mColorTables.h"

// One row of the country table: ISO 3166 codes, English name and the
// country's default projection.
struct tagMapCountry {
    int code;             // ISO 3166-1 numeric (0 for the World row)
    char alpha2[3];       // ISO alpha-2
    char alpha3[4];       // ISO alpha-3 ("ALL" for the World row)
    char name[64];        // English name
    int projection_type;  // projection type code, 1..8
    float center_lon;     // degrees
    float center_lat;     // degrees
    int scale_ruler;      // device pixels per ten degrees of latitude in the home view
};

const int MAP_COUNTRY_COUNT = 170;
const int MAP_WORLD_BORDER_COUNT = 246;
const int MAP_SHADE_COUNTRY_COLOR_COUNT = 12;

// The countries in dialog order; row 0 is the World.
extern const tagMapCountry mMapCountries[MAP_COUNTRY_COUNT];
// Index into MCOLOR_SHADE_COUNTRY_MAP for each row of mMapCountries.
extern const int mCountryColorIndices[MAP_COUNTRY_COUNT];
// The fill colours of the shaded countries, MCOLOR_SHADE_COUNTRY_MAP, are the foundation's.
// ISO numeric codes of the countries in the world border file, in list order.
extern const int country_codecs[MAP_WORLD_BORDER_COUNT];

// Row of the country with this ISO numeric code, or -1.
int find_map_country(int iso_code);
// Fill colour of country table row `row` (packed ARGB); 0 for a row out of range.
unsigned map_country_color(int row);

#endif
