/*
 * Reads outline polygons from a netCDF file, and state codes with their names from a text list.
 * The outlines come from two parallel arrays of 16-bit words, in which marker words split the
 * points into rings. The two readers share no state, and each returns an empty vector when its
 * input is absent.
 */
#include "dcwCountries.h"

#include <fstream>
#include <sstream>

std::vector<dcwPolygon> read_dcw_polygons(const netcdfFile& dcw, const std::string& key) {
    std::vector<dcwPolygon> polygons;
    std::string lon_name = key + "_lon", lat_name = key + "_lat";
    if (!dcw.has(lon_name) || !dcw.has(lat_name)) return polygons;
    std::vector<unsigned short> lon = dcw.ushorts(lon_name), lat = dcw.ushorts(lat_name);
    if (lon.size() != lat.size()) return polygons;
    double lon_min = dcw.attribute(lon_name, "min", 0),
           lon_scale = dcw.attribute(lon_name, "scale", 1);
    double lat_min = dcw.attribute(lat_name, "min", 0),
           lat_scale = dcw.attribute(lat_name, "scale", 1);
    // A longitude of 65535 starts a polygon; its latitude word is 1 for a hole.
    for (size_t i = 0; i < lon.size(); ++i) {
        if (lon[i] == 65535) {
            polygons.emplace_back();
            polygons.back().hole = lat[i] == 1;
            continue;
        }
        // Points that come before any marker still get a polygon, an outer one.
        if (polygons.empty()) polygons.emplace_back();
        // The scale divides: with a minimum of 70 and a scale of 1000, the word 500 gives 70.5
        // degrees.
        polygons.back().points.push_back(
            {lon_min + lon[i] / lon_scale, lat_min + lat[i] / lat_scale});
    }
    for (dcwPolygon& p : polygons)
        if (p.points.size() > 1 && p.points.front().lon == p.points.back().lon &&
            p.points.front().lat == p.points.back().lat)
            p.points.pop_back();
    return polygons;
}

std::vector<std::pair<std::string, std::string>> read_dcw_states(const std::string& path,
                                                                 const std::string& country) {
    std::vector<std::pair<std::string, std::string>> states;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string c, code, name;
        // For "CN BJ Inner Part" the two words are taken off first, and the rest of the line,
        // spaces included, is the name.
        words >> c >> code;
        std::getline(words, name);
        size_t start = name.find_first_not_of(" \t");
        if (c != country || start == std::string::npos) continue;
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
        states.push_back({code, name.substr(start)});
    }
    return states;
}
