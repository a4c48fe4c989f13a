// Stroke programs of the named chart symbols.
#include "mgral/mgral_symbol_data.h"

// calm: a circle drawn around the station
const int mgral_data_wind_calm[2][3] = {
    {777, 40, 0},
    {0, 0, 0},
};

// extra heavy downpour: six dots in two columns
const int mgral_data_rain_extra_downpour[13][3] = {
    {999, 20, -5}, {777, 6, 0},   {999, 35, 0}, {777, 6, 0},   {999, 0, -25},
    {777, 6, 0},   {999, -35, 0}, {777, 6, 0},  {999, 0, -25}, {777, 6, 0},
    {999, 35, 0},  {777, 6, 0},   {0, 0, 0},
};

// rain shower: downward triangle with a dot above
const int mgral_data_rain_shower[8][3] = {
    {999, 0, -20}, {888, 30, -50}, {888, 30, 50}, {888, -60, 0},
    {999, 30, 20}, {777, 6, 0},    {999, 30, 5},  {0, 0, 0},
};

// frost: a bracket opening upwards
const int mgral_data_frost[5][3] = {
    {999, -25, 20}, {888, 0, -40}, {888, 50, 0}, {888, 0, 40}, {0, 0, 0},
};

const int mgral_data_cyclostropic[9][3] = {
    {999, -32, -32}, {888, 0, 64},    {888, 64, 16}, {888, -64, -40}, {999, 64, 24},
    {888, 0, -72},   {888, -64, -16}, {888, 64, 40}, {0, 0, 0},
};

// typhoon: a circle with two arms
const int mgral_data_typhoon[7][3] = {
    {999, 0, 0},    {777, 18, 0},    {999, -12, 15}, {888, 30, 30},
    {999, -6, -60}, {888, -30, -30}, {0, 0, 0},
};

// The rain glyphs of the toolbox: two dots side by side, three in a triangle, four in a diamond.
decltype(MW61)& mgral_data_rain_light = MW61;
decltype(MW63)& mgral_data_rain_moderate = MW63;
decltype(MW65)& mgral_data_rain_heavy = MW65;
decltype(MW65)& mgral_data_rain_storm = MW65;
decltype(MW101)& mgral_data_rain_downpour = MW101;
decltype(MW66)& mgral_data_rain_freeze_light = MW66;
decltype(MW67)& mgral_data_rain_freeze = MW67;
decltype(MW68)& mgral_data_rain_snow = MW68;
decltype(MW70)& mgral_data_snow_light = MW70;
decltype(MW71)& mgral_data_snow_moderate = MW71;
decltype(MW73)& mgral_data_snow_heavy = MW73;
decltype(MW75)& mgral_data_snow_blizzard = MW75;
decltype(MW85)& mgral_data_snow_shower = MW85;
decltype(MW6)& mgral_data_dust = MW6;
decltype(MW7)& mgral_data_sand = MW7;
decltype(MW34)& mgral_data_sand_storm_light = MW34;
decltype(MW31)& mgral_data_sand_storm = MW31;
decltype(MN0)& mgral_data_clear = MN0;
decltype(MN4)& mgral_data_cloudy = MN4;
decltype(MN8)& mgral_data_overcast = MN8;
decltype(MW10)& mgral_data_fog_light = MW10;
decltype(MW45)& mgral_data_fog = MW45;
decltype(MW95)& mgral_data_thunderstorm = MW95;
decltype(MW87)& mgral_data_hail = MW87;
