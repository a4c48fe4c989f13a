// HDF4 files made with the HDF4 library itself, and a real one from Debian.
// The HDF4 headers define FAIL and SUCCEED, which gtest defines too: they come first and give
// the names up (the test uses neither of the library's).
#include <mfhdf.h>
#undef FAIL
#undef SUCCEED

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "data/hdf4_data.h"

namespace {

std::string temp_path() {
    // mkstemp replaces the six X characters in place, so the name has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/talvix_hdf4_XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    return std::string(name) + ".hdf";
}

// Three data sets ("LONGITUDE" int16 with scale 0.01, "channel1" float,
// "empty" never written) and two file attributes.
std::string make_file() {
    std::string path = temp_path();
    int32 sd = SDstart(path.c_str(), DFACC_CREATE);
    const char* title = "hello";
    // Five characters are stored, without a terminating zero. The reader has to add one for the
    // text to compare equal to "hello".
    SDsetattr(sd, "title", DFNT_CHAR8, 5, title);
    float32 triple[3] = {1.5f, 2.5f, 3.5f};
    SDsetattr(sd, "triple", DFNT_FLOAT32, 3, triple);

    int32 dims[2] = {2, 3};
    int32 lon = SDcreate(sd, "LONGITUDE", DFNT_INT16, 2, dims);
    // The scale turns the stored integers into degrees: 11050 * 0.01 = 110.5.
    float32 scale = 0.01f, offset = 0.0f;
    SDsetattr(lon, "scale_factor", DFNT_FLOAT32, 1, &scale);
    SDsetattr(lon, "add_offset", DFNT_FLOAT32, 1, &offset);
    int16 lon_values[6] = {11000, 11050, 11100, 11000, 11050, 11100};
    int32 start[2] = {0, 0};
    // A null stride means consecutive values, and dims serves as the edge lengths, so the whole
    // set is written from the origin.
    SDwritedata(lon, start, nullptr, dims, lon_values);
    SDendaccess(lon);

    int32 ch = SDcreate(sd, "channel1", DFNT_FLOAT32, 2, dims);
    float32 fill = -999.f;
    // The fill value becomes the set's missing_value on reading, which is also what an index out
    // of range returns.
    SDsetattr(ch, "_FillValue", DFNT_FLOAT32, 1, &fill);
    int32 units = 0;
    SDsetattr(ch, "quality", DFNT_INT32, 1, &units);
    float32 values[6] = {1, 2, 3, 4, 5, 6};
    SDwritedata(ch, start, nullptr, dims, values);
    SDendaccess(ch);

    int32 empty = SDcreate(sd, "empty", DFNT_UINT8, 2, dims);
    SDendaccess(empty);
    // SDend writes the headers and closes the file. Without it the path returned would not name a
    // complete file.
    SDend(sd);
    return path;
}

// A scalar (rank 0) data set with an attribute, before a 2 x 3 one.
std::string make_file_with_scalar() {
    std::string path = temp_path();
    int32 sd = SDstart(path.c_str(), DFACC_CREATE);
    // A rank of 0 has no lengths to give, but the calls still take arrays, so this one-element
    // array serves as dimensions, start and edges.
    int32 none[1] = {0};
    int32 scalar = SDcreate(sd, "scalar", DFNT_FLOAT32, 0, none);
    float32 value = 4.5f;
    SDsetattr(scalar, "units", DFNT_CHAR8, 1, "K");
    SDwritedata(scalar, none, nullptr, none, &value);
    SDendaccess(scalar);
    int32 dims[2] = {2, 3}, start[2] = {0, 0};
    // The grid comes second, so a reader that stumbled over the scalar would lose it or give it
    // wrong values.
    int32 grid = SDcreate(sd, "grid", DFNT_FLOAT32, 2, dims);
    float32 values[6] = {1, 2, 3, 4, 5, 6};
    SDwritedata(grid, start, nullptr, dims, values);
    SDendaccess(grid);
    SDend(sd);
    return path;
}

}  // namespace

TEST(Hdf4, ScalarDataSetReadsWithoutValuesBesideAGrid) {
    std::string path = make_file_with_scalar();
    HDF4_DATA hdf;
    ASSERT_EQ(read_hdf4(path.c_str(), hdf), 0);
    // read_hdf4 has loaded everything by now, so the file can go before the checks.
    remove(path.c_str());
    EXPECT_EQ(hdf.dataset_count, 2);
    ASSERT_EQ(hdf.datasets.size(), 2u);
    const HDF_DATASET& scalar = hdf.datasets[0];
    EXPECT_STREQ(scalar.name, "scalar");
    EXPECT_EQ(scalar.rank, 0);
    EXPECT_EQ(scalar.element_count(), 0);
    EXPECT_EQ(scalar.attributes.size(), 1u);
    // With an element count of 0 even index 0 is out of range, so the missing value comes back and
    // not the 4.5 that was written.
    EXPECT_FLOAT_EQ(scalar.get_data_element_as_float(0), scalar.missing_value);
    EXPECT_FLOAT_EQ(hdf.datasets[1].get_data_element_as_float(5), 6.f);
}

TEST(Hdf4, ReadsDataSetsAttributesAndCoordinates) {
    std::string path = make_file();
    HDF4_DATA hdf;
    ASSERT_EQ(read_hdf4(path.c_str(), hdf), 0);
    remove(path.c_str());
    // The count is that of the file, including the set never written, while the vector holds only
    // the sets that were read.
    EXPECT_EQ(hdf.dataset_count, 3);
    ASSERT_EQ(hdf.datasets.size(), 2u);  // the empty set is left out
    ASSERT_EQ(hdf.attributes.size(), 2u);
    EXPECT_STREQ(hdf.attributes[0].name, "title");
    // Type 4 is HDF4's DFNT_CHAR8. It is asserted because value.text may only be read for a text
    // attribute.
    ASSERT_EQ(hdf.attributes[0].type, 4);
    EXPECT_STREQ(hdf.attributes[0].value.text, "hello");
    EXPECT_FLOAT_EQ(hdf.attributes[1].get_attr_value_as_float(), 1.5f);  // first of three
    EXPECT_EQ(hdf.attributes[1].count, 3);

    const HDF_DATASET& lon = hdf.datasets[0];
    EXPECT_STREQ(lon.name, "LONGITUDE");
    EXPECT_EQ(lon.attributes.size(), 2u);
    EXPECT_FLOAT_EQ(lon.scale_factor, 0.01f);
    // The dimensions are stored slowest first, so {2, 3} means 2 rows of 3 columns.
    EXPECT_EQ(hdf.columns, 3);
    EXPECT_EQ(hdf.rows, 2);
    ASSERT_NE(hdf.get_longitude_array(), nullptr);
    // Index 1 holds 11050, which the scale factor turns into 110.5. The tolerance allows for 0.01
    // not being exact in a float.
    EXPECT_NEAR(hdf.get_longitude_array()[1], 110.5f, 1e-4);
    // No set in the file supplies latitudes, and that gives a null pointer rather than an empty
    // array.
    EXPECT_EQ(hdf.get_latitude_array(), nullptr);

    const HDF_DATASET& ch = hdf.datasets[1];
    EXPECT_EQ(ch.attributes.size(), 2u);
    EXPECT_FLOAT_EQ(ch.missing_value, -999.f);
    EXPECT_FLOAT_EQ(ch.get_data_element_as_float(5), 6.f);
    // Six values have the indices 0 to 5, so 6 is the first one past the end; -1 checks the lower
    // side.
    EXPECT_FLOAT_EQ(ch.get_data_element_as_float(6), -999.f);
    EXPECT_FLOAT_EQ(ch.get_data_element_as_float(-1), -999.f);

    HDF4_DATA copy = hdf;
    // A copy shares the coordinate array but gets its own attribute text: equal contents at
    // different addresses.
    EXPECT_EQ(copy.get_longitude_array(), hdf.get_longitude_array());
    EXPECT_STREQ(copy.attributes[0].value.text, "hello");
    EXPECT_NE(copy.attributes[0].value.text, hdf.attributes[0].value.text);
}

TEST(Hdf4, MissingFileFails) {
    HDF4_DATA hdf;
    testing::internal::CaptureStderr();
    // A file that cannot be opened gives the same -1 as a damaged one, so the message on stderr is
    // what tells them apart.
    EXPECT_EQ(read_hdf4("/nonexistent.hdf", hdf), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SDstart fails: could not open file: /nonexistent.hdf\n");
}

TEST(Hdf4, RealAvhrrFileReads) {
    const char* path = "/usr/share/ncarg/data/hdf/avhrr.hdf";
    if (access(path, R_OK) != 0) GTEST_SKIP() << "libncarg-data not installed";
    HDF4_DATA hdf;
    ASSERT_EQ(read_hdf4(path, hdf), 0);
    EXPECT_GT(hdf.datasets.size(), 0u);
    for (const HDF_DATASET& set : hdf.datasets) {
        EXPECT_GT(std::string(set.name).size(), 0u);
        // A set may be listed without data, so the element count is only required to be positive
        // where data is present.
        if (set.data) {
            EXPECT_GT(set.element_count(), 0);
        }
    }
}
