/*
 * Feeds wind components to DataMgr and reads back what it made of them: grid sizes, row and column
 * order, extents and single values. The data comes either from small made-up components, whose
 * values are their own longitude, latitude or level, or from a GFS example read by read_grib2.
 * SetVectorFieldData takes the three components with a rake of west, east, south and north in
 * degrees, and has to run before GetGrid returns a grid. The GFS test compares its values with the
 * output of the grib_get_data command, and is skipped if the example is not installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/tlogp_thermo.h"
#include "data/grib2/read_grib2.h"
#include "mgral/RegularGrid.h"
#include "volume/DataMgr.h"

using namespace OSUFlow;

namespace {

// One component on the given levels: value = f(lon, lat, level).
tagUniversalModelTemporalData component(double lon0, double dlon, int nx, double lat0, double dlat,
                                        int ny, std::vector<int> levels,
                                        double (*f)(double, double, int)) {
    tagUniversalModelTemporalData t;
    t.level_count = int(levels.size());
    t.levels = levels;
    for (int level : levels) {
        micaps_data4 g;
        g.nx = nx;
        g.ny = ny;
        g.lon_start = lon0;
        g.lon_step = dlon;
        // The end is the last column itself, not one step past it: -180 with 37 columns of 10
        // degrees ends at -180 + 10 * 36 = 180.
        g.lon_end = lon0 + dlon * (nx - 1);
        g.lat_start = lat0;
        g.lat_step = dlat;
        g.lat_end = lat0 + dlat * (ny - 1);
        g.level = level;
        double* v = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
        // Rows follow one another with longitude running fastest. A negative dlat stores the
        // northern row first: start 50, step -10 and 5 rows give 50, 40, 30, 20, 10.
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) v[j * nx + i] = f(lon0 + dlon * i, lat0 + dlat * j, level);
        g.set_gridPtr(v);
        t.grids.push_back(g);
    }
    return t;
}

// Each of these hands back one of its arguments, so a value read from a finished grid tells which
// source column, row or level it was taken from.
double lonValue(double lon, double, int) { return lon; }
double latValue(double, double lat, int) { return lat; }
double levelValue(double, double, int level) { return level; }

// The zeros matter because GetDim leaves the array as it was when there is no data; the result is
// then 0 and not a stray number.
int dim(DataMgr& m, int axis) {
    size_t d[3] = {0, 0, 0};
    m.GetDim(d, 0);
    return int(d[axis]);
}

}  // namespace

// Checks the cut of the rake window from the source grid: across the date line, with south and
// north swapped, and with source rows that run from north to south.
TEST(FlowDataManager, RakeWindowsWrapClipAndOrderRows) {
    DataMgr m;
    auto u = component(-180, 10, 37, -80, 10, 17, {500}, lonValue);
    // West is greater than east here, so the window runs over the end of the rows: it takes
    // columns 35 and 36 (170 and 180) and goes on with column 0, whose value is -180.
    const double wrap[4] = {170, -170, 0, 20};
    m.SetVectorFieldData(u, u, u, wrap, 100);
    ASSERT_EQ(dim(m, 0), 3);
    RegularGrid* g = m.GetGrid(0, "U", 0, 0, nullptr, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetGridData(0, 0, 0), 170);
    EXPECT_EQ(g->GetGridData(1, 0, 0), 180);
    EXPECT_EQ(g->GetGridData(2, 0, 0), -180);
    // Compares pointers: the lower-case name has to lead to the same grid object, not to an equal
    // copy.
    EXPECT_EQ(m.GetGrid(0, "u", 0, 0, nullptr, nullptr, true), g);
    EXPECT_EQ(m.GetGrid(0, "", 0, 0, nullptr, nullptr, true), g);
    EXPECT_EQ(m.GetTSUserTime(3), 0.0);
    std::vector<double> e = m.GetExtents(0);
    ASSERT_EQ(e.size(), 6u);
    // Extents count grid columns, not degrees: three columns run from 0 to 2.
    EXPECT_EQ(e[3], 2.0);

    // South 40 lies above north 10, which leaves no window. RemakeGrid then drops the former grids
    // too, so g must not be read again until it is set anew below.
    const double northFirst[4] = {0, 20, 40, 10};
    m.RemakeGrid(northFirst, 100);
    EXPECT_EQ(m.GetGrid(0, "U", 0, 0, nullptr, nullptr, true), nullptr);
    EXPECT_TRUE(m.GetExtents(0).empty());

    DataMgr d;
    auto descending = component(0, 10, 5, 50, -10, 5, {500}, latValue);
    // Latitudes 20 to 40 are source rows 3, 2 and 1. They come out turned round, so that row 0
    // holds 20 and row 2 holds 40.
    const double rake[4] = {0, 40, 20, 40};
    d.SetVectorFieldData(descending, descending, descending, rake, 100);
    g = d.GetGrid(0, "V", 0, 0, nullptr, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dim(d, 1), 3);
    EXPECT_EQ(g->GetGridData(0, 0, 0), 20);  // row 0 is the southernmost
    EXPECT_EQ(g->GetGridData(0, 2, 0), 40);
}

// The three components differ in where they start and in their levels, yet the grids made from
// them must agree in size, because one set of indices is used for all of them.
TEST(FlowDataManager, ComponentsShareSizeAndLevels) {
    DataMgr m;
    auto u = component(-20, 10, 7, 0, 10, 5, {1000, 850, 500, 200}, lonValue);
    auto v =
        component(0, 10, 7, 0, 10, 5, {1000, 850, 500}, lonValue);  // its window starts at column 0
    // The value is the level, so each layer of W shows which level it was built from. The 300 here
    // and the 200 of u have no partner in the other components and drop out.
    auto w = component(-20, 10, 7, 0, 10, 5, {1000, 850, 500, 300}, levelValue);
    const double rake[4] = {-20, 40, 0, 40};
    m.SetVectorFieldData(u, v, w, rake, 100);
    RegularGrid* gu = m.GetGrid(0, "U", 0, 0, nullptr, nullptr, true);
    RegularGrid* gv = m.GetGrid(0, "V", 0, 0, nullptr, nullptr, true);
    RegularGrid* gw = m.GetGrid(0, "W", 0, 0, nullptr, nullptr, true);
    ASSERT_TRUE(gu && gv && gw);
    int du[3], dv[3], dw[3];
    gu->GetDimensions(du);
    gv->GetDimensions(dv);
    gw->GetDimensions(dw);
    EXPECT_EQ(du[0], 7);
    EXPECT_EQ(dv[0], 7);  // widened at its east side: it touches the first column
    // v starts at longitude 0, so the rake covers just its columns 0 to 40. Two more columns bring
    // it to the seven of u, and the last of them holds 60.
    EXPECT_EQ(gv->GetGridData(6, 0, 0), 60);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(du[a], dw[a]);
    EXPECT_EQ(du[2], 3);  // 1000, 850 and 500 are shared
    EXPECT_EQ(gw->GetGridData(0, 0, 0), 1000);
    EXPECT_EQ(gw->GetGridData(0, 0, 2), 500);
    // Entries 2 and 5 are the lower and upper height. Levels are in hPa while pressure2altitude is
    // given Pa here, hence 1000 * 100 and 500 * 100.
    double space[6];
    m.GetSpaceExtents(space);
    EXPECT_DOUBLE_EQ(space[2], pressure2altitude(100000.0));
    EXPECT_DOUBLE_EQ(space[5], pressure2altitude(50000.0));

    DataMgr none;
    tagUniversalModelTemporalData empty;
    none.SetVectorFieldData(empty, empty, empty, rake, 100);
    EXPECT_TRUE(none.GetExtents(0).empty());
    // Filled with 7 beforehand, so that an untouched array can be told from one that was set to
    // zero.
    size_t dims[3] = {7, 7, 7};
    none.GetDim(dims, 0);
    EXPECT_EQ(dims[0], 7u);
}

namespace {

// Gives the path only if the file can be opened for reading; an empty result makes the caller skip
// its test.
std::string gfsFile() {
    std::string p = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2";
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return "";
    std::fclose(f);
    return p;
}

// Takes the first element that matches by name and level type and has at least one time, so
// times[0] exists. The pointer leads into the model, which has to outlive it and stay unchanged.
const tagUniversalModelTemporalData* findComponent(const UniversalModel& model, const char* name) {
    for (size_t i = 0; i < model.elements.size(); ++i)
        if (std::string(model.elements[i].name) == name && model.elements[i].level_type == 100 &&
            !model.elements[i].times.empty())
            return &model.elements[i].times[0];
    return nullptr;
}

// grib_get_data's value of one field at one point.
double oracle(const std::string& path, const char* shortName, int level, double lat, double lon) {
    char command[512];
    std::snprintf(command, sizeof command,
                  "grib_get_data -w shortName=%s,level=%d,typeOfLevel=isobaricInhPa %s", shortName,
                  level, path.c_str());
    FILE* out = popen(command, "r");
    if (!out) return NAN;
    char line[256];
    double result = NAN;
    // Lines that do not begin with three numbers, such as a heading, are passed over. Reading goes
    // on after a match so that the command can write all its output before pclose waits for it.
    // Without a match the result stays NAN, which the caller checks for.
    while (std::fgets(line, sizeof line, out)) {
        double la, lo, v;
        if (std::sscanf(line, "%lf %lf %lf", &la, &lo, &v) == 3 && std::fabs(la - lat) < 1e-6 &&
            std::fabs(lo - lon) < 1e-6)
            result = v;
    }
    pclose(out);
    return result;
}

}  // namespace

TEST(FlowDataManager, GfsGridsAgreeWithEcCodes) {
    const std::string path = gfsFile();
    if (path.empty()) GTEST_SKIP() << "python-grib-doc is not installed";
    UniversalModel model;
    ASSERT_EQ(read_grib2(path.c_str(), model, false), 0);
    const tagUniversalModelTemporalData* u = findComponent(model, "UGRD");
    const tagUniversalModelTemporalData* v = findComponent(model, "VGRD");
    const tagUniversalModelTemporalData* w = findComponent(model, "VVEL");
    ASSERT_TRUE(u && v && w);
    EXPECT_EQ(u->grids.size(), 26u);
    EXPECT_EQ(w->grids.size(), 21u);
    DataMgr m;
    // At 2.5 degrees a step, 70 to 140 gives 70 / 2.5 + 1 = 29 columns and 10 to 60 gives 50 / 2.5
    // + 1 = 21 rows.
    const double rake[4] = {70, 140, 10, 60};
    m.SetVectorFieldData(*u, *v, *w, rake, 100);
    size_t dims[3] = {0, 0, 0};
    m.GetDim(dims, 0);
    EXPECT_EQ(dims[0], 29u);
    EXPECT_EQ(dims[1], 21u);
    EXPECT_EQ(dims[2], 21u);  // the levels w has too: 1000 to 100 hPa
    // Indices and level must name the same point. The first sample, i = 12 and j = 8, lies at 70 +
    // 30 = 100 east and 10 + 20 = 30 north, on layer 12, which is 500 hPa.
    const struct {
        const char* name;
        const char* grid;
        int i, j, k, level;
    } samples[] = {
        {"u", "U", 12, 8, 12, 500}, {"v", "V", 3, 17, 0, 1000}, {"w", "W", 20, 4, 20, 100}};
    for (const auto& s : samples) {
        RegularGrid* g = m.GetGrid(0, s.grid, 0, 0, nullptr, nullptr, true);
        ASSERT_NE(g, nullptr);
        const double expected = oracle(path, s.name, s.level, 10 + 2.5 * s.j, 70 + 2.5 * s.i);
        ASSERT_FALSE(std::isnan(expected)) << s.name;
        // The bound grows with the value, about 0.002 for a wind of 20, and the small constant
        // keeps it above zero when the expected value is 0.
        EXPECT_NEAR(g->GetGridData(s.i, s.j, s.k), expected, 1e-4 * std::fabs(expected) + 1e-6)
            << s.name;
    }
}
