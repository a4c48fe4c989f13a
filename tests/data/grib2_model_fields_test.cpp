/*
 * Checks how whole GRIB2 files become model fields. read_grib2_fields passes each field to a
 * callback, and read_all copies it into an Added record for the checks. read_grib2 instead fills a
 * UniversalModel without grid values, and read_grib2_direct then loads the values of one chosen
 * field. Small inputs are built by chemical_field and written to a scratch file; the tests on real
 * files are skipped when grib_doc_file returns an empty path. One test compares the loaded values
 * with those ecCodes decodes from the same file.
 */
#include <gtest/gtest.h>
#include <eccodes.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/grib2/read_grib2.h"
#include "data/grib2/read_grib2_fields.h"
#include "grib2_fake_field.h"
#include "grib2_oracle_support.h"

namespace {

// Holds its own copies of the strings, so the checks can run after the callback has returned.
struct Added {
    int id, level, level_type;
    std::string name, long_name, level_type_name, unit;
    int year, month, day, hour;
};

// Returns the reader's own result code. When errors is given, it receives what the reader printed
// to stderr; title may be null.
int read_all(const std::string& path, std::vector<Added>* out, std::string* title,
             std::string* errors = nullptr) {
    if (errors) testing::internal::CaptureStderr();
    int result = read_grib2_fields(
        path.c_str(), true,
        [out](const Grib2ModelField& f) {
            // The values are assigned by position, so their order must follow the members of
            // Added.
            out->push_back({f.element_id, f.level, f.level_type, f.name, f.long_name,
                            f.level_type_name, f.level_unit, f.year, f.month, f.day, f.hour});
        },
        title);
    if (errors) *errors = testing::internal::GetCapturedStderr();
    return result;
}

std::string write_bytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = scratch_dir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return path;
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);  // an empty vector's data() may be null
    fclose(f);
    return path;
}

// 2 x 2 lat-lon field with product template 40 (chemical constituent) on the surface.
std::vector<unsigned char> chemical_field(int constituent, int process) {
    FakeField f;
    f.u32(3, 7, 4);
    f.u32(3, 31, 2);
    f.u32(3, 35, 2);
    f.u8(3, 55, 48);
    // Angles are in millionths of a degree: the grid runs from 0 to 1 degree in steps of 1, which
    // gives the 2 points per side set above.
    f.u32(3, 60, 1000000);
    f.s32(3, 56, 1000000);
    f.s32(3, 64, 1000000);
    f.s32(3, 68, 1000000);
    f.resize(4, 58);
    f.u16(4, 8, 40);
    // The constituent takes two octets, so what follows sits two octets later than in template 0:
    // the first surface type is octet 25, not 23.
    f.u16(4, 12, unsigned(constituent));
    f.u8(4, 14, unsigned(process));
    f.u8(4, 25, 1);
    f.u8(4, 31, 255);
    // The point count must match the 2 x 2 grid. Bits per value stay 0, which means a constant
    // field, so section 7 needs no data octets.
    f.u32(5, 6, 4);
    return fake_message(f);
}

}  // namespace

TEST(Grib2ModelFields, RealFileElementsLevelsAndTitle) {
    std::string path = grib_doc_file("gfs.t12z.pgrbf120.2p5deg.grib2");
    if (path.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    std::vector<Added> fields;
    std::string title;
    ASSERT_EQ(read_all(path, &fields, &title), 0);
    EXPECT_EQ(fields.size(), 343u) << "every field of the 307 messages, pairs included";
    // Reference 2011-01-10 12 UTC plus 120 hours.
    EXPECT_EQ(title,
              "2011\xC4\xEA"
              "01\xD4\xC2"
              "10\xC8\xD5"
              "12\xCA\xB1"
              "00\xB7\xD6"
              "NCEP\xC4\xA3\xCA\xBD\xCA\xFD\xBE\xDD");
    const Added& hgt = fields[0];
    EXPECT_EQ(hgt.id, 1);
    EXPECT_EQ(hgt.name, "HGT");
    EXPECT_EQ(hgt.long_name, "Geopotential height [10gpm]");
    EXPECT_EQ(hgt.level, 10);
    EXPECT_EQ(hgt.level_type, 100);
    EXPECT_EQ(hgt.level_type_name, "Isobaric");
    EXPECT_EQ(hgt.unit, "hPa");
    // Fields carry the valid time, 10 + 5 days = 15, while the title above keeps the reference day
    // 10.
    EXPECT_EQ(hgt.day, 15);
    EXPECT_EQ(hgt.hour, 12);
    // Unlisted elements get ids from 46 upward in order of first appearance.
    std::vector<std::string> unlisted;
    // A name is collected when its id is the next free one: after 46 and 47, only 48 adds a name.
    // If an id were never used, the higher ones would break the upper bound checked in the last
    // loop.
    for (const Added& f : fields)
        if (f.id >= 46 && size_t(f.id - 46) == unlisted.size()) unlisted.push_back(f.name);
    ASSERT_GE(unlisted.size(), 2u);
    EXPECT_EQ(unlisted[0], "O3MR");
    for (const Added& f : fields) EXPECT_LT(f.id, 46 + int(unlisted.size()));
}

TEST(Grib2ModelFields, LongExtendedNamesStayDistinct) {
    // The two fields differ only in the generating process, and both messages go into one file.
    std::vector<unsigned char> a = chemical_field(60007, 0), b = chemical_field(60007, 6);
    a.insert(a.end(), b.begin(), b.end());
    std::vector<Added> fields;
    std::string title;
    ASSERT_EQ(read_all(write_bytes("chemistry.grb", a), &fields, &title), 0);
    ASSERT_EQ(fields.size(), 2u);
    // This name already fills the 31 characters allowed for the second one, so the second cannot
    // be told apart by simply adding to the end.
    EXPECT_EQ(fields[0].name, "TMP.Total_Inorganic_Chlorine_Ex");
    EXPECT_EQ(fields[0].id, 46);
    EXPECT_EQ(fields[1].id, 47);
    EXPECT_NE(fields[1].name, fields[0].name);
    EXPECT_LE(fields[1].name.size(), 31u);
}

TEST(Grib2ModelFields, FilesWithoutFieldsFail) {
    std::vector<unsigned char> truncated = chemical_field(3, 0);
    // The message has 203 octets. Cutting at 60 ends inside section 3, which starts after 16 + 21
    // = 37 octets.
    truncated.resize(60);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
    } cases[] = {
        {"empty", {}, 4},
        {"garbage", std::vector<unsigned char>(5000, 'G'), 4},
        {"truncated message", truncated, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Added> fields;
        // A preset value shows that a failed read leaves the caller's title alone.
        std::string title = "untouched", errors;
        EXPECT_EQ(read_all(write_bytes("bad.grb", c.bytes), &fields, &title, &errors), c.result);
        EXPECT_TRUE(fields.empty());
        EXPECT_EQ(title, "untouched");
        EXPECT_NE(errors.find("read_grib2: no GRIB edition 2 field could be read"),
                  std::string::npos)
            << errors;
    }
    std::vector<Added> fields;
    std::string errors;
    // A file that cannot be opened gives 1, unlike the 4 for a file without readable fields, and
    // prints this one line only.
    EXPECT_EQ(read_all("/nonexistent.grb", &fields, nullptr, &errors), 1);
    EXPECT_EQ(errors, "read_grib2: could not open file: /nonexistent.grb\n");
}

// The whole path the shell takes: index a real file into a model, find a grid, load it alone.
TEST(Grib2ModelFields, FileOpensAsModelAndGridsLoadOnDemand) {
    std::string path = grib_doc_file("gfs.t12z.pgrbf120.2p5deg.grib2");
    if (path.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    UniversalModel model;
    ASSERT_EQ(read_grib2(path.c_str(), model, true), 0);
    EXPECT_EQ(model.source, 107);
    EXPECT_EQ(std::string(model.path), path);
    EXPECT_EQ(std::string(model.title).substr(0, 4), "2011");
    size_t grids = 0;
    // Indexing must leave the grids unloaded; values come only from the later call for a single
    // field.
    for (const micaps_data4& g : model) {
        EXPECT_EQ(g.gridPtr(), nullptr);
        grids++;
    }
    EXPECT_GT(grids, 300u);
    // Element 1 on level type 100 is the HGT of the first test, here at 500 hPa. The date is the
    // valid time, day 15, not the reference day 10.
    micaps_data4* hgt = model.FindGridField(1, 100, 2011, 1, 15, 12, 0, 0, 500);
    ASSERT_NE(hgt, nullptr);
    micaps_data4 loaded = *hgt;
    ASSERT_EQ(read_grib2_direct(path.c_str(), &loaded), 0);

    // ecCodes' 500 hPa geopotential height of the same file, in dagpm.
    FILE* f = fopen(path.c_str(), "rb");
    int err = 0;
    std::vector<double> oracle;
    while (codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err)) {
        char name[64];
        // len passes the buffer size in and the string length out, so it has to be set again for
        // each message.
        size_t len = sizeof name;
        long level = 0;
        codes_get_string(h, "shortName", name, &len);
        codes_get_long(h, "level", &level);
        // Only the first match is kept, so a later one cannot overwrite the values.
        if (std::string(name) == "gh" && level == 500 && oracle.empty()) {
            size_t n = 0;
            codes_get_size(h, "values", &n);
            oracle.resize(n);
            codes_get_double_array(h, "values", oracle.data(), &n);
        }
        codes_handle_delete(h);
    }
    fclose(f);
    // Both sizes must agree before the loop indexes the two arrays together.
    ASSERT_EQ(oracle.size(), size_t(loaded.nx * loaded.ny));
    // ecCodes gives gpm and the loaded grid holds dagpm, so 5500 is compared as 550. The
    // comparison goes by index, so the point order must match too.
    for (size_t k = 0; k < oracle.size(); k++)
        ASSERT_NEAR(loaded.gridPtr()[k], float(oracle[k]) * 0.1, 1e-3) << k;
    EXPECT_LT(loaded.contour_first, loaded.contour_last);
}

// NCEP's 80 km Lambert grid: kept in its own projection, with its standard parallels and sphere.
TEST(Grib2ModelFields, LambertFileKeepsItsOwnProjection) {
    std::string path = grib_doc_file("eta.grb");
    if (path.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    UniversalModel model;
    ASSERT_EQ(read_grib2(path.c_str(), model, true), 0);
    // An empty model has no first field to dereference, so the test has to stop here.
    ASSERT_NE(model.begin(), model.end());
    const micaps_data4& g = *model.begin();
    EXPECT_EQ(g.projection, 30);
    EXPECT_EQ(g.nx, 93);
    EXPECT_EQ(g.ny, 65);
    EXPECT_DOUBLE_EQ(g.lat_start, 12.19);
    // Longitudes stay in the 0-360 range: 226.541 is 133.459 west.
    EXPECT_DOUBLE_EQ(g.lon_start, 226.541);
    // In this projection lon_end is not the longitude of the last grid point, so it must not be
    // used to work out the grid's extent.
    EXPECT_DOUBLE_EQ(g.lon_end, 265);  // orientation
    EXPECT_DOUBLE_EQ(g.lat_end, 25);
    EXPECT_DOUBLE_EQ(g.lon_step, 81271);  // m, rows from the south
    EXPECT_DOUBLE_EQ(g.lat_step, 81271);
    EXPECT_DOUBLE_EQ(g.projection_param.standard_parallel1, 25);
    EXPECT_DOUBLE_EQ(g.projection_param.standard_parallel2, 25);
    EXPECT_DOUBLE_EQ(g.projection_param.earth_major, 6371229);
    EXPECT_DOUBLE_EQ(g.projection_param.earth_minor, 6371229);
}
