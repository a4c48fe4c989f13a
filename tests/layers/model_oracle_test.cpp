// Sub-layers of real GRIB and NetCDF datasets hold the values that ecCodes'
// and NetCDF's own tools print for the same fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "data/grib2/read_grib2.h"
#include "data/read_grib1.h"
#include "data/read_grib_gribapi.h"
#include "data/read_netcdf.h"
#include "layers/contour/mGraphicLayerGrid.h"
#include "layers/stream/mGraphicLayerStream.h"
#include "layers/contour/mGraphicLayerPreprojectedGrid.h"
#include "map/core/mMapProjection.h"
#include "model_layer_fixture.h"
#include "support/lambert_grib.h"
#include "support/polar_grib.h"

namespace {

// Runs the command through the shell and gathers its standard output in blocks of up to 4096
// bytes. The exit status is dropped, and a pipe that can't be opened gives an empty string, so a
// tool that is missing or fails shows up in the callers as NAN or as too few numbers.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

// The value grib_get_data prints for a field at a latitude and longitude; NAN when none.
double grib_get_data_at(const char* path, const char* where, double lat, double lon) {
    // The caller's condition should pick a single message, such as one short name at one level,
    // because the first line that matches the point wins.
    std::istringstream lines(run(std::string("grib_get_data -w ") + where + " " + path));
    std::string header;
    // The column titles have to go first: read as a number they would put the stream in a failed
    // state and the loop would find nothing.
    std::getline(lines, header);
    double la, lo, v;
    while (lines >> la >> lo >> v)
        if (std::fabs(la - lat) < 1e-6 && std::fabs(lo - lon) < 1e-6) return v;
    return NAN;
}

// Looks up a grid point by its coordinates. With lat_start 30, lon_start 100, both steps 2.5 and
// nx 4, the point 35, 107.5 is row 2, column 3, so element 11. Rounding absorbs small errors of
// the division, and a negative step works too because the signs cancel. There is no range check:
// the point must lie on the grid.
double value_at(const micaps_data4& g, const double* values, double lat, double lon) {
    int col = int(std::lround((lon - g.lon_start) / g.lon_step));
    int row = int(std::lround((lat - g.lat_start) / g.lat_step));
    return values[row * g.nx + col];
}

// Fixture for tests that read a dataset, wrap the model in one layer and compare its sub-layers
// with a command line tool. A test fills the layer member itself after complete_model.
class ModelOracles : public ModelLayerFixture {
  protected:
    void TearDown() override {
        // Done ahead of the base class's teardown; left alone, the member would live on until the
        // test object is destroyed, after that teardown.
        layer.reset();  // gives back the projection handle of a projected field
        ModelLayerFixture::TearDown();
    }
    // Common index of an element on a level of type 100 at the first time, found by the level's
    // value and not its position. Gives -1 when the element or the level is absent. It reads the
    // layer's model, so the layer must be set before the call.
    int index(int element, int level_value) {
        const tagUniversalModelElement* e = layer->model.FindModelElement(element, 100);
        if (!e) return -1;
        for (size_t k = 0; k < e->times[0].levels.size(); ++k)
            if (e->times[0].levels[k] == level_value)
                return layer->model.MakeCommonIndex(element, 100, 0, int(k));
        return -1;
    }
    std::unique_ptr<mGraphicLayerUniversalModel> layer;
};

TEST_F(ModelOracles, GfsHeightsAndWindsAgreeWithGribGetData) {
    UniversalModel model;
    ASSERT_EQ(read_grib_gribapi(kGfsSample, nullptr, model, true), 0);
    complete_model(model);
    layer.reset(new mGraphicLayerUniversalModel(kGfsSample, model));
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(1, 500), no_oa(), isoline_analysis_param()));
    ASSERT_TRUE(layer->CreateGraphicsLayer(index(11, 500), no_oa(), isoline_analysis_param()));
    // Sub-layers stand in the order they were created: the heights at 0, the winds at 1.
    const micaps_data4& z =
        dynamic_cast<mGraphicLayerGrid*>(layer->layers->graphics_layers[0].layer)->grid;
    const micaps_data11& w =
        dynamic_cast<mGraphicLayerStream*>(layer->layers->graphics_layers[1].layer)->wind;
    // value_at finds the right row for either sign of the step, so the south to north order of the
    // wind rows needs a check of its own.
    ASSERT_GT(w.lat_step, 0);
    // value_at takes its geometry from a micaps_data4, so the wind grid's geometry is copied into
    // one. It holds no values; they are passed separately for u and for v.
    micaps_data4 wind_geometry;
    wind_geometry.nx = w.nx;
    wind_geometry.lon_start = w.lon_start, wind_geometry.lon_step = w.lon_step;
    wind_geometry.lat_start = w.lat_start, wind_geometry.lat_step = w.lat_step;
    // The points lie in both hemispheres, on longitude 0 and beyond 180, so a flipped latitude or
    // a shifted longitude origin would pick other values.
    for (auto point :
         {std::make_pair(40.0, 115.0), std::make_pair(-32.5, 0.0), std::make_pair(62.5, 250.0)}) {
        double lat = point.first, lon = point.second;
        SCOPED_TRACE(lat);
        double gh = grib_get_data_at(kGfsSample, "shortName=gh,level=500", lat, lon);
        double u = grib_get_data_at(kGfsSample, "shortName=u,level=500", lat, lon);
        double v = grib_get_data_at(kGfsSample, "shortName=v,level=500", lat, lon);
        // A check on the height is enough to stop early: a NAN for u or v fails its own
        // EXPECT_NEAR, since a comparison with NAN is false.
        ASSERT_FALSE(std::isnan(gh));
        // The layer holds tens of metres: 5520 from the tool must be 552 here.
        EXPECT_NEAR(value_at(z, z.gridPtr(), lat, lon), gh * 0.1, 0.001);  // dagpm
        EXPECT_NEAR(value_at(wind_geometry, w.gridPtrU(), lat, lon), u, 0.01);
        EXPECT_NEAR(value_at(wind_geometry, w.gridPtrV(), lat, lon), v, 0.01);
    }
}

// Builds a small NetCDF file from text with ncgen, contours the second time's 500 level and
// compares it with what ncdump prints for the same block.
TEST_F(ModelOracles, NetcdfFieldAgreesWithNcdump) {
    std::string cdl = testing::TempDir() + "model.cdl", nc = testing::TempDir() + "model.nc";
    // The stream is a temporary, closed at the end of this statement, so the text is complete on
    // disk before ncgen reads it. The 48 values of T (2 times, 2 levels, 3 rows, 4 columns) all
    // differ, which makes an error in any dimension visible.
    std::ofstream(cdl)
        << "netcdf model {\n"
           "dimensions: time = UNLIMITED ; lev = 2 ; lat = 3 ; lon = 4 ;\n"
           "variables:\n"
           " double time(time) ; time:units = \"hours since 2024-03-01 00:00:00\" ;\n"
           " float lev(lev) ; lev:units = \"millibar\" ;\n"
           " float lat(lat) ; lat:units = \"degrees_north\" ;\n"
           " float lon(lon) ; lon:units = \"degrees_east\" ;\n"
           " float T(time, lev, lat, lon) ; T:units = \"K\" ; T:long_name = \"Temperature\" ;\n"
           "data:\n time = 0, 12 ;\n lev = 850, 500 ;\n lat = 30, 32.5, 35 ;\n"
           " lon = 100, 102.5, 105, 107.5 ;\n T = "
           "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
           "25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, "
           "46, "
           "47, 48.5 ;\n}\n";
    ASSERT_EQ(std::system(("ncgen -o " + nc + " " + cdl).c_str()), 0);
    UniversalModel model;
    ASSERT_EQ(read_netcdf(nc.c_str(), model, true), 0);
    complete_model(model);
    layer.reset(new mGraphicLayerUniversalModel(nc.c_str(), model));
    const tagUniversalModelElement& t = layer->model.elements[0];
    // The level is searched by value in the second time, so the test does not depend on whether
    // the reader keeps the file's order of 850 before 500.
    int second_time_500 = -1;
    for (size_t k = 0; k < t.times[1].levels.size(); ++k)
        if (t.times[1].levels[k] == 500)
            second_time_500 = layer->model.MakeCommonIndex(t.id, t.level_type, 1, int(k));
    ASSERT_TRUE(layer->CreateGraphicsLayer(second_time_500, no_oa(), isoline_analysis_param()));
    const micaps_data4& g =
        dynamic_cast<mGraphicLayerGrid*>(layer->layers->graphics_layers[0].layer)->grid;
    // ncdump's values of T(1, 1, :, :), the last block of twelve.
    std::string dump = run("ncdump -v T " + nc);
    // In the header T is followed by a bracket or a colon, so this text first matches where the
    // data of T begin.
    size_t at = dump.find("T =");
    ASSERT_NE(at, std::string::npos);
    std::istringstream values(dump.substr(at + 3));
    std::vector<double> all;
    std::string word;
    // stod reads the number at the start of a word, so "1," gives 1. The lone semicolon makes it
    // throw and is skipped, and the closing brace ends the data.
    while (values >> word && word != "}") {
        try {
            all.push_back(std::stod(word));
        } catch (...) {
        }
    }
    // Guards the indexing below, which reaches up to element 47.
    ASSERT_EQ(all.size(), 48u);
    // Time 1 and level 1 start at (1 * 2 + 1) * 12 = 36. The last point, j = 2 and i = 3, is
    // element 47, the 48.5. The values are compared in the file's own unit, without the 273.15
    // taken off in the GRIB tests.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(value_at(g, g.gridPtr(), 30 + 2.5 * j, 100 + 2.5 * i),
                             all[36 + size_t(j) * 4 + i]);
}

// Places grid points through the sub-layer's own projection and compares them with ecCodes'
// coordinates, then steps a level to see that the new field is still a preprojected one.
TEST_F(ModelOracles, PolarStereographicFieldIsPlacedWhereEcCodesPutsItAndStaysPreprojected) {
    std::string file = polar_stereographic_grib2(testing::TempDir() + "polar.grib2");
    ASSERT_FALSE(file.empty());
    UniversalModel model;
    ASSERT_EQ(read_grib2(file.c_str(), model, true), 0);
    complete_model(model);
    layer.reset(new mGraphicLayerUniversalModel(file.c_str(), model));
    const tagUniversalModelElement& t = layer->model.elements[0];
    const int index = layer->model.MakeCommonIndex(t.id, t.level_type, 0, 0);
    ASSERT_TRUE(layer->CreateGraphicsLayer(index, no_oa(), isoline_analysis_param()));
    auto* sub =
        dynamic_cast<mGraphicLayerPreprojectedGrid*>(layer->layers->graphics_layers[0].layer);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(layer->layers->graphics_layers[0].layer_type, 4);
    // Grid points through the sub-layer's own projection against grib_get_data.
    const micaps_data4& g = sub->grid;
    // The first grid point in the projection's plane. The other points are offsets from it, so a
    // wrong start would shift them all.
    float x0 = 0, y0 = 0;
    ASSERT_EQ(project_world2image(sub->converter.source, x0, y0, 0, float(g.lon_start),
                                  float(g.lat_start)),
              0);
    std::istringstream lines(run("grib_get_data -w level=500 " + file));
    std::string header;
    std::getline(lines, header);
    double lat, lon, value;
    // The tool's lines are matched to grid points by their count alone, columns running fastest:
    // line k belongs to column k % nx of row k / nx. This needs the grid to keep the row order in
    // which the tool lists the points.
    for (int k = 0; k < g.nx * g.ny && lines >> lat >> lon >> value; ++k) {
        int i = k % g.nx, j = k / g.nx;
        if (i % 16 != 0 || j % 16 != 0) continue;
        float plon = 0, plat = 0;
        // The grid's steps are scaled by 0.001 to the unit of the projection's plane: with a step
        // of 40000, column 10 lies 400 from x0.
        project_image2world(sub->converter.source, plon, plat, 0,
                            x0 + float(i * g.lon_step * 0.001), y0 + float(j * g.lat_step * 0.001));
        EXPECT_NEAR(plat, lat, 0.15) << i << "," << j;
        // The remainder removes whole turns, so -0.1 and 359.9 count as the same longitude.
        EXPECT_NEAR(std::remainder(plon - lon, 360.0), 0, 0.15) << i << "," << j;
        EXPECT_NEAR(g.gridPtr()[j * g.nx + i], value - 273.15, 1e-3);
    }
    // A navigated projected field is still drawn in its own projection.
    const double first_value = g.gridPtr()[0];  // g goes with the replaced sub-layer
    layer->layers->graphics_layers[0].selected = true;
    EXPECT_TRUE(layer->NavigateInLevel(false));
    EXPECT_EQ(id_at(*layer, 0), layer->model.MakeCommonIndex(t.id, t.level_type, 0, 1));
    // The step replaced the sub-layer, so it is fetched afresh; the pointer and the grid reference
    // taken before must not be used from here on.
    auto* moved =
        dynamic_cast<mGraphicLayerPreprojectedGrid*>(layer->layers->graphics_layers[0].layer);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->grid.level, 700);
    // In the test file the first value at 700 is 5 above the one at 500, which proves that the
    // data moved along with the level number.
    EXPECT_NEAR(moved->grid.gridPtr()[0], first_value + 5, 1e-3);
}

// One row of the parameter table. The edition and the shape of the earth go to lambert_grib when
// the file is made, and the function pointer gives the readers, whose signatures differ, one
// common form.
struct LambertCase {
    const char* name;
    int edition;
    bool oblate;
    int (*read)(const char* path, UniversalModel& model);
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const LambertCase& c, std::ostream* out) { *out << c.name; }

int read_by_eccodes(const char* path, UniversalModel& m) {
    return read_grib_gribapi(path, nullptr, m, true);
}
int read_by_grib1(const char* path, UniversalModel& m) { return read_grib1(path, m, true); }
int read_by_grib2(const char* path, UniversalModel& m) { return read_grib2(path, m, true); }

class LambertOracles : public ModelOracles, public testing::WithParamInterface<LambertCase> {};

// Four corners and the centre of the grid through the sub-layer's own projection land where
// grib_get_data puts them (a tenth of a 40 km step), with grib_get_data's values in Celsius.
TEST_P(LambertOracles, FieldIsPlacedWhereEcCodesPutsIt) {
    const LambertCase& c = GetParam();
    std::string file =
        lambert_grib(testing::TempDir() + "lambert_" + c.name + ".grib", c.edition, c.oblate);
    ASSERT_FALSE(file.empty());
    UniversalModel model;
    ASSERT_EQ(c.read(file.c_str(), model), 0);
    ASSERT_FALSE(model.elements.empty());
    complete_model(model);
    layer.reset(new mGraphicLayerUniversalModel(file.c_str(), model));
    const tagUniversalModelElement& t = layer->model.elements[0];
    ASSERT_TRUE(layer->CreateGraphicsLayer(layer->model.MakeCommonIndex(t.id, t.level_type, 0, 0),
                                           no_oa(), isoline_analysis_param()));
    auto* sub =
        dynamic_cast<mGraphicLayerPreprojectedGrid*>(layer->layers->graphics_layers[0].layer);
    ASSERT_NE(sub, nullptr);
    // A negative handle would mean that no projection was set up, and the calls below need one.
    ASSERT_GE(sub->converter.source, 0);
    EXPECT_FALSE(sub->contours.empty());
    const micaps_data4& g = sub->grid;
    ASSERT_EQ(g.nx, 30);
    ASSERT_EQ(g.ny, 24);
    float x0 = 0, y0 = 0;
    ASSERT_EQ(project_world2image(sub->converter.source, x0, y0, 0, float(g.lon_start),
                                  float(g.lat_start)),
              0);
    std::istringstream lines(run("grib_get_data " + file));
    std::string header;
    std::getline(lines, header);
    // About 0.36 degrees, so a tenth of a step allows an error of 0.036 degrees.
    const double step = 40.0 / 111.2;  // degrees of latitude
    int checked = 0;
    double lat, lon, value;
    for (int k = 0; k < g.nx * g.ny && lines >> lat >> lon >> value; ++k) {
        int i = k % g.nx, j = k / g.nx;
        // With 30 x 24 points the corners have i 0 or 29 and j 0 or 23; the centre is 15, 12.
        bool corner = (i == 0 || i == g.nx - 1) && (j == 0 || j == g.ny - 1);
        if (!corner && !(i == g.nx / 2 && j == g.ny / 2)) continue;
        float plon = 0, plat = 0;
        ASSERT_EQ(project_image2world(sub->converter.source, plon, plat, 0,
                                      x0 + float(i * g.lon_step * 0.001),
                                      y0 + float(j * g.lat_step * 0.001)),
                  0);
        EXPECT_NEAR(plat, lat, 0.1 * step) << i << "," << j;
        // A degree of longitude shrinks with the cosine of the latitude, to a half at 60 degrees.
        // The factor puts both directions under the same tolerance.
        EXPECT_NEAR(std::remainder(plon - lon, 360.0) * std::cos(lat * M_PI / 180), 0, 0.1 * step)
            << i << "," << j;
        EXPECT_NEAR(g.gridPtr()[j * g.nx + i], value - 273.15, 1e-2) << i << "," << j;
        ++checked;
    }
    // Without this count the test would pass unnoticed when the tool printed nothing and the loop
    // never ran.
    EXPECT_EQ(checked, 5);
}

// Winds of a Lambert grid would be drawn by the lon-lat stream layer in the wrong place.
TEST_F(ModelOracles, WindsOfALambertGridAreNotDrawnAsLonLatWinds) {
    const std::string file = testing::TempDir() + "lambert_uv.grib2";
    // The first call writes the u component and the second, with mode "a", appends v to the same
    // file, so the model gets both parts of a wind.
    ASSERT_FALSE(lambert_grib(file, 2, false, "u").empty());
    ASSERT_FALSE(lambert_grib(file, 2, false, "v", "a").empty());
    UniversalModel model;
    ASSERT_EQ(read_grib_gribapi(file.c_str(), nullptr, model, true), 0);
    complete_model(model);
    layer.reset(new mGraphicLayerUniversalModel(file.c_str(), model));
    // The wind element must exist, so that the refusal below comes from the grid's projection and
    // not from a missing field.
    const tagUniversalModelElement* wind = layer->model.FindModelElement(11, 100);
    ASSERT_NE(wind, nullptr);
    // Capturing starts just before the call, so the text tested holds its message and no earlier
    // output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(layer->CreateGraphicsLayer(layer->model.MakeCommonIndex(11, 100, 0, 0), no_oa(),
                                            isoline_analysis_param()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("needs a longitude-latitude grid"), std::string::npos) << said;
    EXPECT_EQ(layer->layers->layer_count(), 0);
    // The u component alone is a field like any other, in its own projection.
    EXPECT_TRUE(layer->CreateGraphicsLayer(layer->model.MakeCommonIndex(5, 100, 0, 0), no_oa(),
                                           isoline_analysis_param()));
}

// The same four kinds of file go through ecCodes and through the project's own readers. The names
// go into the test names and the file names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Readers, LambertOracles,
    testing::Values(LambertCase{"eccodes_grib2", 2, false, read_by_eccodes},
                    LambertCase{"eccodes_grib2_wgs84", 2, true, read_by_eccodes},
                    LambertCase{"eccodes_grib1", 1, false, read_by_eccodes},
                    LambertCase{"eccodes_grib1_oblate", 1, true, read_by_eccodes},
                    LambertCase{"grib2", 2, false, read_by_grib2},
                    LambertCase{"grib2_wgs84", 2, true, read_by_grib2},
                    LambertCase{"grib1", 1, false, read_by_grib1},
                    LambertCase{"grib1_oblate", 1, true, read_by_grib1}),
    [](const testing::TestParamInfo<LambertCase>& info) { return std::string(info.param.name); });

}  // namespace
