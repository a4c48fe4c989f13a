#ifndef TOOLS_MAPCONVERT_DCWCOUNTRIES_H
#define TOOLS_MAPCONVERT_DCWCOUNTRIES_H

#include <string>
#include <vector>

#include "netcdfFile.h"

struct dcwPoint {
    double lon, lat;  // degrees; longitudes may run past 180 for countries across the date line
};

struct dcwPolygon {
    std::vector<dcwPoint> points;  // closed ring, first point not repeated
    bool hole = false;
};

// The outline polygons of a country ("CN") or state ("CNBJ") of the GMT
// Digital Chart of the World; empty when the file has none.
std::vector<dcwPolygon> read_dcw_polygons(const netcdfFile& dcw, const std::string& key);

// State codes of a country from the list beside the DCW file ("BJ" -> "Beijing").
std::vector<std::pair<std::string, std::string>> read_dcw_states(const std::string& path,
                                                                 const std::string& country);

#endif
