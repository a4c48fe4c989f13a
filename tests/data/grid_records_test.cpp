/*
 * Checks that grid and image records share their value blocks by reference count and that clipping
 * a grid cuts out the right points. The helpers fill grids with values equal to their own index,
 * so the first value after a clip tells which row and column it began at. A malloc'd array is
 * handed to a setter, copying the record raises the block's count, and deleting or reassigning a
 * record lowers it. The clip tests go through clip() on a record or find_clip_region() on bare
 * bounds, with both step signs, longitudes whole turns away, zero steps and areas outside the
 * grid.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "data/micaps_data11.h"
#include "data/micaps_data13.h"
#include "data/micaps_data24.h"
#include "data/micaps_data4.h"

namespace {

// Returns first, first + 1 and so on in a malloc'd array. The setter that receives it takes it
// over, so no test frees it.
double* make_values(int count, double first = 0) {
    double* v = static_cast<double*>(malloc(sizeof(double) * count));
    for (int i = 0; i < count; ++i) v[i] = first + i;
    return v;
}

// A grid of nx x ny values v = index, with the given geometry.
micaps_data4 make_grid(int nx, int ny, double lon0, double dlon, double lat0, double dlat) {
    micaps_data4 g;
    strcpy(g.description, "test");
    g.nx = nx;
    g.ny = ny;
    g.lon_start = lon0;
    g.lon_step = dlon;
    // The end is the position of the last point, not one step beyond it: 5 points from 100 in
    // steps of 1 end at 104.
    g.lon_end = lon0 + (nx - 1) * dlon;
    g.lat_start = lat0;
    g.lat_step = dlat;
    g.lat_end = lat0 + (ny - 1) * dlat;
    g.set_gridPtr(make_values(nx * ny));
    return g;
}

}  // namespace

TEST(MicapsData4, CopiesShareOneBlockAndTheLastFreesIt) {
    micaps_data4* first = new micaps_data4;
    first->set_gridPtr(make_values(4, 10));
    // The block is fetched before its record is deleted; the copy keeps it alive, so the count can
    // still be read through this pointer afterwards.
    data_smartPtr<double>* block = first->gridBlock();
    micaps_data4 copy(*first);
    EXPECT_EQ(copy.gridPtr(), first->gridPtr());
    EXPECT_EQ(block->count, 2);
    delete first;
    EXPECT_EQ(block->count, 1);
    EXPECT_EQ(copy.gridPtr()[3], 13);
}

TEST(MicapsData4, SelfAndSharedAssignmentKeepTheCount) {
    micaps_data4 a;
    a.set_gridPtr(make_values(4));
    micaps_data4& alias = a;
    // Assigning through the alias must not drop the only reference, which would free the values
    // still in use.
    a = alias;
    EXPECT_EQ(a.gridBlock()->count, 1);
    micaps_data4 b(a);
    // b already shares a's block, so the count has to stay at 2.
    b = a;
    EXPECT_EQ(a.gridBlock()->count, 2);
    EXPECT_EQ(b.gridBlock(), a.gridBlock());
    micaps_data4 c;
    c.set_gridPtr(make_values(2));
    c = a;  // c's own block is freed, a's shared
    EXPECT_EQ(a.gridBlock()->count, 3);
}

TEST(MicapsData4, DefaultAndNullSetterGiveEmptyBlocks) {
    micaps_data4 g;
    ASSERT_NE(g.gridBlock(), nullptr);
    EXPECT_EQ(g.gridPtr(), nullptr);
    EXPECT_EQ(g.gridBlock()->count, 1);
    g.set_gridPtr(make_values(3));
    // Setting null still installs a block, one without values, and the setter returns it.
    data_smartPtr<double>* fresh = g.set_gridPtr(nullptr);
    EXPECT_EQ(fresh, g.gridBlock());
    EXPECT_EQ(g.gridPtr(), nullptr);
}

TEST(MicapsData4, Data4copyKeepsTargetValuesAndZeroesProjectionAndBold) {
    micaps_data4 source = make_grid(3, 2, 100, 1, 20, 1);
    source.projection = 20;
    source.bold_value = 5880;
    source.level_type = 100;
    micaps_data4 target;
    target.set_gridPtr(make_values(6, 100));
    target.projection = 7;
    target.bold_value = 3;
    // Only header fields come from the source: the target keeps its own 100 to 105, although the
    // source's values run from 0 to 5.
    data4copy(target, source);
    EXPECT_STREQ(target.description, "test");
    EXPECT_EQ(target.nx, 3);
    EXPECT_EQ(target.level_type, 100);
    EXPECT_EQ(target.projection, 0);
    EXPECT_EQ(target.bold_value, 0);
    EXPECT_EQ(target.gridPtr()[0], 100);
    EXPECT_NE(target.gridPtr(), source.gridPtr());
}

TEST(MicapsData4, ClipOfTheWholeGridChangesNothing) {
    micaps_data4 g = make_grid(5, 4, 100, 1, 20, 1);
    g.contour_interval = 123;
    double* before = g.gridPtr();
    // The area encloses all points, 100..104 by 20..23. The same pointer and the interval of 123
    // show that neither values nor levels were redone.
    g.clip(90, 120, 10, 40, 46);
    EXPECT_EQ(g.gridPtr(), before);
    EXPECT_EQ(g.nx, 5);
    EXPECT_EQ(g.contour_interval, 123);
}

// One clip and its expected result. In the descending row, longitude 105 is column 109 - 105 = 4
// and latitude 24 is row 27 - 24 = 3, so first_value is 3 * 10 + 4 = 34.
struct ClipCase {
    const char* name;
    double lon0, dlon, lat0, dlat;  // 10 x 8 grid
    double area[4];                 // lon min, max, lat min, max
    int nx, ny;
    double lon_start, lat_start, first_value;  // value = row * 10 + column in the grid's order
};

// gtest finds this overload by name and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipTable : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTable, SelectsTheSameGeographicPoints) {
    const ClipCase& c = GetParam();
    micaps_data4 g = make_grid(10, 8, c.lon0, c.dlon, c.lat0, c.dlat);
    g.clip(c.area[0], c.area[1], c.area[2], c.area[3], 46);
    EXPECT_EQ(g.nx, c.nx);
    EXPECT_EQ(g.ny, c.ny);
    EXPECT_DOUBLE_EQ(g.lon_start, c.lon_start);
    EXPECT_DOUBLE_EQ(g.lat_start, c.lat_start);
    ASSERT_NE(g.gridPtr(), nullptr);
    EXPECT_EQ(g.gridPtr()[0], c.first_value);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, ClipTable,
    ::testing::Values(
        // ascending 100..109, 20..27: area 102..105 x 22..24
        ClipCase{"ascending", 100, 1, 20, 1, {102, 105, 22, 24}, 4, 3, 102, 22, 22},
        // the same points with longitudes and latitudes descending
        ClipCase{"descending", 109, -1, 27, -1, {102, 105, 22, 24}, 4, 3, 105, 24, 34},
        // a grid in 0..360 clipped with an area in the same convention
        ClipCase{"east", 250, 10, 0, 1, {280, 300, 0, 7}, 3, 8, 280, 0, 3},
        // bounds beyond -360 are brought into range and shifted back
        ClipCase{"shifted", -450, 1, 20, 1, {-88, -86, 20, 27}, 3, 8, -448, 20, 2}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(MicapsData4, ClipSkipsMissingValuesForTheLevels) {
    micaps_data4 g = make_grid(4, 4, 0, 1, 0, 1);
    for (int i = 0; i < 16; ++i) g.gridPtr()[i] = (i % 3 == 0) ? micaps_data4::undef : i;
    // Rows and columns 0 to 2 are kept, so values of the dropped last row, such as 14, must not
    // reach the levels either.
    g.clip(0, 2, 0, 2, 46);
    ASSERT_EQ(g.nx, 3);
    // copied 1,2,4,5,8,10 (0,6,9 missing): the range 1..10 gives interval 0.9
    EXPECT_NEAR(g.contour_interval, 0.9, 1e-12);
    EXPECT_LT(g.contour_last, 20);
}

TEST(MicapsData4, FindClipRegionSurvivesZeroStepsAndRoundsCounts) {
    double lon0 = 0, lon1 = 10, lat0 = 0, lat1 = 10;
    int c0 = -1, r0 = -1;
    // With a longitude step of 0 no column can be computed, so the result is false and nothing is
    // divided by the step.
    EXPECT_FALSE(find_clip_region(2, 5, 2, 5, 0, 1, lon0, lon1, lat0, lat1, c0, r0));
    // 0.1 steps: (1.0 - 0.0) / 0.1 is 9.999..., the grid still has 11 points
    micaps_data4 g = make_grid(11, 11, 0, 0.1, 0, 0.1);
    g.lon_end = 1.0;
    g.lat_end = 1.0;
    // 0.25 lies between columns 2 and 3, so columns 3 to 10 remain, eight of them, and the first
    // value is 3.
    g.clip(0.25, 1.0, 0, 1.0, 46);
    EXPECT_EQ(g.nx, 8);
    EXPECT_EQ(g.ny, 11);
    EXPECT_EQ(g.gridPtr()[0], 3);
}

// Longitudes a header can hold but no map can place (1e300 stays 1e300 plus or minus a turn):
// the grid stays whole, at once.
TEST(MicapsData4, FindClipRegionEndsForLongitudesNoMapCanPlace) {
    for (double far : {1e300, -1e300, 1e17, -4e6}) {
        SCOPED_TRACE(far);
        double lon0 = far, lon1 = far + 10, lat0 = 0, lat1 = 10;
        int c0 = -1, r0 = -1;
        EXPECT_FALSE(find_clip_region(0, 5, 0, 5, 1, 1, lon0, lon1, lat0, lat1, c0, r0));
        // Even on failure the column is set, from -1 to 0, while the start longitude keeps its
        // value: together they describe the uncut grid.
        EXPECT_EQ(c0, 0);
        EXPECT_EQ(lon0, far);
    }
    // Some turns away still clip: 720 + 2 is the grid's third column.
    double lon0 = 720, lon1 = 730, lat0 = 0, lat1 = 10;
    int c0 = -1, r0 = -1;
    EXPECT_TRUE(find_clip_region(2, 5, 0, 10, 1, 1, lon0, lon1, lat0, lat1, c0, r0));
    EXPECT_EQ(c0, 2);
    // The start comes back in the grid's own turn, 722, and not as the 2 that was asked for.
    EXPECT_EQ(lon0, 722);
}

TEST(MicapsData4, ClipOutsideTheGridNeverReadsPastIt) {
    micaps_data4 g = make_grid(5, 5, 0, 1, 0, 1);
    g.clip(50, 60, 50, 60, 46);  // far east and north: the last point only
    EXPECT_EQ(g.nx, 1);
    EXPECT_EQ(g.ny, 1);
    // Row and column are both held at 4, the last ones, and 4 * 5 + 4 = 24.
    EXPECT_EQ(g.gridPtr()[0], 24);
}

TEST(MicapsData11And13And24, CopiesShareEveryBlock) {
    micaps_data11 w;
    w.set_gridPtrU(make_values(2));
    w.set_gridPtrV(make_values(2, 5));
    w.levels = {1000, 850};
    micaps_data11 w2 = w;
    EXPECT_EQ(w2.gridPtrU(), w.gridPtrU());
    EXPECT_EQ(w2.gridPtrV()[1], 6);
    EXPECT_EQ(w2.levels.size(), 2u);

    micaps_data13 image;
    // The bytes stay unset because only the pointers are compared.
    image.set_dataPtr(static_cast<unsigned char*>(malloc(4)));
    strcpy(image.header_text, "abc");
    micaps_data13 image2;
    image2 = image;
    EXPECT_EQ(image2.dataPtr(), image.dataPtr());
    EXPECT_STREQ(image2.header_text, "abc");

    micaps_data24 section;
    section.set_gridPtr(make_values(3));
    micaps_data24 section2(section);
    EXPECT_EQ(section2.gridPtr(), section.gridPtr());
}
