/*
 * Computes model fields from formulas and writes them as CDL text, which ncgen turns into a NetCDF
 * file. The fields depend only on longitude, latitude, pressure and time step, so a test can work
 * out the expected value at a point by calling the same function. write_dataset writes the header
 * and the coordinates, then hands each field function to write_field, whose loops must follow the
 * dimensions declared in the header.
 */
#ifndef TESTS_SUPPORT_BUBBLE_DATASET_H
#define TESTS_SUPPORT_BUBBLE_DATASET_H
// A small CF NetCDF model dataset written through ncgen: 4 times 6 hours
// apart x 12 pressure levels (1000..100 hPa) x 41 latitudes (15..55 N) x
// 71 longitudes (70..140 E), one-degree steps, with temperature, height,
// u, v, w and humidity. A warm bubble of +25 K sits at 110 E 32 N 600 hPa
// (radius about 6 degrees and 150 hPa).
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bubble {

// The 12 levels are also counted in the CDL header and in the loop that writes lev, so a change of
// length has to be made in all three.
const int kLevels[12] = {1000, 925, 850, 700, 600, 500, 400, 300, 250, 200, 150, 100};
const double kLon0 = 70, kLon1 = 140, kLat0 = 15, kLat1 = 55;
const double kBubbleLon = 110, kBubbleLat = 32, kBubbleLevel = 600;

// The bubble's weight (1 at its centre) at a point.
inline double bubble_weight(double lon, double lat, double p) {
    // The 6 degrees and 150 hPa are the distances at which the weight falls to 1/e, not an edge.
    // At 116 E 32 N 600 hPa dx is 1 and the weight 0.37; at 122 E it is 0.02.
    const double dx = (lon - kBubbleLon) / 6, dy = (lat - kBubbleLat) / 6,
                 dz = (p - kBubbleLevel) / 150;
    return std::exp(-(dx * dx + dy * dy + dz * dz));
}

// Temperature (K): a standard lapse with colder air to the north, the bubble on top.
inline double temperature(double lon, double lat, double p, int time = 0) {
    // time is the step number, not hours: step 3 (18 h) adds 0.15 K. Without the bubble, 35 N at
    // 1013.25 hPa and step 0 gives 288.15 K, and each degree north takes off 0.4 K.
    const double base = 288.15 * std::pow(p / 1013.25, 0.19) - 0.4 * (lat - 35) + 0.05 * time;
    return base + 25 * bubble_weight(lon, lat, p);
}

inline void write_field(std::ostream& out, const char* name,
                        double (*f)(double, double, double, int)) {
    out << " " << name << " = ";
    bool first = true;
    // CDL lists data with the last dimension running fastest, so time is outermost and longitude
    // innermost, as in (time, lev, lat, lon). The bounds 40 and 70 are inclusive, giving 41 x 71
    // points a level and 139728 values a field.
    for (int t = 0; t < 4; ++t)
        for (int p : kLevels)
            for (int j = 0; j <= 40; ++j)
                for (int i = 0; i <= 70; ++i) {
                    // The stream's default precision keeps six significant digits, so a value read
                    // back matches the formula only within a tolerance: about 0.001 K for
                    // temperature, and 0.1 m for heights above 10000 m.
                    out << (first ? "" : ", ") << float(f(kLon0 + i, kLat0 + j, p, t));
                    first = false;
                }
    out << " ;\n";
}

inline double height(double, double lat, double p, int) {
    // The pressure term is zero at 1013.25 hPa and grows upward; the latitude term lowers each
    // level by 2 m per degree north.
    return 44330.8 * (1 - std::pow(p / 1013.25, 0.190263)) - 2 * lat;
}
inline double wind_u(double, double lat, double p, int) {
    // At 35 N this is 10 m/s at 1000 hPa and 25 m/s at 500 hPa.
    return 10 + 0.03 * (1000 - p) + 0.2 * (lat - 35);
}
// Changes sign at 105 E: -7 m/s at 70 E, +7 m/s at 140 E.
inline double wind_v(double lon, double, double, int) { return 0.2 * (lon - 105); }
inline double omega(double lon, double lat, double p, int) {
    // In Pa/s negative means rising air, so the ascent is strongest, at -2, in the bubble's
    // centre.
    return -2 * bubble_weight(lon, lat, p);
}
inline double humidity(double lon, double lat, double p, int) {
    // Runs from near 40 % far from the bubble to 90 % at its centre.
    return 40 + 50 * bubble_weight(lon, lat, p);
}
inline double air_temperature(double lon, double lat, double p, int t) {
    return temperature(lon, lat, p, t);
}

// Writes <dir>/bubble.nc; its path, or "" when ncgen failed.
inline std::string write_dataset(const std::string& dir) {
    const std::string cdl = dir + "/bubble.cdl", nc = dir + "/bubble.nc";
    std::ofstream out(cdl);
    out << "netcdf bubble {\n"
           "dimensions: time = UNLIMITED ; lev = 12 ; lat = 41 ; lon = 71 ;\n"
           "variables:\n"
           " double time(time) ; time:units = \"hours since 2024-07-01 00:00:00\" ; "
           "time:standard_name = \"time\" ;\n"
           " float lev(lev) ; lev:units = \"hPa\" ; lev:standard_name = \"air_pressure\" ; "
           "lev:positive = \"down\" ;\n"
           " float lat(lat) ; lat:units = \"degrees_north\" ; lat:standard_name = \"latitude\" ;\n"
           " float lon(lon) ; lon:units = \"degrees_east\" ; lon:standard_name = \"longitude\" ;\n";
    const char* vars[][3] = {{"T", "K", "Temperature"},
                             {"Z", "m", "Geopotential height"},
                             {"U", "m/s", "U wind"},
                             {"V", "m/s", "V wind"},
                             {"W", "Pa/s", "Vertical velocity"},
                             {"RH", "%", "Relative humidity"}};
    for (auto& v : vars)
        out << " float " << v[0] << "(time, lev, lat, lon) ; " << v[0] << ":units = \"" << v[1]
            << "\" ; " << v[0] << ":long_name = \"" << v[2] << "\" ;\n";
    // These hours, counted from the time units above, belong to steps 0 to 3 of write_field.
    out << "data:\n time = 0, 6, 12, 18 ;\n lev = ";
    for (int k = 0; k < 12; ++k) out << (k ? ", " : "") << kLevels[k];
    out << " ;\n lat = ";
    for (int j = 0; j <= 40; ++j) out << (j ? ", " : "") << kLat0 + j;
    out << " ;\n lon = ";
    for (int i = 0; i <= 70; ++i) out << (i ? ", " : "") << kLon0 + i;
    out << " ;\n";
    write_field(out, "T", air_temperature);
    write_field(out, "Z", height);
    write_field(out, "U", wind_u);
    write_field(out, "V", wind_v);
    write_field(out, "W", omega);
    write_field(out, "RH", humidity);
    out << "}\n";
    // Closing flushes the text to disk; ncgen, a separate process, could otherwise read a file cut
    // short.
    out.close();
    // The single quotes keep a folder name with spaces as one shell argument.
    if (std::system(("ncgen -o '" + nc + "' '" + cdl + "'").c_str()) != 0) return "";
    return nc;
}

}  // namespace bubble

#endif
