/*
 * Decodes GRIB2 files with the project's own reader and with ecCodes and compares the values point
 * by point. The path runs from a sample file, in some tests re-encoded first with the ecCodes
 * command-line tools, through our_fields and eccodes_fields into expect_same_fields. A fatal
 * assertion in that helper returns from the helper alone, so a test that indexes decoded fields
 * afterwards asserts their count again. Tests whose sample file is absent are skipped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "grib2_oracle_support.h"

namespace {

// Our floats against ecCodes' doubles: both apply (R + X 2^E) 10^-D, so they agree to float
// rounding.
void expect_same_fields(const std::string& path, size_t max_fields) {
    std::vector<DecodedField> ours = our_fields(path, max_fields);
    std::vector<DecodedField> theirs = eccodes_fields(path, max_fields);
    // Two empty lists would compare equal below, so a file that ecCodes reads nothing from has to
    // fail here.
    ASSERT_FALSE(theirs.empty()) << path;
    ASSERT_EQ(ours.size(), theirs.size()) << path;
    for (size_t f = 0; f < ours.size(); f++) {
        ASSERT_EQ(ours[f].values.size(), theirs[f].values.size()) << path << " field " << f;
        size_t bad = 0;
        for (size_t i = 0; i < ours[f].values.size(); i++) {
            double a = ours[f].values[i], b = theirs[f].values[i];
            // The threshold stands in for equality, so the two readers may mark a missing point
            // with different large numbers.
            bool a_missing = a > 9e20, b_missing = b > 9e20;
            // 2.4e-7 is about two float epsilons: at b = 300 it allows 7.2e-5, where neighbouring
            // floats lie 3.1e-5 apart. The 1e-30 keeps the bound above zero when b is 0.
            if (a_missing != b_missing ||
                (!a_missing && std::fabs(a - b) > 2.4e-7 * std::fabs(b) + 1e-30)) {
                // The counter grows for each bad point but three at most are printed, so a wholly
                // wrong field does not flood the log.
                if (bad++ < 3)
                    ADD_FAILURE() << path << " field " << f << " point " << i << ": " << a << " vs "
                                  << b;
            }
        }
        EXPECT_EQ(bad, 0u) << path << " field " << f;
    }
}

}  // namespace

struct RealFile {
    const char* name;
    size_t max_fields;  // big files: the first fields keep the test short
};

class Grib2RealFile : public ::testing::TestWithParam<RealFile> {};

TEST_P(Grib2RealFile, AgreesWithEccodes) {
    std::string path = grib_doc_file(GetParam().name);
    if (path.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    expect_same_fields(path, GetParam().max_fields);
}

// Simple, complex, spatially differenced and JPEG 2000 packing on regular and Gaussian
// lat-lon, reduced, Lambert, polar stereographic, Mercator and NCEP rotated grids.
INSTANTIATE_TEST_SUITE_P(
    Debian, Grib2RealFile,
    ::testing::Values(RealFile{"regular_latlon_surface.grib2", 100},
                      RealFile{"gfs.t12z.pgrbf120.2p5deg.grib2", 40}, RealFile{"ds.maxt.bin", 100},
                      RealFile{"dspr.temp.bin", 100}, RealFile{"ngm.grb", 100},
                      RealFile{"safrica.grib2", 10}, RealFile{"flux.grb", 100},
                      RealFile{"eta.grb", 20}, RealFile{"rap.wrfnat.grib2", 100},
                      RealFile{"reduced_latlon_surface.grib2", 100}, RealFile{"ecmwf_tigge.grb", 4},
                      RealFile{"ds.waveh.bin", 3}, RealFile{"no-radius-shapeOfEarth-7.grb2", 100}),
    [](const ::testing::TestParamInfo<RealFile>& info) {
        // Test names may hold just letters, digits and underscores, so ds.maxt.bin becomes
        // ds_maxt_bin; two files must not map to the same name.
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Fields re-packed by ecCodes from a real Mercator field with 406 missing points.
class Grib2Repacked : public ::testing::TestWithParam<const char*> {};

TEST_P(Grib2Repacked, AgreesWithEccodes) {
    std::string source = grib_doc_file("dspr.temp.bin");
    if (source.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    std::string dir = scratch_dir();
    std::string one = dir + "/one.grb";
    std::string packed = dir + "/" + GetParam() + ".grb";
    // Keeps the first message alone, which is why one field is expected below.
    ASSERT_TRUE(run_tool("grib_copy -w count=1 " + source + " " + one));
    ASSERT_TRUE(run_tool(std::string("grib_set -r -s bitmapPresent=1,packingType=") + GetParam() +
                         " " + one + " " + packed + " 2>/dev/null"));
    expect_same_fields(packed, 10);
    std::vector<DecodedField> ours = our_fields(packed);
    ASSERT_EQ(ours.size(), 1u);
    // Agreement with ecCodes would also hold if the repacking had lost the bitmap, so the gaps are
    // counted too.
    size_t missing = 0;
    for (double v : ours[0].values) missing += v > 9e20;
    EXPECT_EQ(missing, 406u);
}

INSTANTIATE_TEST_SUITE_P(Bitmap, Grib2Repacked,
                         ::testing::Values("grid_simple", "grid_ieee", "grid_jpeg", "grid_png",
                                           "grid_complex", "grid_complex_spatial_differencing"));

// Repacking with spatial differencing can write order 0 (no differencing): ecCodes reads those
// fields as plain complex packing, and its values are the original's.
TEST(Grib2Repacked, SpatialDifferencingOfOrderZeroReadsLikeEccodes) {
    std::string source = grib_doc_file("regular_latlon_surface.grib2");
    if (source.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    std::string packed = scratch_dir() + "/order0.grb";
    ASSERT_TRUE(run_tool("grib_set -r -s packingType=grid_complex_spatial_differencing " + source +
                         " " + packed));
    // Proves that the tool did write order 0; otherwise the test would pass without meeting that
    // case.
    ASSERT_TRUE(run_tool("grib_get -p orderOfSpatialDifferencing " + packed + " | grep -qx 0"));
    // The capture spans both decodings, so a warning about order 0 fails the test even when the
    // values agree.
    testing::internal::CaptureStderr();
    expect_same_fields(packed, 10);
    std::vector<DecodedField> ours = our_fields(packed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].values.size(), 496u);
}
