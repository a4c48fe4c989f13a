/*
 * Reads seven kinds of station text files into their record structures, one function for each type
 * number. Six of them start with open_typed, which checks the header; the type-10 reader checks
 * its own. After the header each reader takes its entries token by token in file order, so one
 * value read too many or too few would shift whatever follows. Most counts are held against the
 * file's size by count_fits before a loop runs on them. Failures print a message and return -1,
 * but types 3 and 10 can accept a file that ends early.
 */
#include "data/micaps_station_files.h"

#include <cstdio>
#include <cstring>

#include "data/micapsTextReader.h"
#include "util/mReaderMessage.h"

namespace {

// A header that ends, or holds a word where a number belongs, before the entries begin.
int short_header(const char* function, const char* path, const micapsTextReader& in) {
    // The fixed result lets a reader report and fail in one statement, "return short_header(...)".
    reader_message("%s(): %s: short header, %s\n", function, path, in.errorText());
    return -1;
}

// Opens the file and checks "diamond" and the type; prints the readers' messages.
bool open_typed(micapsTextReader& in, const char* function, const char* path, int type,
                char* description, size_t capacity) {
    if (in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return false;
    }
    int found = 0;
    // Result 0 is a complete header. A result of -2 is treated like a type other than the one
    // asked for; any other result is reported as a header that stops short.
    int header = in.readHeader(found, description, capacity);
    if (header == -2 || (header == 0 && found != type)) {
        reader_message("Invalid file header.\n");
        return false;
    }
    if (header != 0) short_header(function, path, in);
    return header == 0;
}

// A count of entries must fit in what is left of the file (two bytes an entry at least).
bool count_fits(const micapsTextReader& in, int count) {
    // With 100 bytes left, a count of 50 passes and 51 does not. Zero and negative counts pass as
    // well, so the callers have to deal with those themselves.
    return count <= 0 || size_t(count) <= (in.size() - in.offset()) / 2;
}

// For failures after the header; the caller returns -1 itself.
void report(const char* function, const char* path, const micapsTextReader& in) {
    reader_message("%s(): %s: %s\n", function, path, in.errorText());
}

// The chain stops at the first field that fails, so r may be half filled when false is returned,
// and the caller drops it. The order of the calls is the order of the columns in the file.
bool read_station1(micapsTextReader& in, micapsData1Record& r) {
    // Goes through a double so that it can be range-checked and rounded before it becomes an int:
    // 2.6 gives 3.
    double high_cloud = 0;
    bool ok = in.readInt(r.station_id) && in.readDouble(r.lon) && in.readDouble(r.lat) &&
              in.readDouble(r.altitude) && in.readInt(r.station_level) &&
              in.readInt(r.total_cloud) && in.readDouble(r.wind_direction) &&
              in.readDouble(r.wind_speed) && in.readDouble(r.pressure) &&
              in.readDouble(r.pressure_change_3h) && in.readInt(r.past_weather1) &&
              in.readInt(r.past_weather2) && in.readDouble(r.precipitation_6h) &&
              in.readInt(r.low_cloud_type) && in.readInt(r.low_cloud_amount) &&
              in.readInt(r.low_cloud_height) && in.readDouble(r.dew_point) &&
              in.readDouble(r.visibility) && in.readInt(r.present_weather) &&
              in.readDouble(r.temperature) && in.readInt(r.middle_cloud_type) &&
              in.readDouble(high_cloud) && in.readInt(r.flag1) && in.readInt(r.flag2);
    if (!ok) return false;
    // Rounded; a number no int holds (1e300) is missing.
    r.high_cloud_type = high_cloud > -1e9 && high_cloud < 1e9 ? int(high_cloud + 0.5) : 9999;
    r.additional1 = r.additional2 = micaps_data1::undef;
    // Two more numbers follow with this pair of flags. Reading them in other cases would swallow
    // the start of the next station, and leaving them out here would turn them into its id and
    // longitude.
    if (r.flag1 == 1 && r.flag2 == 2)
        return in.readDouble(r.additional1) && in.readDouble(r.additional2);
    return true;
}

}  // namespace

// Code 132 gives 1013.2 hPa and 985 gives 998.5 hPa; 500 itself falls in the upper range and gives
// 1050.0.
double decode_datatype1_pressure(double code) {
    // Tested first, because 9999 is also above 500 and would come out as 1899.9.
    if (code == 9999) return 9999;
    // Codes above 500 are the tenths of 950.1 to 999.9 hPa, the rest 1000.0 to 1050.0 hPa.
    if (code > 500) return code * 0.1 + 900;
    return code * 0.1 + 1000;
}

// surface keeps its old contents until the date and count have been read. After that a failure
// leaves the stations read so far, with station_count at the announced number.
int read_datatype1(const char* path, micaps_data1& surface) {
    micapsTextReader in;
    char description[128];
    if (!open_typed(in, "read_datatype1", path, 1, description, sizeof description)) return -1;
    int year, month, day, hour, count;
    if (!(in.readInt(year) && in.readInt(month) && in.readInt(day) && in.readInt(hour) &&
          in.readInt(count)))
        return short_header("read_datatype1", path, in);
    snprintf(surface.description, sizeof surface.description, "%s", description);
    surface.year = year;
    surface.month = month;
    surface.day = day;
    surface.hour = hour;
    surface.station_count = count;
    surface.stations.clear();
    // Zero or less is a success without stations; station_count keeps the number as read.
    if (count <= 0) return 0;
    // Has to come before reserve(), which would otherwise request memory for whatever number the
    // file holds.
    if (!count_fits(in, count)) {
        reader_message("read_datatype1(): %s: %d stations do not fit the file\n", path, count);
        return -1;
    }
    surface.stations.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        micapsData1Record r;
        setDefaultValues(&r, micaps_data1::undef);
        if (!read_station1(in, r)) {
            report("read_datatype1", path, in);
            return -1;
        }
        surface.stations.push_back(r);
    }
    return 0;
}

// Clears the list before opening, so a failed open does not leave an earlier call's stations
// behind. The date fields are read straight into the record and may be partly overwritten when the
// header breaks off.
int read_datatype2(const char* path, micaps_data2& upper_air) {
    upper_air.stations.clear();
    upper_air.station_count = 0;
    micapsTextReader in;
    char description[128];
    if (!open_typed(in, "read_datatype2", path, 2, description, sizeof description)) return -1;
    micaps_data2& r = upper_air;
    int count;
    if (!(in.readInt(r.year) && in.readInt(r.month) && in.readInt(r.day) && in.readInt(r.hour) &&
          in.readInt(r.level) && in.readInt(count)))
        return short_header("read_datatype2", path, in);
    snprintf(r.description, sizeof r.description, "%s", description);
    r.station_count = count;
    if (count <= 0) return 0;
    if (!count_fits(in, count)) {
        reader_message("read_datatype2(): %s: %d stations do not fit the file\n", path, count);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        micapsData2Record s;
        if (!(in.readInt(s.station_id) && in.readDouble(s.lon) && in.readDouble(s.lat) &&
              in.readDouble(s.altitude) && in.readInt(s.station_level) && in.readDouble(s.height) &&
              in.readDouble(s.temperature) && in.readDouble(s.dew_point_depression) &&
              in.readDouble(s.wind_direction) && in.readDouble(s.wind_speed))) {
            // The stations before this one stay in the list while station_count holds the
            // announced number, so after -1 the two can differ.
            report("read_datatype2", path, in);
            return -1;
        }
        r.stations.push_back(s);
    }
    return 0;
}

// Walks through lists of varying length: contour levels, clip points, then stations. Each list has
// to be consumed in full to reach the next. A file that ends between two stations is accepted with
// a warning as long as one station was read; one that breaks off inside a station is a failure.
int read_datatype3(const char* path, micaps_data3& values) {
    values.stations.clear();
    values.station_count = 0;
    micapsTextReader in;
    char description[128];
    if (!open_typed(in, "read_datatype3", path, 3, description, sizeof description)) return -1;
    micaps_data3& r = values;
    int levels;
    if (!(in.readInt(r.year) && in.readInt(r.month) && in.readInt(r.day) && in.readInt(r.hour) &&
          in.readInt(r.level) && in.readInt(levels)))
        return short_header("read_datatype3", path, in);
    snprintf(r.description, sizeof r.description, "%s", description);
    // A negative number passes this test, and the loop below then does not run, which leaves
    // contour_count at 0.
    if (!count_fits(in, levels)) {
        reader_message("read_datatype3(): %s: %d contour levels do not fit the file\n", path,
                       levels);
        return -1;
    }
    // Levels are read as reals so that a level such as 0.1 cannot shift the record;
    // beyond the record's 60 levels the rest are read and dropped.
    r.contour_count = 0;
    for (int i = 0; i < levels; ++i) {
        double level;
        if (!in.readDouble(level)) {
            report("read_datatype3", path, in);
            return -1;
        }
        // With 70 levels contour_count stops at 60, while the loop goes on to consume the other
        // 10.
        if (r.contour_count < micaps_data3::kMaxContourLevels)
            r.contour_levels[r.contour_count++] = level;
    }
    int clip_points, per_station, count;
    if (!(in.readInt(r.smoothing) && in.readInt(r.bold_value) && in.readInt(clip_points))) {
        report("read_datatype3", path, in);
        return -1;
    }
    r.clip_point_count = clip_points;
    if (!count_fits(in, clip_points)) {
        reader_message("read_datatype3(): %s: %d clip points do not fit the file\n", path,
                       clip_points);
        return -1;
    }
    // Each clip point is a pair of numbers, so 5 points take 10 reads. They are dropped, but have
    // to be read to get to the station fields.
    for (int i = 0; i < 2 * clip_points; ++i) {
        double skipped;
        if (!in.readDouble(skipped)) {
            report("read_datatype3", path, in);
            return -1;
        }
    }
    if (!(in.readInt(per_station) && in.readInt(count))) {
        report("read_datatype3", path, in);
        return -1;
    }
    r.values_per_station = per_station;
    r.station_count = count;
    // This count is not held against the file's size: the loop ends with the file, and the list
    // grows by what was really read.
    for (int i = 0; i < count; ++i) {
        // Asked between stations, the one place where an early end is tolerated.
        if (in.atEnd()) break;
        micapsData3Record s;
        if (!(in.readInt(s.station_id) && in.readDouble(s.lon) && in.readDouble(s.lat) &&
              in.readDouble(s.altitude) && in.readDouble(s.value))) {
            report("read_datatype3", path, in);
            return -1;
        }
        r.stations.push_back(s);
    }
    // A count of 0 matches the empty list and succeeds. A negative count does not match it and
    // ends in the -1 below.
    if (int(r.stations.size()) != count) {
        // Has no line end of its own; the messages that follow supply it by starting with "\n".
        reader_message("Warning: inconsistent data found in file %s", path);
        // Lowered to the number held, so that station_count and the list agree whenever 0 is
        // returned.
        r.station_count = int(r.stations.size());
        if (r.stations.empty()) {
            reader_message(
                "\nread_datatype3(): %s: none of its %d stations: the file ends at line "
                "%d\n",
                path, count, in.line());
            return -1;
        }
        reader_left_out("\nread_datatype3(): %s: %d of %d stations: the file ends at line %d\n",
                        path, r.station_count, count, in.line());
    }
    return 0;
}

// point_count is set once the last point is in. After a failure inside a point it is therefore
// still 0, although points holds those read before. A file without points succeeds.
int read_datatype7(const char* path, micaps_data7& typhoon) {
    typhoon.points.clear();
    typhoon.point_count = 0;
    micapsTextReader in;
    char description[128];
    if (!open_typed(in, "read_datatype7", path, 7, description, sizeof description)) return -1;
    snprintf(typhoon.description, sizeof typhoon.description, "%s", description);
    int announced;
    if (!(in.readText(typhoon.name, sizeof typhoon.name) &&
          in.readText(typhoon.code, sizeof typhoon.code) && in.readInt(typhoon.number) &&
          in.readInt(announced)))
        return short_header("read_datatype7", path, in);
    // The points run to the end of the file, whatever the header announced.
    while (!in.atEnd()) {
        micapsData7Record p;
        double v[8];
        // Five whole numbers and eight reals make a point: the first two reals are longitude and
        // latitude, the other six go to values. A point cut short by the end of the file fails the
        // read.
        if (!(in.readInt(p.year) && in.readInt(p.month) && in.readInt(p.day) &&
              in.readInt(p.hour) && in.readInt(p.forecast_hour) && in.readDoubles(v, 8) == 8)) {
            report("read_datatype7", path, in);
            return -1;
        }
        p.lon = float(v[0]);
        p.lat = float(v[1]);
        for (int k = 0; k < 6; ++k) p.values[k] = float(v[2 + k]);
        typhoon.points.push_back(p);
    }
    typhoon.point_count = int(typhoon.points.size());
    return 0;
}

// Clears the list before opening, as the type-2 reader does, and likewise keeps the stations read
// before a failure.
int read_datatype8(const char* path, micaps_data8& forecast) {
    forecast.stations.clear();
    forecast.station_count = 0;
    micapsTextReader in;
    char description[128];
    if (!open_typed(in, "read_datatype8", path, 8, description, sizeof description)) return -1;
    micaps_data8& r = forecast;
    int count;
    if (!(in.readInt(r.year) && in.readInt(r.month) && in.readInt(r.day) && in.readInt(r.hour) &&
          in.readInt(r.forecast_period) && in.readInt(count)))
        return short_header("read_datatype8", path, in);
    snprintf(r.description, sizeof r.description, "%s", description);
    r.station_count = count;
    if (count <= 0) return 0;
    if (!count_fits(in, count)) {
        reader_message("read_datatype8(): %s: %d stations do not fit the file\n", path, count);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        // The record's members stand in another order than the file's columns, so the chain below
        // must not be rearranged to match the struct.
        micapsData8Record s;
        // File order: weather 1, wind direction 1, wind force 1, temperature 1, temperature 2,
        // weather 2, wind direction 2, wind force 2.
        if (!(in.readInt(s.station_id) && in.readDouble(s.lon) && in.readDouble(s.lat) &&
              in.readDouble(s.altitude) && in.readInt(s.weather1) &&
              in.readInt(s.wind_direction1) && in.readInt(s.wind_force1) &&
              in.readInt(s.temperature1) && in.readInt(s.temperature2) && in.readInt(s.weather2) &&
              in.readInt(s.wind_direction2) && in.readInt(s.wind_force2))) {
            report("read_datatype8", path, in);
            return -1;
        }
        r.stations.push_back(s);
    }
    return 0;
}

// Appends to directories without clearing it, so calls for several files collect in one list; a
// caller that wants a fresh list has to empty it first.
int read_datatype10(const char* path, tag_micaps_data10& directories) {
    micapsTextReader in;
    if (in.open(path) != 0) {
        reader_message("Fail to open file %s.\n", path);
        return -1;
    }
    char word[16];
    int type = 0, count = 0;
    // The first word is compared without regard to case. The count follows the type directly, with
    // no description between them.
    if (!in.readText(word, sizeof word) || strcasecmp(word, "diamond") != 0 || !in.readInt(type) ||
        type != 10) {
        reader_message("Invalid file header.\n");
        return -1;
    }
    if (!in.readInt(count)) return short_header("read_datatype10", path, in);
    int read = 0;
    // read advances together with i, so an entry skipped by continue counts as read, while one
    // that leaves the loop by break does not. A directory that is too long is thus not mistaken
    // for an early end of the file.
    for (int i = 0; i < count; ++i, ++read) {
        micapsData10Record e = {};
        // Larger than the record's 260 bytes, so that a name too long for the record can be
        // measured and skipped.
        char directory[1024];
        if (!(in.readText(directory, sizeof directory) &&
              in.readText(e.pattern, sizeof e.pattern) && in.readInt(e.number)))
            break;
        size_t n = strlen(directory);
        bool ends = n > 0 && (directory[n - 1] == '/' || directory[n - 1] == '\\');
        const bool slash = strchr(directory, '/'), backslash = strchr(directory, '\\');
        // A folder named without any separator is a folder all the same: it gets "/".
        size_t extra = ends ? 0 : (slash || !backslash ? 1 : 0) + (backslash ? 1 : 0);
        // extra is the number of characters the strcat calls below will add, and the comparison
        // leaves a byte for the terminator. A name of 259 characters that ends in "/" fits;
        // without the closing separator it would need at least 261 bytes.
        if (n + extra >= sizeof e.directory) {
            reader_message("read_datatype10(): %s: directory too long, entry %d skipped\n", path,
                           i + 1);
            continue;
        }
        memcpy(e.directory, directory, n + 1);
        if (!ends) {
            // These conditions have to stay the same as those that computed extra. A name that
            // contains both separators gets both, "/" first.
            if (slash || !backslash) strcat(e.directory, "/");
            if (backslash) strcat(e.directory, "\\");
        }
        directories.entries.push_back(e);
    }
    // Entries read before the stop are kept and the result is 0 after a notice; stopping at the
    // very first entry is a failure.
    if (read < count) {
        if (read == 0) {
            reader_message(
                "read_datatype10(): %s: none of its %d entries: the file ends at line "
                "%d\n",
                path, count, in.line());
            return -1;
        }
        reader_left_out("read_datatype10(): %s: %d of %d entries: the file ends at line %d\n", path,
                        read, count, in.line());
    }
    return 0;
}

// stations is left alone until the header and count have been read. A failure in an entry keeps
// those before it, with station_count at the announced number.
int read_datatype17(const char* path, micaps_data17& stations) {
    micapsTextReader in;
    char description[128];
    if (!open_typed(in, "read_datatype17", path, 17, description, sizeof description)) return -1;
    int count;
    if (!in.readInt(count)) return short_header("read_datatype17", path, in);
    snprintf(stations.description, sizeof stations.description, "%s", description);
    stations.station_count = count;
    stations.stations.clear();
    if (count <= 0) return 0;
    if (!count_fits(in, count)) {
        reader_message("read_datatype17(): %s: %d stations do not fit the file\n", path, count);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        micapsData17Record s;
        // readDouble needs a double to write to, while the record keeps a float.
        double altitude;
        // The file gives latitude before longitude.
        if (!(in.readInt(s.station_id) && in.readInt(s.lat) && in.readInt(s.lon) &&
              in.readDouble(altitude) && in.readInt(s.value1) && in.readInt(s.value2) &&
              in.readText(s.name, sizeof s.name))) {
            report("read_datatype17", path, in);
            return -1;
        }
        s.altitude = float(altitude);
        stations.stations.push_back(s);
    }
    return 0;
}
