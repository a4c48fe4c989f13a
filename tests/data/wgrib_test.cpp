// The GRIB edition 1 library against ecCodes decoding the same messages.
#include <gtest/gtest.h>

#include <eccodes.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/wgrib/wgrib.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Message {
    Bytes bytes;
    std::vector<double> values;  // as ecCodes decodes them
};

// A regular lat-lon GRIB1 message made by ecCodes from its own sample.
Message make_message(const char* sample, const std::vector<std::pair<const char*, long>>& keys,
                     const std::vector<double>& values, bool bitmap = false) {
    // The sample supplies every key not listed in keys. With an empty values array the sample's
    // own field stays in place, which is enough for tests that read only the product section.
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, sample);
    EXPECT_NE(h, nullptr);
    // Grid size and bit width go in before the values, since ecCodes packs the array with the
    // settings in force when it is set.
    for (const auto& kv : keys) EXPECT_EQ(codes_set_long(h, kv.first, kv.second), 0) << kv.first;
    if (bitmap) {
        // The missing value must be known before the values are packed: only then do entries equal
        // to 9999 become cleared bits in the bitmap instead of being packed as numbers.
        codes_set_double(h, "missingValue", 9999);
        codes_set_long(h, "bitmapPresent", 1);
    }
    if (!values.empty()) {
        EXPECT_EQ(codes_set_double_array(h, "values", values.data(), values.size()), 0);
    }
    const void* buf = nullptr;
    size_t size = 0;
    // The buffer belongs to the handle, so the octets are copied out before the handle is deleted.
    codes_get_message(h, &buf, &size);
    Message m;
    m.bytes.assign(static_cast<const unsigned char*>(buf),
                   static_cast<const unsigned char*>(buf) + size);
    size_t n = 0;
    // The reference values are read back from the packed message, not taken from the input. Both
    // decoders are then compared after the same packing loss.
    codes_get_size(h, "values", &n);
    m.values.resize(n);
    codes_get_double_array(h, "values", m.values.data(), &n);
    codes_handle_delete(h);
    return m;
}

// Joins the parts end to end in a new file, so the offset of a part is the sum of the sizes before
// it. An empty list gives a file of zero length. The caller removes the file.
std::string write_temp(const std::vector<Bytes>& parts) {
    char name[] = "/tmp/wgrib_test_XXXXXX";
    // mkstemp replaces the X's in name itself, which is why name is a writable array and is
    // returned at the end.
    int fd = mkstemp(name);
    FILE* f = fdopen(fd, "wb");
    for (const Bytes& b : parts) fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    return name;
}

// Section lengths are three octets with the highest first: 00 01 2C gives 256 + 44 = 300.
unsigned len3(const unsigned char* p) {
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
}

// Sections of a message read into memory, as a reader locates them.
struct Sections {
    // These point into the message's own vector, so they hold only while that vector is alive and
    // not resized. gds and bms stay null when the message has no such section.
    unsigned char* pds;
    unsigned char* gds = nullptr;
    unsigned char* bms = nullptr;
    unsigned char* bds;
};

Sections locate(Bytes& msg) {
    Sections s;
    // The indicator section takes the first 8 octets. Each section starts with its own length, so
    // the next one is found by adding it: a product section of 28 octets puts p at offset 36. The
    // two flag bits tell which optional sections lie between, and they must be tested in this
    // order, the order in which the sections are stored.
    s.pds = msg.data() + 8;
    unsigned char* p = s.pds + len3(s.pds);
    if (s.pds[7] & 0x80) {
        s.gds = p;
        p += len3(p);
    }
    if (s.pds[7] & 0x40) {
        s.bms = p;
        p += len3(p);
    }
    s.bds = p;
    return s;
}

// The top bit is a sign and the other 15 are the magnitude, not two's complement: 80 02 is -2,
// where a plain cast would give -32766.
int signed16(const unsigned char* p) {
    int v = ((p[0] & 0x7f) << 8) | p[1];
    return (p[0] & 0x80) ? -v : v;
}

std::vector<float> unpack(Bytes& msg) {
    Sections s = locate(msg);
    int nx, ny;
    long points;
    // The number of points comes from the grid description, not from the count of packed values,
    // which is smaller when a bitmap is present.
    GDS_grid(s.gds, s.bds, &nx, &ny, &points);
    int d = signed16(s.pds + 26);
    int e = signed16(s.bds + 4);
    // A GRIB1 value is (reference + packed * 2^e) / 10^d. The decimal factor is applied to both
    // terms here, so unpacking needs one multiplication and one addition. With reference 1000, d =
    // 1, e = -2 and packed 8: 100 + 8 * 0.025 = 100.2.
    double ref = ibm2flt(s.bds + 6) * int_power(10.0, -d);
    double scale = int_power(2.0, e) * int_power(10.0, -d);
    std::vector<float> out(points);
    // The bits of the bitmap start after its 6 header octets, and octet 11 of the data section
    // holds the bit width.
    BDS_unpack(out.data(), s.bds, s.bms ? s.bms + 6 : nullptr, s.bds[10], int(points), ref, scale);
    return out;
}

// A sawtooth of period 97 with a slow drift, so that repeated teeth differ: with start 1 and step
// 1, element 96 is 97.96 and element 97 falls back to 1.97.
std::vector<double> ramp(size_t n, double start, double step) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = start + step * double(i % 97) + 0.01 * double(i);
    return v;
}

}  // namespace

// IBM floats have a sign bit, a base 16 exponent offset by 64 and a 24-bit fraction. C2 76 A0 00
// is negative with exponent 0x42 - 0x40 = 2, so its value is -0.46337890625 * 256 = -118.625.
TEST(Wgrib, Ibm2fltDecodesKnownPatterns) {
    struct Case {
        unsigned char b[4];
        double value;
    } cases[] = {
        {{0x41, 0x10, 0x00, 0x00}, 1.0},   {{0xC2, 0x76, 0xA0, 0x00}, -118.625},
        {{0x42, 0x64, 0x00, 0x00}, 100.0}, {{0x00, 0x00, 0x00, 0x00}, 0.0},
        {{0x40, 0x80, 0x00, 0x00}, 0.5},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(ibm2flt(c.b), c.value);
    EXPECT_DOUBLE_EQ(int_power(10.0, -2), 0.01);
    EXPECT_DOUBLE_EQ(int_power(2.0, 10), 1024.0);
    EXPECT_DOUBLE_EQ(int_power(3.0, 0), 1.0);
}

TEST(Wgrib, SimplePackingMatchesEccodes) {
    // At 12 bits values straddle octets: 91 of them take 1092 bits, which leaves 4 spare bits in
    // the last of 137 octets. BDS_NValues must not count such padding as data.
    for (long bits : {8L, 12L, 16L, 24L}) {
        Message m =
            make_message("regular_ll_pl_grib1",
                         {{"Ni", 13}, {"Nj", 7}, {"bitsPerValue", bits}, {"decimalScaleFactor", 0}},
                         ramp(91, 250.0, 0.37));
        std::vector<float> ours = unpack(m.bytes);
        // The sizes must agree before the loop, which indexes both arrays. The tolerance grows
        // with the value because our output is float: about 0.0028 at 284.
        ASSERT_EQ(ours.size(), m.values.size());
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], m.values[i], 1e-5 * std::fabs(m.values[i]) + 1e-6)
                << bits << " bits, point " << i;
        Sections s = locate(m.bytes);
        EXPECT_EQ(BDS_NValues(s.bds), 91);
    }
}

TEST(Wgrib, BitmapPointsBecomeUndefined) {
    std::vector<double> v = ramp(60, 1000.0, 1.5);
    // Both ends of the bitmap and one point inside it are missing, which would show an index
    // shifted by a bit.
    v[0] = v[17] = v[59] = 9999;
    Message m = make_message("regular_ll_sfc_grib1", {{"Ni", 10}, {"Nj", 6}, {"bitsPerValue", 16}},
                             v, true);
    Sections s = locate(m.bytes);
    ASSERT_NE(s.bms, nullptr);
    EXPECT_EQ(missing_points(s.bms + 6, 60), 3);
    // Missing points take no room in the data section: 57 packed values and 3 cleared bits make up
    // the 60 points.
    EXPECT_EQ(BDS_NValues(s.bds) + missing_points(s.bms + 6, 60), 60);
    std::vector<float> ours = unpack(m.bytes);
    for (size_t i = 0; i < ours.size(); ++i) {
        // The two libraries mark a missing point with different numbers, so the markers are
        // matched by meaning.
        if (m.values[i] == 9999) EXPECT_FLOAT_EQ(ours[i], float(WGRIB_UNDEFINED)) << i;
        else EXPECT_NEAR(ours[i], m.values[i], 1e-3) << i;
    }
}

TEST(Wgrib, ConstantFieldHasNoPackedValues) {
    Message m = make_message("regular_ll_sfc_grib1", {{"Ni", 4}, {"Nj", 3}},
                             std::vector<double>(12, 273.5));
    Sections s = locate(m.bytes);
    // Equal values need no bits at all, and the reference value alone carries the field. The count
    // must come out as 0 without dividing by this width, and unpacking must still fill all 12
    // points.
    EXPECT_EQ(s.bds[10], 0);
    EXPECT_EQ(BDS_NValues(s.bds), 0);
    std::vector<float> ours = unpack(m.bytes);
    for (float f : ours) EXPECT_NEAR(f, 273.5, 1e-3);
}

TEST(Wgrib, UnpackNeverReadsPastTheSection) {
    Message m = make_message("regular_ll_sfc_grib1", {{"Ni", 8}, {"Nj", 4}, {"bitsPerValue", 16}},
                             ramp(32, 5.0, 1.0));
    Sections s = locate(m.bytes);
    // Ask for more points than the section holds: the rest are undefined.
    std::vector<float> out(40, 0.f);
    int d = signed16(s.pds + 26), e = signed16(s.bds + 4);
    BDS_unpack(out.data(), s.bds, nullptr, s.bds[10], 40, ibm2flt(s.bds + 6) * int_power(10.0, -d),
               int_power(2.0, e) * int_power(10.0, -d));
    // The output was filled with 0, so these points pass only if the unpacker wrote the undefined
    // marker to them.
    for (int i = 32; i < 40; ++i) EXPECT_FLOAT_EQ(out[i], float(WGRIB_UNDEFINED));
}

TEST(Wgrib, ParameterNamesByTable) {
    struct Case {
        const char* sample;
        long centre, table, param;
        const char* name;
    } cases[] = {
        {"regular_ll_pl_grib1", 98, 128, 130, "T"},   {"regular_ll_pl_grib1", 98, 128, 156, "GH"},
        {"regular_ll_sfc_grib1", 98, 128, 167, "2T"}, {"regular_ll_pl_grib1", 7, 2, 7, "HGT"},
        {"regular_ll_pl_grib1", 7, 2, 11, "TMP"},     {"regular_ll_pl_grib1", 7, 2, 33, "UGRD"},
        {"regular_ll_pl_grib1", 7, 2, 250, "var250"},
    };
    // The name depends on centre and table as well as on the number. Number 250 of table 2 is
    // expected under a name built from the number itself.
    for (auto& c : cases) {
        Message m = make_message(
            c.sample,
            {{"centre", c.centre}, {"table2Version", c.table}, {"indicatorOfParameter", c.param}},
            {});
        Sections s = locate(m.bytes);
        EXPECT_STREQ(k5toa(s.pds), c.name) << c.centre << "/" << c.table << "/" << c.param;
    }
}

TEST(Wgrib, SeekPassesGarbageAndEditionTwo) {
    Message a = make_message("regular_ll_sfc_grib1", {{"Ni", 5}, {"Nj", 5}, {"bitsPerValue", 12}},
                             ramp(25, 1, 1));
    Message b = make_message("regular_ll_pl_grib1", {{"Ni", 6}, {"Nj", 3}, {"bitsPerValue", 12}},
                             ramp(18, 2, 1));
    codes_handle* h2 = codes_grib_handle_new_from_samples(nullptr, "GRIB2");
    const void* buf2;
    size_t size2;
    codes_get_message(h2, &buf2, &size2);
    Bytes g2(static_cast<const unsigned char*>(buf2),
             static_cast<const unsigned char*>(buf2) + size2);
    codes_handle_delete(h2);
    // The junk is longer than the 1024-octet search buffer, so the search has to refill it. The
    // false GRIB mark is followed by x's, so its edition octet is not 1.
    Bytes junk(3000, 'x');
    junk[1000] = 'G';
    junk[1001] = 'R';
    junk[1002] = 'I';
    junk[1003] = 'B';  // not a message
    std::string path = write_temp({junk, a.bytes, g2, b.bytes});

    FILE* f = fopen(path.c_str(), "rb");
    std::vector<unsigned char> buffer(1024);
    long pos = 0, len = 0;
    std::vector<std::pair<long, long>> found;
    while (seek_grib(f, &pos, &len, buffer.data(), 1024)) {
        found.push_back({pos, len});
        // seek_grib starts at pos and overwrites it with the place found. Without this step the
        // next call would find the same message again.
        pos += len;
    }
    fclose(f);
    remove(path.c_str());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, 3000);
    EXPECT_EQ(found[0].second, long(a.bytes.size()));
    // The edition 2 message is skipped, yet its size still counts in the offset of the next one.
    EXPECT_EQ(found[1].first, long(3000 + a.bytes.size() + g2.size()));
    EXPECT_EQ(found[1].second, long(b.bytes.size()));
}

TEST(Wgrib, TruncatedAndEmptyFilesFailCleanly) {
    Message a = make_message("regular_ll_sfc_grib1", {{"Ni", 20}, {"Nj", 20}, {"bitsPerValue", 16}},
                             ramp(400, 1, 1));
    Bytes cut(a.bytes.begin(), a.bytes.begin() + a.bytes.size() / 2);
    std::string path = write_temp({cut});
    FILE* f = fopen(path.c_str(), "rb");
    std::vector<unsigned char> buffer(a.bytes.size());
    long pos = 0, len = 0;
    // The first half still has the header with the full length, so seeking succeeds. Only reading
    // the whole message finds that the file ends too early.
    ASSERT_NE(seek_grib(f, &pos, &len, buffer.data(), 1024), nullptr);
    EXPECT_EQ(read_grib(f, pos, len, buffer.data()), 0);
    fclose(f);
    remove(path.c_str());

    std::string empty = write_temp({});
    f = fopen(empty.c_str(), "rb");
    pos = 0;
    EXPECT_EQ(seek_grib(f, &pos, &len, buffer.data(), 1024), nullptr);
    fclose(f);
    remove(empty.c_str());
}

TEST(Wgrib, ReducedGridCountsPointsPerRow) {
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "reduced_gg_pl_32_grib1");
    ASSERT_NE(h, nullptr);
    const void* buf;
    size_t size;
    codes_get_message(h, &buf, &size);
    long expected = 0;
    codes_get_long(h, "numberOfDataPoints", &expected);
    Bytes msg(static_cast<const unsigned char*>(buf),
              static_cast<const unsigned char*>(buf) + size);
    codes_handle_delete(h);
    Sections s = locate(msg);
    int nx, ny;
    long points;
    GDS_grid(s.gds, s.bds, &nx, &ny, &points);
    // Rows differ in length on a reduced grid, so there is no single nx and -1 stands for it. The
    // total is then the sum over the 64 rows.
    EXPECT_EQ(nx, -1);
    EXPECT_EQ(ny, 64);
    EXPECT_EQ(points, expected);
}

TEST(Wgrib, RealFileMatchesEccodes) {
    const char* path = "/usr/share/doc/python-grib-doc/examples/regular_latlon_surface.grib1";
    FILE* f = fopen(path, "rb");
    if (!f) GTEST_SKIP() << "python-grib-doc not installed";
    std::vector<unsigned char> buffer(1 << 16);
    long pos = 0, len = 0;
    ASSERT_NE(seek_grib(f, &pos, &len, buffer.data(), 1024), nullptr);
    Bytes msg(len);
    ASSERT_EQ(read_grib(f, pos, len, msg.data()), 1);
    fclose(f);
    std::vector<float> ours = unpack(msg);

    codes_handle* h = codes_handle_new_from_message(nullptr, msg.data(), msg.size());
    size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> ref(n);
    codes_get_double_array(h, "values", ref.data(), &n);
    codes_handle_delete(h);
    ASSERT_EQ(ours.size(), n);
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(ours[i], ref[i], 1e-4) << i;
    EXPECT_STREQ(k5toa(msg.data() + 8), "2T");
}
