// NetCDF files of model output as UniversalModel datasets, with fields loaded on demand.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "data/read_netcdf.h"
#include "netcdf_oracle_support.h"

namespace {

std::string temp_path(const std::string& name) { return testing::TempDir() + "/" + name; }

// A CF-style file: time, lev, lat, lon; T packed as shorts.
std::string cf_file(const std::string& time_units, const std::string& time_values,
                    const std::string& lev_units, const std::string& extra = "") {
    // The CDL is joined from pieces so that a test can vary time and level units. The extra text
    // lands among the variable declarations, after T's attributes and before the global title.
    std::string cdl = R"(netcdf cf {
dimensions:
  time = UNLIMITED ;
  lev = 3 ;
  lat = 2 ;
  lon = 3 ;
variables:
  double time(time) ;
)";
    // An empty string leaves the attribute out altogether, which is how a test gets a time
    // variable without units.
    if (!time_units.empty()) cdl += "    time:units = \"" + time_units + "\" ;\n";
    cdl += "  float lev(lev) ;\n";
    if (!lev_units.empty()) cdl += "    lev:units = \"" + lev_units + "\" ;\n";
    // In lower case, `_fillvalue` is an ordinary attribute to the netCDF library, which knows only
    // `_FillValue`. The reader itself has to match the name without regard to case.
    cdl += R"(  float lat(lat) ;
  float lon(lon) ;
  short T(time, lev, lat, lon) ;
    T:long_name = "Temperature" ;
    T:units = "K" ;
    T:scale_factor = 0.01 ;
    T:add_offset = 273.15 ;
    T:_fillvalue = -32767s ;
)" + extra +
           R"(
:title = "test run" ;
data:
  time = )" +
           time_values + R"( ;
  lev = 1000, 850, 500 ;
  lat = 30, 32.5 ;
  lon = 100, 102.5, 105 ;
  T = )";
    // Commas are one fewer than times: "0, 6, 12, 18" gives n = 3, so (3 + 1) x 18 = 72 values of
    // T are written, 18 being 3 levels x 2 rows x 3 columns.
    int n = 0;
    for (size_t i = 0; i < time_values.size(); ++i)
        if (time_values[i] == ',') ++n;
    // The stored short at flat index i is i * 10 - 500, which lets a test work out any expected
    // value from its position. Index 4, in the first time and first level, is the fill value
    // instead. Unpacked, index 0 is -500 * 0.01 + 273.15 = 268.15.
    for (int i = 0; i < (n + 1) * 18; ++i)
        cdl += (i ? ", " : "") + std::to_string(i == 4 ? -32767 : i * 10 - 500);
    cdl += " ;\n}\n";
    return cdl;
}

struct Opened {
    UniversalModel model;
    std::string errors;
    // Starts as the failure code, so an Opened that was never filled cannot pass for a successful
    // read.
    int result = -1;
};

// Writes the fixture, opens it as a model and returns the model with its stderr text. The file
// stays in the temporary directory, and later read_netcdf_direct calls rely on finding it there
// under the same name.
Opened open_cdl(const std::string& cdl, const std::string& name, bool index_only = true,
                const char* kind = "classic") {
    Opened o;
    const std::string path = temp_path(name);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void. If
    // ncgen fails, the read still runs and its result reaches the caller.
    EXPECT_TRUE(ncgen_file(cdl, path, kind));
    // gtest permits one capture per stream at a time, so both must be collected before returning,
    // and a caller must not have its own capture running.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    o.result = read_netcdf(path.c_str(), o.model, index_only);
    testing::internal::GetCapturedStdout();
    o.errors = testing::internal::GetCapturedStderr();
    return o;
}

}  // namespace

TEST(NetcdfModel, CfFileOpensWithTimesLevelsAndPackedValues) {
    Opened o =
        open_cdl(cf_file("hours since 2012-07-01 00:00:00", "0, 6, 12, 18", "millibar"), "cf.nc");
    ASSERT_EQ(o.result, 0) << o.errors;
    UniversalModel& m = o.model;
    EXPECT_EQ(m.source, 105);
    EXPECT_STREQ(m.title, "test run");
    // time, lev, lat and lon serve as coordinates and do not become elements, which leaves T
    // alone.
    ASSERT_EQ(m.elements.size(), 1u);
    const tagUniversalModelElement& e = m.elements[0];
    EXPECT_EQ(e.id, 46);
    EXPECT_STREQ(e.name, "T");
    EXPECT_STREQ(e.long_name, "Temperature [K]");
    EXPECT_EQ(e.level_type, 100);
    EXPECT_STREQ(e.level_type_name, "Isobaric");
    EXPECT_STREQ(e.level_unit, "millibar");
    ASSERT_EQ(e.times.size(), 4u);
    // Levels are sorted upwards although the file lists 1000, 850, 500. The level index passed to
    // FindGridField follows this sorted order, so index 2 is 1000 hPa, the first level in the
    // file.
    EXPECT_EQ(e.times[0].levels, (std::vector<int>{500, 850, 1000}));
    EXPECT_EQ(e.times[3].hour, 18);
    const micaps_data4& first = *m.FindGridField(46, 100, 0, 2);  // 1000 hPa, the file's first
    EXPECT_STREQ(first.description, "2012-07-01_00:00:00_Isobaric_Temperature [K]");
    EXPECT_EQ(first.lon_start, 100.0);
    EXPECT_EQ(first.lat_step, 2.5);
    EXPECT_EQ(first.nx, 3);
    // The forecast hour counts from the first time: the fourth time is 18 hours after it.
    EXPECT_EQ(m.FindGridField(46, 100, 3, 0)->forecast_hour, 18);

    // Direct read of time 2, 850 hPa: start (2, 1, 0, 0), count (1, 1, 2, 3).
    micaps_data4* g = m.FindGridField(46, 100, 2, 1);
    ASSERT_NE(g, nullptr);
    // An index-only open builds the grid's description but no values, so the pointer stays null
    // until the direct read fills it.
    EXPECT_EQ(g->gridPtr(), nullptr);
    ASSERT_EQ(read_netcdf_direct(temp_path("cf.nc").c_str(), g), 0);
    // Flat index of the field's first value: two whole times of 18 values plus one level of 6,
    // which is 42. Its stored value is 42 * 10 - 500 = -80, unpacked to 272.35.
    const int base = 2 * 18 + 6;
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(g->gridPtr()[i], ((base + i) * 10 - 500) * 0.01 + 273.15, 1e-9) << i;
    // The fill value (attribute named in any letter case) is missing.
    micaps_data4* f = m.FindGridField(46, 100, 0, 2);
    ASSERT_EQ(read_netcdf_direct(temp_path("cf.nc").c_str(), f), 0);
    EXPECT_EQ(f->gridPtr()[4], 9999.0);
    // The five valid values of this field run from 268.15 to 268.65, so the marker 9999 must not
    // take part in choosing the contours.
    EXPECT_LT(f->contour_first, 300.0);

    Opened whole = open_cdl(cf_file("hours since 2012-07-01 00:00:00", "0, 6, 12, 18", "millibar"),
                            "cf2.nc", false);
    ASSERT_EQ(whole.result, 0);
    const micaps_data4* w = whole.model.FindGridField(46, 100, 2, 1);
    // Byte equality is stricter than the 1e-9 used above: the full load and the direct read must
    // unpack values with the same arithmetic, or their last bits would differ.
    EXPECT_EQ(memcmp(w->gridPtr(), g->gridPtr(), 6 * sizeof(double)), 0);
}

TEST(NetcdfModel, TimeUnitsAndOffsets) {
    struct Case {
        // The spellings cover a full date and time, a date alone, the ISO form with T and Z, and a
        // month and day without leading zeros.
        const char* units;
        // Offsets may be fractions or negative: 0.25 days is 06:00, and -6 hours from 2 July is
        // 18:00 on 1 July.
        const char* values;
        int expected_hours[3][2];  // day and hour of the first three times
        // Set where the steps between times are unequal: 0, 6, 18 has steps of 6 and 12 hours, and
        // months after May start on 1 June, 1 July and 1 August, 30 and 31 days apart.
        bool warning;
    } cases[] = {
        {"days since 2012-07-01 00:00:00", "0, 0.25, 0.5", {{1, 0}, {1, 6}, {1, 12}}, false},
        {"hours since 2012-07-01 00:00:00", "0, 6, 18", {{1, 0}, {1, 6}, {1, 18}}, true},
        {"hours since 2012-07-02", "-6, 0, 6", {{1, 18}, {2, 0}, {2, 6}}, false},
        {"seconds since 2012-07-01T00:00:00Z", "0, 21600, 43200", {{1, 0}, {1, 6}, {1, 12}}, false},
        {"months since 2012-5-1 00:00:00", "1, 2, 3", {{1, 0}, {1, 0}, {1, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        Opened o = open_cdl(cf_file(c.units, c.values, "hPa"), "times.nc");
        ASSERT_EQ(o.result, 0) << o.errors;
        const tagUniversalModelElement& e = o.model.elements[0];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(e.times[k].day, c.expected_hours[k][0]) << k;
            EXPECT_EQ(e.times[k].hour, c.expected_hours[k][1]) << k;
        }
        const size_t warnings = o.errors.find("time data is inconsistent");
        EXPECT_EQ(warnings != std::string::npos, c.warning);
        if (c.warning) {
            // Searching on from just past the first match proves that the warning is printed once
            // per open, not again for further times.
            EXPECT_EQ(o.errors.find("time data is inconsistent", warnings + 1), std::string::npos);
        }
    }
    // The reference time here has no seconds. Pressure in Pa is divided by 100 and kept as an
    // integer, so 850 Pa, or 8.5 hPa, becomes level 8.
    Opened minutes =
        open_cdl(cf_file("minutes since 2012-07-01 00:00", "0, 30, 60", "Pa"), "minutes.nc");
    ASSERT_EQ(minutes.result, 0);
    EXPECT_EQ(minutes.model.elements[0].times[1].minute, 30);
    EXPECT_EQ(minutes.model.elements[0].times[0].levels,
              (std::vector<int>{5, 8, 10}));  // Pa in hPa

    Opened months =
        open_cdl(cf_file("months since 2012-5-1 00:00:00", "1, 2, 3", "mb"), "months.nc");
    // The table above compares day and hour alone, which are the same for each month start, so the
    // month needs its own check: May plus 3 is August.
    EXPECT_EQ(months.model.elements[0].times[2].month, 8);

    Opened no_units = open_cdl(cf_file("", "0, 6", "hPa"), "nounits.nc");
    EXPECT_EQ(no_units.result, -1);
    EXPECT_NE(no_units.errors.find("no \"units\""), std::string::npos);
    // A failed open must leave the model unfilled: source is still 0, where a successful one sets
    // 105.
    EXPECT_EQ(no_units.model.source, 0);
    Opened no_date = open_cdl(cf_file("hours", "0, 6", "hPa"), "nodate.nc");
    // Units without "since" and a date give no origin to count from, so the open fails just as it
    // does without units.
    EXPECT_EQ(no_date.result, -1);
}

TEST(NetcdfModel, WrfStyleFileWithTwoDimensionalCoordinates) {
    // No variable here is named after its dimension. Times come from the Times strings, longitude
    // and latitude from two-dimensional records that T names in its coordinates attribute, and
    // levels from ZNU, which repeats for each time.
    const char* cdl = R"(netcdf wrf {
dimensions:
  Time = UNLIMITED ;
  DateStrLen = 19 ;
  south_north = 2 ;
  west_east = 3 ;
  bottom_top = 2 ;
variables:
  char Times(Time, DateStrLen) ;
  float LON2D(Time, south_north, west_east) ;
  float LAT2D(Time, south_north, west_east) ;
  float ZNU(Time, bottom_top) ;
  float T(Time, bottom_top, south_north, west_east) ;
    T:description = "perturbation potential temperature" ;
    T:units = "K" ;
    T:coordinates = "LON2D LAT2D" ;
  float Q(Time, bottom_top, south_north, west_east) ;
    Q:coordinates = "XLONG LAT2D" ;
  float P(Time, bottom_top, south_north, west_east) ;
data:
  Times = "2013-07-01_00:00:00", "2013-07-01_03:00:00" ;
  LON2D = 100, 101, 102.5, 99.5, 101, 102, 100, 101, 102.5, 99.5, 101, 102 ;
  LAT2D = 30, 30, 30, 31, 31, 31, 30, 30, 30, 31, 31, 31 ;
  ZNU = 0.9975, 0.5, 0.9975, 0.5 ;
  T = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 ;
  Q = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 ;
  P = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 ;
}
)";
    Opened o = open_cdl(cdl, "wrf.nc");
    ASSERT_EQ(o.result, 0) << o.errors;
    UniversalModel& m = o.model;
    ASSERT_EQ(m.elements.size(), 2u);  // Q names no longitude record
    EXPECT_STREQ(m.elements[0].name, "T");
    EXPECT_STREQ(m.elements[1].name, "P");
    // P has no coordinates attribute and is still accepted. Its id follows T's directly, so the
    // rejected Q uses up no number.
    EXPECT_EQ(m.elements[1].id, 47);
    const tagUniversalModelElement& t = m.elements[0];
    EXPECT_EQ(t.level_type, 107);
    EXPECT_STREQ(t.level_type_name, "SigmaLevel");
    // Sigma values are kept as integers scaled by 10000, so 0.5 becomes 5000 and 0.9975 becomes
    // 9975. Sorting puts the file's second level first.
    EXPECT_EQ(t.times[0].levels, (std::vector<int>{5000, 9975}));
    EXPECT_EQ(t.times[1].hour, 3);
    const micaps_data4& g = t.times[0].grids[1];
    EXPECT_EQ(g.lon_start, 99.5);  // the bounding range of both rows
    EXPECT_EQ(g.lon_end, 102.5);
    EXPECT_EQ(g.lat_start, 30.0);
    EXPECT_EQ(g.lat_end, 31.0);
    // T has no long_name, so its description attribute supplies the text, with the units added in
    // brackets.
    EXPECT_STREQ(g.description,
                 "2013-07-01_00:00:00_SigmaLevel_perturbation potential temperature [K]");
    micaps_data4* later = m.FindGridField(46, 107, 1, 0);  // 0.5 sigma at 03
    ASSERT_EQ(read_netcdf_direct(temp_path("wrf.nc").c_str(), later), 0);
    // Level index 0 is the file's second level, so the field starts at 1 x 12 + 6 = 18 in T;
    // values count up from 1, giving 19.
    EXPECT_EQ(later->gridPtr()[0], 19.0);
}

TEST(NetcdfModel, FortranOrderedVariablesComeOutInRows) {
    // Dimensions listed x first (NetCDF-4 lets time be fixed and anywhere).
    const char* cdl = R"(netcdf fortran {
dimensions:
  lon = 3 ;
  lat = 2 ;
  lev = 2 ;
  time = 2 ;
variables:
  float lon(lon) ;
  float lat(lat) ;
  float lev(lev) ;
    lev:units = "hPa" ;
  double time(time) ;
    time:units = "hours since 2000-01-01" ;
  float V(lon, lat, lev, time) ;
data:
  lon = 0, 1, 2 ;
  lat = 50, 51 ;
  lev = 850, 500 ;
  time = 0, 12 ;
  V = 0, 1, 2, 3, 10, 11, 12, 13, 100, 101, 102, 103, 110, 111, 112, 113, 200, 201, 202, 203, 210, 211, 212, 213 ;
}
)";
    Opened o = open_cdl(cdl, "fortran.nc", true, "nc4");
    ASSERT_EQ(o.result, 0) << o.errors;
    ASSERT_EQ(o.model.elements.size(), 1u);
    micaps_data4* g =
        o.model.FindGridField(46, 100, 1, 0);  // 12 h, 500 hPa: lev index 1, time index 1
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(read_netcdf_direct(temp_path("fortran.nc").c_str(), g), 0);
    // V[lon][lat][lev][time] = lon*100 + lat*10 + lev*2 + time
    const double expected[6] = {3, 103, 203, 13, 113, 213};
    // The output runs along longitude first, though lon is the slowest dimension in the file. At
    // lev 1 and time 1 the first row is 3, 103, 203 and the next row adds 10.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g->gridPtr()[i], expected[i]) << i;
    // The full load has to reorder the dimensions in the same way as the direct read, and the two
    // are compared byte for byte.
    Opened whole = open_cdl(cdl, "fortran2.nc", false, "nc4");
    ASSERT_EQ(whole.result, 0);
    EXPECT_EQ(
        memcmp(whole.model.FindGridField(46, 100, 1, 0)->gridPtr(), g->gridPtr(), sizeof expected),
        0);
}

TEST(NetcdfModel, FillValuesNaNAndFilesWithoutTime) {
    const char* cdl = R"(netcdf fills {
dimensions:
  lat = 2 ;
  lon = 3 ;
variables:
  float lat(lat) ;
  float lon(lon) ;
  float a(lat, lon) ;
  float b(lat, lon) ;
    b:missing_value = -1.f ;
data:
  lat = 60, 50 ;
  lon = 0, 10, 20 ;
  a = 1, _, 3, NaN, 5, 6 ;
  b = -1, 2, 3, 4, 5, 6 ;
}
)";
    // Loads values at once. The field a has no fill attribute, so its `_` is stored as the
    // library's default float fill, and b marks missing values with missing_value alone.
    Opened o = open_cdl(cdl, "fills.nc", false);
    ASSERT_EQ(o.result, 0) << o.errors;
    EXPECT_STREQ(o.model.title, "Untitled NetCDF data");
    ASSERT_EQ(o.model.elements.size(), 2u);
    const micaps_data4& a = o.model.elements[0].times[0].grids[0];
    // Without a time dimension an element still gets one time entry, dated 2000, so code that
    // walks times and grids needs no special case.
    EXPECT_EQ(o.model.elements[0].times[0].year, 2000);
    EXPECT_EQ(a.level_type, 1);
    EXPECT_EQ(a.lat_step, -10.0);       // rows north to south
    EXPECT_EQ(a.gridPtr()[1], 9999.0);  // the library's default fill
    EXPECT_EQ(a.gridPtr()[3], 9999.0);  // NaN
    // Valid values of a end at 6. Neither the marker 9999, the huge default fill nor NaN may
    // stretch the contour range.
    EXPECT_LT(a.contour_last, 100.0);
    EXPECT_EQ(o.model.elements[1].times[0].grids[0].gridPtr()[0], 9999.0);

    Opened none = open_cdl("netcdf n {\ndimensions:\n x = 2 ;\nvariables:\n float v(x, x) ;\n}\n",
                           "nolon.nc");
    EXPECT_EQ(none.result, -1);
    EXPECT_NE(none.errors.find("no longitude or latitude"), std::string::npos);
}

TEST(NetcdfModel, RealFilesFromNcarGraphics) {
    const std::string uv = "/usr/share/ncarg/data/cdf/941110_UV.cdf";
    const std::string hgt = "/usr/share/ncarg/data/cdf/hgt.nc";
    // Both files are checked up front, so the test either runs whole or is skipped.
    if (access(uv.c_str(), R_OK) != 0 || access(hgt.c_str(), R_OK) != 0)
        GTEST_SKIP() << "libncarg-data not installed";
    UniversalModel m;
    ASSERT_EQ(read_netcdf(uv.c_str(), m, true), 0);
    EXPECT_STREQ(m.title, "NCL-created netCDF of UV winds");
    ASSERT_EQ(m.elements.size(), 2u);
    micaps_data4* u = m.FindGridField(46, 104, 0, 0);  // u:level = 1000
    ASSERT_NE(u, nullptr);
    // Until values are loaded, contour_first holds the variable's id instead of a contour level; u
    // is variable 2 in this file. Code that draws contours must not use the field before the load.
    EXPECT_EQ(u->contour_first, -2.0);  // no time dimension: negated variable id
    ASSERT_EQ(read_netcdf_direct(uv.c_str(), u), 0);
    const std::vector<std::string> dumped = ncdump_values(uv, "u");
    ASSERT_EQ(dumped.size(), 73u * 73u);
    // A stride of 97 checks 55 of the 5329 values and moves 24 columns on from one to the next, so
    // the samples do not stay in one column. Parsing with strtof before widening repeats the
    // rounding of the stored floats, which makes exact comparison possible.
    for (size_t i = 0; i < dumped.size(); i += 97)
        EXPECT_EQ(u->gridPtr()[i],
                  dumped[i] == "_" ? 9999.0 : double(strtof(dumped[i].c_str(), nullptr)))
            << i;

    UniversalModel h;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_netcdf(hgt.c_str(), h, true), 0);
    testing::internal::GetCapturedStderr();
    const tagUniversalModelElement& e = h.elements[0];
    EXPECT_STREQ(e.long_name, "Geopotential Height [gpm]");
    ASSERT_EQ(e.times.size(), 21u);
    // Month offsets follow the calendar and not a fixed number of days: 13 months after January
    // 1958 is February 1959.
    EXPECT_EQ(e.times[1].month, 2);    // 1 month after 1958-01
    EXPECT_EQ(e.times[2].year, 1959);  // 13 months
    EXPECT_EQ(e.times[2].month, 2);
    // No level dimension, but HGT:lev = 500: the field is named by that level, not "Surface".
    EXPECT_EQ(e.level_type, 104);
    EXPECT_STREQ(e.level_type_name, "Level");
    micaps_data4* g = h.FindGridField(e.id, 104, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->level, 500);
    EXPECT_NE(std::string(g->description).find("_Level 500_Geopotential Height"), std::string::npos)
        << g->description;
}

namespace {

// A CDL file of one variable of the given type on (time, lev, lat, lon) beside a fixed one on
// (lev, lat, lon); the odd lengths leave short and byte records unaligned. With record false
// the unlimited dimension has no "time" name and the file has a single record variable.
std::string typed_cdl(const std::string& type, bool record) {
    // With the name rec and no one-dimensional variable on it, the dimension is not taken for
    // time. The variable a is then the sole record variable, a case in which the classic format
    // leaves out the padding of records to 4 octets.
    const std::string rec = record ? "time" : "rec";
    std::string cdl = "netcdf typed {\ndimensions:\n  " + rec +
                      " = UNLIMITED ;\n  lev = 2 ;\n  lat = 3 ;\n  lon = 5 ;\nvariables:\n";
    if (record) cdl += "  double time(time) ;\n    time:units = \"hours since 2020-01-01\" ;\n";
    cdl +=
        "  float lev(lev) ;\n    lev:units = \"hPa\" ;\n  float lat(lat) ;\n  float lon(lon) ;\n";
    // Each record of a holds 2 x 15 = 30 values with time and 15 without. As bytes, 30 octets are
    // padded to 32 because time is a record variable too, while the lone 15-octet records follow
    // each other directly.
    cdl += "  " + type + " a(" + rec + (record ? ", lev" : "") + ", lat, lon) ;\n";
    // The suffix gives missing_value the variable's own type for float and double; for integer
    // types the plain 7 is an int attribute, whatever the width of the variable.
    cdl += "    a:scale_factor = 0.5 ;\n    a:add_offset = 10. ;\n    a:missing_value = 7" +
           std::string(type == "float"    ? ".f"
                       : type == "double" ? "."
                                          : "") +
           " ;\n";
    cdl += "  " + type + " b(lev, lat, lon) ;\n";
    cdl += "data:\n";
    if (record) cdl += "  time = 0, 6, 12 ;\n";
    cdl += "  lev = 850, 500 ;\n  lat = 10, 20, 30 ;\n  lon = 0, 1, 2, 3, 4 ;\n  a = ";
    const int a_values = record ? 3 * 2 * 15 : 3 * 15;
    // Values stay between 0 and 119, so they fit every type tested, signed byte included. A 7
    // marks a missing value.
    for (int i = 0; i < a_values; ++i)
        cdl += (i ? ", " : "") + std::to_string(i % 11 == 3 ? 7 : (i * 7) % 120);
    cdl += " ;\n  b = ";
    for (int i = 0; i < 30; ++i) cdl += (i ? ", " : "") + std::to_string(i % 4 == 1 ? 0 : i + 1);
    return cdl + " ;\n}\n";
}

// Every grid of the model with its values, in the model's order.
std::vector<std::vector<double>> grid_values(UniversalModel& m) {
    // The models must have been read with index_only false: an unloaded grid has a null pointer,
    // and the range built from it would be invalid.
    std::vector<std::vector<double>> out;
    for (const tagUniversalModelElement& e : m.elements)
        for (const auto& t : e.times)
            for (const micaps_data4& g : t.grids)
                out.emplace_back(g.gridPtr(), g.gridPtr() + size_t(g.nx) * size_t(g.ny));
    return out;
}

}  // namespace

// Classic files are read straight from their octets: the values must be those the library
// gives for the same data written as NetCDF-4, whole and one field at a time.
TEST(NetcdfModel, ClassicFieldsEqualTheLibrarysOfEveryType) {
    // The three formats list 5, 2 and 6 types, and each type runs with and without a time record,
    // which makes 26 comparisons.
    const struct {
        const char* kind;
        std::vector<std::string> types;
    } formats[] = {
        {"classic", {"byte", "short", "int", "float", "double"}},
        {"64-bit-offset", {"short", "float"}},
        {"cdf5",
         {"ubyte", "ushort", "uint", "uint64", "short", "double"}},  // ncgen writes int64 as int
    };
    for (const auto& format : formats)
        for (const std::string& type : format.types)
            for (bool record : {true, false}) {
                SCOPED_TRACE(std::string(format.kind) + " " + type + (record ? "" : " one record"));
                const std::string cdl = typed_cdl(type, record);
                Opened classic = open_cdl(cdl, "typed.nc", false, format.kind);
                // The same CDL written as NetCDF-4 serves as the reference. It needs a file name
                // of its own because typed.nc is opened again further down.
                Opened library = open_cdl(cdl, "typed4.nc", false, "nc4");
                ASSERT_EQ(classic.result, 0) << classic.errors;
                ASSERT_EQ(library.result, 0) << library.errors;
                const auto ours = grid_values(classic.model), theirs = grid_values(library.model);
                // With time, a gives 3 times x 2 levels = 6 grids and b adds 2. Without it, a
                // gives one grid for each of 3 records, and b again 2.
                ASSERT_EQ(ours.size(), record ? 8u : 5u);
                // Exact equality works on missing points as well, because they hold 9999 and not
                // NaN, which would differ from itself.
                ASSERT_EQ(ours, theirs);
                // Missing values, and a field through the direct reader.
                size_t missing = 0;
                for (const auto& grid : ours)
                    missing += size_t(std::count(grid.begin(), grid.end(), 9999.0));
                // Of 90 values, 8 have i % 11 == 3, and i = 1 gives 1 * 7 = 7 as well, hence 9; of
                // 45 values it is 4 + 1 = 5. Valid values unpack to at most 119 * 0.5 + 10 = 69.5,
                // so none can be mistaken for 9999.
                EXPECT_EQ(missing, record ? 9u : 5u);  // the 7s of a
                UniversalModel index;
                ASSERT_EQ(read_netcdf(temp_path("typed.nc").c_str(), index, true), 0);
                // The last grid lies in the last record, so its position depends on the record
                // size and padding being worked out correctly.
                micaps_data4* last = &index.elements[0].times.back().grids.back();
                ASSERT_EQ(read_netcdf_direct(temp_path("typed.nc").c_str(), last), 0);
                const size_t k = record ? 5 : 2;  // a's last grid in the model's order
                EXPECT_EQ(std::vector<double>(last->gridPtr(), last->gridPtr() + 15), ours[k]);
            }
}
