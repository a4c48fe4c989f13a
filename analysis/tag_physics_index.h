// The 68 indices of a sounding, in the order of the index table.
#ifndef TALVIX_ANALYSIS_TAG_PHYSICS_INDEX_H
#define TALVIX_ANALYSIS_TAG_PHYSICS_INDEX_H

// Sizes both the value array and the name table, so it must equal the number of enumerators below,
// whose last, IDX_Hd_204, is 67.
const int kPhysicsIndexCount = 68;

// Has no initialiser of its own: a local record holds indeterminate values until
// init_physics_index has run.
struct tag_physics_index {
    double value[kPhysicsIndexCount];
};

// Subscripts into tag_physics_index::value, counted from 0 without gaps. A new entry in the middle
// shifts the ones after it, so the name table must change in step.
enum tlogp_index_id {
    IDX_A,
    IDX_Tc,
    IDX_IQ,
    IDX_TT,
    IDX_LI,
    IDX_SI,
    IDX_K,
    IDX_mK,
    IDX_DCI,
    IDX_SLW,
    IDX_Wd_C,
    IDX_Wd_D,
    IDX_Wd_L,
    IDX_Wd_P,
    IDX_Wd_S,
    IDX_BLI,
    IDX_BI,
    IDX_BIC,
    IDX_Faust,
    IDX_IC,
    IDX_ICC,
    IDX_ILC,
    IDX_JI,
    IDX_TMJ,
    IDX_Teffer,
    IDX_ChTT,
    IDX_mKO,
    IDX_Shr,
    IDX_Ls,
    IDX_w_cape,
    IDX_w_cin,
    IDX_Wm,
    IDX_MDPI,
    IDX_VV,
    IDX_SWEAT,
    IDX_SSI,
    IDX_SWISS00,
    IDX_SWISS12,
    IDX_TQG,
    IDX_SRH,
    IDX_Dm,
    IDX_BRN,
    IDX_CAPE,
    IDX_CIN,
    IDX_GCAPE,
    IDX_EHI,
    IDX_WCAPE,
    IDX_Dc,
    IDX_aa4,
    IDX_aa8,
    IDX_ZH,
    IDX_Zm20H,
    IDX_Zm30H,
    IDX_TCL_P,
    IDX_TCL_T,
    IDX_ELC_P,
    IDX_ELC_T,
    IDX_LFC_P,
    IDX_LFC_T,
    IDX_CCL_P,
    IDX_CCL_T,
    IDX_CCL_mod,
    IDX_YDC_P,
    IDX_YDC_T,
    IDX_Wd_EL,
    IDX_Ld_EL,
    IDX_Hd_020,
    IDX_Hd_204
};

// The result points to a string literal, which the caller must not free.
const char* physics_index_name(int i);              // "A" ... "Hd_204"; null out of range
void init_physics_index(tag_physics_index& index);  // every value 9999

#endif
