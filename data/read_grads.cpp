// Records of a GrADS data file follow members, times, variables, levels; each record is one
// xy grid of 32-bit floats, rows south to north (north to south with "yrev").
#include "data/read_grads.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/byteswap.h"
#include "data/calccontourvalues.h"
#include "data/umTime.h"
#include "util/mReaderMessage.h"

namespace {

// Ties a variable name to an element id. Names are compared without regard to case.
struct ImportRow {
    const char* name;
    int id;
};

// Several names may share an id, as slvl and slp do. TK is listed as 3, but element_ids() turns
// that into 2, the id of TC, because its values are converted from Kelvin.
const ImportRow kImport[] = {{"slvl", 0}, {"slp", 0}, {"Z", 1},    {"height", 1}, {"TC", 2},
                             {"TK", 3},   {"TD", 4},  {"UMET", 5}, {"VMET", 6},   {"U10M", 5},
                             {"V10M", 6}, {"W", 7},   {"RH", 14},  {"THETA", 20}};
// Variables with these names have 273.15 taken off each valid value in convert_record().
const char* kKelvin[] = {"T2", "TSLB", "TSK", "TMN", "SOILTB", "TK"};
const double kKelvinOffset = 273.15;

bool is_kelvin(const char* name) {
    for (const char* k : kKelvin)
        if (strcasecmp(k, name) == 0) return true;
    return false;
}

// Element id of each variable for member e.
std::vector<int> element_ids(const tagGRADS_DESCRIPTOR& d, int e) {
    std::vector<int> ids;
    // Names missing from the table are numbered from 46 in descriptor order: slp, Q, RH, X become
    // 0, 46, 14, 47.
    int next = 46;
    const int members = d.ens_count > 1 ? d.ens_count : 0;
    for (int j = 0; j < int(d.vars.size()); ++j) {
        int id = -1;
        for (const ImportRow& r : kImport)
            if (strcasecmp(r.name, d.vars[size_t(j)].name) == 0) id = r.id;
        if (id < 0) id = next++;
        if (id == 3 && is_kelvin(d.vars[size_t(j)].name)) id = 2;
        // In an ensemble this replaces the table's id, giving each pair of variable and member its
        // own number. With 10 members, variable 2 of member 3 gets 10 * 2 + 46 + 3 = 69.
        if (members) id = members * j + 46 + e;
        ids.push_back(id);
    }
    return ids;
}

// Looks at the lowest-addressed byte of the number 1, which is 0 when the most significant byte
// comes first.
bool host_is_big_endian() {
    const unsigned one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 0;
}

// A stated byte order overrides the plain swap option and is weighed against the host. If both
// orders are set, little-endian wins because it is tested last.
bool needs_swap(const tagGRADS_DESCRIPTOR& d) {
    bool swap = (d.options & GRADS_BYTESWAPPED) != 0;
    if (d.options & GRADS_BIG_ENDIAN) swap = !host_is_big_endian();
    if (d.options & GRADS_LITTLE_ENDIAN) swap = host_is_big_endian();
    return swap;
}

// What this reader cannot read right is refused instead of read as garbage.
bool supported(const tagGRADS_DESCRIPTOR& d) {
    const char* why = nullptr;
    if (d.dtype != 1) why = "data types other than raw binary";
    else if (d.pdef_kind != 0) why = "PDEF (native grids off the latitude-longitude grid)";
    else if (d.options & GRADS_CRAY_32BIT) why = "cray_32bit_ieee data";
    if (!why) return true;
    reader_message("read_grads error: %s are not supported in %s\n", why, d.ctl_path);
    return false;
}

// The byte arithmetic shared by the size checks and the reading. It is held in 64 bits because
// offsets in a data file can exceed the range of an int.
struct Layout {
    long long record_values = 0;
    long long record_bytes = 0;  // with its headers and trailers
    long long time_bytes = 0;    // one time of all variables, with the time header
    long long data_offset = 0;   // of the values in a record
};

Layout layout_of(const tagGRADS_DESCRIPTOR& d) {
    Layout l;
    l.record_values = (long long)d.nx * d.ny;
    // Sequential files carry a 4-byte marker before and after each record. A 144 x 73 grid without
    // a header then takes 42048 + 8 = 42056 bytes, with its values starting at byte 4.
    const long long marker = (d.options & GRADS_SEQUENTIAL) ? 4 : 0;
    l.data_offset = d.xy_header + marker;
    l.record_bytes = l.record_values * 4 + d.xy_header + 2 * marker;
    long long records = 0;
    // A variable with no levels still occupies one record.
    for (const tagGRADS_VAR& v : d.vars) records += v.levels > 0 ? v.levels : 1;
    l.time_bytes = d.time_header + records * l.record_bytes + d.trailer;
    return l;
}

// Sigma-like fractional levels are kept as 1e-4 sigma; other levels round to whole numbers.
bool fractional_levels(const tagGRADS_DESCRIPTOR& d) {
    // One fractional level switches the whole axis to the sigma scale, so whole-numbered levels on
    // it are scaled as well.
    for (double z : d.zlevels)
        if (z != std::floor(z)) return true;
    return false;
}

// An index outside the axis gives 0. On a fractional axis 0.995 becomes 9950 and 1 becomes 10000;
// on a whole-numbered axis 850 stays 850.
int level_value(const tagGRADS_DESCRIPTOR& d, int k) {
    if (k < 0 || k >= int(d.zlevels.size())) return 0;
    double z = d.zlevels[size_t(k)] * (fractional_levels(d) ? 10000.0 : 1.0);
    // Clamping before rounding keeps the result within the range of an int.
    return int(std::lround(std::fmax(-2e9, std::fmin(2e9, z))));
}

long long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// 0 when the data file holds needed bytes (less its trailer); else its message and the code.
int check_data_file(const tagGRADS_DESCRIPTOR& d, const std::string& file, double needed) {
    const long long size = file_size(file);
    if (size < 0) {
        reader_message("fail to open file: %s\n", file.c_str());
        return 1;
    }
    // The trailer is allowed for because a file may end right after its last record. The
    // comparison is in double since the needed size may come from a product too large for an
    // integer.
    if (double(size) < needed - d.trailer) {
        reader_message("read_grads error: %s holds %lld bytes, the descriptor needs %.0f\n",
                       file.c_str(), size, needed);
        return 4;
    }
    return 0;
}

// The index of a template's file in the list, looked for from the file of the time before on:
// the list follows the times, so a walk over all times stays linear.
size_t template_file_index(const std::vector<std::string>& files, const std::string& name,
                           size_t from) {
    for (size_t i = from; i < files.size(); ++i)
        if (files[i] == name) return i;
    // The second pass covers a step back in the list, as when the next member starts again at the
    // first time.
    for (size_t i = 0; i < from && i < files.size(); ++i)
        if (files[i] == name) return i;
    return files.size();
}

// Turns one raw record into the grid's doubles: byte order, row order, Kelvin, screening.
void convert_record(const tagGRADS_DESCRIPTOR& d, float* raw, double* out, bool kelvin, double& lo,
                    double& hi) {
    const long long n = (long long)d.nx * d.ny;
    // Swaps the buffer in place, so a record must pass through here only once after each read.
    if (needs_swap(d)) byteswap(raw, unsigned(n));
    // The limits start reversed. A record without a valid value leaves lo at DBL_MAX and hi at
    // -DBL_MAX, and that pair reaches the caller.
    lo = DBL_MAX;
    hi = -DBL_MAX;
    for (int r = 0; r < d.ny; ++r) {
        // The output runs south to north in both cases. With "yrev" and 73 rows, output row 0
        // comes from file row 72.
        const int from = (d.options & GRADS_YREV) ? d.ny - 1 - r : r;
        const float* in = raw + (long long)from * d.nx;
        double* to = out + (long long)r * d.nx;
        for (int c = 0; c < d.nx; ++c) {
            // The test is made on the value as stored, before the Kelvin shift, because the
            // missing value is given in the file's own units. Missing points do not touch lo and
            // hi.
            if (!grads_value_is_valid(in[c], d.undef)) {
                to[c] = micaps_data4::undef;
                continue;
            }
            double v = in[c];
            if (kelvin) v -= kKelvinOffset;
            to[c] = v;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    }
}

void set_geometry(const tagGRADS_DESCRIPTOR& d, micaps_data4& g) {
    g.nx = d.nx;
    g.ny = d.ny;
    // A listed axis takes its ends from the list and its step from the first spacing, so an uneven
    // axis is described only roughly. A linear one is computed: 144 columns from 0 by 2.5 end at
    // 357.5.
    if (d.xmap == 2) {
        g.lon_start = d.xlevels.front();
        g.lon_end = d.xlevels.back();
        g.lon_step = d.nx > 1 ? d.xlevels[1] - d.xlevels[0] : 0;
    } else {
        g.lon_start = d.xstart;
        g.lon_step = d.xinc;
        g.lon_end = d.xstart + (d.nx - 1) * d.xinc;
    }
    if (d.ymap == 2) {
        g.lat_start = d.ylevels.front();
        g.lat_end = d.ylevels.back();
        g.lat_step = d.ny > 1 ? d.ylevels[1] - d.ylevels[0] : 0;
    } else {
        g.lat_start = d.ystart;
        g.lat_step = d.yinc;
        g.lat_end = d.ystart + (d.ny - 1) * d.yinc;
    }
    g.projection = 0;
}

}  // namespace

bool grads_value_is_valid(float value, float undef) {
    if (!std::isfinite(value)) return false;
    const double u = undef, v = value;
    // The margin scales with the missing value: for -9999 it is about 1, so -9998.5 is missing
    // too. For 0 the margin is 0, and only an exact zero is rejected.
    const double tolerance = std::fabs(u) * 1e-4;
    if (std::fabs(v - u) <= tolerance) return false;
    // Beside a huge missing value, values of nearly its size are no data either.
    if (std::fabs(u) >= 1e20 && std::fabs(v) >= tolerance) return false;
    return true;
}

int read_grads(const char* path, UniversalModel& model, bool deferred) {
    tagGRADS_DESCRIPTOR d;
    if (read_control_file(path, &d) != 0) {
        reader_message("read_grads error: fail to parse GrADS control file\n");
        return -1;
    }
    // Must come before read_binary(), which does not repeat this test.
    if (!supported(d)) return -1;
    return read_binary(&d, model, deferred);
}

// Works in two passes: the first places each time block in a file and checks the file lengths, the
// second reads or indexes the records. Fields go into the model one by one, so a failure in the
// second pass leaves those already added; title, path and source are set only on success.
int read_binary(tagGRADS_DESCRIPTOR* descriptor, UniversalModel& model, bool deferred) {
    const tagGRADS_DESCRIPTOR& d = *descriptor;
    const Layout l = layout_of(d);
    const bool templated = (d.options & GRADS_TEMPLATE) != 0;
    const int members = d.ens_count > 0 ? d.ens_count : 1;
    const bool by_member = templated && strstr(d.dset, "%e") != nullptr;
    const bool sigma = fractional_levels(d);
    // 2^31 / 8 allows 268435456 values, which keeps one grid of doubles within 2 GiB and its count
    // within the unsigned passed to byteswap().
    if (l.record_values > (1LL << 31) / 8) {
        reader_message("read_grads error: grid of %d x %d is too large\n", d.nx, d.ny);
        return 2;
    }

    // One data file holds every time of every member: its length bounds the walk over them.
    if (!templated) {
        // Formed in double so that large member and time counts cannot overflow before they are
        // compared.
        const double all = double(d.file_header) + double(members) * d.nt * double(l.time_bytes);
        if (int refused = check_data_file(d, d.files[0], all)) return refused;
    }
    // Each data file must hold every record the descriptor places in it.
    std::vector<long long> needed(d.files.size(), 0);
    std::vector<int> file_of;      // per member and time
    std::vector<long long> start;  // per member and time: offset of its time block
    for (int e = 0; e < members; ++e) {
        int in_file = 0;
        for (int t = 0; t < d.nt; ++t) {
            size_t fi = 0;
            if (templated) {
                std::string name = grads_template_name(d, t, by_member ? e : 0);
                fi = template_file_index(d.files, name,
                                         file_of.empty() ? 0 : size_t(file_of.back()));
                if (fi == d.files.size()) return 1;
                // Time blocks are counted from the start of each file, so the count restarts when
                // the name changes. With 4 times per file, time 5 is block 1 of the second file.
                if (t > 0 && file_of.back() != int(fi)) in_file = 0;
            }
            // In a single file the blocks run through all times of one member before the next:
            // with 10 times, member 1 at time 2 is block 12.
            long long at =
                d.file_header + (templated ? in_file : (long long)e * d.nt + t) * l.time_bytes;
            file_of.push_back(int(fi));
            start.push_back(at);
            // Keeps the farthest end of the blocks placed in this file, which is the length it
            // must have.
            if (at + l.time_bytes > needed[fi]) needed[fi] = at + l.time_bytes;
            ++in_file;
        }
    }
    // All files are checked before the first field is added. A listed file that received no block
    // still has to exist.
    for (size_t fi = 0; fi < d.files.size(); ++fi)
        if (int refused = check_data_file(d, d.files[fi], double(needed[fi]))) return refused;

    float* raw = nullptr;
    // One buffer serves all records in turn. A deferred read needs neither it nor an open file,
    // since it only notes positions.
    if (!deferred) {
        raw = static_cast<float*>(malloc(size_t(l.record_values) * 4));
        if (!raw) {
            reader_message("read_grads error: memory allocation error\n");
            return 2;
        }
    }
    long long step = 1;
    // The step is in hours, with unit 5 taken as 30 days and the default as 365 days. A step of
    // 180 in unit 2 gives 3. Only the forecast hour uses it; the valid date comes from
    // grads_time().
    switch (d.tunit) {
        case 2: step = d.tinc / 60; break;
        case 3: step = d.tinc; break;
        case 4: step = d.tinc * 24LL; break;
        case 5: step = d.tinc * 720LL; break;
        default: step = d.tinc * 8760LL; break;
    }
    FILE* f = nullptr;
    int open_index = -1;
    int result = 0;
    for (int e = 0; e < members && result == 0; ++e) {
        const std::vector<int> ids = element_ids(d, e);
        for (int t = 0; t < d.nt && result == 0; ++t) {
            const size_t mt = size_t(e) * size_t(d.nt) + size_t(t);
            const int fi = file_of[mt];
            // The file stays open across times and is changed only when the index differs, so a
            // file holding many times is opened once per run of them.
            if (!deferred && fi != open_index) {
                if (f) fclose(f);
                f = fopen(d.files[size_t(fi)].c_str(), "rb");
                open_index = fi;
                if (!f) {
                    reader_message("fail to open file: %s\n", d.files[size_t(fi)].c_str());
                    result = 1;
                    break;
                }
            }
            int year, month, day, hour, minute;
            grads_time(d, t, year, month, day, hour, minute);
            long long offset = start[mt] + d.time_header;
            for (size_t j = 0; j < d.vars.size() && result == 0; ++j) {
                const tagGRADS_VAR& var = d.vars[j];
                const int id = ids[j];
                const int count = var.levels > 0 ? var.levels : 1;
                // The offset moves on with each record, in a deferred read too, so the next
                // variable starts where this one's levels end.
                for (int k = 0; k < count; ++k, offset += l.record_bytes) {
                    // With "zrev" the records run from the last level down: of 5 levels, record 0
                    // holds index 4. Only the level label changes, not the read position.
                    const int zk = (d.options & GRADS_ZREV) ? count - 1 - k : k;
                    micaps_data4 g;
                    set_geometry(d, g);
                    // The grid keeps the start time of the data set plus a forecast hour, while
                    // the model is given the valid time of this step.
                    g.year = d.tyear;
                    g.month = d.tmonth;
                    g.day = d.tday;
                    g.hour = d.thour;
                    g.forecast_hour = int(std::min<long long>(t * step, 2147483647LL));
                    g.level = var.levels > 0 ? level_value(d, zk) : 0;
                    g.level_type = var.levels > 0 ? (sigma ? 107 : 100) : 1;
                    char when[32];
                    timeint2string(when, year, month, day, hour, minute, 0);
                    snprintf(g.description, sizeof g.description, "%s_%d%s%s%s%s", when, g.level,
                             sigma ? "(1e-4Sigma)" : "hPa", var.name, d.ens_count > 1 ? "_" : "",
                             d.ens_count > 1 ? d.ens_names[size_t(e)].c_str() : "");
                    // Points at the first value, past the record's header and marker, so
                    // read_grads_direct() can seek to it without knowing the layout.
                    const long long at = offset + l.data_offset;
                    if (deferred) {
                        // The three locator parts are what read_grads_direct() takes as file
                        // index, offset and element id. A double holds whole byte offsets exactly
                        // up to 2^53.
                        g.contour_first = templated ? fi : 0;
                        g.contour_interval = double(at);
                        g.contour_last = id;
                    } else {
                        // Each grid gets its own block. It is freed here if the read fails, and no
                        // longer touched by this function after set_gridPtr().
                        double* values = static_cast<double*>(malloc(size_t(l.record_values) * 8));
                        if (!values) {
                            reader_message("read_grads error: memory allocation error\n");
                            result = 2;
                            break;
                        }
                        // Seeking for each record skips markers and headers without reading them.
                        // Leaving with a non-zero result stops all the outer loops as well.
                        if (fseeko(f, at, SEEK_SET) != 0 ||
                            fread(raw, 4, size_t(l.record_values), f) != size_t(l.record_values)) {
                            free(values);
                            reader_message("read error when processing file: %s\n",
                                           d.files[size_t(fi)].c_str());
                            result = 4;
                            break;
                        }
                        double lo, hi;
                        convert_record(d, raw, values, is_kelvin(var.name), lo, hi);
                        g.set_gridPtr(values);
                        // The contour fields get real contour settings here, drawn from the range
                        // after the Kelvin shift, so the grid carries no locator.
                        calccontourvalues(id, g.level, lo, hi, &g.contour_first,
                                          &g.contour_interval, &g.contour_last);
                    }
                    std::string long_name = std::string(var.name) + " " + var.description;
                    if (var.levels > 0)
                        model.AddGridField(id, var.name, long_name.c_str(), g.level, g.level_type,
                                           sigma ? "SigmaLevel" : "Isobaric",
                                           sigma ? "(1e-4Sigma)" : "hPa", 1, "unit", year, month,
                                           day, hour, minute, 0, g);
                    else
                        model.AddGridField(id, var.name, long_name.c_str(), 0, 1, "Surface", "", 1,
                                           "unit", year, month, day, hour, minute, 0, g);
                }
            }
        }
    }
    // Reached after success and failure alike. The stream is null in a deferred read or after a
    // failed open, and free() accepts a null buffer.
    if (f) fclose(f);
    free(raw);
    if (result != 0) return result;
    // A data set without a title is named after its start time.
    if (d.title[0]) {
        snprintf(model.title, sizeof model.title, "%s", d.title);
    } else {
        char when[32];
        timeint2string(when, d.tyear, d.tmonth, d.tday, d.thour, d.tminute, 0);
        snprintf(model.title, sizeof model.title, "%sGrADS\xCA\xFD\xBE\xDD", when);
    }
    snprintf(model.path, sizeof model.path, "%s", d.ctl_path);
    model.source = 109;
    return 0;
}

// Reads the descriptor anew, so it depends on no state from the indexing call. The grid must
// already have its size and level; values and contour settings are replaced at the end, and a
// failure leaves the grid untouched.
int read_grads_direct(const char* path, long file_index, long long offset, int element_id,
                      micaps_data4* grid) {
    tagGRADS_DESCRIPTOR d;
    if (read_control_file(path, &d) != 0) {
        reader_message("read_grads error: fail to parse GrADS control file\n");
        return -1;
    }
    if (!supported(d)) return -1;
    // The index comes from a stored locator, while the file list has just been rebuilt and may be
    // shorter than before.
    if (file_index < 0 || size_t(file_index) >= d.files.size()) {
        reader_message("fail to open file: data file %ld of %s\n", file_index, path);
        return 1;
    }
    // A changed descriptor could otherwise attach a block of the wrong size to a grid that keeps
    // its old dimensions.
    if (grid->nx != d.nx || grid->ny != d.ny) {
        reader_message("read_grads_direct error: the grid no longer matches %s\n", path);
        return -1;
    }
    // The element id tells the variable, and so whether it holds Kelvin.
    bool kelvin = false;
    const int members = d.ens_count > 0 ? d.ens_count : 1;
    // Ensemble ids depend on the member, so the ids of each member are rebuilt with the same
    // function that assigned them, and the match leads back to the variable's name.
    for (int e = 0; e < members; ++e) {
        std::vector<int> ids = element_ids(d, e);
        for (size_t j = 0; j < ids.size(); ++j)
            if (ids[j] == element_id) kelvin = is_kelvin(d.vars[j].name);
    }
    const std::string& name = d.files[size_t(file_index)];
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) {
        reader_message("fail to open file: %s\n", name.c_str());
        return 1;
    }
    // The offset already points at the values, so no header or marker is added. A negative one is
    // refused before seeking.
    if (offset < 0 || fseeko(f, offset, SEEK_SET) != 0) {
        fclose(f);
        reader_message("Error in read_grads_direct: fseek fails\n");
        return 4;
    }
    const size_t n = size_t(d.nx) * size_t(d.ny);
    float* raw = static_cast<float*>(malloc(n * 4));
    double* values = static_cast<double*>(malloc(n * 8));
    // One branch handles either allocation failing, since free() does nothing for a null pointer.
    if (!raw || !values) {
        free(raw);
        free(values);
        fclose(f);
        reader_message("read_grads_direct error: memory allocation error\n");
        return 2;
    }
    if (fread(raw, 4, n, f) != n) {
        free(raw);
        free(values);
        fclose(f);
        reader_message("read error when processing file: %s\n", name.c_str());
        return 4;
    }
    fclose(f);
    double lo, hi;
    // The same conversion as in read_binary(), so a field loaded later gets the same row order,
    // units and screening as one read at once.
    convert_record(d, raw, values, kelvin, lo, hi);
    free(raw);
    grid->set_gridPtr(values);
    // Overwrites the locator kept in the contour fields with contour settings for the loaded
    // values.
    calccontourvalues(element_id, grid->level, lo, hi, &grid->contour_first,
                      &grid->contour_interval, &grid->contour_last);
    return 0;
}
