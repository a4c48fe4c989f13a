#pragma once
// The classic NetCDF formats (CDF-1, CDF-2, CDF-5) give each variable's offset and size in
// the header; a file cut short still opens, and the library reads the missing values as zeros.
#include <cstdint>
#include <vector>

struct NetcdfClassicVariable {
    int type = 0;
    bool record = false;          // its first dimension is the record dimension
    std::vector<uint64_t> shape;  // dimension lengths, the record dimension as 0
    uint64_t header_size = 0;     // octets the header gives it (of one record)
    uint64_t begin = 0;           // file offset of its values (of its first record)
};

// Where the header places the values, variables in the order of their ids.
struct NetcdfClassicLayout {
    uint64_t records = 0;
    bool streaming = false;    // the record count is left to the file's length
    uint64_t record_size = 0;  // octets from one record to the next, as the library steps
    std::vector<NetcdfClassicVariable> variables;
    // The offset just past the last value the header places (records counted).
    long long data_end() const;
};

// False when the file is of another format or its header cannot be walked.
bool netcdf_classic_layout(const char* path, NetcdfClassicLayout& layout);

// The offset just past the last value the header places (records counted), or -1 when the
// file is of another format or its header cannot be walked.
long long netcdf_classic_data_end(const char* path);
