#pragma once
// Parameter short names of GRIB2 fields and the spatial-processing qualifier.

namespace grib2 {

struct ParameterRow {
    int disc;  // discipline; negative ends the table
    int mtab;  // 1 WMO entry, 0 local entry, -1 any version
    int cntr;  // centre of a local entry
    int ltab;  // local tables version of a local entry
    int cat;   // parameter category
    int num;   // parameter number
    const char* name;
    const char* desc;
    const char* unit;
};

extern const ParameterRow gribtab[];
extern const ParameterRow tigge_gribtab[];

// First row of table matching the field's parameter; null when none.
const ParameterRow* search_gribtab(const ParameterRow* table, int discipline, unsigned char** sec,
                                   int category, int number);
// Short name ("TMP", or "var%d_%d_%d") into name; each output may be null. Returns 0.
int getName(unsigned char** sec, int mode, char* inv_out, char* name, char* desc, char* unit);
// "spatial ave" etc. for product template 15 (mode >= 0); returns 0.
int f_spatial_proc(int mode, unsigned char** sec, float* data, unsigned ndata, char* inv_out,
                   void** local);

}  // namespace grib2
