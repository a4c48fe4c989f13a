// Variables are read with one hyperslab covering the whole variable, so the library orders
// the values whatever the position of the unlimited dimension (NetCDF-4 allows any).
#include <netcdf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "data/read_netcdf.h"
#include "data/netcdfClassicExtent.h"
#include "util/mReaderMessage.h"

namespace {

// Matched case-sensitively and anywhere in a name, so WRF's "XLONG" is caught by "LON" and "XLAT"
// by "LAT".
const char* kCoordinateParts[] = {"Times", "time", "lon", "Lon", "LON", "lat",
                                  "Lat",   "LAT",  "ZNU", "lev", "Lev", "LEV"};

// Closes the file on every early return. The id goes back to -1 after a failed open or an explicit
// close, which keeps the destructor from closing an id that is not open.
struct File {
    int id = -1;
    ~File() {
        if (id >= 0) nc_close(id);
    }
};

int report(const char* call, int status) {
    reader_message("%s error: (%d) %s\n", call, status, nc_strerror(status));
    return -1;
}

// Name, type, count and (for text or one value) the value of attribute i of varid.
int read_attribute(int ncid, int varid, int i, nc_attribute& a) {
    char name[NC_MAX_NAME + 1] = {0};
    int status = nc_inq_attname(ncid, varid, i, name);
    if (status != NC_NOERR) return report("nc_inq_attname", status);
    nc_type type;
    size_t count = 0;
    status = nc_inq_att(ncid, varid, name, &type, &count);
    if (status != NC_NOERR) return report("nc_inq_att", status);
    a.set_name(name);
    a.type = type;
    a.count = count;
    // Arrays of numbers keep only their type and count, since the numeric cases of
    // read_nc_att_value write into the attribute's own bytes. The returned status is not passed
    // on: an attribute whose value fails to load is still listed and reading goes on.
    if (type == NC_CHAR || count == 1) read_nc_att_value(ncid, varid, name, &a);
    return 0;
}

bool has_time_name(const char* name) { return strstr(name, "Times") || strstr(name, "time"); }

}  // namespace

bool netcdf_coordinate_name(const char* name) {
    for (const char* part : kCoordinateParts)
        if (strstr(name, part)) return true;
    // These must equal the whole name, in either case: "Pressure" is a coordinate,
    // "surface_pressure" is not.
    const char* levels[] = {"plev", "pressure", "isobaric", "pres", "sigma", "height"};
    for (const char* l : levels)
        if (strcasecmp(name, l) == 0) return true;
    return false;
}

// The caller sets type and count first. The numeric cases store their values directly in
// a->value.bytes without looking at count, so they are for single values; text and single strings
// get a heap copy that replaces the earlier one.
int read_nc_att_value(int ncid, int varid, const char* name, nc_attribute* a) {
    switch (a->type) {
        case NC_CHAR: {
            if (a->count >= (1u << 30)) return NC_ENOMEM;
            // The library stores text without a terminator; the extra zeroed byte supplies it, so
            // "hours" with count 5 takes 6 bytes.
            char* text = static_cast<char*>(calloc(size_t(a->count) + 1, 1));
            if (!text) return NC_ENOMEM;
            int status = a->count ? nc_get_att_text(ncid, varid, name, text) : NC_NOERR;
            if (status != NC_NOERR) text[0] = '\0';
            if (a->type == NC_CHAR && a->value.text) free(a->value.text);
            a->value.text = text;
            return status;
        }
        case NC_BYTE:
            return nc_get_att_schar(ncid, varid, name,
                                    reinterpret_cast<signed char*>(a->value.bytes));
        case NC_SHORT:
            return nc_get_att_short(ncid, varid, name, reinterpret_cast<short*>(a->value.bytes));
        case NC_INT:
            return nc_get_att_int(ncid, varid, name, reinterpret_cast<int*>(a->value.bytes));
        case NC_FLOAT:
            return nc_get_att_float(ncid, varid, name, reinterpret_cast<float*>(a->value.bytes));
        case NC_DOUBLE:
            return nc_get_att_double(ncid, varid, name, reinterpret_cast<double*>(a->value.bytes));
        case NC_UBYTE: return nc_get_att_uchar(ncid, varid, name, a->value.bytes);
        case NC_USHORT:
            return nc_get_att_ushort(ncid, varid, name,
                                     reinterpret_cast<unsigned short*>(a->value.bytes));
        case NC_UINT:
            return nc_get_att_uint(ncid, varid, name, reinterpret_cast<unsigned*>(a->value.bytes));
        case NC_INT64:
            return nc_get_att_longlong(ncid, varid, name,
                                       reinterpret_cast<long long*>(a->value.bytes));
        case NC_UINT64:
            return nc_get_att_ulonglong(ncid, varid, name,
                                        reinterpret_cast<unsigned long long*>(a->value.bytes));
        case NC_STRING: {
            // One string is kept as text (NetCDF-4 files often write units and names so).
            if (a->count != 1) return NC_NOERR;
            // The library allocates the string itself, so it is copied and then given back with
            // nc_free_string; the copy can be released with free like the text of an NC_CHAR
            // attribute.
            char* strings[1] = {nullptr};
            int status = nc_get_att_string(ncid, varid, name, strings);
            if (status != NC_NOERR) return status;
            free(a->value.text);
            a->value.text = strdup(strings[0] ? strings[0] : "");
            nc_free_string(1, strings);
            return a->value.text ? NC_NOERR : NC_ENOMEM;
        }
        default: reader_message("Unknown attribute type (%d)\n", a->type); return 1;
    }
}

// Scans the variables once, noting whether a name holds a time word and the leading dimension of
// the first exact "time" or "Times". read_netcdf and read_netcdf_direct both call this, so a
// grid's time position is found by the same rule at indexing and at loading.
int nc_time_dimension(int ncid) {
    int nvars = 0, unlimited = -1;
    if (nc_inq_nvars(ncid, &nvars) != NC_NOERR) return -1;
    nc_inq_unlimdim(ncid, &unlimited);
    bool named = false;
    int fixed = -1;
    for (int v = 0; v < nvars; ++v) {
        char name[NC_MAX_NAME + 1] = {0};
        int ndims = 0;
        if (nc_inq_varname(ncid, v, name) != NC_NOERR ||
            nc_inq_varndims(ncid, v, &ndims) != NC_NOERR)
            continue;
        if (!has_time_name(name)) continue;
        named = true;
        // At most two dimensions are accepted because dimids has room for two. For Times(Time,
        // DateStrLen) the first one, Time, is kept; the second only counts characters.
        if (fixed < 0 && ndims >= 1 && ndims <= 2 &&
            (strcmp(name, "time") == 0 || strcmp(name, "Times") == 0)) {
            int dimids[2];
            if (nc_inq_vardimid(ncid, v, dimids) == NC_NOERR) fixed = dimids[0];
        }
    }
    // An unlimited dimension alone is not taken for time: some variable must have a time name.
    if (!named) return -1;
    return unlimited >= 0 ? unlimited : fixed;
}

int read_netcdf_variable_header(int ncid, int v, nc_variable& var) {
    char name[NC_MAX_NAME + 1] = {0};
    nc_type type;
    int vdims = 0, natts = 0;
    int status = nc_inq_var(ncid, v, name, &type, &vdims, nullptr, &natts);
    if (status != NC_NOERR) return report("nc_inq_var", status);
    // Checked before the dimension ids are written to var.dimids; it is the same bound as the
    // start and count arrays of read_netcdf.
    if (vdims < 0 || vdims > 1024) return report("nc_inq_var", NC_EMAXDIMS);
    status = nc_inq_vardimid(ncid, v, var.dimids);
    if (status != NC_NOERR) return report("nc_inq_var", status);
    var.set_name(name);
    var.type = type;
    var.ndims = vdims;
    var.natts = natts;
    var.attributes.clear();
    for (int i = 0; i < natts; ++i) {
        nc_attribute a;
        if (read_attribute(ncid, v, i, a) != 0) return -1;
        var.attributes.push_back(a);
    }
    return 0;
}

bool netcdf_file_holds_its_values(const char* path) {
    const long long end = netcdf_classic_data_end(path);
    struct stat st;
    // Only a proven shortage fails: a negative extent or a failed stat counts as complete. Values
    // ending at byte 1000 pass in a file of 1000 bytes and fail in one of 999.
    if (end < 0 || stat(path, &st) != 0 || end <= (long long)st.st_size) return true;
    reader_message(
        "read_netcdf(): %s is cut short: its values reach byte %lld, the file has %lld\n", path,
        end, (long long)st.st_size);
    return false;
}

int read_netcdf(const char* path, nc_dataset& dataset, bool index_only, bool defer_fields) {
    File file;
    int status = nc_open(path, NC_NOWRITE, &file.id);
    if (status != NC_NOERR) {
        file.id = -1;
        reader_message("Fail to open file: %s\n", path);
        return -1;
    }
    if (!netcdf_file_holds_its_values(path)) return -1;
    int ndims = 0, nvars = 0, ngatts = 0, unlimited = -1;
    status = nc_inq(file.id, &ndims, &nvars, &ngatts, &unlimited);
    if (status != NC_NOERR) return report("nc_inq", status);
    // Cleared only after the file has opened and answered, so a failed open leaves the dataset as
    // it was.
    dataset.clear();
    dataset.ndims = ndims;
    dataset.nvars = nvars;
    dataset.ngatts = ngatts;
    dataset.time_dimid = unlimited;
    for (int d = 0; d < ndims; ++d) {
        char name[NC_MAX_NAME + 1] = {0};
        size_t length = 0;
        status = nc_inq_dim(file.id, d, name, &length);
        if (status != NC_NOERR) return report("nc_inq_dim", status);
        dataset.dims.emplace_back(name, length);
    }
    for (int i = 0; i < ngatts; ++i) {
        nc_attribute a;
        if (read_attribute(file.id, NC_GLOBAL, i, a) != 0) return -1;
        dataset.gatts.push_back(a);
    }
    for (int v = 0; v < nvars; ++v) {
        nc_variable var;
        if (read_netcdf_variable_header(file.id, v, var) != 0) return -1;
        const char* name = var.name;
        const nc_type type = var.type;
        const int vdims = var.ndims;
        const bool coordinate = netcdf_coordinate_name(name);
        // Character variables and those of fewer than two dimensions are not put off. A coordinate
        // name overrides the deferral, so a two-dimensional XLAT is still read here.
        const bool field =
            defer_fields && vdims >= 2 && type != NC_CHAR && nc_type_has_values(type);
        const bool wanted = coordinate || (!index_only && !field);
        if (wanted && !nc_type_has_values(type)) {
            reader_message("Unknown or unsupported variable type (%d)\n", int(type));
        } else if (wanted) {
            size_t count[1024], start[1024];
            size_t n = 1;
            bool overflow = false;
            for (int i = 0; i < vdims; ++i) {
                const int d = var.dimids[i];
                start[i] = 0;
                // A zero length makes n zero: nothing is read, and the one-byte allocation keeps a
                // null pointer meaning failure only.
                count[i] = (d >= 0 && d < ndims) ? size_t(dataset.dims[size_t(d)].length) : 0;
                // Tested by division before multiplying. The factor 16 leaves room for the later
                // product with the size of one value.
                if (count[i] && n > SIZE_MAX / 16 / count[i]) overflow = true;
                n *= count[i];
            }
            const size_t size = size_t(nc_type_size(type));
            void* values = overflow ? nullptr : malloc(n ? n * size : 1);
            if (!values) {
                reader_message("read_netcdf(): memory allocation error.\n");
                return -1;
            }
            status = n ? nc_get_vara(file.id, v, start, count, values) : NC_NOERR;
            if (status != NC_NOERR) {
                free(values);
                return report("nc_get_vara_type", status);
            }
            if (type == NC_CHAR && vdims >= 1 && n) {
                // Text variables (WRF "Times"): one line per record.
                const size_t width = count[vdims - 1];
                for (size_t r = 0; width && r < n / width; ++r)
                    printf("%.*s\n", int(width), static_cast<char*>(values) + r * width);
            }
            var.set_var_values(values);
        }
        // Also added when no values were read, so that a variable's index in dataset.vars equals
        // its NetCDF id. The model reader passes that index back to the library.
        dataset.vars.push_back(var);
    }
    // Replaces the unlimited dimension stored above. It asks the library again, so it must run
    // before the file is closed.
    dataset.time_dimid = nc_time_dimension(file.id);
    status = nc_close(file.id);
    file.id = -1;
    if (status != NC_NOERR) return report("nc_close", status);
    return 0;
}
