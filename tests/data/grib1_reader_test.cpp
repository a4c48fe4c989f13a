// The GRIB edition 1 reader on files that ecCodes writes, checked against ecCodes' values.
#include <gtest/gtest.h>

#include <eccodes.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "data/read_grib1.h"
#include "data/wgrib/wgrib.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What a test wants in one message. The tests fill param, level and values by position, so the
// order of these members matters; empty values keep the data of the sample.
struct Field {
    long param;
    long level;
    std::vector<double> values;
    long hour = 0;  // forecast hour
    long process = 82;
    bool bitmap = false;
    const char* sample = "regular_ll_pl_grib1";
};

// Builds a GRIB 1 message from an ecCodes sample. decoded, when given, receives the values as
// ecCodes reads them back after packing; these, not the input, are what our reader can be expected
// to match.
Bytes encode(const Field& f, std::vector<double>* decoded = nullptr) {
    codes_handle* h = codes_grib_handle_new_from_samples(nullptr, f.sample);
    codes_set_long(h, "centre", 7);
    codes_set_long(h, "table2Version", 2);
    codes_set_long(h, "generatingProcessIdentifier", f.process);
    codes_set_long(h, "indicatorOfParameter", f.param);
    codes_set_long(h, "indicatorOfTypeOfLevel", 100);
    codes_set_long(h, "level", f.level);
    codes_set_long(h, "dataDate", 20110718);
    codes_set_long(h, "dataTime", 0);
    codes_set_long(h, "unitOfTimeRange", 1);
    codes_set_long(h, "timeRangeIndicator", 0);
    codes_set_long(h, "P1", f.hour);
    // Only the latitude-longitude sample gets the 4 x 3 grid, 100 to 101.5 E and 40 to 39 N;
    // another sample keeps its own geometry.
    if (std::string(f.sample) == "regular_ll_pl_grib1") {
        codes_set_long(h, "Ni", 4);
        codes_set_long(h, "Nj", 3);
        codes_set_double(h, "longitudeOfFirstGridPointInDegrees", 100);
        codes_set_double(h, "longitudeOfLastGridPointInDegrees", 101.5);
        codes_set_double(h, "latitudeOfFirstGridPointInDegrees", 40);
        codes_set_double(h, "latitudeOfLastGridPointInDegrees", 39);
        codes_set_double(h, "iDirectionIncrementInDegrees", 0.5);
        codes_set_double(h, "jDirectionIncrementInDegrees", 0.5);
        codes_set_long(h, "bitsPerValue", 16);
    }
    // The missing value and the bitmap flag have to be set before the values, so that a 9999 among
    // them is packed as an absent point and not as a number.
    if (f.bitmap) {
        codes_set_double(h, "missingValue", 9999);
        codes_set_long(h, "bitmapPresent", 1);
    }
    if (!f.values.empty()) codes_set_double_array(h, "values", f.values.data(), f.values.size());
    if (decoded) {
        size_t n = 0;
        codes_get_size(h, "values", &n);
        decoded->resize(n);
        codes_get_double_array(h, "values", decoded->data(), &n);
    }
    // The buffer belongs to the handle, so its bytes are copied out before the handle is deleted.
    const void* buf;
    size_t size;
    codes_get_message(h, &buf, &size);
    Bytes out(static_cast<const unsigned char*>(buf),
              static_cast<const unsigned char*>(buf) + size);
    codes_handle_delete(h);
    return out;
}

// Writes the messages one after another to a new file. A cut other than 0 keeps only that many
// bytes of the last one, and no parts give an empty file.
std::string write_file(const std::vector<Bytes>& parts, size_t cut = 0) {
    static int serial = 0;
    std::string path = testing::TempDir() + "grib1_reader_" + std::to_string(++serial) + ".grb";
    FILE* f = fopen(path.c_str(), "wb");
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t n = parts[i].size();
        if (cut && i + 1 == parts.size()) n = cut;
        fwrite(parts[i].data(), 1, n, f);
    }
    fclose(f);
    return path;
}

// Twelve values fill the 4 x 3 grid of encode().
std::vector<double> ramp(double start, double step) {
    std::vector<double> v(12);
    for (int i = 0; i < 12; ++i) v[i] = start + step * i;
    return v;
}

}  // namespace

TEST(ReadGrib1, IndexesAndLoadsMatchingEccodes) {
    std::vector<double> hgt_ref, tmp_ref;
    Field hgt{7, 500, ramp(5640, 10)};
    hgt.hour = 24;
    Field tmp{11, 850, ramp(288.15, 0.5)};
    // With no values given, the polar message keeps the sample's data. Its grid type is one the
    // reader does not handle.
    Field polar{7, 700, {}};
    polar.sample = "polar_stereographic_pl_grib1";
    // Numbers 250 and 251 are not in the reader's list. 250 appears at two levels and must end up
    // as one element with two levels.
    Field odd1{250, 500, ramp(1, 1)}, odd2{251, 500, ramp(2, 1)}, odd3{250, 700, ramp(3, 1)};
    Bytes a = encode(hgt, &hgt_ref), b = encode(tmp, &tmp_ref);
    // The unsupported message stands between good ones, so skipping it must leave the position
    // right for those that follow.
    std::string path = write_file({a, encode(polar), b, encode(odd1), encode(odd2), encode(odd3)});

    UniversalModel model;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_grib1(path.c_str(), model, true), 0);
    // An unsupported grid is reported and passed over; the read as a whole still returns 0.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unsupported grid type: 5\n"),
              std::string::npos);
    EXPECT_EQ(model.source, 106);
    // The literal is broken after the escapes because a hexadecimal escape takes in all the hex
    // digits that follow: \xEA with 07 right behind it would be read as one number.
    EXPECT_EQ(std::string(model.title),
              "2011\xC4\xEA"
              "07\xD4\xC2"
              "18\xC8\xD5"
              "00\xCA\xB1"
              "00\xB7\xD6"
              "NCEP-FNL\xC4\xA3\xCA\xBD\xCA\xFD\xBE\xDD");
    const tagUniversalModelElement* h = model.FindModelElement(1, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "HGT");
    const micaps_data4& g = h->times[0].grids[0];
    // The description carries the reference time and the forecast hour, whereas the time entry
    // checked next holds the valid time.
    EXPECT_STREQ(g.description, "2011071800_024NCEP-FNL_500hPaHGT");
    EXPECT_EQ(h->times[0].day, 19);  // valid time: 24 h after the reference
    EXPECT_EQ(g.forecast_hour, 24);
    EXPECT_EQ(g.gridPtr(), nullptr);
    EXPECT_EQ(g.contour_first, 0);  // the locator: offset and length
    EXPECT_EQ(g.contour_interval, double(a.size()));
    EXPECT_EQ(g.nx, 4);
    EXPECT_EQ(g.ny, 3);
    EXPECT_DOUBLE_EQ(g.lon_step, 0.5);
    EXPECT_DOUBLE_EQ(g.lat_step, -0.5);
    EXPECT_DOUBLE_EQ(g.lon_end, 101.5);
    EXPECT_DOUBLE_EQ(g.lat_end, 39);
    // Unlisted names get ids from 46 in order of appearance.
    ASSERT_NE(model.FindModelElement(46, 100), nullptr);
    EXPECT_STREQ(model.FindModelElement(46, 100)->name, "var250");
    EXPECT_EQ(model.FindModelElement(46, 100)->times[0].levels.size(), 2u);
    EXPECT_STREQ(model.FindModelElement(47, 100)->name, "var251");

    // The copy takes along the offset and length of its message, and the direct read uses them to
    // find it again.
    micaps_data4 loaded = g;
    ASSERT_EQ(read_grib1_direct(path.c_str(), &loaded), 0);
    // Heights are turned from metres into tens of metres: 5640 becomes 564.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(loaded.gridPtr()[i], hgt_ref[i] * 0.1, 1e-3) << i;
    micaps_data4 t = model.FindModelElement(2, 100)->times[0].grids[0];
    ASSERT_EQ(read_grib1_direct(path.c_str(), &t), 0);
    // Temperatures are turned from Kelvin into Celsius: 288.15 becomes 15.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(t.gridPtr()[i], tmp_ref[i] - 273.15, 1e-3) << i;
    EXPECT_NEAR(t.gridPtr()[0], 15.0, 1e-3);
    EXPECT_GT(t.contour_interval, 0);

    // Without index mode the values are there after one call and must have gone through the same
    // conversion.
    UniversalModel full;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_grib1(path.c_str(), full, false), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(full.FindGridField(1, 100, 0, 0)->gridPtr()[11], hgt_ref[11] * 0.1, 1e-3);
}

TEST(ReadGrib1, BitmapPointsBecomeMissing) {
    std::vector<double> v = ramp(101325, 10), ref;
    // 9999 is the missing value set in encode(), so this point goes into the bitmap.
    v[3] = 9999;
    Field f{2, 0, v};
    f.bitmap = true;
    std::string path = write_file({encode(f, &ref)});
    UniversalModel model;
    ASSERT_EQ(read_grib1(path.c_str(), model, false), 0);
    const micaps_data4* g = model.FindGridField(0, 100, 0, 0);
    ASSERT_NE(g, nullptr);
    // The absent point must be exactly undef, untouched by the scaling that turns 101325 Pa into
    // 1013.25 hPa at its neighbours.
    EXPECT_EQ(g->gridPtr()[3], micaps_data4::undef);
    EXPECT_NEAR(g->gridPtr()[0], 1013.25, 1e-3);
}

// A constant field (no packed bits) with a bitmap, its grid widened to 400 columns in the GDS:
// the bitmap no longer covers the grid, so the message is skipped rather than read past it.
// A 100-octet constant field (no bitmap) whose GDS claims 16639 x 15869 points is skipped, not
// allocated.
TEST(ReadGrib1, HugeConstantFieldIsSkipped) {
    // Twelve equal values need no packed bits, so the message length says nothing about the number
    // of points; the grid size in the header is the sole measure of what would be allocated.
    Bytes m = encode(Field{7, 500, std::vector<double>(12, 5.0)});
    // The grid section follows the 8-octet indicator section and the product section, whose length
    // stands in its first three octets: with 28 there, the grid section starts at 36.
    const size_t gds = 8 + ((size_t(m[8]) << 16) | (size_t(m[9]) << 8) | m[10]);
    // Columns and rows are two big-endian octets each: 16639 is 0x40 0xFF. 16639 x 15869 makes the
    // 264044291 points named in the message.
    m[gds + 6] = 16639 >> 8;
    m[gds + 7] = 16639 & 0xff;
    m[gds + 8] = 15869 >> 8;
    m[gds + 9] = 15869 & 0xff;
    std::string path = write_file({m});
    // Both modes are tried: the size has to be checked while indexing too, not just when values
    // are loaded.
    for (bool index_only : {false, true}) {
        UniversalModel model;
        testing::internal::CaptureStderr();
        read_grib1(path.c_str(), model, index_only);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("a grid of 264044291 points is too large"), std::string::npos) << err;
        EXPECT_EQ(model.FindGridField(7, 500, 0, 0), nullptr);
    }
}

TEST(ReadGrib1, ConstantFieldWithShortBitmapIsSkipped) {
    std::vector<double> v(12, 5.0);
    // One missing point among equal values gives a message with a bitmap but no packed data.
    v[3] = 9999;
    Field f{7, 500, v};
    f.bitmap = true;
    Bytes m = encode(f);
    const size_t gds = 8 + ((size_t(m[8]) << 16) | (size_t(m[9]) << 8) | m[10]);
    // The octets changed next hold the column count only in this type of grid.
    ASSERT_EQ(m[gds + 5], 0);  // latitude-longitude grid
    // 400 is 0x01 0x90. The grid now claims 400 x 3 = 1200 points, while the bitmap was made for
    // 12.
    m[gds + 6] = 400 >> 8;
    m[gds + 7] = 400 & 0xff;
    std::string path = write_file({m});
    for (bool index_only : {false, true}) {
        UniversalModel model;
        testing::internal::CaptureStderr();
        read_grib1(path.c_str(), model, index_only);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("the bitmap is shorter than the grid"), std::string::npos) << err;
        EXPECT_EQ(model.FindGridField(7, 500, 0, 0), nullptr);
    }
}

TEST(ReadGrib1, DirectReadRefusesAChangedFile) {
    Field f{7, 500, ramp(5640, 10)};
    std::string path = write_file({encode(f)});
    UniversalModel model;
    ASSERT_EQ(read_grib1(path.c_str(), model, true), 0);
    micaps_data4 g = model.FindModelElement(1, 100)->times[0].grids[0];
    // 5 x 3 = 15 points are expected, but the message holds 4 x 3 = 12.
    g.nx = 5;  // the indexed grid no longer matches the message
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_grib1_direct(path.c_str(), &g), 4);
    testing::internal::GetCapturedStderr();
    // A refused load must leave the grid without values, as it was after indexing.
    EXPECT_EQ(g.gridPtr(), nullptr);
    // The width is put right again so that the offset is the one thing wrong in the next call.
    g.nx = 4;
    // The offset lies far beyond the end of the small file, which counts as a missing record (3),
    // not as a mismatch (4).
    g.contour_first = 100000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_grib1_direct(path.c_str(), &g), 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "missing GRIB record(s)\n");
}

TEST(ReadGrib1, BadFiles) {
    Field f{7, 500, ramp(5640, 10)};
    Bytes m = encode(f);
    // An edition 2 message starts with the same GRIB letters, so the edition number must be looked
    // at before it is taken for a record.
    codes_handle* h2 = codes_grib_handle_new_from_samples(nullptr, "GRIB2");
    const void* buf;
    size_t size;
    codes_get_message(h2, &buf, &size);
    Bytes g2(static_cast<const unsigned char*>(buf), static_cast<const unsigned char*>(buf) + size);
    codes_handle_delete(h2);
    // 0x47 is the letter G: each byte looks like the start of a message, and none goes on to spell
    // GRIB.
    Bytes garbage(500, 0x47);
    // A message ends in 7777; here its last character is wrong while the length is still right.
    Bytes bad_end = m;
    bad_end[bad_end.size() - 1] = 'x';
    // Result 3 means that no usable record was found, 1 that the file could not be opened or read
    // to its end, 4 that a record is damaged. In "truncated" the first message is whole, so the
    // failing one is record 1, counted from 0.
    struct Case {
        const char* name;
        std::string path;
        int result;
        const char* message;
    } cases[] = {
        {"edition 2 only", write_file({g2}), 3, "missing GRIB record(s)\n"},
        {"empty", write_file({}), 3, "missing GRIB record(s)\n"},
        {"garbage", write_file({garbage}), 3, "missing GRIB record(s)\n"},
        {"truncated", write_file({m, m}, m.size() / 2), 1,
         "error, could not read to end of record 1\n"},
        {"bad end section", write_file({bad_end}), 4, nullptr},
        {"no file", "/nonexistent.grb", 1, "could not open file: /nonexistent.grb\n"},
    };
    for (auto& c : cases) {
        UniversalModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib1(c.path.c_str(), model, true), c.result) << c.name;
        std::string err = testing::internal::GetCapturedStderr();
        // A null message stands for a text that is matched only in part.
        if (c.message) EXPECT_EQ(err, c.message) << c.name;
        else EXPECT_NE(err.find("missing end section"), std::string::npos) << c.name;
        // The source is still unset after a failure, also in "truncated", where a good record came
        // before the bad one.
        EXPECT_EQ(model.source, 0) << c.name;
    }
}

TEST(ReadGrib1, ListFormFiltersAndConvertsSst) {
    Field hgt{7, 500, ramp(5640, 10)}, sst{11, 0, ramp(290, 1)}, odd{250, 500, ramp(1, 1)};
    std::string path = write_file({encode(hgt), encode(sst), encode(odd)});
    std::vector<micaps_data4> grids;
    std::vector<int> ids;
    // A null list takes all the messages, and the grids and ids come back as parallel vectors.
    ASSERT_EQ(read_grib1(path.c_str(), nullptr, 0, grids, ids), 0);
    ASSERT_EQ(grids.size(), 3u);
    // A parameter without a known element is still delivered, marked by the id -1.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, -1}));
    EXPECT_EQ(grids[0].level_type, 100);
    EXPECT_NE(grids[0].gridPtr(), nullptr);
    // With a list of one entry, only messages matching it are kept: the height passes, the other
    // two are dropped.
    tagNCEPELEMENT only[1] = {{1, "HGT", nullptr}};
    std::vector<micaps_data4> some;
    std::vector<int> some_ids;
    ASSERT_EQ(read_grib1(path.c_str(), only, 1, some, some_ids, true), 0);
    EXPECT_EQ(some.size(), 1u);
}

TEST(ReadGrib1, RealEcmwfFile) {
    const char* path = "/usr/share/doc/python-grib-doc/examples/regular_latlon_surface.grib1";
    if (access(path, R_OK) != 0) GTEST_SKIP();
    UniversalModel model;
    ASSERT_EQ(read_grib1(path, model, false), 0);
    ASSERT_EQ(model.elements.size(), 1u);
    EXPECT_STREQ(model.elements[0].name, "2T");
    const micaps_data4& g = model.elements[0].times[0].grids[0];
    EXPECT_EQ(g.nx, 16);
    EXPECT_EQ(g.ny, 31);
    // ecCodes' values, converted to degrees Celsius.
    FILE* f = fopen(path, "rb");
    // The same message is decoded by ecCodes itself, to serve as the reference.
    int err = 0;
    codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err);
    size_t n = 0;
    codes_get_size(h, "values", &n);
    std::vector<double> ref(n);
    codes_get_double_array(h, "values", ref.data(), &n);
    codes_handle_delete(h);
    fclose(f);
    // The count is asserted before the loop, since its indexes reach as far as ecCodes' count and
    // not as far as our grid.
    ASSERT_EQ(n, 16u * 31u);
    for (size_t i = 0; i < n; ++i) EXPECT_NEAR(g.gridPtr()[i], ref[i] - 273.15, 1e-3) << i;
}

// A 48-octet file whose large-message length claims about 1 GB: the reader must refuse it from
// the file's size, without allocating the claimed length first (held here to 256 MB more than
// the process uses, where the allocation would fail as lack of memory).
TEST(ReadGrib1, LengthBeyondTheFileIsNotAllocated) {
    // The length octets are 0xFFFFFF. The top bit marks a large message, whose remaining 23 bits
    // count units of 120 octets: 8388607 x 120 = 1006632840. Edition 1 and the first octets of the
    // product section follow.
    Bytes m = {'G', 'R', 'I', 'B', 0xFF, 0xFF, 0xFF, 1, 0, 0, 28};
    m.resize(48, 0);
    std::string path = write_file({m});
    // The first number in statm is the size of the address space in pages, the quantity that
    // RLIMIT_AS limits.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit held = old;
    // The limit is set from the present use, because a fixed number could lie below what the test
    // process has already mapped.
    held.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    // A tighter limit that was in force already is kept, not raised.
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < held.rlim_cur) held.rlim_cur = old.rlim_cur;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &held), 0);
    UniversalModel model;
    testing::internal::CaptureStderr();
    int r = read_grib1(path.c_str(), model, true);
    std::string err = testing::internal::GetCapturedStderr();
    // The old limit returns before the results are checked, so neither the failure reports nor
    // later tests run short of memory.
    setrlimit(RLIMIT_AS, &old);
    // The library keeps the last message's large-message state for later direct callers.
    ec_large_grib = 0;
    len_ec_bds = 0;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(err, "error, could not read to end of record 0\n");
}

// Every packing width, a grid larger than one block of the decoder and not a multiple of its
// lanes, noisy values: the loaded grid holds ecCodes' values to float precision (edition 1
// unpacks to single precision), converted for the elements that are converted.
TEST(ReadGrib1, LoadedValuesEqualEccodesAtEveryWidth) {
    // 61 x 41 = 2501 points, an odd number. The corners set below, 0 to 60 E and 60 to 20 N in
    // steps of 1, give the same counts.
    const long ni = 61, nj = 41;
    std::vector<double> values(size_t(ni * nj));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 280 + 30 * std::sin(double(i) * 0.37) + std::cos(double(i) * 91.3) * 3;
    // The widths include whole bytes, others that straddle byte borders, and both ends of the
    // range; each is run with the three kinds of conversion.
    for (long bits : {1L, 5L, 8L, 12L, 16L, 17L, 24L, 31L, 32L})
        for (long param : {11L, 7L, 200L}) {  // TMP (to Celsius), HGT (to dam), unlisted
            SCOPED_TRACE("bits " + std::to_string(bits) + " param " + std::to_string(param));
            codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "regular_ll_pl_grib1");
            codes_set_long(h, "centre", 7);
            codes_set_long(h, "table2Version", 2);
            codes_set_long(h, "indicatorOfParameter", param);
            codes_set_long(h, "Ni", ni);
            codes_set_long(h, "Nj", nj);
            codes_set_double(h, "longitudeOfFirstGridPointInDegrees", 0);
            codes_set_double(h, "longitudeOfLastGridPointInDegrees", 60);
            codes_set_double(h, "latitudeOfFirstGridPointInDegrees", 60);
            codes_set_double(h, "latitudeOfLastGridPointInDegrees", 20);
            codes_set_double(h, "iDirectionIncrementInDegrees", 1);
            codes_set_double(h, "jDirectionIncrementInDegrees", 1);
            // The width must be known before the values are set, since setting them packs the
            // data.
            codes_set_long(h, "bitsPerValue", bits);
            codes_set_double_array(h, "values", values.data(), values.size());
            const void* buf;
            size_t size;
            codes_get_message(h, &buf, &size);
            const std::string path =
                write_file({Bytes(static_cast<const unsigned char*>(buf),
                                  static_cast<const unsigned char*>(buf) + size)});
            codes_handle_delete(h);

            // The expected values are decoded from the written file. The input array would not do:
            // with one bit a point can take just two different values.
            FILE* f = fopen(path.c_str(), "rb");
            int err = 0;
            codes_handle* read = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err);
            ASSERT_NE(read, nullptr);
            std::vector<double> expected(values.size());
            size_t n = expected.size();
            codes_get_double_array(read, "values", expected.data(), &n);
            codes_handle_delete(read);
            fclose(f);

            UniversalModel model;
            testing::internal::CaptureStderr();
            ASSERT_EQ(read_grib1(path.c_str(), model, true), 0);
            testing::internal::GetCapturedStderr();
            // The grid is first only indexed and then loaded on its own, so the direct path is the
            // one compared with ecCodes.
            micaps_data4 grid = model.elements[0].times[0].grids[0];
            ASSERT_EQ(read_grib1_direct(path.c_str(), &grid), 0);
            // TMP loses 273.15, HGT is multiplied by 0.1, and the unlisted parameter stays as it
            // is.
            const double subtract = param == 11 ? 273.15 : 0, multiply = param == 7 ? 0.1 : 1;
            double lo = 1e300, hi = -1e300;
            for (size_t i = 0; i < expected.size(); ++i) {
                const double want = expected[i] * multiply - subtract;
                // 1.2e-7 is about 2^-23, one step of single precision. It is scaled by the value
                // before conversion because the rounding happens there: near 0 Celsius the error
                // is still that of a number around 273.
                ASSERT_NEAR(grid.gridPtr()[i], want, std::fabs(expected[i]) * 1.2e-7 + 1e-9) << i;
                lo = std::min(lo, grid.gridPtr()[i]);
                hi = std::max(hi, grid.gridPtr()[i]);
            }
            // The contour range comes from the values loaded.
            UniversalModel whole;
            ASSERT_EQ(read_grib1(path.c_str(), whole, false), 0);
            // The full read must give the very same doubles and the same first contour as the
            // deferred load, so these are compared exactly.
            const micaps_data4& w = whole.elements[0].times[0].grids[0];
            EXPECT_EQ(std::vector<double>(w.gridPtr(), w.gridPtr() + n),
                      std::vector<double>(grid.gridPtr(), grid.gridPtr() + n));
            EXPECT_EQ(w.contour_first, grid.contour_first);
            // These two bounds make the contour range overlap the range of the loaded values,
            // which a leftover offset or length would not ensure.
            EXPECT_LE(grid.contour_first, hi);
            EXPECT_GE(grid.contour_last, lo);
        }
}
