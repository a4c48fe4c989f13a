// libFuzzer target: every input is a GRIB file walked message by message through the GRIB
// edition 1 library (seek_grib, read_grib, GDS_grid, BDS_unpack, the parameter names), then read
// by read_grib1 in index-only mode with each indexed grid loaded on demand, in full mode and in
// the list form.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/read_grib1.h"
#include "data/wgrib/wgrib.h"
#include "fuzz_input_file.h"

namespace {

long u3(const unsigned char* p) { return (long(p[0]) << 16) | (long(p[1]) << 8) | p[2]; }

int s2(const unsigned char* p) {
    int v = ((p[0] & 0x7f) << 8) | p[1];
    return (p[0] & 0x80) ? -v : v;
}

// Locates the sections as a careful caller does, then unpacks the values.
void walk_message(unsigned char* msg, long len) {
    if (len < 8 + 28 + 4) return;
    unsigned char* pds = msg + 8;
    long at = 8 + u3(pds);
    if (u3(pds) < 28 || at > len) return;
    unsigned char *gds = nullptr, *bms = nullptr;
    if (pds[7] & 0x80) {
        if (at + 32 > len || u3(msg + at) < 32 || at + u3(msg + at) > len) return;
        gds = msg + at;
        at += u3(gds);
    }
    if (pds[7] & 0x40) {
        if (at + 6 > len || u3(msg + at) < 6 || at + u3(msg + at) > len) return;
        bms = msg + at;
        at += u3(bms);
    }
    if (at + 11 > len) return;
    unsigned char* bds = msg + at;
    long bds_len = ec_large_grib ? len_ec_bds : u3(bds);
    if (bds_len < 11 || at + bds_len > len) return;
    volatile char c = *k5toa(pds);
    c = *k5_comments(pds);
    (void)c;
    int nx = 0, ny = 0;
    long points = BDS_NValues(bds);
    if (gds) GDS_grid(gds, bds, &nx, &ny, &points);
    if (points < 0 || points > (1 << 20)) return;  // keeps each run small
    if (bms && (u3(bms) - 6) * 8 < points) return;
    volatile int missing = bms ? missing_points(bms + 6, int(points)) : 0;
    (void)missing;
    std::vector<float> values(size_t(points ? points : 1));
    double ref = ibm2flt(bds + 6) * int_power(10.0, -s2(pds + 26));
    double scale = int_power(2.0, s2(bds + 4)) * int_power(10.0, -s2(pds + 26));
    BDS_unpack(values.data(), bds, bms ? bms + 6 : nullptr, bds[10], int(points), ref, scale);
    volatile float sum = 0;
    for (float v : values) sum = sum + v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_temp_path("grib1_fuzz");
    if (!fuzz_write_input(path, data, size)) return 0;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::vector<unsigned char> buffer(1 << 16);
    long pos = 0, len = 0;
    for (int n = 0; n < 64 && seek_grib(f, &pos, &len, buffer.data(), 1024); ++n) {
        if (len <= 0 || len > (1 << 24)) break;
        if (size_t(len) > buffer.size()) buffer.resize(size_t(len));
        if (read_grib(f, pos, len, buffer.data())) walk_message(buffer.data(), len);
        pos += len;
    }
    fclose(f);

    // A constant field needs no data bytes: a few hundred bytes may rightly hold 2^32 points.
    // Such grids are read with their values only up to 2^20 points, to keep each run short.
    UniversalModel index;
    if (read_grib1(path.c_str(), index, true) != 0) return 0;
    int loaded = 0;
    for (const micaps_data4& g : index) {
        if (uint64_t(g.nx) * uint64_t(g.ny) > (1u << 20)) return 0;
        if (loaded++ >= 64) continue;
        micaps_data4 copy = g;
        read_grib1_direct(path.c_str(), &copy);
    }
    UniversalModel full;
    read_grib1(path.c_str(), full, false);
    std::vector<micaps_data4> grids;
    std::vector<int> ids;
    read_grib1(path.c_str(), nullptr, 0, grids, ids, true);
    return 0;
}
