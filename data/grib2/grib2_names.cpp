/*
 * Translates a field's parameter numbers into a name, description and unit, and describes spatial
 * processing. getName looks in the main table and, for certain production statuses, in a second
 * one, both through search_gribtab. f_spatial_proc is independent of that lookup and appends its
 * text to what the caller already has.
 */
#include "data/grib2/grib2_names.h"

#include <cstdio>
#include <cstring>

#include "data/grib2/grib2_getters.h"

namespace grib2 {

const ParameterRow* search_gribtab(const ParameterRow* table, int discipline, unsigned char** sec,
                                   int category, int number) {
    int master = GB2_MasterTable(sec);
    // WMO entries keep their meaning in every later master table version.
    bool wmo_version = master >= 1 && master <= 254;
    // Codes from 192 up are for local use, so the centre and local table version must match as
    // well, while the master table version is ignored. A row with a negative disc ends the table,
    // and the first match wins.
    if (category >= 192 || number >= 192) {
        int center = GB2_Center(sec), local = GB2_LocalTable(sec);
        for (const ParameterRow* row = table; row->disc >= 0; row++)
            if (row->disc == discipline && row->cntr == center && row->ltab == local &&
                row->cat == category && row->num == number)
                return row;
        return nullptr;
    }
    // Rows with mtab 1 serve versions 1 to 254, and rows with mtab -1 serve whatever version the
    // field states.
    for (const ParameterRow* row = table; row->disc >= 0; row++)
        if (row->disc == discipline && row->cat == category && row->num == number &&
            ((row->mtab == 1 && wmo_version) || row->mtab == -1))
            return row;
    return nullptr;
}

// The output pointers may be null. Unknown parameters get a made-up name: discipline 0, category
// 1, number 200 gives "var0_1_200".
int getName(unsigned char** sec, int, char* inv_out, char* name, char* desc, char* unit) {
    int discipline = GB2_Discipline(sec), category = GB2_ParmCat(sec), number = GB2_ParmNum(sec);
    const ParameterRow* row = search_gribtab(gribtab, discipline, sec, category, number);
    int status = code_table_1_3(sec);
    // Statuses 4 and 5 mark TIGGE products; their table is consulted only after the main one
    // fails.
    if (!row && (status == 4 || status == 5))
        row = search_gribtab(tigge_gribtab, discipline, sec, category, number);
    if (row) {
        if (name) strcpy(name, row->name);
        if (desc) strcpy(desc, row->desc);
        if (unit) strcpy(unit, row->unit);
    } else {
        if (name) sprintf(name, "var%d_%d_%d", discipline, category, number);
        if (desc) strcpy(desc, "desc");
        if (unit) strcpy(unit, "unit");
    }
    if (inv_out) inv_out[0] = 0;
    return 0;
}

int f_spatial_proc(int mode, unsigned char** sec, float*, unsigned, char* inv_out, void**) {
    if (mode < 0 || code_table_4_0(sec) != 15) return 0;
    const char* kind = nullptr;
    switch (code_table_4_10(sec)) {
        case 0: kind = "ave"; break;
        case 1: kind = "acc"; break;
        case 2: kind = "max"; break;
        case 3: kind = "min"; break;
        case 4: kind = "last-first"; break;
        case 5: kind = "RMS"; break;
        case 6: kind = "StdDev"; break;
        case 7: kind = "covar"; break;
        case 8: kind = "first-last"; break;
        case 9: kind = "ratio"; break;
        case 51: kind = "climo"; break;
        case 255: kind = "missing"; break;
    }
    // Appends, so inv_out must already hold a terminated string.
    char* out = inv_out + strlen(inv_out);
    int type = code_table_4_15(sec);
    if (kind) out += sprintf(out, "spatial %s", kind);
    else out += sprintf(out, "unspecified spatial filter=%d", type);
    if (mode > 0) {
        // Prints -1 when section 4 is too short to hold the octet.
        int points = section_has(sec, 4, 36, 1) ? sec[4][36] : -1;
        sprintf(out, ",code table 4.15=%d,#points=%d", type, points);
    }
    return 0;
}

}  // namespace grib2
