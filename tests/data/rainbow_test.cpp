// Rainbow type-1 grids (binary, zlib) and type-7 cyclone tracks, with the conversions to and
// from UniversalModel and grid lists.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "data/rainbow_convert.h"
#include "data/rainbow_data10.h"
#include "data/rainbow_files.h"

namespace {

std::string temp_path(const char* name) { return testing::TempDir() + "/" + name; }

// Fills the grid with base + i at index i, so one value tells both the grid and the position it
// came from. With nx 4 and a step of 2.5 the longitudes run from 0 to 7.5. The malloc'ed array is
// handed to the grid through set_gridPtr and is not freed here.
micaps_data4 make_grid(int nx, int ny, double lon_step, int level, int hour, double base) {
    micaps_data4 g;
    snprintf(g.description, sizeof g.description, "grid %d", level);
    g.year = 2013;
    g.month = 1;
    g.day = 1;
    g.hour = 8;
    g.forecast_hour = hour;
    g.level = level;
    g.nx = nx;
    g.ny = ny;
    g.lon_start = 0;
    g.lon_step = lon_step;
    g.lon_end = (nx - 1) * lon_step;
    g.lat_start = 10;
    g.lat_step = 2.5;
    g.lat_end = 10 + (ny - 1) * 2.5;
    double* v = static_cast<double*>(malloc(sizeof(double) * nx * ny));
    for (int i = 0; i < nx * ny; ++i) v[i] = base + i;
    g.set_gridPtr(v);
    return g;
}

// One element (id 2, isobaric) at 0, 6 and 12 hours after 2013-01-01 08, levels 500 and 850.
UniversalModel small_model(int nx = 4, int ny = 3, double lon_step = 2.5) {
    UniversalModel m;
    snprintf(m.title, sizeof m.title, "test model");
    for (int t = 0; t < 3; ++t)
        for (int level : {850, 500}) {
            // The levels go in as 850 then 500, so tests that expect 500 first also check the
            // ordering. Each grid starts at 100 * t + level: the last time at 850 starts at 1050
            // and ends at 1061 for the default 12 points.
            micaps_data4 g = make_grid(nx, ny, lon_step, level, 6 * t, 100 * t + level);
            // The valid hours are 8, 14 and 20, all on the same day, so no date carry is needed.
            m.AddGridField(2, "T", "Temperature", level, 100, "isobaricInhPa", "hPa", 1, "unit",
                           2013, 1, 1, 8 + 6 * t, 0, 0, g);
        }
    return m;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
    // The temporary stream truncates the old file and closes at the end of the statement. Both
    // matter to the tests that write one path again and again and read it straight after.
    std::ofstream(path, std::ios::binary).write(bytes.data(), long(bytes.size()));
}

// Offset of the two size words of a one-variable file with the given time and level counts.
size_t sizes_offset(int times, int levels) {
    // The terms follow the file's fields in order, and only the time list (4 bytes each) and the
    // level list (8 bytes each) vary. For 3 times and 2 levels the sum is 271. The raw size is the
    // 8 bytes there, the compressed size the next 8, and the zlib stream starts at 271 + 16. A
    // change of the header layout must be made here and in the offsets of the damage test.
    return 7 + 4 + 128 + 20 + 4 + 4 * times + 4 + 68 + 8 * levels + 8;
}

}  // namespace

TEST(RainbowType1, ModelWrittenAndReadBackGivesTheSameGrids) {
    UniversalModel model = small_model();
    rainbow_data1 record;
    ASSERT_EQ(convert_universalmodel_rainbow1(model, record), 0);
    // The times are hours after the base time of 08, not hours of the day.
    EXPECT_EQ(record.times, (std::vector<int>{0, 6, 12}));
    ASSERT_EQ(record.variables.size(), 1u);
    EXPECT_EQ(record.variables[0].levels, (std::vector<double>{500, 850}));
    const std::string path = temp_path("model.rb1");
    ASSERT_EQ(write_rainbow1(path.c_str(), record), 0);

    rainbow_data1 back;
    ASSERT_EQ(read_rainbow1(path.c_str(), back), 0);
    EXPECT_STREQ(back.title, "test model");
    EXPECT_EQ(back.year, 2013);
    EXPECT_EQ(back.hour, 8);
    EXPECT_EQ(back.times, record.times);
    ASSERT_EQ(back.variables.size(), 1u);
    EXPECT_EQ(back.variables[0].nx, 4);
    EXPECT_EQ(back.variables[0].lat_step, 2.5);
    ASSERT_EQ(back.data_size, record.data_size);
    // A byte comparison is right here because zlib is lossless; the doubles must come back bit for
    // bit.
    EXPECT_EQ(memcmp(back.dataPtr(), record.dataPtr(), size_t(record.data_size)), 0);

    UniversalModel again;
    ASSERT_EQ(convert_rainbow1_universalmodel(back, again), 0);
    EXPECT_EQ(again.source, 201);
    ASSERT_EQ(again.elements.size(), 1u);
    const tagUniversalModelElement& e = again.elements[0];
    // The element went in as "T" and comes back as "TMP", so the name given to the model does not
    // survive the trip, while id, levels and values do.
    EXPECT_STREQ(e.name, "TMP");
    EXPECT_STREQ(e.level_type_name, "isobaricInhPa");
    ASSERT_EQ(e.times.size(), 3u);
    // Base hour 8 plus an offset of 12 gives 20 on the same day.
    EXPECT_EQ(e.times[2].hour, 20);
    for (int t = 0; t < 3; ++t)
        for (int l = 0; l < 2; ++l) {
            const micaps_data4& a = model.elements[0].times[t].grids[l];
            const micaps_data4& b = e.times[t].grids[l];
            EXPECT_EQ(b.level, a.level);
            EXPECT_EQ(b.forecast_hour, 6 * t);
            // 12 is the 4 x 3 points of the default small model.
            EXPECT_EQ(memcmp(a.gridPtr(), b.gridPtr(), sizeof(double) * 12), 0);
        }
    // The description joins the base time, the forecast hour in three digits, the level with its
    // unit, and the element name.
    EXPECT_STREQ(e.times[1].grids[0].description, "2013010108_006_500hPa_TMP");
}

TEST(RainbowType1, GlobalRowsCloseWithTheirFirstValue) {
    UniversalModel model;
    // 360 columns of 1 degree cover 0 to 359, so a closing column at 360 is needed for a full
    // circle. The values count from 0 across both rows, so row 1 starts with 360.
    micaps_data4 g = make_grid(360, 2, 1.0, 500, 0, 0);
    model.AddGridField(1, "H", "", 500, 100, "isobaricInhPa", "hPa", 1, "unit", 2013, 1, 1, 8, 0, 0,
                       g);
    rainbow_data1 record;
    ASSERT_EQ(convert_universalmodel_rainbow1(model, record), 0);
    const std::string path = temp_path("global.rb1");
    ASSERT_EQ(write_rainbow1(path.c_str(), record), 0);
    rainbow_data1 back;
    ASSERT_EQ(read_rainbow1(path.c_str(), back), 0);
    const rainbow_data1_variable& v = back.variables[0];
    EXPECT_EQ(v.nx, 361);
    EXPECT_DOUBLE_EQ(v.lon_end, 360.0);
    // Two rows of 361 doubles make 5776 bytes; the size must grow along with nx.
    EXPECT_EQ(back.data_size, 361 * 2 * 8);
    EXPECT_EQ(back.dataPtr()[360], 0.0);          // row 0 closes with its value at 0 degrees
    EXPECT_EQ(back.dataPtr()[361 + 360], 360.0);  // row 1 likewise

    // Already closed rows get no second closing column.
    ASSERT_EQ(write_rainbow1(path.c_str(), back), 0);
    rainbow_data1 twice;
    ASSERT_EQ(read_rainbow1(path.c_str(), twice), 0);
    EXPECT_EQ(twice.variables[0].nx, 361);
}

TEST(RainbowType1, MissingValuesBecome9999OutsideTheContourRange) {
    UniversalModel model = small_model();
    rainbow_data1 record;
    ASSERT_EQ(convert_universalmodel_rainbow1(model, record), 0);
    // The record gets its own missing value, so the conversion has to compare with undef and
    // cannot rely on a fixed number. The first grid holds 500 to 511 apart from this point;
    // counting -1 or 9999 as data would stretch the contour range past the limits checked below.
    record.undef = -1.0;
    record.dataPtr()[0] = -1.0;
    UniversalModel back;
    ASSERT_EQ(convert_rainbow1_universalmodel(record, back), 0);
    const micaps_data4& g = back.elements[0].times[0].grids[0];
    EXPECT_EQ(g.gridPtr()[0], 9999.0);
    EXPECT_GE(g.contour_first, 400.0);
    EXPECT_LE(g.contour_last, 600.0);
}

TEST(RainbowType1, DamagedFilesAreRefused) {
    UniversalModel model = small_model();
    rainbow_data1 record;
    ASSERT_EQ(convert_universalmodel_rainbow1(model, record), 0);
    const std::string path = temp_path("good.rb1");
    ASSERT_EQ(write_rainbow1(path.c_str(), record), 0);
    const std::string good = read_bytes(path);
    // The small model has 3 times and 2 levels, which puts the size words at 271. Every case below
    // changes a fresh copy of the good bytes, so each holds a single kind of damage.
    const size_t sizes = sizes_offset(3, 2);

    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    std::string b = good;
    b[0] = 'X';
    cases.push_back({"magic", b, "is not a recognized format"});
    b = good;
    b[7] = 2;
    cases.push_back({"version", b, "is not a recognized format"});
    // The header is whole here, but the stream ends 10 bytes before its stated size.
    cases.push_back({"truncated compressed data", good.substr(0, good.size() - 10), "cut short"});
    // 100 bytes end well before the time count at offset 159.
    cases.push_back({"header cut", good.substr(0, 100), "cut short"});
    b = good;
    b[7 + 4 + 128 + 20] = '\x7f';  // time count 127: the offsets run past the variables
    cases.push_back({"time count", b, "damaged"});
    b = good;
    // The raw size is 3 x 2 x 12 x 8 = 576 bytes. Flipping the bit worth 8 gives 584, which no
    // longer agrees with the dimensions in the header.
    b[sizes] ^= 8;  // raw size one double off
    cases.push_back({"raw size", b, "does not match"});
    b = good;
    // The second-lowest byte alone makes the size at least 0x7f00 = 32512 bytes, far more than the
    // file holds.
    b[sizes + 8 + 1] = '\x7f';  // huge compressed size
    cases.push_back({"compressed size", b, "cut short"});
    b = good;
    // The sizes stay right and only a byte inside the stream changes, so the damage can show only
    // while unpacking.
    b[sizes + 16 + 5] ^= 0x55;  // corrupt stream
    cases.push_back({"stream", b, "do not unpack"});
    b = good;
    // All four bytes become 0x7f, so nx reads as 2139062143, a positive number that a mere sign
    // check would let through.
    std::memset(&b[7 + 4 + 128 + 20 + 4 + 12 + 4 + 8], 0x7f, 4);  // nx
    cases.push_back({"nx", b, "damaged"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.bytes);
        rainbow_data1 back;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_rainbow1(path.c_str(), back), -1);
        // Matching part of the message as well as the -1 proves that the file was refused for the
        // intended reason and not by an earlier check.
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
    }
    rainbow_data1 none;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_rainbow1(temp_path("absent.rb1").c_str(), none), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Fail to open file"), std::string::npos);
}

TEST(RainbowType1, ModelsOneRecordCannotHoldAreRefused) {
    UniversalModel model = small_model();
    // A record has one time list shared by all its variables. The first element has three times
    // and this one has a single time, so no common list fits both.
    micaps_data4 g = make_grid(4, 3, 2.5, 0, 0, 0);
    model.AddGridField(0, "P", "", 0, 1, "surface", "", 1, "unit", 2013, 1, 1, 8, 0, 0,
                       g);  // one time only
    rainbow_data1 record;
    testing::internal::CaptureStderr();
    EXPECT_EQ(convert_universalmodel_rainbow1(model, record), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has 1 times"), std::string::npos);
    // A model without elements and a record without data are refused too, in either direction.
    EXPECT_EQ(convert_universalmodel_rainbow1(UniversalModel(), record), -1);

    UniversalModel empty;
    EXPECT_EQ(convert_rainbow1_universalmodel(rainbow_data1(), empty), -1);
}

TEST(RainbowGridList, SortsByForecastHourThenLevel) {
    std::vector<micaps_data4> grids;
    // Each pair is forecast hour, then level, in a shuffled order. The base value encodes both:
    // hour 6 at 850 starts at 60850, hour 0 at 500 starts at 500.
    const int order[][2] = {{6, 850}, {0, 850}, {0, 500}, {6, 500}, {0, 700}, {6, 700}};
    for (auto& o : order) grids.push_back(make_grid(3, 2, 1.0, o[1], o[0], o[0] * 10000 + o[1]));
    std::vector<rainbow_data1_variable> variables(1);
    // Only the id and the level type are given; the dimensions come from the grids and the levels
    // from the argument, as the checks on nx and levels show.
    variables[0].element_id = 2;
    variables[0].level_type = 100;
    rainbow_data1 out;
    ASSERT_EQ(convert_datatype4_rainbow1(grids, variables, {0, 6}, {500, 700, 850}, out), 0);
    EXPECT_EQ(out.data_size, 6 * 6 * 8);
    EXPECT_EQ(out.forecast_hour, 0);
    EXPECT_EQ(out.variables[0].nx, 3);
    EXPECT_EQ(out.variables[0].levels, (std::vector<double>{500, 700, 850}));
    const double expected[] = {500, 700, 850, 60500, 60700, 60850};
    // Each grid has 3 x 2 = 6 points, so every sixth value is the first of a grid. Time is the
    // outer order and level the inner one.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out.dataPtr()[i * 6], expected[i]) << i;

    rainbow_data1 untouched;
    // The year serves as a marker: it must still be 1 after the refused call, so a failure leaves
    // the output record alone.
    untouched.year = 1;
    EXPECT_EQ(convert_datatype4_rainbow1({}, variables, {0}, {500}, untouched), -1);
    EXPECT_EQ(untouched.year, 1);
    testing::internal::CaptureStderr();
    // One time and one level make room for one grid, and six are passed.
    EXPECT_EQ(convert_datatype4_rainbow1(grids, variables, {0}, {500}, untouched),
              -1);  // 6 grids for 1
    EXPECT_NE(testing::internal::GetCapturedStderr().find("6 grids"), std::string::npos);
}

TEST(RainbowType7, TracksReadWithTheirPoints) {
    const std::string path = temp_path("tracks.txt");
    // The first line ends in CR LF and the others in LF, so the reader must cope with both.
    std::string text = "rainbow 7 typhoon_forecast\r\n2013 7 1 8\n";
    text += "T1301 SOULIK BABJ 2\n";
    for (int p = 0; p < 2; ++p) {
        // A point line holds the forecast hour, longitude, latitude, the number 990 and 19 more
        // values, each i + p so that the two points differ.
        text += std::to_string(p * 12) + " 125.5 20.25 990";
        for (int i = 0; i < 19; ++i) text += " " + std::to_string(i + p);
        text += "\n";
    }
    // A track may announce zero points; it must still appear in the list, with no points.
    text += "T1302 CIMARON BABJ 0\n";
    write_bytes(path, text);
    rainbow_data7 tracks;
    ASSERT_EQ(read_rainbow7(path.c_str(), tracks), 0);
    EXPECT_STREQ(tracks.description, "typhoon_forecast");
    EXPECT_EQ(tracks.day, 1);
    ASSERT_EQ(tracks.tracks.size(), 2u);
    const rainbow_data7_track& t = tracks.tracks[0];
    EXPECT_STREQ(t.text[0], "T1301");
    EXPECT_STREQ(t.text[2], "BABJ");
    ASSERT_EQ(t.points.size(), 2u);
    EXPECT_EQ(t.points[1].forecast_hour, 12);
    EXPECT_FLOAT_EQ(t.points[1].lat, 20.25f);
    // The 19 trailing numbers fill values[0] to values[18], so slot 1 of the second point is 1 + 1
    // = 2. The 990 that stands before them in the line goes to the last slot, 19.
    EXPECT_EQ(t.points[1].values[1], 2.0);  // maximum wind
    EXPECT_EQ(t.points[1].values[19], 990.0);
    EXPECT_TRUE(tracks.tracks[1].points.empty());

    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {{"rainbow 1 x\n2013 7 1 8\n", "Invalid file header"},
               {"diamond 7 x\n2013 7 1 8\n", "Invalid file header"},
               {"rainbow 7 x\n2013 7\n", "read error"},
               {"rainbow 7 x\n2013 7 1 8\nT1 A B 3\n0 125 20 990 1 2 3\n", "point 1"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        write_bytes(path, b.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_rainbow7(path.c_str(), tracks), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(b.message), std::string::npos);
    }
}

TEST(RainbowEnsemble, MembersOfOneFieldComeOutWithTheirIds) {
    rainbow_data10 e;
    e.time_count = 2;
    e.times = {0, 12};
    rainbow_data1_variable a, b;
    a.element_id = 1, a.level_type = 100, a.nx = 2, a.ny = 1, a.level_count = 2,
    a.levels = {500, 850};
    b.element_id = 2, b.level_type = 100, b.nx = 1, b.ny = 1, b.level_count = 1, b.levels = {850};
    e.variables = {a, b};
    e.variable_count = 2;
    e.member_count = 3;
    e.members = {0, 7, 9};
    // The array runs by member, then variable, time, level and point. Within a member's 10 values,
    // a takes offsets 0 to 7 and b takes 8 and 9.
    const int per_member = 2 * 2 * 2 + 2;  // a: 2 times x 2 levels x 2 points; b: 2 times x 1
    double* v = static_cast<double*>(malloc(sizeof(double) * per_member * 3));
    for (int i = 0; i < per_member * 3; ++i) v[i] = i;
    // Member 7 is the second, so its values start at 10; offset 9 is b at the second time.
    v[per_member + 9] = e.undef;  // member 7, b at 12 h
    e.setDataPtr(v);
    e.data_size = per_member * 3 * 8;
    std::vector<micaps_data4> grids;
    std::vector<int> ids;
    ASSERT_EQ(e.getAllMembers(1, 100, 850, 12, grids, ids), 3);
    EXPECT_EQ(ids, (std::vector<int>{0, 7, 9}));
    // The second time adds 4 and the second level adds 2, so the first point is 10 + 6 = 16.
    EXPECT_EQ(grids[1].gridPtr()[0], per_member + 6.0);  // time 1, level 1 of member 7
    EXPECT_EQ(grids[2].forecast_hour, 12);
    ASSERT_EQ(e.getAllMembers(2, 100, 850, 12, grids, ids), 3);
    EXPECT_EQ(grids[0].gridPtr()[0], 9.0);
    // The undef value set above must come out as 9999, while the same field of member 0 keeps its
    // 9.
    EXPECT_EQ(grids[1].gridPtr()[0], 9999.0);
    // A level the variable lacks and an unknown element id both give -1 instead of an empty
    // success.
    EXPECT_EQ(e.getAllMembers(2, 100, 500, 12, grids, ids), -1);
    EXPECT_EQ(e.getAllMembers(3, 100, 850, 0, grids, ids), -1);
    rainbow_data10 copy = e;
    // A copy points at the same data array as the original, so a change made through one shows in
    // the other.
    EXPECT_EQ(copy.dataPtr(), e.dataPtr());
    EXPECT_EQ(copy.members, e.members);
}

TEST(RainbowType1, HugeTimeOffsetsFromDamagedFilesStayInRange) {
    UniversalModel model = small_model();
    rainbow_data1 record;
    ASSERT_EQ(convert_universalmodel_rainbow1(model, record), 0);
    record.forecast_hour = -1207959552;
    // The second offset added to the base gives -2197815290, below the smallest int. The third
    // gives 939524095, which fits.
    record.times = {0, -989855738, 2147483647};
    UniversalModel back;
    ASSERT_EQ(convert_rainbow1_universalmodel(record, back), 0);
    ASSERT_FALSE(back.elements.empty());
    int lowest = 0;
    for (const tagUniversalModelTemporalData& t : back.elements[0].times)
        for (const micaps_data4& g : t.grids) lowest = std::min(lowest, g.forecast_hour);
    // The sum that is too low is held at -2147483647 instead of wrapping round to a positive hour.
    EXPECT_EQ(lowest, -2147483647);
}
