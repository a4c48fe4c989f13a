#pragma once
// NetCDF fixtures from CDL text through ncgen, and ncdump as the judge of what a file holds.
#include <string>
#include <vector>

// Writes path from the CDL text with "ncgen -k <kind>" (kind "classic" or "nc4"); false on failure.
bool ncgen_file(const std::string& cdl, const std::string& path, const char* kind = "classic");
// The data values of one variable as ncdump prints them ("_" for a fill value), text unquoted.
std::vector<std::string> ncdump_values(const std::string& path, const std::string& variable);
