/*
 * Wraps the NetCDF C library for reading: the constructor opens the file, the destructor closes
 * it, and the readers look variables up by name through the shared id_. An id_ of -1 marks a file
 * that did not open; the readers then return empty results or the fallback, so callers test ok()
 * to tell this from a missing variable.
 */
#include "netcdfFile.h"

#include <netcdf.h>

#include <cstdio>

netcdfFile::netcdfFile(const std::string& path) {
    int id;
    if (nc_open(path.c_str(), NC_NOWRITE, &id) == NC_NOERR) id_ = id;
    else std::fprintf(stderr, "netcdfFile: cannot open %s\n", path.c_str());
}

netcdfFile::~netcdfFile() {
    if (id_ >= 0) nc_close(id_);
}

bool netcdfFile::has(const std::string& name) const {
    int var;
    return id_ >= 0 && nc_inq_varid(id_, name.c_str(), &var) == NC_NOERR;
}

namespace {

// Gives 0 for a variable that is not one-dimensional, scalars included, which makes the readers
// return an empty vector.
size_t length_of(int file, int var) {
    int ndims = 0;
    if (nc_inq_varndims(file, var, &ndims) != NC_NOERR || ndims != 1) return 0;
    int dim;
    size_t len = 0;
    nc_inq_vardimid(file, var, &dim);
    nc_inq_dimlen(file, dim, &len);
    return len;
}

}  // namespace

std::vector<int> netcdfFile::ints(const std::string& name) const {
    int var;
    if (id_ < 0 || nc_inq_varid(id_, name.c_str(), &var) != NC_NOERR) return {};
    std::vector<int> v(length_of(id_, var));
    // The library converts to int and reports values out of range as an error, in which case
    // nothing is returned rather than a partly valid array.
    if (!v.empty() && nc_get_var_int(id_, var, v.data()) != NC_NOERR) return {};
    return v;
}

std::vector<unsigned short> netcdfFile::ushorts(const std::string& name) const {
    int var;
    if (id_ < 0 || nc_inq_varid(id_, name.c_str(), &var) != NC_NOERR) return {};
    std::vector<unsigned short> v(length_of(id_, var));
    // Stored as signed shorts in some files and unsigned in others: read the bits.
    nc_type type;
    nc_inq_vartype(id_, var, &type);
    if (v.empty()) return v;
    // A stored -1 comes out as 65535; nc_get_var_ushort would report a range error for it.
    int status = type == NC_SHORT ? nc_get_var_short(id_, var, reinterpret_cast<short*>(v.data()))
                                  : nc_get_var_ushort(id_, var, v.data());
    if (status != NC_NOERR) return {};
    return v;
}

double netcdfFile::attribute(const std::string& variable, const std::string& name,
                             double fallback) const {
    int var;
    double value;
    if (id_ < 0 || nc_inq_varid(id_, variable.c_str(), &var) != NC_NOERR ||
        nc_get_att_double(id_, var, name.c_str(), &value) != NC_NOERR)
        return fallback;
    return value;
}

std::vector<std::string> netcdfFile::variable_names() const {
    std::vector<std::string> names;
    int n = 0;
    if (id_ < 0 || nc_inq_nvars(id_, &n) != NC_NOERR) return names;
    for (int v = 0; v < n; ++v) {
        char name[NC_MAX_NAME + 1];
        if (nc_inq_varname(id_, v, name) == NC_NOERR) names.push_back(name);
    }
    return names;
}
