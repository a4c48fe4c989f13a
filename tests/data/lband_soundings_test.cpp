/*
 * Checks the readers of two text layouts of L-band soundings, their conversion to type-5 station
 * records, and the helpers around them. Small builders put together blocks of text, temp_file()
 * stores them, a reader fills its own structure and a converter turns that into tag_micaps_data5.
 * One test goes on to write the result as a type-5 file and read it back. Failures are judged by
 * the return value together with the captured stderr, so the wording of some messages is part of
 * what is tested. The last test covers the two functions that recognise a file by its head alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "data/lband_soundings.h"
#include "data/micaps_datatype5.h"

namespace {

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a reader. Using a name again overwrites the earlier content, as the
// loops over cases do.
std::string temp_file(const std::string& name, const std::string& content) {
    std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Builds the 13 lines that open a block; a sample from second() or minute() must follow to
// complete it. The station line gives the latitude before the longitude, the reverse of
// kZuparHeader. The altitude, 31.3, opens the line after it. A different eol switches the whole
// head to CR LF.
std::string key(int station, const char* eol = "\n") {
    std::string e = eol;
    return "LBAND_FILE V1.0" + e + "A B 2023 07 01 07 X" + e + "a b c" + e + "d e" + e + "STN 1 " +
           std::to_string(station) + " 39.80 116.47" + e + "31.3 1 2 3 4 5.5" + e + "1 2 3 4 5 6" +
           e + "1 2 3 4 5 6" + e + "1 2 3 4 5 6" + e + "1 2 3 4 5 6" + e + "1 2 3 4 5 6" + e +
           "1 2 3 4 5 6" + e + "1 2 3 4 5" + e;
}

// t, p, rh, direction, speed, height as written.
std::string second(const char* t, const char* p, const char* rh, const char* dir, const char* speed,
                   const char* z, const char* eol = "\n") {
    // A sample takes four lines of 4, 6, 6 and 12 tokens. The values are passed as text, so a test
    // can write a missing marker such as 999999 or choose the number of decimals. Direction and
    // speed end the third line and the height opens the fourth.
    std::string e = eol;
    return std::string("T1 T2 T3 T4") + e + "S 1 " + t + " " + p + " " + rh + " 0" + e +
           "0 0 0 0 " + dir + " " + speed + e + z + " 1 1 1 1 1 1 1 1 1 1 1" + e;
}

std::string minute(const char* t, const char* p, const char* rh, const char* dir, const char* speed,
                   const char* z) {
    // Unlike in second(), the direction stands at the end of the second line and the speed and
    // height open the third, so a minute sample is one line shorter. A file of these samples is
    // read as mode 2, one of second() as mode 1.
    return std::string("M1 M2 M3 M4\n") + "M 1 " + t + " " + p + " " + rh + " " + dir + "\n" +
           speed + " " + z + " 0 0 1 1 1 1 1 1 1 1\n";
}

const std::string kSecondData =
    "--L\xb2\xa8\xb6\xce\xcc\xbd\xbf\xd5\xb9\xdb\xb2\xe2\xc3\xeb\xca\xfd\xbe\xdd";
const std::string kMinuteData =
    "--L\xb2\xa8\xb6\xce\xcc\xbd\xbf\xd5\xb9\xdb\xb2\xe2\xb7\xd6\xca\xfd\xbe\xdd";

TEST(LBandSoundings, SecondSamplesOfTwoStations) {
    // Three blocks but two stations: the two blocks of 54511 end up as two samples of one record,
    // and 58362 gets a record of its own.
    const std::string text = key(54511) + second("25.3", "1000.2", "80", "180", "5.5", "35.0") +
                             key(54511) + second("999999", "990.7", "70", "185", "6.1", "120.9") +
                             key(58362) + second("20.0", "1005", "999999", "90", "3", "12");
    LBandSoundings s;
    ASSERT_EQ(read_lbandsoundings(temp_file("lb_second.txt", text).c_str(), s), 0);
    EXPECT_EQ(s.mode, 1);
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[0].samples.size(), 2u);
    EXPECT_EQ(s.records[0].key.station_id, 54511);
    EXPECT_FLOAT_EQ(s.records[0].key.altitude, 31.3f);
    EXPECT_STREQ(s.records[0].key.year, "2023");

    tag_micaps_data5 d;
    ASSERT_EQ(convert_lbandsoundings2data5(s, d), 0);
    // The literal is split after each hex escape that a digit follows, because an escape takes in
    // as many hex digits as it finds: "\xea07" would be read as one character. The same splitting
    // is needed wherever these dates are spelled out.
    EXPECT_EQ(std::string(d.description),
              "2023\xc4\xea"
              "07\xd4\xc2"
              "01\xc8\xd5"
              "07\xca\xb1" +
                  kSecondData);
    EXPECT_EQ(d.year, 2023);
    EXPECT_EQ(d.hour, 7);
    ASSERT_EQ(d.station_count, 2);
    const tag_tlogp_station& a = d.stations[0];
    EXPECT_EQ(a.id, 54511);
    EXPECT_FLOAT_EQ(a.lat, 39.8f);
    ASSERT_EQ(a.levels.size(), 2u);
    const tag_tlogp_observe& l = a.levels[0];
    EXPECT_EQ(l.p, 1000);
    EXPECT_EQ(l.z, 4) << "35.0 m is 3.5 dam, rounded";
    EXPECT_EQ(l.t, 25);
    // The dew point is computed from the unrounded 25.3, not from the whole 25 stored in the
    // level, and the cast then drops the fraction. convert_t2td takes the humidity first.
    EXPECT_EQ(l.td, int(convert_t2td(80, 25.3f)));
    EXPECT_EQ(l.td, 21);
    EXPECT_EQ(l.wind_dir, 180);
    // 5.5 becomes 5, so the speed loses its fraction, while the height above is rounded.
    EXPECT_EQ(l.wind_speed, 5);
    // 999999 is missing, and so is a dew point made from it.
    EXPECT_EQ(a.levels[1].t, 9999);
    EXPECT_EQ(a.levels[1].td, 9999);
    // 120.9 m is 12.09 dam, which gives 12.
    EXPECT_EQ(a.levels[1].z, 12);
    // The temperature of this station is a valid 20, but its humidity is 999999; one missing input
    // is enough to make the dew point missing.
    EXPECT_EQ(d.stations[1].levels[0].td, 9999);

    // The type-5 copy carries the same whole-number levels.
    const std::string path = testing::TempDir() + "lb_second.000";
    ASSERT_EQ(write_datatype5(path.c_str(), d), 0);
    tag_micaps_data5 back;
    ASSERT_EQ(read_datatype5(path.c_str(), back), 0);
    ASSERT_EQ(back.stations.size(), 2u);
    // The description holds no blanks, which the type-5 writer would replace, so it must come back
    // byte for byte.
    EXPECT_EQ(std::string(back.description), std::string(d.description));
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(back.stations[i].levels.size(), d.stations[i].levels.size());
        for (size_t k = 0; k < d.stations[i].levels.size(); ++k) {
            EXPECT_EQ(back.stations[i].levels[k].td, d.stations[i].levels[k].td);
            EXPECT_EQ(back.stations[i].levels[k].z, d.stations[i].levels[k].z);
        }
    }
}

TEST(LBandSoundings, MinuteSamples) {
    const std::string text = key(54511) + minute("25.3", "1000.2", "80", "180", "5.5", "35") +
                             key(54511) + minute("24", "990", "75", "190", "7", "110");
    LBandSoundings s;
    ASSERT_EQ(read_lbandsoundings(temp_file("lb_minute.txt", text).c_str(), s), 0);
    EXPECT_EQ(s.mode, 2);
    ASSERT_EQ(s.records.size(), 1u);
    tag_micaps_data5 d;
    convert_lbandsoundings2data5(s, d);
    EXPECT_NE(std::string(d.description).find(kMinuteData), std::string::npos);
    ASSERT_EQ(d.stations[0].levels.size(), 2u);
    EXPECT_EQ(d.stations[0].levels[1].wind_dir, 190);
    EXPECT_EQ(d.stations[0].levels[1].wind_speed, 7);
    // 110 m become 11 dam, as with second samples.
    EXPECT_EQ(d.stations[0].levels[1].z, 11);
}

TEST(LBandSoundings, DirtyAndBrokenSampleFiles) {
    const std::string one = key(54511) + second("25", "1000", "80", "180", "5", "35");
    // samples is the count in the single record and is compared just when the read succeeds.
    // Damage is treated in two ways: a block that the end of the file cuts short is dropped and
    // the earlier ones are kept, while garbage inside a block fails the whole read, even with good
    // blocks on both sides. A file without one complete block fails too.
    struct Case {
        const char* what;
        std::string text;
        int result;
        size_t samples;
    } cases[] = {
        {"no final line end",
         one + key(54511) +
             "T1 T2 T3 T4\nS 1 24 990 70 0\n0 0 0 0 185 6\n100 1 1 1 1 1 1 1 1 1 1 1",
         0, 2},
        {"CR LF lines with blank ones",
         key(54511, "\r\n") + "\r\n" + second("25", "1000", "80", "180", "5", "35", "\r\n"), 0, 1},
        {"blank lines with tabs", one + " \t\n\n" + one, 0, 2},
        {"last block cut short by the end", one + key(54511) + "T1 T2 T3 T4\n", 0, 1},
        {"garbage inside a block",
         one + key(54511) + "T1 T2 T3 T4\nS 1 abc 990 70 0\n0 0 0 0 185 6\n" + one, -1, 0},
        {"empty file", "", -1, 0},
        {"key alone", key(54511), -1, 0},
        {"short key line", "LBAND\n", -1, 0},
    };
    for (const Case& c : cases) {
        LBandSoundings s;
        testing::internal::CaptureStderr();
        int r = read_lbandsoundings(temp_file("lb_case.txt", c.text).c_str(), s);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.what;
        // A success says nothing but what a cut block left out.
        const bool cut = std::string(c.what) == "last block cut short by the end";
        // stderr must be empty exactly when the read succeeds and no block was cut. The cut case
        // is found by comparing its name, so renaming it in the table means changing the string
        // above as well.
        EXPECT_EQ(err.empty(), r == 0 && !cut) << c.what << ": " << err;
        if (cut) {
            EXPECT_NE(err.find(": 1 soundings: the file ends within a block\n"), std::string::npos)
                << err;
        }
        if (r == 0) {
            ASSERT_EQ(s.records.size(), 1u) << c.what;
            EXPECT_EQ(s.records[0].samples.size(), c.samples) << c.what;
        }
    }
    LBandSoundings s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_lbandsoundings("/nonexistent/lband.txt", s), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fail to open file /nonexistent/lband.txt.\n");
}

// Here the station line runs id, longitude, latitude, altitude. The time is one token, 2023070107,
// which the conversion must split into year 2023, month 7, day 1 and hour 7.
const char* kZuparHeader =
    "ZUPAR 1.0\n"
    "54511 116.47 39.80 31.3\n"
    "T 1.5 T11 T13 1 2 3 4 5 6\n"
    "1 2 3 4 5 6 7 8 9 10\n"
    "a 2023070107 c d e f g h 1 2 3 4 5 6 7 i j k l m n o p 1 2 3\n";

TEST(LBandZupar, SectionsAndMissingValues) {
    // A row of the SECOND section has 12 tokens, one of MINUTE has 9: time, temperature, pressure,
    // humidity, direction, speed, height and two more. The second minute row has //// for
    // temperature and humidity, which must be read as 9999 without moving the values that follow.
    const std::string text = std::string(kZuparHeader) +
                             "ZCZC SECOND\n"
                             "000001 1 2 3 4 5 6 7 8 9 10 11\n"
                             "NNNN\n"
                             "ZCZC MINUTE\n"
                             "000100 25.0 1000.0 80 180 5 35 0 0\n"
                             "000200 //// 990.0 //// 185 6.5 120 0 0\n"
                             "NNNN\n";
    LBandSoundingsZUPAR z;
    ASSERT_EQ(read_lbandsoundings_zupar(temp_file("zczc.txt", text).c_str(), z), 0);
    EXPECT_EQ(z.seconds.size(), 1u);
    ASSERT_EQ(z.minutes.size(), 2u);
    EXPECT_EQ(z.minutes[1].temperature, 9999);
    EXPECT_EQ(z.minutes[1].humidity, 9999);
    EXPECT_FLOAT_EQ(z.minutes[1].wind_speed, 6.5f);

    tag_micaps_data5 d;
    // The record already holds one station before the conversion. The converter must append to the
    // list and raise the count to 2, leaving the new station at index 1.
    d.stations.resize(1);
    d.station_count = 1;
    ASSERT_EQ(convert_lbandsoundings_zupar2data5(z, d), 0);
    EXPECT_EQ(d.station_count, 2);
    EXPECT_EQ(d.year, 2023);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.hour, 7);
    EXPECT_EQ(std::string(d.description),
              "2023\xc4\xea"
              "07\xd4\xc2"
              "01\xc8\xd5"
              "07\xca\xb1" +
                  kSecondData);
    const tag_tlogp_station& st = d.stations[1];
    EXPECT_EQ(st.id, 54511);
    EXPECT_FLOAT_EQ(st.lon, 116.47f);
    ASSERT_EQ(st.levels.size(), 2u);
    // convert_rh2td takes the temperature first and the humidity second, the other way round from
    // convert_t2td.
    EXPECT_EQ(st.levels[0].td, int(convert_rh2td(25, 80)));
    EXPECT_EQ(st.levels[0].td, 21);
    EXPECT_EQ(st.levels[1].t, 9999);
    EXPECT_EQ(st.levels[1].td, 9999);
    EXPECT_EQ(st.levels[1].z, 12) << "120 m";
}

TEST(LBandZupar, BrokenFiles) {
    const std::string h = kZuparHeader;
    // minutes is compared just for the files that are accepted. A section has to be closed by NNNN
    // and a minute row needs its nine tokens, so a row of eight fails the file instead of being
    // skipped. Text after the last closed section does no harm.
    struct Case {
        const char* what;
        std::string text;
        int result;
        size_t minutes;
    } cases[] = {
        {"only seconds", h + "ZCZC SECOND\n000001 1 2 3 4 5 6 7 8 9 10 11\nNNNN\n", 0, 0},
        {"trailing text after the sections",
         h + "ZCZC MINUTE\n000100 25 1000 80 180 5 35 0 0\nNNNN\nend\n", 0, 1},
        {"CR LF",
         "ZUPAR 1.0\r\n54511 116.47 39.80 31.3\r\nT 1.5 T11 T13 1 2 3 4 5 6\r\n1 2 3 4 5 6 7 8 9 "
         "10\r\n"
         "a 2023070107 c d e f g h 1 2 3 4 5 6 7 i j k l m n o p 1 2 3\r\nZCZC MINUTE\r\n"
         "000100 25 1000 80 180 5 35 0 0\r\nNNNN\r\n",
         0, 1},
        {"a minute line of 8 tokens", h + "ZCZC MINUTE\n000100 25 1000 80 180 5 35 0\nNNNN\n", -1,
         0},
        {"no NNNN", h + "ZCZC MINUTE\n000100 25 1000 80 180 5 35 0 0\n", -1, 0},
        {"no section", h + "SECOND\n", -1, 0},
        {"short header", "ZUPAR 1.0\n54511 116.47\n", -1, 0},
    };
    for (const Case& c : cases) {
        LBandSoundingsZUPAR z;
        testing::internal::CaptureStderr();
        int r = read_lbandsoundings_zupar(temp_file("zczc_case.txt", c.text).c_str(), z);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(err.empty(), r == 0) << c.what << ": " << err;
        if (r == 0) {
            EXPECT_EQ(z.minutes.size(), c.minutes) << c.what;
        }
    }
    LBandSoundingsZUPAR z;
    // Uses the text of the first case, the one with seconds alone, so that case has to stay at
    // index 0.
    ASSERT_EQ(read_lbandsoundings_zupar(temp_file("zczc_sec.txt", cases[0].text).c_str(), z), 0);
    tag_micaps_data5 d;
    convert_lbandsoundings_zupar2data5(z, d);
    // The station is appended even though no minute row gives it a level.
    ASSERT_EQ(d.stations.size(), 1u);
    EXPECT_TRUE(d.stations[0].levels.empty());  // second samples are not used
}

TEST(LBandConversions, DewPointsAndTokens) {
    // At 100 % humidity the dew point equals the temperature. The expected values here and below
    // also fix the argument order: convert_t2td(50, 20) and convert_rh2td(20, 50) describe the
    // same air and both give about 9.26.
    EXPECT_NEAR(convert_t2td(100, 20), 20, 1e-9);
    EXPECT_NEAR(convert_t2td(50, 20), 9.26, 0.01);
    EXPECT_EQ(convert_t2td(0, 20), 9999);  // log10(0) would be -inf
    EXPECT_EQ(convert_t2td(-5, 20), 9999);
    // The marker for missing input is 999999 here, while convert_rh2td below is tested with 9999.
    // Both functions answer 9999.
    EXPECT_EQ(convert_t2td(999999, 20), 9999);
    EXPECT_EQ(convert_t2td(50, 999999), 9999);
    EXPECT_NEAR(convert_rh2td(-10, 100), -10, 1e-4);
    EXPECT_NEAR(convert_rh2td(20, 50), 9.26, 0.01);
    EXPECT_EQ(convert_rh2td(20, 0), 9999);
    EXPECT_EQ(convert_rh2td(9999, 50), 9999);

    EXPECT_TRUE(is_blankline(""));
    EXPECT_TRUE(is_blankline(" \t\n"));
    EXPECT_TRUE(is_blankline("\r\n"));
    EXPECT_FALSE(is_blankline(" x\n"));

    EXPECT_EQ(str2float("////"), 9999);
    EXPECT_EQ(str2float("/"), 9999);
    EXPECT_FLOAT_EQ(str2float("12.5"), 12.5f);
    EXPECT_FLOAT_EQ(str2float("-3"), -3);
    // A written zero is a real value and must not turn into the missing marker.
    EXPECT_EQ(str2float("0"), 0);
}

TEST(LBandConversions, TypeFiveCopyGoesToAUserFolder) {
    const std::string cache = testing::TempDir() + "lband_cache";
    // Puts the cache below the test's temporary folder. The environment belongs to the whole
    // process, so the variable is unset once the paths have been taken.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const std::string path = lband_type5_path("/read-only/data/54511_20230701.txt");
    // The same name in another folder has a copy of its own; one source always the same one.
    const std::string other = lband_type5_path("/read-only/other/54511_20230701.txt");
    EXPECT_EQ(lband_type5_path("/read-only/data/54511_20230701.txt"), path);
    unsetenv("XDG_CACHE_HOME");
    const std::string folder = cache + "/talvix/soundings/54511_20230701.txt-";
    // Just the part up to the dash is fixed. What follows it has to tell source folders apart, as
    // the check that path and other differ shows, but its form is left open.
    EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
    EXPECT_EQ(other.compare(0, folder.size(), folder), 0) << other;
    EXPECT_NE(path, other);
    tag_micaps_data5 d;
    // The test creates none of the folders in the path, so this write succeeds only if the
    // functions under test have made them.
    EXPECT_EQ(write_datatype5(path.c_str(), d), 0);
    EXPECT_EQ(lband_type5_path(""), "");
}

}  // namespace

// The fall-back chain asks which reader's file a refused file is: each kind knows its own head,
// from the first kilobytes only (a good head followed by a gigabyte of zeros is still known).
TEST(LBandHeads, EachKindKnowsItsOwnHead) {
    const std::string sample = key(54511) + second("25.3", "1000.2", "80", "180", "5.5", "35");
    const std::string zczc = std::string(kZuparHeader) + "ZCZC MINUTE\n";
    // key and zczc are the answers expected from the two recognisers. A key with no sample is
    // recognised although read_lbandsoundings() refuses such a file, whereas the ZUPAR header
    // needs a ZCZC line after it.
    struct Case {
        const char* name;
        std::string text;
        bool key, zczc;
    } cases[] = {
        {"sample", sample, true, false},
        {"sample_key_only", key(54511), true, false},
        {"zczc", zczc, false, true},
        {"zczc_without_section", kZuparHeader, false, false},
        {"diamond", "diamond 5 x\n08 7 21 8 2\n", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        const std::string path = temp_file(std::string("head_") + c.name, c.text);
        EXPECT_EQ(lband_file_begins_with_key(path.c_str()), c.key) << c.name;
        EXPECT_EQ(lband_zupar_file_begins_with_header(path.c_str()), c.zczc) << c.name;
    }
    const std::string big = temp_file("head_sample_zeros", sample);
    // Extends the file to 1 GiB; truncate fills the new part with zeros. The file is deleted right
    // after the check because of its size.
    ASSERT_EQ(truncate(big.c_str(), 1LL << 30), 0);
    EXPECT_TRUE(lband_file_begins_with_key(big.c_str()));
    unlink(big.c_str());
    EXPECT_FALSE(lband_file_begins_with_key("/nonexistent/lband"));
}
