// Built-in GRIB edition 1 parameter tables (code table 2 and its local forms).
#ifndef TALVIX_WGRIB_PARAM_TABLES_H
#define TALVIX_WGRIB_PARAM_TABLES_H

struct wgrib_param {
    int code;
    const char* name;
    const char* comment;
};

// WMO code table 2 with NCEP's local entries (the default table).
extern const wgrib_param wgrib_ncep_table[];
extern const int wgrib_ncep_table_size;
// ECMWF local table 128.
extern const wgrib_param wgrib_ecmwf128_table[];
extern const int wgrib_ecmwf128_table_size;

#endif
