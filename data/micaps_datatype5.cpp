/*
 * Reads and writes text files of upper-air soundings: a type-5 header, a date line with the
 * station count, then for each station its header fields and its levels of six whole numbers.
 * Reading takes token after token from a micapsTextReader, so a station's value count is what
 * tells where the next station starts. Writing sends the same order of fields through the put_
 * helpers, which pad the numbers to fixed widths. The datatype5 pair just forwards to the tlogp
 * pair.
 */
#include "data/micaps_datatype5.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/micapsTextReader.h"
#include "data/micapsTextWriter.h"
#include "util/mReaderMessage.h"

namespace {

// A level value: whole numbers, also when written as reals ("850.0", "12.7"
// rounds to 13).
bool read_value(micapsTextReader& in, int32_t& value) {
    // Halves round away from zero, so -12.5 becomes -13. A number outside the int range is refused
    // first, because the cast could not hold it.
    double d;
    if (!in.readDouble(d) || d < INT_MIN || d > INT_MAX) return false;
    value = int32_t(std::lround(d));
    return true;
}

// Fills st after all five fields have parsed, so a failed read leaves it as it was. values counts
// the numbers that follow, not the levels.
bool read_station_header(micapsTextReader& in, tag_tlogp_station& st, int& values) {
    int32_t id;
    double lon, lat, alt;
    if (!read_value(in, id) || !in.readDouble(lon) || !in.readDouble(lat) || !in.readDouble(alt) ||
        !in.readInt(values))
        return false;
    st.id = id;
    st.lon = float(lon);
    st.lat = float(lat);
    st.altitude = float(alt);
    return true;
}

// printf-style right alignment of a locale-free number text.
void put_aligned(micapsTextWriter& out, const char* digits, int width) {
    // Text and width must both stay below 64 characters: the two callers build at most 47 and ask
    // for a width of 6.
    char buffer[64];
    int n = int(strlen(digits));
    int pad = width > n ? width - n : 0;
    memset(buffer, ' ', size_t(pad));
    memcpy(buffer + pad, digits, size_t(n) + 1);
    out.text(buffer);
}

void put_fixed(micapsTextWriter& out, double value, int width, int decimals) {
    char digits[48];
    // Infinities, NaN and magnitudes above 1e12 are written as 9999. The limit also bounds the
    // text: 1e12 with two decimals takes 16 characters.
    if (!std::isfinite(value) || std::fabs(value) > 1e12) value = 9999;
    auto r = std::to_chars(digits, digits + sizeof digits - 1, value, std::chars_format::fixed,
                           decimals);
    *r.ptr = '\0';
    put_aligned(out, digits, width);
}

// With width 6, 850 becomes three blanks and "850", while 100000 comes out as a blank and six
// digits, seven characters in all.
void put_int(micapsTextWriter& out, int32_t value, int width) {
    char digits[16];
    auto r = std::to_chars(digits, digits + sizeof digits - 1, value);
    *r.ptr = '\0';
    // Fields are glued ("%6d%6d"): a value that fills its field gets a blank
    // in front so that it stays a token of its own.
    if (int(r.ptr - digits) >= width) out.text(" ");
    put_aligned(out, digits, width);
}

}  // namespace

// A failure up to the check of the station count leaves d as it was. From clear() on d is
// refilled, and a failure inside a station's levels returns -1 with the complete stations before
// it still in d.
int read_data_tlogp(const char* path, tag_micaps_data5& d) {
    micapsTextReader in;
    if (!path || in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    int type = 0;
    char description[128];
    if (in.readHeader(type, description, sizeof description) != 0 || type != 5) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    int date[4], count;
    if (!in.readInt(date[0]) || !in.readInt(date[1]) || !in.readInt(date[2]) ||
        !in.readInt(date[3]) || !in.readInt(count)) {
        reader_message("read_datatype5(): %s: short date line, %s\n", path, in.errorText());
        return -1;
    }
    if (count < 0) {
        reader_message("read_datatype5(): %s: invalid station count %d\n", path, count);
        return -1;
    }
    d.clear();
    memcpy(d.description, description, sizeof d.description);
    // Years 0 to 99 are taken as 2000 to 2099: 8 becomes 2008, while 1998 stays.
    d.year = date[0] <= 99 && date[0] >= 0 ? date[0] + 2000 : date[0];
    d.month = date[1];
    d.day = date[2];
    d.hour = date[3];

    for (int s = 0; s < count; ++s) {
        tag_tlogp_station st;
        int values = 0;
        if (!read_station_header(in, st, values) || values < 0) {
            // Without a single station the file is a failure; a count of 0 does not enter the loop
            // and succeeds.
            if (d.stations.empty()) {
                reader_message("read_datatype5(): %s: unreadable first station, %s\n", path,
                               in.errorText());
                return -1;
            }
            // A file that announces more stations than it holds: keep those read.
            break;
        }
        // 20 values make 3 levels, and the 2 left over are skipped further down.
        const int levels = values / 6;
        for (int k = 0; k < levels; ++k) {
            tag_tlogp_observe o;
            if (!read_value(in, o.p) || !read_value(in, o.z) || !read_value(in, o.t) ||
                !read_value(in, o.td) || !read_value(in, o.wind_dir) ||
                !read_value(in, o.wind_speed)) {
                reader_message("read_datatype5(): %s: station %d, level %d of %d: %s\n", path,
                               st.id, k + 1, levels, in.errorText());
                d.station_count = int32_t(d.stations.size());
                return -1;
            }
            st.levels.push_back(o);
        }
        // Values beyond the last whole level belong to this station, not to
        // the next station's header.
        for (int k = 0; k < values % 6; ++k) {
            if (!in.skipToken()) break;
        }
        // Has to come before the move, after which st.levels can no longer be relied on.
        st.level_count = int32_t(st.levels.size());
        d.stations.push_back(std::move(st));
    }
    d.station_count = int32_t(d.stations.size());
    return 0;
}

int write_data_tlogp(const char* path, const tag_micaps_data5& d) {
    micapsTextWriter out;
    if (!path || out.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path ? path : "(null)");
        return -1;
    }
    // The description becomes one token (blanks as "_") so that the file reads back.
    out.header(5, d.description);
    size_t count = d.stations.size();
    // A station_count of 3 with 5 stations in the list writes the first 3; a negative or too large
    // one writes the whole list.
    if (d.station_count >= 0 && size_t(d.station_count) < count) count = size_t(d.station_count);
    char line[128];
    snprintf(line, sizeof line, "%d %d %d %d %d\n", d.year, d.month, d.day, d.hour, int(count));
    out.text(line);
    for (size_t s = 0; s < count; ++s) {
        const tag_tlogp_station& st = d.stations[s];
        put_int(out, st.id, 6);
        out.text(" ");
        put_fixed(out, st.lon, 6, 2);
        out.text(" ");
        put_fixed(out, st.lat, 6, 2);
        out.text(" ");
        put_fixed(out, st.altitude, 6, 0);
        // Counts numbers, six to a level, as the reader expects, and goes by the levels held
        // rather than by level_count.
        snprintf(line, sizeof line, " %d\n", int(st.levels.size() * 6));
        out.text(line);
        for (size_t k = 0; k < st.levels.size(); ++k) {
            const tag_tlogp_observe& o = st.levels[k];
            for (int32_t v : {o.p, o.z, o.t, o.td, o.wind_dir, o.wind_speed}) put_int(out, v, 6);
            // Two levels share a line. With 3 levels the third stands alone, and the newline after
            // the loop ends its line.
            if (k % 2 == 1) out.newline();
        }
        if (st.levels.size() % 2 == 1) out.newline();
    }
    if (out.close() != 0) {
        reader_message("write_datatype5(): %s: write error\n", path);
        return -1;
    }
    return 0;
}

int read_datatype5(const char* path, tag_micaps_data5& soundings) {
    return read_data_tlogp(path, soundings);
}

int write_datatype5(const char* path, const tag_micaps_data5& soundings) {
    return write_data_tlogp(path, soundings);
}
