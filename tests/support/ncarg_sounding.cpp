/*
 * Builds one station's sounding from two tables of numbers: pressure, height, temperature and dew
 * point come from the first and, on request, wind from the second. Both tables are read and
 * checked for at least 20 rows before the output is touched, so a failed call leaves the caller's
 * record as it was. Winds are matched in metres above each table's first row, even when the stored
 * heights are in decametres.
 */
#include "support/ncarg_sounding.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kDir = "/usr/share/ncarg/data/asc/";

std::vector<std::vector<double>> read_columns(const std::string& path) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(path);
    in.imbue(std::locale::classic());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::vector<double> row;
        double x;
        while (s >> x) row.push_back(x);
        // A line that does not begin with a number, such as a heading, gives no row.
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

int whole(double x) { return int(std::lround(x)); }

}  // namespace

bool ncarg_test_sounding(tag_micaps_data5& soundings, bool with_winds, bool in_decametres) {
    // Columns: index, p, z, z, q, t, tv, theta, theta_v, td, ...
    auto thermo = read_columns(std::string(kDir) + "sounding_testdata.asc");
    // Columns: p, t, td, rh, z, speed, direction.
    auto winds = read_columns(std::string(kDir) + "sounding_ATS.asc");
    if (thermo.size() < 20 || winds.size() < 20) return false;
    soundings.clear();
    strcpy(soundings.description, "ncarg_testdata");
    soundings.year = 2026;
    soundings.month = 7;
    soundings.day = 1;
    soundings.hour = 12;
    tag_tlogp_station st;
    st.id = 99001;
    st.lon = 0;
    st.lat = 0;
    st.altitude = float(thermo[0][2]);
    const double ground = thermo[0][2], wind_ground = winds[0][4];
    for (const auto& r : thermo) {
        tag_tlogp_observe o = {whole(r[1]), whole(in_decametres ? r[2] / 10 : r[2]),
                               whole(r[5]), whole(r[9]),
                               9999,        9999};
        if (with_winds) {
            double h = r[2] - ground;
            for (size_t i = 0; i + 1 < winds.size(); ++i) {
                double h0 = winds[i][4] - wind_ground, h1 = winds[i + 1][4] - wind_ground;
                if (h >= h0 && h <= h1) {
                    // The nearer of the two bracketing wind levels wins: between 100 and 200 m,
                    // 140 takes the lower and 150, a tie, the upper. Heights that no pair brackets
                    // keep 9999.
                    const auto& w = (h - h0 < h1 - h) ? winds[i] : winds[i + 1];
                    o.wind_speed = whole(w[5]);
                    o.wind_dir = whole(w[6]);
                    break;
                }
            }
        }
        st.levels.push_back(o);
    }
    st.level_count = int(st.levels.size());
    soundings.stations.push_back(st);
    soundings.station_count = 1;
    return true;
}
