// Stations of a "|"-separated station table with WMO block and station numbers (ICAO, block,
// station, name, state, country, region, latitude like 39-56N or 48-24-56N, longitude like
// 116-17E, upper-air position, elevation in m, ...).
#pragma once
#include <string>
#include <vector>

struct NsdStation {
    int id = 0;  // block * 1000 + station
    std::string name;
    std::string country;
    int lat_minutes = 0;   // of arc, negative south
    int lon_minutes = 0;   // negative west
    int elevation = 9999;  // m, 9999 when unknown
};

// A coordinate such as "39-56N", "048-24-56N" or "116-17E" in whole minutes of arc (seconds
// rounded), negative for the hemisphere letter given as negative; false when it does not read.
bool parse_nsd_coordinate(const std::string& text, char positive, char negative, int max_degrees,
                          int& minutes);
// One table line; false for a line without a WMO number or a readable position.
bool parse_nsd_line(const std::string& line, NsdStation& station);
// Every station of the table, the first line of each WMO number kept; lines that do not read are
// counted in skipped.
std::vector<NsdStation> read_nsd_stations(const std::string& path, int& skipped);

// Stations of a list of "id longitude latitude elevation" lines (degrees, m; "#" lines and
// lines that do not read are skipped) with the given country, positions rounded to minutes.
std::vector<NsdStation> read_position_list(const std::string& path, const std::string& country);
// Adds to stations those of more whose WMO number stations does not hold yet.
void add_missing_stations(std::vector<NsdStation>& stations, const std::vector<NsdStation>& more);
