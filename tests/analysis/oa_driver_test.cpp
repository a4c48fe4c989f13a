/*
 * Runs small station sets and real samples through do_objective_analysis and checks the grid, the
 * contour levels, the isolines and the text it prints. Most cases go through analyse, which
 * captures both output streams and keeps the analysis record as the call left it, so a test can
 * compare what it asked for with what was settled on. The remaining cases exercise the helpers
 * behind a first guess, namely the model file name and the interpolation, and the text and default
 * forms of the parameter record. A value of 9999 stands for missing throughout.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/do_objective_analysis.h"
#include "analysis/find_model_filename.h"
#include "analysis/oaFirstGuess.h"
#include "data/micapsGridFiles.h"
#include "data/micaps_station_files.h"

namespace {

std::string fixture(const char* name) {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type3/" + name;
}

// Builds a record set in memory, with station_count kept equal to the vector's size. The fields of
// a record are number, longitude, latitude, altitude and value, in that order.
micaps_data3 stationsOf(std::initializer_list<micapsData3Record> records) {
    micaps_data3 d;
    d.stations.assign(records);
    d.station_count = static_cast<int>(d.stations.size());
    return d;
}

// Bilinear grid value at a station, or NaN outside the grid.
double gridAt(const micaps_data4& g, double lon, double lat) {
    const double x = (lon - g.lon_start) / g.lon_step, y = (lat - g.lat_start) / g.lat_step;
    // Written as a negated conjunction so that a NaN coordinate is refused too, since it fails
    // every comparison. The bounds are inclusive: a station exactly on the last row or column
    // still counts.
    if (!(x >= 0 && y >= 0 && x <= g.nx - 1 && y <= g.ny - 1)) return NAN;
    // Capping the cell at n - 2 keeps the right and upper neighbours inside the array. For x = nx
    // - 1 the cell is nx - 2 and a becomes 1, which yields the last column itself.
    const int i = std::min(static_cast<int>(x), g.nx - 2),
              j = std::min(static_cast<int>(y), g.ny - 2);
    const double a = x - i, b = y - j, *v = g.gridPtr() + j * g.nx + i;
    return (1 - b) * ((1 - a) * v[0] + a * v[1]) + b * ((1 - a) * v[g.nx] + a * v[g.nx + 1]);
}

// Everything one analysis leaves behind. ok covers the isolines as well, so it can be false while
// grid holds a complete field; ia is the record after the call, with the area and levels filled
// in.
struct OaRun {
    bool ok;
    micaps_data4 grid;
    tag_isoline_layer isolines;
    isoline_analysis_param ia;
    std::string out, err;
};

// Takes ia by value, so a caller can reuse one record for several runs and read the changed copy
// from the result. Google Test allows one capture per stream at a time, so a caller must end its
// own capture before calling this.
OaRun analyse(const char* file, const micaps_data3& st, int level, int kind,
              const obj_analysis_param& oa, isoline_analysis_param ia = isoline_analysis_param()) {
    OaRun r;
    r.ia = ia;
    // Supplies a step of 2 when the caller gave no level information. A record with by_range set
    // passes through with step 0, which the case of an automatically chosen step relies on.
    if (!r.ia.initialised && !r.ia.by_range && r.ia.level_step == 0) r.ia.level_step = 2;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.ok = do_objective_analysis(file, st, level, kind, oa, r.ia, r.grid, r.isolines);
    r.err = testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// Creates each parent in turn, because mkdir makes one level at a time. The scan starts at 1 so
// that a leading slash does not produce an empty path, and results are ignored because calls with
// a shared prefix meet folders that already exist.
void makeDirs(const std::string& path) {
    for (size_t p = 1; p < path.size(); ++p)
        if (path[p] == '/') mkdir(path.substr(0, p).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

}  // namespace

TEST(OaDriver, RealSampleEverySchemeFitsTheStations) {
    // Daily maximum temperatures of 1621 stations (197 missing, 3 placed at 0, 0).
    micaps_data3 st;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_datatype3(fixture("17011418.000").c_str(), st), 0);
    testing::internal::GetCapturedStderr();
    // Field order is west, east, south, north, interval, algorithm, background, smoothing. An
    // interval of 0.05 gives 5 / 0.05 + 1 = 101 columns and 5.5 / 0.05 + 1 = 111 rows.
    const obj_analysis_param area = {113.5, 118.5, 24.5, 30.0, 0.05, 0, 0, false};
    struct Case {
        int algorithm;
        bool smoothing;
        double rmsLimit;  // degrees Celsius; the values span about -1 to 20
    } cases[] = {
        {1, false, 0.6}, {2, false, 0.6}, {3, false, 0.6}, {3, true, 1.5}, {5, false, 0.8}};
    for (const Case& c : cases) {
        obj_analysis_param oa = area;
        oa.algorithm = c.algorithm;
        oa.smoothing = c.smoothing;
        OaRun r = analyse(fixture("17011418.000").c_str(), st, 2000, 2, oa);
        ASSERT_TRUE(r.ok) << c.algorithm << r.err;
        EXPECT_EQ(r.grid.nx, 101);
        EXPECT_EQ(r.grid.ny, 111);
        EXPECT_NE(r.out.find("It takes "), std::string::npos);
        double sum = 0;
        int count = 0;
        for (const micapsData3Record& s : st.stations) {
            const double v = gridAt(r.grid, s.lon, s.lat);
            // gridAt returns NaN outside the area, which also drops the stations placed at 0, 0.
            if (s.value == 9999 || std::isnan(v)) continue;
            sum += (v - s.value) * (v - s.value);
            ++count;
        }
        const double rms = std::sqrt(sum / count);
        // Keeps the RMS from being judged on a handful of stations: 1621 - 197 = 1424 have a
        // value, and nearly all of them must fall inside the grid.
        EXPECT_GT(count, 1300);
        EXPECT_LT(rms, c.rmsLimit)
            << "algorithm " << c.algorithm << (c.smoothing ? " smoothed" : "");
        std::cout << "[ RMS      ] algorithm " << c.algorithm << (c.smoothing ? " smoothed" : "")
                  << ": " << rms << " over " << count << " stations\n";
        EXPECT_GT(r.isolines.isoline_count, 5u);
        EXPECT_TRUE(r.ia.initialised);
        // analyse passes by_range as false with a step of 2; the analysis itself switches to
        // levels derived from the value range and hands the step on as the grid's contour
        // interval.
        EXPECT_TRUE(r.ia.by_range);
        EXPECT_DOUBLE_EQ(r.grid.contour_interval, 2.0);
    }
}

TEST(OaDriver, StationRecordLevelsAreTakenAsTheyAre) {
    // 24-hour rainfall with the levels 10, 25 and 50 in the file.
    micaps_data3 st;
    testing::internal::CaptureStderr();
    ASSERT_EQ(read_datatype3(fixture("15012108.000").c_str(), st), 0);
    testing::internal::GetCapturedStderr();
    // A precondition for the rest: the levels come from this record, and they must win over the
    // step that analyse fills in.
    ASSERT_EQ(st.contour_count, 3);
    const obj_analysis_param oa = {100, 125, 18, 42, 0.25, 2, 0, false};
    OaRun r = analyse(fixture("15012108.000").c_str(), st, 2000, 30, oa);
    EXPECT_FALSE(r.ia.by_range);
    EXPECT_EQ(r.ia.levels, (std::vector<double>{10, 25, 50}));
    EXPECT_NE(r.grid.gridPtr(), nullptr);  // the grid is delivered even where no level crosses
}

// Both ends are rounded down to a multiple of the step. With step 4, the minimum 3.2 gives 0 and
// the maximum 27.9 gives 24; with step 2.5 the same values give 2.5 and 27.5.
TEST(OaDriver, LevelsFromTheValueRange) {
    struct Case {
        double step;
        std::vector<double> values;
        double begin, end;
    } cases[] = {
        {4, {3.2, 27.9, 10, 15}, 0, 24},
        {2.5, {3.2, 27.9, 10, 15}, 2.5, 27.5},              // the real step, not 2
        {0.5, {0.1, 3.7, 1.2, 2.2}, 0, 3.5},                // a step below 1 must not hang
        {5, {1012.3, 1021.7, 1003.2, 1016.0}, 1000, 1020},  // no spurious 999 minimum
        {0, {3.0, 47.0, 10.0, 20.0}, 0, 45},                // no step: a round one
    };
    for (const Case& c : cases) {
        micaps_data3 st = stationsOf({{1, 110.2, 30.1, 0, c.values[0]},
                                      {2, 112.7, 31.6, 0, c.values[1]},
                                      {3, 111.1, 33.2, 0, c.values[2]},
                                      {4, 113.4, 32.4, 0, c.values[3]}});
        isoline_analysis_param ia;
        ia.by_range = true;
        ia.level_step = c.step;
        const obj_analysis_param oa = {110, 114, 30, 34, 0.1, 1, 0, false};
        OaRun r = analyse("/x/13010108.000", st, 2000, 30, oa, ia);
        EXPECT_TRUE(r.ia.by_range);
        EXPECT_NEAR(r.ia.level_begin, c.begin, 1e-9) << c.step;
        EXPECT_NEAR(r.ia.level_end, c.end, 1e-9) << c.step;
        ASSERT_FALSE(r.ia.levels.empty());
        // The list must include its end level, so rounding in repeated steps may not lose the last
        // one.
        EXPECT_NEAR(r.ia.levels.back(), c.end, 1e-9);
        EXPECT_TRUE(r.ok) << c.step << r.err;
    }
}

TEST(OaDriver, AnAnalysisAreaOverridesAnotherOne) {
    micaps_data3 st =
        stationsOf({{1, 110.2, 30.1, 0, 5}, {2, 112.7, 31.6, 0, 9}, {3, 111.1, 33.2, 0, 14}});
    isoline_analysis_param ia;
    // Marks the record as already set up for 0..10 by 0..10, an area that contains none of the
    // stations. The area in oa has to replace it, while the levels 4 to 14 survive.
    ia.initialised = true;
    ia.lon_start = 0, ia.lon_end = 10, ia.lat_start = 0, ia.lat_end = 10,
    ia.lon_step = ia.lat_step = 1;
    ia.by_range = true, ia.level_begin = 4, ia.level_step = 2, ia.level_end = 14;
    const obj_analysis_param oa = {110, 114, 30, 34, 0.5, 1, 0, false};
    OaRun r = analyse("/x/13010108.000", st, 850, 30, oa, ia);
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.ia.lon_start, 110);
    EXPECT_EQ(r.ia.lat_end, 34);
    EXPECT_EQ(r.ia.lon_step, 0.5);
    EXPECT_EQ(r.ia.level_begin, 4);  // levels already given stay
    EXPECT_EQ(r.grid.nx, 9);

    // An end that is not a whole number of steps away: the grid ends on its last step.
    const obj_analysis_param ragged = {110, 114.3, 30, 34, 0.5, 1, 0, false};
    // 4.3 / 0.5 is 8.6, so 8 whole steps fit: 9 columns, ending at 110 + 8 * 0.5 = 114. Both the
    // grid and the analysis record must report that shortened end.
    OaRun q = analyse("/x/13010108.000", st, 850, 30, ragged, ia);
    EXPECT_EQ(q.grid.nx, 9);
    EXPECT_EQ(q.grid.lon_end, 114.0);
    EXPECT_EQ(q.ia.lon_end, 114.0);
    // 0.1 degrees over 73..135: 621 columns, not 620.
    const obj_analysis_param fine = {73, 75, 30, 34, 0.1, 1, 0, false};
    micaps_data3 one = stationsOf({{1, 74, 31, 0, 5}, {2, 74.5, 32, 0, 7}});
    OaRun f = analyse("/x/13010108.000", one, 850, 30, fine, ia);
    // Here 2 / 0.1 is 20 steps, hence 21 columns; losing a step to rounding would give 20.
    EXPECT_EQ(f.grid.nx, 21);
}

TEST(OaDriver, DegenerateInputFailsClearly) {
    const obj_analysis_param oa = {110, 114, 30, 34, 0.5, 1, 0, false};
    struct Case {
        const char* what;
        micaps_data3 stations;
        obj_analysis_param oa;
        const char* message;
    } cases[] = {
        {"no station", stationsOf({}), oa,
         "do_objective_analysis(): no station has a valid value.\n"},
        {"all missing", stationsOf({{1, 111, 31, 0, 9999}, {2, 112, 32, 0, 9999}}), oa,
         "do_objective_analysis(): no station has a valid value.\n"},
        {"zero interval",
         stationsOf({{1, 111, 31, 0, 3}}),
         {110, 114, 30, 34, 0, 1, 0, false},
         "do_objective_analysis(): invalid analysis area or interval.\n"},
        {"negative interval",
         stationsOf({{1, 111, 31, 0, 3}}),
         {110, 114, 30, 34, -0.5, 1, 0, false},
         "do_objective_analysis(): invalid analysis area or interval.\n"},
        {"reversed area",
         stationsOf({{1, 111, 31, 0, 3}}),
         {114, 110, 30, 34, 0.5, 1, 0, false},
         "do_objective_analysis(): invalid analysis area or interval.\n"},
        {"one column",
         stationsOf({{1, 111, 31, 0, 3}}),
         {110, 110.2, 30, 34, 0.5, 1, 0, false},
         "do_objective_analysis(): an analysis grid of 1 x 9 points is not possible.\n"},
    };
    for (Case& c : cases)
        for (int algorithm : {1, 2, 3, 5}) {
            c.oa.algorithm = algorithm;
            isoline_analysis_param ia;
            OaRun r = analyse("/x/13010108.000", c.stations, 850, 2, c.oa, ia);
            EXPECT_FALSE(r.ok) << c.what;
            // An exact match, so a second message on the error stream would fail as well.
            EXPECT_EQ(r.err, c.message) << c.what;
            EXPECT_FALSE(r.ia.initialised) << c.what;
            EXPECT_EQ(r.grid.gridPtr(), nullptr) << c.what;
        }
    // One station, or two at one place: a flat grid and no isoline, never a hang or a crash.
    for (int algorithm : {1, 2, 3, 5}) {
        obj_analysis_param o = oa;
        o.algorithm = algorithm;
        OaRun one = analyse("/x/13010108.000", stationsOf({{1, 111, 31, 0, 3}}), 850, 2, o);
        ASSERT_NE(one.grid.gridPtr(), nullptr) << algorithm;
        // A constant field of 3 has nothing to contour, so the call reports failure although the
        // grid is delivered. Code that wants the grid has to test its pointer, not the return
        // value.
        EXPECT_FALSE(one.ok);
        EXPECT_NE(one.err.find("Isoline analysis fails."), std::string::npos) << algorithm;
        OaRun twins = analyse("/x/13010108.000",
                              stationsOf({{1, 111, 31, 0, 3}, {2, 111, 31, 0, 7}}), 850, 2, o);
        ASSERT_NE(twins.grid.gridPtr(), nullptr) << algorithm;
        // Two different values at zero distance can lead a scheme to divide by zero, so each point
        // is checked for NaN and infinity.
        for (int k = 0; k < twins.grid.nx * twins.grid.ny; ++k)
            ASSERT_TRUE(std::isfinite(twins.grid.gridPtr()[k])) << algorithm;
    }
}

TEST(OaDriver, PressureAndHeightTakeTheWindFromTheAltitudeNumber) {
    // A westerly of 20 m/s packed as 270 + 10000 * 20 changes a height analysis (Cressman, from
    // its second scan) but not the same values analysed as another element.
    micaps_data3 st = stationsOf({{1, 112.0, 40.0, 270 + 10000 * 20, 560},
                                  {2, 114.0, 41.0, 270 + 10000 * 20, 562},
                                  {3, 113.0, 38.5, 9999, 557}});
    const obj_analysis_param oa = {110, 116, 36, 44, 0.5, 1, 0, false};
    OaRun height = analyse("/x/13010108.000", st, 500, 1, oa);
    OaRun other = analyse("/x/13010108.000", st, 500, 30, oa);
    ASSERT_NE(height.grid.gridPtr(), nullptr);
    ASSERT_NE(other.grid.gridPtr(), nullptr);
    // Both runs share the area and interval, so their grids can be compared index by index. The
    // largest difference is what the wind term contributed.
    double differ = 0;
    for (int k = 0; k < height.grid.nx * height.grid.ny; ++k)
        differ = std::max(differ, std::fabs(height.grid.gridPtr()[k] - other.grid.gridPtr()[k]));
    EXPECT_GT(differ, 0.01);
}

// In the accepted cases run time plus forecast hour equals the time of the data file: 13031014
// becomes 13030920.018, since 20 h on the 9th plus 18 h is 14 h on the 10th. The kind picks the
// element folder, and a level folder in the path is carried over.
TEST(OaDriver, ModelFileNames) {
    struct Case {
        const char* path;
        int background, kind;
        const char* expect;
    } cases[] = {
        {"/w/data/surface/13010108.000", 1, 0, "/w/data/t639/pressure/12123120.012"},
        {"/w/data/plot/500/13010108.000", 2, 1, "/w/data/newecmwf/height/500/12123108.024"},
        {"/w/data/plot/850/13010120.000", 3, 2, "/w/data/japan/temper/850/13010108.012"},
        {"/w/data/plot/1000/13031014.000", 4, 2, "/w/data/NCEP_GFS/temper/1000/13030920.018"},
        {"/w/data/surface/12030108.000", 5, 0, "/w/data/wrf/pressure/12022920.012"},  // leap day
        {"/w/data/surface/00010108.000", 1, 0,
         "/w/data/t639/pressure/99123120.012"},  // no "0-1" year
        {"/home/data_x/data/surface/13010108.000", 1, 0,
         "/home/data_x/data/t639/pressure/12123120.012"},
        {"/home/data_x/surface/13010108.000", 1, 0, nullptr},  // no folder named data
        {"13010108.000", 1, 0, nullptr},
        {"/w/data/surface/13010108.000", 6, 0, nullptr},
        {"/w/data/surface/13010108.000", 1, 4, nullptr},
    };
    for (const Case& c : cases) {
        char* got = find_model_filename(c.path, c.background, c.kind);
        if (c.expect) {
            ASSERT_NE(got, nullptr) << c.path;
            EXPECT_STREQ(got, c.expect);
        } else {
            EXPECT_EQ(got, nullptr) << c.path;
        }
        // The returned string belongs to the caller; free accepts the null of a refused case.
        free(got);
    }
}

TEST(OaDriver, FirstGuessFromAModelFile) {
    // A model temperature grid with rows from north to south, linear in longitude and latitude,
    // as the 12-hour forecast of the 08 run for a data file of 20.
    const std::string root = testing::TempDir() + "oa_first_guess/data";
    // The root must end in a folder named exactly data, because the model path is built from that
    // point. The file written below has to sit where that rule looks for it.
    makeDirs(root + "/t639/temper/850");
    makeDirs(root + "/plot/850");
    micaps_data4 model;
    model.year = 2013, model.month = 1, model.day = 1, model.hour = 8, model.forecast_hour = 12,
    model.level = 850;
    model.lon_start = 100, model.lon_end = 130, model.lon_step = 1;
    model.lat_start = 45, model.lat_end = 20, model.lat_step = -1;
    model.nx = 31, model.ny = 26;
    model.contour_interval = 2, model.contour_first = -20, model.contour_last = 20;
    double* v = static_cast<double*>(malloc(31 * 26 * sizeof(double)));
    for (int j = 0; j < 26; ++j)
        for (int i = 0; i < 31; ++i) v[j * 31 + i] = 0.5 * (100 + i) - 0.8 * (45 - j) - 30;
    model.set_gridPtr(v);
    testing::internal::CaptureStderr();
    ASSERT_EQ(write_datatype4((root + "/t639/temper/850/13010108.012").c_str(), model), 0);
    testing::internal::GetCapturedStderr();
    // The same formula as the loop above, with longitude 100 + i and latitude 45 - j. Bilinear
    // interpolation reproduces a linear field, so a flipped row order or a shifted index would
    // show up directly.
    const auto truth = [](double lon, double lat) { return 0.5 * lon - 0.8 * lat - 30; };
    // One station that agrees with the model: the analysis is the model field.
    micaps_data3 st = stationsOf({{1, 112.3, 31.7, 0, truth(112.3, 31.7)}});
    const obj_analysis_param oa = {105, 125, 25, 40, 0.5, 1, 1, false};
    OaRun r = analyse((root + "/plot/850/13010120.000").c_str(), st, 850, 2, oa);
    ASSERT_NE(r.grid.gridPtr(), nullptr) << r.err;
    for (double lon : {105.0, 111.5, 125.0})
        for (double lat : {25.0, 33.5, 40.0})
            EXPECT_NEAR(gridAt(r.grid, lon, lat), truth(lon, lat), 1e-6) << lon << " " << lat;
}

TEST(OaDriver, FirstGuessInterpolationInEitherDirectionAndBeyondTheModel) {
    micaps_data4 model;
    model.lon_start = 130, model.lon_step = -2, model.nx = 6;  // 130 .. 120 westwards
    model.lat_start = 20, model.lat_step = 2, model.ny = 4;    // 20 .. 26
    double* v = static_cast<double*>(malloc(24 * sizeof(double)));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i) v[j * 6 + i] = (130 - 2 * i) + 10 * (20 + 2 * j);
    model.set_gridPtr(v);
    double out[7 * 5];
    // The arguments after the model are columns, rows, west, south and step. The field equals
    // longitude + 10 * latitude, so point (2, 1) at 122 E, 20.5 N must give 327, while targets
    // outside the model take the value at its nearest edge.
    ASSERT_TRUE(interpolate_first_guess(model, 7, 5, 117, 18, 2.5, out));  // 117..132, 18..28
    EXPECT_NEAR(out[1 * 7 + 2], 122 + 10 * 20.5, 1e-9);                    // inside
    EXPECT_NEAR(out[0 * 7 + 0], 120 + 10 * 20, 1e-9);  // beyond both edges: the corner
    EXPECT_NEAR(out[4 * 7 + 6], 130 + 10 * 26, 1e-9);
    // One missing value among the 24 is enough to refuse the first guess.
    v[0] = 9999;
    EXPECT_FALSE(interpolate_first_guess(model, 7, 5, 117, 18, 2.5, out));

    // A global grid wraps: 355 lies between its last column (357.5) and 0.
    micaps_data4 globe;
    // 144 columns of 2.5 degrees make up 360, which is what lets the last column neighbour the
    // first.
    globe.lon_start = 0, globe.lon_step = 2.5, globe.nx = 144;
    globe.lat_start = 0, globe.lat_step = 2.5, globe.ny = 2;
    double* g = static_cast<double*>(malloc(288 * sizeof(double)));
    for (int k = 0; k < 288; ++k) g[k] = k % 144 == 143 ? 10.0 : 0.0;
    globe.set_gridPtr(g);
    double w[2];
    ASSERT_TRUE(interpolate_first_guess(globe, 2, 1, 358.75, 0, 1.0, w));
    EXPECT_NEAR(w[0], 5.0, 1e-9);
    EXPECT_NEAR(w[1], 1.0, 1e-9);  // 359.75: 0.9 of the way from 357.5 (10) to 360 (0)
}

TEST(OaDriver, ParameterTextRoundTrips) {
    const std::string path = testing::TempDir() + "oa_param.txt";
    const obj_analysis_param p = {0, 160, 0, 80, 1, 3, 1, true};
    {
        // The inner scope closes the stream, so the text is flushed to disk before it is read
        // back.
        std::basic_ofstream<char> out(path);
        out << p;
    }
    std::ifstream text(path);
    std::stringstream all;
    all << text.rdbuf();
    EXPECT_EQ(all.str(), "0 160 0 80 1 3 1 1");
    std::basic_ifstream<char> in(path);
    // Zeroed first, so the nonzero values checked below can only come from the text.
    obj_analysis_param q = {};
    in >> q;
    EXPECT_EQ(q.lon_end, 160);
    EXPECT_EQ(q.lat_end, 80);
    EXPECT_EQ(q.interval, 1);
    EXPECT_EQ(q.algorithm, 3);
    EXPECT_EQ(q.background, 1);
    EXPECT_TRUE(q.smoothing);
    const obj_analysis_param s = _station_oa_param;
    EXPECT_EQ(s.algorithm, 5);
    EXPECT_EQ(s.interval, 0.5);
}

// A record made without an initialiser (on memory full of junk) holds a usable analysis.
TEST(OaDriver, DefaultParameterRecordIsDefined) {
    alignas(obj_analysis_param) unsigned char junk[sizeof(obj_analysis_param)];
    std::memset(junk, 0xA5, sizeof junk);
    // No parentheses after the type: this default-initialises, so a field lacking its own
    // initialiser would keep the 0xA5 bytes. With parentheses such fields could be zeroed and the
    // check would prove nothing.
    const obj_analysis_param* p = new (junk) obj_analysis_param;
    EXPECT_LT(p->lon_start, p->lon_end);
    EXPECT_LT(p->lat_start, p->lat_end);
    EXPECT_GT(p->interval, 0);
    EXPECT_EQ(p->algorithm, 1);
    EXPECT_EQ(p->background, 0);
    EXPECT_FALSE(p->smoothing);
    // Placement new has no matching delete here, so the destructor is called by hand.
    p->~obj_analysis_param();
}
