// Writes small valid seed files of the binary formats into the directory given: AWX image, grid
// and wind products, a GPF image, radar mosaics with and without runs, an HDF5 file with the
// information record and calibration tables, and an HDF4 file with two small data sets.
#include <hdf5.h>
#include <mfhdf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/binary_writer.h"

namespace {

// Set once in main before any seed is written; the writers join it to their file names with a
// slash.
std::string dir;

// The directory must exist already, since fopen creates only the file. A seed that cannot be
// opened is skipped and the rest are still tried.
void save(const char* name, const BinaryWriter& w) {
    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    fwrite(w.data().data(), 1, w.size(), f);
    fclose(f);
}

// Writes 40 bytes. The declared total is the offset of the data, so header2, fill and extension
// must match what the caller writes next; the 128 stands for the fixed part written by
// awx_extension.
void awx_header1(BinaryWriter& w, int category, int header2, int fill, int extension) {
    w.text("SEED.AWX", 12).i16(0);
    w.i16(40).i16(header2).i16(fill).i16(40 + header2 + fill + extension + 128).i16(1).i16(1);
    w.i16(category).i16(0).text("SAT2004", 8).i16(0);
}

void awx_extension(BinaryWriter& w, int length) {
    w.text("ext", 64);
    for (int i = 0; i < 7; ++i) w.text("", 8);
    w.text(std::to_string(length), 8);
    w.fill(size_t(length), 0xEE);
}

// All three products follow the same order: first header, product header with its tables,
// extension block, data. The second header's length counts the 8-byte name too: 8 + 36 * 2 = 80
// for the grid and 8 + 16 * 2 = 40 for the winds.
void awx_seeds() {
    BinaryWriter image;
    awx_header1(image, 1, 64 + 768 + 2048 + 16, 0, 0);
    image.text("FY2E", 8);
    int n[28] = {2014, 8,     1, 12, 30, 1, 1, 3, 2, 0, 0, 0, 5000, 1000,
                 8000, 14000, 0, 0,  0,  0, 0, 0, 0, 0, 1, 1, 1,    0};
    for (int v : n) image.i16(v);
    // One fill covers the three 256-byte palette planes. With the 1024 words and 8 words after it,
    // it makes up the 768 + 2048 + 16 declared above.
    image.fill(768, 7);
    for (int i = 0; i < 1024; ++i) image.u16(unsigned(10 * i));
    for (int i = 0; i < 8; ++i) image.i16(i);
    awx_extension(image, 0);
    // Six bytes for the 3 x 2 pixels named in the fields; changing either size means changing this
    // count.
    image.fill(6, 3);
    save("awx_image", image);

    BinaryWriter grid;
    awx_header1(grid, 3, 80, 0, 0);
    grid.text("FY2E", 8);
    int g[36] = {9, 2,  0, 10,   0,    2014, 8,     1, 12, 0,  2014, 8,
                 1, 13, 0, 4000, 9000, 1000, 12000, 0, 25, 25, 2,    2};
    for (int v : g) grid.i16(v);
    awx_extension(grid, 0);
    for (int i = 0; i < 4; ++i) grid.i16(100 + i);
    save("awx_grid", grid);

    BinaryWriter wind;
    awx_header1(wind, 4, 40, 0, 0);
    wind.text("FY2E", 8);
    int s[16] = {1, 0, 2, 2014, 8, 1, 12, 0};
    for (int v : s) wind.i16(v);
    awx_extension(wind, 0);
    for (int r = 0; r < 2; ++r)
        wind.i16(3000).i16(11000).i16(250).i16(270).i16(15).i16(0).i16(0).text("w", 24).i16(80);
    save("awx_wind", wind);
}

// The header comes to 2048 bytes: 12 * 2 for the integers, 20 * 4 for the floats, 128 codes and
// 1816 of padding. Eight tables of 1024 four-byte entries follow, then four 16-bit values and four
// single bytes.
void gpf_seed() {
    BinaryWriter w;
    int n[12] = {0, 0, 0, 2014, 8, 1, 12, 30, 2, 3, 2, 2};
    for (int v : n) w.i16(v);
    float geo[20] = {};
    geo[11] = 55.0f;
    geo[12] = 140.0f;
    geo[14] = 70.0f;
    geo[15] = 10.0f;
    for (float g : geo) w.f32(g);
    unsigned char codes[128] = {1, 5};
    w.bytes(codes, 128).fill(1816);
    for (int t = 0; t < 8; ++t)
        for (int e = 0; e < 1024; ++e) w.u32(uint32_t(e * 1000));
    for (int k = 0; k < 4; ++k) w.u16(unsigned(k * 100));
    w.fill(4, 9);
    save("gpf", w);
}

// The 256 header bytes are laid down first so that the put calls have fixed offsets to fill in.
// Offset 224 gets the size of the full grid in bytes even when the body holds runs: 8 * 16 * 2 =
// 256 for radar_runs, whose body is just 14 * 2 = 28 bytes.
BinaryWriter radar(bool runs, int rows, int columns, const std::vector<int>& body) {
    BinaryWriter w;
    w.fill(256);
    w.put_i16(176, 19532)
        .put_f32(180, 20.f)
        .put_f32(184, 100.f)
        .put_f32(188, 40.f)
        .put_f32(192, 130.f);
    w.put_i32(204, rows).put_i32(208, columns).put_f32(220, -32.f);
    w.put_i32(224, rows * columns * 2).put_i16(230, 2).put_i16(232, runs ? 1 : 0);
    w.put_i16(240, 0).put_i16(242, 150);
    for (int v : body) w.i16(v);
    return w;
}

void hdf5_seed() {
    hid_t file = H5Fcreate((dir + "/hdf5_tables").c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (file < 0) return;
    // The same type describes the file and the memory, so its offsets 0 and 12 and its size of 16
    // must match the layout of the struct below.
    hid_t t = H5Tcreate(H5T_COMPOUND, 16);
    // Predefined HDF5 types cannot be changed, so the length is set on a copy.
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
    std::vector<float> table(1024, 1.5f);
    const char* names[5] = {"CALChannelIR1", "CALChannelIR2", "CALChannelIR3", "CALChannelIR4",
                            "CALChannelVIS"};
    // The handles are reused on each pass and must be closed before the next one overwrites them.
    // The last table has 64 entries, and the write takes just that many from the 1024 in memory.
    for (int k = 0; k < 5; ++k) {
        hsize_t n = k < 4 ? 1024 : 64;
        space = H5Screate_simple(1, &n, nullptr);
        set = H5Dcreate2(file, names[k], H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT,
                         H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, table.data());
        H5Dclose(set);
        H5Sclose(space);
    }
    uint16_t pixels[4] = {1, 2, 3, 4};
    hsize_t four = 4;
    space = H5Screate_simple(1, &four, nullptr);
    set = H5Dcreate2(file, "NOMChannelIR1", H5T_NATIVE_USHORT, space, H5P_DEFAULT, H5P_DEFAULT,
                     H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_USHORT, H5S_ALL, H5S_ALL, H5P_DEFAULT, pixels);
    H5Dclose(set);
    H5Sclose(space);
    H5Fclose(file);
}

void hdf4_seed() {
    int32 sd = SDstart((dir + "/hdf4_small").c_str(), DFACC_CREATE);
    if (sd < 0) return;
    // The count of 5 leaves out the terminating null, so the stored text is exactly the five
    // letters.
    SDsetattr(sd, "title", DFNT_CHAR8, 5, "hello");
    float32 triple[3] = {1.5f, 2.5f, 3.5f};
    SDsetattr(sd, "triple", DFNT_FLOAT32, 3, triple);
    int32 dims[2] = {2, 3}, start[2] = {0, 0};
    const char* names[3] = {"longitude", "latitude", "channel1"};
    for (int k = 0; k < 3; ++k) {
        int32 set = SDcreate(sd, names[k], k == 2 ? DFNT_INT16 : DFNT_FLOAT32, 2, dims);
        float32 scale = 0.01f;
        SDsetattr(set, "scale_factor", DFNT_FLOAT32, 1, &scale);
        float32 f[6] = {110, 111, 112, 110, 111, 112};
        int16 i[6] = {1, 2, 3, 4, 5, 6};
        // Start 0,0 with dims as the edge lengths writes the whole 2 x 3 set, and a null stride
        // means no elements are skipped. The buffer must agree with the type given to SDcreate:
        // 16-bit integers for the third set, floats for the others.
        SDwritedata(set, start, nullptr, dims,
                    k == 2 ? static_cast<void*>(i) : static_cast<void*>(f));
        // Each set has to be released before SDend closes the file, or its data may not reach the
        // disk.
        SDendaccess(set);
    }
    SDend(sd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
        return 1;
    }
    dir = argv[1];
    awx_seeds();
    gpf_seed();
    save("radar_full", radar(false, 2, 3, {1, 35, 36, 3, 5, 7}));
    // The third number of each group counts the values after it: 5, 10, 3 is followed by 11, 21,
    // 31, and 7, 15, 2 by 41, 51. The group starting with -1 comes last and carries none.
    save("radar_runs", radar(true, 8, 16, {5, 10, 3, 11, 21, 31, 7, 15, 2, 41, 51, -1, 0, 0}));
    hdf5_seed();
    hdf4_seed();
    return 0;
}
