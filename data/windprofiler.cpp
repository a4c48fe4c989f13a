/*
 * Turns a profiler text file into a station header and one record per height. Three header lines
 * are split at blanks, the rows after them at fixed columns, until a line with NNNN. Row fields
 * pass through real_field or int_field, which map absent or unreadable text to 9999, so a short
 * row still yields a record. read_line bounds the length of a line and next_token that of a header
 * field.
 */
#include "data/windprofiler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "util/mReaderMessage.h"

namespace {

const float kMissing = 9999.0f;

WindProfileRecord missing_record() {
    return {9999, kMissing, kMissing, kMissing, 9999, 9999, kMissing};
}

// The text of columns [first, last] of a line (last < 0: to the end), cut to
// what the line holds. Empty when the line is shorter than first.
std::string columns(const std::string& line, size_t first, long last) {
    // A line of 8 characters gives two of them for columns 6 to 10.
    if (line.size() <= first) return std::string();
    size_t end = last < 0 ? line.size() : std::min(line.size(), size_t(last) + 1);
    return line.substr(first, end - first);
}

bool blank(const std::string& field) { return field.find_first_not_of(" \t") == std::string::npos; }

// Only the file's own marker ("/") or an absent field is missing: 0 is data
// (a north wind, a calm vertical speed).
float real_field(const std::string& field) {
    size_t start = field.find_first_not_of(" \t");
    if (start == std::string::npos || field[start] == '/') return kMissing;
    char* end = nullptr;
    double v = strtod(field.c_str() + start, &end);
    // Text that does not begin with a number leaves end at the start and counts as missing.
    return end == field.c_str() + start ? kMissing : float(v);
}

// Numbers that no int holds (infinities, NaN, 1e30) are missing too.
int int_field(const std::string& field) {
    float v = real_field(field);
    // 2147483520 is the largest float below 2^31, so the cast below stays in range. The negated
    // test also catches NaN, for which both comparisons are false.
    if (v == kMissing || !(v > -2147483520.f && v < 2147483520.f)) return 9999;
    return int(v);
}

// Returns false only at the end of the file with nothing read, so an empty line and a last line
// without a newline both count as lines.
bool read_line(FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        // Characters past 255 are dropped but still consumed, so the next call starts on the next
        // line.
        if (c != '\r' && line.size() < 255) line.push_back(char(c));
    }
    return any;
}

// Copies the next blank-separated token of text, bounded by the field size.
const char* next_token(const char* text, char* out, size_t size) {
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = 0;
    while (*text && *text != ' ' && *text != '\t') {
        // An overlong token is cut to size - 1 characters but skipped whole, so the following
        // fields stay aligned.
        if (n + 1 < size) out[n++] = *text;
        ++text;
    }
    out[n] = '\0';
    return text;
}

}  // namespace

WindProfileRadar::WindProfileRadar()
    : header1{},
      header2{},
      station_id(9999),
      lon(kMissing),
      lat(kMissing),
      altitude(kMissing),
      kind{},
      time{},
      mode{} {}

// Returns 0 also for a file with NNNN and no heights, and for one cut off after some heights,
// which is reported. Rows are appended to profile.heights, so start from an empty profile.
int read_windprofileradar(const char* path, WindProfileRadar& profile) {
    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    std::string line;
    // At the end of the file line is left empty, and the fields taken from it come out empty or
    // 9999.
    read_line(f, line);
    const char* p = next_token(line.c_str(), profile.header1, sizeof profile.header1);
    next_token(p, profile.header2, sizeof profile.header2);

    read_line(f, line);
    char token[64];
    p = next_token(line.c_str(), token, sizeof token);
    profile.station_id = blank(token) ? 9999 : atoi(token);
    p = next_token(p, token, sizeof token);
    profile.lon = real_field(token);
    p = next_token(p, token, sizeof token);
    profile.lat = real_field(token);
    p = next_token(p, token, sizeof token);
    profile.altitude = real_field(token);
    p = next_token(p, profile.kind, sizeof profile.kind);
    next_token(p, profile.time, sizeof profile.time);

    read_line(f, line);
    next_token(line.c_str(), profile.mode, sizeof profile.mode);

    bool ended = false;
    int number = 3;
    while (read_line(f, line)) {
        ++number;
        if ((ended = line.find("NNNN") != std::string::npos)) break;
        if (blank(line)) continue;
        WindProfileRecord r = missing_record();
        r.height = int_field(columns(line, 0, 4));
        r.direction = real_field(columns(line, 6, 10));
        r.speed = real_field(columns(line, 12, 16));
        r.vertical = real_field(columns(line, 18, 23));
        r.reliability_h = int_field(columns(line, 25, 27));
        r.reliability_v = int_field(columns(line, 29, 31));
        r.cn2 = real_field(columns(line, 33, -1));
        profile.heights.push_back(r);
    }
    fclose(f);
    if (!ended && profile.heights.empty()) {
        reader_message("read_windprofileradar(): %s: no heights: the file ends at line %d\n", path,
                       number);
        return -1;
    }
    if (!ended)
        reader_left_out(
            "read_windprofileradar(): %s: %zu heights: the file ends at line %d "
            "before its end mark NNNN\n",
            path, profile.heights.size(), number);
    return 0;
}
