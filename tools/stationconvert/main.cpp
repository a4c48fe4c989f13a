// Writes the SYNOP station list "worldstations.txt" from a "|"-separated WMO station table:
// a heading line, then one station a line in fixed columns (name 3-19, country 21-30, WMO id
// 32-36, latitude degrees 39-40, minutes 42-43, 'N'/'S' at 44, longitude degrees 47-49,
// minutes 51-52, 'E'/'W' at 53, altitude in m 55-58), sorted by WMO id. Chinese stations the
// table lacks may be added from a list of positions.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nsdStations.h"

namespace {

// Printable ASCII only, cut to width.
std::string column_text(const std::string& s, size_t width) {
    std::string out;
    for (char c : s) {
        if (out.size() == width) break;
        out += (c >= 32 && c < 127) ? c : '?';
    }
    return out;
}

void write_station(FILE* f, const NsdStation& s) {
    int lat = std::abs(s.lat_minutes), lon = std::abs(s.lon_minutes);
    fprintf(f, "   %-17s %-11s%05d  %02d %02d%c  %03d %02d%c %4d\n",
            column_text(s.name, 17).c_str(), column_text(s.country, 10).c_str(), s.id, lat / 60,
            lat % 60, s.lat_minutes < 0 ? 'S' : 'N', lon / 60, lon % 60,
            s.lon_minutes < 0 ? 'W' : 'E', s.elevation);
}

}  // namespace

int main(int argc, char** argv) {
    const char *in = nullptr, *out = nullptr, *china = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--in") == 0) in = argv[i + 1];
        if (strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        if (strcmp(argv[i], "--add-china") == 0) china = argv[i + 1];
    }
    if (!in || !out) {
        fprintf(stderr,
                "usage: talvix_stationconvert --in nsd_cccc.txt --out worldstations.txt "
                "[--add-china positions.txt]\n");
        return 2;
    }
    int skipped = 0;
    std::vector<NsdStation> stations = read_nsd_stations(in, skipped);
    if (stations.empty()) {
        fprintf(stderr, "talvix_stationconvert: no station read from %s\n", in);
        return 1;
    }
    if (china) {
        const std::vector<NsdStation> more = read_position_list(china, "China");
        if (more.empty()) {
            fprintf(stderr, "talvix_stationconvert: no station read from %s\n", china);
            return 1;
        }
        add_missing_stations(stations, more);
    }
    std::stable_sort(stations.begin(), stations.end(),
                     [](const NsdStation& a, const NsdStation& b) { return a.id < b.id; });
    std::string tmp = std::string(out) + ".part";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "talvix_stationconvert: cannot write %s\n", tmp.c_str());
        return 1;
    }
    fprintf(f, "   %-17s %-11s%-5s  %-6s  %-7s %4s\n", "NAME", "COUNTRY", "WMO", "LAT", "LON",
            "ALT");
    for (const NsdStation& s : stations) write_station(f, s);
    if (fclose(f) != 0 || rename(tmp.c_str(), out) != 0) {
        fprintf(stderr, "talvix_stationconvert: cannot write %s\n", out);
        return 1;
    }
    printf("talvix_stationconvert: %zu stations, %d lines skipped\n", stations.size(), skipped);
    return 0;
}
