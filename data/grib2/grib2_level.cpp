/*
 * Builds the level text of a field from the type codes and values of its two fixed surfaces. f_lev
 * fetches the surfaces and the centre and hands them to level2. level2 has its own wording for
 * pairs that form a known layer, and otherwise joins the texts level1 gives for the single
 * surfaces. level1 tries the table of centre 7 first, then the general one. Nothing is kept
 * between calls.
 */
#include "data/grib2/grib2_level.h"

#include <cstdio>
#include <cstring>

#include "data/grib2/grib2_getters.h"

namespace grib2 {

namespace {

// The strings serve as printf formats with at most one %g, which level1 fills with the value. The
// default keeps the result non-null, and level1 relies on that when it searches the string.
const char* level_text(int type) {
    switch (type) {
        case 1: return "surface";
        case 2: return "cloud base";
        case 3: return "cloud top";
        case 4: return "0C isotherm";
        case 5: return "level of adiabatic condensation from sfc";
        case 6: return "max wind";
        case 7: return "tropopause";
        case 8: return "top of atmosphere";
        case 9: return "sea bottom";
        case 10: return "entire atmosphere";
        case 11: return "cumulonimbus base";
        case 12: return "cumulonimbus top";
        case 20: return "%g K level";
        case 100: return "%g mb";
        case 101: return "mean sea level";
        case 102: return "%g m above mean sea level";
        case 103: return "%g m above ground";
        case 104: return "%g sigma level";
        case 105: return "%g hybrid level";
        case 106: return "%g m underground";
        case 107: return "%g K isentropic level";
        case 108: return "%g mb above ground";
        case 109: return "PV=%g (Km^2/kg/s) surface";
        case 111: return "%g Eta level";
        case 117: return "mixed layer depth";
        case 118: return "hybrid height level";
        case 119: return "hybrid pressure level";
        case 160: return "%g m below sea level";
        default: return "reserved";
    }
}

// Returns null for a code without a text of its own, which sends level1 on to the general rules. A
// new entry containing %g also needs a branch in level1, because the other entries are copied
// literally.
const char* ncep_level_text(int type) {
    switch (type) {
        case 200: return "entire atmosphere (considered as a single layer)";
        case 201: return "entire ocean (considered as a single layer)";
        case 204: return "highest tropospheric freezing level";
        case 206: return "grid scale cloud bottom level";
        case 207: return "grid scale cloud top level";
        case 209: return "boundary layer cloud bottom level";
        case 210: return "boundary layer cloud top level";
        case 211: return "boundary layer cloud layer";
        case 212: return "low cloud bottom level";
        case 213: return "low cloud top level";
        case 214: return "low cloud layer";
        case 215: return "cloud ceiling";
        case 220: return "planetary boundary layer";
        case 221: return "layer between two hybrid levels";
        case 222: return "middle cloud bottom level";
        case 223: return "middle cloud top level";
        case 224: return "middle cloud layer";
        case 232: return "high cloud bottom level";
        case 233: return "high cloud top level";
        case 234: return "high cloud layer";
        case 235: return "%gC ocean isotherm";
        case 236: return "layer between two depths below ocean surface";
        case 237: return "bottom of ocean mixed layer";
        case 238: return "bottom of ocean isothermal layer";
        case 239: return "layer ocean surface and 26C ocean isothermal level";
        case 240: return "ocean mixed layer";
        case 241: return "%g in sequence";
        case 242: return "convective cloud bottom level";
        case 243: return "convective cloud top level";
        case 244: return "convective cloud layer";
        case 245: return "lowest level of the wet bulb zero";
        case 246: return "maximum equivalent potential temperature level";
        case 247: return "equilibrium level";
        case 248: return "shallow convective cloud bottom level";
        case 249: return "shallow convective cloud top level";
        case 251: return "deep convective cloud bottom level";
        case 252: return "deep convective cloud top level";
        case 253: return "lowest bottom level of supercooled liquid water layer";
        case 254: return "highest top level of supercooled liquid water layer";
        default: return nullptr;
    }
}

}  // namespace

// Overwrites inv_out from its first character, so a caller that wants to append passes the end of
// its string. The undef flag matters just for local types without a text; elsewhere the value is
// printed whenever the format has a place for it.
int level1(int, int type, int undef, float value, int center, char* inv_out) {
    const char* ncep = center == 7 ? ncep_level_text(type) : nullptr;
    if (ncep) {
        // The value is in tenths of a degree here: 200 gives "20C ocean isotherm".
        if (type == 235) sprintf(inv_out, ncep, double(value / 10.0f));
        else if (type == 241) sprintf(inv_out, ncep, double(value));
        else strcpy(inv_out, ncep);
        return 0;
    }
    // Pressures are stored in Pa and printed in mb: 50000 gives "500 mb".
    if (type == 100 || type == 108) value = float(value * 0.01);
    // Has to be tested before the range from 192 up, or an absent surface would be printed as a
    // local level type.
    if (type == 255) {
        inv_out[0] = 0;
    } else if (type >= 192) {
        // Centre 7 also gets here, for codes its own table lacks: type 250 with value 3 gives
        // "NCEP level type 250 3".
        const char* who = center == 7 ? "NCEP" : "local";
        if (undef) sprintf(inv_out, "%s level type %d", who, type);
        else sprintf(inv_out, "%s level type %d %g", who, type, double(value));
    } else {
        const char* text = level_text(type);
        // Texts without a place for a number are copied, which drops the value: type 1 is
        // "surface" whatever its value.
        if (strstr(text, "%g")) sprintf(inv_out, text, double(value));
        else strcpy(inv_out, text);
    }
    return 0;
}

// The tests run from the special pairs to the general case. Most pairs need equal types on both
// sides; the two column texts depend on order, so 1 then 8 is "atmos col" while 8 then 1 falls
// through to the joined form.
int level2(int mode, int type1, int undef1, float value1, int type2, int undef2, float value2,
           int center, char* inv_out) {
    const double x = value1, y = value2;
    // Layers do not pass through level1, so they convert units themselves: 85000 and 50000 give
    // "850-500 mb". For centre 7, type 236 is scaled by ten, and 3 and 5 give "30-50 m ocean
    // layer".
    if (type1 == 100 && type2 == 100)
        sprintf(inv_out, "%g-%g mb", double(value1 / 100.0f), double(value2 / 100.0f));
    else if (type1 == 102 && type2 == 102) sprintf(inv_out, "%g-%g m above mean sea level", x, y);
    else if (type1 == 103 && type2 == 103) sprintf(inv_out, "%g-%g m above ground", x, y);
    else if (type1 == 104 && type2 == 104) sprintf(inv_out, "%g-%g sigma layer", x, y);
    else if (type1 == 105 && type2 == 105) sprintf(inv_out, "%g-%g hybrid layer", x, y);
    else if (type1 == 106 && type2 == 106) sprintf(inv_out, "%g-%g m below ground", x, y);
    else if (type1 == 107 && type2 == 107) sprintf(inv_out, "%g-%g K isentropic layer", x, y);
    else if (type1 == 108 && type2 == 108)
        sprintf(inv_out, "%g-%g mb above ground", double(value1 / 100.0f), double(value2 / 100.0f));
    else if (type1 == 160 && type2 == 160) sprintf(inv_out, "%g-%g m below sea level", x, y);
    else if (type1 == 1 && type2 == 8) strcpy(inv_out, "atmos col");
    else if (type1 == 9 && type2 == 1) strcpy(inv_out, "ocean column");
    else if (center == 7 && type1 == 235 && type2 == 235)
        sprintf(inv_out, "%g-%gC ocean isotherm layer", double(value1 / 10.0f),
                double(value2 / 10.0f));
    else if (center == 7 && type1 == 236 && type2 == 236)
        sprintf(inv_out, "%g-%g m ocean layer", double(value1 * 10.0f), double(value2 * 10.0f));
    else if (type1 == 255 && type2 == 255) strcpy(inv_out, "no_level");
    else {
        // Reached by single surfaces and by mixed pairs; the undef flags take effect only from
        // here on.
        level1(mode, type1, undef1, value1, center, inv_out);
        // Type 255 means there is no second surface, so type 103 with value 2 stays "2 m above
        // ground".
        if (type2 != 255) {
            strcat(inv_out, " - ");
            // Continues at the terminating null that strcat left. Type 1 followed by type 100 with
            // 70000 gives "surface - 700 mb".
            level1(mode, type2, undef2, value2, center, inv_out + strlen(inv_out));
        }
    }
    return 0;
}

// The output is emptied before the mode test, so a negative mode yields an empty string rather
// than leftover text.
int f_lev(int mode, unsigned char** sec, float*, unsigned, char* inv_out, void**) {
    inv_out[0] = 0;
    if (mode < 0) return 0;
    int type1, type2, undef1, undef2;
    float value1, value2;
    // Surfaces that are both absent arrive as type 255 and end up as "no_level" in level2.
    fixed_surfaces(sec, &type1, &value1, &undef1, &type2, &value2, &undef2);
    level2(mode, type1, undef1, value1, type2, undef2, value2, GB2_Center(sec), inv_out);
    return 0;
}

}  // namespace grib2
