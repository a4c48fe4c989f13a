/*
 * Reads GRIB messages through ecCodes and turns them into grids, which go into a UniversalModel,
 * onto a pair of lists, or into a single grid indexed earlier. The readers first have the file's
 * sections checked and let ecCodes see it only up to the end of its last message. Then each handle
 * passes through the same steps: header keys, geometry, decoding and unit conversion. An
 * index-only run stores the message's offset in the contour fields instead, and the direct loader
 * seeks there and picks the field by the short name that ends the description. Multi-field support
 * is switched on in ecCodes' shared default context while a reader runs, so readers must not
 * overlap.
 */
#include "data/read_grib_gribapi.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "data/calccontourvalues.h"
#include "data/gribPacking.h"
#include "data/gribSections.h"
#include "data/umTime.h"
#include "util/mReaderMessage.h"

// Short names are compared exactly, and several may share an id, as "t" and "2t" do. The id also
// selects the unit conversion in read_values(), so changing one here changes values as well as
// labels. Users of the table pass its 25 rows as a literal.
const tagNCEPELEMENT EcImportTable[25] = {
    {0, "msl", "Pressure [hPa]"},
    {1, "gh", "Geopotential height [10gpm]"},
    {2, "t", "Temperature [C]"},
    {2, "2t", "Temperature [C]"},
    {4, "2d", "Dewpoint temperature [C]"},
    {5, "u", "u wind [m/s]"},
    {6, "v", "v wind [m/s]"},
    {5, "10u", "u wind [m/s]"},
    {6, "10v", "v wind [m/s]"},
    {7, "w", "Pressure vertical velocity [Pa/s]"},
    {9, "tcc", "Total cloud Cover"},
    {13, "q", "Specific humidity [g/kg]"},
    {14, "r", "Relative humidity [%]"},
    {16, "d", "Divergence"},
    {17, "vo", "Relative vorticity [/s]"},
    {27, "pv", "Potential vorticity"},
    {30, "tp", "Total precipitation"},
    {31, "cape", "CAPE"},
    {38, "sf", "Snow fall [m]"},
    {39, "sd", "Snow depth [m]"},
    {40, "mx2t6", "Maximum temperature [C]"},
    {41, "mn2t6", "Minimum temperature [C]"},
    {43, "tcw", "Total column water [kg/m^2]"},
    {45, "sst", "Sea surface temperature [C]"},
    {44, "clwc", "Cloud water content"},
};

namespace {

const tagLevelCodec* level_row(const char* name) {
    // Level names are compared without regard to case, unlike the short names in find_row().
    for (const tagLevelCodec& r : EcLevelCodecTable)
        if (strcasecmp(r.name, name) == 0) return &r;
    return nullptr;
}

long get_long(grib_handle* h, const char* key, long fallback = 0) {
    long v;
    // A key that is absent or unreadable gives the fallback, so reading a header never fails;
    // callers cannot tell a stored 0 from a missing key unless they choose another fallback.
    return grib_get_long(h, key, &v) == 0 ? v : fallback;
}

double get_double(grib_handle* h, const char* key, double fallback = 0) {
    double v;
    return grib_get_double(h, key, &v) == 0 ? v : fallback;
}

std::string get_text(grib_handle* h, const char* key, size_t width) {
    char buffer[512] = {0};
    size_t n = sizeof buffer;
    // A text too long for the buffer fails like a missing key and gives an empty string; one that
    // fits is cut to width afterwards.
    if (grib_get_string(h, key, buffer, &n) != 0) return std::string();
    std::string s(buffer);
    if (s.size() > width) s.resize(width);
    return s;
}

const tagNCEPELEMENT* find_row(const tagNCEPELEMENT* table, int rows, const std::string& name) {
    for (int i = 0; i < rows; ++i)
        if (table[i].name && name == table[i].name) return &table[i];
    return nullptr;
}

// The header keys of one message.
struct Header {
    std::string short_name, long_name, level_name, centre, grid_type, level_unit;
    int year = 0, month = 0, day = 0, hour = 0;
    // start and end are the bounds of the step range, equal for an instantaneous field. A
    // level_type of 0 means that the level name is not in the table.
    int start = 0, end = 0, level = 0, level_type = 0;
    long offset = 0, length = 0;
};

Header read_header(grib_handle* h) {
    Header m;
    m.short_name = get_text(h, "shortName", 31);
    m.long_name = get_text(h, "name", 127);
    long date = get_long(h, "dataDate"), time = get_long(h, "dataTime");
    // The date is one decimal number: 20240315 splits into 2024, 3 and 15.
    m.year = int(date / 10000);
    m.month = int(date / 100 % 100);
    m.day = int(date % 100);
    // The time has the form hhmm, so 1230 gives hour 12 and the minutes are dropped.
    m.hour = int(time / 100);
    m.start = int(get_long(h, "startStep"));
    // Without an end step the range is empty, which makes the period passed to the model 0.
    m.end = int(get_long(h, "endStep", m.start));
    m.level = int(get_long(h, "level"));
    m.level_name = get_text(h, "typeOfLevel", 127);
    const tagLevelCodec* row = level_row(m.level_name.c_str());
    m.level_type = row ? row->code : 0;
    // A listed level without a unit gets an empty text; only an unlisted one is marked as unknown.
    m.level_unit = row ? (row->unit ? row->unit : "") : "UnknownLevelUnit";
    m.centre = get_text(h, "centre", 15);
    if (m.centre.empty()) m.centre = "UnknownModel";
    m.grid_type = get_text(h, "gridType", 31);
    // -1 marks an unknown place, and read_grib_gribapi_direct refuses a negative offset.
    m.offset = get_long(h, "offset", -1);
    m.length = get_long(h, "totalLength", 0);
    return m;
}

std::string description_of(const Header& m, int year, int month, int day, int hour, int fh,
                           int level) {
    std::string d;
    char b[32];
    snprintf(b, sizeof b, "%4d", year);
    d += b;
    d += two_digit_text(month);
    d += two_digit_text(day);
    d += two_digit_text(hour);
    d += "_";
    d += forecast_hour_text(fh);
    d += "_";
    d += m.centre;
    d += std::to_string(level);
    d += m.level_unit;
    d += "_";
    // The short name has to stay last and after a "_": short_name_of() takes it from there when an
    // indexed grid is loaded.
    d += m.short_name;
    return d;
}

// Geometry of a regular latitude-longitude message.
void set_geometry(grib_handle* h, micaps_data4& g) {
    double dlon = get_double(h, "iDirectionIncrementInDegrees");
    double dlat = get_double(h, "jDirectionIncrementInDegrees");
    // ecCodes gives the increments without direction; the scan keys supply the sign. A field
    // stored from north to south gets a negative latitude step.
    if (get_long(h, "iScansNegatively")) dlon = -dlon;
    if (!get_long(h, "jScansPositively")) dlat = -dlat;
    g.lon_step = dlon;
    g.lat_step = dlat;
    g.lon_start = get_double(h, "longitudeOfFirstGridPointInDegrees");
    g.lon_end = get_double(h, "longitudeOfLastGridPointInDegrees");
    g.lat_start = get_double(h, "latitudeOfFirstGridPointInDegrees");
    g.lat_end = get_double(h, "latitudeOfLastGridPointInDegrees");
    g.nx = int(get_long(h, "Ni"));
    g.ny = int(get_long(h, "Nj"));
    // An eastward grid across the zero meridian would end west of its start. A start of 350 with
    // 21 columns of 1 degree and a stored end of 10 becomes 350 to 370.
    if (dlon > 0 && g.lon_end < g.lon_start) g.lon_end = g.lon_start + dlon * (g.nx - 1);
    g.projection = 0;
    g.bold_value = 0;
}

// Geometry of a Lambert conformal message: placed through its own projection (code 30).
void set_lambert_geometry(grib_handle* h, micaps_data4& g) {
    double dx = get_double(h, "DxInMetres"), dy = get_double(h, "DyInMetres");
    if (get_long(h, "iScansNegatively")) dx = -dx;
    if (!get_long(h, "jScansPositively")) dy = -dy;
    // In metres here, not degrees. The two end fields below also change their meaning: they carry
    // the orientation longitude and the latitude at which the grid length is true, not a corner.
    g.lon_step = dx;
    g.lat_step = dy;
    g.lon_start = get_double(h, "longitudeOfFirstGridPointInDegrees");
    g.lat_start = get_double(h, "latitudeOfFirstGridPointInDegrees");
    g.lon_end = get_double(h, "LoVInDegrees");
    g.lat_end = get_double(h, "LaDInDegrees");
    g.nx = int(get_long(h, "Nx"));
    g.ny = int(get_long(h, "Ny"));
    tagGridProjection& p = g.projection_param;
    p.standard_parallel1 = get_double(h, "Latin1InDegrees");
    p.standard_parallel2 = get_double(h, "Latin2InDegrees");
    if (get_long(h, "earthIsOblate")) {
        p.earth_major = get_double(h, "earthMajorAxis");
        p.earth_minor = get_double(h, "earthMinorAxis");
    } else {
        // A spherical earth has one radius, which serves as both axes.
        p.earth_major = p.earth_minor = get_double(h, "radius");
    }
    g.projection = 30;
    g.bold_value = 0;
}

bool placeable(const std::string& grid_type) {
    return grid_type == "regular_ll" || grid_type == "lambert";
}

void set_grid_geometry(grib_handle* h, const std::string& grid_type, micaps_data4& g) {
    // Every type but "lambert" is read as latitude-longitude, so callers test placeable() before
    // they rely on the result.
    if (grid_type == "lambert") set_lambert_geometry(h, g);
    else set_geometry(h, g);
}

// False (reported) when the message's data sections do not hold what its section 5 says:
// ecCodes would read past its buffers or end the process on them.
bool packing_sound(grib_handle* h) {
    const void* message = nullptr;
    size_t size = 0;
    // Only edition 2 has the sections that are checked here; other messages pass and are left to
    // ecCodes. The message bytes belong to the handle and are not freed.
    if (get_long(h, "edition") != 2 || grib_get_message(h, &message, &size) != 0) return true;
    const std::string fault = grib2_packing_fault(static_cast<const unsigned char*>(message), size);
    if (fault.empty()) return true;
    reader_message("read_grib_gribapi: damaged GRIB field at byte %ld: it %s\n",
                   get_long(h, "offset"), fault.c_str());
    return false;
}

// Reads, converts and stores the values: 0, -1 or 2 (reported).
int read_values(grib_handle* h, int id, micaps_data4& g) {
    // Has to be read before decoding, since it is compared with the raw values below.
    double missing = get_double(h, "missingValue", 9999);
    long n = get_long(h, "numberOfDataPoints");
    if (n > kMostGribPoints) {
        reader_message("read_grib_gribapi: a grid of %ld points is too large\n", n);
        return -1;
    }
    // The size from the header must match the geometry already set in g, so set_grid_geometry() or
    // set_geometry() has to run first. The product is formed in long long because two int sides
    // may overflow int.
    if (n <= 0 || (long long)g.nx * g.ny != n) {
        reader_message("read_grib_gribapi: wrong number of data points %ld\n", n);
        return -1;
    }
    // Once set_gridPtr() has been called the block is the grid's; until then each failure has to
    // free it here.
    double* v = static_cast<double*>(malloc(size_t(n) * sizeof(double)));
    if (!v) {
        reader_message("read_grib_gribapi: memory allocation error.\n");
        return 2;
    }
    size_t count = size_t(n);
    if (!packing_sound(h)) {
        free(v);
        return -1;
    }
    // count goes in as the room in v and comes back as the number of values decoded; fewer than n
    // would leave the rest of the block unset.
    if (grib_get_double_array(h, "values", v, &count) != 0 || count != size_t(n)) {
        reader_message("read_grib_gribapi: wrong number of data points %ld\n", n);
        free(v);
        return -1;
    }
    double lo = 1.7976931348623157e308, hi = -lo;
    for (long i = 0; i < n; ++i) {
        double x = v[i];
        // Tested before the conversion, while x is still in the message's own unit. Missing points
        // stay out of lo and hi, or the marker would stretch the contour range.
        if (std::fabs(x - missing) < 1e-9) {
            v[i] = micaps_data4::undef;
            continue;
        }
        // Pascal to hectopascal, kelvin to Celsius and geopotential metres to tens of them: 101325
        // becomes 1013.25, 273.15 becomes 0 and 5880 becomes 588. Other ids, and -1 for unlisted
        // names, keep their values.
        if (id == 0) x *= 0.01;
        else if (id == 2 || id == 4 || id == 40 || id == 41 || id == 45) x -= 273.15;
        else if (id == 1) x *= 0.1;
        v[i] = x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // Replaces the locator that an indexed grid keeps in these fields.
    calccontourvalues(id, g.level, lo, hi, &g.contour_first, &g.contour_interval, &g.contour_last);
    g.set_gridPtr(v);
    return 0;
}

// The file as ecCodes sees it: it ends where the last message found by the section check ends,
// so that ecCodes never looks for messages in the zeros of an unfinished download one byte at a
// time.
struct OpenFile {
    // The stream ecCodes reads from. It has no data of its own and fetches everything through
    // whole, with this object as its cookie, so the object must not be copied or moved once
    // cut_at() has run.
    FILE* f = nullptr;
    FILE* whole = nullptr;
    long long end = 0;
    explicit OpenFile(const char* path) : whole(path ? fopen(path, "rb") : nullptr) {}
    ~OpenFile() {
        // f goes first because it still refers to whole.
        if (f) fclose(f);
        if (whole) fclose(whole);
    }
    bool cut_at(long long at) {
        end = at;
        // No write function, as the stream is only read, and no close function, as whole is closed
        // by the destructor and not together with f.
        cookie_io_functions_t io = {read_part, nullptr, seek_part, nullptr};
        f = fopencookie(this, "rb", io);
        return f != nullptr;
    }
    static ssize_t read_part(void* cookie, char* buffer, size_t size) {
        OpenFile* file = static_cast<OpenFile*>(cookie);
        const long long at = ftello(file->whole);
        // Returning 0 tells the C library that the file has ended, even if more bytes follow in
        // the real one.
        if (at < 0 || at >= file->end) return 0;
        // The last read is cut to what is left: with end at 1000 and the position at 900, a
        // request for 4096 bytes delivers at most 100.
        return ssize_t(fread(
            buffer, 1, size_t(std::min<long long>((long long)size, file->end - at)), file->whole));
    }
    static int seek_part(void* cookie, off64_t* offset, int whence) {
        OpenFile* file = static_cast<OpenFile*>(cookie);
        long long to = *offset;
        // Positions are those of the real file, since both streams start at byte 0. Only SEEK_END
        // differs: it counts from the cut, not from the real end.
        if (whence == SEEK_CUR) to += ftello(file->whole);
        else if (whence == SEEK_END) to += file->end;
        if (to < 0 || fseeko(file->whole, to, SEEK_SET) != 0) return -1;
        *offset = to;
        return 0;
    }
};

// Messages that hold several fields (GFS packs u and v into one) give one
// handle per field while this is alive.
struct MultiFieldReading {
    grib_context* context;
    FILE* f;
    // ecCodes keeps per-file state between the fields of a message, so it is dropped at the start
    // and again at the end. The second reset needs f still open: declare this after the OpenFile,
    // so that it is destroyed first.
    MultiFieldReading(grib_context* c, FILE* file) : context(c), f(file) {
        grib_multi_support_on(context);
        grib_multi_support_reset_file(context, f);
    }
    ~MultiFieldReading() {
        grib_multi_support_reset_file(context, f);
        grib_multi_support_off(context);
    }
};

// The short name a grid's description ends with (after its last "_").
std::string short_name_of(const char* description) {
    const char* cut = strrchr(description, '_');
    // Without any "_" the name is empty, and the direct loader then falls back on the first field
    // of the message.
    return cut ? std::string(cut + 1) : std::string();
}

// False (reported) when a message's sections do not hold together or name a template ecCodes
// has no definition of: ecCodes would not survive the one and keeps memory of the other. Else
// the file is opened for ecCodes up to the end of its last message.
bool sections_sound(const char* path, OpenFile& file) {
    std::string reason;
    long long end = 0;
    // The check also delivers the end of the last message, which is where the stream for ecCodes
    // is cut.
    if (!grib_sections_sound(path, reason, end)) {
        reader_message("read_grib_gribapi(): %s: %s\n", path, reason.c_str());
        return false;
    }
    if (file.cut_at(end)) return true;
    reader_message("read_grib_gribapi(): %s: cannot be read\n", path);
    return false;
}

// Frees the ecCodes handle on every way out of a loop round, including continue and the early
// returns.
struct Handle {
    grib_handle* h = nullptr;
    ~Handle() {
        if (h) grib_handle_delete(h);
    }
};

void finish(UniversalModel& model, const char* path, const Header& last) {
    std::string t;
    char b[16];
    // Builds a title such as "2024-03-15 12UTC ecmf model output" from the last field taken;
    // snprintf cuts it to the room in the model.
    snprintf(b, sizeof b, "%4d", last.year);
    t += b;
    t += "-";
    t += two_digit_text(last.month);
    t += "-";
    t += two_digit_text(last.day);
    t += " ";
    t += two_digit_text(last.hour);
    t += "UTC ";
    t += last.centre;
    t += " model output";
    snprintf(model.title, sizeof model.title, "%s", t.c_str());
    snprintf(model.path, sizeof model.path, "%s", path);
    model.source = 108;
}

}  // namespace

// The key's native type decides what is written: a 64-bit integer, a double or a text of up to
// 1024 bytes with its terminator, so value must point to room for that. 0 is also returned when a
// key cannot be read, and value then keeps its content; callers should preset it.
int grib_get_key_value(grib_handle* handle, const char* key, void* value) {
    int err = 0;
    int missing = grib_is_missing(handle, key, &err);
    if (missing && err) return -55;
    if (err) return 0;
    int type = 0;
    if (grib_get_native_type(handle, key, &type) != 0) return 0;
    switch (type) {
        case GRIB_TYPE_LONG: {
            long v;
            // Stored as int64_t so that the caller's variable has the same size where long is
            // shorter.
            if (grib_get_long(handle, key, &v) == 0) *static_cast<int64_t*>(value) = v;
            return 0;
        }
        case GRIB_TYPE_DOUBLE: {
            double v;
            if (grib_get_double(handle, key, &v) == 0) *static_cast<double*>(value) = v;
            return 0;
        }
        case GRIB_TYPE_STRING:
        case GRIB_TYPE_BYTES: {
            char buffer[1024];
            size_t n = sizeof buffer;
            if (grib_get_string(handle, key, buffer, &n) == 0)
                memcpy(value, buffer, strlen(buffer) + 1);
            return 0;
        }
        default: reader_message("invalid format option for %s\n", key); return -24;
    }
}

int read_grib_gribapi(const char* path, const char* definitions_dir, UniversalModel& model,
                      bool index_only) {
    // 0 rows selects EcImportTable, and the null area means no clipping.
    return read_grib_gribapi(path, nullptr, 0, nullptr, definitions_dir, model, index_only);
}

int read_grib_gribapi(const char* path, tagNCEPELEMENT* table, int rows,
                      const char* definitions_dir, UniversalModel& model, bool index_only) {
    return read_grib_gribapi(path, table, rows, nullptr, definitions_dir, model, index_only);
}

int read_grib_gribapi(const char* path, tagNCEPELEMENT* table, int rows, const double* area,
                      const char*, UniversalModel& model, bool index_only) {
    OpenFile file(path);
    if (!file.whole) {
        reader_message("Fail to open file %s\n", path ? path : "(null)");
        return -1;
    }
    if (!sections_sound(path, file)) return -1;
    const tagNCEPELEMENT* import = rows ? table : EcImportTable;
    const int import_rows = rows ? rows : 25;
    grib_context* context = grib_context_get_default();
    MultiFieldReading fields(context, file.f);
    std::map<std::string, int> unlisted;
    Header last;
    bool any = false;
    long number = 0;
    // The counter moves on for skipped fields too, because continue passes through the increment;
    // it numbers the fields in the file, not those taken.
    for (;; ++number) {
        int err = 0;
        Handle handle;
        handle.h = grib_handle_new_from_file(context, file.f, &err);
        // A null handle at the end of the file and a decoding error both end the loop, and the
        // fields taken so far count as the result.
        if (!handle.h || err) break;
        Header m = read_header(handle.h);
        const tagNCEPELEMENT* row = find_row(import, import_rows, m.short_name);
        // Only a caller's table filters. With the built-in one an unlisted field is kept and gets
        // an element id of its own further down.
        if (rows && !row) continue;
        // Ends the whole import, while the filter above has already passed over fields that were
        // not asked for, whatever their grid. Fields added before are kept and get their title
        // first.
        if (!placeable(m.grid_type)) {
            reader_message("Unsupported grid type: %s\n", m.grid_type.c_str());
            if (any) finish(model, path, last);
            return -1;
        }
        micaps_data4 g;
        g.year = m.year;
        g.month = m.month;
        g.day = m.day;
        g.hour = m.hour;
        // An accumulation is valid at the end of its step range.
        g.forecast_hour = m.end;
        g.level = m.level;
        set_grid_geometry(handle.h, m.grid_type, g);
        const long points = get_long(handle.h, "numberOfDataPoints");
        // The limit is tested here as well as in read_values(): here the field is skipped and the
        // import goes on, there it would fail, and index-only runs never get there.
        if (points > kMostGribPoints) {
            reader_message("read_grib_gribapi: message %ld: a grid of %ld points is too large\n",
                           number + 1, points);
            continue;
        }
        const int id = row ? row->id : -1;
        if (index_only) {
            // The locator: the message's place in the file, so a later load can seek to it.
            snprintf(g.description, sizeof g.description, "%s",
                     description_of(m, m.year, m.month, m.day, m.hour, m.end, m.level).c_str());
            g.set_gridPtr(nullptr);
            // All fields of one multi-field message share this offset, so the loader needs the
            // short name in the description as well.
            g.contour_first = double(m.offset);
            g.contour_interval = double(m.length);
            g.contour_last = double(number);
        } else {
            snprintf(g.description, sizeof g.description, "%s",
                     description_of(m, m.year, m.month, m.day, m.hour, m.end, m.level).c_str());
            int r = read_values(handle.h, id, g);
            if (r != 0) return r;
            // Clipping follows the conversion and needs the values, so an index-only grid keeps
            // its full extent. area must hold four numbers.
            if (area) g.clip(area[0], area[1], area[2], area[3], id);
        }
        int element = id;
        std::string name = row ? row->name : m.short_name;
        std::string long_name = row ? (row->description ? row->description : "") : m.long_name;
        if (!row) {
            auto found = unlisted.find(m.short_name);
            // Ids from 46 up follow the order in which new short names appear, and a repeated name
            // gets its first number back. read_values() has seen -1 for them, so they are not
            // converted.
            element = found != unlisted.end() ? found->second : 46 + int(unlisted.size());
            unlisted.emplace(m.short_name, element);
        }
        int y = m.year, mo = m.month, d = m.day, h = m.hour, mi = 0, s = 0;
        // Moves copies of the reference time to the valid time, while g keeps the reference time.
        // The step is passed unsigned, hence the separate branch for negative ones.
        if (m.end >= 0) timeadd(&y, &mo, &d, &h, &mi, &s, unsigned(m.end), 3);
        else timesub(&y, &mo, &d, &h, &mi, &s, unsigned(-m.end), 3);
        // The last number is the length of the step range: steps 0 to 24 give 24, an instantaneous
        // field 0.
        model.AddGridField(element, name.c_str(), long_name.c_str(), m.level, m.level_type,
                           m.level_name.c_str(), m.level_unit.c_str(), 1, "unit", y, mo, d, h, mi,
                           m.end - m.start, g);
        last = m;
        any = true;
    }
    if (any) finish(model, path, last);
    return 0;
}

int read_grib_gribapi_direct(const char* path, micaps_data4* grid) {
    OpenFile file(path);
    if (!file.whole) {
        reader_message("Fail to open file %s\n", path ? path : "(null)");
        return -1;
    }
    if (!sections_sound(path, file)) return -1;
    // The seek goes through the cut stream, and multi-field reading starts only after it, at the
    // indexed message.
    if (!grid || grid->contour_first < 0 || fseek(file.f, long(grid->contour_first), SEEK_SET) != 0)
        return -1;
    // The field of the message whose short name the grid's description carries.
    grib_context* context = grib_context_get_default();
    MultiFieldReading fields(context, file.f);
    const std::string wanted = short_name_of(grid->description);
    Handle handle;
    Header m;
    // Walks through the fields of one message. The first is kept as a fallback, a field with the
    // wanted name replaces it and ends the search, and a different offset means that the next
    // message has begun. 256 rounds bound the search.
    for (int field = 0; field < 256; ++field) {
        int err = 0;
        Handle next;
        next.h = grib_handle_new_from_file(context, file.f, &err);
        if (!next.h || err) break;
        Header h = read_header(next.h);
        if (h.offset != long(grid->contour_first)) break;
        if (field == 0 || h.short_name == wanted) {
            // After the swap next holds the handle kept before, if there was one, and frees it at
            // the end of this round.
            std::swap(handle.h, next.h);
            m = h;
            if (h.short_name == wanted) break;
        }
    }
    if (!handle.h || m.offset != long(grid->contour_first)) {
        reader_message("read_grib_gribapi_direct(): no message at offset %.0f of %s\n",
                       grid->contour_first, path);
        return -1;
    }
    // The file may have changed since it was indexed: the grid must still be the one indexed.
    micaps_data4 check;
    // Goes into a scratch grid, so that nothing reaches *grid before the comparison has passed.
    set_grid_geometry(handle.h, m.grid_type, check);
    if (!placeable(m.grid_type) || check.projection != grid->projection || check.nx != grid->nx ||
        check.ny != grid->ny) {
        reader_message("read_grib_gribapi_direct(): the message no longer matches the grid %s\n",
                       grid->description);
        return -1;
    }
    // The built-in table decides the conversion here, even if the grid was indexed with a caller's
    // table.
    const tagNCEPELEMENT* row = find_row(EcImportTable, 25, m.short_name);
    // Reading into a copy leaves *grid with its locator when decoding fails, so the load can be
    // repeated.
    micaps_data4 loaded = *grid;
    // Time and level come from the indexed grid, but centre, level unit and short name from the
    // field actually found.
    snprintf(loaded.description, sizeof loaded.description, "%s",
             description_of(m, grid->year, grid->month, grid->day, grid->hour, grid->forecast_hour,
                            grid->level)
                 .c_str());
    int r = read_values(handle.h, row ? row->id : -1, loaded);
    if (r != 0) return r;
    *grid = loaded;
    return 0;
}

int read_grib_gribapi(const char* path, std::vector<micaps_data4>& grids, std::vector<int>& ids,
                      const char* definitions_dir) {
    return read_grib_gribapi(path, nullptr, 0, grids, ids, definitions_dir);
}

// Appends grids and ids in step. An error returns at once and leaves the grids read before it in
// the lists.
int read_grib_gribapi(const char* path, tagNCEPELEMENT* table, int rows,
                      std::vector<micaps_data4>& grids, std::vector<int>& ids, const char*) {
    OpenFile file(path);
    if (!file.whole) {
        reader_message("Fail to open file %s\n", path ? path : "(null)");
        return -1;
    }
    if (!sections_sound(path, file)) return -1;
    const tagNCEPELEMENT* import = rows ? table : EcImportTable;
    const int import_rows = rows ? rows : 25;
    std::vector<long> members;
    // The caller's earlier entries lie before this index and are left out of the sorting.
    size_t first = grids.size();
    MultiFieldReading fields(grib_context_get_default(), file.f);
    for (;;) {
        int err = 0;
        Handle handle;
        handle.h = grib_handle_new_from_file(grib_context_get_default(), file.f, &err);
        if (!handle.h || err) break;
        Header m = read_header(handle.h);
        const tagNCEPELEMENT* row = find_row(import, import_rows, m.short_name);
        // Stricter than the model reader: here unlisted names are skipped with the built-in table
        // too, so each id in the list comes from a table row.
        if (!row) continue;
        std::string type = get_text(handle.h, "dataType", 31);
        if (type == "es" || type == "ep" || type == "sot") continue;
        // Drops only "efi" fields over more than 24 hours: steps 0 to 24 are kept, 0 to 72 are
        // not.
        if (type == "efi" && m.end - m.start > 24) continue;
        micaps_data4 g;
        g.year = m.year;
        g.month = m.month;
        g.day = m.day;
        g.hour = m.hour;
        g.forecast_hour = m.end;
        g.level = m.level;
        g.level_type = m.level_type;
        set_geometry(handle.h, g);
        snprintf(g.description, sizeof g.description, "%s",
                 description_of(m, m.year, m.month, m.day, m.hour, m.end, m.level).c_str());
        int r = read_values(handle.h, row->id, g);
        if (r != 0) return r;
        grids.push_back(g);
        ids.push_back(row->id);
        // -1 marks a field without this key. An entry is added for each grid, so the three lists
        // share their indexes.
        members.push_back(get_long(handle.h, "perturbationNumber", -1));
    }
    // File order is kept unless at least two fields carry a number. Once sorting starts, fields
    // without one move to the front, as -1 is the smallest key.
    long with_number = std::count_if(members.begin(), members.end(), [](long p) { return p >= 0; });
    if (with_number > 1) {
        for (size_t pass = 0; pass < members.size(); ++pass)
            for (size_t i = 0; i + 1 < members.size(); ++i)
                if (members[i] > members[i + 1]) {
                    // Exchanged together so that each grid keeps its id. Only a strictly greater
                    // neighbour moves, so fields with equal numbers stay in file order.
                    std::swap(members[i], members[i + 1]);
                    std::swap(grids[first + i], grids[first + i + 1]);
                    std::swap(ids[first + i], ids[first + i + 1]);
                }
    }
    // Taking no field at all is a success as well, so callers have to look at the lists
    // themselves.
    return 0;
}
