// Starts and steps are written with all the digits they need, so fine grids (0.125 degrees
// and finer) open where they belong.
#include "data/grads_export.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/umTime.h"
#include "util/mReaderMessage.h"

namespace {

// Writes a grid held in memory as three files that belong together: a GrADS control file, the raw
// 4-byte values and a script that opens and draws them. Both converters derive the paths from the
// control file's name and copy the grid's layout into a Geometry, which settles row order for
// descriptor, values and script alike. The control file is finished before the values are written,
// and the script comes last. A failure is reported and gives -1, but files already written stay on
// disk.
const size_t kMaxPath = 267;
const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                           "jul", "aug", "sep", "oct", "nov", "dec"};

// ctl, dat and gs are the paths to open. base_name and dat_name have no folder, because they are
// written into the files, where names are relative.
struct Paths {
    std::string ctl, dat, gs, base_name, dat_name;
};

bool make_paths(const char* path, Paths& p) {
    if (!path || strlen(path) > kMaxPath) {
        reader_message("Fail to open files.\n");
        return false;
    }
    p.ctl = path;
    std::string base = path;
    // "/a/x.ctl" leads to "/a/x.dat" and "/a/x.gs". A path without the extension is used as the
    // control file as it stands, and the other two are appended to it.
    size_t cut = base.find(".ctl");
    if (cut == std::string::npos) cut = base.find(".CTL");
    if (cut != std::string::npos) base = base.substr(0, cut);
    p.dat = base + ".dat";
    p.gs = base + ".gs";
    size_t slash = base.rfind('/');
    p.base_name = slash == std::string::npos ? base : base.substr(slash + 1);
    slash = p.dat.rfind('/');
    p.dat_name = slash == std::string::npos ? p.dat : p.dat.substr(slash + 1);
    return true;
}

struct Geometry {
    int nx, ny;
    double lon_start, lon_step, lon_end, lat_start, lat_step, lat_end;
    // Decided by the two end latitudes, not by the sign of lat_step.
    bool south_first() const { return lat_end > lat_start; }
    double south() const { return south_first() ? lat_start : lat_end; }
    double north() const { return south_first() ? lat_end : lat_start; }
};

// Serves both grid types, which share these field names. The values must follow the order in which
// Geometry declares its members.
template <typename Grid>
Geometry geometry_of(const Grid& g) {
    return Geometry{g.nx,      g.ny,        g.lon_start, g.lon_step,
                    g.lon_end, g.lat_start, g.lat_step,  g.lat_end};
}

// Ends after the VARS line: the caller must add exactly vars variable lines and ENDVARS.
void write_descriptor(FILE* f, const Paths& p, const char* title, const Geometry& g, int level,
                      int year, int month, int day, int hour, int forecast_hour, int vars) {
    fprintf(f, "DSET ^%s\n", p.dat_name.c_str());
    fprintf(f, "TITLE %s\n", title);
    // The same value that write_values stores in missing cells; the two have to change together.
    fprintf(f, "UNDEF 1.0e35\n");
    fprintf(f, "XDEF %d LINEAR %.6f %.6f\n", g.nx, g.lon_start, g.lon_step);
    // YDEF has to rise from south to north. A grid from 60 down to 10 with step -2.5 is written as
    // start 10, step 2.5, and write_values turns its rows to match.
    if (g.south_first()) fprintf(f, "YDEF %d LINEAR %.6f %.6f\n", g.ny, g.lat_start, g.lat_step);
    else fprintf(f, "YDEF %d LINEAR %.6f %.6f\n", g.ny, g.lat_end, -g.lat_step);
    fprintf(f, "ZDEF 1 LEVELS %d\n", level);
    // The time written is the base time moved by the forecast hours. A negative forecast is
    // widened before the sign change, so even the smallest int is handled.
    int y = year, mo = month, d = day, h = hour, mi = 0, s = 0;
    if (forecast_hour >= 0) timeadd(&y, &mo, &d, &h, &mi, &s, unsigned(forecast_hour), 3);
    else timesub(&y, &mo, &d, &h, &mi, &s, unsigned(-(long long)forecast_hour), 3);
    // Keeps the month usable as an index into the name table.
    if (mo < 1 || mo > 12) mo = 1;
    char increment[32];
    const int fh = forecast_hour;
    // The file has one time, so the step is nominal. Whole division picks a coarser unit as the
    // forecast grows: 36 gives 36hr, 120 gives 5dy, 2400 gives 3mo with months of 30 days.
    if (fh <= 0) snprintf(increment, sizeof increment, "1hr");
    else if (fh < 100) snprintf(increment, sizeof increment, "%2dhr", fh);
    else if (fh < 2400) snprintf(increment, sizeof increment, "%2ddy", fh / 24);
    else if (fh < 240000) snprintf(increment, sizeof increment, "%2dmo", fh / 720);
    else snprintf(increment, sizeof increment, "%2dyr", fh / 8640);
    fprintf(f, "TDEF 1 LINEAR %02dz%02d%s%04d %s\n", h, d, kMonths[mo - 1], y, increment);
    fprintf(f, "VARS %d\n", vars);
}

// Rows south to north, missing cells as 1.0e35.
bool write_values(FILE* f, const double* values, const Geometry& g) {
    if (!values) return false;
    std::vector<float> row(size_t(g.nx));
    for (int r = 0; r < g.ny; ++r) {
        // For a grid stored from the north, output row 0 is taken from input row ny - 1.
        const int from = g.south_first() ? r : g.ny - 1 - r;
        const double* in = values + size_t(from) * size_t(g.nx);
        for (int c = 0; c < g.nx; ++c) {
            // Narrowed before the comparison, so that the value and the missing mark carry the
            // same float rounding.
            float v = float(in[c]);
            row[size_t(c)] =
                (std::isnan(v) || std::fabs(v - float(micaps_data4::undef)) < 1e-6f) ? 1.0e35f : v;
        }
        // Values go out in the machine's own byte order, and the descriptor names no other. A
        // short write stops at once.
        if (fwrite(row.data(), 4, row.size(), f) != row.size()) return false;
    }
    return true;
}

void write_script_head(FILE* f, const Paths& p, const Geometry& g, int level) {
    fprintf(f, "'reinit'\n'set grads off'\n'set mpdset mres'\n");
    fprintf(f, "'enable print %s.gmf'\n", p.base_name.c_str());
    // Opened by bare name, so the script has to be run from the folder that holds the control
    // file.
    fprintf(f, "'open %s'\n", p.base_name.c_str());
    fprintf(f, "'set lon %.4f %.4f'\n", g.lon_start, g.lon_end);
    fprintf(f, "'set lat %.4f %.4f'\n", g.south(), g.north());
    fprintf(f, "'set lev %d'\n'set t 1'\n", level);
}

void write_script_tail(FILE* f, const char* title) {
    fprintf(f, "'draw title %s'\n'print'\n'disable print'\n'close 1'\n", title);
}

// fclose runs first, so the file is closed even when ok is false, and an error that shows up only
// in the final flush still counts as a failure.
bool close_all(FILE* f, bool ok) { return fclose(f) == 0 && ok; }

int fail_write(const char* what) {
    reader_message("convert_gxgrid(): fail to write %s.\n", what);
    return -1;
}

template <typename Grid>
bool valid_grid(const Grid& g) {
    return g.nx > 0 && g.ny > 0;
}

}  // namespace

int convert_datatype4_gxgrid(const char* path, const micaps_data4& grid) {
    Paths p;
    if (!make_paths(path, p)) return -1;
    if (!valid_grid(grid) || !grid.gridPtr()) {
        reader_message("convert_datatype4_gxgrid(): the grid has no values.\n");
        return -1;
    }
    FILE* ctl = fopen(p.ctl.c_str(), "w");
    FILE* dat = fopen(p.dat.c_str(), "wb");
    // One of the two may have opened; it is closed here, and the null one must not be passed to
    // fclose.
    if (!ctl || !dat) {
        if (ctl) fclose(ctl);
        if (dat) fclose(dat);
        reader_message("Fail to open files.\n");
        return -1;
    }
    const Geometry g = geometry_of(grid);
    write_descriptor(ctl, p, grid.description, g, grid.level, grid.year, grid.month, grid.day,
                     grid.hour, grid.forecast_hour, 1);
    // The name "height" is the one the script displays, and the single line matches the count of 1
    // passed above.
    fprintf(ctl, "height 1 99 Height\nENDVARS\n");
    // ferror is evaluated before close_all closes the stream. The data file is still open at this
    // point, so the failure branch closes it as well.
    if (!close_all(ctl, !ferror(ctl))) {
        fclose(dat);
        return fail_write(p.ctl.c_str());
    }
    if (!close_all(dat, write_values(dat, grid.gridPtr(), g))) return fail_write(p.dat.c_str());
    FILE* gs = fopen(p.gs.c_str(), "w");
    if (!gs) {
        reader_message("Fail to open files.\n");
        return -1;
    }
    write_script_head(gs, p, g, grid.level);
    fprintf(gs,
            "'set gxout contour'\n'set cint %f'\n'set cmin %f'\n'set cmax %f'\n'display height'\n",
            double(float(grid.contour_interval)), double(float(grid.contour_first)),
            double(float(grid.contour_last)));
    write_script_tail(gs, grid.description);
    return close_all(gs, !ferror(gs)) ? 0 : fail_write(p.gs.c_str());
}

int convert_datatype11_gxgrid(const char* path, const micaps_data11& grid) {
    Paths p;
    if (!make_paths(path, p)) return -1;
    if (!valid_grid(grid) || !grid.gridPtrU() || !grid.gridPtrV()) {
        reader_message("convert_datatype11_gxgrid(): the grid has no values.\n");
        return -1;
    }
    FILE* ctl = fopen(p.ctl.c_str(), "w");
    FILE* dat = fopen(p.dat.c_str(), "wb");
    if (!ctl || !dat) {
        if (ctl) fclose(ctl);
        if (dat) fclose(dat);
        reader_message("Fail to open files.\n");
        return -1;
    }
    const Geometry g = geometry_of(grid);
    write_descriptor(ctl, p, grid.description, g, grid.level, grid.year, grid.month, grid.day,
                     grid.hour, grid.forecast_hour, 2);
    // Two lines for the count of 2 passed above. Their order fixes how the data file is read.
    fprintf(ctl, "U 1 99 Wind U component\nV 1 99 Wind V component\nENDVARS\n");
    if (!close_all(ctl, !ferror(ctl))) {
        fclose(dat);
        return fail_write(p.ctl.c_str());
    }
    // U has to come before V, as in the VARS block. If U fails, V is not attempted.
    bool ok = write_values(dat, grid.gridPtrU(), g) && write_values(dat, grid.gridPtrV(), g);
    if (!close_all(dat, ok)) return fail_write(p.dat.c_str());
    FILE* gs = fopen(p.gs.c_str(), "w");
    if (!gs) {
        reader_message("Fail to open files.\n");
        return -1;
    }
    write_script_head(gs, p, g, grid.level);
    // Uses the names U and V from the VARS block as the two components of one barb plot.
    fprintf(gs, "'set gxout barb'\n'display 2.5*U;2.5*V'\n");
    write_script_tail(gs, grid.description);
    return close_all(gs, !ferror(gs)) ? 0 : fail_write(p.gs.c_str());
}
