#pragma once
// Test helpers: decoding GRIB files with ecCodes (the oracle) and with our decoder.
#include <cstddef>
#include <string>
#include <vector>

struct DecodedField {
    std::vector<double> values;  // missing points are 9.999e20
    long packing_bits = 0;       // bits per value, for the tolerance
};

// Every field of every message of the file, in file order (multi-field messages expanded).
std::vector<DecodedField> eccodes_fields(const std::string& path, size_t max_fields = 100000);
// The same through rd_grib2_msg, parse_*_msg and unpk_grib; a field that fails is empty.
std::vector<DecodedField> our_fields(const std::string& path, size_t max_fields = 100000);

// A real GRIB2 file shipped by Debian's python-grib-doc, or "" when it is not installed.
std::string grib_doc_file(const std::string& name);
// Runs grib_set/grib_copy style command line; true on success.
bool run_tool(const std::string& command);
// A fresh temporary directory for one test program run.
std::string scratch_dir();
