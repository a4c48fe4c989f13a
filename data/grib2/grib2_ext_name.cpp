/*
 * Turns the metadata sections of a GRIB2 field into short text qualifiers and hangs them on the
 * field's short name. f_ext_name calls getExtName, which takes the short name from getName and the
 * qualifier string from f_misc, then rewrites that string piece by piece onto the end of the name.
 * f_misc gathers its pieces from f_ens, f_prob, f_spatial_proc and its own tests of the generating
 * process and product template. The getters answer -1 or null where a template lacks an item, and
 * that is how a qualifier drops out. The only state kept between calls is the counter that limits
 * the chemistry warnings.
 */
#include "data/grib2/grib2_ext_name.h"

#include <cstdio>
#include <cstring>

#include "data/grib2/grib2_getters.h"
#include "data/grib2/grib2_names.h"
#include "data/grib2/grib2_numbers.h"
#include "util/mReaderMessage.h"

namespace grib2 {

namespace {

// The names are string literals, so a pointer handed out by constituent_name stays valid for the
// whole run and must not be freed.
struct Constituent {
    int code;
    const char* name;
};

// Atmospheric chemical constituents (code table 4.230).
const Constituent CONSTITUENTS[] = {
    {0, "Ozone"},
    {1, "Water Vapour"},
    {2, "Methane"},
    {3, "Carbon Dioxide"},
    {4, "Carbon Monoxide"},
    {5, "Nitrogen Dioxide"},
    {6, "Nitrous Oxide"},
    {7, "Formaldehyde"},
    {8, "Sulphur Dioxide"},
    {9, "Ammonia"},
    {10, "Ammonium"},
    {11, "Nitrogen Monoxide"},
    {12, "Atomic Oxygen"},
    {13, "Nitrate Radical"},
    {14, "Hydroperoxyl Radical"},
    {15, "Dinitrogen Pentoxide"},
    {16, "Nitrous Acid"},
    {17, "Nitric Acid"},
    {18, "Peroxynitric Acid"},
    {19, "Hydrogen Peroxide"},
    {20, "Molecular Hydrogen"},
    {21, "Atomic Nitrogen"},
    {22, "Sulphate"},
    {23, "Radon"},
    {24, "Elemental Mercury"},
    {25, "Divalent Mercury"},
    {26, "Atomic Chlorine"},
    {27, "Chlorine Monoxide"},
    {28, "Dichlorine Peroxide"},
    {29, "Hypochlorous Acid"},
    {30, "Chlorine Nitrate"},
    {31, "Chlorine Dioxide"},
    {32, "Atomic Bromide"},
    {33, "Bromine Monoxide"},
    {34, "Bromine Chloride"},
    {35, "Hydrogen Bromide"},
    {36, "Hypobromous Acid"},
    {37, "Bromine Nitrate"},
    {10000, "Hydroxyl Radical"},
    {10001, "Methyl Peroxy Radical"},
    {10002, "Methyl Hydroperoxide"},
    {10003, "Reserved"},
    {10004, "Methanol"},
    {10005, "Formic Acid"},
    {10006, "Hydrogen Cyanide"},
    {10007, "Aceto Nitrile"},
    {10008, "Ethane"},
    {10009, "Ethene (= Ethylene)"},
    {10010, "Ethyne (= Acetylene)"},
    {10011, "Ethanol"},
    {10012, "Acetic Acid"},
    {10013, "Peroxyacetyl Nitrate"},
    {10014, "Propane"},
    {10015, "Propene"},
    {10016, "Butanes"},
    {10017, "Isoprene"},
    {10018, "Alpha Pinene"},
    {10019, "Beta Pinene"},
    {10020, "Limonene"},
    {10021, "Benzene"},
    {10022, "Toluene"},
    {10023, "Xylene"},
    {10500, "Dimethyl Sulphide"},
    {20001, "Hydrogen Chloride"},
    {20002, "CFC-11"},
    {20003, "CFC-12"},
    {20004, "CFC-113"},
    {20005, "CFC-113a"},
    {20006, "CFC-114"},
    {20007, "CFC-115"},
    {20008, "HCFC-22"},
    {20009, "HCFC-141b"},
    {20010, "HCFC-142b"},
    {20011, "Halon-1202"},
    {20012, "Halon-1211"},
    {20013, "Halon-1301"},
    {20014, "Halon-2402"},
    {20015, "Methyl Chloride (HCC-40)"},
    {20016, "Carbon Tetrachloride (HCC-10)"},
    {20017, "HCC-140a"},
    {20018, "Methyl Bromide (HBC-40B1)"},
    {20019, "Hexachlorocyclohexane (HCH)"},
    {20020, "Alpha Hexachlorocyclohexane"},
    {20021, "Hexachlorobiphenyl (PCB-153)"},
    {60000, "HOx Radical (OH+HO2)"},
    {60001, "Total Inorganic and Organic Peroxy Radicals (HO2+RO2)"},
    {60002, "Passive Ozone"},
    {60003, "NOxExpressed As Nitrogen"},
    {60004, "All Nitrogen Oxides (NOy) Expressed As Nitrogen"},
    {60005, "Total Inorganic Chlorine"},
    {60006, "Total Inorganic Bromine"},
    {60007, "Total Inorganic Chlorine Except HCl, ClONO2: ClOx"},
    {60008, "Total Inorganic Bromine Except Hbr, BrONO2:BrOx"},
    {60009, "Lumped Alkanes"},
    {60010, "Lumped Alkenes"},
    {60011, "Lumped Aromatic Coumpounds"},
    {60012, "Lumped Terpenes"},
    {60013, "Non-Methane Volatile Organic Compounds Expressed as Carbon"},
    {60014, "Anthropogenic Non-Methane Volatile Organic Compounds Expressed as Carbon"},
    {60015, "Biogenic Non-Methane Volatile Organic Compounds Expressed as Carbon"},
    {60016, "Lumped Oxygenated Hydrocarbons"},
    {62000, "Total Aerosol"},
    {62001, "Dust Dry"},
    {62002, "water In Ambient"},
    {62003, "Ammonium Dry"},
    {62004, "Nitrate Dry"},
    {62005, "Nitric Acid Trihydrate"},
    {62006, "Sulphate Dry"},
    {62007, "Mercury Dry"},
    {62008, "Sea Salt Dry"},
    {62009, "Black Carbon Dry"},
    {62010, "Particulate Organic Matter Dry"},
    {62011, "Primary Particulate Organic Matter Dry"},
    {62012, "Secondary Particulate Organic Matter Dry"},
    {65535, "Missing"},
};

// Lives as long as the program, so the limit on warnings covers the whole run and does not start
// again with each field or file.
int old_chemistry_fields = 0;  // fields with master tables version 4 or less, for the warnings

// Searches from the top because the codes have wide gaps (37 is followed by 10000), so a code
// cannot serve as an index. An unlisted code, including the -1 of a section that is too short,
// gives null, and f_misc then prints the number instead.
const char* constituent_name(int code) {
    for (const Constituent& c : CONSTITUENTS)
        if (c.code == code) return c.name;
    return nullptr;
}

// Both strings must be terminated, and text needs room for the colon and the piece. An empty piece
// leaves text untouched, so no stray colon appears: "" plus "spread" gives "spread", and adding
// "prob <5" gives "spread:prob <5".
void append(char* text, const char* piece) {
    if (!piece[0]) return;
    if (text[0]) strcat(text, ":");
    strcat(text, piece);
}

}  // namespace

// Tries the ensemble member first and the derived forecast second. The two getters accept
// different product templates (1, 11, 41, 43 against 2, 3, 4, 12), so a field has at most one of
// them and the order cannot hide a result.
int f_ens(int, unsigned char** sec, char* inv_out) {
    inv_out[0] = 0;
    int type = code_table_4_6(sec);
    if (type >= 0) {
        int pert = perturbation_number(sec);
        switch (type) {
            case 0: strcpy(inv_out, "ENS=hi-res ctl"); break;
            case 1: strcpy(inv_out, "ENS=low-res ctl"); break;
            case 2: sprintf(inv_out, "ENS=-%d", pert); break;
            case 3: sprintf(inv_out, "ENS=+%d", pert); break;
            case 4: sprintf(inv_out, "MM-ENS=%d", pert); break;
            // An unlisted type still shows both raw numbers, so the field remains distinguishable.
            default: sprintf(inv_out, "ENS=? table4.6=%d pert=%d", type, pert);
        }
        return 0;
    }
    switch (code_table_4_7(sec)) {
        // Neither kind of template: inv_out stays empty and append skips it.
        case -1: break;
        case 0: strcpy(inv_out, "ens-mean"); break;
        case 1: strcpy(inv_out, "wt ens-mean"); break;
        case 2: strcpy(inv_out, "std dev"); break;
        case 3: strcpy(inv_out, "normalized std dev"); break;
        case 4: strcpy(inv_out, "spread"); break;
        case 5: strcpy(inv_out, "large anom index"); break;
        case 6: strcpy(inv_out, "cluster mean"); break;
        default: strcpy(inv_out, "unknown derived fcst");
    }
    return 0;
}

// Reads an 11-octet run: the probability type at p[0], then for each limit one octet of scale
// factor and four of scaled value, the lower from p[1] and the upper from p[6]. The getter has
// already checked that all 11 octets are present. Types 0 and 3 use the lower limit, 1 and 4 the
// upper, and 2 both.
int f_prob(int, unsigned char** sec, char* inv_out) {
    inv_out[0] = 0;
    const unsigned char* p = code_table_4_9_location(sec);
    if (!p) return 0;
    double lower = scaled2flt(int1(p + 1), int4(p + 2));
    double upper = scaled2flt(int1(p + 6), int4(p + 7));
    switch (p[0]) {
        case 0: sprintf(inv_out, "prob <%g", lower); break;
        case 1: sprintf(inv_out, "prob >%g", upper); break;
        case 3: sprintf(inv_out, "prob >%g", lower); break;
        case 4: sprintf(inv_out, "prob <%g", upper); break;
        case 2:
            // The interval includes its lower limit and excludes its upper one. With equal limits
            // it would be empty, so that case is written as a single value.
            if (lower != upper) sprintf(inv_out, "prob >=%g <%g", lower, upper);
            else sprintf(inv_out, "prob =%g", lower);
            break;
        default: sprintf(inv_out, "probtype=%d ", p[0]);
    }
    return 0;
}

// The order of the calls fixes the order of the qualifiers in the extended name, so moving one
// changes the names that users match against.
int f_misc(int mode, unsigned char** sec, char* inv_out) {
    char piece[200];
    inv_out[0] = 0;
    f_ens(mode, sec, piece);
    append(inv_out, piece);
    f_prob(mode, sec, piece);
    append(inv_out, piece);
    // Clears the text of f_prob, which would otherwise be added a second time if the next call
    // wrote nothing.
    piece[0] = 0;
    f_spatial_proc(mode, sec, nullptr, 0, piece, nullptr);
    append(inv_out, piece);
    int process = code_table_4_3(sec);
    if (process == 6 || process == 7) append(inv_out, "analysis/forecast error");
    int pdt = code_table_4_0(sec);
    if (pdt == 40) {
        int code = code_table_4_230(sec);
        int master = GB2_MasterTable(sec), center = GB2_Center(sec);
        if (master <= 4) {
            // The count goes up for every field with an old table, before the centre is looked at.
            // Fields of centre 7 therefore print nothing but still use up the first eleven places.
            if (old_chemistry_fields++ < 11 && center != 7) {
                if (center == 98)
                    reader_message(
                        "Warning: possible incompatible chemistry table .. table turned off.\n");
                else
                    reader_message(
                        "Warning: if file made with ECMWF API, possible incompatible chemistry "
                        "table\n");
            }
        }
        const char* name = constituent_name(code);
        char chemical[200];
        // Old tables of centre 98 get the bare number even when the code is listed, since its
        // meaning there may differ: code 0 becomes "chemical_0" and not "Ozone".
        if ((master <= 4 && center == 98) || !name) sprintf(chemical, "chemical=chemical_%d", code);
        else sprintf(chemical, "chemical=%s", name);
        append(inv_out, chemical);
    } else if (pdt == 10) {
        append(inv_out, "percent probability");
    } else if (pdt == 7) {
        append(inv_out, "analysis/forecast error");
    }
    return 0;
}

// Needs name to be a real buffer with room for the short name and all qualifiers, because the text
// is written in place behind what getName left there.
int getExtName(unsigned char** sec, int mode, char* inv_out, char* name, char* desc, char* unit,
               const char* delim, const char* space) {
    getName(sec, mode, inv_out, name, desc, unit);
    char misc[1000];
    f_misc(mode, sec, misc);
    // Without qualifiers the short name stands alone, with no trailing delimiter.
    if (!misc[0]) return 0;
    char* out = name + strlen(name);
    const char* p = misc;
    while (*p) {
        // The search starts at p + 1 because after the first piece p stands on the colon that
        // ended it. Starting at p would find that same colon again and the loop would never
        // advance.
        const char* end = strchr(p + 1, ':');
        if (!end) end = p + strlen(p);
        // Drops a label up to its equals sign, looking only inside this piece: "ENS=+3" adds "+3",
        // and "chemical=Water Vapour" adds "Water_Vapour" when space is "_".
        const char* eq = static_cast<const char*>(memchr(p, '=', size_t(end - p)));
        const char* from = eq ? eq + 1 : p;
        out += sprintf(out, "%s", delim);
        // Only the first character of space is used, so each replaced character keeps its width,
        // while delim may have any length.
        for (const char* c = from; c < end; c++) *out++ = (*c == ' ' || *c == ':') ? space[0] : *c;
        *out = 0;
        p = end;
    }
    return 0;
}

int f_ext_name(int mode, unsigned char** sec, float*, unsigned, char* inv_out, void**) {
    inv_out[0] = 0;
    // A negative mode asks for no output, and the caller finds an empty string.
    if (mode < 0) return 0;
    return getExtName(sec, mode, nullptr, inv_out, nullptr, nullptr, ".", "_");
}

}  // namespace grib2
