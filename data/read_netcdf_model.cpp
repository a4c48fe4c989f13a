// Gridded model output in NetCDF: coordinates are recognised by variable names, "units" and
// "coordinates" attributes and dimensions; every data variable becomes an element with one
// grid per time and level. Dimension positions are found by identity (time, level, y, x), so
// variables may list them in either order.
#include <netcdf.h>
#include <strings.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/calccontourvalues.h"
#include "data/gridBlock.h"
#include "data/netcdfFieldValues.h"
#include "data/read_netcdf.h"
#include "data/umTime.h"
#include "util/mReaderMessage.h"

namespace {

// One longitude or latitude axis. step is the mean spacing (last - first) / (length - 1), negative
// when the values fall, and var is the index of its variable in the dataset's vars.
struct Coordinate {
    std::string name;
    double first, step, last;
    int var;
    int length;  // points along the axis
};

struct Moment {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Types 2 and 12 are NC_CHAR and NC_STRING. A string attribute has text only when it held a single
// string.
bool is_text(const nc_attribute* a) {
    return a && (a->type == 2 || (a->type == 12 && a->value.text));
}

std::string text_of(const nc_attribute* a) {
    if (!a || (a->type != 2 && a->type != 12) || !a->value.text) return std::string();
    if (a->type == 12) return a->value.text;
    // The count may take in a terminator written to the file, so the text ends at the first zero
    // byte.
    return std::string(a->value.text, strnlen(a->value.text, size_t(a->count)));
}

// Moves m by whole days and then by the remaining seconds: 90000 becomes one day (unit 4) and 3600
// seconds (unit 1). A negative span goes the same way through timesub.
void add_seconds(Moment& m, long long seconds) {
    auto shift = [&](unsigned long long amount, int unit) {
        while (amount) {
            // timeadd and timesub get at most 0x7fffffff units at a time; a longer span takes
            // several turns.
            unsigned step = amount > 0x7fffffffULL ? 0x7fffffffu : unsigned(amount);
            if (seconds >= 0)
                timeadd(&m.year, &m.month, &m.day, &m.hour, &m.minute, &m.second, step, unit);
            else timesub(&m.year, &m.month, &m.day, &m.hour, &m.minute, &m.second, step, unit);
            amount -= step;
        }
    };
    // Negating seconds + 1 and adding the one back as unsigned keeps the smallest long long from
    // overflowing.
    unsigned long long a =
        seconds >= 0 ? (unsigned long long)seconds : (unsigned long long)(-(seconds + 1)) + 1;
    shift(a / 86400, 4);
    shift(a % 86400, 1);
}

long long seconds_between(const Moment& a, const Moment& b) {
    int days = 0, rest = 0;
    // Whole days first, so long spans never overflow a count of seconds.
    timediff(a.year, a.month, a.day, 0, 0, 0, b.year, b.month, b.day, 0, 0, 0, 4, &days);
    // Negative when a has the earlier clock time: from 18:00 to 06:00 the next day is 1 day and
    // -43200 seconds, 43200 in all.
    rest = (a.hour - b.hour) * 3600 + (a.minute - b.minute) * 60 + (a.second - b.second);
    return (long long)days * 86400 + rest;
}

// "<unit> since Y-M-D[ T_]h:m:s": seconds per unit and the reference date; false without a date.
bool parse_time_units(const std::string& units, double& unit_seconds, Moment& reference) {
    // Months and years count calendar months (-1 and -12 here) when whole.
    if (strcasestr(units.c_str(), "month")) unit_seconds = -1;
    else if (strcasestr(units.c_str(), "year")) unit_seconds = -12;
    else if (strcasestr(units.c_str(), "day")) unit_seconds = 86400;
    else if (strcasestr(units.c_str(), "minute")) unit_seconds = 60;
    else if (strcasestr(units.c_str(), "second")) unit_seconds = 1;
    else unit_seconds = 3600;
    // The date is found by the first dash and the digits before it, so "hours since 1900-01-01"
    // starts at 1900. Without a digit in front of the dash there is no date.
    size_t dash = units.find('-');
    if (dash == std::string::npos) return false;
    size_t start = dash;
    while (start > 0 && isdigit((unsigned char)units[start - 1])) --start;
    if (start == dash) return false;
    int values[6] = {0, 1, 1, 0, 0, 0};
    const char* p = units.c_str() + start;
    // A month needs a dash after it, hour and minute a colon; parsing ends at the first part that
    // is not there and the rest keep their defaults. "1900-1-1" gives midnight, and "2000-01-01
    // 06:30:15.5" stops after second 15.
    for (int k = 0; k < 6; ++k) {
        if (!isdigit((unsigned char)*p)) break;
        values[k] = int(strtol(p, const_cast<char**>(&p), 10));
        if (k < 2 && *p != '-') {
            if (k == 0) return false;
            break;
        }
        if (k == 2) {
            while (*p == ' ' || *p == 'T' || *p == '_') ++p;
        } else if (k >= 3) {
            if (*p != ':') break;
        }
        if (k != 2) ++p;
    }
    if (values[1] < 1 || values[1] > 12 || values[2] < 1 || values[2] > 31) return false;
    reference.year = values[0];
    reference.month = values[1];
    reference.day = values[2];
    reference.hour = values[3];
    reference.minute = values[4];
    reference.second = values[5];
    return true;
}

// Exact names, case included, unlike netcdf_coordinate_name: only these can supply level values,
// and add_elements leaves them out of the elements.
bool is_level_name(const char* name) {
    const char* names[] = {"ZNU", "lev", "level", "plev", "levels", "pressure", "isobaric"};
    for (const char* n : names)
        if (strcmp(name, n) == 0) return true;
    return false;
}

// Also matches inside a word, so the WRF names XLONG and XLONG_U both count as longitudes.
bool names_longitude(const char* n) {
    return strstr(n, "lon") || strstr(n, "Lon") || strstr(n, "LON");
}
bool names_latitude(const char* n) {
    return strstr(n, "lat") || strstr(n, "Lat") || strstr(n, "LAT");
}

// The defaults describe levels known only by their position; set_level_kind replaces them once the
// units or the values tell more. text is the word used in grid descriptions.
struct Levels {
    const char* type_name = "UnknownLevel";
    std::string unit = "(Ordinal index)";
    int code = 104;
    int dim = -1;  // the dimension the level values run along
    std::vector<int> values;
    const char* text = "Surface";
};

uint64_t dim_length(const nc_dataset& ds, int d) {
    return d >= 0 && size_t(d) < ds.dims.size() ? ds.dims[size_t(d)].length : 0;
}

// A dimension length as an int, held below INT_MAX so later products stay in range.
int dim_int(const nc_dataset& ds, int d) {
    const uint64_t n = dim_length(ds, d);
    return n > 0x7fffffffULL ? 0x7fffffff : int(n);
}

// Positions of the dimensions of a data variable.
struct Shape {
    int time = -1, level = -1, y = -1, x = -1;  // indices into the variable's dimensions
    int nx = 1, ny = 1, levels = 1, times = 1;
};

// Finds the time dimension by id and shares out the others by position. Order 0 reads (level, y,
// x), order 1 reads (x, y, level), wherever time stands among them. False when, time apart, there
// are not two or three dimensions, or when one is empty.
bool shape_of(const nc_dataset& ds, const nc_variable& v, int order, Shape& s) {
    std::vector<int> rest;
    for (int i = 0; i < v.ndims; ++i) {
        if (ds.time_dimid >= 0 && v.dimids[i] == ds.time_dimid && s.time < 0) s.time = i;
        else rest.push_back(i);
    }
    if (rest.size() < 2 || rest.size() > 3) return false;
    if (order == 0) {
        s.x = rest[rest.size() - 1];
        s.y = rest[rest.size() - 2];
        if (rest.size() == 3) s.level = rest[0];
    } else {
        s.x = rest[0];
        s.y = rest[1];
        if (rest.size() == 3) s.level = rest[2];
    }
    s.nx = dim_int(ds, v.dimids[s.x]);
    s.ny = dim_int(ds, v.dimids[s.y]);
    s.levels = s.level >= 0 ? dim_int(ds, v.dimids[s.level]) : 1;
    s.times = s.time >= 0 ? dim_int(ds, v.dimids[s.time]) : 1;
    return s.nx > 0 && s.ny > 0 && s.levels > 0 && s.times > 0;
}

// One horizontal field of a variable whose values are in memory, as doubles, rows of x.
void extract(const nc_dataset& ds, const nc_variable& v, const Shape& s, int t, int l,
             double* out) {
    // Row-major strides, the last dimension varying fastest: lengths 2, 3, 4, 5 give 60, 20, 5, 1,
    // so time 1 and level 2 start at 60 + 40 = 100. Separate strides for x and y let either order
    // come out as rows of x.
    std::vector<int64_t> stride(static_cast<size_t>(v.ndims), 1);
    for (int i = v.ndims - 2; i >= 0; --i)
        stride[size_t(i)] = stride[size_t(i) + 1] * int64_t(dim_length(ds, v.dimids[i + 1]));
    int64_t base = 0;
    if (s.time >= 0) base += t * stride[size_t(s.time)];
    if (s.level >= 0) base += l * stride[size_t(s.level)];
    for (int y = 0; y < s.ny; ++y)
        for (int x = 0; x < s.nx; ++x)
            out[size_t(y) * size_t(s.nx) + size_t(x)] =
                v.get_var_value_as_double(base + y * stride[size_t(s.y)] + x * stride[size_t(s.x)]);
}

int report_status(const char* call, int status) {
    reader_message("%s error: (%d) %s\n", call, status, nc_strerror(status));
    return -1;
}

// Closes an open file on every way out.
struct NetcdfFile {
    int id = -1;
    ~NetcdfFile() {
        if (id >= 0) nc_close(id);
    }
};

int fail(const char* why) {
    reader_message("read_netcdf(): %s\n", why);
    return -1;
}

// The variable holding the data times: "Times" (text) or "time" (numbers); null without one.
const nc_variable* time_variable(const nc_dataset& ds) {
    for (const nc_variable& v : ds.vars)
        if (v.name && (strcmp(v.name, "Times") == 0 || strcmp(v.name, "time") == 0)) return &v;
    return nullptr;
}

// Times written as text, one row of characters per step.
void read_text_times(const nc_dataset& ds, const nc_variable& tv, std::vector<Moment>& times) {
    // The last dimension is the width of one text. Without a second dimension L is 0 and the loop
    // does not run, so the times keep their defaults.
    const int L = tv.ndims >= 2 ? dim_int(ds, tv.dimids[tv.ndims - 1]) : 0;
    const char* text = static_cast<const char*>(tv.get_var_value_address());
    for (size_t k = 0; k < times.size() && text && L > 0; ++k) {
        Moment& m = times[k];
        timestring2int(text + k * size_t(L), L, &m.year, &m.month, &m.day, &m.hour, &m.minute,
                       &m.second);
    }
}

// Times as numbers of the "units" since their reference date.
int read_numeric_times(const nc_variable& tv, std::vector<Moment>& times) {
    const std::string units = text_of(tv.find_attribute("units"));
    if (units.empty()) return fail("the time variable has no \"units\"");
    double unit_seconds;
    Moment reference;
    if (!parse_time_units(units, unit_seconds, reference))
        return fail("the time units hold no date");
    if (!tv.get_var_value_address()) return fail("the time variable has no values");
    for (size_t k = 0; k < times.size(); ++k) {
        const double raw = tv.get_var_value_as_double(int64_t(k));
        times[k] = reference;
        Moment& m = times[k];
        // A whole number of months or years moves along the calendar: 2 years become 24 months for
        // timeadd with unit 5. The limit of 1e6 keeps the product, below 12 million, well inside
        // unsigned.
        if (unit_seconds < 0 && std::isfinite(raw) && raw == std::floor(raw) &&
            std::fabs(raw) < 1e6) {
            const long long months = (long long)raw * (long long)(-unit_seconds);
            if (months >= 0)
                timeadd(&m.year, &m.month, &m.day, &m.hour, &m.minute, &m.second, unsigned(months),
                        5);
            else
                timesub(&m.year, &m.month, &m.day, &m.hour, &m.minute, &m.second, unsigned(-months),
                        5);
            continue;
        }
        // Fractional months and years fall back on a mean month of 2629746 seconds, one twelfth of
        // 365.2425 days; half a year is 0.5 * 12 * 2629746 = 15778476 seconds.
        const double v = raw * (unit_seconds < 0 ? -unit_seconds * 2629746.0 : unit_seconds);
        // Up to 9.0e15 a double still holds every whole second, and the result fits long long.
        if (!std::isfinite(v) || std::fabs(v) > 9.0e15) return fail("a time value is out of range");
        add_seconds(m, std::llround(v));
    }
    return 0;
}

// The data times: one per step of the time dimension when the time variable runs along it,
// else one. Warns when the steps are not all the same.
int read_times(const nc_dataset& ds, const nc_variable* tv, std::vector<Moment>& times) {
    const int tdim = ds.time_dimid;
    int T = 1;
    bool uses_tdim = false;
    if (tv)
        for (int i = 0; i < tv->ndims; ++i)
            if (tdim >= 0 && tv->dimids[i] == tdim) {
                T = dim_int(ds, tdim);
                uses_tdim = true;
            }
    if (!uses_tdim) T = 1;
    // The bound comes before the allocation; a time dimension of length 0 is refused here too.
    if (T < 1 || T > 1000000) return fail("the time dimension is out of range");
    times.assign(static_cast<size_t>(T), Moment());
    if (tv && uses_tdim && tv->type == NC_CHAR) {
        read_text_times(ds, *tv, times);
    } else if (tv && uses_tdim) {
        if (read_numeric_times(*tv, times) != 0) return -1;
    }
    // Compares each step with the first one, which takes at least three times. Uneven steps are
    // only reported, since every grid carries its own time.
    bool regular = true;
    for (int k = 2; k < T; ++k)
        if (seconds_between(times[size_t(k)], times[size_t(k - 1)]) !=
            seconds_between(times[1], times[0]))
            regular = false;
    if (!regular) reader_message("Warning: read_netcdf time data is inconsistent.\n");
    return 0;
}

// The longitude and latitude records, and the order of x and y in the data variables
// (0: y then x, 1: x then y).
struct Coordinates {
    std::vector<Coordinate> lons, lats;
    int order = 0;
};

// The record of longitude (lon) or latitude variable vi, with its first, last and mean step;
// false when the variable is no such axis. A longitude sets the order from the reference.
bool coordinate_of(const nc_dataset& ds, size_t vi, bool lon, const nc_variable* reference,
                   int& order, Coordinate& out) {
    const int tdim = ds.time_dimid;
    const nc_variable& v = ds.vars[vi];
    if (!v.name || !(lon ? names_longitude(v.name) : names_latitude(v.name))) return false;
    if (!v.get_var_value_address() || v.type == NC_CHAR) return false;
    std::vector<int> rest;
    for (int i = 0; i < v.ndims; ++i)
        if (v.dimids[i] != tdim) rest.push_back(v.dimids[i]);
    if (rest.empty() || rest.size() > 2) return false;
    // The order is settled before the axis is judged, as both the lengths and the indexing below
    // depend on it. It is x then y when the reference begins with the longitude's dimensions, time
    // excluded.
    if (lon && reference) {
        if (rest.size() == 2)
            order = (reference->ndims >= 2 && rest[0] == reference->dimids[0] &&
                     rest[1] == reference->dimids[1])
                        ? 1
                        : 0;
        else order = reference->dimids[0] == rest[0] && reference->dimids[0] != tdim ? 1 : 0;
    }
    int x, y;
    if (rest.size() == 1) {
        x = dim_int(ds, rest[0]);
        y = 1;
    } else {
        x = dim_int(ds, order ? rest[0] : rest[1]);
        y = dim_int(ds, order ? rest[1] : rest[0]);
    }
    if (x < 1 || y < 1) return false;
    // For a one-dimensional axis y is 1, so both formulas reduce to xi. Time has no part in the
    // index: a coordinate stored as (time, y, x) is read at its first step.
    auto at = [&](int xi, int yi) {
        return v.get_var_value_as_double(order ? int64_t(xi) * y + yi : int64_t(yi) * x + xi);
    };
    double first, last;
    const int along = rest.size() == 1 ? x : (lon ? x : y);
    if (rest.size() == 1) {
        first = at(0, 0);
        last = at(x - 1, 0);
    } else {
        const int lines = lon ? y : x;
        first = last = 0;
        // A curvilinear grid has a different range on each line; the widest one is kept. Rows from
        // 100 to 120 and from 99 to 121 give 99 to 121. Falling lines swap min and max, so
        // latitudes from north to south stay falling.
        for (int r = 0; r < lines; ++r) {
            double s = float(lon ? at(0, r) : at(r, 0));
            double e = float(lon ? at(x - 1, r) : at(r, y - 1));
            if (r == 0) first = s, last = e;
            else if (e > s) first = std::min(first, s), last = std::max(last, e);
            else first = std::max(first, s), last = std::min(last, e);
        }
    }
    // Written as a negated comparison so that NaN is refused too. It also turns away constant axes
    // and single points, which would make the step 0 or divide by 0.
    if (!(std::fabs(last - first) > 1e-9) || along < 2) return false;
    // 144 longitudes from 0 to 357.5 give a step of 357.5 / 143 = 2.5.
    out = Coordinate{v.name, first, (last - first) / (along - 1), last, int(vi), along};
    return true;
}

// Longitudes first (they set the order), then latitudes. The first variable with every
// dimension (time, level, y, x) is the reference of the order.
Coordinates read_coordinates(const nc_dataset& ds) {
    const nc_variable* reference = nullptr;
    // With a time dimension the reference has four dimensions, else three. If there is none the
    // order stays 0.
    for (const nc_variable& v : ds.vars)
        if (v.ndims == (ds.time_dimid >= 0 ? 4 : 3)) {
            reference = &v;
            break;
        }
    Coordinates c;
    // The two passes matter: latitudes are laid out with the order that the longitudes left
    // behind.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t vi = 0; vi < ds.vars.size(); ++vi) {
            Coordinate axis;
            if (coordinate_of(ds, vi, pass == 0, reference, c.order, axis))
                (pass == 0 ? c.lons : c.lats).push_back(axis);
        }
    return c;
}

// The kind of levels their units name; returns the factor from file values to level numbers.
double set_level_kind(const std::string& units, bool sigma_like, Levels& levels) {
    const char* u = units.c_str();
    // Pressure units are tested before the sigma guess, so pressures no greater than 1 stay
    // isobaric. Pascals are scaled: 85000 Pa becomes level 850.
    if (strcasecmp(u, "millibar") == 0 || strcasecmp(u, "millibars") == 0 ||
        strcasecmp(u, "mbar") == 0 || strcasecmp(u, "mb") == 0 || strcasecmp(u, "hPa") == 0 ||
        strcasecmp(u, "Pa") == 0) {
        levels.type_name = "Isobaric";
        levels.text = "Isobaric";
        levels.unit = strcasecmp(u, "millibar") == 0 ? "millibar" : "hPa";
        levels.code = 100;
        return strcasecmp(u, "Pa") == 0 ? 0.01 : 1;
    }
    if (sigma_like) {
        levels.type_name = "SigmaLevel";
        levels.text = "SigmaLevel";
        levels.unit = "(1e-4Sigma)";
        levels.code = 107;
        return 10000;
    }
    levels.text = "Level";
    if (!units.empty()) levels.unit = units;
    return 1;
}

// The level set of the first variable with a level name: its dimension, kind and values.
Levels read_levels(const nc_dataset& ds) {
    Levels levels;
    // Only the first variable with a level name is looked at; without usable values the set stays
    // empty and levels are numbered by position. Its dimension is the first one that is not time.
    for (const nc_variable& v : ds.vars) {
        if (!v.name || !is_level_name(v.name)) continue;
        int n = 0;
        for (int i = 0; i < v.ndims; ++i)
            if (v.dimids[i] != ds.time_dimid) {
                levels.dim = v.dimids[i];
                n = dim_int(ds, v.dimids[i]);
                break;
            }
        if (!v.get_var_value_address() || n < 1) break;
        // One value beyond 1 in size is enough to rule out sigma.
        bool sigma_like = true;
        for (int i = 0; i < n; ++i)
            if (std::fabs(v.get_var_value_as_double(i)) > 1.0) sigma_like = false;
        const double factor =
            set_level_kind(text_of(v.find_attribute("units")), sigma_like, levels);
        for (int i = 0; i < n; ++i) {
            // 0.9975 * 10000 is 9974.999...: a hair keeps sigma levels whole.
            const double z = v.get_var_value_as_double(i) * factor + (factor == 10000 ? 1e-6 : 0);
            // Truncated and held within 2e9, which fits an int; a value that is not finite becomes
            // level 0.
            levels.values.push_back(
                std::isfinite(z) ? int(std::trunc(std::fmax(-2e9, std::fmin(2e9, z)))) : 0);
        }
        break;
    }
    return levels;
}

// A variable's description: its "description" or "long_name" text and its units.
std::string label_of(const nc_variable& v) {
    std::string label;
    // The first of the two attributes in file order decides, even when it is not text and the
    // label stays empty. "Temperature" with units "K" gives "Temperature [K]".
    for (const nc_attribute& a : v.attributes)
        if (a.name && (strcmp(a.name, "description") == 0 || strcmp(a.name, "long_name") == 0)) {
            if (is_text(&a)) {
                label = text_of(&a);
                const nc_attribute* units = v.find_attribute("units");
                if (is_text(units)) label += " [" + text_of(units) + "]";
            }
            break;
        }
    return label;
}

// The longitude and latitude of a variable: those its "coordinates" attribute names (false
// when they are missing), else those along its own x and y dimensions, else the first ones.
bool coordinates_of(const nc_dataset& ds, const nc_variable& v, const Shape& s,
                    const Coordinates& c, const Coordinate*& lon, const Coordinate*& lat) {
    lon = lat = nullptr;
    const std::string coordinates = text_of(v.find_attribute("coordinates"));
    if (!coordinates.empty()) {
        char a[64] = {0}, b[64] = {0};
        // The attribute must name the longitude first and the latitude second, as WRF writes
        // "XLONG XLAT"; later names are ignored. A single name, or one not among the axes, makes
        // the caller skip the variable.
        if (sscanf(coordinates.c_str(), "%63s %63s", a, b) == 2) {
            for (const Coordinate& x : c.lons)
                if (x.name == a) lon = &x;
            for (const Coordinate& y : c.lats)
                if (y.name == b) lat = &y;
        }
        return lon && lat;
    }
    // A one-dimensional axis belongs to the variable when they share the dimension itself, not
    // merely its length; the first such axis is taken.
    for (const Coordinate& x : c.lons)
        if (!lon && ds.vars[size_t(x.var)].ndims == 1 &&
            ds.vars[size_t(x.var)].dimids[0] == v.dimids[s.x])
            lon = &x;
    for (const Coordinate& y : c.lats)
        if (!lat && ds.vars[size_t(y.var)].ndims == 1 &&
            ds.vars[size_t(y.var)].dimids[0] == v.dimids[s.y])
            lat = &y;
    // Needs both lists non-empty, which read_netcdf checks before it adds elements. add_elements
    // still compares the lengths, so an axis that does not fit is not used.
    if (!lon) lon = &c.lons[0];
    if (!lat) lat = &c.lats[0];
    return true;
}

// What the grids of every data variable share.
struct Reading {
    const nc_dataset& ds;
    const std::vector<Moment>& times;
    const Levels& levels;
    int order;
    bool index_only;
    const NetcdfFieldReader* fields;  // the values of fields not in memory
};

// One data variable with its shape, place and element number.
struct Element {
    // Also the NetCDF id of the variable, since read_netcdf keeps the variables in file order.
    size_t vi;
    const nc_variable& v;
    Shape s;
    const Coordinate* lon;
    const Coordinate* lat;
    int id;
    std::string label;
    bool has_levels, level_values;
    double own_level;  // the "lev" or "level" attribute of a field without a level dimension
};

// A single-level field may name its level in a numeric "lev" or "level" attribute (ncarg's
// hgt.nc: HGT:lev = 500); NaN without one.
double level_attribute(const nc_variable& v) {
    // "lev" is tried first. Text, arrays and huge values are passed over, and the bound of 1e9
    // keeps the later rounding to int in range.
    for (const char* name : {"lev", "level"}) {
        const nc_attribute* a = v.find_attribute(name);
        if (!a || a->type == NC_CHAR || a->type == NC_STRING || a->count != 1) continue;
        const double level = a->get_attribute_value_as_double();
        if (std::isfinite(level) && std::fabs(level) < 1e9) return level;
    }
    return std::nan("");
}

// The header of the grid of time t and level l; the values are read apart.
micaps_data4 grid_header(const Reading& r, const Element& e, int t, int l) {
    const Moment& when = r.times[size_t(t)];
    const Moment& first = r.times[0];
    const long long since = seconds_between(when, first);
    micaps_data4 g;
    // Every grid is dated with the first time and placed by its forecast hour; the step's own time
    // goes into the description and to AddGridField.
    g.year = first.year;
    g.month = first.month;
    g.day = first.day;
    g.hour = first.hour;
    // Counted from the first time and rounded down, also below zero: 5400 seconds give 1, -1800
    // seconds give -(5399 / 3600) = -1.
    g.forecast_hour = int(since >= 0 ? since / 3600 : -((-since + 3599) / 3600));
    const bool own = std::isfinite(e.own_level);
    // The number comes from the file's level values, else from the field's own attribute, else
    // from the position l. The level type, the description and add_grid make the same
    // distinctions, so a change to one case has to be made in all of them.
    g.level = e.level_values ? r.levels.values[size_t(l)] : own ? int(std::lround(e.own_level)) : l;
    g.level_type = e.level_values ? r.levels.code : e.has_levels || own ? 104 : 1;
    g.nx = e.s.nx;
    g.ny = e.s.ny;
    g.lon_start = e.lon->first;
    g.lon_step = e.lon->step;
    g.lon_end = e.lon->last;
    g.lat_start = e.lat->first;
    g.lat_step = e.lat->step;
    g.lat_end = e.lat->last;
    g.projection = 0;
    g.bold_value = 0;
    char stamp[32];
    timeint2string(stamp, when.year, when.month, when.day, when.hour, when.minute, when.second);
    char level[32];
    snprintf(level, sizeof level, "Level %g", e.own_level);
    // snprintf cuts a long label to the space of description. The level text is formatted even for
    // a NaN own_level but used only when own holds.
    snprintf(g.description, sizeof g.description, "%s_%s_%s", stamp,
             e.level_values ? r.levels.text
             : own          ? level
                            : "Surface",
             e.label.c_str());
    return g;
}

// The slab of the field of time t and level l: full lengths along x and y, one elsewhere.
void field_slab(const nc_dataset& ds, const Element& e, int t, int l, std::vector<size_t>& start,
                std::vector<size_t>& count) {
    // Assumes shape_of has accepted the variable: besides x, y and time there is at most the
    // level, so the remaining index is l.
    start.assign(size_t(e.v.ndims), 0);
    count.assign(size_t(e.v.ndims), 1);
    for (int i = 0; i < e.v.ndims; ++i) {
        if (i == e.s.x || i == e.s.y) count[size_t(i)] = size_t(dim_length(ds, e.v.dimids[i]));
        else start[size_t(i)] = size_t(i == e.s.time ? t : l);
    }
}

// The grid's values: its locator in the file when only the index is read (variable, time,
// level, order), else the field unpacked from the variable's values in memory. False when
// memory runs out.
bool fill_grid(const Reading& r, const Element& e, const NetcdfPacking& packing, int t, int l,
               std::vector<double>& raw, micaps_data4& g) {
    if (r.index_only) {
        // The contour fields serve as the locator until read_netcdf_direct fills in real contours.
        // The sign only marks a file without a time dimension; that reader takes the absolute
        // value.
        g.contour_first = r.ds.time_dimid >= 0 ? double(e.vi) : -double(e.vi);
        g.contour_interval = t;
        g.contour_last = l;
        // The order is stored as well, because read_netcdf_direct opens the file without looking
        // at the coordinates again.
        g.bold_value = r.order;
        return true;
    }
    const size_t n = size_t(e.s.nx) * size_t(e.s.ny);
    double* values = new_grid_block(n);
    if (!values) {
        reader_message("read_netcdf, memory allocation error.\n");
        return false;
    }
    raw.resize(n);
    extract(r.ds, e.v, e.s, t, l, raw.data());
    double lo, hi;
    netcdf_unpack(packing, raw.data(), values, n, lo, hi);
    g.set_gridPtr(values);
    calccontourvalues(e.id, g.level, lo, hi, &g.contour_first, &g.contour_interval,
                      &g.contour_last);
    return true;
}

void free_fields(std::vector<NetcdfField>& fields) {
    for (NetcdfField& f : fields) {
        free(f.values);
        f.values = nullptr;
    }
}

// The fields of an element whose values stay in the file, time by time and level by level;
// -1 (reported) when memory runs out or a field cannot be read.
int read_fields(const Reading& r, const Element& e, const NetcdfPacking& packing, int times,
                std::vector<NetcdfField>& fields) {
    const size_t n = size_t(e.s.nx) * size_t(e.s.ny);
    // One entry per grid, times outermost: with 3 levels entry 7 is time 2, level 1.
    // add_element_grids uses the same formula to find it again.
    fields.resize(size_t(times) * size_t(e.s.levels));
    for (size_t k = 0; k < fields.size(); ++k) {
        NetcdfField& f = fields[k];
        field_slab(r.ds, e, int(k / size_t(e.s.levels)), int(k % size_t(e.s.levels)), f.start,
                   f.count);
        // All blocks are allocated before the first field is read, so a lack of memory shows
        // early, but the whole element is in memory at once.
        f.values = new_bulk_grid_block(n);
        if (!f.values) {
            free_fields(fields);
            reader_message("read_netcdf, memory allocation error.\n");
            return -1;
        }
    }
    if (r.fields->read_all(int(e.vi), e.v, e.s.x, e.s.y, packing, fields)) return 0;
    for (const NetcdfField& f : fields) {
        if (f.status == NC_NOERR) continue;
        if (f.status == NC_ENOMEM) reader_message("read_netcdf, memory allocation error.\n");
        else report_status("nc_get_vara_type", f.status);
        break;
    }
    free_fields(fields);
    return -1;
}

void add_grid(const Reading& r, const Element& e, const Moment& when, micaps_data4& g,
              UniversalModel& model) {
    const Levels& levels = r.levels;
    if (e.level_values)
        model.AddGridField(e.id, e.v.name, e.label.c_str(), g.level, levels.code, levels.type_name,
                           levels.unit.c_str(), 1, "unit", when.year, when.month, when.day,
                           when.hour, when.minute, when.second, g);
    else if (std::isfinite(e.own_level))
        model.AddGridField(e.id, e.v.name, e.label.c_str(), g.level, 104, "Level", "", 1, "unit",
                           when.year, when.month, when.day, when.hour, when.minute, when.second, g);
    else if (e.has_levels)
        model.AddGridField(e.id, e.v.name, e.label.c_str(), g.level, 104, "UnknownLevel",
                           "(Ordinal index)", 1, "unit", when.year, when.month, when.day, when.hour,
                           when.minute, when.second, g);
    else
        model.AddGridField(e.id, e.v.name, e.label.c_str(), 0, 1, "Surface", "", 1, "unit",
                           when.year, when.month, when.day, when.hour, when.minute, when.second, g);
}

// Adds the element's grids, one per time and level; -1 when memory runs out or values cannot
// be read.
int add_element_grids(const Reading& r, const Element& e, UniversalModel& model) {
    const NetcdfPacking packing = netcdf_packing_of(e.v);
    // A variable may have more steps than there are times, when no time variable runs along the
    // time dimension; only the steps with a time are used.
    const int vtimes = std::min(e.s.times, int(r.times.size()));
    std::vector<NetcdfField> fields;
    // Fields stay in the file unless the first pass loaded them, as it does for names like
    // "height" that count as coordinates. Such variables go through fill_grid, as does everything
    // in an index-only read.
    const bool in_file = !r.index_only && !e.v.get_var_value_address();
    if (in_file && read_fields(r, e, packing, vtimes, fields) != 0) return -1;
    std::vector<double> raw;
    for (int t = 0; t < vtimes; ++t)
        for (int l = 0; l < e.s.levels; ++l) {
            micaps_data4 g = grid_header(r, e, t, l);
            if (in_file) {
                NetcdfField& f = fields[size_t(t) * size_t(e.s.levels) + size_t(l)];
                // The block passes to the grid and the entry lets go of it, so the two do not both
                // point to it.
                g.set_gridPtr(f.values);
                f.values = nullptr;
                calccontourvalues(e.id, g.level, f.lo, f.hi, &g.contour_first, &g.contour_interval,
                                  &g.contour_last);
            } else if (!fill_grid(r, e, packing, t, l, raw, g)) {
                return -1;
            }
            add_grid(r, e, r.times[size_t(t)], g, model);
        }
    return 0;
}

// Every data variable that fits the coordinates becomes an element, numbered from 46 on.
int add_elements(const Reading& r, const nc_variable* tv, const Coordinates& c,
                 UniversalModel& model) {
    const nc_dataset& ds = r.ds;
    // Ids are handed out only to variables that pass all the tests below, so they run on without
    // gaps.
    int next_id = 46;
    for (size_t vi = 0; vi < ds.vars.size(); ++vi) {
        const nc_variable& v = ds.vars[vi];
        if (!v.name || !nc_type_has_values(v.type) || v.type == NC_CHAR) continue;
        // Without this a two-dimensional latitude such as XLAT would be taken for a field.
        if (names_longitude(v.name) || names_latitude(v.name) || is_level_name(v.name) || &v == tv)
            continue;
        Shape s;
        if (!shape_of(ds, v, c.order, s)) continue;
        // The product is taken in 64 bits, since two int lengths can overflow an int. The limit is
        // 2^31 / 8 = 268435456 points, 2 GiB of doubles.
        if (s.levels > 100000 || int64_t(s.nx) * s.ny > (int64_t(1) << 31) / 8) {
            reader_message("read_netcdf(): %s skipped: its dimensions are out of range\n", v.name);
            continue;
        }
        const std::string label = label_of(v);
        const Coordinate* lon;
        const Coordinate* lat;
        if (!coordinates_of(ds, v, s, c, lon, lat)) continue;
        // An axis named by the attribute or taken as the first one need not fit; its step would
        // then be wrong for this grid.
        if (lon->length != s.nx || lat->length != s.ny) {
            reader_message(
                "read_netcdf(): %s skipped: its grid of %d x %d does not match %s and %s\n", v.name,
                s.nx, s.ny, lon->name.c_str(), lat->name.c_str());
            continue;
        }
        const bool has_levels = s.level >= 0;
        // Level values apply only when the variable uses the very dimension they run along and
        // there are enough of them. A dimension of length 1 does not take them and is numbered by
        // position.
        const bool level_values = has_levels && v.dimids[s.level] == r.levels.dim &&
                                  s.levels <= int(r.levels.values.size()) && s.levels > 1;
        const double own_level = has_levels ? std::nan("") : level_attribute(v);
        const Element e{vi, v, s, lon, lat, next_id++, label, has_levels, level_values, own_level};
        if (add_element_grids(r, e, model) != 0) return -1;
    }
    return 0;
}

// The title: the file's "TITLE", "history" or "description" text, whichever comes first.
void set_title(const nc_dataset& ds, const char* path, UniversalModel& model) {
    std::string title = "Untitled NetCDF data";
    // The first match in file order ends the search; if it is not text the default title stays.
    for (const nc_attribute& a : ds.gatts)
        if (a.name && (strcasecmp(a.name, "TITLE") == 0 || strcasecmp(a.name, "history") == 0 ||
                       strcasecmp(a.name, "description") == 0)) {
            if (is_text(&a)) title = text_of(&a);
            break;
        }
    snprintf(model.title, sizeof model.title, "%s", title.c_str());
    snprintf(model.path, sizeof model.path, "%s", path);
}

}  // namespace

int read_netcdf(const char* path, UniversalModel& model, bool index_only) {
    nc_dataset ds;
    // Without index_only the fields are read one at a time into their grids.
    if (read_netcdf(path, ds, index_only, !index_only) != 0) return -1;
    const nc_variable* tv = time_variable(ds);
    std::vector<Moment> times;
    if (read_times(ds, tv, times) != 0) return -1;
    const Coordinates coordinates = read_coordinates(ds);
    if (coordinates.lons.empty() || coordinates.lats.empty())
        return fail("no longitude or latitude coordinate");
    const Levels levels = read_levels(ds);
    // Declared before the reader so that it is destroyed after it: the reader is given this open
    // file.
    NetcdfFile file;
    std::unique_ptr<NetcdfFieldReader> fields;
    // The first pass closed its file, so the fields need it opened again. An index-only read
    // leaves the reader null, and fill_grid returns before any values are needed.
    if (!index_only) {
        const int status = nc_open(path, NC_NOWRITE, &file.id);
        if (status != NC_NOERR) {
            file.id = -1;
            reader_message("Fail to open file: %s\n", path);
            return -1;
        }
        fields.reset(new NetcdfFieldReader(path, file.id));
    }
    const Reading reading{ds, times, levels, coordinates.order, index_only, fields.get()};
    if (add_elements(reading, tv, coordinates, model) != 0) return -1;
    set_title(ds, path, model);
    // Set last, so a failed read does not mark the model as holding this kind of data.
    model.source = 105;
    return 0;
}

int read_netcdf_direct(const char* path, micaps_data4* grid) {
    NetcdfFile file;
    int status = nc_open(path, NC_NOWRITE, &file.id);
    if (status != NC_NOERR) {
        file.id = -1;
        reader_message("Fail to open file: %s\n", path);
        return -1;
    }
    const int ncid = file.id;
    if (!netcdf_file_holds_its_values(path)) return -1;
    auto report = report_status;
    int ndims = 0, nvars = 0, ngatts = 0, unlimited = -1;
    status = nc_inq(ncid, &ndims, &nvars, &ngatts, &unlimited);
    if (status != NC_NOERR) return report("nc_inq", status);
    std::vector<size_t> lengths(static_cast<size_t>(ndims));
    for (int d = 0; d < ndims; ++d) {
        char name[NC_MAX_NAME + 1];
        status = nc_inq_dim(ncid, d, name, &lengths[size_t(d)]);
        if (status != NC_NOERR) return report("nc_inq_dim", status);
    }
    // Copies the locator that fill_grid left in the contour fields, before calccontourvalues
    // overwrites them at the end. Variable 7 may be stored as 7 or -7.
    const int varid = int(std::fabs(grid->contour_first));
    const int t = int(grid->contour_interval), l = int(grid->contour_last),
              order = int(grid->bold_value);
    if (varid >= nvars || t < 0 || l < 0) {
        reader_message("read_netcdf_direct(): the grid's locator does not match %s.\n", path);
        return -1;
    }
    nc_variable v;
    if (read_netcdf_variable_header(ncid, varid, v) != 0) return -1;
    const int tdim = nc_time_dimension(ncid);
    std::vector<int> rest;
    int time_position = -1;
    for (int i = 0; i < v.ndims; ++i) {
        if (tdim >= 0 && v.dimids[i] == tdim && time_position < 0) time_position = i;
        else rest.push_back(i);
    }
    if (rest.size() < 2 || rest.size() > 3) {
        reader_message("read_netcdf_direct(): inconsistent field size.\n");
        return -1;
    }
    const int xi = order ? rest[0] : rest[rest.size() - 1];
    const int yi = order ? rest[1] : rest[rest.size() - 2];
    std::vector<size_t> start(size_t(v.ndims), 0), count(size_t(v.ndims), 1);
    for (int i = 0; i < v.ndims; ++i) {
        const size_t length = lengths[size_t(v.dimids[i])];
        if (i == xi || i == yi) {
            count[size_t(i)] = length;
        } else {
            start[size_t(i)] = size_t(i == time_position ? t : l);
            // A start at or past the end of its dimension means that the file is not the one
            // indexed, or has changed.
            if (start[size_t(i)] >= length) {
                reader_message("read_netcdf_direct(): the grid's locator does not match %s.\n",
                               path);
                return -1;
            }
        }
    }
    const size_t nx = count[size_t(xi)], ny = count[size_t(yi)];
    // The grid's header was made at indexing; a file whose dimensions have changed since must not
    // fill it.
    if (int(nx) != grid->nx || int(ny) != grid->ny) {
        reader_message("read_netcdf_direct(): inconsistent field size.\n");
        return -1;
    }
    if (!nc_type_has_values(v.type) || v.type == NC_CHAR) {
        reader_message("Unknown or unsupported variable type (%d)\n", v.type);
        return -1;
    }
    const size_t n = nx * ny;
    double* values = new_grid_block(n);
    if (!values) {
        reader_message("read_netcdf_direct(): memory allocation error.\n");
        return -1;
    }
    double lo, hi;
    status = NetcdfFieldReader(path, ncid)
                 .read(varid, v, start.data(), count.data(), xi, yi, netcdf_packing_of(v), values,
                       lo, hi);
    if (status != NC_NOERR) {
        free(values);
        if (status == NC_ENOMEM) reader_message("read_netcdf_direct(): memory allocation error.\n");
        else report("nc_get_vara_type", status);
        return -1;
    }
    // Closed by hand so that an error can be reported; the id is reset at once so that the
    // destructor does not close it again.
    status = nc_close(ncid);
    file.id = -1;
    if (status != NC_NOERR) {
        free(values);
        return report("nc_close", status);
    }
    // Handed over only after every step that can fail, so a failed call leaves the grid without a
    // new block and its locator intact.
    grid->set_gridPtr(values);
    calccontourvalues(46, grid->level, lo, hi, &grid->contour_first, &grid->contour_interval,
                      &grid->contour_last);
    return 0;
}
