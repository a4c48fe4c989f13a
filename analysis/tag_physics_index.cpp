/*
 * Maps index numbers to their names and resets a record of index values to missing.
 */
#include "analysis/tag_physics_index.h"

namespace {

// Position is the only link to tlogp_index_id: entry 42 is "CAPE" because IDX_CAPE is 42. Insert
// or move a name only together with its enumerator; a short list would compile and leave null
// names at the end.
const char* const kNames[kPhysicsIndexCount] = {
    "A",       "Tc",      "IQ",     "TT",     "LI",    "SI",    "K",      "mK",      "DCI",
    "SLW",     "Wd_C",    "Wd_D",   "Wd_L",   "Wd_P",  "Wd_S",  "BLI",    "BI",      "BIC",
    "Faust",   "IC",      "ICC",    "ILC",    "JI",    "TMJ",   "Teffer", "ChTT",    "mKO",
    "Shr",     "Ls",      "w_cape", "w_cin",  "Wm",    "MDPI",  "VV",     "SWEAT",   "SSI",
    "SWISS00", "SWISS12", "TQG",    "SRH",    "Dm",    "BRN",   "CAPE",   "CIN",     "GCAPE",
    "EHI",     "WCAPE",   "Dc",     "aa4",    "aa8",   "ZH",    "Zm20H",  "Zm30H",   "TCL_P",
    "TCL_T",   "ELC_P",   "ELC_T",  "LFC_P",  "LFC_T", "CCL_P", "CCL_T",  "CCL_mod", "YDC_P",
    "YDC_T",   "Wd_EL",   "Ld_EL",  "Hd_020", "Hd_204"};

}  // namespace

const char* physics_index_name(int i) {
    return i >= 0 && i < kPhysicsIndexCount ? kNames[i] : nullptr;
}

void init_physics_index(tag_physics_index& index) {
    for (double& x : index.value) x = 9999.0;
}
