#pragma once
// One horizontal field of a NetCDF variable as grid values. Classic files whose field lies in
// one run of octets are read straight from the file and unpacked in one pass; others go
// through the library's nc_get_vara_double.
#include <cstddef>
#include <vector>

#include "data/nc_dataset.h"
#include "data/netcdfClassicExtent.h"

// Unpacking of one variable's raw values.
struct NetcdfPacking {
    double scale = 1.0, offset = 0.0;
    std::vector<double> missing;
    bool is_missing(double raw) const;
};

// "scale_factor", "add_offset" and every "missing_value" or "_FillValue" (any case); without
// a fill attribute the library's default fill of the type.
NetcdfPacking netcdf_packing_of(const nc_variable& v);

// Raw values into grid values, 9999 for missing ones; lo and hi the valid range.
void netcdf_unpack(const NetcdfPacking& p, const double* raw, double* out, size_t n, double& lo,
                   double& hi);

// One field to read: its slab, and a block of count[xi] x count[yi] doubles for its values.
struct NetcdfField {
    std::vector<size_t> start, count;
    double* values = nullptr;
    double lo = 0, hi = 0;  // the valid range read
    int status = 0;         // the NetCDF status of the read
};

// The fields of one open file.
class NetcdfFieldReader {
  public:
    NetcdfFieldReader(const char* path, int ncid);
    ~NetcdfFieldReader();
    NetcdfFieldReader(const NetcdfFieldReader&) = delete;
    NetcdfFieldReader& operator=(const NetcdfFieldReader&) = delete;

    // The slab start/count of variable varid (count 1 on all but its x and y dimensions xi and
    // yi) as unpacked values in rows of x; 0, or the NetCDF status of a failed read.
    int read(int varid, const nc_variable& v, const size_t* start, const size_t* count, int xi,
             int yi, const NetcdfPacking& packing, double* out, double& lo, double& hi) const;

    // Every field of the list, several at once when they are runs of the file; false when one
    // failed (its status says why).
    bool read_all(int varid, const nc_variable& v, int xi, int yi, const NetcdfPacking& packing,
                  std::vector<NetcdfField>& fields) const;

  private:
    // The file offset of a slab that lies in one run of octets, or -1.
    long long run_offset(int varid, const nc_variable& v, const size_t* start, int xi,
                         int yi) const;
    int read_run(long long offset, int type, size_t n, const NetcdfPacking& packing, double* out,
                 double& lo, double& hi) const;
    int read_through_library(int varid, const size_t* start, const size_t* count, int xi, int yi,
                             const NetcdfPacking& packing, double* out, double& lo,
                             double& hi) const;

    int ncid_;
    int fd_ = -1;
    bool classic_ = false;
    NetcdfClassicLayout layout_;
};
