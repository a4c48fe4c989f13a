/*
 * Exercises the path from a GRIB2 file to a micaps_data4 grid in its two steps. read_grib2_common
 * first walks the file and fills in headers without values; read_grib2_direct then takes such a
 * grid, uses the locator stored in its contour fields to find the field again, and loads the
 * converted values. Input comes from small hand-made messages, real sample files checked against
 * ecCodes, and damaged fixtures.
 */
#include <gtest/gtest.h>
#include <eccodes.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/grib2/grib2_grid.h"
#include "data/grib2/grib2_message.h"
#include "data/grib2/read_grib2.h"
#include "data/grib2/read_grib2_common.h"
#include "grib2_fake_field.h"
#include "grib2_oracle_support.h"

namespace {

// All fields of a file as read_grib2_common delivers them in index-only mode; results
// other than 0 and 1 end the walk and are returned in *last.
std::vector<micaps_data4> index_fields(const std::string& path, int* last = nullptr,
                                       std::string* errors = nullptr, size_t max_fields = 100000) {
    std::vector<micaps_data4> grids;
    FILE* f = fopen(path.c_str(), "rb");
    micaps_data4 grid;
    unsigned char* message = nullptr;
    unsigned char* sec[9];
    int element = -1, result = 0;
    if (errors) testing::internal::CaptureStderr();
    // The call with mode 0 comes before the walk; the calls with mode 1 then step through the
    // fields, sharing message, sec and element between them.
    read_grib2_common(0, f, &message, sec, &element, grid, true);
    while (grids.size() < max_fields) {
        micaps_data4 g;
        result = read_grib2_common(1, f, &message, sec, &element, g, true);
        // Result 0 delivers a field and 1 means a field was passed over, so the walk goes on after
        // both.
        if (result == 0) grids.push_back(g);
        else if (result != 1) break;
    }
    if (errors) *errors = testing::internal::GetCapturedStderr();
    // When the walk stops at max_fields instead of at the end of the file, this is 0, the result
    // of the last field taken.
    if (last) *last = result;
    fclose(f);
    return grids;
}

// 2 x 2 regular lat-lon field of TMP at 500 hPa, constant 288.15 K, forecast hour 24.
FakeField small_field() {
    // The setters take section, first octet and value, with octets counted from 1 as in the GRIB2
    // tables. Angles are in micro-degrees, so 40000000 is 40 degrees, and the pressure level is in
    // Pa, so 50000 is 500 hPa.
    FakeField f;
    f.u32(3, 7, 4);
    f.u32(3, 31, 2);
    f.u32(3, 35, 2);
    f.s32(3, 47, 40000000);
    f.u32(3, 51, 100000000);
    // 48 is 0x30, the two flag bits saying that the i and j increments are given.
    f.u8(3, 55, 48);
    f.s32(3, 56, 39000000);
    f.u32(3, 60, 101000000);
    f.s32(3, 64, 1000000);
    f.s32(3, 68, 1000000);
    f.u8(3, 72, 0x40);
    f.u8(4, 18, 1);
    f.s32(4, 19, 24);
    f.u8(4, 23, 100);
    f.u8(4, 24, 0);
    f.s32(4, 25, 50000);
    f.u8(4, 29, 255);
    // The value count in section 5 agrees with the 4 points of section 3 and with 2 x 2; a test
    // that changes one of them has to decide about the others.
    f.u32(5, 6, 4);
    f.f32(5, 12, 288.15f);
    return f;
}

// Writes one message per field, back to back, into the scratch directory. A file of the same name
// is overwritten, so a loop may reuse one name as long as it is done with the previous file.
std::string write_messages(const std::string& name, std::vector<FakeField> fields) {
    std::string path = scratch_dir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    for (FakeField& field : fields) {
        std::vector<unsigned char> m = fake_message(field);
        fwrite(m.data(), 1, m.size(), f);
    }
    fclose(f);
    return path;
}

}  // namespace

TEST(Grib2Reader, HeaderOfAHandMadeField) {
    std::string path = write_messages("small.grb", {small_field()});
    std::vector<micaps_data4> grids = index_fields(path);
    ASSERT_EQ(grids.size(), 1u);
    const micaps_data4& g = grids[0];
    EXPECT_STREQ(g.description, "2024010200_024NCEP_500hPaTMP");
    EXPECT_EQ(g.forecast_hour, 24);
    EXPECT_EQ(g.level, 500);
    EXPECT_EQ(g.level_type, 100);
    EXPECT_EQ(g.nx, 2);
    EXPECT_DOUBLE_EQ(g.lat_start, 40.0);
    EXPECT_DOUBLE_EQ(g.lat_step, 1.0);  // rows run south to north here
    EXPECT_DOUBLE_EQ(g.lon_end, 101.0);
    EXPECT_EQ(g.gridPtr(), nullptr) << "index-only mode keeps no values";
    // In index-only mode these three fields hold the locator for read_grib2_direct: contour_first
    // is the byte offset of the message, here 0 for the first one, and contour_interval the number
    // of the field in it, counted from 1.
    EXPECT_EQ(g.contour_first, 0.0);
    EXPECT_EQ(g.contour_interval, 1.0);
    EXPECT_EQ(g.contour_last, 1.0);

    // Loading works on a copy, because the direct reader needs the locator and header from the
    // index pass as its input.
    micaps_data4 loaded = g;
    ASSERT_EQ(read_grib2_direct(path.c_str(), &loaded), 0);
    ASSERT_NE(loaded.gridPtr(), nullptr);
    // 288.15 K less 273.15 is 15 degrees Celsius; index 3 is the last of the four points.
    EXPECT_NEAR(loaded.gridPtr()[3], 15.0, 1e-4);
}

TEST(Grib2Reader, LevelsAndTimes) {
    // Each case changes a few octets of small_field and names the level, level type, forecast hour
    // and end of description that must come out. A level of 50 Pa would be 0 as a whole number of
    // hPa, so it is kept in Pa under level type 99.
    struct Case {
        const char* name;
        void (*set)(FakeField&);
        int level, level_type, forecast;
        const char* description_end;
    } cases[] = {
        {"0.5 hPa stays apart from 0 hPa", [](FakeField& f) { f.s32(4, 25, 50); }, 50, 99, 24,
         "_50PaTMP"},
        {"surface without a value", [](FakeField& f) { f.u8(4, 24, 255); }, 0, 100, 24, "_0hPaTMP"},
        {"PV surface",
         [](FakeField& f) {
             // Scale factor 6 with value 2 means 2e-6, and the level keeps the unscaled 2.
             f.u8(4, 23, 109);
             f.u8(4, 24, 6);
             f.s32(4, 25, 2);
         },
         2, 109, 24, "TMP"},
        {"layer below ground",
         [](FakeField& f) {
             // Both surfaces are depths with scale factor 1, so the layer runs from 0 to 0.1 m;
             // level and text follow its upper edge.
             f.u8(4, 23, 106);
             f.u8(4, 24, 1);
             f.s32(4, 25, 0);
             f.u8(4, 29, 106);
             f.u8(4, 30, 1);
             f.s32(4, 31, 1);
         },
         0, 106, 24, "_0cmTMP"},
        {"negative forecast hour", [](FakeField& f) { f.s32(4, 19, -6); }, 500, 100, 0,
         "_000NCEP_500hPaTMP"},
        {"dew point stays listed", [](FakeField& f) { f.u8(4, 11, 6); }, 500, 100, 24,
         "_500hPaDPT"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeField f = small_field();
        c.set(f);
        std::vector<micaps_data4> grids = index_fields(write_messages("levels.grb", {f}));
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_EQ(grids[0].level, c.level);
        EXPECT_EQ(grids[0].level_type, c.level_type);
        EXPECT_EQ(grids[0].forecast_hour, c.forecast);
        std::string d = grids[0].description;
        // Only the tail is compared, since the date and centre in front are the same for these
        // cases; the whole text is printed on failure.
        EXPECT_EQ(d.substr(d.size() - strlen(c.description_end)), c.description_end) << d;
    }
}

TEST(Grib2Reader, ConvertsUnitsOnLoad) {
    // Category and number select the parameter, and stored is the constant value of the whole
    // field before conversion. The factors follow from the numbers: 5640 gpm times 0.1 is 564
    // dagpm, and 101325 Pa times 0.01 is 1013.25 hPa.
    struct Case {
        int category, number;
        float stored;
        double loaded;
    } cases[] = {
        {0, 0, 288.15f, 15.0},       // TMP
        {0, 6, 273.15f, 0.0},        // DPT: converted like temperature
        {3, 5, 5640.0f, 564.0},      // HGT in dagpm
        {3, 1, 101325.0f, 1013.25},  // PRMSL in hPa
        {1, 1, 55.0f, 55.0},         // RH unchanged
    };
    for (const Case& c : cases) {
        FakeField f = small_field();
        f.u8(4, 10, unsigned(c.category));
        f.u8(4, 11, unsigned(c.number));
        f.f32(5, 12, c.stored);
        std::string path = write_messages("units.grb", {f});
        // The index pass has to come first, because it supplies the locator that the direct reader
        // follows.
        std::vector<micaps_data4> grids = index_fields(path);
        ASSERT_EQ(grids.size(), 1u);
        ASSERT_EQ(read_grib2_direct(path.c_str(), &grids[0]), 0);
        EXPECT_NEAR(grids[0].gridPtr()[0], c.loaded, 1e-3) << c.category << "." << c.number;
    }
}

TEST(Grib2Reader, RefusesWhatItCannotPlace) {
    FakeField rotated = small_field();
    // Grid template 1 is the rotated lat-lon grid, one the reader does not place.
    rotated.u16(3, 13, 1);
    FakeField wrong_count = small_field();
    // Sections 3 and 5 both say 6 values, so they agree with each other and only the 2 x 2 shape
    // contradicts them.
    wrong_count.u32(3, 7, 6);
    wrong_count.u32(5, 6, 6);
    int last = 0;
    std::string errors;
    std::vector<micaps_data4> grids = index_fields(
        write_messages("mixed.grb", {small_field(), rotated, wrong_count, small_field()}), &last,
        &errors);
    EXPECT_EQ(grids.size(), 2u) << "unsupported fields are skipped, later fields still read";
    // The last result is -1 once the walk has passed the fourth message, so neither refused field
    // ended it early.
    EXPECT_EQ(last, -1);
    EXPECT_NE(errors.find("does not hold the 6 values"), std::string::npos) << errors;
}

TEST(Grib2Reader, DirectReaderChecksItsLocator) {
    // Two equal messages give the second grid an offset other than 0, so a locator that were
    // ignored would not go unnoticed.
    std::string path = write_messages("locator.grb", {small_field(), small_field()});
    std::vector<micaps_data4> grids = index_fields(path);
    ASSERT_EQ(grids.size(), 2u);
    // Each case spoils one part of a good locator: field 2 of a message that holds one, an offset
    // of 20 that falls inside the first message, or nx 3 where the file has 2. Each must give
    // result 4.
    struct Case {
        const char* name;
        double first, interval, last;
        int nx;
        int result;
    } cases[] = {
        {"missing field number", grids[1].contour_first, 2, 1, 2, 4},
        {"offset inside a message", 20, 1, 1, 2, 4},
        {"grid size differs", grids[1].contour_first, 1, 1, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        micaps_data4 g = grids[1];
        g.contour_first = c.first;
        g.contour_interval = c.interval;
        g.contour_last = c.last;
        g.nx = c.nx;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib2_direct(path.c_str(), &g), c.result);
        testing::internal::GetCapturedStderr();
        // A refused load leaves the caller's grid without values and with its locator as it was.
        EXPECT_EQ(g.gridPtr(), nullptr);
        EXPECT_EQ(g.contour_interval, c.interval) << "grid unchanged";
    }
    micaps_data4 missing = grids[0];
    // A file that cannot be opened has its own result, 1, apart from the 4 for a locator that does
    // not fit.
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_grib2_direct("/nonexistent/file.grb", &missing), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not open file"),
              std::string::npos);
}

// Real files: every field loads on demand and agrees with ecCodes after unit conversion.
TEST(Grib2Reader, RealFieldsLoadLikeEccodes) {
    for (const char* name :
         {"gfs.t12z.pgrbf120.2p5deg.grib2", "ngm.grb", "regular_latlon_surface.grib2"}) {
        std::string path = grib_doc_file(name);
        if (path.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
        SCOPED_TRACE(name);
        // Both readers stop at 40 fields, so index i means the same field in the two lists.
        std::vector<micaps_data4> grids = index_fields(path, nullptr, nullptr, 40);
        std::vector<DecodedField> oracle = eccodes_fields(path, 40);
        ASSERT_EQ(grids.size(), oracle.size());
        for (size_t i = 0; i < grids.size(); i++) {
            micaps_data4 g = grids[i];
            ASSERT_EQ(read_grib2_direct(path.c_str(), &g), 0) << i;
            std::string d = g.description;
            // The expected conversion is derived from the parameter name at the end of the
            // description: temperature to Celsius, height to dagpm, pressure to hPa. Other
            // parameters are compared unscaled.
            double scale = 1.0, offset = 0.0;
            if (d.find("hPaTMP") != std::string::npos || d.rfind("TMP") == d.size() - 3)
                offset = -273.15;
            if (d.rfind("HGT") == d.size() - 3) scale = 0.1;
            if (d.rfind("PRES") == d.size() - 4 || d.rfind("PRMSL") == d.size() - 5) scale = 0.01;
            int bad = 0;
            for (size_t k = 0; k < oracle[i].values.size(); k++) {
                // Points ecCodes marks as missing come as 9.999e20 and must be 9999 in the grid,
                // with no scale or offset applied. Real values go through float first, to match
                // single-precision decoding.
                double want = oracle[i].values[k] > 9e20
                                  ? 9999.0
                                  : float(oracle[i].values[k]) * scale + offset;
                // The mismatch counter moves only when the tolerance is exceeded, so it limits the
                // report to three points per field.
                if (std::fabs(g.gridPtr()[k] - want) > 1e-5 * std::fabs(want) + 1e-4 && bad++ < 3)
                    ADD_FAILURE() << d << " point " << k << ": " << g.gridPtr()[k] << " vs "
                                  << want;
            }
        }
    }
}

TEST(Grib2Reader, GeometryOfRealGrids) {
    std::string gfs = grib_doc_file("gfs.t12z.pgrbf120.2p5deg.grib2");
    std::string ngm = grib_doc_file("ngm.grb");
    if (gfs.empty() || ngm.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    micaps_data4 g = index_fields(gfs, nullptr, nullptr, 1).at(0);
    // 144 columns of 2.5 degrees close the circle, hence a last longitude of 357.5; 73 rows from
    // 90 in steps of -2.5 end at -90.
    EXPECT_EQ(g.nx, 144);
    EXPECT_EQ(g.ny, 73);
    EXPECT_DOUBLE_EQ(g.lat_start, 90.0);
    EXPECT_DOUBLE_EQ(g.lat_step, -2.5);
    EXPECT_DOUBLE_EQ(g.lon_end, 357.5);
    EXPECT_EQ(g.projection, 0);
    micaps_data4 p = index_fields(ngm, nullptr, nullptr, 1).at(0);
    EXPECT_EQ(p.projection, 20);
    // ecCodes reads the first message of the same file, and its keys are the reference for the
    // projected grid below.
    FILE* f = fopen(ngm.c_str(), "rb");
    int err = 0;
    codes_handle* h = codes_handle_new_from_file(nullptr, f, PRODUCT_GRIB, &err);
    double lat1, lon1, lad, lov, dx;
    codes_get_double(h, "latitudeOfFirstGridPointInDegrees", &lat1);
    codes_get_double(h, "longitudeOfFirstGridPointInDegrees", &lon1);
    codes_get_double(h, "LaDInDegrees", &lad);
    codes_get_double(h, "orientationOfTheGridInDegrees", &lov);
    codes_get_double(h, "DxInMetres", &dx);
    codes_handle_delete(h);
    fclose(f);
    EXPECT_NEAR(p.lat_start, lat1, 1e-6);
    EXPECT_NEAR(p.lon_start, lon1, 1e-6);
    // On this projected grid lat_end and lon_end do not hold a corner: they carry the latitude
    // where the grid length is true and the orientation longitude. lon_step is a length in metres,
    // compared without its sign.
    EXPECT_NEAR(p.lat_end, lad, 1e-6);
    EXPECT_NEAR(p.lon_end, lov, 1e-6);
    EXPECT_NEAR(std::fabs(p.lon_step), dx, 1e-3);
}

// A damaged message with data representation template 5.37: refused, never handed on.
TEST(Grib2Reader, UnknownPackingOfADamagedMessageIsRefused) {
    std::string path =
        std::string(TALVIX_SOURCE_DIR) + "/tests/data/fixtures/grib2_unknown_packing.grb";
    std::string errors;
    std::vector<micaps_data4> grids = index_fields(path, nullptr, &errors);
    // Index-only mode unpacks nothing, so the damaged field is still listed; the unknown packing
    // shows when its values are asked for.
    ASSERT_FALSE(grids.empty());
    for (micaps_data4& g : grids) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grib2_direct(path.c_str(), &g), 4);
        errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Fatal decode packing type"), std::string::npos) << errors;
        EXPECT_EQ(g.gridPtr(), nullptr);
    }
}

// Found by fuzzing: a quasi-regular grid declaring some 1.7e9 rows whose list of row lengths
// section 3 does not hold made the decoder allocate 6.8 GB of zeros for it. Read under an
// address-space limit a gigabyte above the start, the file ends without that allocation.
TEST(Grib2Reader, RowListPastSection3AllocatesNothingForIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs its own address space";
#endif
    const std::string path =
        std::string(TALVIX_SOURCE_DIR) + "/tests/data/fixtures/grib2_row_list_past_section3.grb";
    // Pending output is written out before the fork, so the child does not inherit a copy of it in
    // its buffers.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it never returns into the test runner. Its
    // exit codes tell the causes apart: 3 for no memory figure, 4 for no file, 6 for no such grid
    // met.
    if (child == 0) {
        FILE* statm = fopen("/proc/self/statm", "r");
        unsigned long long pages = 0;
        // The first number in statm is the size of the address space in pages.
        if (!statm || fscanf(statm, "%llu", &pages) != 1) _exit(3);
        fclose(statm);
        rlimit limit;
        // With 50000 pages in use, for example, the limit is 204.8 MB plus 1 GiB, far below 6.8
        // GB. It applies to the child alone, so the tests that follow are not restricted.
        limit.rlim_cur = limit.rlim_max = pages * 4096ull + (1ull << 30);
        setrlimit(RLIMIT_AS, &limit);
        freopen("/dev/null", "w", stderr);
        FILE* f = fopen(path.c_str(), "rb");
        long pos = 0, len = 0;
        int fields = 0;
        if (!f) _exit(4);
        int rows_without_list = 0;
        for (; grib2::rd_grib2_msg(f, &pos, &len, &fields); pos += len) {
            grib2::Sections sec = {};
            for (int i = 0; i < fields; i++) {
                if ((i == 0 ? grib2::parse_1st_msg(sec) : grib2::parse_next_msg(sec)) != 0) break;
                int nx, ny, res, scan;
                unsigned points;
                grib2::get_nxny(sec, &nx, &ny, &points, &res, &scan);
                // A dimension of -1 marks a quasi-regular grid, whose rows differ in length.
                rows_without_list += nx == -1 || ny == -1;
            }
        }
        // At least one such grid must have been parsed; otherwise the run would succeed without
        // having touched the case it is for.
        _exit(rows_without_list > 0 ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // On failure the number printed is the exit code, or the negated signal if the child was
    // killed, such as -6 for an abort.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
}
