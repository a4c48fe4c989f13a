// The grib_api reader on messages written by ecCodes, and against the GRIB1 reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/grib2/read_grib2.h"
#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What encode needs for one message. Tests fill it by position, so the order of the fields
// matters.
struct Spec {
    const char* sample;
    const char* short_name;
    long level;
    // Twelve numbers, one for each point of the 4 x 3 grid that encode sets up.
    std::vector<double> values;
    // An end of 0 leaves the sample's own step in place, and start is then ignored.
    long start = 0, end = 0;
    bool bitmap = false;
};

// The handle's message; the handle is deleted.
Bytes message_of(grib_handle* h) {
    // The pointer leads into memory owned by the handle, so the bytes are copied out before the
    // handle is deleted.
    const void* buf;
    size_t size;
    grib_get_message(h, &buf, &size);
    Bytes out(static_cast<const unsigned char*>(buf),
              static_cast<const unsigned char*>(buf) + size);
    grib_handle_delete(h);
    return out;
}

// Builds a message on a grid of 4 x 3 points: 100 to 101.5 degrees east (100 + 3 x 0.5) and 40
// down to 39 north (40 - 2 x 0.5). With decoded given, it also returns the values as they read
// back after packing, which tests can compare with far more tightly than with the numbers they put
// in.
Bytes encode(const Spec& s, std::vector<double>* decoded = nullptr) {
    grib_handle* h = grib_handle_new_from_samples(nullptr, s.sample);
    grib_set_long(h, "Ni", 4);
    grib_set_long(h, "Nj", 3);
    grib_set_double(h, "longitudeOfFirstGridPointInDegrees", 100);
    grib_set_double(h, "longitudeOfLastGridPointInDegrees", 101.5);
    grib_set_double(h, "latitudeOfFirstGridPointInDegrees", 40);
    grib_set_double(h, "latitudeOfLastGridPointInDegrees", 39);
    grib_set_double(h, "iDirectionIncrementInDegrees", 0.5);
    grib_set_double(h, "jDirectionIncrementInDegrees", 0.5);
    grib_set_long(h, "dataDate", 20240102);
    grib_set_long(h, "dataTime", 0);
    size_t len = strlen(s.short_name);
    grib_set_string(h, "shortName", s.short_name, &len);
    grib_set_long(h, "level", s.level);
    if (s.end) {
        const char* type = "accum";
        size_t n = strlen(type);
        grib_set_string(h, "stepType", type, &n);
        grib_set_long(h, "startStep", s.start);
        grib_set_long(h, "endStep", s.end);
    }
    grib_set_long(h, "bitsPerValue", 16);
    if (s.bitmap) {
        // The missing value and the bitmap flag have to be set before the values: the packing
        // happens when the array is set, and 9999 is turned into a gap at that point.
        grib_set_double(h, "missingValue", 9999);
        grib_set_long(h, "bitmapPresent", 1);
    }
    grib_set_double_array(h, "values", s.values.data(), s.values.size());
    if (decoded) {
        // On entry n is the room in the buffer; the call stores the number of values there.
        size_t n = 12;
        decoded->resize(n);
        grib_get_double_array(h, "values", decoded->data(), &n);
    }
    return message_of(h);
}

Bytes sample_message(const char* sample) {
    return message_of(grib_handle_new_from_samples(nullptr, sample));
}

// Writes the parts back to back under a fresh name, so a message's byte offset is the summed size
// of the parts before it. The counter keeps files of one run apart, and an empty list makes an
// empty file.
std::string write_file(const std::vector<Bytes>& parts) {
    static int serial = 0;
    std::string path = testing::TempDir() + "gribapi_" + std::to_string(++serial) + ".grb";
    FILE* f = fopen(path.c_str(), "wb");
    for (const Bytes& b : parts) fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    return path;
}

// Twelve values to match the grid: ramp(288.15, 0.5) runs from 288.15 to 293.65.
std::vector<double> ramp(double start, double step) {
    std::vector<double> v(12);
    for (int i = 0; i < 12; ++i) v[i] = start + step * i;
    return v;
}

}  // namespace

TEST(ReadGribApi, BothEditionsIndexAndLoad) {
    for (const char* sample : {"regular_ll_pl_grib1", "regular_ll_pl_grib2"}) {
        std::vector<double> t_ref, gh_ref;
        Bytes t = encode({sample, "t", 850, ramp(288.15, 0.5)}, &t_ref);
        Bytes gh = encode({sample, "gh", 500, ramp(5640, 3)}, &gh_ref);
        // The 850 level of t comes first and its 500 level last, with gh between them, so the file
        // order differs from the level order checked below.
        std::string path = write_file({t, gh, encode({sample, "t", 500, ramp(250, 1)})});
        UniversalModel model;
        // With true the reader builds an index: grids get their description and place in the file
        // but no values.
        ASSERT_EQ(read_grib_gribapi(path.c_str(), "", model, true), 0) << sample;
        EXPECT_EQ(model.source, 108);
        EXPECT_EQ(std::string(model.title), "2024-01-02 00UTC ecmf model output");
        const tagUniversalModelElement* te = model.FindModelElement(2, 100);
        ASSERT_NE(te, nullptr) << sample;
        // Levels come out ascending whatever the file order, and grids run parallel to them, so
        // grids[1] below is the 850 level.
        EXPECT_EQ(te->times[0].levels, (std::vector<int>{500, 850}));
        EXPECT_STREQ(te->level_unit, "hPa");
        const micaps_data4& g850 = te->times[0].grids[1];
        EXPECT_EQ(g850.gridPtr(), nullptr);
        EXPECT_EQ(g850.contour_first, 0);  // byte offset of the first message
        EXPECT_STREQ(g850.description, "2024010200_000_ecmf850hPa_t");
        // Negative because the rows run from north to south.
        EXPECT_DOUBLE_EQ(g850.lat_step, -0.5);
        // The load works on a copy of the index entry and finds its message through the byte
        // offset kept in contour_first.
        micaps_data4 loaded = g850;
        ASSERT_EQ(read_grib_gribapi_direct(path.c_str(), &loaded), 0);
        // Kelvin becomes Celsius: 288.15 - 273.15 = 15. This check is loose because 16-bit packing
        // rounds the input; the loop below compares with the decoded values and can be strict.
        EXPECT_NEAR(loaded.gridPtr()[0], 15.0, 1e-2);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(loaded.gridPtr()[i], t_ref[i] - 273.15, 1e-6) << i;
        micaps_data4 h = model.FindModelElement(1, 100)->times[0].grids[0];
        // The gh message is the second in the file, so its offset is the size of the first.
        EXPECT_EQ(h.contour_first, double(t.size()));
        ASSERT_EQ(read_grib_gribapi_direct(path.c_str(), &h), 0);
        // Heights are scaled by 0.1 on loading, so 5640 becomes 564.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(h.gridPtr()[i], gh_ref[i] * 0.1, 1e-6) << i;
        micaps_data4 beyond = g850;
        // An offset past the end of the file has to fail without leaving a grid allocated.
        beyond.contour_first = 1e6;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib_gribapi_direct(path.c_str(), &beyond), -1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(beyond.gridPtr(), nullptr);
    }
}

TEST(ReadGribApi, MissingValuesAndAccumulations) {
    std::vector<double> v = ramp(1, 1);
    // Replaces the 6 that the ramp has at this point with the number encode declares as missing.
    v[5] = 9999;
    std::string path = write_file({encode({"regular_ll_sfc_grib2", "tp", 0, v, 0, 6, true}),
                                   encode({"regular_ll_sfc_grib2", "tp", 0, ramp(2, 1), 0, 12})});
    UniversalModel model;
    ASSERT_EQ(read_grib_gribapi(path.c_str(), "", model, false), 0);
    const tagUniversalModelElement* tp = model.FindModelElement(30, 1);
    ASSERT_NE(tp, nullptr);
    // Both messages share the start of their range, so it is the differing ends that must keep
    // them as two times.
    ASSERT_EQ(tp->times.size(), 2u);
    // Valid at the end of their step ranges: 6 h and 12 h after the reference time.
    EXPECT_EQ(tp->times[0].hour, 6);
    EXPECT_EQ(tp->times[1].hour, 12);
    EXPECT_EQ(tp->times[0].second, 6);  // the step range tells accumulations apart
    const micaps_data4& g = tp->times[0].grids[0];
    EXPECT_EQ(g.gridPtr()[5], micaps_data4::undef);
    // The present values go no higher than 12, so a top contour below 100 shows that the missing
    // point was left out of the range.
    EXPECT_LT(g.contour_last, 100);
}

TEST(ReadGribApi, UnsupportedGridStopsWithTheGridsSoFar) {
    std::string path = write_file({encode({"regular_ll_pl_grib2", "t", 850, ramp(288, 1)}),
                                   encode({"regular_ll_pl_grib2", "u", 850, ramp(1, 1)}),
                                   sample_message("reduced_gg_pl_32_grib2")});
    UniversalModel model;
    testing::internal::CaptureStderr();
    // The third message has a reduced grid. The call reports failure, yet the t and u grids
    // indexed before it stay in the model.
    EXPECT_EQ(read_grib_gribapi(path.c_str(), "", model, true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unsupported grid type: reduced_gg\n");
    EXPECT_EQ(model.elements.size(), 2u);
    UniversalModel none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_grib_gribapi("/nonexistent.grb", "", none, true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fail to open file /nonexistent.grb\n");
    // Bytes without any GRIB message are not an error: the result is 0 with an empty model, unlike
    // the file that cannot be opened.
    UniversalModel garbage;
    EXPECT_EQ(read_grib_gribapi(write_file({Bytes(300, 'x')}).c_str(), "", garbage, true), 0);
    EXPECT_TRUE(garbage.elements.empty());
}

TEST(ReadGribApi, SameModelAsTheGrib1Reader) {
    std::string path = write_file({encode({"regular_ll_pl_grib1", "t", 850, ramp(288, 1)}),
                                   encode({"regular_ll_pl_grib1", "t", 500, ramp(250, 1)}),
                                   encode({"regular_ll_pl_grib1", "u", 500, ramp(5, 1)})});
    UniversalModel a, b;
    // The two readers take the same file, both loading values, and must build matching models.
    ASSERT_EQ(read_grib_gribapi(path.c_str(), "", a, false), 0);
    ASSERT_EQ(read_grib1(path.c_str(), b, false), 0);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    // Elements are paired by position, so the readers must also agree on their order.
    for (size_t i = 0; i < a.elements.size(); ++i) {
        EXPECT_EQ(a.elements[i].id, b.elements[i].id);
        EXPECT_EQ(a.elements[i].level_type, b.elements[i].level_type);
        EXPECT_EQ(a.elements[i].times[0].levels, b.elements[i].times[0].levels);
        EXPECT_EQ(a.elements[i].times[0].hour, b.elements[i].times[0].hour);
        // Values are compared for the first grid of the first time, which for t is the 500 level.
        for (int k = 0; k < 12; ++k)
            EXPECT_NEAR(a.elements[i].times[0].grids[0].gridPtr()[k],
                        b.elements[i].times[0].grids[0].gridPtr()[k], 1e-3);
    }
}

namespace {

// Returns an empty vector when the file cannot be opened; callers find that out by asserting the
// exact size.
Bytes read_bytes(const char* path) {
    Bytes out;
    FILE* f = fopen(path, "rb");
    if (!f) return out;
    // The character stays an int until it has been compared, since as a char the byte 0xff could
    // be mistaken for EOF.
    for (int c; (c = fgetc(f)) != EOF;) out.push_back(static_cast<unsigned char>(c));
    fclose(f);
    return out;
}

// Appends at most count bytes of b to a copy of a; a count below the size of b yields a message
// cut short.
Bytes joined(Bytes a, const Bytes& b, size_t count) {
    for (size_t i = 0; i < count && i < b.size(); ++i) a.push_back(b[i]);
    return a;
}

// Overwrites bytes in a copy without changing its length; whatever would fall past the end is
// dropped.
Bytes with_bytes(Bytes b, size_t at, const Bytes& put) {
    for (size_t i = 0; i < put.size() && at + i < b.size(); ++i) b[at + i] = put[i];
    return b;
}

}  // namespace

// Sections that run past their message made ecCodes free a buffer twice or loop: each such file
// is refused with one line, before ecCodes reads it, by all three ways in.
TEST(ReadGribApi, DamagedSectionsAreRefusedBeforeEcCodesReadsThem) {
    const Bytes good =
        read_bytes("/usr/share/doc/python-grib-doc/examples/regular_latlon_surface.grib2");
    // The byte positions below hold for this exact file, so another size stops the test before
    // damage lands in the wrong place.
    ASSERT_EQ(good.size(), 1188u) << "python-grib-doc is not installed";
    // Positions count from 0. A section opens with a 4-byte length followed by its number: section
    // 5 starts at byte 160, so byte 164 holds its number, and the last four bytes, from 1184, are
    // the closing 7777.
    struct Case {
        const char* what;
        Bytes file;
        // A fragment of the expected message, looked up in the captured output.
        const char* fault;
    } cases[] = {
        {"section 4 length", with_bytes(good, 127, {0x7f, 0xff, 0xff, 0xff}),
         "message 1 at byte 0 has a section"},
        {"section 6 length", with_bytes(good, 178, {0xff, 0xff, 0xff, 0xff}), "runs past its end"},
        {"section 7 length 0", with_bytes(good, 187, {0, 0, 0, 0}), "runs past its end"},
        {"section 5 length", with_bytes(good, 157, {0xff, 0xff, 0xff, 0xff}),
         "has a section 5 that runs past"},
        {"section 5 numbered 3", with_bytes(good, 164, {3}), "has a section 3 out of order"},
        {"cut short", Bytes(good.begin(), good.end() - 100), "is cut short"},
        {"no 7777", with_bytes(good, 1184, {'7', '7', '7', 'x'}), "does not end in 7777"},
        {"second message cut", joined(good, good, 600), "message 2 at byte 1188 is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_file({c.file});
        UniversalModel index, full;
        // One capture spans the three calls: the return values are checked call by call, the text
        // once for them together.
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib_gribapi(path.c_str(), "", index, true), -1);
        EXPECT_EQ(read_grib_gribapi(path.c_str(), "", full, false), -1);
        std::vector<micaps_data4> grids;
        std::vector<int> ids;
        // This overload fills plain vectors of grids and ids instead of a model.
        EXPECT_EQ(read_grib_gribapi(path.c_str(), grids, ids, ""), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("read_grib_gribapi(): " + path + ": damaged GRIB file: message "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(c.fault), std::string::npos) << said;
        // Empty even when just the second message is damaged, so the whole file has to be checked
        // before its first message is indexed.
        EXPECT_TRUE(index.elements.empty());
        EXPECT_TRUE(grids.empty());
    }
    // The sound file, and the same file after some bytes of no GRIB, still read.
    const Bytes padded = joined(Bytes(40, 'x'), good, good.size());
    // The file holds the bytes twice, so in the padded case the 40 foreign bytes also stand
    // between the messages. Both copies are the same field and end up in one element.
    for (const Bytes& b : {good, padded}) {
        UniversalModel model;
        EXPECT_EQ(read_grib_gribapi(write_file({b, b}).c_str(), "", model, false), 0);
        EXPECT_EQ(model.elements.size(), 1u);
    }
}

// A message naming a grid, product or packing template ecCodes has no definition of cannot be
// read by it (and leaves memory behind in it): such a file is refused with the template it names.
TEST(ReadGribApi, TemplatesEcCodesHasNoDefinitionOfAreRefusedByName) {
    const Bytes good =
        read_bytes("/usr/share/doc/python-grib-doc/examples/regular_latlon_surface.grib2");
    ASSERT_EQ(good.size(), 1188u) << "python-grib-doc is not installed";
    // Sections 3, 4 and 5 start at bytes 54, 126 and 160; their template numbers at octets 13,
    // 8 and 10.
    const struct {
        Bytes file;
        const char* said;
    } cases[] = {
        {with_bytes(good, 66, {0, 6}), "names grid template 3.6, which ecCodes cannot read"},
        {with_bytes(good, 133, {0, 200}),
         "names product template 4.200, which ecCodes cannot read"},
        {with_bytes(good, 169, {0, 5}), "names packing template 5.5, which ecCodes cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string path = write_file({c.file});
        UniversalModel index;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib_gribapi(path.c_str(), "", index, true), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        // The text has no "damaged GRIB file" in it: these messages are whole, and the refusal
        // names the template instead.
        EXPECT_NE(said.find("read_grib_gribapi(): " + path + ": message 1 at byte 0 " + c.said),
                  std::string::npos)
            << said;
        EXPECT_TRUE(index.elements.empty());
    }
}

// A constant field packs no values, so nothing in the file bounds its grid: the ecCodes reader
// and the edition 2 decoder take grids up to 2^26 points and skip larger ones with a line.
TEST(ReadGribApi, ConstantFieldsOnGridsBeyondTheBoundAreSkipped) {
    // 8192 x 8192 is 67108864, exactly 2^26 and still accepted; 8193 x 8193 is 67125249, just
    // above.
    for (const int side : {8192, 8193}) {
        SCOPED_TRACE(side);
        // The empty file serves to reserve a fresh name, which grib_set then overwrites.
        const std::string path = write_file({});
        const std::string points = std::to_string(long(side) * side);
        ASSERT_EQ(
            std::system(("grib_set -s Ni=" + std::to_string(side) + ",Nj=" + std::to_string(side) +
                         ",numberOfDataPoints=" + points + ",numberOfValues=" + points +
                         " /usr/share/eccodes/samples/GRIB2.tmpl " + path)
                            .c_str()),
            0);
        const bool within = side == 8192;
        UniversalModel ecc, ours;
        std::vector<micaps_data4> grids;
        std::vector<int> ids;
        testing::internal::CaptureStderr();
        // Skipping a message that is too large is no failure for this index call, so it returns 0
        // on both sides of the bound, while read_grib2 succeeds just within it.
        EXPECT_EQ(read_grib_gribapi(path.c_str(), "", ecc, true), 0);
        EXPECT_EQ(read_grib2(path.c_str(), ours, true) == 0, within);
        if (!within) {
            // The overload that fills vectors does fail on the larger grid, so it is called for
            // that side alone.
            EXPECT_EQ(read_grib_gribapi(path.c_str(), grids, ids, ""), -1);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ecc.elements.size(), within ? 1u : 0u);
        EXPECT_EQ(ours.elements.size(), within ? 1u : 0u);
        // Comparing with !within works both ways: the line must appear above the bound and must be
        // absent at it.
        EXPECT_EQ(said.find("read_grib_gribapi: message 1: a grid of " + points +
                            " points is too large\n") != std::string::npos,
                  !within)
            << said;
        EXPECT_EQ(said.find("read_grib2: field 1.1: a grid of " + points +
                            " points is too large\n") != std::string::npos,
                  !within)
            << said;
        // This text has no message number, so the first line looked for above cannot satisfy it.
        EXPECT_EQ(said.find("read_grib_gribapi: a grid of " + points + " points is too large\n") !=
                      std::string::npos,
                  !within)
            << said;
    }
}

namespace {

// An ecCodes GRIB1 message of ni x nj points at 24 bits, its values a ramp.
Bytes wide_grib1(long ni, long nj) {
    grib_handle* h = grib_handle_new_from_samples(nullptr, "GRIB1");
    grib_set_long(h, "Ni", ni);
    grib_set_long(h, "Nj", nj);
    grib_set_double(h, "latitudeOfFirstGridPointInDegrees", 60);
    // The last row and column are derived from the counts, so corners and increments agree: 1500
    // rows end at 60 - 1499 x 0.02 = 30.02.
    grib_set_double(h, "latitudeOfLastGridPointInDegrees", 60 - (nj - 1) * 0.02);
    grib_set_double(h, "longitudeOfFirstGridPointInDegrees", 60);
    grib_set_double(h, "longitudeOfLastGridPointInDegrees", 60 + (ni - 1) * 0.02);
    grib_set_double(h, "iDirectionIncrementInDegrees", 0.02);
    grib_set_double(h, "jDirectionIncrementInDegrees", 0.02);
    grib_set_long(h, "bitsPerValue", 24);
    std::vector<double> values(size_t(ni * nj));
    // The values repeat after 977 points and stay between 250 and 298.8, so the field is not
    // constant and its values really take up space.
    for (size_t i = 0; i < values.size(); ++i) values[i] = 250 + double(i % 977) * 0.05;
    grib_set_double_array(h, "values", values.data(), values.size());
    return message_of(h);
}

}  // namespace

// The top bit of a GRIB1 length: part of the plain length of an 8 to 16 MB message, and ECMWF's
// large form (units of 120, the data section's length its padding below 120) beyond 16 MB, as
// ecCodes writes and reads them; both read. A length that cannot be either within the file
// (ecCodes kept 32 KB of each) is refused before ecCodes reads it.
TEST(ReadGribApi, Grib1LengthsWithTheirTopBitSet) {
    const Bytes surface =
        read_bytes("/usr/share/doc/python-grib-doc/examples/regular_latlon_surface.grib1");
    ASSERT_EQ(surface.size(), 1200u) << "python-grib-doc is not installed";
    const size_t data = 8 + 52 + 32;  // the product and grid sections before the data section
    // Its 1100 bytes in the large form: 10 x 120 - 104 + 4.
    const Bytes large_form =
        with_bytes(with_bytes(Bytes(surface.begin(), surface.begin() + 1100), 4, {0x80, 0, 10}),
                   data, {0, 0, 104});
    for (const Bytes& message : {wide_grib1(3000, 1500), wide_grib1(4000, 1500), large_form}) {
        SCOPED_TRACE(message.size());
        // Byte 4 is the high byte of the length, so this confirms that the message does exercise
        // the top bit.
        EXPECT_EQ(message[4] & 0x80, 0x80);
        // Two copies make the readers step over the first by its length; being the same field,
        // they still give one element.
        const std::string path = write_file({message, message});
        UniversalModel ecc, ours;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib_gribapi(path.c_str(), "", ecc, true), 0);
        EXPECT_EQ(read_grib1(path.c_str(), ours, true), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ecc.elements.size(), 1u) << said;
        EXPECT_EQ(ours.elements.size(), 1u) << said;
        // The larger files take up to 36 MB, so they are removed at once.
        unlink(path.c_str());
    }
    // In the first case the data section keeps its own length, so the total is read as plain. In
    // the others a data length of 16 selects the large form: 255 x 120 - 16 + 4 = 30588 exceeds
    // the file, and 0 x 120 - 16 + 4 is negative, less than the sections need.
    struct Case {
        Bytes file;
        const char* fault;
    } cases[] = {
        {with_bytes(surface, 4, {0xff, 0xff, 0xff}), "is cut short (16777215 bytes declared"},
        {with_bytes(with_bytes(surface, 4, {0x80, 0x00, 0xff}), data, {0, 0, 16}),
         "is cut short (30588 bytes declared"},
        {with_bytes(with_bytes(surface, 4, {0x80, 0x00, 0x00}), data, {0, 0, 16}),
         "is shorter than its sections"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        UniversalModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib_gribapi(write_file({c.file}).c_str(), "", model, true), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("damaged GRIB file: message 1 at byte 0 " + std::string(c.fault)),
                  std::string::npos)
            << said;
    }
}
