// NetCDF file contents: dimensions, attributes and variables as ncdump shows them, for
// fixtures that ncgen makes from CDL and for real files from Debian's NCAR Graphics data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "data/read_netcdf.h"
#include "netcdf_oracle_support.h"

namespace {

// Test files keep fixed names in gtest's temporary directory, so a test that uses the same name
// again works on the same path, as the loops over damaged and time-dimension cases do.
std::string temp_path(const char* name) { return testing::TempDir() + "/" + name; }

// T holds 2 x 3 x 4 x 5 = 120 shorts. The single `_` closes the first time record, at flat index
// 59, and ncgen stores it as the declared fill value -32767. Tests address variables by their
// order here: Times 0, lat 1, T 2, flag 3.
const char* kClassic = R"(netcdf classic {
dimensions:
  time = UNLIMITED ;
  lev = 3 ;
  lat = 4 ;
  lon = 5 ;
  strlen = 19 ;
variables:
  char Times(time, strlen) ;
  float lat(lat) ;
  short T(time, lev, lat, lon) ;
    T:long_name = "Temperature" ;
    T:scale_factor = 0.01f ;
    T:_FillValue = -32767s ;
  byte flag(lon) ;
:history = "made by ncgen\nfor a test" ;
:floats = 1.f, 2.f, 3.f ;
:one_int = 42 ;
data:
  Times = "2012-07-01_00:00:00", "2012-07-01_06:00:00" ;
  lat = 10, 20, 30, 40 ;
  flag = -56, 0, 1, 127, -128 ;
  T = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
      21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
      41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, _,
      -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19, -20,
      100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000,
      32000, -32000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;
}
)";

// The types x to big are chosen to leave the classic format: unsigned bytes, strings, a compound
// and 64-bit integers. Because the unlimited dimension is the inner one in x, CDL needs a brace
// group for each lat row. Variable indexes follow this order: x 0, u 1, names 2, p 3, big 4, time
// 5.
const char* kNetcdf4 = R"(netcdf four {
types:
  compound pair { int a ; int b ; } ;
dimensions:
  time = UNLIMITED ;
  lat = 3 ;
variables:
  float x(lat, time) ;
  ubyte u(lat) ;
  string names(lat) ;
  pair p(lat) ;
  int64 big ;
    big:one = 1234567890123LL ;
    string big:unit = "count" ;
  float time(time) ;
data:
  x = {1, 2}, {3, 4}, {5, 6} ;
  u = 200, 0, 255 ;
  names = "a", "bb", "ccc" ;
  p = {1, 2}, {3, 4}, {5, 6} ;
  big = -9000000000 ;
  time = 0, 6 ;
}
)";

// Compares raw stored values, not unpacked ones: ncdump prints T without applying its
// scale_factor, so get_var_value_as_double must leave it unapplied too. A fatal assertion here
// leaves this helper but not the calling test, which goes on to its next variable.
void expect_matches_ncdump(const std::string& path, const nc_variable& v) {
    SCOPED_TRACE(v.name);
    const std::vector<std::string> dumped = ncdump_values(path, v.name);
    // With no dumped values the loop below would check nothing and the comparison would pass
    // unnoticed.
    ASSERT_FALSE(dumped.empty());
    const nc_attribute* fill = v.find_attribute("_FillValue");
    for (size_t i = 0; i < dumped.size(); ++i) {
        const double ours = v.get_var_value_as_double(int64_t(i));
        // ncdump prints `_` where a value equals the fill value, and strtod would turn that into
        // 0. The number is therefore taken from the variable's own _FillValue: for T at index 59
        // the reader must return -32767.
        if (dumped[i] == "_") {
            ASSERT_NE(fill, nullptr);
            EXPECT_EQ(ours, fill->get_attribute_value_as_double()) << i;
        } else {
            const double theirs = strtod(dumped[i].c_str(), nullptr);
            // The tolerance is relative, so a dumped 32000 allows a difference of 0.0032 while a
            // dumped 0 must match exactly.
            EXPECT_NEAR(ours, theirs, std::fabs(theirs) * 1e-7) << i;
        }
    }
}

}  // namespace

TEST(NetcdfDataset, ClassicFileAsNcdumpShowsIt) {
    const std::string path = temp_path("classic.nc");
    ASSERT_TRUE(ncgen_file(kClassic, path));
    nc_dataset ds;
    // A full read echoes the text of Times, one record per line. The capture both keeps it out of
    // the test log and lets the check below see it.
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_netcdf(path.c_str(), ds, false), 0);
    const std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_NE(echoed.find("2012-07-01_00:00:00\n2012-07-01_06:00:00\n"), std::string::npos);

    ASSERT_EQ(ds.ndims, 5);
    EXPECT_STREQ(ds.dims[0].name, "time");
    EXPECT_EQ(ds.dims[0].length, 2u);
    EXPECT_EQ(ds.dims[4].length, 19u);
    EXPECT_EQ(ds.time_dimid, 0);
    ASSERT_EQ(ds.ngatts, 3);
    EXPECT_STREQ(ds.gatts[0].name, "history");
    // Types are numbered as in netcdf.h; the fixture shows char as 2, short as 3 and float as 5.
    EXPECT_EQ(ds.gatts[0].type, 2);
    EXPECT_STREQ(static_cast<const char*>(ds.gatts[0].get_attribute_value_address()),
                 "made by ncgen\nfor a test");
    EXPECT_EQ(ds.gatts[1].type, 5);
    EXPECT_EQ(ds.gatts[1].count, 3u);
    // Three floats take 12 bytes, which are expected inside the attribute itself, so the accessor
    // must return the address of that inline storage.
    EXPECT_EQ(ds.gatts[1].get_attribute_value_address(), ds.gatts[1].value.bytes);
    EXPECT_EQ(ds.gatts[2].get_attribute_value_as_double(), 42.0);

    ASSERT_EQ(ds.nvars, 4);
    const nc_variable& t = ds.vars[2];
    EXPECT_STREQ(t.name, "T");
    EXPECT_EQ(t.type, 3);
    EXPECT_EQ(t.ndims, 4);
    EXPECT_EQ(t.dimids[3], 3);
    EXPECT_EQ(t.natts, 3);
    EXPECT_FLOAT_EQ(float(t.find_attribute("scale_factor")->get_attribute_value_as_double()),
                    0.01f);
    // Times is left out because ncdump prints char data as quoted strings, which cannot be
    // compared as numbers. That leaves lat, T and flag.
    for (const nc_variable& v : ds.vars)
        if (v.type != 2) expect_matches_ncdump(path, v);
    // The octet of -56 is 200 when read as unsigned, so this catches a lost sign in the byte type.
    EXPECT_EQ(ds.vars[3].get_var_value_as_double(0), -56.0);

    // Copies share the value blocks; the last one frees them.
    nc_variable copy = t;
    EXPECT_EQ(copy.get_var_value_address(), t.get_var_value_address());
    // This count is the number of variables holding the block, not the number of values in it.
    EXPECT_EQ(t.value_block()->count, 2);  // the dataset and the copy
    // Deleting through the copy must only drop its share: its own address becomes null while t can
    // still read the block.
    copy.delete_var_values();
    EXPECT_EQ(copy.get_var_value_address(), nullptr);
    EXPECT_NE(t.get_var_value_address(), nullptr);

    // An index-only read keeps names, dimensions and attributes but skips field values. flag has
    // one dimension just like lat and is still skipped, so rank alone does not decide; lat differs
    // in being named after its own dimension.
    nc_dataset index;
    testing::internal::CaptureStdout();
    ASSERT_EQ(read_netcdf(path.c_str(), index, true), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(index.vars[2].get_var_value_address(), nullptr);  // T
    EXPECT_EQ(index.vars[3].get_var_value_address(), nullptr);  // flag
    EXPECT_NE(index.vars[1].get_var_value_address(), nullptr);  // lat
    EXPECT_EQ(index.vars[2].natts, 3);
}

TEST(NetcdfDataset, Netcdf4TypesAndAnyDimensionOrder) {
    const std::string path = temp_path("four.nc");
    ASSERT_TRUE(ncgen_file(kNetcdf4, path, "nc4"));
    nc_dataset ds;
    testing::internal::CaptureStderr();
    // A variable type the reader cannot handle is reported on stderr but does not fail the read,
    // so the result stays 0.
    ASSERT_EQ(read_netcdf(path.c_str(), ds, false), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Unknown or unsupported variable type (12)"), std::string::npos);
    // Unsupported variables keep their entries, without values, so indexes into vars still match
    // the order in the file.
    ASSERT_EQ(ds.nvars, 6);
    // The unlimited dimension comes last in x: values still in the file's order.
    expect_matches_ncdump(path, ds.vars[0]);
    // x is stored as 1, 2 for the first lat row; a reader that moved time to the front would
    // return 3 here.
    EXPECT_EQ(ds.vars[0].get_var_value_as_double(1), 2.0);
    EXPECT_EQ(ds.vars[1].type, 7);
    EXPECT_EQ(ds.vars[1].get_var_value_as_double(0), 200.0);
    EXPECT_EQ(ds.vars[2].get_var_value_address(), nullptr);  // strings
    EXPECT_EQ(ds.vars[3].get_var_value_address(), nullptr);  // compound
    EXPECT_EQ(ds.vars[4].type, 10);
    // -9000000000 does not fit in 32 bits, so a conversion through int would show. Both this
    // number and 1234567890123 lie below 2^53 in size and are exact as doubles.
    EXPECT_EQ(ds.vars[4].get_var_value_as_double(0), -9e9);
    EXPECT_EQ(ds.vars[4].find_attribute("one")->get_attribute_value_as_double(), 1234567890123.0);
    const nc_attribute* unit = ds.vars[4].find_attribute("unit");
    ASSERT_NE(unit, nullptr);
    // A string attribute is readable although string variables are not: its type stays 12 and its
    // address gives plain C text.
    EXPECT_EQ(unit->type, 12);
    EXPECT_STREQ(static_cast<const char*>(unit->get_attribute_value_address()), "count");
    nc_attribute copied = *unit;
    EXPECT_STREQ(static_cast<const char*>(copied.get_attribute_value_address()), "count");
}

TEST(NetcdfDataset, RealFileFromNcarGraphics) {
    const std::string path = "/usr/share/ncarg/data/cdf/941110_UV.cdf";
    // The data package is optional on a test machine, so a missing file skips the test instead of
    // failing it.
    if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "libncarg-data not installed";
    nc_dataset ds;
    ASSERT_EQ(read_netcdf(path.c_str(), ds, false), 0);
    EXPECT_EQ(ds.time_dimid, -1);
    ASSERT_EQ(ds.ndims, 2);
    EXPECT_EQ(ds.dims[1].length, 73u);
    ASSERT_EQ(ds.nvars, 4);
    const nc_variable& u = ds.vars[2];
    EXPECT_STREQ(u.name, "u");
    ASSERT_EQ(u.natts, 6);
    const nc_attribute* range = u.find_attribute("valid_range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->count, 2u);
    EXPECT_EQ(range->get_attribute_value_as_double(), 0.0);  // several values: none kept
    EXPECT_STREQ(static_cast<const char*>(u.find_attribute("units")->get_attribute_value_address()),
                 "meters/second");
    for (const nc_variable& v : ds.vars) expect_matches_ncdump(path, v);
}

TEST(NetcdfDataset, ValueHelpersAndBuilders) {
    unsigned char byte = 200;
    // One octet is read under four type numbers: as unsigned it is 200, as signed 200 - 256 = -56,
    // and the char and string types give 0 because they have no numeric reading.
    EXPECT_EQ(get_value_as_double(7, &byte, 0), 200.0);
    EXPECT_EQ(get_value_as_double(1, &byte, 0), -56.0);
    EXPECT_EQ(get_value_as_double(2, &byte, 0), 0.0);
    EXPECT_EQ(get_value_as_double(12, &byte, 0), 0.0);

    std::vector<nc_dimension> dims = {nc_dimension("y", 2), nc_dimension("x", 3)};
    double values[6] = {1, 2, 3, 4, 5, 6};
    int ids[2] = {0, 1};
    nc_variable a;
    create_array_nc_variable(&a, "a", values, 6, 2, ids, dims);
    EXPECT_EQ(a.get_var_value_as_double(5), 6.0);
    nc_variable b;
    b = a;
    EXPECT_EQ(b.get_var_value_address(), a.get_var_value_address());
    float one = 2.5f;
    // b still shares a's block at this point. Rebuilding it as a scalar must release that share
    // first, without freeing values a still uses.
    create_scaler_nc_variable(&b, "s", &one, 5);
    EXPECT_EQ(b.get_var_value_as_double(0), 2.5);
    EXPECT_EQ(a.get_var_value_as_double(0), 1.0);  // a's block outlives b's release

    nc_dataset none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_netcdf(temp_path("absent.nc").c_str(), none, false), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fail to open file"), std::string::npos);
}

TEST(NetcdfDataset, DamagedFilesFailCleanly) {
    const std::string path = temp_path("whole.nc");
    ASSERT_TRUE(ncgen_file(kClassic, path));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The library reads bytes missing at the end as zeros: a file shorter than its values is
    // refused; a cut header or a file of another kind fails with a message.
    struct Case {
        const char* what;
        std::string bytes;
        // The two readers may disagree on one file: with the header cut at 60 bytes the dataset
        // read still succeeds, while the model read fails for want of coordinates.
        int dataset_result, model_result;
        // Looked for in the stderr of both reads together, so it does not matter which of them
        // prints it.
        const char* message;
    } cases[] = {{"cut in the data", bytes.substr(0, bytes.size() - 100), -1, -1,
                  "is cut short: its values reach byte"},
                 {"cut in the header", bytes.substr(0, 60), 0, -1, "no longitude"},
                 {"not NetCDF", std::string(200, 'x'), -1, -1, "Fail to open file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = temp_path("damaged.nc");
        // The stream is a temporary, destroyed at the end of this statement, so the octets are
        // flushed and the file closed before the reads below open it.
        std::ofstream(damaged, std::ios::binary).write(c.bytes.data(), long(c.bytes.size()));
        nc_dataset ds;
        UniversalModel m;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int dataset_result = read_netcdf(damaged.c_str(), ds, false);
        const int model_result = read_netcdf(damaged.c_str(), m, false);
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(dataset_result, c.dataset_result);
        EXPECT_EQ(model_result, c.model_result);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

TEST(NetcdfDataset, TimeDimensionNeedsATimeVariable) {
    struct Case {
        const char* cdl;
        // Expected index of the time dimension, or -1. An unlimited rec used only by v(rec, x)
        // does not count; rec with a one-dimensional valid_time(rec) does, at index 1 after x; and
        // a fixed-length time with a variable of its own name counts as well.
        int time_dimid;
    } cases[] = {
        {"netcdf a {\ndimensions:\n rec = UNLIMITED ;\n x = 2 ;\nvariables:\n float v(rec, x) "
         ";\ndata:\n v = 1, 2 ;\n}\n",
         -1},
        {"netcdf b {\ndimensions:\n x = 2 ;\n rec = UNLIMITED ;\nvariables:\n float "
         "valid_time(rec) ;\ndata:\n valid_time = 1 ;\n}\n",
         1},
        {"netcdf c {\ndimensions:\n x = 2 ;\n time = 3 ;\nvariables:\n double time(time) ;\n}\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cdl);
        const std::string path = temp_path("tdim.nc");
        ASSERT_TRUE(ncgen_file(c.cdl, path));
        nc_dataset ds;
        // Index-only is enough, since finding the time dimension must not depend on field values
        // being loaded.
        ASSERT_EQ(read_netcdf(path.c_str(), ds, true), 0);
        EXPECT_EQ(ds.time_dimid, c.time_dimid);
    }
}
