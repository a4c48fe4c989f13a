// Element and level tables of the GRIB2 reader, and the level of a field from its surfaces.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/read_grib2_common.h"

namespace grib2 {

const ImportRow GB2NcepImportTable[22] = {
    {0, "PRES", "Pressure [hPa]"},
    {0, "PRMSL", "Pressure [hPa]"},
    {1, "HGT", "Geopotential height [10gpm]"},
    {2, "TMP", "Temperature [C]"},
    {4, "DPT", "Dewpoint Temperature [C]"},
    {5, "UGRD", "u wind [m/s]"},
    {6, "VGRD", "v wind [m/s]"},
    {7, "VVEL", "Pressure vertical velocity [Pa/s]"},
    {13, "SPFH", "Specific humidity [g/kg]"},
    {14, "RH", "Relative humidity [%]"},
    {18, "ABSV", "Absolute vorticity [/s]"},
    {9, "TCDC", "Total Cloud Coverage"},
    {30, "TPRATE", "Precipitation"},
    {30, "APCP", "Precipitation"},
    {31, "CAPE", "CAPE"},
    {38, "TSRWE", "Snow fall [m]"},
    {39, "SNOD", "Snow depth [m]"},
    {40, "TMAX", "Max Temperature [C]"},
    {41, "TMIN", "Min Temperature [C]"},
    {43, "TCWAT", "Total column water [kg/m2]"},
    {43, "PWAT", "Total column water [kg/m2]"},
    {44, "CLWMR", "Cloud water mixing ratio [kg/kg]"},
};

namespace {

struct LevelRow {
    int code;
    const char* name;
    const char* unit;  // null: no unit
};

const LevelRow GB2_levelCodecTable[] = {
    {1, "Surface", nullptr},
    {2, "CloudBaseLevel", nullptr},
    {3, "CloudTopLevel", nullptr},
    {4, "0CIsothermLevel", nullptr},
    {6, "MaxWindLevel", nullptr},
    {7, "TropopauseLevel", nullptr},
    {10, "EntireAtmosphere", nullptr},
    {100, "Isobaric", "hPa"},
    {101, "MeanSeaLevel", nullptr},
    {102, "MetersAboveMSL", "meters"},
    {103, "MetersAboveGround", "meters"},
    {104, "SigmaLevel", "1e-6 sigma"},
    {106, "CentimetersBelowGround", "cm"},
    {107, "IsentropicLevel", "K"},
    {108, "hPaAboveGround", "hPa"},
    {109, "PVsurface", "PV unit"},
    {200, "EntireAtmosphere", nullptr},
    {204, "TroposphericFreezingLevel", nullptr},
    {212, "LowCloudBottom", nullptr},
    {213, "LowCloudTop", nullptr},
    {220, "PlanetaryBoundaryLayer", nullptr},
    {222, "MidCloudBottom", nullptr},
    {223, "MidCloudTop", nullptr},
    {232, "HighCloudBottom", nullptr},
    {233, "HighCloudTop", nullptr},
};

// Isobaric surfaces above 1 hPa keep their value in Pa under a level type of their own,
// so that 0.5 hPa and 0.1 hPa stay distinct (code 99 is reserved in code table 4.5).
const int ISOBARIC_PA = 99;

}  // namespace

int import_row(const char* name) {
    for (int i = 0; i < 22; i++)
        if (strcmp(GB2NcepImportTable[i].name, name) == 0) return i;
    return -1;
}

void level_names(int type, char* name, char* unit) {
    if (type == ISOBARIC_PA) {
        strcpy(name, "IsobaricInPa");
        strcpy(unit, "Pa");
        return;
    }
    for (int i = int(sizeof GB2_levelCodecTable / sizeof GB2_levelCodecTable[0]) - 1; i >= 0; i--) {
        if (GB2_levelCodecTable[i].code == type) {
            strcpy(name, GB2_levelCodecTable[i].name);
            strcpy(unit, GB2_levelCodecTable[i].unit ? GB2_levelCodecTable[i].unit : "");
            return;
        }
    }
    sprintf(name, "UnknownLevel(%d)", type);
    strcpy(unit, "UnknownLevelUnit");
}

// Truncates toward zero into the int range (NaN gives 0): surface values come from the file.
static int clamp_level(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483647.0) return -2147483647;
    return int(v);
}

void field_level(unsigned char** sec, const char* level_text, int* level, int* level_type) {
    int type1, type2, undef1, undef2;
    float value1, value2;
    fixed_surfaces(sec, &type1, &value1, &undef1, &type2, &value2, &undef2);
    *level_type = type1;
    *level = 0;
    const double s = value1;
    if (type2 == 255) {
        if (type1 == 200 || undef1) {
            *level = 0;  // no value: "9.999e+18 mb" and the like are not levels
        } else if (type1 == 109) {
            *level = clamp_level(s > 0 ? s * 1e6 + 0.5 : s * 1e6 - 0.5);
        } else if ((type1 == 100 || type1 == 108) && s < 100.0) {
            *level = clamp_level(std::floor(s + 0.5));
            *level_type = ISOBARIC_PA;
        } else if (type1 == 104) {
            *level = clamp_level(std::floor(s * 1e6 + 0.5));  // level unit "1e-6 sigma"
        } else if (type1 == 106) {
            *level = clamp_level(std::floor(s * 100.0 + 0.5));  // level unit "cm"
        } else {
            // Leading integer of the level text ("500 mb" gives 500), 0 when there is none.
            char* end = nullptr;
            long v = strtol(level_text, &end, 10);
            *level = end == level_text ? 0 : clamp_level(double(v));
        }
    } else if (type1 == 1) {
        *level = 0;
    } else if (type1 == 108) {
        *level = clamp_level(s * 0.01);
    } else {
        *level = clamp_level(double(float(value1 * 100.0f)));
    }
}

const char* center_name(int center) {
    switch (center) {
        case 54: return "CMC";
        case 38: return "BABJ";
        case 7: return "NCEP";
        default: return "UnknownCenter";
    }
}

}  // namespace grib2
