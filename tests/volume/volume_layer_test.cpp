// Volume and isosurface layers without GL: window, levels, heights, values,
// histogram, flat composite, crop, view following and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/tlogp_thermo.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/RegularGrid.h"
#include "volume/mGraphicLayerIsosurface.h"
#include "volume/volumeFlatComposite.h"
#include "volume/volumeGridBuild.h"

namespace {

// Gives the value at one point. Row 0 lies at the field's first latitude, which is the northern
// edge when the latitude step is negative.
typedef std::function<double(int level, int row, int column)> FieldRule;

// One time of a field: the levels in the order given, nx x ny points.
tagUniversalModelTemporalData field(const std::vector<int>& levels, int nx, int ny, double lon0,
                                    double dlon, double lat0, double dlat, const FieldRule& rule) {
    // The end coordinates are derived from start, step and count, so they agree with the grid: 4
    // columns from 100 by 1 end at 103. A negative latitude step makes rows that run from north to
    // south.
    tagUniversalModelTemporalData t;
    t.level_count = int(levels.size());
    t.levels = levels;
    for (size_t k = 0; k < levels.size(); ++k) {
        micaps_data4 g;
        std::snprintf(g.description, sizeof g.description, "field %d", levels[k]);
        g.level = levels[k];
        g.nx = nx, g.ny = ny;
        g.lon_start = lon0, g.lon_step = dlon, g.lon_end = lon0 + dlon * (nx - 1);
        g.lat_start = lat0, g.lat_step = dlat, g.lat_end = lat0 + dlat * (ny - 1);
        // Values are stored row by row, with column i of row j at j * nx + i. The block is filled
        // first and then handed to the grid; this function does not free it.
        double* v = static_cast<double*>(std::malloc(sizeof(double) * nx * ny));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) v[j * nx + i] = rule(levels[k], j, i);
        g.set_gridPtr(v);
        t.grids.push_back(g);
    }
    return t;
}

// The synthetic 3-level 4 x 3 field: 100..103 E, 30..32 N.
double small_rule(int level, int row, int column) { return level + 10 * row + column; }
// With the default levels the values run from 500 (level 500, row 0, column 0) to 1000 + 20 + 3 =
// 1023, the range that later tests expect.
tagUniversalModelTemporalData small_field(std::vector<int> levels = {1000, 850, 500}) {
    return field(levels, 4, 3, 100, 1, 30, 1, small_rule);
}

// Switches the static view for one scope. The destructor puts the old view back even when a failed
// ASSERT leaves the test early, so the next test is not affected.
struct DimensionScope {
    explicit DimensionScope(GRAPHICS_DIMENSION d) : saved(mGraphicComponent::dimension) {
        mGraphicComponent::dimension = d;
    }
    ~DimensionScope() { mGraphicComponent::dimension = saved; }
    GRAPHICS_DIMENSION saved;
};

// Flattens the grid with the column running fastest, then the row, then the plane, so two volumes
// can be compared as whole vectors.
std::vector<float> voxels(const RegularGrid& g) {
    int d[3];
    g.GetDimensions(d);
    std::vector<float> out;
    for (int k = 0; k < d[2]; ++k)
        for (int j = 0; j < d[1]; ++j)
            for (int i = 0; i < d[0]; ++i) out.push_back(g.GetGridData(i, j, k));
    return out;
}

// Gives the three lower bounds, then the three upper ones: indices 0 and 3 are x, 1 and 4 are y, 2
// and 5 are the bottom and top height.
std::vector<float> extents(const RegularGrid& g) {
    std::vector<float> e(6);
    g.GetUserExtents(e.data());
    return e;
}

}  // namespace

// Checks the search for columns and rows by itself, before any volume is built. The values in the
// grids play no part; their coordinates decide the result.
TEST(VolumeWindow, SeamsAndBounds) {
    const FieldRule column = [](int, int, int i) { return double(i); };
    const micaps_data4 g0to359 = field({500}, 360, 2, 0, 1, 0, 1, column).grids.front();
    const micaps_data4 gPlusMinus180 = field({500}, 361, 2, -180, 1, 0, 1, column).grids.front();
    // A lonMin greater than lonMax asks for a window across the date line. On the -180..180 grid,
    // 170 E is column 350: columns 350 to 360 give 11 and columns 0 to 9 give 10, so 21 columns
    // end at -171. Bounds wider than the grid are cut to it, as in the case of -5 to 400.
    struct Case {
        const char* what;
        const micaps_data4* grid;
        float lonMin, lonMax;
        bool found, wraps;
        int first, columns;
        float lonFirst, lonLast;
    } cases[] = {
        {"0..359 with 170..190", &g0to359, 170, 190, true, false, 170, 21, 170, 190},
        {"-180..180 wrapping 170..-170", &gPlusMinus180, 170, -170, true, true, 350, 21, 170, -171},
        {"whole grid", &g0to359, -5, 400, true, false, 0, 360, 0, 359},
        {"east of the grid", &gPlusMinus180, 181, 190, false, false, 0, 0, 0, 0},
        {"west of the grid", &gPlusMinus180, -200, -190, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VolumeWindow w;
        ASSERT_EQ(find_volume_window(*c.grid, c.lonMin, c.lonMax, 0, 1, &w), c.found) << c.what;
        // When nothing is found the window's contents are not examined.
        if (!c.found) continue;
        EXPECT_EQ(w.wraps, c.wraps) << c.what;
        EXPECT_EQ(w.firstColumn, c.first) << c.what;
        EXPECT_EQ(w.columns, c.columns) << c.what;
        EXPECT_FLOAT_EQ(w.lonFirst, c.lonFirst) << c.what;
        EXPECT_FLOAT_EQ(w.lonLast, c.lonLast) << c.what;
    }
    // Rows of a grid running north to south start at the northern bound.
    const micaps_data4 gfs = field({500}, 4, 73, 0, 2.5, 90, -2.5, column).grids.front();
    VolumeWindow w;
    ASSERT_TRUE(find_volume_window(gfs, 0, 5, 10, 60, &w));
    // Row 12 lies at 90 - 12 * 2.5 = 60 and row 32 at 10, which makes 21 rows.
    EXPECT_EQ(w.firstRow, 12);
    EXPECT_EQ(w.rows, 21);
    EXPECT_FLOAT_EQ(w.latFirst, 60);
    EXPECT_FLOAT_EQ(w.latLast, 10);
    // The southernmost row is at 90 - 72 * 2.5 = -90, so a band from -95 to -91 holds no row.
    EXPECT_FALSE(find_volume_window(gfs, 0, 5, -95, -91, &w));
}

TEST(VolumeGrid, ViewWindowAcrossTheSeamTakesTheRightColumns) {
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    // Each value is its own column number, so a voxel tells directly which column it was taken
    // from.
    const FieldRule column = [](int, int, int i) { return double(i); };
    // The same view is asked of a 0..359 and a -180..180 grid. In the second, voxel 0 is column
    // 350 and voxel 11 is column 0, the first one past the seam.
    struct Case {
        double lon0;
        int nx;
        float firstExtent, lastExtent;
        float voxel0, voxel11;  // grid columns of the first and twelfth voxel
    } cases[] = {{0, 360, 170, 190, 170, 181}, {-180, 361, -190, -171, 350, 0}};
    for (const Case& c : cases) {
        mGraphicLayerVolume layer("");
        layer.setVolumeData(field({850, 500}, c.nx, 3, c.lon0, 1, 0, 1, column));
        // A large region is built from the view's bounds instead of the whole data, so the test
        // depends on this being true.
        ASSERT_TRUE(layer.largeRegion);
        const float view[4] = {170, -170, 0, 2};
        // The order is west, east, south, north. East is less than west here because the view
        // crosses the date line.
        std::copy(view, view + 4, layer.viewRegion);
        layer.createVolumeGrid();
        ASSERT_NE(layer.grid(), nullptr) << c.lon0;
        int d[3];
        layer.grid()->GetDimensions(d);
        EXPECT_EQ(d[0], 21) << c.lon0;
        std::vector<float> e = extents(*layer.grid());
        // Extents have to increase from west to east across the seam. So 170 E is given as 170 -
        // 360 = -190 on the second grid, and on the first one 170 W is given as 190.
        EXPECT_FLOAT_EQ(e[0], c.firstExtent) << c.lon0;
        EXPECT_FLOAT_EQ(e[3], c.lastExtent) << c.lon0;
        EXPECT_FLOAT_EQ(layer.grid()->GetGridData(0, 0, 0), c.voxel0) << c.lon0;
        EXPECT_FLOAT_EQ(layer.grid()->GetGridData(11, 0, 0), c.voxel11) << c.lon0;
    }
}

TEST(VolumeGrid, CoarseGlobalGridWrapsAcrossItsSeam) {
    // 0 to 357.5 by 2.5: global, though its last column lies 2.5 short of 360.
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    mGraphicLayerVolume layer("");
    layer.setVolumeData(
        field({850, 500}, 144, 3, 0, 2.5, 0, 1, [](int, int, int i) { return double(i); }));
    // West of Greenwich the view needs the last columns of the grid: -75 is 285 E, column 285 /
    // 2.5 = 114. Thirty voxels later the 144 columns are used up and column 0 follows.
    const float view[4] = {-75, 75, 0, 2};
    std::copy(view, view + 4, layer.viewRegion);
    layer.createVolumeGrid();
    ASSERT_NE(layer.grid(), nullptr);
    std::vector<float> e = extents(*layer.grid());
    EXPECT_FLOAT_EQ(e[0], -75);
    // The last voxel is column 29, at 29 * 2.5 = 72.5.
    EXPECT_FLOAT_EQ(e[3], 72.5f);
    EXPECT_FLOAT_EQ(layer.grid()->GetGridData(0, 0, 0), 114);  // 285 E
    EXPECT_FLOAT_EQ(layer.grid()->GetGridData(30, 0, 0), 0);   // 0 E
}

TEST(VolumeGrid, LevelsInEitherOrderGiveTheSameVolumeBottomFirst) {
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    mGraphicLayerVolume down(""), up("");
    down.setVolumeData(small_field({1000, 850, 500}));
    up.setVolumeData(small_field({500, 850, 1000}));
    for (auto* l : {&down, &up}) {
        // Level type 100 makes the levels pressures in hPa, so the largest one lies at the bottom
        // whatever the order in the vector.
        l->set_field_source(nullptr, 0, 100);
        l->createVolumeGrid();
        ASSERT_NE(l->grid(), nullptr);
    }
    EXPECT_EQ(voxels(*down.grid()), voxels(*up.grid()));
    EXPECT_EQ(extents(*down.grid()), extents(*up.grid()));
    EXPECT_FLOAT_EQ(down.grid()->GetGridData(0, 0, 0), 1000);  // the bottom is 1000 hPa
    int d[3];
    down.grid()->GetDimensions(d);
    EXPECT_GT(d[2], 3) << "planes on even heights";
    // Column 3 of row 2 on the top plane: 500 + 10 * 2 + 3. The tolerance leaves room for the
    // interpolation between levels.
    EXPECT_NEAR(down.grid()->GetGridData(3, 2, RegularGrid::size_type(d[2] - 1)), 500 + 23, 1e-3);
    EXPECT_FALSE(down.largeRegion);
    EXPECT_FLOAT_EQ(down.dataMin, 500);
    EXPECT_FLOAT_EQ(down.dataMax, 1023);
    // The transfer function's range has followed the data, so the colours span the field's real
    // minimum and maximum.
    EXPECT_FLOAT_EQ(down.param.transferFunction.dataMin, 500);
    EXPECT_FLOAT_EQ(down.param.transferFunction.dataMax, 1023);
}

// The stretch of 10, the default here, multiplies the thickness above the bottom face and not the
// height of the bottom itself. A bottom of 100 and a top of 1100 would give a top face at 100 + 10
// * 1000 = 10100.
TEST(VolumeGrid, FaceHeightsByLevelTypeWithStretch) {
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    const float R = mGraphicComponent::sphere_radius;
    auto h = [](double pa) { return float(pressure2altitude(pa)); };
    // For type 100 the faces come from the pressures, given to h in pascals. For type 107 the
    // levels are sigma times 10000, so 9950 means 0.995. For types 0 and 105 the faces are fixed
    // at 1000 and 20 hPa, whatever numbers the levels carry.
    struct Case {
        int levelType;
        std::vector<int> levels;
        float bottom, top;  // unstretched
    } cases[] = {
        {100, {1000, 100}, h(100000), h(10000)},
        {107, {9950, 5000}, h(float(sigma2pressure(0.995))), h(float(sigma2pressure(0.5)))},
        {0, {1000, 100}, h(100000), h(2000)},
        {105, {3, 1}, h(100000), h(2000)},
    };
    for (const Case& c : cases) {
        mGraphicLayerVolume layer("");
        layer.setVolumeData(small_field(c.levels));
        layer.set_field_source(nullptr, 0, c.levelType);
        layer.createVolumeGrid();
        ASSERT_NE(layer.grid(), nullptr);
        std::vector<float> e = extents(*layer.grid());
        EXPECT_FLOAT_EQ(e[2], R + c.bottom) << c.levelType;
        // The extent is a float that includes the sphere's radius, so low digits of the height are
        // lost and the tolerance has to be wider.
        EXPECT_NEAR(e[5] - R, c.bottom + 10 * (c.top - c.bottom), 1.0) << c.levelType;
    }
}

TEST(VolumeGrid, BoxPlacementThroughTheBoxProjection) {
    DimensionScope box(GRAPHICS_3D_CUBE);
    // The box view places the grid through this global projection handle. It is swapped for a
    // projection centred on the small field and put back at the end.
    const int saved = hMP3d;
    hMP3d = GetMP(1, 0, 0, 105, 35, 0.001f);
    ASSERT_GE(hMP3d, 0);
    mGraphicLayerVolume layer("");
    layer.setVolumeData(small_field());
    layer.set_field_source(nullptr, 0, 100);
    layer.createVolumeGrid();
    ASSERT_NE(layer.grid(), nullptr);
    // The box frame holds the window's outline and touches it on every side.
    std::vector<float> e = extents(*layer.grid());
    // The bounds start reversed, so the first projected point sets both of them.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    // The projected edges may be curved and reach furthest between the corners, so 31 points are
    // taken along each edge instead of the corners alone.
    for (int s = 0; s <= 30; ++s) {
        const float t = s / 30.0f;
        const float edge[4][2] = {
            {100 + 3 * t, 30}, {100 + 3 * t, 32}, {100, 30 + 2 * t}, {103, 30 + 2 * t}};
        for (const auto& p : edge) {
            float x, y;
            ASSERT_EQ(project_world2image(hMP3d, x, y, 1, p[0], p[1]), 0);
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
            // The sign of y is turned because the image's y axis runs opposite to that of the box
            // frame.
            lo[1] = std::min(lo[1], -y), hi[1] = std::max(hi[1], -y);
        }
    }
    const float cell = (hi[0] - lo[0]) / 30;
    EXPECT_NEAR(e[0], lo[0], cell);
    EXPECT_NEAR(e[1], lo[1], cell);
    EXPECT_NEAR(e[3], hi[0], cell);
    EXPECT_NEAR(e[4], hi[1], cell);
    const float R = mGraphicComponent::sphere_radius;
    const float bottom = float(pressure2altitude(100000)), top = float(pressure2altitude(50000));
    // In the box, heights are divided by the sphere's radius. On the globe the radius is added to
    // them instead.
    EXPECT_NEAR(e[2], bottom / R, 1e-9f);
    EXPECT_NEAR(e[5], (bottom + 10 * (top - bottom)) / R, 1e-6f);
    // Corner 7 is the one at the upper bounds of x and z.
    EXPECT_FLOAT_EQ(layer.boxGeometry.corners[7].x, e[3]);
    EXPECT_FLOAT_EQ(layer.boxGeometry.corners[7].z, e[5]);
    // The temporary projection is released while its handle is still known, before the global is
    // overwritten.
    ReleaseMP(hMP3d);
    hMP3d = saved;
}

// Either span alone can make a region large. On the globe a latitude span of 45 is enough while 89
// by 44 is not. The box allows more: a longitude span of 100 is still not large there, 120 is.
TEST(VolumeLayer, LargeRegionRuleByView) {
    struct Case {
        GRAPHICS_DIMENSION view;
        double lonSpan, latSpan;
        bool large;
    } cases[] = {
        {GRAPHICS_3D_SPHERE, 100, 10, true}, {GRAPHICS_2D_PLANE, 100, 10, true},
        {GRAPHICS_3D_CUBE, 100, 10, false},  {GRAPHICS_3D_CUBE, 120, 10, true},
        {GRAPHICS_3D_SPHERE, 10, 45, true},  {GRAPHICS_3D_CUBE, 10, 59, false},
        {GRAPHICS_3D_SPHERE, 89, 44, false},
    };
    for (const Case& c : cases) {
        DimensionScope view(c.view);
        mGraphicLayerVolume layer("");
        // At a step of one degree a span of 100 degrees needs 101 points.
        const int nx = int(c.lonSpan) + 1, ny = int(c.latSpan) + 1;
        layer.setVolumeData(field({850, 500}, nx, ny, 0, 1, 0, 1, small_rule));
        EXPECT_EQ(layer.largeRegion, c.large) << c.view << " " << c.lonSpan << " x " << c.latSpan;
        // setVolumeParam has to reach the same verdict as setVolumeData, even when nothing was
        // changed.
        tagGraphicVolumeParam p = layer.param;  // the same region through the settings
        layer.setVolumeParam(p);
        EXPECT_EQ(layer.largeRegion, c.large) << c.view;
    }
    // A region made large on the globe is no longer large in the box.
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    mGraphicLayerVolume layer("");
    layer.setVolumeData(field({850, 500}, 101, 11, 0, 1, 0, 1, small_rule));
    ASSERT_TRUE(layer.largeRegion);
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    // The view is a plain static, so changing it tells the layer nothing. This call makes the
    // layer apply the rule again.
    layer.OnDimensionChanged();
    EXPECT_FALSE(layer.largeRegion);
}

TEST(VolumeLayer, StalenessThresholds) {
    mGraphicLayerVolume layer("");
    // The stored view is 100 degrees wide and 50 high, and the cases measure changes as fractions
    // of these spans.
    const float stored[4] = {0, 100, 0, 50};
    std::copy(stored, stored + 4, layer.viewRegion);
    // The cases lie on both sides of the limits: a shift of 0.2 of the span and a size ratio of
    // 1.2 or 0.8. In latitude 9 / 50 = 0.18 is kept and 11 / 50 = 0.22 is stale. One axis past its
    // limit is enough.
    struct Case {
        float lonMin, lonMax, latMin, latMax;
        bool stale;
        const char* what;
    } cases[] = {
        {0, 100, 0, 50, false, "unchanged"},
        {19, 119, 0, 50, false, "moved 0.19 east"},
        {21, 121, 0, 50, true, "moved 0.21 east"},
        {0, 100, -9, 41, false, "moved 0.18 south"},
        {0, 100, 11, 61, true, "moved 0.22 north"},
        {-9.5f, 109.5f, 0, 50, false, "zoomed out 1.19"},
        {-10.5f, 110.5f, 0, 50, true, "zoomed out 1.21"},
        {9.5f, 90.5f, 0, 50, false, "zoomed in 0.81"},
        {10.5f, 89.5f, 0, 50, true, "zoomed in 0.79"},
        {0, 100, 5.5f, 44.5f, true, "latitudes zoomed in 0.78"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.region_invalid(c.lonMin, c.lonMax, c.latMin, c.latMax), c.stale) << c.what;
}

TEST(VolumeGrid, ZerosStayValuesAndMissingVoxelsAreMarked) {
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    // Zero must not be taken for missing, so the whole upper level is 0 and so is one corner of
    // the lower one.
    const FieldRule zeros = [](int level, int row, int column) {
        return level == 500 ? 0.0 : double(row + column);
    };
    mGraphicLayerVolume layer("");
    layer.setVolumeData(field({1000, 500}, 4, 3, 100, 1, 30, 1, zeros));
    layer.set_field_source(nullptr, 0, 100);
    layer.createVolumeGrid();
    ASSERT_NE(layer.grid(), nullptr);
    const RegularGrid& g = *layer.grid();
    EXPECT_FALSE(g.hasMissingData);
    EXPECT_FLOAT_EQ(g.missingValue, 9999);
    std::vector<float> e = extents(g);
    // Corner (0, 0) of the bottom holds 0, and so does the whole top.
    EXPECT_FLOAT_EQ(g.GetValue(e[0], e[1], e[2]), 0);
    EXPECT_FLOAT_EQ(g.GetValue(101.5f, 31, e[5]), 0);
    EXPECT_FLOAT_EQ(g.GetValue(e[0] - 1, e[1], e[2]), 9999);  // outside
    EXPECT_FLOAT_EQ(layer.dataMin, 0);

    // The hole is at row 1, column 1 of both levels, which is 101 E, 31 N. Columns 0 to 3 give the
    // values 1 to 4.
    const FieldRule holes = [](int, int row, int column) {
        return row == 1 && column == 1 ? micaps_data4::undef : 1.0 + column;
    };
    mGraphicLayerVolume holed("");
    holed.setVolumeData(field({1000, 500}, 4, 3, 100, 1, 30, 1, holes));
    holed.createVolumeGrid();
    ASSERT_NE(holed.grid(), nullptr);
    EXPECT_TRUE(holed.grid()->hasMissingData);
    EXPECT_FLOAT_EQ(holed.grid()->GetValue(101, 31, extents(*holed.grid())[2]), 9999);
    EXPECT_FLOAT_EQ(holed.dataMin, 1);
    // The marker 9999 must stay out of the data range, or the maximum would be 9999 instead of 4.
    EXPECT_FLOAT_EQ(holed.dataMax, 4);
}

TEST(VolumeGrid, NothingToBuildLeavesNoGridAndNoCrash) {
    for (GRAPHICS_DIMENSION view : {GRAPHICS_2D_PLANE, GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        DimensionScope scope(view);
        mGraphicLayerVolume empty("");
        mGraphicLayerIsosurface emptyIso("");
        EXPECT_EQ(empty.name(), "volume rendering layer (dataless)");
        EXPECT_EQ(emptyIso.name(), "isosurface layer (dataless)");
        // Drawing without data has to return quietly in all three views, leaving neither a grid
        // nor a picture.
        empty.Draw();
        emptyIso.Draw();
        empty.GenBatchList();
        EXPECT_EQ(empty.grid(), nullptr);
        EXPECT_EQ(empty.image(), nullptr);
        EXPECT_EQ(emptyIso.grid(), nullptr);
    }
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    // Every voxel missing: no grid, the transfer function keeps its range.
    mGraphicLayerVolume missing("");
    missing.setVolumeData(small_field());
    // The values are overwritten after setVolumeData, so the layer already has its region and
    // range and meets the missing values while building the grid.
    for (auto& g : missing.modelData.grids)
        for (int i = 0; i < g.nx * g.ny; ++i) g.gridPtr()[i] = micaps_data4::undef;
    const float lo = missing.param.transferFunction.dataMin,
                hi = missing.param.transferFunction.dataMax;
    missing.createVolumeGrid();
    EXPECT_EQ(missing.grid(), nullptr);
    EXPECT_EQ(missing.param.transferFunction.dataMin, lo);
    EXPECT_EQ(missing.param.transferFunction.dataMax, hi);
    // A region outside the data.
    mGraphicLayerVolume outside("");
    outside.setVolumeData(small_field());
    tagGraphicVolumeParam p = outside.param;
    // The data cover 100 to 103 E, so a window from 10 to 20 E holds no column.
    p.lonStart = 10, p.lonEnd = 20;
    outside.setVolumeParam(p);
    outside.createVolumeGrid();
    EXPECT_EQ(outside.grid(), nullptr);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    // The flat view has its own path to a picture, and it too must cope with an empty region.
    outside.Draw();
    EXPECT_EQ(outside.image(), nullptr);
}

TEST(VolumeHistogram, BinZeroAndTheMaximumCountedPeakKeptApart) {
    std::vector<float> values;
    for (int v = 0; v <= 256; ++v) values.push_back(float(v));  // one per bin, 256 joins 255
    for (int i = 0; i < 5; ++i) values.push_back(40.5f);
    values.push_back(9999);  // missing
    float h[256];
    // The range 0 to 256 gives bins of width 1. The value 256 would fall into bin 256 and is put
    // into 255 instead, which then holds 2. Bin 40 holds the value 40 and five times 40.5, so 6.
    EXPECT_EQ(volume_histogram(values, 0, 256, 9999, h), 40);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[40], 6);
    EXPECT_EQ(h[255], 2);
    float total = 0;
    for (float c : h) total += c;
    // The 257 steps and the five extra values are counted, the missing one is not.
    EXPECT_EQ(total, 257 + 5);
    // Ties keep the earlier bin; a constant field has an empty histogram.
    EXPECT_EQ(volume_histogram({1, 1, 3, 3}, 1, 3, 9999, h), 0);
    // With equal minimum and maximum the bin width would be zero, so nothing is counted and the
    // peak index is 0.
    EXPECT_EQ(volume_histogram({2, 2, 2}, 2, 2, 9999, h), 0);
    for (float c : h) EXPECT_EQ(c, 0);

    DimensionScope globe(GRAPHICS_3D_SPHERE);
    mGraphicLayerVolume layer("");
    layer.setVolumeData(small_field());
    layer.createVolumeGrid();
    float raw[256], normal[256];
    layer.getDataHistogram(raw, false);
    // The normalised form is scaled so that the peak bin is exactly 1, and the other bins cannot
    // exceed it.
    layer.getDataHistogram(normal, true);
    const int peak = layer.histogramPeakIndex();
    EXPECT_EQ(normal[peak], 1.0f);
    EXPECT_GT(raw[peak], 0);
    // A bin is (1023 - 500) / 256 = 2.04 wide here, so the first one reaches to just above 502 and
    // the last one starts just below 1021.
    EXPECT_EQ(raw[0], 3);    // 500, 501 and 502: the minimum is counted
    EXPECT_EQ(raw[255], 3);  // 1021 to the maximum 1023
    for (int b = 0; b < 256; ++b) EXPECT_LE(normal[b], 1.0f);
}

TEST(VolumeLayer, CropIsCachedWithinAHundredthOfADegree) {
    mGraphicLayerVolume layer("");
    layer.setVolumeData(small_field());
    // A value other than zero, to show below that the cut does not take it over.
    layer.modelData.second = 42;
    tagGraphicVolumeParam p = layer.param;
    p.lonStart = 101, p.lonEnd = 102, p.latStart = 31, p.latEnd = 32;
    layer.setVolumeParam(p);
    // Returns a pointer to a cut that the layer keeps and may refill, so its contents change when
    // the region does.
    tagUniversalModelTemporalData* cut = layer.getVolumeDataOfInterest();
    ASSERT_EQ(cut->grids.size(), 3u);
    EXPECT_EQ(cut->level_count, 3);
    EXPECT_EQ(cut->levels, (std::vector<int>{1000, 850, 500}));
    EXPECT_EQ(cut->second, 0);  // seconds are not copied
    const micaps_data4& g = cut->grids[2];
    EXPECT_EQ(g.nx, 2);
    EXPECT_EQ(g.ny, 2);
    EXPECT_EQ(g.level, 500);
    EXPECT_DOUBLE_EQ(g.lon_start, 101);
    EXPECT_DOUBLE_EQ(g.lat_end, 32);
    // The cut starts at row 1, column 1 of the field, so its first value is 500 + 10 * 1 + 1 =
    // 511.
    const double expected[4] = {500 + 11, 500 + 12, 500 + 21, 500 + 22};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(g.gridPtr()[i], expected[i]);
    const void* block = g.gridBlock();

    // A shift of 0.005 degrees is within the tolerance: the same data block proves that the cut
    // was reused.
    p.lonStart = 101.005;
    layer.setVolumeParam(p);
    EXPECT_EQ(layer.getVolumeDataOfInterest(), cut);
    EXPECT_EQ(cut->grids[2].gridBlock(), block);  // not copied again
    p.lonStart = 100;
    layer.setVolumeParam(p);
    // Moving the western bound by a whole degree exceeds the tolerance, and the new cut has the
    // columns 100, 101 and 102.
    EXPECT_EQ(layer.getVolumeDataOfInterest()->grids[2].nx, 3);
}

TEST(VolumeLayer, SettingChangesDropOnlyWhatTheyInvalidate) {
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    mGraphicLayerVolume layer("");
    layer.setVolumeData(small_field());
    layer.createVolumeGrid();
    // The address is kept so that an untouched grid can be told from one that was dropped.
    const RegularGrid* built = layer.grid();
    ASSERT_NE(built, nullptr);
    tagGraphicVolumeParam p = layer.param;
    // These settings concern how the volume is drawn, not its voxels, so the grid stays.
    p.bitsPerVoxel = 16;
    p.lighting = p.preintegration = true;
    p.showBoundingBox = false;
    layer.setVolumeParam(p);
    EXPECT_EQ(layer.grid(), built);
    // The stretch changes the heights of the planes, so the grid no longer fits and is dropped. It
    // is not rebuilt until createVolumeGrid is called.
    p.verticalStretch = 20;
    layer.setVolumeParam(p);
    EXPECT_EQ(layer.grid(), nullptr);
    // Builds the grid again, so that the following change of region has something to drop.
    layer.createVolumeGrid();
    p = layer.param;
    p.latEnd = 31;
    layer.setVolumeParam(p);
    EXPECT_EQ(layer.grid(), nullptr);

    // A new transfer function: the colour table follows, the flat picture is dropped.
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    layer.Draw();
    ASSERT_NE(layer.image(), nullptr);
    p = layer.param;
    // One control point of each kind holds for the whole table, so all 256 entries must come out
    // with the same opacity and red.
    p.transferFunction.opacityControlPoints = {{0, 0, 0.5f}};
    p.transferFunction.colorControlPoints = {{0, 0, 0, 0, 1}};
    layer.setVolumeParam(p);
    EXPECT_EQ(layer.image(), nullptr);
    for (int i = 0; i < 256; ++i) {
        EXPECT_FLOAT_EQ(layer.colorTable[4 * i + 3], 0.5f);
        EXPECT_FLOAT_EQ(layer.colorTable[4 * i], 1);
    }
}

TEST(IsosurfaceLayer, ShellChoiceBecomesRayCastingAndNoFlatPicture) {
    DimensionScope globe(GRAPHICS_3D_SPHERE);
    mGraphicLayerIsosurface iso("");
    EXPECT_EQ(iso.param.rendererType, 2);
    EXPECT_TRUE(iso.param.lighting);
    // A span of 180 by 90 degrees makes the region large, the condition under which the two layer
    // types treat the renderer choice differently.
    iso.setVolumeData(field({850, 500}, 181, 91, 0, 1, -45, 1, small_rule));
    ASSERT_TRUE(iso.largeRegion);
    const float view[4] = {0, 180, -45, 45};
    std::copy(view, view + 4, iso.viewRegion);
    mGraphicLayerVolume volume("");
    volume.setVolumeData(iso.modelData);
    // Both layers start from renderer 2 with the same data and view. Building turns the volume's
    // choice into 3, while the isosurface keeps 2.
    volume.param.rendererType = 2;
    std::copy(view, view + 4, volume.viewRegion);
    volume.createVolumeGrid();
    EXPECT_EQ(volume.param.rendererType, 3);  // the volume goes onto the shell
    iso.createVolumeGrid();
    ASSERT_NE(iso.grid(), nullptr);
    EXPECT_EQ(iso.param.rendererType, 2);
    mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
    iso.Draw();
    iso.GenBatchList();
    EXPECT_EQ(iso.image(), nullptr);
    iso.isoParam.red = 1, iso.isoParam.green = 0.5f, iso.isoParam.blue = 0, iso.isoParam.alpha = 1;
    // The bytes run alpha, red, green, blue from the highest down. A green of 0.5 becomes 0x80.
    EXPECT_EQ(iso.color(), 0xffff8000u);
}

TEST(FlatComposite, OverRuleRegionRowsFromTheSouthAndOneValuedRegions) {
    // A table whose entry i is (i/255, 0, 1 - i/255) at opacity 0.5.
    std::vector<float> table(1024);
    for (int i = 0; i < 256; ++i) {
        // Low values are blue and high ones red, so the channels show which entry was used and
        // which level lies on top.
        table[4 * i] = i / 255.0f;
        table[4 * i + 2] = 1 - i / 255.0f;
        table[4 * i + 3] = 0.5f;
    }
    // Two levels, rows north to south; the top (500) is missing at one point.
    const FieldRule rule = [](int level, int row, int column) {
        if (level == 500 && row == 0 && column == 1) return micaps_data4::undef;
        // The upper level runs from 20 in the north to 0 in the south and the lower one is 0, so
        // the value 20 maps to entry 255 and 0 to entry 0.
        return level == 1000 ? 0.0 : 10.0 * (2 - row);
    };
    tagUniversalModelTemporalData t = field({500, 1000}, 3, 3, 100, 1, 32, -1, rule);
    FlatComposite c;
    // The northern bound comes first. The levels are given with 500 before 1000, yet 1000 has to
    // be laid down first.
    ASSERT_TRUE(composite_levels(t, 101, 102, 32, 30, table.data(), &c));
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 3);
    EXPECT_FLOAT_EQ(c.west, 101);
    EXPECT_FLOAT_EQ(c.south, 30);
    EXPECT_FLOAT_EQ(c.north, 32);
    // South row: bottom 0 (entry 0) under top 0 (entry 0): blue, alpha 0.5 + 0.5 * 0.5.
    auto px = [&](int m, int col) { return &c.rgba[(size_t(m) * c.width + col) * 4]; };
    EXPECT_EQ(px(0, 0)[2], 255);
    EXPECT_EQ(px(0, 0)[3], 255);  // 2 * 191, limited
    // North row: top 20 (entry 255) over bottom 0: half red, half blue.
    EXPECT_EQ(px(2, 1)[0], 127);
    EXPECT_EQ(px(2, 1)[2], 127);
    // Missing on top: the bottom shows alone.
    EXPECT_EQ(px(2, 0)[0], 0);
    EXPECT_EQ(px(2, 0)[2], 255);
    // One layer has opacity 0.5, which is 127 as a byte and 254 after the doubling.
    EXPECT_EQ(px(2, 0)[3], 254);
    EXPECT_FLOAT_EQ(c.east, 102);
    // One value everywhere: entry 0, no division by zero.
    tagUniversalModelTemporalData flat =
        field({500}, 2, 2, 0, 1, 0, 1, [](int, int, int) { return 5.0; });
    ASSERT_TRUE(composite_levels(flat, 0, 1, 0, 1, table.data(), &c));
    EXPECT_EQ(c.rgba[2], 255);
    EXPECT_EQ(c.rgba[3], 254);
    // The three results fit the step divided by 0.125 and raised to a power of two: 1 / 0.125 = 8
    // stays, while 2.5 / 0.125 = 20 goes up to 32.
    EXPECT_EQ(composite_refinement(1.0), 8);
    EXPECT_EQ(composite_refinement(0.125), 1);
    EXPECT_EQ(composite_refinement(2.5), 32);
}

TEST(VolumeLayer, SessionBlocksRoundTrip) {
    mGraphicLayerVolume volume("");
    volume.setVolumeData(small_field());
    volume.param.rendererType = 2;
    volume.param.verticalStretch = 25;
    volume.param.showBoundingBox = false;
    // Differs from the 500 of the field, so a range recomputed from the data would be noticed.
    volume.param.transferFunction.dataMin = -40;
    std::ostringstream out;
    volume.write_session_blocks(out, 120);
    std::istringstream lines(out.str());
    std::string first;
    std::getline(lines, first);
    std::istringstream words(first);
    std::vector<std::string> values;
    for (std::string w; words >> w;) values.push_back(w);
    // The positions of the words are the format, so their number is checked before single ones are
    // picked out. Adding or moving a setting shifts the words that follow.
    ASSERT_EQ(values.size(), 13u) << first;
    EXPECT_EQ(values[2], "25");
    EXPECT_EQ(values[9], "103");  // lonEnd after lonStep
    // The final line break keeps a following block from running on in the same line.
    EXPECT_EQ(out.str().back(), '\n');
    // This layer has no data, so what it holds after reading comes from the text alone.
    mGraphicLayerVolume read("");
    std::istringstream in(out.str());
    in >> read;
    EXPECT_EQ(read.param.rendererType, 2);
    EXPECT_FALSE(read.param.showBoundingBox);
    // Compares the transfer functions as a whole, through their own inequality operator.
    EXPECT_FALSE(read.param.transferFunction != volume.param.transferFunction);

    mGraphicLayerIsosurface iso("");
    // The first member is the isovalue and the last one alpha. These values are exact in binary
    // and short in decimal, so the text keeps them unchanged.
    iso.isoParam = {0.5f, 1, 0.25f, 0, 0.75f};
    iso.param.transferFunction.opacityScale = 2;
    std::ostringstream isoOut;
    isoOut << iso;
    mGraphicLayerIsosurface isoRead("");
    std::istringstream isoIn(isoOut.str());
    isoIn >> isoRead;
    EXPECT_FLOAT_EQ(isoRead.isoParam.isoValue, 0.5f);
    EXPECT_FLOAT_EQ(isoRead.isoParam.green, 0.25f);
    EXPECT_FLOAT_EQ(isoRead.isoParam.alpha, 0.75f);
    EXPECT_FLOAT_EQ(isoRead.param.transferFunction.opacityScale, 2);
    std::ostringstream again;
    again << isoRead;
    // Equal text after a second writing shows that reading has altered none of the written
    // settings.
    EXPECT_EQ(again.str(), isoOut.str());
}
