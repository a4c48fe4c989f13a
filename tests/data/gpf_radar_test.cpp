/*
 * Checks the GPF and radar mosaic readers against small binary files built for each case. A test
 * describes a file with gpf_file() or radar_file(), in some cases overwrites header fields by byte
 * offset, and passes the writer to read(), which saves it, parses it and deletes it. The checks
 * then compare the return code, the loaded values and, for many damaged files, the text on stderr.
 * That text is captured around the read, either to be compared or to keep expected complaints out
 * of the test output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/satellite_files.h"
#include "data/gpf_data.h"
#include "data/radar_mosaic.h"

namespace {

// truncate counts the bytes kept from the start of the file; the default, the largest size_t,
// stands for the whole file. The file is removed whether or not the reader succeeds, so later
// checks depend only on what was loaded into memory.
int read(const BinaryWriter& w, GPF_DATA& gpf, size_t truncate = size_t(-1)) {
    std::string path = w.save(truncate);
    int r = read_gpf(path.c_str(), gpf);
    remove(path.c_str());
    return r;
}

int read(const BinaryWriter& w, RADAR_MOSAIC& m, size_t truncate = size_t(-1)) {
    std::string path = w.save(truncate);
    int r = read_radarmosaic(path.c_str(), m);
    remove(path.c_str());
    return r;
}

}  // namespace

// The list {7, 1} yields one channel of one-byte counts and one of two-byte counts, 3 pixels wide
// and 2 high. get_channel_data() takes the position in that list, not the 7 or the 1, so 0 and 1
// are valid here and both neighbours, -1 and 2, give null.
TEST(Gpf, CalibratesOneAndTwoByteChannels) {
    GPF_DATA gpf;
    ASSERT_EQ(read(gpf_file({7, 1}, 3, 2), gpf), 0);
    ASSERT_EQ(gpf.channels.size(), 2u);
    EXPECT_EQ(gpf.year(), 2014);
    EXPECT_EQ(gpf.projection(), 3);
    EXPECT_FLOAT_EQ(gpf.north(), 55.0f);
    EXPECT_FLOAT_EQ(gpf.west(), 70.0f);
    EXPECT_FLOAT_EQ(gpf.get_channel_data(0)[0], 0.5f);  // 1-byte: 50000 x 0.00001
    EXPECT_FLOAT_EQ(gpf.get_channel_data(0)[2], 0.02f);
    EXPECT_FLOAT_EQ(gpf.get_channel_data(1)[0], 250.0f);   // 2-byte: 250000 x 0.001
    EXPECT_FLOAT_EQ(gpf.get_channel_data(1)[1], 9999.0f);  // count beyond the table
    EXPECT_EQ(gpf.get_channel_data(-1), nullptr);
    EXPECT_EQ(gpf.get_channel_data(2), nullptr);
    GPF_DATA copy = gpf;
    // This compares pointers, not pixels: a copy shares the calibrated values of its source.
    EXPECT_EQ(copy.get_channel_data(1), gpf.get_channel_data(1));
}

TEST(Gpf, EdgeFiles) {
    GPF_DATA none;
    EXPECT_EQ(read(gpf_file({}, 3, 2), none), 0);
    EXPECT_TRUE(none.channels.empty());
    GPF_DATA zero;
    // A width of zero is accepted: both channels are listed although they have no pixels.
    EXPECT_EQ(read(gpf_file({7, 7}, 0, 5), zero), 0);
    EXPECT_EQ(zero.channels.size(), 2u);

    struct Case {
        const char* name;
        BinaryWriter file;
        // Bytes kept, chosen to end in different parts of the file: inside the 2048-byte header,
        // 100 bytes into the tables, and 10 bytes into the 32 that a 4 x 4 channel of two-byte
        // counts needs.
        size_t truncate;
    } bad[] = {
        {"nine channels", gpf_file({7, 7, 7, 7, 7, 7, 7, 7, 7}, 2, 2), size_t(-1)},
        {"short header", gpf_file({7}, 2, 2), 1000},
        {"short tables", gpf_file({7}, 2, 2), 2048 + 100},
        {"short channel", gpf_file({1}, 4, 4), 2048 + 32768 + 10},
        {"negative width", gpf_file({}, -3, 2), size_t(-1)},
    };
    for (auto& c : bad) {
        GPF_DATA gpf;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(c.file, gpf, c.truncate), -1) << c.name;
        testing::internal::GetCapturedStderr();
    }
}

// A cell is (raw - 1) / divisor with the fraction dropped. With divisor 2, raw 35 gives 17, and
// raw 36 gives 17.5, which is also stored as 17.
TEST(RadarMosaic, FullRasterScalesRawValues) {
    RADAR_MOSAIC m;
    ASSERT_EQ(read(radar_file(false, 2, 3, 2, {1, 35, 36, 3, 5, 7}), m), 0);
    EXPECT_EQ(m.rows(), 2);
    EXPECT_FLOAT_EQ(m.west(), 100.f);
    const short expect[6] = {0, 17, 17, 1, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.cells()[i], expect[i]) << i;
    RADAR_MOSAIC copy(m);
    EXPECT_EQ(copy.cells(), m.cells());
}

// A run is its row, first column and cell count, followed by that many raw values; a row of -1
// ends the list. Here 5, 10, 3 puts raw 11, 21 and 31 in columns 10 to 12 of row 5, stored as 10,
// 20 and 30 with divisor 1. Cells that no run covers keep the no-data value -32.
TEST(RadarMosaic, RunsFillOnlyTheirCells) {
    RADAR_MOSAIC m;
    ASSERT_EQ(read(radar_file(true, 8, 16, 1, {5, 10, 3, 11, 21, 31, 7, 15, 2,  41, 51,
                                               9, 0,  1, 71, 6,  0,  1, 61, -1, 0,  0}),
                   m),
              0);
    const short* c = m.cells();
    EXPECT_EQ(c[5 * 16 + 10], 10);
    EXPECT_EQ(c[5 * 16 + 12], 30);
    EXPECT_EQ(c[5 * 16 + 13], -32);
    EXPECT_EQ(c[7 * 16 + 15], 40);  // the run's second cell is outside the raster
    EXPECT_EQ(c[6 * 16], 60);       // after a run of a row below the raster
    EXPECT_EQ(c[0], -32);
    RADAR_MOSAIC empty;
    ASSERT_EQ(read(radar_file(true, 2, 2, 1, {-1, 0, 0}), empty), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(empty.cells()[i], -32);
}

TEST(RadarMosaic, LengthsAndDivisorOfBadFiles) {
    RADAR_MOSAIC longer;
    testing::internal::CaptureStderr();
    // The last argument is the data length stated in the header: 6 bytes for three values, where 1
    // x 2 two-byte cells need 4. The mismatch is reported, yet the file still reads.
    ASSERT_EQ(read(radar_file(false, 1, 2, 1, {3, 5, 7}, 6), longer), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // rfind() with position 0 matches only at the start of the text, so this requires the message
    // to begin this way.
    EXPECT_EQ(said.rfind("Data length is inconsistent.\nread_radarmosaic(): ", 0), 0u) << said;
    EXPECT_NE(said.find(": its data length is 6 bytes, not the 4 of its 1 x 2 cells\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(longer.cells()[1], 4);
    // A short file leaves the rest at the no-data value; divisor 0 acts as 1.
    RADAR_MOSAIC shorter;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read(radar_file(false, 2, 2, 0, {3, 5}), shorter), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(shorter.cells()[1], 4);
    EXPECT_EQ(shorter.cells()[3], -32);

    BinaryWriter wrong = radar_file(false, 1, 1, 1, {1});
    // Overwrites the label that the reader checks, so an otherwise valid file is refused.
    wrong.put_i16(176, 1234);
    RADAR_MOSAIC m;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(wrong, m), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DataLabel is inconsistent in read_radarmosaic().\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(radar_file(false, -5, 3, 1, {}), m), -1);
    EXPECT_EQ(read(radar_file(false, 1, 1, 1, {}), m, 100), -1);
    testing::internal::GetCapturedStderr();
}

// One raw value for two cells leaves the second to the no-data value, which must fit a short. Too
// large or too small values are held to the nearest limit, NaN becomes -32768, and fractions are
// cut toward zero, so -7.9 gives -7.
TEST(RadarMosaic, NoDataOutsideTheCellRangeIsHeldToIt) {
    struct Case {
        float no_data;
        short cell;
    } cases[] = {{std::nanf(""), -32768}, {1e30f, 32767}, {-1e30f, -32768}, {-7.9f, -7}};
    for (const Case& c : cases) {
        BinaryWriter w = radar_file(false, 1, 2, 1, {3});
        w.put_f32(220, c.no_data);
        RADAR_MOSAIC m;
        testing::internal::CaptureStderr();
        ASSERT_EQ(read(w, m), 0) << c.no_data;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.cells()[1], c.cell) << c.no_data;
    }
}

// Edges no map can place (a damaged header gave an east edge of 8.5e6 degrees, and the picture
// built from it grew without bound) refuse the file with one line.
TEST(RadarMosaic, EdgesOffTheEarthAreRefused) {
    struct Case {
        // Byte offset of an edge in the header: 180 south, 184 west, 188 north, 192 east.
        int offset;
        float value;
    } cases[] = {
        {192, 8.5e6f}, {184, -361.f}, {180, -90.5f}, {188, std::nanf("")}, {192, HUGE_VALF}};
    for (const Case& c : cases) {
        BinaryWriter w = radar_file(false, 1, 2, 1, {3, 5});
        w.put_f32(c.offset, c.value);
        RADAR_MOSAIC m;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(w, m), -1) << c.offset << " " << c.value;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("read_radarmosaic(): the mosaic's edges ", 0), 0u) << said;
        EXPECT_NE(said.find("lie off the earth.\n"), std::string::npos) << said;
    }
    // The limits themselves are allowed: longitudes of -360 and 360 and latitudes of -90 and 90
    // still read.
    RADAR_MOSAIC edge;
    BinaryWriter w = radar_file(false, 1, 2, 1, {3, 5});
    w.put_f32(184, -360.f).put_f32(192, 360.f).put_f32(180, -90.f).put_f32(188, 90.f);
    EXPECT_EQ(read(w, edge), 0);
}

// Runs address rows up to 32767 and columns up to 65533: a run raster beyond that cannot be
// described by its file and is refused; a raster without runs may be that long.
TEST(RadarMosaic, RunRastersBeyondWhatRunsReachAreRefused) {
    // Indexes start at 0, so the largest run rasters have 32768 rows or 65534 columns, and one
    // more of either is refused.
    struct Case {
        bool runs;
        int rows, columns;
        bool read;
    } cases[] = {{true, 32768, 3, true},  {true, 2, 65534, true},     {true, 32769, 3, false},
                 {true, 2, 65535, false}, {true, 1, 16646147, false}, {false, 1, 70000, true}};
    for (const Case& c : cases) {
        RADAR_MOSAIC m;
        testing::internal::CaptureStderr();
        // In a run file the four numbers are one run: last row, column 1, one cell, raw 8, stored
        // as 7. Without runs they are simply the first four raw values. Either way the last cell
        // is not written and must show the no-data value.
        const int got = read(radar_file(c.runs, c.rows, c.columns, 1, {c.rows - 1, 1, 1, 8}), m);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.read ? 0 : -1) << c.rows << " x " << c.columns;
        if (!c.read) {
            EXPECT_NE(
                said.find("read_radarmosaic(): a raster of " + std::to_string(c.rows) + " x " +
                          std::to_string(c.columns) + " cells is beyond what runs reach"),
                std::string::npos)
                << said;
            continue;
        }
        // The no-data value reaches the last cell; the one run its cell.
        const long long last = (long long)c.rows * c.columns - 1;
        EXPECT_EQ(m.cells()[last], -32) << c.rows << " x " << c.columns;
        if (c.runs) {
            EXPECT_EQ(m.cells()[(long long)(c.rows - 1) * c.columns + 1], 7);
        }
    }
}

// A run file read to its end mark, to its last whole run, or cut within a run's header or cells:
// only a cut is said, and a cut before the first run's cells leaves nothing to show.
TEST(RadarMosaic, RunFilesCutShortSayWhere) {
    // Two runs of 10 bytes and a 6-byte end mark follow a 256-byte header, so run 1 starts at byte
    // 256, run 2 at 266, the mark at 276, and the file ends at 282. Cutting 7 bytes leaves 275,
    // one byte short of the end of run 2.
    const std::vector<int> runs = {1, 0, 2, 11, 21, 0, 1, 2, 31, 41, -1, 0, 0};
    struct Case {
        size_t cut;  // bytes cut from the end
        int result;
        // Text expected somewhere in the message; an empty string means nothing at all may be
        // printed.
        const char* said;
    } cases[] = {
        {0, 0, ""},
        {6, 0, ""},
        {7, 0, "1 runs read: the file ends within run 2 at byte 275"},
        {2, 0, "2 runs read: the file ends within the header of run 3 at byte 280"},
        {11, 0, "1 runs read: the file ends within the header of run 2 at byte 271"},
        {21, -1, "no runs: the file ends within the header of run 1 at byte 261"},
    };
    for (const Case& c : cases) {
        const BinaryWriter w = radar_file(true, 2, 4, 1, runs);
        RADAR_MOSAIC m;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(w, m, w.size() - c.cut), c.result) << c.cut;
        const std::string said = testing::internal::GetCapturedStderr();
        if (*c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.cut << ": " << said;
        } else {
            EXPECT_EQ(said, "") << c.cut;
        }
        if (c.result == 0) {
            // Raw 11 of run 1 survives each cut that still reads, because whole runs before the
            // cut are kept.
            EXPECT_EQ(m.cells()[4], 10) << c.cut;  // row 1, column 0
        }
    }
}
