/*
 * Checks the readers of station-based weather files (types 1, 2, 3, 7, 8, 10 and 17), first on
 * stored samples and then mainly on short texts. A text goes into a temporary file, through one
 * reader into a record, and the file is removed before the result is checked. Readers return 0 or
 * -1 and explain failures on stderr, which the tests capture around the call. Some gaps in the
 * data are accepted with a corrected count, so the tests also fix where a reader carries on and
 * where it gives up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "data/micaps_station_files.h"

namespace {

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

std::string write_file(const std::string& text) {
    // mkstemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal. The header test at the end also looks for /tmp/ in the messages.
    char name[] = "/tmp/micaps_station_XXXXXX";
    int fd = mkstemp(name);
    // fdopen takes over the descriptor, so fclose closes both; closing fd separately would close
    // it twice.
    FILE* f = fdopen(fd, "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return name;
}

// The record belongs to the caller, but the file is gone when this returns, so the reader must
// have put all it needs into the record by then.
template <typename Record, typename Reader>
int read_text(const std::string& text, Record& record, Reader reader) {
    std::string path = write_file(text);
    int r = reader(path.c_str(), record);
    remove(path.c_str());
    return r;
}

// Reads a text with one of the readers into a record of its own.
template <typename Record>
std::function<int(const std::string&)> reader_of(int (*reader)(const char*, Record&)) {
    // Record is deduced from the reader's signature and hidden inside the lambda, so readers of
    // different records fit into one table. Only the return code comes out, since the record ends
    // with the call.
    return [reader](const std::string& text) {
        Record record;
        return read_text(text, record, reader);
    };
}

}  // namespace

TEST(MicapsStationFiles, RealSamplesRead) {
    micaps_data1 surface;
    ASSERT_EQ(read_datatype1(fixture("type1/15031214.000").c_str(), surface), 0);
    EXPECT_EQ(surface.station_count, 4693);
    EXPECT_EQ(surface.stations.size(), 4693u);
    // This record keeps the year as the file has it, where the type 4 grid reader turns 15 into
    // 2015.
    EXPECT_EQ(surface.year, 15);
    EXPECT_EQ(surface.hour, 14);
    // 9999 is the mark for a missing value, here for both the flag and the additional value.
    EXPECT_EQ(surface.stations[0].flag1, 9999);
    EXPECT_EQ(surface.stations[0].additional1, 9999);

    micaps_data2 upper;
    ASSERT_EQ(read_datatype2(fixture("type2/19082108.000").c_str(), upper), 0);
    EXPECT_EQ(upper.level, 500);
    EXPECT_EQ(upper.stations.size(), 451u);

    struct Type3 {
        const char* file;
        // The first sample has 39 clip points between the header and the stations; they must be
        // read past before the 303 stations can be found.
        int level, contours, smoothing, bold, clip, stations;
        double first;
    } t3[] = {
        {"type3/15012108.000", -1, 3, 1, 0, 39, 303, 10},
        {"type3/15012908.dat", 1000, 1, 1, 0, 0, 749, 0},
        {"type3/17011418.000", -1, 0, 1, 25, 0, 1621, 0},
    };
    for (const Type3& c : t3) {
        micaps_data3 values;
        ASSERT_EQ(read_datatype3(fixture(c.file).c_str(), values), 0) << c.file;
        EXPECT_EQ(values.level, c.level) << c.file;
        EXPECT_EQ(values.contour_count, c.contours) << c.file;
        EXPECT_EQ(values.smoothing, c.smoothing) << c.file;
        EXPECT_EQ(values.bold_value, c.bold) << c.file;
        EXPECT_EQ(values.clip_point_count, c.clip) << c.file;
        EXPECT_EQ(values.station_count, c.stations) << c.file;
        EXPECT_EQ(int(values.stations.size()), c.stations) << c.file;
        // Without contours the file gives no first level to compare.
        if (c.contours) {
            EXPECT_EQ(values.contour_levels[0], c.first) << c.file;
        }
    }

    micaps_data8 city;
    ASSERT_EQ(read_datatype8(fixture("type8/15031220.024").c_str(), city), 0);
    EXPECT_EQ(city.forecast_period, 24);
    EXPECT_EQ(city.stations.size(), 2395u);

    micaps_data17 list;
    ASSERT_EQ(read_datatype17(fixture("type17/jxstation.txt").c_str(), list), 0);
    ASSERT_EQ(list.stations.size(), 86u);
    EXPECT_EQ(list.stations[0].station_id, 57598);
    // Degrees and minutes run together and are kept raw: 2902 is 29 degrees 2 minutes, about
    // 29.033, and 11435 is 114 degrees 35 minutes.
    EXPECT_EQ(list.stations[0].lat, 2902);
    EXPECT_EQ(list.stations[0].lon, 11435);
    EXPECT_FLOAT_EQ(list.stations[0].altitude, 147.4f);
    EXPECT_STREQ(list.stations[0].name, "\xd0\xde\xcb\xae");  // GBK "修水"
}

TEST(MicapsStationFiles, SurfaceFlagsAndCloudRounding) {
    // The two stations differ in length: the flags 1 2 announce two more values, 11.5 and 22.5,
    // while 0 0 announces none. If the extra values were left unread, the second station would
    // start at 11.5 instead of 54401.
    const char* text =
        "diamond 1 test\n15 3 12 14 2\n"
        "54511 116.47 39.8 31 1 8 270 4 123 -1.5 1 2 0.5 3 4 5 -2.1 15 10 5.5 2 2.6 1 2 11.5 22.5\n"
        "54401 115.1 40.2 500 1 8 270 4 985 1.5 1 2 0 3 4 5 -2.1 15 10 5.5 2 2 0 0\n";
    micaps_data1 s;
    ASSERT_EQ(read_text(text, s, read_datatype1), 0);
    ASSERT_EQ(s.stations.size(), 2u);
    // 2.6 is rounded to 3; a plain conversion to int would give 2.
    EXPECT_EQ(s.stations[0].high_cloud_type, 3);
    EXPECT_DOUBLE_EQ(s.stations[0].additional2, 22.5);
    EXPECT_EQ(s.stations[1].station_id, 54401);
    EXPECT_EQ(s.stations[1].additional1, 9999);

    // A high-cloud code beyond int is missing.
    for (const char* code : {"1e300", "-1e300", "3e9"}) {
        // Converting a double outside the range of int is undefined in C++, so the range has to be
        // tested first. 3e9 is not far above the limit of 2147483647; the other two are far
        // outside on either side.
        micaps_data1 odd;
        std::string line =
            std::string(
                "diamond 1 test\n15 3 12 14 1\n"
                "54511 116.47 39.8 31 1 8 270 4 123 -1.5 1 2 0.5 3 4 5 -2.1 15 10 5.5 2 ") +
            code + " 0 0\n";
        ASSERT_EQ(read_text(line.c_str(), odd, read_datatype1), 0) << code;
        ASSERT_EQ(odd.stations.size(), 1u) << code;
        EXPECT_EQ(odd.stations[0].high_cloud_type, 9999) << code;
    }
}

TEST(MicapsStationFiles, DecodePressure) {
    // Codes above 500 belong to 950.1 to 999.9 hPa: deep lows (750 = 975.0) stay below 1000.
    struct Case {
        // Codes are tenths of hPa without the leading digits. Above 500 they are added to 900: 985
        // gives 900 + 98.5 = 998.5. Up to and including 500 they are added to 1000: 123 gives
        // 1012.3 and 500 gives 1050. The missing mark 9999 passes unchanged.
        double code, hpa;
    } cases[] = {{985, 998.5},  {123, 1012.3}, {800, 980.0}, {750, 975.0},
                 {500, 1050.0}, {0, 1000.0},   {9999, 9999}};
    for (auto& c : cases) EXPECT_NEAR(decode_datatype1_pressure(c.code), c.hpa, 1e-9) << c.code;
}

TEST(MicapsStationFiles, SetDefaultValues) {
    micapsData1Record r;
    setDefaultValues(&r, 9999);
    // The level is the exception: it becomes 0 and not the value passed in.
    EXPECT_EQ(r.station_level, 0);
    EXPECT_EQ(r.flag1, 9999);
    EXPECT_EQ(r.flag2, 9999);
    EXPECT_EQ(r.temperature, 9999);
    EXPECT_EQ(r.high_cloud_type, 9999);
}

TEST(MicapsStationFiles, StationValuesEdgeCases) {
    micaps_data3 short_file;
    testing::internal::CaptureStderr();
    // The header promises five stations and four follow. The read still succeeds, with a warning
    // and with station_count lowered to the four found. The 2 after the level -1 announces the
    // contour levels 0.1 and 10.
    ASSERT_EQ(read_text("diamond 3 rain\n15 1 21 8 -1 2 0.1 10\n1 0 0\n1 5\n"
                        "1 110 30 0 1\n2 111 31 0 2\n3 112 32 0 3\n4 113 33 0 4\n",
                        short_file, read_datatype3),
              0);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Warning: inconsistent data found in file"),
        std::string::npos);
    EXPECT_EQ(short_file.station_count, 4);
    EXPECT_DOUBLE_EQ(short_file.contour_levels[0], 0.1);  // a real level does not shift the record
    EXPECT_EQ(short_file.contour_count, 2);

    std::string many = "diamond 3 many\n15 1 21 8 -1 70";
    // Seventy levels are announced and 60 are kept. The other ten must still be read past,
    // otherwise 60 would be taken for the smoothing value and station 7 would not be found.
    for (int i = 0; i < 70; ++i) many += " " + std::to_string(i);
    many += "\n1 0 0\n1 1\n7 110 30 0 1\n";
    micaps_data3 levels;
    ASSERT_EQ(read_text(many, levels, read_datatype3), 0);
    EXPECT_EQ(levels.contour_count, 60);
    EXPECT_EQ(levels.contour_levels[59], 59);
    ASSERT_EQ(levels.stations.size(), 1u);
    EXPECT_EQ(levels.stations[0].station_id, 7);
}

TEST(MicapsStationFiles, TyphoonDirectoriesAndForecastOrder) {
    micaps_data7 t;
    // The name line promises five points but two follow, so point_count must end up as 2. Neither
    // the empty line nor the one with a lone tab counts as a point.
    ASSERT_EQ(read_text("diamond 7 track\nRAMMASUN 1409 9 5\n\n"
                        "2014 7 18 8 0 110.5 19.5 935 60 300 100 1 2\n\t\n"
                        "2014 7 18 14 6 109.5 20.5 950 50 250 80 3 4\n",
                        t, read_datatype7),
              0);
    EXPECT_STREQ(t.name, "RAMMASUN");
    EXPECT_EQ(t.number, 9);
    EXPECT_EQ(t.point_count, 2);
    EXPECT_EQ(t.points[1].forecast_hour, 6);
    // values starts after the position, so index 0 is 950 and index 1 is 50.
    EXPECT_FLOAT_EQ(t.points[1].values[1], 50.f);

    tag_micaps_data10 d;
    ASSERT_EQ(
        read_text(
            "diamond 10 4\n/data/a *.000 1\nC:\\data\\b NoSuffix 2\n/data/c/ .024 3\nplain x 4\n",
            d, read_datatype10),
        0);
    ASSERT_EQ(d.entries.size(), 4u);
    // A missing final separator is added in the kind the path already uses: a slash for /data/a, a
    // backslash for the drive path. /data/c/ already ends in one and gets no second.
    EXPECT_STREQ(d.entries[0].directory, "/data/a/");
    EXPECT_STREQ(d.entries[1].directory, "C:\\data\\b\\");
    EXPECT_STREQ(d.entries[2].directory, "/data/c/");
    EXPECT_STREQ(d.entries[3].directory, "plain/");  // a folder named without a separator
    tag_micaps_data10 longdir;
    // A folder name of 301 characters is left out as a whole and not cut. The read still returns
    // 0, so an accepted list can hold fewer entries than it announces.
    ASSERT_EQ(
        read_text("diamond 10 1\n/" + std::string(300, 'a') + " x 1\n", longdir, read_datatype10),
        0);
    EXPECT_TRUE(longdir.entries.empty());

    micaps_data8 f;
    ASSERT_EQ(read_text("diamond 8 city\n15 3 12 20 24 1\n54511 116.4 39.9 31 1 2 3 4 5 6 7 8\n", f,
                        read_datatype8),
              0);
    // The numbers after the altitude run from 1 to 8, so each expected value is its own position.
    // The two temperatures stand together at 4 and 5, so the second half does not repeat the order
    // of the first.
    const micapsData8Record& r = f.stations[0];
    EXPECT_EQ(r.weather1, 1);
    EXPECT_EQ(r.wind_direction1, 2);
    EXPECT_EQ(r.wind_force1, 3);
    EXPECT_EQ(r.temperature1, 4);
    EXPECT_EQ(r.temperature2, 5);
    EXPECT_EQ(r.weather2, 6);
    EXPECT_EQ(r.wind_direction2, 7);
    EXPECT_EQ(r.wind_force2, 8);
    // 116 degrees 30 minutes: 116 + 30 / 60 = 116.5.
    EXPECT_NEAR(degree_minute_to_degrees(11630), 116.5, 1e-12);
}

TEST(MicapsStationFiles, MalformedFilesFail) {
    struct Case {
        const char* name;
        std::string text;
        // Where a message is given, stderr must equal it to the last character. Null asks only
        // that the output name the reader.
        const char* message;
    } cases[] = {
        {"wrong word", "diamant 1 x\n15 1 1 1 0\n", "Invalid file header.\n"},
        {"wrong type", "diamond 2 x\n15 1 1 1 0\n", "Invalid file header.\n"},
        {"short header", "diamond 1 x\n15 1 1\n", nullptr},
        {"garbage station", "diamond 1 x\n15 1 1 1 1\n54511 ****\n", nullptr},
        {"count beyond the file", "diamond 1 x\n15 1 1 1 100000\n1 2 3\n", nullptr},
    };
    for (auto& c : cases) {
        micaps_data1 s;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_text(c.text, s, read_datatype1), -1) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        if (c.message) EXPECT_EQ(err, c.message) << c.name;
        else EXPECT_NE(err.find("read_datatype1()"), std::string::npos) << c.name;
    }
    micaps_data17 list;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_datatype17("/nonexistent/list.txt", list), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file /nonexistent/list.txt.\n");
}

// A header cut short or holding a number no int holds is refused with a line that says so.
TEST(MicapsStationFiles, HeadersCutShortSayWhy) {
    struct Case {
        const char* name;
        // 1e30 and -99999999999 are well-formed numbers that int cannot hold; they are reported as
        // a short header, just like text that ends too soon.
        std::string text;
        const char* reader;
        std::function<int(const std::string&)> read;
    } cases[] = {
        {"track cut in its description", "diamond 7 tr", "read_datatype7",
         reader_of(read_datatype7)},
        {"track point count 1e30", "diamond 7 track\nRAMMASUN 1409 9 1e30\n", "read_datatype7",
         reader_of(read_datatype7)},
        {"list count -99999999999", "diamond 10 -99999999999\n/data/a *.000 1\n", "read_datatype10",
         reader_of(read_datatype10)},
        {"upper air cut", "diamond 2 x\n15 1 1", "read_datatype2", reader_of(read_datatype2)},
        {"station values level 1e30", "diamond 3 x\n15 1 1 8 1e30 0\n", "read_datatype3",
         reader_of(read_datatype3)},
        {"city forecast cut", "diamond 8 x\n15 3 12", "read_datatype8", reader_of(read_datatype8)},
        {"station list with a word for its count", "diamond 17 x\nmany\n", "read_datatype17",
         reader_of(read_datatype17)},
        {"nothing after the word", "diamond", "read_datatype1", reader_of(read_datatype1)},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure below, so the checks need not print it.
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.read(c.text), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        // The message must give the reader and the path it was handed, although the temporary file
        // is already removed here.
        EXPECT_NE(err.find(std::string(c.reader) + "(): /tmp/"), std::string::npos) << err;
        EXPECT_NE(err.find("short header"), std::string::npos) << err;
    }
}
