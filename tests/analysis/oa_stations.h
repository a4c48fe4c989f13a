#pragma once
// Station tables in the driver's layout (rows of n values: number, lon, lat, value, wind
// direction, wind speed) for the scheme tests.
#include <vector>

#include "analysis/daBase.h"

struct StationTable {
    struct Station {
        double number, lon, lat, value, dir = 9999, speed = 9999;
    };
    std::vector<Station> stations;
    std::vector<double> table;
    int codes[6] = {1, 2, 3, 4, 5, 6};
    int gridCodes[2] = {11, 0};

    StationTable& add(double number, double lon, double lat, double value, double dir = 9999,
                      double speed = 9999) {
        stations.push_back({number, lon, lat, value, dir, speed});
        return *this;
    }
    int n() const { return static_cast<int>(stations.size()); }
    double* data() {
        const int n = this->n();
        table.assign(6 * n, 0.0);
        for (int k = 0; k < n; ++k) {
            const Station& s = stations[k];
            const double row[6] = {s.number, s.lon, s.lat, s.value, s.dir, s.speed};
            for (int r = 0; r < 6; ++r) table[r * n + k] = row[r];
        }
        return table.empty() ? nullptr : table.data();
    }
    double value(int k) const { return table[3 * n() + k]; }  // after a scheme changed it
};

struct Area {
    int nx, ny;
    double lon0, lon1, lat0, lat1;
    double at(const double* grid, int i, int j) const { return grid[j * nx + i]; }
};

// Runs a scheme; the caller frees the grid.
inline double* runScheme(daBase& scheme, StationTable& st, const Area& a,
                         double* firstGuess = nullptr, tagDAPARAM param = {0, 500, 0},
                         double undef = 9999.0) {
    double* table = st.data();
    return scheme.assimilate(a.nx, a.ny, a.lon0, a.lon1, a.lat0, a.lat1, st.n(), undef, st.codes,
                             table, st.gridCodes, firstGuess, &param);
}
