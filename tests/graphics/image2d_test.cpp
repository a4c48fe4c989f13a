// Georeferenced pictures: cutting at the seam, meshes, sharing of textures.
#include <cmath>
#include <vector>

#include "contour_fixture.h"
#include "graphics/mGraphicImage2D.h"
#include "map/core/mMapProjection.h"

namespace {

// Four bytes per pixel, filled with a count that wraps at 256, so the picture is not uniform.
std::vector<unsigned char> rgba(int w, int h) {
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>(i);
    return p;
}

class Image2D : public ContourFixture {};

TEST_F(Image2D, CutAtTheSeamOppositeTheCentre) {
    // The seam lies 180 degrees from the centre: for centre 105 that is -75, and a picture from
    // -100 to -50 is cut 0.01 degrees to either side of it, at -75.01 and -74.99. For centre 0 the
    // first part ends at 179.99 and nothing remains beyond it. The globe has no seam and keeps the
    // picture whole. part1_from counts only where split is true.
    struct Case {
        float centre, x0, x1;
        GRAPHICS_DIMENSION view;
        bool split;
        float part0_to, part1_from;
    } cases[] = {
        {105, 60, 150, GRAPHICS_2D_PLANE, false, 150, 0},
        {105, -100, -50, GRAPHICS_2D_PLANE, true, -75.01f, -74.99f},
        {0, -180, 180, GRAPHICS_2D_PLANE, false, 179.99f, 0},  // second range starts past 180
        {105, -100, -50, GRAPHICS_3D_SPHERE, false, -50, 0},
        {105, -100, -50, GRAPHICS_3D_CUBE, true, -75.01f, -74.99f},
    };
    std::vector<unsigned char> px = rgba(50, 10);
    for (const Case& c : cases) {
        use_projection(c.centre);
        // The constructor cuts the picture for the view and projection in force, so both have to
        // be set before the image is made.
        mGraphicComponent::dimension = c.view;
        mGraphicImage2D image(1, 50, 10, px.data(), c.x0, c.x1, 10, 20, false);
        const mGraphicSubImage& a = image.GetSubImage(0);
        const mGraphicSubImage& b = image.GetSubImage(1);
        SCOPED_TRACE(testing::Message() << "centre " << c.centre << " from " << c.x0);
        EXPECT_FLOAT_EQ(a.sector.lonFrom, c.x0);
        EXPECT_NEAR(a.sector.lonTo, c.part0_to, 1e-4);
        EXPECT_TRUE(a.drawable());
        // An unused second part must still be there to ask, but report that it is not drawable.
        EXPECT_EQ(b.drawable(), c.split);
        if (c.split) {
            EXPECT_NEAR(b.sector.lonFrom, c.part1_from, 1e-4);
            EXPECT_FLOAT_EQ(b.sector.lonTo, c.x1);
        }
    }
}

TEST_F(Image2D, PartNarrowerThanOneStepStillGetsACell) {
    std::vector<unsigned char> px = rgba(4, 4);
    mGraphicImage2D image(1, 4, 4, px.data(), 100.0f, 100.4f, 30.0f, 30.3f, false);
    const mGraphicSubImage& p = image.GetSubImage(0);
    ASSERT_TRUE(p.drawable());
    // columns counts vertices across and rows counts strips of cells, so a single cell has 2
    // columns but 1 row.
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.rows, 1);
    // The extent is only 0.4 by 0.3 degrees, less than a whole step, so a cell count rounded down
    // to zero would make the step infinite.
    EXPECT_TRUE(std::isfinite(p.lon_step) && p.lon_step > 0);
    image.GenBatchList();  // the steps the first build left must not divide by zero
    EXPECT_TRUE(image.GetSubImage(0).drawable());
    rec->clear();
    image.Draw();
    const mgral_recorded_call* d = rec->last("drawTexture");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->args[1], 1);  // rows
    EXPECT_EQ(d->args[2], 2);  // vertex pairs per row
}

TEST_F(Image2D, MeshVerticesAreProjectedWithPoleAdjustment) {
    std::vector<unsigned char> px = rgba(8, 4);
    mGraphicImage2D image(1, 8, 4, px.data(), 100.0f, 104.0f, 88.0f, 90.0f, false);
    const mGraphicSubImage& p = image.GetSubImage(0);
    ASSERT_EQ(p.rows, 2);
    // One-degree steps over 100 to 104 give four cells and so five vertex columns; 88 to 90 gives
    // two rows.
    ASSERT_EQ(p.columns, 5);
    // Row 1 runs from latitude 89 to 90. Each column holds a lower and then an upper vertex of
    // three floats, so column 1 starts at index 6 and its upper vertex at 6 + 3.
    const float* top = p.vertices->table[1];
    float x, y;
    image_of(101.0f, 89.999f, &x, &y);  // the upper edge at 90 is drawn at 89.999
    EXPECT_NEAR(top[6 + 3], x, 1e-3);
    EXPECT_NEAR(top[6 + 4], y, 1e-3);
    image_of(100.0f, 89.0f, &x, &y);
    EXPECT_NEAR(top[0], x, 1e-3);
    EXPECT_NEAR(top[1], y, 1e-3);
    // Texture coordinates take two floats per vertex, so column 1 starts at index 4 and the v of
    // its upper vertex is at 7. That v is (89.999 - 88) / 2 = 0.9995, moved along with the vertex
    // so the picture is not stretched.
    const float* uv = p.texcoords->table[1];
    EXPECT_FLOAT_EQ(uv[4], 0.25f);                 // u of column 1
    EXPECT_NEAR(uv[7], (89.999f - 88) / 2, 1e-5);  // v of the adjusted upper latitude
}

// In the box a world picture keeps to the box's map (-1 to 1); what lies inside stays put.
TEST_F(Image2D, InTheBoxAPictureKeepsToTheBoxsMap) {
    // The mesh is built in the constructor, so the view must already say box at that point.
    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    std::vector<unsigned char> px = rgba(72, 36);
    mGraphicImage2D image(1, 72, 36, px.data(), -180.0f, 180.0f, -90.0f, 90.0f, false);
    int at_edge = 0, inside = 0;
    for (int part = 0; part < 2; ++part) {
        const mGraphicSubImage& p = image.GetSubImage(part);
        if (!p.drawable()) continue;
        for (int r = 0; r < p.rows; ++r)
            for (int k = 0; k < 2 * p.columns; ++k) {
                const float* v = p.vertices->table[r] + k * 3;
                ASSERT_LE(std::fabs(v[0]), 1.0f);
                // Vertices beyond the map are set to exactly 1 or -1, which is why the count below
                // can compare for equality. At 0.0001 units per km the edge lies 10000 km from the
                // centre, about 89.8 degrees of longitude, while the world reaches 180.
                ASSERT_LE(std::fabs(v[1]), 1.0f);
                (std::fabs(v[0]) == 1.0f ? at_edge : inside) += 1;
            }
    }
    EXPECT_GT(at_edge, 0) << "the world is wider than the box";
    // Some vertices must remain inside, or a mesh squeezed entirely onto the edges would pass.
    EXPECT_GT(inside, 0);
    // A small picture near the centre is placed as the projection has it.
    mGraphicImage2D near(1, 8, 4, px.data(), 100.0f, 104.0f, 0.0f, 2.0f, false);
    float x = 0, y = 0;
    project_world2image(hMP3d, x, y, 1, 100.0f, 0.0f);
    const float* v = near.GetSubImage(0).vertices->table[0];
    EXPECT_NEAR(v[0], x, 1e-6);
    // The projection's y runs down and the box's y runs up, so the sign changes.
    EXPECT_NEAR(v[1], -y, 1e-6);
}

TEST_F(Image2D, ArrayPlacementUsesTheArraysOwnSize) {
    // A 6 x 4 picture on a 3 x 2 geolocation grid: corners from the arrays.
    std::vector<unsigned char> px = rgba(6, 4);
    // The grid has three columns and two rows, six values per array. Reading it with the picture's
    // 6 x 4 size would run past the end.
    float lons[6] = {100, 102, 104, 100, 102, 104};
    float lats[6] = {30, 30, 30, 33, 33, 33};
    mGraphicImage2D image(2, 6, 4, px.data(), 3, 2, lons, lats);
    EXPECT_FLOAT_EQ(image.x0, 100);
    EXPECT_FLOAT_EQ(image.x1, 104);
    EXPECT_FLOAT_EQ(image.y0, 30);
    EXPECT_FLOAT_EQ(image.y1, 33);
    const mGraphicSubImage& p = image.GetSubImage(0);
    ASSERT_TRUE(p.drawable());
    float x, y;
    image_of(100, 33, &x, &y);
    EXPECT_NEAR(p.vertices->table[0][3], x, 1e-3);  // flat map: row g first, then row m
    EXPECT_NEAR(p.vertices->table[0][4], y, 1e-3);
}

TEST_F(Image2D, CopiesShareTheTextureUntilTheLastGoes) {
    std::vector<unsigned char> px = rgba(4, 4);
    mGraphicImage2D* first = new mGraphicImage2D(3, 4, 4, px.data(), 0, 40, 0, 40, false);
    // The clone has to be made while the first image is alive; from then on either of the two may
    // be deleted first.
    mGraphicImage2D* copy = static_cast<mGraphicImage2D*>(first->Clone());
    unsigned int id = copy->GetSubImage(0).texture_id();
    // A part index beyond the last one falls back to part 0 instead of reading past the parts.
    EXPECT_EQ(&copy->GetSubImage(5), &copy->GetSubImage(0));
    delete first;
    EXPECT_EQ(rec->count("deleteTextures"), 0);
    rec->clear();
    // Drawing after the first owner is gone shows that the copy still has a usable mesh and the
    // same texture id.
    copy->Draw();
    const mgral_recorded_call* d = rec->last("drawTexture");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->args[0], id);
    EXPECT_EQ(d->args[3], 40);
    delete copy;
    // Exactly one deletion is expected, made by the last owner; a second would release an id that
    // the toolkit may have given out again.
    ASSERT_EQ(rec->count("deleteTextures"), 1);
    EXPECT_EQ(rec->last("deleteTextures")->args[1], id);
}

}  // namespace

// An extent from a damaged header (east edge at 8.5e6 degrees) grew the mesh to gigabytes: the
// mesh has no more cells than the picture's pixels or a degree each over the earth.
TEST_F(Image2D, MeshSizeIsBoundedByThePictureNotTheExtent) {
    // The cases overstretch the longitude, then the latitude, and then the longitude so far that a
    // float no longer resolves single degrees.
    struct Case {
        int kind;
        float x1, y1;
        int width, height;
    } cases[] = {{1, 8.5e6f, 40.f, 6, 4}, {1, 130.f, 9e7f, 6, 4}, {1, 1e30f, 40.f, 1000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << " " << c.y1);
        std::vector<unsigned char> px = rgba(c.width, c.height);
        mGraphicImage2D image(c.kind, c.width, c.height, px.data(), 100.0f, c.x1, 20.0f, c.y1,
                              true);
        // Both parts are checked, since a bad extent could also end up in the one behind the seam.
        for (int i = 0; i < 2; ++i) {
            const mGraphicSubImage& p = image.GetSubImage(i);
            // The bound is the larger of pixel width and 360 cells, plus one because columns
            // counts vertices: 361 for width 6 and 1001 for width 1000. Rows counts cells, so its
            // bound has no extra one.
            EXPECT_LE(p.columns, std::max(c.width, 360) + 1);
            EXPECT_LE(p.rows, std::max(c.height, 180));
        }
    }
    std::vector<unsigned char> px = rgba(6, 4);
    // The same bound applies when the extent comes from geolocation arrays. The temporary vectors
    // are gone once this declaration ends, so afterwards the test reads only the column count.
    mGraphicImage2D lons(2, 6, 4, px.data(), 2, 2,
                         std::vector<float>{100, 8.5e6f, 100, 8.5e6f}.data(),
                         std::vector<float>{20, 20, 40, 40}.data());
    EXPECT_LE(lons.GetSubImage(0).columns, 361);
}
