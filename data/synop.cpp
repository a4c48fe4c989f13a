/*
 * Turns text bulletins of surface weather reports into micapsData1Record entries. read_synop loads
 * the lines, maps station ids to coordinates, then walks the bulletins, which blank lines
 * separate; a bulletin's third line names its kind, and the text up to a trailing "=" forms one
 * report. decode_report finds identity and position in the way that kind needs, then passes the
 * remaining groups to decode_sections, which fills the record. The decoders write into a record
 * that already holds defaults and use 9999 for a value they cannot read.
 */
#include "data/synop.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include "util/mReaderMessage.h"

namespace {

// Marks a missing value. A double holds 9999 exactly, so comparing with == works, but the test
// must come before any scaling, which would turn the mark into an ordinary number.
const double kMissing = 9999.0;
const size_t kMaxLine = 127;
const size_t kMaxReport = 4096;

bool has_slash(const std::string& s) { return s.find('/') != std::string::npos; }

// An empty string is not numeric, so a field that part() found too short becomes missing instead
// of 0.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isdigit((unsigned char)c)) return false;
    return true;
}

// Characters [first, first + n) of a group, empty when the group is shorter.
std::string part(const std::string& group, size_t first, size_t n) {
    return group.size() >= first + n ? group.substr(first, n) : std::string();
}

double number(const std::string& digits) {
    return all_digits(digits) ? atof(digits.c_str()) : kMissing;
}

// Returns the integer form of the missing mark for a slash, a letter or a position past the end.
int digit(const std::string& group, size_t at) {
    if (group.size() <= at || !isdigit((unsigned char)group[at])) return 9999;
    return group[at] - '0';
}

// The second character is the sign and the next three are tenths: 10123 gives 12.3 and 11023 gives
// -2.3. Reading group[1] is within range because part() has already required five characters.
double signed_tenths(const std::string& group) {
    std::string ttt = part(group, 2, 3);
    if (ttt.empty() || has_slash(ttt) || !all_digits(ttt)) return kMissing;
    double v = atof(ttt.c_str()) * 0.1;
    return group[1] == '0' ? v : -v;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string g;
    while (in >> g) out.push_back(g);
    return out;
}

// The position of a ship ("99LaLaLa QcLoLoLoLo" after the second blank); returns the index of
// the longitude group, or -1.
int ship_position(const std::vector<std::string>& groups, micapsData1Record& r, int& iw) {
    // Starts at 2 because the call sign and the date group come first; the date group, just before
    // the latitude, ends in iw.
    for (size_t i = 2; i + 1 < groups.size(); ++i) {
        const std::string& la = groups[i];
        const std::string& lo = groups[i + 1];
        if (la.size() != 5 || la.compare(0, 2, "99") != 0 || lo.size() != 5) continue;
        int qc = digit(lo, 0);
        double lat = number(la.substr(2, 3));
        double lon = number(lo.substr(1, 4));
        // The quadrant digit sets both signs: 99345 51234 has qc 5, giving latitude -34.5 and
        // longitude -123.4.
        if (lat != kMissing) r.lat = (qc == 3 || qc == 5) ? -lat * 0.1 : lat * 0.1;
        if (lon != kMissing) r.lon = (qc == 5 || qc == 7) ? -lon * 0.1 : lon * 0.1;
        const std::string& date = groups[i - 1];
        iw = date.empty() ? 9999 : digit(date, date.size() - 1);
        return int(i + 1);
    }
    return -1;
}

// Splits the group into cloud, direction in tens of degrees and speed: 83215 gives 8, 320 and 15.
void decode_wind(const std::string& g, int iw, micapsData1Record& r) {
    std::string n = part(g, 0, 1), dd = part(g, 1, 2), ff = part(g, 3, 2);
    r.total_cloud = all_digits(n) ? atoi(n.c_str()) : 9999;
    r.wind_direction = all_digits(dd) ? atof(dd.c_str()) * 10 : kMissing;
    double speed = number(ff);
    // An iw above 1 means knots, which the factor converts to metres per second, so 15 becomes
    // 7.71. With iw missing, the speed is kept as reported.
    r.wind_speed = speed == kMissing ? kMissing : (iw != 9999 && iw > 1 ? speed * 0.514 : speed);
}

void decode_group(const std::string& g, micapsData1Record& r) {
    if (g.size() < 5) return;
    switch (g[0]) {
        case '1': r.temperature = signed_tenths(g); break;
        case '2':
            // sn = 9: relative humidity, not a dew point.
            if (g[1] != '9') r.dew_point = signed_tenths(g);
            break;
        case '4': {
            double p = number(part(g, 1, 4));
            // The thousands digit is not transmitted: 0132 reads as 13.2, is below 100 and becomes
            // 1013.2, while 9987 stays 998.7.
            r.pressure = p == kMissing ? kMissing : (p * 0.1 < 100 ? p * 0.1 + 1000 : p * 0.1);
            break;
        }
        case '5': {
            double ppp = number(part(g, 2, 3));
            int a = digit(g, 1);
            // The tendency digit supplies the sign: 52015 gives 1.5 and 57012 gives -1.2.
            r.pressure_change_3h =
                (ppp == kMissing || a == 9999) ? kMissing : (a <= 3 ? ppp * 0.1 : -ppp * 0.1);
            break;
        }
        case '6': r.precipitation_6h = decodePrecipitation(part(g, 1, 3).c_str()); break;
        case '7': {
            std::string ww = part(g, 1, 2);
            r.present_weather = all_digits(ww) ? atoi(ww.c_str()) : 9999;
            r.past_weather1 = digit(g, 3);
            r.past_weather2 = digit(g, 4);
            break;
        }
        case '8':
            r.low_cloud_amount = digit(g, 1);
            r.low_cloud_type = digit(g, 2);
            r.middle_cloud_type = digit(g, 3);
            r.high_cloud_type = digit(g, 4);
            break;
        default: break;
    }
}

// Groups from index first on: visibility, wind, then the numbered groups of section 1.
void decode_sections(const std::vector<std::string>& groups, size_t first, int iw,
                     bool with_visibility, micapsData1Record& r) {
    size_t i = first;
    // Buoy reports carry no visibility group, so for them the group at first is already the wind.
    if (with_visibility && i < groups.size())
        r.visibility = decodeVisibility(part(groups[i++], 3, 2).c_str());
    if (i < groups.size()) decode_wind(groups[i++], iw, r);
    for (; i < groups.size(); ++i) {
        const std::string& g = groups[i];
        // Later groups reuse the same leading digits with other meanings, so reading on would
        // overwrite values from section 1.
        if (g.compare(0, 3, "333") == 0) return;
        // Has to be tested before decode_group, which would take 22232 for a dew point. Here it
        // yields ds 3 and vs 2, so flag1 is 135 and flag2 is 10.
        if (g.compare(0, 3, "222") == 0) {
            int ds = digit(g, 3), vs = digit(g, 4);
            r.flag1 = ds == 9999 ? 9999 : ds * 45;
            r.flag2 = vs == 9999 ? 9999 : vs * 5;
            return;
        }
        decode_group(g, r);
    }
}

double buoy_coordinate(const std::string& report, size_t first, size_t n) {
    std::string s = part(report, first, n);
    if (s.size() != n) return kMissing;
    // A slash replaces a digit that was not sent and counts as zero: 4512/ becomes 45120, which
    // gives 45.12.
    for (char& c : s)
        if (c == '/') c = '0';
    return all_digits(s) ? atof(s.c_str()) * 0.001 : kMissing;
}

void decode_report(const std::string& kind, int iw, const std::string& report,
                   const std::map<int, syncStation>& stations, micapsData1Record& r) {
    std::vector<std::string> groups = split(report);
    if (groups.empty()) return;
    if (kind == "AAXX") {
        std::string id = part(groups[0], 0, 5);
        if (all_digits(id)) {
            r.station_id = atoi(id.c_str());
            auto s = stations.find(r.station_id);
            // A station absent from the list keeps its default coordinates, and its weather is
            // still decoded.
            if (s != stations.end()) {
                r.lon = s->second.lon;
                r.lat = s->second.lat;
                r.altitude = s->second.altitude;
            }
        }
        decode_sections(groups, 1, iw, true, r);
    } else if (kind == "BBXX") {
        // A ship reports iw in its own date group, so ship_position replaces this starting value.
        int ship_iw = iw;
        int lon_group = ship_position(groups, r, ship_iw);
        if (lon_group < 0) {
            reader_message("Warning: 99 is not found in the record (%s)\n", report.c_str());
            return;
        }
        decode_sections(groups, size_t(lon_group) + 1, ship_iw, true, r);
    } else {  // ZZYY
        // Buoy identity and position are read by character offset, counted from the ZZYY word, so
        // the report must begin with that word; read_synop puts it there when it is absent.
        std::string id = part(report, 5, 5);
        if (all_digits(id)) r.station_id = atoi(id.c_str());
        int buoy_iw =
            report.size() > 21 && isdigit((unsigned char)report[21]) ? report[21] - '0' : 9999;
        int qc = report.size() > 23 && isdigit((unsigned char)report[23]) ? report[23] - '0' : 9999;
        double lat = buoy_coordinate(report, 24, 5), lon = buoy_coordinate(report, 30, 6);
        if (lat != kMissing) r.lat = (qc == 3 || qc == 5) ? -lat : lat;
        if (lon != kMissing) r.lon = (qc == 5 || qc == 7) ? -lon : lon;
        // Section 1 of a buoy starts at position 42 with its indicator group, then the wind.
        if (report.size() > 42) decode_sections(split(report.substr(42)), 1, buoy_iw, false, r);
    }
}

// The caller still has to close f. Carriage returns are dropped so that blank() recognises empty
// lines in CRLF files, and characters beyond kMaxLine are discarded up to the newline.
std::vector<std::string> read_lines(FILE* f) {
    std::vector<std::string> lines;
    std::string line;
    int c;
    bool any = false;
    // No report holds a NUL: one ends the text (the zeros of an unfinished download).
    while ((c = fgetc(f)) != EOF && c != 0) {
        any = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
        } else if (c != '\r' && line.size() < kMaxLine) {
            line.push_back(char(c));
        }
    }
    // Keeps a last line that has no newline.
    if (any) lines.push_back(line);
    return lines;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Fields whose groups do not appear in a report keep these values, so decoding has to start from
// such a record.
micapsData1Record empty_entry() {
    micapsData1Record r;
    setDefaultValues(&r, kMissing);
    return r;
}

// Reads the date from the first eight characters of the file name: 24010206 gives year 2024, month
// 1, day 2 and hour 6. A pair that is not two digits counts as 0.
void set_header_from_name(const char* path, micaps_data1& surface) {
    const char* name = strrchr(path, '/');
    name = name ? name + 1 : (strrchr(path, '\\') ? strrchr(path, '\\') + 1 : path);
    snprintf(surface.description, sizeof surface.description, "%s", name);
    auto two = [&](int at) {
        return strlen(name) >= size_t(at + 2) && isdigit((unsigned char)name[at]) &&
                       isdigit((unsigned char)name[at + 1])
                   ? (name[at] - '0') * 10 + (name[at + 1] - '0')
                   : 0;
    };
    surface.year = 2000 + two(0);
    surface.month = two(2);
    surface.day = two(4);
    surface.hour = two(6);
}

}  // namespace

// The steps widen with distance: 45 gives 4.5, 56 gives 6, 81 gives 35, and codes from 90 index
// the table, so 94 gives 1.0. A null, short or slashed code is missing.
double decodeVisibility(const char* code) {
    std::string vv = code ? std::string(code).substr(0, 2) : std::string();
    if (vv.size() < 2 || has_slash(vv) || !all_digits(vv)) return kMissing;
    int v = atoi(vv.c_str());
    static const double table[10] = {0.02, 0.05, 0.2, 0.5, 1.0, 2.0, 4.0, 10.0, 20.0, 50.0};
    if (v <= 50) return v * 0.1;
    if (v <= 80) return v - 50;
    if (v <= 89) return 5 * v - 370;
    if (v <= 99) return table[v - 90];
    return kMissing;
}

// Codes from 990 carry tenths, so 995 gives 0.5, while 012 gives 12.
double decodePrecipitation(const char* code) {
    std::string rrr = code ? std::string(code).substr(0, 3) : std::string();
    if (rrr.size() < 3 || has_slash(rrr) || !all_digits(rrr)) return kMissing;
    int v = atoi(rrr.c_str());
    return v >= 990 ? (v - 990) * 0.1 : v;
}

// A record lacking both coordinates is counted once.
int count_unplaced_reports(const micaps_data1& surface) {
    int count = 0;
    for (const micapsData1Record& r : surface.stations)
        if (r.lon == kMissing || r.lat == kMissing) ++count;
    return count;
}

// Returns -1 and leaves stations untouched when the file cannot be opened; otherwise the old
// contents are replaced.
int readSyncStations(const char* path, std::vector<syncStation>& stations) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("Fail to open file %s\n", path ? path : "(null)");
        return -1;
    }
    stations.clear();
    std::vector<std::string> lines = read_lines(f);
    fclose(f);
    // Skips the first line. The others have fixed columns, and a numeric id or coordinate field
    // beyond the end of a short line reads as 0.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.size() < 2) continue;
        syncStation s;
        std::string name = trim_right(l.size() > 3 ? l.substr(3, 17) : std::string());
        snprintf(s.name, sizeof s.name, "%s", name.c_str());
        s.id = atoi(part(l, 32, 5).c_str());
        // Minutes are sixtieths of a degree, so 30 and 15 give 30.25.
        double lat = atoi(part(l, 39, 2).c_str()) + atoi(part(l, 42, 2).c_str()) / 60.0;
        double lon = atoi(part(l, 47, 3).c_str()) + atoi(part(l, 51, 2).c_str()) / 60.0;
        s.lat = part(l, 44, 1) == "S" ? -lat : lat;
        s.lon = part(l, 53, 1) == "W" ? -lon : lon;
        s.altitude = atof(l.size() > 55 ? l.substr(55, 4).c_str() : "9999");
        stations.push_back(s);
    }
    return 0;
}

// Returns -1 before touching surface when the report file cannot be opened, and 0 otherwise, even
// if no report was found.
int read_synop(const char* path, const char* directory, micaps_data1& surface) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    std::vector<std::string> lines = read_lines(f);
    fclose(f);

    std::map<int, syncStation> by_id;
    std::string list = directory ? directory : "";
    if (!list.empty() && list.back() != '/') list += '/';
    list += "worldstations.txt";
    std::vector<syncStation> stations;
    // A missing list is not fatal: the map stays empty and land reports get no coordinates from
    // it. If an id repeats, its last line wins.
    if (readSyncStations(list.c_str(), stations) == 0)
        for (const syncStation& s : stations) by_id[s.id] = s;

    set_header_from_name(path, surface);
    surface.pressure_in_hpa = true;
    surface.station_count = 0;
    surface.stations.clear();

    size_t i = 0;
    while (i < lines.size()) {
        while (i < lines.size() && blank(lines[i])) ++i;
        // Requires three lines, which also keeps the read of the kind line below within range.
        if (i + 2 >= lines.size()) break;
        i += 2;  // bulletin number, heading
        std::vector<std::string> kind_line = split(lines[i++]);
        std::string kind = kind_line.empty() ? "" : kind_line[0];
        if (kind != "AAXX" && kind != "BBXX" && kind != "ZZYY") {
            while (i < lines.size() && !blank(lines[i])) ++i;
            continue;
        }
        int iw = 9999;
        // The fifth character of the date group applies to the whole bulletin: AAXX 01004 gives iw
        // 4.
        if (kind == "AAXX" && kind_line.size() > 1 && kind_line[1].size() >= 5)
            iw = digit(kind_line[1], 4);
        // Lives for one bulletin, so text not closed by "=" before the blank line is dropped.
        std::string report;
        for (; i < lines.size() && !blank(lines[i]); ++i) {
            // A line that would not fit is left out. The first one always fits, because read_lines
            // limits its length, so report is not empty at pop_back.
            if (report.size() + lines[i].size() + 1 < kMaxReport) {
                // Exactly one blank joins the lines, since the buoy offsets count every character.
                if (!report.empty()) report += ' ';
                report += lines[i];
            }
            std::string line = trim_right(lines[i]);
            if (line.empty() || line.back() != '=') continue;
            report = trim_right(report);
            report.pop_back();  // "="
            if (kind == "ZZYY" && report.compare(0, 4, "ZZYY") != 0) report = "ZZYY " + report;
            if (!blank(report)) {
                micapsData1Record r = empty_entry();
                decode_report(kind, iw, report, by_id, r);
                surface.stations.push_back(r);
                // Must rise with each push_back to stay equal to the size of stations.
                surface.station_count++;
            }
            report.clear();
        }
    }
    return 0;
}
