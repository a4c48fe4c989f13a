/*
 * Builds soundings in memory from rows of pressure, height, temperature, dew point, wind direction
 * and speed, and prints the two-station set as type-5 text. The text is formatted from the record
 * that two_station_soundings returns, so both forms carry the same numbers.
 */
#include "sounding/sounding_panes_support.h"

#include <cstdio>
#include <cstring>

namespace {

// Heights are in decametres: 150 at 850 hPa is 1500 m. Both stations use the same five pressures
// with different values, so a change of station shows in the cells.
const std::vector<PaneLevel> kLevels54511 = {{1000, 11, 25, 20, 180, 4},
                                             {850, 150, 18, 12, 200, 8},
                                             {700, 310, 9, 2, 240, 12},
                                             {500, 584, -6, -20, 260, 18},
                                             {300, 960, -30, -42, 270, 26}};
const std::vector<PaneLevel> kLevels58238 = {{1000, 10, 28, 24, 160, 3},
                                             {850, 151, 20, 15, 190, 6},
                                             {700, 312, 10, 4, 220, 9},
                                             {500, 586, -5, -15, 250, 14},
                                             {300, 962, -29, -40, 260, 21}};

}  // namespace

tag_micaps_data5 pane_soundings(const std::vector<int>& ids,
                                const std::vector<std::vector<PaneLevel>>& levels) {
    tag_micaps_data5 d;
    std::strcpy(d.description, "soundings");
    d.year = 2016;
    d.month = 7;
    d.day = 21;
    d.hour = 8;
    for (size_t i = 0; i < ids.size(); ++i) {
        tag_tlogp_station s;
        s.id = ids[i];
        // Each further station lies one degree east and one south: the second is at 117.47, 38.8.
        s.lon = 116.47f + i;
        s.lat = 39.8f - i;
        s.altitude = 31;
        // Ids beyond the last list reuse that list, so levels must hold at least one; with none,
        // size() - 1 would wrap round.
        for (const PaneLevel& l : levels[i < levels.size() ? i : levels.size() - 1])
            s.levels.push_back({l.p, l.z, l.t, l.td, l.dir, l.speed});
        s.level_count = int(s.levels.size());
        d.stations.push_back(s);
    }
    d.station_count = int(d.stations.size());
    return d;
}

tag_micaps_data5 two_station_soundings() {
    return pane_soundings({54511, 58238}, {kLevels54511, kLevels58238});
}

std::string two_station_file_text() {
    // The date and the closing station count are literals here and must be kept in step with
    // pane_soundings and the number of stations.
    std::string text = "diamond 5 soundings\n16 07 21 08 2\n";
    const tag_micaps_data5 d = two_station_soundings();
    for (const tag_tlogp_station& s : d.stations) {
        char line[160];
        // The last field counts values, not levels: five levels of six numbers give 30.
        std::snprintf(line, sizeof line, "%d %.2f %.2f %d %d\n", s.id, s.lon, s.lat,
                      int(s.altitude), int(s.levels.size()) * 6);
        text += line;
        for (const tag_tlogp_observe& o : s.levels) {
            std::snprintf(line, sizeof line, "%d %d %d %d %d %d\n", o.p, o.z, o.t, o.td, o.wind_dir,
                          o.wind_speed);
            text += line;
        }
    }
    return text;
}
