/*
 * Checks reading and writing of gridded weather files of types 4, 11 (with its variant 111) and
 * 13, on stored samples and on small files built in memory and put in the temporary directory. A
 * reader gets a path and returns 0 with the record filled, or -1 with the record left as it was.
 * The failing reads put marks in the record first and capture stderr, where the reason is looked
 * for. The write tests read their own output back, so both directions have to agree on the format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/micapsGridFiles.h"

namespace {

// Wrapping the macro in std::string makes the first + a string operation; two plain literals
// cannot be added. The macro has to expand to the folder that holds micaps/.
std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/" + name;
}

// Binary mode keeps CR, LF and pixel bytes on disk exactly as given. Some names, such as "type"
// and "short_header", occur in more than one test and share a path; a later test replaces the
// earlier content because it writes its file before reading it. The files are not deleted here.
std::string temp_file(const std::string& name, const std::string& bytes) {
    std::string path = ::testing::TempDir() + "grid_files_" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

std::string values(int count, double first, double step) {
    std::string s;
    char buf[32];
    for (int i = 0; i < count; ++i) {
        // %g keeps six significant digits, so whole numbers stay exact up to 999999, far above the
        // largest count used here, 2882. Every seventh value ends in CR LF instead of a blank, so
        // the lines of the data need not match the rows of the grid.
        snprintf(buf, sizeof buf, "%g%s", first + i * step, (i + 1) % 7 ? " " : "\r\n");
        s += buf;
    }
    return s;
}

// A type-4 file: header with the given geometry and nx * ny values 0, 1, 2...
std::string type4(const std::string& geometry, int count, const std::string& year = "15") {
    // geometry holds eight numbers: the two steps, first and last longitude, first and last
    // latitude, nx and ny. Of the five numbers after it, the fourth is the place of the smoothing
    // value or projection and the last is the bold value. count is separate from nx and ny, so a
    // case can promise more values than it holds.
    return "diamond 4 test\r\n" + year + " 2 12 8 0 500\r\n" + geometry + " 4 480 588 0 5880\r\n" +
           values(count, 0, 1);
}

}  // namespace

TEST(ReadDatatype4, ReadsEveryRealSample) {
    struct Case {
        const char* file;
        int year, nx, ny;
        double lon_end, lat_step, bold, first, last;
    } cases[] = {
        // 144 x 2.5 from 0: one column added, a copy of the first
        {"type4/15021208.000", 2015, 145, 37, 360, -2.5, 0, -19.61, -1},
        // already spans -180..180: no column added
        {"type4/17033108.240", 2017, 145, 37, 180, 2.5, 0, 585.7, -1},
        // four-digit year, smoothing written "1.0", bold value 50
        {"type4/23041808.024", 2023, 104, 118, 118.6, 0.05, 50, 23.9, -1},
    };
    for (const Case& c : cases) {
        // A fresh record for each file, so that nothing read from one sample can satisfy the
        // checks of the next.
        micaps_data4 g;
        ASSERT_EQ(read_datatype4(fixture(c.file).c_str(), g), 0) << c.file;
        EXPECT_EQ(g.year, c.year) << c.file;
        EXPECT_EQ(g.nx, c.nx) << c.file;
        EXPECT_EQ(g.ny, c.ny) << c.file;
        // The end is worked out from start, step and column count, hence the tolerance for decimal
        // steps that binary cannot hold exactly. For the first sample it is 0 + 144 * 2.5 = 360.
        EXPECT_NEAR(g.lon_end, c.lon_end, 1e-9) << c.file;
        EXPECT_EQ(g.lat_step, c.lat_step) << c.file;
        EXPECT_EQ(g.bold_value, c.bold) << c.file;
        EXPECT_EQ(g.gridPtr()[0], c.first) << c.file;
        EXPECT_EQ(g.projection, 0);
    }
    micaps_data4 g;
    ASSERT_EQ(read_datatype4(fixture("type4/15021208.000").c_str(), g), 0);
    // 145 is nx after the column was added, so index 144 of a row is the copy of its index 0.
    // Exact equality holds because the value is copied, not computed.
    for (int r = 0; r < g.ny; ++r) EXPECT_EQ(g.gridPtr()[r * 145 + 144], g.gridPtr()[r * 145]);
    EXPECT_NE(std::string(g.description).find("EC_850hPa"), std::string::npos);  // GBK kept
}

TEST(ReadDatatype4, HeaderRules) {
    struct Case {
        const char* name;
        std::string geometry;
        // Values in the file, counted before a column is added: 360 * 2 = 720, although nx becomes
        // 361.
        int count;
        // Years of one or two digits count from 2000, so 15 is read as 2015 and 9 as 2009, while
        // 100 stays 100.
        std::string year;
        int nx, year_read;
        double lon_end;
    } cases[] = {
        {"wrap", "1 1 0 359 0 1 360 2", 720, "15", 361, 2015, 360},
        {"nowrap", "1 1 0 358 0 1 359 2", 718, "15", 359, 2015, 358},
        {"wrap_fine", "0.25 1 0 359.75 0 1 1440 2", 2880, "15", 1441, 2015, 360},
        {"closed", "0.25 1 0 360 0 1 1441 2", 2882, "15", 1441, 2015, 360},
        {"year9", "1 1 0 1 0 1 2 2", 4, "9", 2, 2009, 1},
        {"year100", "1 1 0 1 0 1 2 2", 4, "100", 2, 100, 1},
        {"end_recomputed", "0.5 1 10 99 0 1 3 2", 6, "2015", 3, 2015, 11},
    };
    for (const Case& c : cases) {
        micaps_data4 g;
        std::string path = temp_file(c.name, type4(c.geometry, c.count, c.year));
        ASSERT_EQ(read_datatype4(path.c_str(), g), 0) << c.name;
        EXPECT_EQ(g.nx, c.nx) << c.name;
        EXPECT_EQ(g.year, c.year_read) << c.name;
        EXPECT_DOUBLE_EQ(g.lon_end, c.lon_end) << c.name;
    }
}

// Going down the table, the files break further and further in: at opening, in the first words, in
// the header numbers, at the grid size and last among the values.
TEST(ReadDatatype4, MalformedFilesFailCleanlyAndLeaveTheRecord) {
    struct Case {
        const char* name;
        std::string bytes;
        // A part of the expected message. 100000 * 100000 is beyond a 32-bit int and is refused as
        // a size, while 1000 * 1000 is a valid size that a file of four values is too short for.
        // In short_data, ten four-digit values take more bytes than sixteen single digits would,
        // so the lack shows only when the values are counted.
        const char* message;
    } cases[] = {
        {"missing", "", "Fail to open file"},
        {"word", "diamant 4 x\n" + values(30, 0, 1), "Invalid file header."},
        {"type", "diamond 3 x\n" + values(30, 0, 1), "Invalid file header."},
        {"three_tokens", "diamond 4", "no description"},
        {"short_header", "diamond 4 x 15 2 12 8 0 500 1 1 0 1", "short header"},
        {"text_in_header", "diamond 4 x 15 2 12 8 0 500 1 1 0 1 0 1 two 2 4 0 8 0 0\n1 2 3 4",
         "not an integer: \"two\""},
        {"zero_nx", type4("1 1 0 1 0 1 0 2", 4), "invalid grid size 0 x 2"},
        {"negative_ny", type4("1 1 0 1 0 1 2 -2", 4), "invalid grid size"},
        {"huge", type4("1 1 0 1 0 1 100000 100000", 4), "invalid grid size"},
        {"too_big_for_file", type4("1 1 0 1 0 1 1000 1000", 4), "too short"},
        {"short_data",
         "diamond 4 t\n15 2 12 8 0 500 1 1 0 1 0 1 4 4 4 480 588 0 5880\n" + values(10, 1000, 1),
         "10 of 16 grid values read"},
        {"bad_value", type4("1 1 0 1 0 1 2 2", 3) + " 7x", "not a number: \"7x\""},
    };
    for (const Case& c : cases) {
        micaps_data4 g;
        // A successful read would overwrite these marks. Finding them after the failure shows that
        // nothing was stored before the whole file had been accepted.
        strcpy(g.description, "untouched");
        g.nx = 77;
        // An empty text is not written out: it selects a path that cannot be opened, so this case
        // is about opening and not about an empty file.
        std::string path = c.bytes.empty() ? "/nonexistent/file.000" : temp_file(c.name, c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(read_datatype4(path.c_str(), g), -1) << c.name;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_STREQ(g.description, "untouched") << c.name;
        EXPECT_EQ(g.nx, 77) << c.name;
        EXPECT_EQ(g.gridPtr(), nullptr) << c.name;
    }
}

TEST(WriteDatatype4, RoundTripKeepsHeaderAndEveryDigit) {
    micaps_data4 g;
    ASSERT_EQ(read_datatype4(fixture("type4/15021208.000").c_str(), g), 0);
    // Blanks in the description are written as underscores, so it comes back as one word.
    strcpy(g.description, "three word name");
    // 0.0625 is exact in binary but needs four decimals in the file, so rounded coordinates would
    // fail the exact comparison below. The end follows the reader's own rule: 0.0625 + 144 * 2.5 =
    // 360.0625.
    g.lon_start = 0.0625;
    g.lon_end = g.lon_start + (g.nx - 1) * g.lon_step;
    g.bold_value = 5880;
    // Values from 1e-5 to 5e-5 would be lost with a few fixed decimals; the file needs enough
    // digits to give back the same double.
    for (int i = 0; i < 5; ++i) g.gridPtr()[i] = 1e-5 * (i + 1);  // vorticity-sized values
    std::string path = ::testing::TempDir() + "grid_files_roundtrip4.000";
    ASSERT_EQ(write_datatype4(path.c_str(), g), 0);
    // The grid written out already has 145 columns, and 145 * 2.5 = 362.5 is no full circle, so
    // the second read leaves the width alone.
    micaps_data4 back;
    ASSERT_EQ(read_datatype4(path.c_str(), back), 0);
    EXPECT_STREQ(back.description, "three_word_name");
    EXPECT_EQ(back.nx, g.nx);  // the repeated column is not added twice
    EXPECT_EQ(back.ny, g.ny);
    EXPECT_EQ(back.year, g.year);
    EXPECT_EQ(back.level, g.level);
    EXPECT_EQ(back.lon_start, 0.0625);
    EXPECT_EQ(back.lon_end, g.lon_end);
    EXPECT_EQ(back.lat_step, g.lat_step);
    EXPECT_EQ(back.contour_interval, g.contour_interval);
    EXPECT_EQ(back.bold_value, 5880);
    // ASSERT stops at the first difference, where EXPECT could print a failure for each of the 145
    // * 37 = 5365 values.
    for (int i = 0; i < g.nx * g.ny; ++i) ASSERT_EQ(back.gridPtr()[i], g.gridPtr()[i]) << i;
    EXPECT_EQ(back.projection, 0);
}

TEST(WriteDatatype4, PreprojectedGridKeepsItsProjection) {
    micaps_data4 g;
    ASSERT_EQ(read_datatype4(temp_file("pre4.000", type4("1 1 0 2 10 12 3 3", 9)).c_str(), g), 0);
    EXPECT_EQ(g.projection, 0);
    // The projection shares its place in the header with the smoothing value, so the reader has to
    // tell them apart by the number itself: 20 comes back as a projection, while the 0 above and
    // the 2 below both give projection 0.
    g.projection = 20;
    const std::string path = ::testing::TempDir() + "grid_files_pre4_back.000";
    ASSERT_EQ(write_datatype4(path.c_str(), g), 0);
    micaps_data4 back;
    ASSERT_EQ(read_datatype4(path.c_str(), back), 0);
    EXPECT_EQ(back.projection, 20);
    // A smoothing coefficient in that place is no projection.
    micaps_data4 smoothed;
    // The same 3 x 3 grid with a 2 in the shared place. type4() puts a fixed 0 there, so the
    // header is spelled out.
    const std::string two =
        "diamond 4 t\n15 2 12 8 0 500\n1 1 0 2 10 12 3 3 4 480 588 2 5880\n" + values(9, 0, 1);
    ASSERT_EQ(read_datatype4(temp_file("smooth4.000", two).c_str(), smoothed), 0);
    EXPECT_EQ(smoothed.projection, 0);
}

TEST(WriteDatatype4, FailsOnUnwritablePathsAndEmptyGrids) {
    micaps_data4 g;
    ::testing::internal::CaptureStderr();
    // The new record has no grid yet, so the write is refused although the temporary directory can
    // be written to.
    EXPECT_EQ(write_datatype4((::testing::TempDir() + "empty.000").c_str(), g), -1);
    // One value is enough to pass the check for an empty grid, so the second write gets as far as
    // opening the file and fails there.
    g.nx = g.ny = 1;
    g.set_gridPtr(static_cast<double*>(calloc(1, sizeof(double))));
    EXPECT_EQ(write_datatype4("/nonexistent/dir/x.000", g), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("holds no values"), std::string::npos);
    EXPECT_NE(err.find("Fail to open file /nonexistent/dir/x.000."), std::string::npos);
}

TEST(ReadDatatype11, ReadsTheRealSamplesSouthToNorth) {
    micaps_data11 a;
    ASSERT_EQ(read_datatype11(fixture("type11/17041020.000").c_str(), a), 0);
    EXPECT_EQ(a.year, 2017);
    EXPECT_EQ(a.nx, 145);
    EXPECT_EQ(a.ny, 37);
    EXPECT_EQ(a.gridPtrU()[0], -13.9);
    EXPECT_EQ(a.lat_start, 0);

    // CR CR LF, tabs, latitude step -0.25 from 45 to 15: rows reversed
    micaps_data11 b;
    ASSERT_EQ(read_datatype11(fixture("type11/17041720.048").c_str(), b), 0);
    EXPECT_EQ(b.nx, 141);
    EXPECT_EQ(b.ny, 121);
    EXPECT_EQ(b.lat_step, 0.25);
    EXPECT_EQ(b.lat_start, 15);
    EXPECT_EQ(b.lat_end, 45);
    // (45 - 15) / 0.25 + 1 = 121 rows, so the file's first row, at latitude 45, moves to row 120
    // and starts at index 120 * 141 = 16920.
    EXPECT_EQ(b.gridPtrU()[size_t(120) * 141], -0.6);  // first file value, now the last row
}

TEST(ReadDatatype11, NegativeStepAnd111Forms) {
    // 2 x 2, latitude step -2.5 from 60 to 57.5
    std::string body = "2017 4 10 20 0 850 2.5 -2.5 100 102.5 60 57.5 2 2\n";
    // Type 111 differs in two places: a line of three more numbers before the date, and a word
    // between the two components. Both texts hold the same field, so one set of checks serves
    // both.
    std::string path11 = temp_file("w11", "diamond 11 w\n" + body + "1 2 3 4\n5 6 7 8");
    std::string path111 =
        temp_file("w111", "diamond 111 w\n1 2 3\n" + body + "1 2 3 4\nSEPARATOR\n5 6 7 8");
    for (const std::string& path : {path11, path111}) {
        micaps_data11 w;
        ASSERT_EQ(read_datatype11(path.c_str(), w), 0) << path;
        EXPECT_EQ(w.lat_step, 2.5);
        EXPECT_EQ(w.lat_start, 57.5);
        EXPECT_EQ(w.lat_end, 60);
        // The file has 1 2 at latitude 60 and 3 4 at 57.5. Turned south to north, the 57.5 row
        // comes first and gives 3 4 1 2; the second component is turned the same way, from 5 6 7 8
        // to 7 8 5 6. The order within a row stays.
        const double u[4] = {3, 4, 1, 2}, v[4] = {7, 8, 5, 6};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.gridPtrU()[i], u[i]);
            EXPECT_EQ(w.gridPtrV()[i], v[i]);
        }
    }
}

TEST(ReadDatatype11, MalformedFilesFailAndLeaveTheRecord) {
    // A 2 x 2 grid needs eight numbers, four for each component. short_v has seven, but with two
    // digits each they take more bytes than eight single digits, so the file's length alone does
    // not give the lack away.
    std::string body = "17 4 10 20 0 850 2.5 2.5 100 102.5 0 2.5 2 2\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"type", "diamond 4 w\n" + body + "1 2 3 4 5 6 7 8", "Invalid file header."},
        {"short111", "diamond 111 w\n1 2", "short header"},
        {"short_header", "diamond 11 w\n17 4 10", "short header"},
        {"size", "diamond 11 w\n17 4 10 20 0 850 2.5 2.5 100 102.5 0 2.5 -2 2\n1 2",
         "invalid grid size"},
        {"short_v", "diamond 11 w\n" + body + "10 20 30 40 50 60 70", "short grid data"},
        {"text_value", "diamond 11 w\n" + body + "1 2 3 4 5 six 7 8", "not a number: \"six\""},
    };
    for (const Case& c : cases) {
        micaps_data11 w;
        w.nx = 5;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(read_datatype11(temp_file(c.name, c.bytes).c_str(), w), -1) << c.name;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(w.nx, 5);
        EXPECT_EQ(w.gridPtrU(), nullptr);
    }
}

TEST(WriteDatatype11, RoundTrip) {
    micaps_data11 w;
    // This sample was turned when it was read, so the writer gets a positive step and the southern
    // row first; reading it back must not turn it again.
    ASSERT_EQ(read_datatype11(fixture("type11/17041720.048").c_str(), w), 0);
    // Needs four decimals, so rounding in the second component would show.
    w.gridPtrV()[7] = 0.0625;
    std::string path = ::testing::TempDir() + "grid_files_roundtrip11.000";
    ASSERT_EQ(write_datatype11(path.c_str(), w), 0);
    micaps_data11 back;
    ASSERT_EQ(read_datatype11(path.c_str(), back), 0);
    EXPECT_STREQ(back.description, w.description);
    EXPECT_EQ(back.year, w.year);
    EXPECT_EQ(back.lat_start, w.lat_start);
    EXPECT_EQ(back.lat_step, w.lat_step);
    EXPECT_EQ(back.nx, w.nx);
    for (int i = 0; i < w.nx * w.ny; ++i) {
        ASSERT_EQ(back.gridPtrU()[i], w.gridPtrU()[i]) << i;
        ASSERT_EQ(back.gridPtrV()[i], w.gridPtrV()[i]) << i;
    }
}

TEST(ReadDatatype13, ReadsHeaderCornerAndPixels) {
    // Six bytes for 3 x 2 pixels. A zero byte could not be added to this literal, because the
    // string would end there.
    std::string pixels = "\x01\x02\n\x04\r\x06";  // 3 x 2, line-end bytes among the pixels
    // The pixels start right after the LF, so the trailing blanks and the CR still belong to the
    // header line. The 1 before abc is the kind, which here has the opposite corner taken from the
    // two numbers after the text.
    std::string line = "diamond 13 cloud 15 3 12 8 3 2 70.5 10.5 1 0.5 1 abc  140.0 60.0      \r\n";
    micaps_data13 m;
    ASSERT_EQ(read_datatype13(temp_file("img13", line + pixels).c_str(), m), 0);
    EXPECT_EQ(m.year, 2015);
    EXPECT_EQ(m.columns, 3);
    EXPECT_EQ(m.rows, 2);
    EXPECT_FLOAT_EQ(m.lon_first, 70.5f);
    EXPECT_STREQ(m.header_text, "abc");
    EXPECT_FLOAT_EQ(m.lon_last, 140.0f);
    EXPECT_FLOAT_EQ(m.lat_last, 60.0f);
    ASSERT_NE(m.dataPtr(), nullptr);
    EXPECT_EQ(memcmp(m.dataPtr(), pixels.data(), 6), 0);

    // kind 2: the opposite corner is fixed whatever follows the text
    std::string kind2 = "diamond 13 c 15 3 12 8 3 2 70 10 1 0.5 2 abc  xxxxxxxxxxxxxxxx\n";
    micaps_data13 k;
    ASSERT_EQ(read_datatype13(temp_file("img13k2", kind2 + pixels).c_str(), k), 0);
    EXPECT_FLOAT_EQ(k.lon_last, 105.0f);
    EXPECT_FLOAT_EQ(k.lat_last, 36.0f);
}

TEST(ReadDatatype13, MalformedFilesFail) {
    // A complete header line with its LF, so adding 12345 leaves the pixels one byte short of 3 *
    // 2 = 6.
    std::string good = "diamond 13 c 15 3 12 8 3 2 70 10 1 0.5 1 abc  140 60\n";
    struct Case {
        const char* name;
        std::string bytes;
        // The message about opening also covers a file that exists but is empty or has no complete
        // first line. Here the empty case really is written to disk, unlike in the type 4 table.
        const char* message;
    } cases[] = {
        {"empty", "", "Fail to open file"},
        {"no_line_end", "diamond 13 c 15 3 12", "Fail to open file"},
        {"type", "diamond 4 c 15 3 12 8 3 2 70 10 1 0.5 1 abc  140 60\n123456",
         "Invalid file header."},
        {"no_corner", "diamond 13 c 15 3 12 8 3 2 70 10 1 0.5 1 abc\n123456",
         "Invalid file header."},
        {"bad_size", "diamond 13 c 15 3 12 8 -3 2 70 10 1 0.5 1 abc  140 60\n123456",
         "Invalid file header."},
        {"short_pixels", good + "12345", "Fail to read file"},
    };
    for (const Case& c : cases) {
        micaps_data13 m;
        m.columns = 9;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(read_datatype13(temp_file(c.name, c.bytes).c_str(), m), -1) << c.name;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(m.columns, 9) << c.name;
    }
}
