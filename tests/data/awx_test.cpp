/*
 * Builds small AWX files in memory, field by field, and checks what read_awx makes of them in both
 * byte orders. Each builder writes the first header, the product's own header and tables, the
 * extension block and then the data, in file order, so the lengths declared in the first header
 * must agree with what is written after it. read() saves the bytes to a file, parses it and
 * deletes it; the tests then compare the filled AWX_DATA, the return code and, for odd or broken
 * files, the text on stderr.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/binary_writer.h"
#include "data/awx_data.h"

namespace {

// First header of an AWX file; the lengths balance unless told otherwise.
void header1(BinaryWriter& w, int category, int header2, int fill, int extension, bool big,
             int skew = 0) {
    w.text("TEST.AWX", 12);
    w.i16(big ? 1 : 0);
    // The 128 is the fixed part of the extension block, so with skew 0 the total is the offset
    // where the data start: 40 + 2896 + 2 + 5 + 128 = 3071 for the calibrated image. A skew
    // changes just this declared number, not the bytes written.
    int total = 40 + header2 + fill + extension + 128 + skew;
    w.i16(40).i16(header2).i16(fill).i16(total).i16(1).i16(1).i16(category).i16(0);
    w.text("SAT2004", 8);
    w.i16(0);
}

// The fixed part is 64 + 7 * 8 + 8 = 128 bytes, its last eight holding the length as decimal text.
// The 0xEE filler occurs in none of the image's pixels, so a read that starts too early shows up.
void extension(BinaryWriter& w, int length) {
    w.text("ext", 64);
    for (int i = 0; i < 7; ++i) w.text("", 8);
    w.text(std::to_string(length), 8);
    w.fill(size_t(length), 0xEE);
}

// A 3 x 2 image with a calibration table (table[b] = 100 b + 7) and a palette.
BinaryWriter image_file(bool big, bool calibration, int skew = 0) {
    BinaryWriter w(big);
    // These are 8 + 28 * 2 = 64 bytes of fields, three palette planes of 256, 1024 calibration
    // words and 8 positioning words. The size must follow the calibration flag because the table
    // is left out below when it is false.
    int header2 = 64 + 768 + (calibration ? 2048 : 0) + 16;
    header1(w, 1, header2, 2, 5, big, skew);
    w.text("FY2E", 8);
    int n[28] = {2014, 8,    1,     12, 30, 1, 1, 3, 2, 0, 0, 0, 5000,
                 1000, 8000, 14000, 0,  0,  0, 0, 0, 0, 0, 0, 1, calibration ? 1 : 0,
                 1,    0};
    for (int v : n) w.i16(v);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) w.bytes(std::string(1, char(c == 0 ? i : 255 - i)).data(), 1);
    // The remainder keeps entries within 16 bits: the largest is 100 * 599 + 7 = 59907, while
    // entry 1023 would otherwise need 102307. Pixel bytes stop at 255, below the wrap.
    if (calibration)
        for (int i = 0; i < 1024; ++i) w.u16(unsigned(100 * (i % 600) + 7));
    for (int i = 0; i < 8; ++i) w.i16(10 + i);
    w.fill(2);
    extension(w, 5);
    unsigned char pixels[6] = {0, 1, 2, 250, 254, 255};
    w.bytes(pixels, 6);
    return w;
}

// Size and scale go into the 8 + 36 * 2 = 80 byte header as given, even when they describe no
// valid grid, so the failure cases can use this builder too. A negative count writes no values.
BinaryWriter grid_file(bool big, int bytes_per_value, int scale, int columns = 2, int rows = 2) {
    BinaryWriter w(big);
    header1(w, 3, 80, 0, 0, big);
    w.text("FY2E", 8);
    int n[36] = {
        9,    bytes_per_value, 0, scale, 0,  2014,    8,   1, 12, 0, 2014, 8, 1, 13, 0, 4000, 9000,
        1000, 12000,           0, 25,    25, columns, rows};
    for (int v : n) w.i16(v);
    w.fill(0);
    extension(w, 0);
    // First value: bytes 0x01 0x00 in file order.
    unsigned char first[2] = {0x01, 0x00};
    // Raw bytes bypass the writer's byte order, so this value reads as 256 in a big-endian file
    // and as 1 in a little-endian one. The others are 0x0303 = 771 either way.
    if (bytes_per_value == 2) w.bytes(first, 2);
    for (int i = (bytes_per_value == 2 ? 1 : 0); i < columns * rows; ++i)
        for (int b = 0; b < bytes_per_value; ++b) w.bytes("\x03", 1);
    return w;
}

// A record takes 7 * 2 + 24 + 2 = 40 bytes. Latitude and level change with the index, so a wrong
// record step is noticed.
BinaryWriter wind_file(bool big, int element, int records) {
    BinaryWriter w(big);
    header1(w, 4, 40, 0, 0, big);
    w.text("FY2E", 8);
    int n[16] = {element, 0, records, 2014, 8, 1, 12, 0};
    for (int v : n) w.i16(v);
    extension(w, 0);
    for (int r = 0; r < records; ++r) {
        w.i16(3000 + r).i16(11000).i16(250 + 400 * r).i16(270).i16(15).i16(0).i16(0);
        w.text("wind", 24);
        w.i16(80);
    }
    return w;
}

// The file is gone before the caller looks at awx, so what the tests check afterwards cannot
// depend on opening it again.
int read(const BinaryWriter& w, AWX_DATA& awx, size_t truncate = size_t(-1)) {
    std::string path = w.save(truncate);
    int r = read_awx(path.c_str(), awx);
    remove(path.c_str());
    return r;
}

}  // namespace

TEST(Awx, ImageInBothByteOrders) {
    for (bool big : {false, true}) {
        AWX_DATA awx;
        ASSERT_EQ(read(image_file(big, true), awx), 0) << big;
        EXPECT_EQ(awx.header1.category, 1);
        EXPECT_EQ(awx.image.year, 2014);
        EXPECT_EQ(awx.image.width, 3);
        EXPECT_EQ(awx.image.height, 2);
        EXPECT_EQ(awx.image.north, 5000);
        EXPECT_EQ(awx.image.east, 14000);
        ASSERT_TRUE(awx.palette && awx.calibration && awx.positioning);
        EXPECT_EQ(awx.palette.get()[256 + 10], 245);
        EXPECT_EQ(awx.calibration.get()[2], 207);
        EXPECT_EQ(awx.positioning.get()[7], 17);
        // Each pixel byte picks a table entry, and the value is a hundredth of it: byte 250 gives
        // 25007, hence 250.07.
        const float expect[6] = {0.07f, 1.07f, 2.07f, 250.07f, 254.07f, 255.07f};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(awx.values()[i], expect[i], 1e-4) << i;
    }
}

TEST(Awx, ImageWithoutCalibrationKeepsRawBytes) {
    AWX_DATA awx;
    ASSERT_EQ(read(image_file(false, false), awx), 0);
    EXPECT_FALSE(awx.calibration);
    EXPECT_FLOAT_EQ(awx.values()[3], 250.0f);
    EXPECT_FLOAT_EQ(awx.values()[5], 255.0f);
}

TEST(Awx, InconsistentHeaderWarnsAndUsesComputedExtension) {
    // The declared total is 3 bytes short: the extension is taken as 2 bytes,
    // so the data start 3 bytes early.
    AWX_DATA awx;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read(image_file(false, false, -3), awx), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: inconsistent head information\n");
    EXPECT_FLOAT_EQ(awx.values()[0], 238.0f);  // 0xEE of the extension block
}

TEST(Awx, GridValuesInBothByteOrders) {
    AWX_DATA big;
    ASSERT_EQ(read(grid_file(true, 2, 10), big), 0);
    EXPECT_NEAR(big.values()[0], 25.6f, 1e-5);  // 0x0100 / 10
    EXPECT_NEAR(big.values()[1], (3 * 256 + 3) / 10.0f, 1e-4);
    AWX_DATA little;
    ASSERT_EQ(read(grid_file(false, 2, 10), little), 0);
    EXPECT_NEAR(little.values()[0], 0.1f, 1e-6);  // 0x0001 / 10
    EXPECT_EQ(little.grid.columns, 2);
    EXPECT_EQ(little.grid.upper_left_lon, 9000);
}

TEST(Awx, StationWinds) {
    for (bool big : {false, true}) {
        AWX_DATA awx;
        ASSERT_EQ(read(wind_file(big, 101, 2), awx), 0);
        ASSERT_EQ(awx.winds.size(), 2u);
        EXPECT_EQ(awx.winds[1].lat, 3001);
        EXPECT_EQ(awx.winds[1].level, 650);
        EXPECT_EQ(awx.winds[1].quality, 80);
        EXPECT_STREQ(awx.winds[0].text, "wind");
    }
    // Element 1 is accepted, yet its three records leave the wind list empty.
    AWX_DATA element1;
    EXPECT_EQ(read(wind_file(false, 1, 3), element1), 0);
    EXPECT_TRUE(element1.winds.empty());
}

TEST(Awx, CopiesShareValuesAndTables) {
    AWX_DATA* original = new AWX_DATA;
    ASSERT_EQ(read(image_file(false, true), *original), 0);
    AWX_DATA copy(*original);
    AWX_DATA assigned;
    assigned = copy;
    // Comparing addresses proves that the buffers are shared, not duplicated; deleting the
    // original then proves that the copies keep them alive.
    EXPECT_EQ(copy.values(), original->values());
    EXPECT_EQ(assigned.calibration.get(), original->calibration.get());
    delete original;
    EXPECT_NEAR(assigned.values()[1], 1.07f, 1e-4);
    EXPECT_EQ(assigned.calibration.get()[1], 107);
}

// A message must match stderr exactly, so an empty one demands silence, while nullptr accepts any
// text containing "read_awx()". The cuts fall at chosen places: 3000 is inside the extension
// block's fixed part (2938 to 3066), 30 inside the first header, and 250 two bytes into the second
// wind record, which starts at 208 + 40 = 248.
TEST(Awx, BadFilesFailCleanly) {
    struct Case {
        const char* name;
        BinaryWriter file;
        size_t truncate;
        const char* message;
    } cases[] = {
        {"category 9",
         [] {
             BinaryWriter w;
             header1(w, 9, 0, 0, 0, false);
             return w;
         }(),
         size_t(-1), "Invalid AWX file format\n"},
        {"unknown element", wind_file(false, 7, 1), size_t(-1), "Unknown AWX station element\n"},
        {"truncated image", image_file(false, true), 3000, ""},
        {"truncated header", image_file(false, true), 30, ""},
        {"scale 0", grid_file(false, 2, 0), size_t(-1), nullptr},
        {"5 bytes a value", grid_file(false, 5, 1), size_t(-1), nullptr},
        {"negative size", grid_file(false, 1, 1, -4, 2), size_t(-1), nullptr},
        {"more winds than the file", wind_file(false, 101, 2), 250, ""},
    };
    for (auto& c : cases) {
        AWX_DATA awx;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(c.file, awx, c.truncate), -1) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        if (c.message) EXPECT_EQ(err, c.message) << c.name;
        else EXPECT_NE(err.find("read_awx()"), std::string::npos) << c.name;
    }
    AWX_DATA awx;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_awx("/nonexistent.awx", awx), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file /nonexistent.awx.\n");
}

// Success does not imply data: for this category values() is null, so a caller has to test it
// before indexing.
TEST(Awx, CategoryTwoHasNoValues) {
    BinaryWriter w;
    header1(w, 2, 0, 0, 0, false);
    extension(w, 0);
    AWX_DATA awx;
    EXPECT_EQ(read(w, awx), 0);
    EXPECT_EQ(awx.values(), nullptr);
}
