/*
 * Checks the decoding of weather bulletins by writing small text files into a temporary directory
 * and reading them back. read_synop takes the bulletin file and the directory in which it looks
 * for the station list, and the date comes from the file name: 09010512 is 5 January 2009, 12
 * hours. Decoded fields that are absent or unreadable are expected as 9999. The last test instead
 * reads the station list found through an environment variable, which must be set for it to pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "data/synop.h"

namespace {

// A station-list line in the fixed columns of "worldstations.txt".
std::string station_line(const char* name, int id, int lat_d, int lat_m, char ns, int lon_d,
                         int lon_m, char ew, int alt) {
    char line[80];
    // The widths and blanks are part of the format: padding the name to 17 characters keeps the
    // later fields in the same columns for every station.
    snprintf(line, sizeof line, "   %-17s            %05d  %02d %02d%c  %03d %02d%c %4d", name, id,
             lat_d, lat_m, ns, lon_d, lon_m, ew, alt);
    return line;
}

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp replaces the X characters in place, so the name has to be a writable array and
        // not a string literal.
        char name[] = "/tmp/synop_XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() {
        std::string cmd = path;
        // rmdir removes only an empty directory, so each file name that a test passes to write()
        // has to be in this list. Removing a name that was not written does nothing.
        for (const char* f : {"/worldstations.txt", "/09010512.txt"}) remove((path + f).c_str());
        rmdir(path.c_str());
    }
    std::string write(const char* name, const std::string& text) const {
        std::string p = path + "/" + name;
        // Binary mode keeps the bytes exactly as given, and fclose flushes them before the path
        // goes to a reader.
        FILE* f = fopen(p.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        return p;
    }
};

std::string stations_file() {
    // The first line is a heading that must not become a station. The two stations cover both
    // signs of latitude and longitude.
    return "heading line of the station list\n" +
           station_line("BEIJING", 54511, 39, 48, 'N', 116, 28, 'E', 31) + "\n" +
           station_line("SOUTHWEST", 12345, 33, 30, 'S', 70, 45, 'W', 500) + "\n";
}

}  // namespace

TEST(Synop, StationListColumns) {
    TempDir dir;
    std::string path = dir.write("worldstations.txt", stations_file());
    std::vector<syncStation> s;
    ASSERT_EQ(readSyncStations(path.c_str(), s), 0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_STREQ(s[0].name, "BEIJING");
    EXPECT_EQ(s[0].id, 54511);
    // Degrees and minutes become decimal degrees: 39 + 48 / 60 = 39.8. S and W make the result
    // negative, as for the second station.
    EXPECT_NEAR(s[0].lat, 39.8, 1e-9);
    EXPECT_NEAR(s[0].lon, 116 + 28 / 60.0, 1e-9);
    EXPECT_EQ(s[0].altitude, 31);
    EXPECT_NEAR(s[1].lat, -33.5, 1e-9);
    EXPECT_NEAR(s[1].lon, -70.75, 1e-9);
}

TEST(Synop, LandReportDecodes) {
    TempDir dir;
    dir.write("worldstations.txt", stations_file());
    // The first bulletin holds two reports and the second one. The CLIMAT bulletin holds a line
    // that looks like a report but must add nothing, hence three stations.
    std::string path = dir.write("09010512.txt",
                                 "001\nSMCI01 BABJ 051200 CCA\nAAXX 05121\n"
                                 "54511 32965 72405 10123 21045 40123 52015 60012 71022 83830=\n"
                                 "33333 11/65 82415\n11123 29045 4//// 5601/ 6///0 333 10000=\n\n"
                                 "002\nSNCI01 BABJ 051200\nAAXX 05124\n54511 32965 72405 10123=\n\n"
                                 "003\nXXXX01 BABJ 051200\nCLIMAT 05124\n54511 0000=\n\n");
    micaps_data1 s;
    ASSERT_EQ(read_synop(path.c_str(), dir.path.c_str(), s), 0);
    EXPECT_STREQ(s.description, "09010512.txt");
    EXPECT_EQ(s.year, 2009);
    EXPECT_EQ(s.month, 1);
    EXPECT_EQ(s.day, 5);
    EXPECT_EQ(s.hour, 12);
    ASSERT_EQ(s.station_count, 3);
    const micapsData1Record& r = s.stations[0];
    EXPECT_EQ(r.station_id, 54511);
    EXPECT_NEAR(r.lat, 39.8, 1e-9);
    EXPECT_EQ(r.station_level, 0);
    // The last two digits of 32965 are the visibility code 65, and codes from 56 to 80 mean the
    // code less 50, in km.
    EXPECT_DOUBLE_EQ(r.visibility, 15);
    // Group 72405 splits into cloud 7, direction 24 in tens of degrees and speed 05. The speed
    // stays in m/s because 05121 ends in 1.
    EXPECT_EQ(r.total_cloud, 7);
    EXPECT_DOUBLE_EQ(r.wind_direction, 240);
    EXPECT_DOUBLE_EQ(r.wind_speed, 5);
    EXPECT_NEAR(r.temperature, 12.3, 1e-9);
    // In 21045 the digit after the 2 is the sign, 1 for negative, and 045 is tenths of a degree.
    EXPECT_NEAR(r.dew_point, -4.5, 1e-9);
    // Group 40123 gives tenths of hPa without the thousands digit: 0123 stands for 1012.3.
    EXPECT_NEAR(r.pressure, 1012.3, 1e-9);
    EXPECT_NEAR(r.pressure_change_3h, 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(r.precipitation_6h, 1);
    // Group 71022 splits into present weather 10 and the two past weather digits 2 and 2.
    EXPECT_EQ(r.present_weather, 10);
    EXPECT_EQ(r.past_weather1, 2);
    EXPECT_EQ(r.past_weather2, 2);
    // Group 83830 splits into amount 3 and the low, middle and high types 8, 3 and 0.
    EXPECT_EQ(r.low_cloud_amount, 3);
    EXPECT_EQ(r.low_cloud_type, 8);
    EXPECT_EQ(r.middle_cloud_type, 3);
    EXPECT_EQ(r.high_cloud_type, 0);
    // A station id beginning with 333 is a station; "/" and sn 9 (humidity) give 9999.
    const micapsData1Record& odd = s.stations[1];
    EXPECT_EQ(odd.station_id, 33333);
    EXPECT_EQ(odd.lon, 9999);
    EXPECT_EQ(odd.total_cloud, 8);
    // The value comes from 11123. The 10000 after the 333 marker belongs to another section and
    // must not replace it with 0.
    EXPECT_NEAR(odd.temperature, -12.3, 1e-9);
    EXPECT_EQ(odd.dew_point, 9999);
    EXPECT_EQ(odd.pressure, 9999);
    EXPECT_EQ(odd.pressure_change_3h, 9999);
    EXPECT_EQ(odd.precipitation_6h, 9999);
    // Knots when iw is 4.
    EXPECT_NEAR(s.stations[2].wind_speed, 5 * 0.514, 1e-9);
    // Pressures stay in hPa; 33333 is in no station list.
    EXPECT_TRUE(s.pressure_in_hpa);
    EXPECT_EQ(count_unplaced_reports(s), 1);
}

TEST(Synop, ShipsAndBuoys) {
    TempDir dir;
    std::string path =
        dir.write("09010512.txt",
                  "001\nSMVD01 KWBC 051200\nBBXX\n"
                  "WLGT 05124 99352 31234 41598 70510 10150 22235=\n"
                  "SHIP1 05124 41598 70510 10150=\n\n"
                  "002\nSSVX01 KWBC 051200\nZZYY\n"
                  "ZZYY 21523 05121 1200/ 735601 100000 6112/ 11104 00510 10150=\n\n");
    micaps_data1 s;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_synop(path.c_str(), dir.path.c_str(), s), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: 99 is not found in the record (SHIP1 05124 41598 70510 10150)"),
              std::string::npos);
    EXPECT_NE(err.find("Fail to open file"), std::string::npos);  // no station list here
    ASSERT_EQ(s.station_count, 3);
    const micapsData1Record& ship = s.stations[0];
    // 99352 gives 35.2 degrees of latitude without a sign; the sign comes from the first digit of
    // the longitude group 31234, whose other digits give 123.4.
    EXPECT_NEAR(ship.lat, -35.2, 1e-9);
    EXPECT_NEAR(ship.lon, 123.4, 1e-9);  // Qc 3: south-east
    EXPECT_NEAR(ship.wind_speed, 10 * 0.514, 1e-9);
    EXPECT_NEAR(ship.temperature, 15.0, 1e-9);
    // Both flags come from group 22235: the 3 is a direction in steps of 45 degrees, so 135, and
    // the 5 is a speed class that ends at 25 knots.
    EXPECT_EQ(ship.flag1, 135);
    EXPECT_EQ(ship.flag2, 25);
    // The report without a 99 group is warned about but still kept, with its position missing.
    EXPECT_EQ(s.stations[1].lat, 9999);
    const micapsData1Record& buoy = s.stations[2];
    EXPECT_EQ(buoy.station_id, 21523);
    // The buoy gives thousandths of a degree: 735601 is the quadrant digit 7 and 35.601, and
    // 100000 is 100.000, negative for west.
    EXPECT_NEAR(buoy.lat, 35.601, 1e-9);  // Qc 7: north-west
    EXPECT_NEAR(buoy.lon, -100.0, 1e-9);
    EXPECT_DOUBLE_EQ(buoy.wind_direction, 50);
    EXPECT_NEAR(buoy.temperature, 15.0, 1e-9);
}

TEST(Synop, CodeTablesAndShortInput) {
    struct Case {
        const char* vv;
        double km;
    } vis[] = {{"15", 1.5}, {"65", 15}, {"85", 55},   {"90", 0.02},
               {"97", 10},  {"99", 50}, {"//", 9999}, {"5", 9999}};
    for (auto& c : vis) EXPECT_NEAR(decodeVisibility(c.vv), c.km, 1e-9) << c.vv;
    EXPECT_EQ(decodePrecipitation("001"), 1);
    // Codes above 990 are tenths of a millimetre: 993 - 990 = 3 tenths.
    EXPECT_NEAR(decodePrecipitation("993"), 0.3, 1e-9);
    EXPECT_EQ(decodePrecipitation("0/1"), 9999);
    EXPECT_EQ(decodePrecipitation("1"), 9999);

    TempDir dir;
    // Headers, times and reports are all too short here. The fragments "5" and "1 2" still count
    // as two reports, and the bulletin that ends after its number adds none.
    std::string path = dir.write("09010512.txt", "001\nSMCI01\nAAXX 05\n5=\n1 2=\n\n002\n");
    micaps_data1 s;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_synop(path.c_str(), dir.path.c_str(), s), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.station_count, 2);
    micaps_data1 none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_synop("/nonexistent/09010512.txt", dir.path.c_str(), none), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fail to open file /nonexistent/09010512.txt.\n");
}

// The shipped station list, written at build time from ecCodes' WMO station table.
TEST(Synop, ShippedStationListPlacesBeijing) {
    const char* dir = getenv("TALVIX_RESOURCES");
    ASSERT_NE(dir, nullptr);
    std::vector<syncStation> s;
    ASSERT_EQ(readSyncStations((std::string(dir) + "/worldstations.txt").c_str(), s), 0);
    ASSERT_GT(s.size(), 3000u);
    std::map<int, syncStation> by_id;
    for (const syncStation& x : s) {
        // emplace does not replace an existing key and returns false, so a station id listed twice
        // fails here.
        EXPECT_TRUE(by_id.emplace(x.id, x).second) << "twice: " << x.id;
        EXPECT_LE(std::fabs(x.lat), 90) << x.id;
        EXPECT_LE(std::fabs(x.lon), 180) << x.id;
    }
    ASSERT_EQ(by_id.count(54511), 1u);
    // The count check before each lookup matters because operator[] would insert an empty station
    // for an unknown id.
    const syncStation& beijing = by_id[54511];
    EXPECT_STREQ(beijing.name, "Beijing");
    EXPECT_NEAR(beijing.lat, 39 + 56 / 60.0, 1e-9);
    EXPECT_NEAR(beijing.lon, 116 + 17 / 60.0, 1e-9);
    EXPECT_EQ(beijing.altitude, 55);
    // South and west: Ezeiza (34-49S 058-32W); seconds round to the minute: Ile Bicquette
    // (48-24-56N 068-53-36W).
    ASSERT_EQ(by_id.count(87576), 1u);
    EXPECT_NEAR(by_id[87576].lat, -(34 + 49 / 60.0), 1e-9);
    EXPECT_NEAR(by_id[87576].lon, -(58 + 32 / 60.0), 1e-9);
    ASSERT_EQ(by_id.count(71385), 1u);
    EXPECT_NEAR(by_id[71385].lat, 48 + 25 / 60.0, 1e-9);
    EXPECT_NEAR(by_id[71385].lon, -(68 + 54 / 60.0), 1e-9);
    // Chinese stations ecCodes lacks come from the positions of real MICAPS observation files:
    // Tianjin 117.05E 39.08N 3 m, Shanghai 121.45E 31.40N 5 m.
    ASSERT_EQ(by_id.count(54527), 1u);
    // 0.05 degrees are 3 minutes; 0.08 degrees are 4.8 minutes, stored as 5 because the list holds
    // whole minutes.
    EXPECT_NEAR(by_id[54527].lon, 117 + 3 / 60.0, 1e-9);
    EXPECT_NEAR(by_id[54527].lat, 39 + 5 / 60.0, 1e-9);
    EXPECT_EQ(by_id[54527].altitude, 3);
    ASSERT_EQ(by_id.count(58362), 1u);
    EXPECT_NEAR(by_id[58362].lon, 121 + 27 / 60.0, 1e-9);
    EXPECT_NEAR(by_id[58362].lat, 31 + 24 / 60.0, 1e-9);
    int chinese = 0;
    // Each comparison adds 0 or 1. WMO station numbers from 50000 to 59999 belong to China.
    for (const auto& [id, station] : by_id) chinese += id >= 50000 && id < 60000;
    EXPECT_GT(chinese, 1500);
}
