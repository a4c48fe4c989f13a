/*
 * Declares the stroke programs as arrays with their full extents, plus two tables that reach them
 * by index and a set of second names for some of them. Code that names an array can take its
 * length from the type through stroke_count(). Code that walks a table has only a pointer to rows
 * and needs the count array that runs parallel to it. mgral_resource uses both ways and hands each
 * program with its count to mgralSymbolInterpreter.
 */
#ifndef MGRAL_MGRAL_SYMBOL_DATA_H
#define MGRAL_MGRAL_SYMBOL_DATA_H

#include <cstddef>

// Stroke programs of the prebuilt symbols: triples {op, dx, dy} in symbol
// units (y up), read by mgralSymbolInterpreter. Ops: 888 pen-down move,
// 999 pen-up move, 777 circle of radius dx around the pen, 0 end. Each
// program ends with its {0, 0, 0} triple, which its count includes.

template <std::size_t N>
constexpr int stroke_count(const int (&)[N][3]) {
    // Deduces N from the array type and never reads the data, so a declaration is enough.
    // mgral_data_frost gives 5: four moves and the end triple.
    return static_cast<int>(N);
}

// Present weather MW2..MW106, total cloud amount MN0..MN10, cloud forms
// MCL1..MCL9 (low), MCM1..MCM9 (middle), MCH1..MCH9 (high).
extern const int MW2[4][3];
// The extern matters: a const array at namespace scope is otherwise private to its source file.
// The first extent has to agree with the definition, and it changes whenever a triple is added or
// removed.
extern const int MW3[14][3];
extern const int MW4[15][3];
extern const int MW5[22][3];
extern const int MW6[36][3];
extern const int MW7[38][3];
extern const int MW8[66][3];
extern const int MW9[53][3];
extern const int MW10[6][3];
extern const int MW11[9][3];
extern const int MW12[5][3];
extern const int MW13[8][3];
extern const int MW14[17][3];
extern const int MW15[20][3];
extern const int MW16[18][3];
extern const int MW17[10][3];
extern const int MW18[6][3];
extern const int MW19[17][3];
extern const int MW20[13][3];
extern const int MW21[10][3];
extern const int MW22[11][3];
extern const int MW23[15][3];
extern const int MW24[30][3];
extern const int MW25[13][3];
extern const int MW26[15][3];
extern const int MW27[13][3];
extern const int MW28[11][3];
extern const int MW29[14][3];
extern const int MW30[43][3];
extern const int MW31[41][3];
extern const int MW32[43][3];
extern const int MW33[45][3];
extern const int MW34[43][3];
extern const int MW35[45][3];
extern const int MW36[10][3];
extern const int MW37[14][3];
extern const int MW38[10][3];
extern const int MW39[14][3];
extern const int MW40[19][3];
extern const int MW41[13][3];
extern const int MW42[11][3];
extern const int MW43[9][3];
extern const int MW44[9][3];
extern const int MW45[7][3];
extern const int MW46[11][3];
extern const int MW47[9][3];
extern const int MW48[12][3];
extern const int MW49[10][3];
extern const int MW50[8][3];
extern const int MW51[17][3];
extern const int MW52[17][3];
extern const int MW53[25][3];
extern const int MW54[25][3];
extern const int MW55[33][3];
extern const int MW56[34][3];
extern const int MW57[42][3];
extern const int MW58[14][3];
extern const int MW59[22][3];
extern const int MW60[5][3];
extern const int MW61[11][3];
extern const int MW62[11][3];
extern const int MW63[16][3];
extern const int MW64[16][3];
extern const int MW65[21][3];
extern const int MW66[30][3];
extern const int MW67[34][3];
extern const int MW68[12][3];
extern const int MW69[17][3];
extern const int MW70[7][3];
extern const int MW71[13][3];
extern const int MW72[13][3];
extern const int MW73[19][3];
extern const int MW74[19][3];
extern const int MW75[25][3];
extern const int MW76[9][3];
extern const int MW77[7][3];
extern const int MW78[11][3];
extern const int MW79[8][3];
extern const int MW80[8][3];
extern const int MW81[11][3];
extern const int MW82[15][3];
extern const int MW83[15][3];
extern const int MW84[17][3];
extern const int MW85[11][3];
extern const int MW86[13][3];
extern const int MW87[9][3];
extern const int MW88[11][3];
extern const int MW89[17][3];
extern const int MW90[19][3];
extern const int MW91[19][3];
extern const int MW92[24][3];
extern const int MW93[20][3];
extern const int MW94[26][3];
extern const int MW95[14][3];
extern const int MW96[14][3];
extern const int MW97[18][3];
extern const int MW98[50][3];
extern const int MW99[22][3];
extern const int MW100[6][3];
extern const int MW101[11][3];
extern const int MW102[21][3];
extern const int MW103[6][3];
extern const int MW104[29][3];
extern const int MW105[7][3];
extern const int MW106[30][3];
// MNn is table entry 105 + n, so MN4 is entry 109. The present weather before it sits at n - 2, so
// MW50 is entry 48.
extern const int MN0[2][3];
extern const int MN1[5][3];
extern const int MN2[23][3];
extern const int MN3[25][3];
extern const int MN4[22][3];
extern const int MN5[24][3];
extern const int MN6[42][3];
extern const int MN7[34][3];
extern const int MN8[40][3];
extern const int MN9[7][3];
extern const int MN10[5][3];
// MCLn is cloud form entry n - 1, from 0 to 8.
extern const int MCL1[16][3];
extern const int MCL2[28][3];
extern const int MCL3[15][3];
extern const int MCL4[16][3];
extern const int MCL5[28][3];
extern const int MCL6[4][3];
extern const int MCL7[7][3];
extern const int MCL8[18][3];
extern const int MCL9[21][3];
// MCMn is entry n + 8, so MCM6 is entry 14.
extern const int MCM1[5][3];
extern const int MCM2[6][3];
extern const int MCM3[26][3];
extern const int MCM4[20][3];
extern const int MCM5[28][3];
extern const int MCM6[41][3];
extern const int MCM7[29][3];
extern const int MCM8[30][3];
extern const int MCM9[40][3];
// MCHn is entry n + 17, which puts MCH9 at 26, the last entry.
extern const int MCH1[13][3];
extern const int MCH2[23][3];
extern const int MCH3[25][3];
extern const int MCH4[15][3];
extern const int MCH5[14][3];
extern const int MCH6[26][3];
extern const int MCH7[22][3];
extern const int MCH8[15][3];
extern const int MCH9[46][3];

// MW2..MW106 (entries 0..104), then MN0..MN10 (entries 105..115).
extern const int (*const mgral_data_weather_symbols[116])[3];
// Entry k is the number of triples of program k. Both arrays must keep the same order and the size
// of mgral_resource::kWeatherTables, which bounds the loop over them.
extern const int mgral_data_weather_symbol_count[116];
// MCL1..MCL9, MCM1..MCM9, MCH1..MCH9.
extern const int (*const mgral_data_cloud_forms[27])[3];
// Runs parallel to mgral_data_cloud_forms, with the size of mgral_resource::kCloudForms.
extern const int mgral_data_cloud_form_count[27];

// Named chart symbols.
extern const int mgral_data_wind_calm[2][3];
// Draws circles of radius 6 with a pen-up move before each, which makes six closed polylines.
extern const int mgral_data_rain_extra_downpour[13][3];
// The last pen-up move, before the end triple, adds no point and so does not affect the centring.
extern const int mgral_data_rain_shower[8][3];
// Its points are (-25, 20), (-25, -20), (25, -20) and (25, 20), already centred, so translate()
// shifts it by nothing.
extern const int mgral_data_frost[5][3];
// Two open polylines of four points each. Their box is y -56..48, so centring raises the symbol by
// 4.
extern const int mgral_data_cyclostropic[9][3];
// The circle leaves the pen at its centre, so the first arm starts at (-12, 15) and ends at (18,
// 45); the second is its mirror through the origin.
extern const int mgral_data_typhoon[7][3];
// The others are table entries under a second name.
extern decltype(MW61)& mgral_data_rain_light;
// decltype keeps the array extent, so stroke_count() works on the second name as it does on MW63.
// A pointer would lose it.
extern decltype(MW63)& mgral_data_rain_moderate;
extern decltype(MW65)& mgral_data_rain_heavy;
// Shares MW65 with mgral_data_rain_heavy, so a change to that array alters both symbols. Each
// still gets a list slot of its own.
extern decltype(MW65)& mgral_data_rain_storm;
extern decltype(MW101)& mgral_data_rain_downpour;
extern decltype(MW66)& mgral_data_rain_freeze_light;
extern decltype(MW67)& mgral_data_rain_freeze;
extern decltype(MW68)& mgral_data_rain_snow;
extern decltype(MW70)& mgral_data_snow_light;
extern decltype(MW71)& mgral_data_snow_moderate;
extern decltype(MW73)& mgral_data_snow_heavy;
extern decltype(MW75)& mgral_data_snow_blizzard;
extern decltype(MW85)& mgral_data_snow_shower;
extern decltype(MW6)& mgral_data_dust;
extern decltype(MW7)& mgral_data_sand;
// The light form uses the higher table number, MW34, and the plain one MW31.
extern decltype(MW34)& mgral_data_sand_storm_light;
extern decltype(MW31)& mgral_data_sand_storm;
// An aliased program is recorded twice, once for its named slot and once for its table slot.
extern decltype(MN0)& mgral_data_clear;
extern decltype(MN4)& mgral_data_cloudy;
extern decltype(MN8)& mgral_data_overcast;
extern decltype(MW10)& mgral_data_fog_light;
extern decltype(MW45)& mgral_data_fog;
extern decltype(MW95)& mgral_data_thunderstorm;
extern decltype(MW87)& mgral_data_hail;

#endif
