#pragma once
// Damaged versions of one real GRIB2 message: the first message of python-grib-doc's GFS file
// (complex packing with spatial differencing), repacked by ecCodes into each packing it reads.
#include <random>
#include <string>

extern const char* const kGribPackings[7];

// The message in `packing` (an ecCodes packingType); "" when the file or the tools are missing.
// `work` names the files made on the way.
std::string gfs_message(const std::string& packing, const std::string& work);

// One to four bytes of sections 5 to 7 changed, two times in three within their first 80 bytes,
// where the counts, widths and image headers lie.
std::string damaged_packing(const std::string& message, std::mt19937& random);
