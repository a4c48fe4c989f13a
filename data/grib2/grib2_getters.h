#pragma once
// Code-table and flag-table entries of a field, located by its templates.
// Each returns -1 when the field's template has no such entry (or its section is too short).
#include "data/grib2/grib2_message.h"

namespace grib2 {

int GB2_Center(unsigned char** sec);  // originating centre, 7 = NCEP
int GB2_MasterTable(unsigned char** sec);
int GB2_LocalTable(unsigned char** sec);
int GB2_Discipline(unsigned char** sec);
int GB2_ParmCat(unsigned char** sec);
int GB2_ParmNum(unsigned char** sec);
unsigned GB2_Sec3_npts(unsigned char** sec);  // number of data points, 0 when unreadable

int code_table_1_2(unsigned char** sec);
int code_table_1_3(unsigned char** sec);
int code_table_3_1(unsigned char** sec);
int code_table_3_11(unsigned char** sec);
int code_table_4_0(unsigned char** sec);
int code_table_4_3(unsigned char** sec);
int code_table_4_4(unsigned char** sec);
int forecast_time_in_units(unsigned char** sec);
int code_table_4_6(unsigned char** sec);
int perturbation_number(unsigned char** sec);
int code_table_4_7(unsigned char** sec);
unsigned char* code_table_4_9_location(unsigned char** sec);  // probability block, or null
int code_table_4_10(unsigned char** sec);
int code_table_4_15(unsigned char** sec);
int code_table_4_230(unsigned char** sec);
int code_table_5_0(unsigned char** sec);
int code_table_5_1(unsigned char** sec);
int code_table_5_4(unsigned char** sec);
int code_table_5_5(unsigned char** sec);
int code_table_5_6(unsigned char** sec);
int code_table_6_0(unsigned char** sec);
int flag_table_3_3(unsigned char** sec);
int flag_table_3_4(unsigned char** sec);
int flag_table_3_5(unsigned char** sec);

// Types (code table 4.5, 255 absent), values and not-given flags of the two fixed surfaces.
int fixed_surfaces(unsigned char** sec, int* type1, float* value1, int* undef1, int* type2,
                   float* value2, int* undef2);
// Number (0..2) of substitutes for missing values, written to *first and *second.
int sub_missing_values(unsigned char** sec, float* first, float* second);
// End of the overall time interval of PDT 8..14: 0, else 1 with zeros.
int stat_proc_verf_time(unsigned char** sec, int* year, int* month, int* day, int* hour,
                        int* minute, int* second);

}  // namespace grib2
