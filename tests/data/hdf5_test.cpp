// HDF5 full-disk files made with the HDF5 library in the test.
#include <gtest/gtest.h>

#include <hdf5.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/hdf5_data.h"

namespace {

// The one type serves both as the stored type and as the memory type of H5Dwrite, so data must
// point to n elements of exactly that type. The type handle stays the caller's; the two handles
// opened here are closed again.
void write_1d(hid_t file, const char* name, hid_t type, hsize_t n, const void* data) {
    hid_t space = H5Screate_simple(1, &n, nullptr);
    hid_t set = H5Dcreate2(file, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
    H5Dclose(set);
    H5Sclose(space);
}

void write_info(hid_t file) {
    // Twelve bytes of string and four of float make 16. The struct below has the same layout,
    // since a float at offset 12 needs no padding, so its address can go to H5Dwrite as it is.
    hid_t t = H5Tcreate(H5T_COMPOUND, 16);
    hid_t s12 = H5Tcopy(H5T_C_S1);
    H5Tset_size(s12, 12);
    H5Tinsert(t, "Satellite", 0, s12);
    H5Tinsert(t, "NOMCenterLon", 12, H5T_NATIVE_FLOAT);
    struct {
        char sat[12];
        float lon;
    } info = {"FY2E", 104.5f};
    hsize_t one = 1;
    hid_t space = H5Screate_simple(1, &one, nullptr);
    hid_t set = H5Dcreate2(file, "NomFileInfo", t, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, t, H5S_ALL, H5S_ALL, H5P_DEFAULT, &info);
    H5Dclose(set);
    H5Sclose(space);
    H5Tclose(s12);
    H5Tclose(t);
}

std::string make_file(bool with_vis_table) {
    char name[] = "/tmp/talvix_hdf5_XXXXXX";
    // mkstemp creates the file and returns it open. The descriptor is closed at once, and
    // H5F_ACC_TRUNC then lets H5Fcreate replace the empty file.
    close(mkstemp(name));
    hid_t file = H5Fcreate(name, H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    write_info(file);
    std::vector<float> table(1024);
    for (int k = 0; k < 4; ++k) {
        // Entry i of table k is 100k + 0.1i, so a mix-up of tables or of indices changes the
        // result: count 1023 in IR3 (k = 2) gives 302.3.
        for (int i = 0; i < 1024; ++i) table[i] = 100.f * k + i * 0.1f;
        write_1d(file, ("CALChannelIR" + std::to_string(k + 1)).c_str(), H5T_NATIVE_FLOAT, 1024,
                 table.data());
    }
    if (with_vis_table) {
        for (int i = 0; i < 64; ++i) table[i] = i * 0.01f;
        write_1d(file, "CALChannelVIS", H5T_NATIVE_FLOAT, 64, table.data());
    }
    // Counts 1023 and 1024 are the last index of a 1024-entry table and the first one beyond it.
    // The other pixels hold 5, which IR3 turns into 200 + 0.5.
    std::vector<uint16_t> ir(HDF5_DATA::kPixels, 5);
    ir[0] = 1023;
    ir[1] = 1024;
    std::vector<uint8_t> vis(HDF5_DATA::kPixels, 2);
    vis[0] = 63;
    vis[1] = 64;
    for (int k = 0; k < 4; ++k)
        write_1d(file, ("NOMChannelIR" + std::to_string(k + 1)).c_str(), H5T_NATIVE_USHORT,
                 ir.size(), ir.data());
    write_1d(file, "NOMChannelVIS", H5T_NATIVE_UCHAR, vis.size(), vis.data());
    H5Fclose(file);
    return name;
}

}  // namespace

TEST(Hdf5, CalibratesFiveChannels) {
    std::string path = make_file(true);
    HDF5_DATA hdf;
    ASSERT_EQ(read_hdf5(path.c_str(), hdf), 0);
    remove(path.c_str());
    EXPECT_STREQ(hdf.info.Satellite, "FY2E");
    EXPECT_FLOAT_EQ(hdf.info.NOMCenterLon, 104.5f);
    ASSERT_EQ(hdf.channels.size(), 5u);
    EXPECT_EQ(hdf.channel_names[4], "NOMChannelVIS");
    EXPECT_FLOAT_EQ(hdf.get_channel_data(2)[0], 200.f + 102.3f);  // IR3, count 1023
    EXPECT_FLOAT_EQ(hdf.get_channel_data(2)[1], 9999.f);          // count 1024
    EXPECT_FLOAT_EQ(hdf.get_channel_data(2)[2], 200.5f);
    EXPECT_FLOAT_EQ(hdf.get_channel_data(4)[0], 0.63f);   // VIS, count 63
    EXPECT_FLOAT_EQ(hdf.get_channel_data(4)[1], 9999.f);  // count 64
    EXPECT_EQ(hdf.get_channel_data(5), nullptr);
    // The copy must return the very same pointer, so copies of the record share their pixel arrays
    // instead of duplicating them.
    HDF5_DATA copy = hdf;
    EXPECT_EQ(copy.get_channel_data(0), hdf.get_channel_data(0));
}

TEST(Hdf5, MissingVisTableStopsAfterTheIrTables) {
    std::string path = make_file(false);
    HDF5_DATA hdf;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_hdf5(path.c_str(), hdf), -1);
    // The whole of stderr is compared, so the HDF5 library's own error stack must not be printed
    // beside this line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "H5Dopen2 fails: fail to open data set: CALChannelVIS\n");
    remove(path.c_str());
    EXPECT_TRUE(hdf.channels.empty());
    // Entry 10 of the fourth table is 300 + 10 * 0.1. The IR tables loaded before the failure stay
    // in the record.
    EXPECT_FLOAT_EQ(hdf.tables[3][10], 301.f);
}

TEST(Hdf5, OtherFilesFailQuietly) {
    HDF5_DATA hdf;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_hdf5("/usr/share/ncarg/data/hdf/avhrr.hdf", hdf), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "H5Fopen fails: could not open file: /usr/share/ncarg/data/hdf/avhrr.hdf\n");
}
