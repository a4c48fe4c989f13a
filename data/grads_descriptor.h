#pragma once
// A parsed GrADS data descriptor (control file): grid, levels, times, members and variables
// of one data file or of a family of files named by a time template.
#include <string>
#include <vector>

struct tagGRADS_VAR {
    char name[16];
    int levels;  // 0 for a surface field
    float units;
    char description[84];
};

// OPTIONS flags, first byte then second byte.
enum {
    GRADS_PASCALS = 0x01,
    GRADS_YREV = 0x02,
    GRADS_ZREV = 0x04,
    GRADS_TEMPLATE = 0x08,
    GRADS_SEQUENTIAL = 0x10,
    GRADS_365_DAY = 0x20,
    GRADS_BYTESWAPPED = 0x40,
    GRADS_BIG_ENDIAN = 0x80,
    GRADS_LITTLE_ENDIAN = 0x100,
    GRADS_CRAY_32BIT = 0x200,
};

struct tagGRADS_DESCRIPTOR {
    char ctl_path[260];
    char dset[260];                  // absolute, or resolved against the control file's folder
    std::vector<std::string> files;  // data files in time order (the DSET path without a template)
    int dtype;  // 1 raw binary, 2 bufr, 3 grib, 4 grib2, 5 hdfsds, 6 hdf5_grid, 7 netcdf, 8 station
    int pdef_nx, pdef_ny, pdef_kind;  // kind 0 none, 1 NPS/SPS, 2 LCC/LCCR, 3 any other
    float pdef[9];
    char index_path[260], stnmap_path[260];
    char title[256];
    float undef;
    char undef_name[255];
    int file_header, time_header, trailer, xy_header;  // bytes
    float xvar[2], yvar[2], zvar[2], sdid[2], tvar[12], toffvar[12];
    int cache_size;
    int options;           // GRADS_* flags
    int xmap, ymap, zmap;  // 1 LINEAR, 2 LEVELS
    int nx, ny, nz;
    double xstart, xinc, ystart, yinc, zstart, zinc;
    std::vector<double> xlevels, ylevels, zlevels;
    int nt;
    int tyear, tmonth, tday, thour, tminute;
    int tinc, tunit;  // unit 2 mn, 3 hr, 4 dy, 5 mo, 6 yr
    int ens_count;
    std::vector<std::string> ens_names;
    int var_count;
    std::vector<tagGRADS_VAR> vars;

    tagGRADS_DESCRIPTOR();
};

// 0; 1 when the file cannot be opened; -1 for a descriptor that cannot be read (reported).
int read_control_file(const char* path, tagGRADS_DESCRIPTOR* descriptor);
// Appends the variable of one VARS line; false when the line holds no name and level count.
bool parse_grads_variable(const char* line, tagGRADS_DESCRIPTOR* descriptor);
// Fills the data-file list from the DSET template and the times: 0, or -1 for a bad template.
int parse_time_template(tagGRADS_DESCRIPTOR* descriptor);
// The data file name of time index t (and member e) from the template; empty for a bad token.
std::string grads_template_name(const tagGRADS_DESCRIPTOR& descriptor, int t, int e);
// Date-time of time index t (minute precision).
void grads_time(const tagGRADS_DESCRIPTOR& descriptor, int t, int& year, int& month, int& day,
                int& hour, int& minute);
