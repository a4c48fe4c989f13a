/*
 * Reads weather stations from a "|"-separated table and from a plain list of positions, and merges
 * the two by WMO id. read_nsd_stations passes each line to parse_nsd_line, which splits it and
 * checks the fields; add_missing_stations then fills the gaps from the second list. Coordinates
 * are held as signed whole minutes, negative to the south and west, and 9999 stands for an unknown
 * elevation.
 */
#include "nsdStations.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Empty fields are kept, so the column numbers used in parse_nsd_line stay fixed. Line ends are
// dropped, since the table is read in binary mode.
std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == sep) out.emplace_back();
        else if (c != '\r' && c != '\n') out.back() += c;
    }
    return out;
}

// The limit of four digits keeps atoi far from overflow.
bool all_digits(const std::string& s) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A lone sign fails, because all_digits rejects the empty rest. On failure v is left unchanged.
bool read_integer(const std::string& s, int& v) {
    size_t start = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (!all_digits(s.substr(start))) return false;
    v = atoi(s.c_str());
    return true;
}

}  // namespace

bool parse_nsd_coordinate(const std::string& text, char positive, char negative, int max_degrees,
                          int& minutes) {
    if (text.size() < 3) return false;
    char hemisphere = text.back();
    if (hemisphere != positive && hemisphere != negative) return false;
    std::vector<std::string> parts = split(text.substr(0, text.size() - 1), '-');
    if (parts.size() < 2 || parts.size() > 3) return false;
    int value[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!all_digits(parts[i]) || (i > 0 && parts[i].size() > 2)) return false;
    for (size_t i = 0; i < parts.size(); ++i) value[i] = atoi(parts[i].c_str());
    if (value[1] > 60 || value[2] > 60) return false;
    // Seconds are rounded to the minute: "39-48-30N" gives 39 * 60 + 48 + 1 = 2389. A missing
    // seconds part counts as 0.
    int total = value[0] * 60 + value[1] + (value[2] >= 30 ? 1 : 0);
    if (total > max_degrees * 60) return false;
    minutes = hemisphere == negative ? -total : total;
    return true;
}

bool parse_nsd_line(const std::string& line, NsdStation& station) {
    std::vector<std::string> f = split(line, '|');
    if (f.size() < 12) return false;
    int block = 0, number = 0;
    if (!all_digits(f[1]) || !all_digits(f[2]) || f[1].size() > 2 || f[2].size() > 3) return false;
    block = atoi(f[1].c_str());
    number = atoi(f[2].c_str());
    if (block == 0) return false;  // WMO blocks are 01 to 99
    if (!parse_nsd_coordinate(f[7], 'N', 'S', 90, station.lat_minutes)) return false;
    if (!parse_nsd_coordinate(f[8], 'E', 'W', 180, station.lon_minutes)) return false;
    // Block 54 and number 511 make 54511.
    station.id = block * 1000 + number;
    station.name = f[3];
    station.country = f[5];
    int elevation = 9999;
    // Accepted values run from -999 to 9999 and so fit the four-character altitude column of the
    // station list.
    station.elevation = read_integer(f[11], elevation) && elevation > -1000 ? elevation : 9999;
    return true;
}

std::vector<NsdStation> read_nsd_stations(const std::string& path, int& skipped) {
    std::vector<NsdStation> stations;
    std::set<int> seen;
    skipped = 0;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        NsdStation s;
        if (!parse_nsd_line(line, s)) {
            if (!line.empty()) ++skipped;
            continue;
        }
        // The first line with an id wins; later ones are dropped without being counted as skipped.
        if (seen.insert(s.id).second) stations.push_back(s);
    }
    return stations;
}

std::vector<NsdStation> read_position_list(const std::string& path, const std::string& country) {
    std::vector<NsdStation> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        NsdStation s;
        double lon = 0, lat = 0;
        // Longitude comes before latitude in this list. Lines that do not start with four numbers
        // are ignored, and further words on a line are not read.
        if (!(words >> s.id >> lon >> lat >> s.elevation)) continue;
        // Written as negated comparisons so that a NaN is rejected too.
        if (s.id <= 0 || s.id > 99999 || !(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180))
            continue;
        s.country = country;
        s.lat_minutes = int(std::lround(lat * 60));
        s.lon_minutes = int(std::lround(lon * 60));
        out.push_back(s);
    }
    return out;
}

void add_missing_stations(std::vector<NsdStation>& stations, const std::vector<NsdStation>& more) {
    // Stations already present take precedence, and an id repeated in the second list is added
    // once, as each addition is also recorded here.
    std::set<int> known;
    for (const NsdStation& s : stations) known.insert(s.id);
    for (const NsdStation& s : more)
        if (known.insert(s.id).second) stations.push_back(s);
}
