/*
 * Checks the type-5 sounding reader and writer with small texts stored as temporary files.
 * kTwoStations is the well-formed sample, used for plain reading and as the source of the round
 * trip, while tables of short texts cover odd and broken input. The tests separate damage that
 * merely shortens the result from damage that fails the read. They also hold the writer to an
 * exact text layout, so a change of its column widths shows up here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/micaps_datatype5.h"

namespace {

std::string temp_file(const std::string& name, const std::string& content) {
    std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Binary mode keeps the line ends as they are, so two files can be compared byte for byte.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compares just the levels, in order and field by field. The station's id and position are left to
// the caller.
bool same_levels(const tag_tlogp_station& a, const tag_tlogp_station& b) {
    if (a.levels.size() != b.levels.size()) return false;
    for (size_t i = 0; i < a.levels.size(); ++i) {
        const tag_tlogp_observe &x = a.levels[i], &y = b.levels[i];
        if (x.p != y.p || x.z != y.z || x.t != y.t || x.td != y.td || x.wind_dir != y.wind_dir ||
            x.wind_speed != y.wind_speed)
            return false;
    }
    return true;
}

// Two stations, CRLF, tabs, a GBK description and two-digit year.
const char* kTwoStations =
    "diamond 5 08\xc4\xea"
    "07\xd4\xc2"
    "21\xc8\xd5"
    "08\xca\xb1\xcc\xbd\xbf\xd5\r\n"
    "08 07 21 08 2\r\n"
    "54511 116.47 39.80 31 18\r\n"
    "  1000   100    28    20   180     4   850  1500    18\t12   200    10\r\n"
    "   700  3100     8     0   230    14\r\n"
    "58362 121.45 31.40 5 12\r\n"
    "  1000    10  9999  9999  9999  9999   500  5800   -10   -22   250    20\r\n";

TEST(MicapsDatatype5, ReadsStationsAndLevels) {
    tag_micaps_data5 d;
    ASSERT_EQ(read_datatype5(temp_file("t5_two.txt", kTwoStations).c_str(), d), 0);
    EXPECT_STREQ(d.description,
                 "08\xc4\xea"
                 "07\xd4\xc2"
                 "21\xc8\xd5"
                 "08\xca\xb1\xcc\xbd\xbf\xd5");
    // The file says 08: a two-digit year below 100 is taken as 20xx here.
    EXPECT_EQ(d.year, 2008);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.hour, 8);
    ASSERT_EQ(d.station_count, 2);
    ASSERT_EQ(d.stations.size(), 2u);
    const tag_tlogp_station& a = d.stations[0];
    EXPECT_EQ(a.id, 54511);
    EXPECT_FLOAT_EQ(a.lon, 116.47f);
    EXPECT_FLOAT_EQ(a.altitude, 31);
    // The station line announces 18 values, and six make a level, hence three. The values of the
    // first two levels share a line, so line ends can't be used to separate levels.
    ASSERT_EQ(a.level_count, 3);
    EXPECT_EQ(a.levels[1].td, 12);
    EXPECT_EQ(a.levels[2].wind_speed, 14);
    // 9999 in the file is kept as it stands; the reader doesn't leave out levels with missing
    // values.
    EXPECT_EQ(d.stations[1].levels[0].t, 9999);
    EXPECT_EQ(d.stations[1].levels[1].p, 500);
}

TEST(MicapsDatatype5, ShortAndOddFiles) {
    // stations and levels are compared just for accepted files. The last number of a station line
    // counts values, not levels: 6 means one level and 13 means two and a remainder. A later
    // station with a missing or unreadable header ends the list, and the stations before it are
    // kept. Damage within the levels, or a first station without a header, fails the read.
    struct Case {
        const char* what;
        std::string text;
        int result;
        size_t stations;
        std::vector<int> levels;
    } cases[] = {
        {"three announced, two held",
         "diamond 5 x\n20 1 2 3 3\n1 1 1 1 6\n1000 0 1 1 0 0\n2 2 2 2 6\n900 1 2 2 0 0\n",
         0,
         2,
         {1, 1}},
        {"no station", "diamond 5 x\n2020 1 2 3 0\n", 0, 0, {}},
        // 13 values: two levels and one value left over, which is skipped.
        {"values beyond whole levels",
         "diamond 5 x\n20 1 2 3 2\n1 1 1 1 13\n1000 0 1 1 0 0 900 1 2 2 0 0 77\n"
         "2 2 2 2 6\n850 1 2 2 0 0\n",
         0,
         2,
         {2, 1}},
        {"reals where integers belong",
         "diamond 5 x\n20 1 2 3 1\n1 1.5 1 1.0 6\n1000.0 0 12.7 -3.2 0 0\n",
         0,
         1,
         {1}},
        {"later station header garbage",
         "diamond 5 x\n20 1 2 3 2\n1 1 1 1 6\n1000 0 1 1 0 0\nxyz 2 2 2 6\n",
         0,
         1,
         {1}},
        {"first station header missing", "diamond 5 x\n20 1 2 3 2\n", -1, 0, {}},
        {"level cut short",
         "diamond 5 x\n20 1 2 3 1\n1 1 1 1 12\n1000 0 1 1 0 0 900 1 2\n",
         -1,
         0,
         {}},
        {"level garbage", "diamond 5 x\n20 1 2 3 1\n1 1 1 1 6\n1000 0 abc 1 0 0\n", -1, 0, {}},
        {"short date line", "diamond 5 x\n20 1 2\n", -1, 0, {}},
        {"negative station count", "diamond 5 x\n20 1 2 3 -4\n", -1, 0, {}},
        {"negative value count", "diamond 5 x\n20 1 2 3 1\n1 1 1 1 -6\n", -1, 0, {}},
        {"huge value count",
         "diamond 5 x\n20 1 2 3 1\n1 1 1 1 2000000000\n1000 0 1 1 0 0\n",
         -1,
         0,
         {}},
    };
    for (const Case& c : cases) {
        tag_micaps_data5 d;
        testing::internal::CaptureStderr();
        int r = read_datatype5(temp_file("t5_case.txt", c.text).c_str(), d);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(err.empty(), r == 0) << c.what << ": " << err;
        if (r != 0) continue;
        EXPECT_EQ(d.stations.size(), c.stations) << c.what;
        // The count must match what was read, not what was announced: three announced and two held
        // gives 2.
        EXPECT_EQ(size_t(d.station_count), d.stations.size()) << c.what;
        for (size_t i = 0; i < c.levels.size() && i < d.stations.size(); ++i)
            EXPECT_EQ(d.stations[i].levels.size(), size_t(c.levels[i]))
                << c.what << " station " << i;
    }
}

TEST(MicapsDatatype5, ValuesBeyondWholeLevelsDoNotShiftTheNextStation) {
    tag_micaps_data5 d;
    // Seven values are one level and a spare 77. If the 77 weren't passed over, it would be taken
    // for the id of the next station, and 22 would no longer be where the id is expected.
    ASSERT_EQ(read_datatype5(temp_file("t5_extra.txt",
                                       "diamond 5 x\n20 1 2 3 2\n11 1 1 1 7\n1000 0 1 1 0 0 77\n"
                                       "22 2 2 2 6\n850 1 2 2 0 0\n")
                                 .c_str(),
                             d),
              0);
    ASSERT_EQ(d.stations.size(), 2u);
    EXPECT_EQ(d.stations[1].id, 22);
    EXPECT_EQ(d.stations[1].levels[0].p, 850);
}

TEST(MicapsDatatype5, HeaderAndOpenErrors) {
    tag_micaps_data5 d;
    // A year that none of the texts contains, set to show below whether a refused header has
    // touched the record.
    d.year = 1999;
    const std::pair<const char*, const char*> headers[] = {
        {"diamond 4 grid\n", "wrong type"},
        {"diamant 5 x\n", "wrong word"},
        {"diamond\n", "too few tokens"},
        {"", "empty"},
    };
    for (const auto& h : headers) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_datatype5(temp_file("t5_bad.txt", h.first).c_str(), d), -1) << h.second;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid file header.\n") << h.second;
    }
    EXPECT_EQ(d.year, 1999);  // a bad header leaves the record alone
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_datatype5("/nonexistent/t5.txt", d), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file /nonexistent/t5.txt.\n");
}

TEST(MicapsDatatype5, WritesAndReadsBack) {
    tag_micaps_data5 d;
    ASSERT_EQ(read_datatype5(temp_file("t5_two.txt", kTwoStations).c_str(), d), 0);
    strcpy(d.description, "L band soundings");  // blanks become "_"
    const std::string path = testing::TempDir() + "t5_written.txt";
    ASSERT_EQ(write_datatype5(path.c_str(), d), 0);
    const std::string text = slurp(path);
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // The header, the date, three lines for the first station and two for the second.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], "diamond 5 L_band_soundings");
    // The year is written in full, 2008, though the source had 08, and month and day lose their
    // leading zeros. The last number is the station count.
    EXPECT_EQ(all[1], "2008 7 21 8 2");
    // The final 18 is the number of values, three levels of six, as the reader expects it.
    EXPECT_EQ(all[2], " 54511 116.47  39.80     31 18");
    // Three levels: two on the first line, one on the second.
    EXPECT_EQ(all[3], "  1000   100    28    20   180     4   850  1500    18    12   200    10");
    EXPECT_EQ(all[4], "   700  3100     8     0   230    14");

    tag_micaps_data5 back;
    ASSERT_EQ(read_datatype5(path.c_str(), back), 0);
    // The underscores stay: the reader doesn't turn them back into blanks.
    EXPECT_STREQ(back.description, "L_band_soundings");
    EXPECT_EQ(back.year, 2008);
    ASSERT_EQ(back.stations.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.stations[i].id, d.stations[i].id);
        EXPECT_FLOAT_EQ(back.stations[i].lat, d.stations[i].lat);
        EXPECT_TRUE(same_levels(back.stations[i], d.stations[i])) << i;
    }
    // Written again, the file is the same.
    const std::string again = testing::TempDir() + "t5_again.txt";
    // The first write may change the spelling of the description and the numbers, but a second one
    // has nothing left to change.
    ASSERT_EQ(write_datatype5(again.c_str(), back), 0);
    EXPECT_EQ(slurp(again), text);
}

TEST(MicapsDatatype5, WriterTrustsTheListNotTheCount) {
    tag_micaps_data5 d;
    d.year = 2026;
    d.station_count = 5;  // only one in the list
    tag_tlogp_station st;
    st.id = 1;
    st.lon = 100.456f;
    // The values run pressure, height, temperature, dew point, direction, speed. -123456 takes
    // seven characters, more than a six-character column, so the writer must still put a blank
    // before the next value, or the two would be read as one.
    st.levels = {{1000, 0, 5, 1, 0, 0}, {-123456, 1, 2, 3, 4, 5}};
    d.stations.push_back(st);
    const std::string path = testing::TempDir() + "t5_count.txt";
    ASSERT_EQ(write_datatype5(path.c_str(), d), 0);
    tag_micaps_data5 back;
    ASSERT_EQ(read_datatype5(path.c_str(), back), 0);
    // The five set above is ignored, and the file announces the one station that it holds.
    ASSERT_EQ(back.station_count, 1);
    EXPECT_FLOAT_EQ(back.stations[0].lon, 100.46f);  // two decimals kept
    ASSERT_EQ(back.stations[0].levels.size(), 2u);
    EXPECT_EQ(back.stations[0].levels[1].p, -123456);  // a wide value stays a token of its own
    EXPECT_EQ(back.stations[0].levels[1].z, 1);

    testing::internal::CaptureStderr();
    // The writer reports a path that it can't open with the same words as the reader.
    EXPECT_EQ(write_datatype5("/nonexistent/t5.txt", d), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file /nonexistent/t5.txt.\n");
}

}  // namespace
