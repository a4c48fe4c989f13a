// The GrADS reader on GrADS's own example data set and on small data sets the tests write,
// with GrADS itself as the judge of the values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/read_grads.h"
#include "grads_oracle_support.h"

namespace {

const char* kModelCtl = "/usr/share/doc/grads/examples/model.ctl";

std::string temp_dir(const char* name) {
    std::string d = testing::TempDir() + "/" + name;
    mkdir(d.c_str(), 0755);
    return d;
}

// Binary mode leaves line ends and raw record bytes as the test gives them. The temporary stream
// closes at the end of the statement, so the file is complete before a reader opens it.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the bytes of before first, unchanged, then the values as 4-byte floats. With swap the
// bytes of each float are reversed, which on a little-endian host gives a big-endian file.
void write_floats(const std::string& path, const std::vector<float>& values, bool swap = false,
                  const std::string& before = "") {
    std::ofstream out(path, std::ios::binary);
    out << before;
    for (float v : values) {
        unsigned char b[4];
        memcpy(b, &v, 4);
        if (swap) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        out.write(reinterpret_cast<char*>(b), 4);
    }
}

// The value at index i is base + i, so a value read back tells which position in the file it came
// from.
std::vector<float> ramp(int n, float base) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(base + i);
    return v;
}

// t and l are positions in the element's lists of times and levels, counted from 0, not hours or
// hPa.
const micaps_data4* grid_of(UniversalModel& m, int id, int level_type, int t, int l) {
    return m.FindGridField(id, level_type, t, l);
}

bool model_available() { return access(kModelCtl, R_OK) == 0; }

}  // namespace

TEST(GradsReader, ExampleDataSetAgreesWithGrads) {
    if (!model_available()) GTEST_SKIP() << "GrADS example data set not installed";
    UniversalModel model;
    ASSERT_EQ(read_grads(kModelCtl, model, false), 0);
    EXPECT_EQ(model.source, 109);
    EXPECT_STREQ(model.title, "5 Days of Sample Model Output");
    ASSERT_EQ(model.elements.size(), 8u);
    const tagUniversalModelElement* z = model.FindModelElement(1, 100);
    ASSERT_NE(z, nullptr);
    EXPECT_STREQ(z->long_name, "Z Geopotential Heights");
    ASSERT_EQ(z->times.size(), 5u);
    // The times are a day apart and start on 2 January, so the second one is the 3rd, with a
    // forecast hour of 24.
    EXPECT_EQ(z->times[1].day, 3);
    // Levels are listed from the smallest number up, whatever their order in the file; the
    // positions used below rely on this.
    EXPECT_EQ(z->times[0].levels, (std::vector<int>{100, 200, 300, 500, 700, 850, 1000}));
    const tagUniversalModelElement* q = model.FindModelElement(50, 100);
    ASSERT_NE(q, nullptr);
    // Humidity has fewer levels than the heights, so the same position means another pressure:
    // index 0 is 300 hPa here and 100 hPa there.
    EXPECT_EQ(q->times[0].levels, (std::vector<int>{300, 500, 700, 850, 1000}));
    // Second time, fourth level: 500 hPa in the list above.
    const micaps_data4* g = grid_of(model, 1, 100, 1, 3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->forecast_hour, 24);
    EXPECT_EQ(g->nx, 72);
    EXPECT_EQ(g->lat_start, -90.0);
    EXPECT_EQ(g->lat_end, 90.0);
    EXPECT_STREQ(g->description, "1987-01-03_00:00:00_500hPaZ");

    // Points (lon, lat) and fields: surface pressure, 500 hPa heights, 850 hPa temperature,
    // 300 hPa humidity and surface temperature at the second and fifth times.
    struct Probe {
        int lon, lat, id, level_type, t, level;
        const char* field;
    } probes[] = {{10, 22, 1, 100, 1, 500, "z"},   {0, -90, 46, 1, 0, 0, "ps"},
                  {355, 90, 49, 100, 4, 850, "t"}, {120, 30, 50, 100, 1, 300, "q"},
                  {200, -46, 51, 1, 4, 0, "ts"},   {65, 2, 47, 100, 2, 200, "u"}};
    if (!grads_available()) GTEST_SKIP() << "grads binary not installed: values not compared";
    std::vector<std::string> commands;
    for (const Probe& p : probes) {
        commands.push_back("set lon " + std::to_string(p.lon));
        commands.push_back("set lat " + std::to_string(p.lat));
        // Surface fields carry level 0 in our model, but that is no level of the GrADS axis, so
        // 1000 is sent for them.
        commands.push_back("set lev " + std::to_string(p.level ? p.level : 1000));
        // GrADS counts times from 1, the probes from 0.
        commands.push_back("set t " + std::to_string(p.t + 1));
        commands.push_back(std::string("d ") + p.field);
    }
    std::vector<double> expected = grads_values(kModelCtl, commands);
    ASSERT_EQ(expected.size(), sizeof probes / sizeof probes[0]);
    for (size_t i = 0; i < expected.size(); ++i) {
        const Probe& p = probes[i];
        SCOPED_TRACE(p.field);
        const tagUniversalModelElement* e = model.FindModelElement(p.id, p.level_type);
        ASSERT_NE(e, nullptr);
        const tagUniversalModelTemporalData& t = e->times[size_t(p.t)];
        // The level is looked up by its value because its position differs between fields; the
        // assertion after the search stops the test before an index past the end is used.
        size_t l = 0;
        while (l < t.levels.size() && t.levels[l] != p.level) ++l;
        ASSERT_LT(l, t.levels.size());
        const micaps_data4& grid = t.grids[l];
        // The grid starts at 0 E, 90 S with steps of 5 and 4 degrees. 10 E, 22 N is column 2, row
        // 112 / 4 = 28. The probes lie on grid points, so the divisions leave no remainder.
        const int column = p.lon / 5, row = (p.lat + 90) / 4;
        const double ours = grid.gridPtr()[row * grid.nx + column];
        // GrADS prints a rounded number, so the tolerance is relative; the small constant keeps it
        // above zero when the expected value is 0.
        EXPECT_NEAR(ours, expected[i], std::fabs(expected[i]) * 1e-5 + 1e-9);
    }
}

TEST(GradsReader, DeferredGridsLoadTheSameValues) {
    if (!model_available()) GTEST_SKIP() << "GrADS example data set not installed";
    // The same data set is read twice: whole has its values loaded, index holds only the
    // description of each grid.
    UniversalModel whole, index;
    ASSERT_EQ(read_grads(kModelCtl, whole, false), 0);
    ASSERT_EQ(read_grads(kModelCtl, index, true), 0);
    micaps_data4* g = index.FindGridField(49, 100, 3, 2);
    const micaps_data4* w = whole.FindGridField(49, 100, 3, 2);
    ASSERT_TRUE(g && w);
    // A null pointer is how an indexed grid shows that its values have not been loaded.
    EXPECT_EQ(g->gridPtr(), nullptr);
    // An indexed grid keeps its place in the contour fields: contour_first is the number of the
    // data file and contour_interval the byte offset in it. They go in as arguments because the
    // load overwrites them.
    ASSERT_EQ(read_grads_direct(kModelCtl, long(g->contour_first), (long long)g->contour_interval,
                                int(g->contour_last), g),
              0);
    ASSERT_NE(g->gridPtr(), nullptr);
    // Both ways of reading must give the same bits, so no tolerance is allowed.
    EXPECT_EQ(memcmp(g->gridPtr(), w->gridPtr(), sizeof(double) * 72 * 46), 0);
    // After the load the field holds a real contour interval again; the offset is gone, so the
    // grid no longer tells where it came from.
    EXPECT_EQ(g->contour_interval, w->contour_interval);

    testing::internal::CaptureStderr();
    EXPECT_EQ(read_grads_direct(kModelCtl, 3, 0, 49, g), 1);        // no such data file
    // A grid takes 72 x 46 x 4 = 13248 bytes, and 2384640 is 180 of them: the offset is the very
    // end of the file, with nothing left to read.
    EXPECT_EQ(read_grads_direct(kModelCtl, 0, 2384640, 49, g), 4);  // past the end
    EXPECT_EQ(read_grads_direct("/nonexistent.ctl", 0, 0, 49, g), -1);
    testing::internal::GetCapturedStderr();
}

TEST(GradsReader, TemplatesByteOrderRowOrderAndHeaders) {
    // Two 3 x 2 grids a time, one file a day from a template; big-endian, rows north to south,
    // a file header of 8 bytes; "TK" is Kelvin.
    const std::string dir = temp_dir("templ");
    const std::string ctl = dir + "/t.ctl";
    // The lines end in CR LF, so the carriage return must not become part of a file name, number
    // or option. The times are 12:30 on the 15th and 16th, while the template names only the hour,
    // hence the _12 in both file names.
    write_text(ctl,
               "DSET ^d%y4%m2%d2_%h2.bin\r\n"
               "OPTIONS template big_endian yrev\r\n"
               "* a comment\r\n"
               "UNDEF -999\r\n"
               "FILEHEADER 8\r\n"
               "XDEF 3 LINEAR 100 0.125\r\n"
               "YDEF 2 LINEAR 30 0.125\r\n"
               "ZDEF 2 LEVELS 850 500\r\n"
               "TDEF 2 LINEAR 12:30Z15dec2012 1dy\r\n"
               "VARS 1\r\n"
               "TK 2 99 Temperature [K]\r\n"
               "ENDVARS\r\n");
    // Each file holds 12 values: the first six are the 850 hPa grid, the last six the 500 hPa
    // grid. The 16th gives 1600 to 1611.
    for (int day = 15; day <= 16; ++day) {
        std::vector<float> v = ramp(12, float(day * 100));
        // Index 1 is the middle column of the northern row at 850 hPa.
        v[1] = -999.f;
        write_floats(dir + "/d201212" + std::to_string(day) + "_12.bin", v, true, "HEADER!!");
    }
    tagGRADS_DESCRIPTOR d;
    ASSERT_EQ(read_control_file(ctl.c_str(), &d), 0);
    ASSERT_EQ(d.files.size(), 2u);
    // The caret stands for the directory of the descriptor, and the date parts come from the
    // second time.
    EXPECT_EQ(d.files[1], dir + "/d20121216_12.bin");
    EXPECT_EQ(d.tminute, 30);

    UniversalModel m;
    ASSERT_EQ(read_grads(ctl.c_str(), m, false), 0);
    // The name TK is matched to the temperature element, id 2, whose values are held in degrees
    // Celsius; the checks below subtract 273.15 for that reason.
    const tagUniversalModelElement* e = m.FindModelElement(2, 100);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->long_name, "TK Temperature [K]");
    ASSERT_EQ(e->times.size(), 2u);
    EXPECT_EQ(e->times[1].day, 16);
    EXPECT_EQ(e->times[1].minute, 30);
    const micaps_data4& g = e->times[1].grids[1];  // 850 hPa, stored first
    EXPECT_EQ(g.level, 850);
    EXPECT_EQ(g.lon_step, 0.125);
    // yrev: the file's second row is the southern one.
    EXPECT_NEAR(g.gridPtr()[0], 1603 - 273.15, 1e-3);
    // Index 3 opens the northern row, which is the first value of the file.
    EXPECT_NEAR(g.gridPtr()[3], 1600 - 273.15, 1e-3);
    // The missing cell moves with its row, from file index 1 to 3 + 1, and stays exactly 9999: the
    // Kelvin conversion must pass it by.
    EXPECT_EQ(g.gridPtr()[4], 9999.0);  // -999 is missing

    UniversalModel index;
    ASSERT_EQ(read_grads(ctl.c_str(), index, true), 0);
    // Second time and second level, so the same 850 hPa grid of the 16th as g above.
    micaps_data4* lazy = index.FindGridField(2, 100, 1, 1);
    ASSERT_NE(lazy, nullptr);
    // The template gives a file for each time, so the second day is file number 1, counted from 0.
    EXPECT_EQ(lazy->contour_first, 1.0);
    ASSERT_EQ(read_grads_direct(ctl.c_str(), 1, (long long)lazy->contour_interval,
                                int(lazy->contour_last), lazy),
              0);
    // The deferred load must repeat the header skip, byte swap, row flip and unit conversion of
    // the full read to match bit for bit.
    EXPECT_EQ(memcmp(lazy->gridPtr(), g.gridPtr(), sizeof(double) * 6), 0);

    if (!grads_available()) GTEST_SKIP() << "grads binary not installed: values not compared";
    // The two points are the south-west corner, index 0, and the north-east corner, index 3 + 2 =
    // 5. GrADS leaves the field in Kelvin, so 273.15 is added back to ours.
    std::vector<double> peer =
        grads_values(ctl, {"set t 2", "set lev 850", "set lon 100", "set lat 30", "d tk",
                           "set lon 100.25", "set lat 30.125", "d tk"});
    ASSERT_EQ(peer.size(), 2u);
    EXPECT_NEAR(g.gridPtr()[0] + 273.15, peer[0], 1e-3);
    EXPECT_NEAR(g.gridPtr()[5] + 273.15, peer[1], 1e-3);
}

TEST(GradsReader, MissingValueScreeningFollowsTheMagnitudeOfUndef) {
    // A value equal to undef is missing whether undef is huge, negative or zero. 1e30 under an
    // undef of 1e35 is still data, so a large value alone is not enough to drop it. NaN is refused
    // although it differs from undef.
    struct Case {
        float undef, value;
        bool valid;
    } cases[] = {{1e35f, 1e35f, false},     {1e35f, 1e30f, true},
                 {1e35f, -5.f, true},       {-2.56e33f, -2.56e33f, false},
                 {-2.56e33f, 5790.f, true}, {-9.99e8f, -9.99e8f, false},
                 {-9.99e8f, 12.f, true},    {9999.f, 9999.f, false},
                 {9999.f, 5880.f, true},    {-999.f, -999.f, false},
                 {-999.f, 0.f, true},       {0.f, 0.f, false},
                 {0.f, 1.5f, true},         {9999.f, NAN, false}};
    for (const Case& c : cases)
        EXPECT_EQ(grads_value_is_valid(c.value, c.undef), c.valid) << c.undef << " " << c.value;
}

TEST(GradsReader, AxesTimesAndMembers) {
    const std::string dir = temp_dir("axes");
    const std::string ctl = dir + "/a.ctl";
    // The keywords are in lower case here, and the vertical axis is linear with a negative step:
    // 0.995, 0.895, 0.795.
    write_text(ctl,
               "dset ^a.bin\n"
               "undef 9999\n"
               "xdef 2 levels 10 20\n"
               "ydef 2 linear -10 10\n"
               "zdef 3 linear 0.995 -0.1\n"
               "tdef 2 linear 00z01jan2013 120hr\n"
               "edef 2 names c00 p01\n"
               "vars 2\n"
               "h 3 99 Height of sigma\n"
               "ps 0 99 surface\n"
               "endvars\n");
    // A record is 2 x 2 values. Each time has four records, three levels of h and one of ps, and
    // there are two times for each of two members: 64 values in all.
    write_floats(dir + "/a.bin", ramp(2 * 2 * 4 * 4, 0));
    UniversalModel m;
    ASSERT_EQ(read_grads(ctl.c_str(), m, false), 0);
    // Each variable becomes one element for each member, so two variables and two members make
    // four.
    EXPECT_EQ(m.elements.size(), 4u);
    // The ids follow variable first, then member: h takes 46 and 47, ps takes 48 and 49. Level
    // type 107 marks the sigma levels.
    const tagUniversalModelElement* h1 =
        m.FindModelElement(47, 107);  // member p01 of the first variable
    ASSERT_NE(h1, nullptr);
    // Sigma is kept as a whole number, ten thousand times its value, and sorted upwards: 0.795
    // becomes 7950 and comes first although it is last in the file.
    EXPECT_EQ(h1->times[0].levels, (std::vector<int>{7950, 8950, 9950}));
    // 120 hours after 1 January is the 6th.
    EXPECT_EQ(h1->times[1].day, 6);
    EXPECT_EQ(h1->times[1].grids[0].forecast_hour, 120);
    EXPECT_NE(m.FindModelElement(48, 1), nullptr);
    EXPECT_NE(m.FindModelElement(49, 1), nullptr);
    // Member p01 starts after both times of member c00: 8 records of 4 values.
    const micaps_data4* first = m.FindGridField(47, 107, 0, 2);  // level 0.995, first in the file
    ASSERT_NE(first, nullptr);
    // Eight records of four values come before it, so its first value is 32.
    EXPECT_EQ(first->gridPtr()[0], 32.0);
    // The member's name in the description tells apart grids that otherwise share variable, time
    // and level.
    EXPECT_NE(strstr(first->description, "_p01"), nullptr);
}

TEST(GradsReader, BadDescriptorsAndDataFilesAreRefused) {
    const std::string dir = temp_dir("bad");
    // The head holds valid lines only, so a case built on it fails for the one thing it adds or
    // leaves out.
    const std::string good_head =
        "DSET ^x.bin\nUNDEF 1e35\nXDEF 2 LINEAR 0 1\nYDEF 2 LINEAR 0 1\nZDEF 1 LEVELS 500\n";
    const std::string vars = "VARS 1\nz 0 99 z\nENDVARS\n";
    // Four values are one 2 x 2 grid at one time. The "short data" case asks for two times and so
    // finds half of what it needs.
    write_floats(dir + "/x.bin", ramp(4, 0));
    // -1 means that the descriptor itself is refused. 1 and 4 come after it has been accepted: the
    // data file cannot be opened, or is shorter than the axes demand.
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* message;
    } cases[] = {
        {"gaussian",
         "DSET ^x.bin\nXDEF 2 LINEAR 0 1\nYDEF 2 GAUST62 1\nTDEF 1 LINEAR 1jan2000 1hr\n" + vars,
         -1, "Gaussian"},
        {"grib", good_head + "DTYPE grib\nTDEF 1 LINEAR 1jan2000 1hr\n" + vars, -1,
         "not supported"},
        {"pdef", good_head + "PDEF 10 10 NPS 1 1 1 1\nTDEF 1 LINEAR 1jan2000 1hr\n" + vars, -1,
         "PDEF"},
        {"no vars", good_head + "TDEF 1 LINEAR 1jan2000 1hr\n", -1, "missing"},
        {"short vars", good_head + "TDEF 1 LINEAR 1jan2000 1hr\nVARS 2\nz 0 99 z\n", -1,
         "fewer variables"},
        {"bad time", good_head + "TDEF 1 LINEAR 1xyz2000 1hr\n" + vars, -1, "bad TDEF"},
        {"bad unit", good_head + "TDEF 1 LINEAR 1jan2000 1wk\n" + vars, -1, "bad TDEF"},
        {"edef", good_head + "EDEF 2\nTDEF 1 LINEAR 1jan2000 1hr\n" + vars, -1, "EDEF"},
        {"bad template",
         "DSET ^x%q9.bin\nOPTIONS template\nXDEF 2 LINEAR 0 1\nYDEF 2 LINEAR 0 1\n"
         "TDEF 1 LINEAR 1jan2000 1hr\n" +
             vars,
         -1, "bad template"},
        {"too many levels", good_head + "TDEF 1 LINEAR 1jan2000 1hr\nVARS 1\nz 3 99 z\nENDVARS\n",
         -1, "more levels"},
        {"short data", good_head + "TDEF 2 LINEAR 1jan2000 1hr\n" + vars, 4,
         "the descriptor needs"},
        {"missing data",
         "DSET ^nothere.bin\nXDEF 2 LINEAR 0 1\nYDEF 2 LINEAR 0 1\nTDEF 1 LINEAR 1jan2000 1hr\n" +
             vars,
         1, "fail to open file"},
    };
    // The cases run in index mode, so a missing or short data file must be noticed even though no
    // grid values are loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_text(dir + "/x.ctl", c.text);
        // A fresh model for each case keeps one descriptor's leftovers out of the next.
        UniversalModel m;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_grads((dir + "/x.ctl").c_str(), m, true), c.result);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
    }
    UniversalModel m;
    testing::internal::CaptureStderr();
    // An absent descriptor gives -1, while an absent data file gives 1 with the same message text.
    EXPECT_EQ(read_grads((dir + "/absent.ctl").c_str(), m, false), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fail to open file"), std::string::npos);
}

// Ten million times, or as many times a hundred thousand members, are walked only as far as
// the data files reach.
TEST(GradsReader, TimeCountsBeyondTheDataFilesAreRefusedAtOnce) {
    const std::string dir = temp_dir("counts");
    const std::string axes = "UNDEF -999\nXDEF 2 LINEAR 0 1\nYDEF 2 LINEAR 0 1\n";
    const std::string vars = "VARS 1\nt 0 99 t\nENDVARS\n";
    // Only the first hour has a file. The walk has to stop at the second, whose name the message
    // must contain.
    write_floats(dir + "/h_2000010100.bin", ramp(4, 0));
    // The name changes only with the year, so the 8784 hours of 2000 share this one file, which
    // holds a single 2 x 2 grid.
    write_floats(dir + "/y_2000.bin", ramp(4, 0));
    // Eight values are two grids. The descriptor asks for 10000000 times 100000 members, 10^12
    // grids of 16 bytes, a size that does not fit in 32 bits.
    write_floats(dir + "/one.bin", ramp(8, 0));
    std::string members = "EDEF 100000 NAMES";
    for (int i = 0; i < 100000; ++i) members += " m" + std::to_string(i);
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a file an hour",
         "DSET ^h_%y4%m2%d2%h2.bin\nOPTIONS template\n" + axes +
             "TDEF 10000000 LINEAR 00Z01jan2000 1hr\n" + vars,
         "h_2000010101.bin"},
        {"a file a year",
         "DSET ^y_%y4.bin\nOPTIONS template\n" + axes + "TDEF 10000000 LINEAR 00Z01jan2000 1hr\n" +
             vars,
         "too short for its times"},
        {"members",
         "DSET ^one.bin\n" + axes + members + "\nTDEF 10000000 LINEAR 00Z01jan2000 1hr\n" + vars,
         "the descriptor needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_text(dir + "/c.ctl", c.text);
        UniversalModel m;
        testing::internal::CaptureStderr();
        // The message identifies the refusal here; the exact error code is left open.
        EXPECT_NE(read_grads((dir + "/c.ctl").c_str(), m, true), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
        // A refused data set must leave no elements behind, not even those of the times that were
        // found.
        EXPECT_TRUE(m.elements.empty());
    }
}

TEST(GradsReader, HeaderBytesAndSequentialRecordsAgreeWithGrads) {
    // Two layouts of two times of "a" (two levels) and "b" (surface), each record 2 x 1 values
    // t*100 + (10 for b) + k*1000 + 1 and + 2: header and trailer bytes, and Fortran records
    // with zrev (the file's first level is the top one).
    const std::string dir = temp_dir("layouts");
    const std::string tail =
        "UNDEF 1e35\nXDEF 2 LINEAR 0 1\nYDEF 1 LINEAR 0 1\nZDEF 2 LEVELS 1000 500\n"
        "TDEF 2 LINEAR 00z1jan2000 6hr\nVARS 2\na 2 99 a\nb 0 99 b\nENDVARS\n";
    // Sizes are in bytes. The marker is the record length that Fortran writes before and after
    // each record: two floats make 8.
    struct Layout {
        const char* name;
        const char* head;
        int file_header, time_header, xy_header, trailer, marker;
    } layouts[] = {
        {"headers", "FILEHEADER 4\nTHEADER 8\nXYHEADER 4\nTRAILERBYTES 4\n", 4, 8, 4, 4, 0},
        {"sequential", "OPTIONS sequential zrev\n", 0, 0, 0, 0, 8}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // The file header stands once at the start, unlike the time header and trailer, which
        // repeat for each time, and the grid header, which repeats for each level.
        std::string bytes(size_t(layout.file_header), 'F');
        auto put = [&](float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        auto put_int = [&](int v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        // The nesting is the order in the file: time, then variable, then level. With the headers
        // a time takes 8 + 3 x (4 + 8) + 4 = 48 bytes, so the whole file has 4 + 2 x 48 = 100.
        for (int t = 0; t < 2; ++t) {
            bytes.append(size_t(layout.time_header), 'T');
            for (int v = 0; v < 2; ++v)
                for (int k = 0; k < (v == 0 ? 2 : 1); ++k) {
                    bytes.append(size_t(layout.xy_header), 'X');
                    if (layout.marker) put_int(layout.marker);
                    // The digits name the cell: the second time, variable a, second stored level
                    // and second column give 100 + 1000 + 2 = 1102. A header skipped wrongly lands
                    // on another number or on filler.
                    put(float(t * 100 + v * 10 + k * 1000 + 1));
                    put(float(t * 100 + v * 10 + k * 1000 + 2));
                    if (layout.marker) put_int(layout.marker);
                }
            bytes.append(size_t(layout.trailer), 'R');
        }
        const std::string base = dir + "/" + layout.name;
        write_text(base + ".bin", bytes);
        write_text(base + ".ctl",
                   std::string("DSET ^") + layout.name + ".bin\n" + layout.head + tail);
        UniversalModel m;
        ASSERT_EQ(read_grads((base + ".ctl").c_str(), m, false), 0);
        // x and t count from 1 as in GrADS, and level is in hPa.
        struct Probe {
            int x, t, level;
            const char* var;
        } probes[] = {{1, 1, 1000, "a"},
                      {2, 2, 500, "a"},
                      {2, 1, 500, "a"},
                      {1, 2, 1000, "b"},
                      {2, 1, 1000, "b"}};
        std::vector<double> ours;
        std::vector<std::string> commands;
        for (const Probe& p : probes) {
            const bool surface = p.var[0] == 'b';
            // Neither name is a known element, so they get ids in order from 46: a is 46 on
            // pressure levels and b is 47 at the surface.
            const tagUniversalModelElement* e =
                m.FindModelElement(surface ? 47 : 46, surface ? 1 : 100);
            ASSERT_NE(e, nullptr);
            const tagUniversalModelTemporalData& td = e->times[size_t(p.t - 1)];
            // Our levels are sorted upwards, so 500 is at 0 and 1000 at 1 in both layouts, even
            // though zrev changes which of them comes first in the file.
            const size_t l = surface ? 0 : (p.level == 500 ? 0 : 1);
            ours.push_back(td.grids[l].gridPtr()[p.x - 1]);
            for (const std::string& c :
                 {"set x " + std::to_string(p.x), std::string("set y 1"),
                  "set t " + std::to_string(p.t), "set lev " + std::to_string(p.level),
                  std::string("d ") + p.var})
                commands.push_back(c);
        }
        if (!grads_available()) GTEST_SKIP() << "grads binary not installed: values not compared";
        // The values are small whole numbers, exact as floats and printed in full by GrADS, so
        // they are compared without a tolerance.
        EXPECT_EQ(grads_values(base + ".ctl", commands), ours);
    }
}

TEST(GradsReader, TimeAxisForms) {
    const std::string dir = temp_dir("tdef");
    // t counts from 0. Two days after 28 February 2000 is 1 March in the true calendar and 2 March
    // in the 365-day one, which has no 29 February. The year 99 is read as 1999, and 150 hours are
    // 6 days and 6 hours, from 18:00 on 31 December to 00:00 on 7 January. A start without a day
    // means the 1st.
    struct Case {
        const char* tdef;
        const char* options;
        int t, year, month, day, hour, minute;
    } cases[] = {
        {"TDEF 3 LINEAR 28feb2000 1dy", "", 2, 2000, 3, 1, 0, 0},
        {"TDEF 3 LINEAR 28feb2000 1dy", "OPTIONS 365_day_calendar", 2, 2000, 3, 2, 0, 0},
        {"TDEF 3 LINEAR 18Z31dec99 150hr", "", 1, 2000, 1, 7, 0, 0},
        {"TDEF 3 LINEAR 6z1JAN2013 30mn", "", 2, 2013, 1, 1, 7, 0},
        {"TDEF 3 LINEAR jan2013 1mo", "", 2, 2013, 3, 1, 0, 0},
        {"TDEF 3 linear 00:45z1jan2013 1yr", "", 1, 2014, 1, 1, 0, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tdef);
        write_text(dir + "/t.ctl", std::string("DSET ^t.bin\n") + c.options +
                                       "\nXDEF 1 LINEAR 0 1\nYDEF 1 LINEAR 0 1\n" + c.tdef +
                                       "\nVARS 1\nz 0 99 z\nENDVARS\n");
        tagGRADS_DESCRIPTOR d;
        // No t.bin is written: parsing the descriptor must succeed without its data file.
        ASSERT_EQ(read_control_file((dir + "/t.ctl").c_str(), &d), 0);
        int y, mo, da, h, mi;
        grads_time(d, c.t, y, mo, da, h, mi);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(mo, c.month);
        EXPECT_EQ(da, c.day);
        EXPECT_EQ(h, c.hour);
        EXPECT_EQ(mi, c.minute);
    }
}
