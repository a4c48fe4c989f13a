// Image layers of one picture: grid rasters, type-13 images, radar mosaics.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "data/micaps_data13.h"
#include "data/radar_mosaic.h"
#include "image_layer_fixture.h"
#include "layers/images/mGraphicLayerNephogramDiamond.h"
#include "layers/images/mGraphicLayerNephogramGrid.h"
#include "layers/images/mGraphicLayerRadar.h"
#include "layers/images/mNephogramPixels.h"

namespace {

class ImageLayers : public ImageLayerFixture {};

micaps_data13 type13(int width, int height, int kind, const std::vector<unsigned char>& bytes) {
    micaps_data13 r;
    std::strcpy(r.description, "test image");
    r.columns = width;
    r.rows = height;
    r.lon_first = 100;
    r.lat_first = 40;
    r.lon_last = 110;  // centre
    r.lat_last = 30;
    r.image_kind = kind;
    unsigned char* p = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(p, bytes.data(), bytes.size());
    r.set_dataPtr(p);
    return r;
}

template <typename T>
void put(unsigned char* header, int offset, T v) {
    std::memcpy(header + offset, &v, sizeof v);
}

// rows x columns mosaic over 100..110 E, 20..30 N with the given cells.
RADAR_MOSAIC mosaic(int rows, int columns, const std::vector<short>& cells, short scale, short low,
                    short high, float missing) {
    short* v = static_cast<short*>(std::malloc(cells.size() * sizeof(short)));
    std::memcpy(v, cells.data(), cells.size() * sizeof(short));
    RADAR_MOSAIC m(v);
    std::memset(m.header, 0, sizeof m.header);
    std::strcpy(reinterpret_cast<char*>(m.header), "Mosaic test");
    put<float>(m.header, 180, 20.0f);
    put<float>(m.header, 184, 100.0f);
    put<float>(m.header, 188, 30.0f);
    put<float>(m.header, 192, 110.0f);
    put<int32_t>(m.header, 204, rows);
    put<int32_t>(m.header, 208, columns);
    put<float>(m.header, 220, missing);
    put<short>(m.header, 230, scale);
    put<short>(m.header, 240, low);
    put<short>(m.header, 242, high);
    return m;
}

}  // namespace

TEST_F(ImageLayers, ScaledIndexHasOneEntryWithoutARange) {
    EXPECT_EQ(nephogram_scaled_index(5, 0, 10), 127);
    EXPECT_EQ(nephogram_scaled_index(10, 0, 10), 255);
    EXPECT_EQ(nephogram_scaled_index(-3, 0, 10), 0);
    EXPECT_EQ(nephogram_scaled_index(7, 7, 7), 0);  // max = min
    EXPECT_EQ(nephogram_scaled_index(NAN, 0, 10), 0);
}

TEST_F(ImageLayers, ValuedPaletteSearch) {
    mcolor_select_palette(PALETTE_THEME_VALUED, 0);
    struct Case {
        double v;
        unsigned colour;
    } cases[] = {
        {50, 0},                           // below the first threshold
        {100, 0},                          // on the first
        {101.4, 0},                        // rounds to 101
        {101.5, 1},                        // rounds to 102, the second threshold
        {150, 25},  {295, 97}, {296, 98},  // the last threshold
        {5000, 98},                        // above it: the last band is open
        {-20, 98},  // unsigned comparison: a negative value lies above every threshold
    };
    for (const Case& c : cases) EXPECT_EQ(nephogram_valued_colour(c.v) & 0xff, c.colour) << c.v;
}

TEST_F(ImageLayers, GridRasterTurnsNorthSouthGridsOverAndHidesMissingValues) {
    for (bool north_to_south : {false, true}) {
        // Row 0 of the grid has the value 100 + column, row 1 holds 9999 in column 1.
        micaps_data4 g =
            grid(3, 2, [](int c, int r) { return r == 1 && c == 1 ? 9999.0 : 100 + 10 * r + c; });
        if (north_to_south) std::swap(g.lat_start, g.lat_end);
        for (enum_palette_theme family : {PALETTE_THEME_VALUED, PALETTE_THEME_INFRARED}) {
            SCOPED_TRACE(testing::Message()
                         << "north to south " << north_to_south << " family " << family);
            mGraphicLayerNephogramGrid layer("", g);
            layer.param.family = family;
            layer.GenBatchList();
            const mGraphicImage2D* image = layer.image();
            ASSERT_TRUE(image);
            EXPECT_EQ(image->placement(), 1);
            EXPECT_FLOAT_EQ(image->y0, 30);
            EXPECT_FLOAT_EQ(image->y1, 31);
            // The first picture row is the southern grid row.
            int south = north_to_south ? 1 : 0, north = 1 - south;
            EXPECT_EQ(layer.image()->height, 2);
            EXPECT_EQ(alpha(image, 1, south), 255);
            EXPECT_EQ(pixel(image, 1, north), (std::vector<int>{0, 0, 0, 0}));
            if (family == PALETTE_THEME_VALUED) {
                EXPECT_EQ(pixel(image, 2, south)[2], 1);  // 102: second band
                EXPECT_EQ(pixel(image, 0, north)[2], 5);  // 110
            } else {
                EXPECT_EQ(red(image, 0, south), 0);    // 100: the lowest valid value
                EXPECT_EQ(red(image, 2, north), 255);  // 112: the highest
            }
        }
    }
}

TEST_F(ImageLayers, GridRasterCountsItsColumnsByTheHeader) {
    for (double step : {1.0, 0.0, -1.0, 0.3333333}) {
        micaps_data4 g = grid(4, 2, [](int c, int) { return c; });
        g.lon_step = step;  // never counted: 0 or less would never end, rounding could add one
        mGraphicLayerNephogramGrid layer("", g);
        ASSERT_TRUE(layer.image()) << step;
        EXPECT_EQ(layer.image()->width, 4) << step;
    }
    micaps_data4 flat = grid(3, 3, [](int, int) { return 42.0; });  // max = min
    mGraphicLayerNephogramGrid layer("", flat);
    layer.param.family = PALETTE_THEME_INFRARED;
    layer.GenBatchList();
    EXPECT_EQ(red(layer.image(), 2, 2), 0);
}

TEST_F(ImageLayers, UpdateGraphParamRebuildsOnlyForAnotherPalette) {
    micaps_data4 g = grid(3, 2, [](int c, int) { return c; });
    mGraphicLayerNephogramGrid a("", g), b("", g);
    rec->clear();
    a.update_graph_param(&b);
    EXPECT_EQ(rec->count("generateTexture"), 0);
    b.param = tagGraphicNephogramParam(PALETTE_THEME_RADAR, 0);
    a.update_graph_param(&b);
    EXPECT_EQ(rec->count("generateTexture"), 1);
    EXPECT_EQ(a.param, b.param);
    EXPECT_EQ(pixel(a.image(), 2, 0)[1], 20);  // a radar entry
}

TEST_F(ImageLayers, PaletteChoiceTextForm) {
    tagGraphicNephogramParam p(PALETTE_THEME_WATERVAPOUR, 7), q;
    std::stringstream s;
    s << p;
    EXPECT_EQ(s.str(), "3 7\n");
    s >> q;
    EXPECT_EQ(q, p);
    for (const char* bad : {"5 0", "1 10", "-1 0", "2"}) {
        std::istringstream in(bad);
        tagGraphicNephogramParam r(PALETTE_THEME_RADAR, 2);
        in >> r;
        EXPECT_TRUE(in.fail()) << bad;
        EXPECT_EQ(r, tagGraphicNephogramParam(PALETTE_THEME_RADAR, 2)) << bad;
    }
}

TEST_F(ImageLayers, GridRasterMeshLiesOnItsBox) {
    micaps_data4 g = grid(11, 6, [](int c, int r) { return c + r; });
    mGraphicLayerNephogramGrid layer("", g);
    rec->clear();
    layer.Draw();
    const mgral_recorded_call* call = rec->last("drawTexture");
    ASSERT_TRUE(call);
    ASSERT_FALSE(call->points.empty());
    float ax = 0, ay = 0, bx = 0, by = 0;
    project_world2image(hMP, ax, ay, 1, 100, 30);
    project_world2image(hMP, bx, by, 1, 110, 35);
    float xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (const tag_mpoint& p : call->points) {
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    EXPECT_NEAR(xmin, std::min(ax, bx), 0.01);
    EXPECT_NEAR(xmax, std::max(ax, bx), 0.01);
    EXPECT_NEAR(ymin, std::min(ay, by), 0.01);
    EXPECT_NEAR(ymax, std::max(ay, by), 0.01);
}

TEST_F(ImageLayers, Type13ScalesItsBytesAndSpansTwiceTheCornerToCentre) {
    micaps_data13 r = type13(2, 2, 1, {10, 20, 30, 40});
    mGraphicLayerNephogramDiamond layer("x.000", r);
    EXPECT_EQ(layer.param.family, PALETTE_THEME_INFRARED);
    EXPECT_EQ(layer.name(), "test image");
    const mGraphicImage2D* image = layer.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(red(image, 0, 0), 0);
    EXPECT_EQ(red(image, 1, 0), 85);
    EXPECT_EQ(red(image, 1, 1), 255);
    EXPECT_EQ(image->placement(), 3);
    float x0 = 0, y0 = 0, xc = 0, yc = 0;
    project_world2image(hMP, x0, y0, 1, 100, 40);
    project_world2image(hMP, xc, yc, 1, 110, 30);
    EXPECT_FLOAT_EQ(image->x0, x0);
    EXPECT_FLOAT_EQ(image->y0, y0);
    EXPECT_NEAR(image->x1, 2 * xc - x0, 1e-3);
    EXPECT_NEAR(image->y1, 2 * yc - y0, 1e-3);

    mGraphicComponent::dimension = GRAPHICS_3D_CUBE;
    layer.OnDimensionChanged();
    project_world2image(hMP3d, x0, y0, 1, 100, 40);
    EXPECT_FLOAT_EQ(layer.image()->y0, -y0);

    // On the globe: the box from the corner over the centre to 120 E, 20 N,
    // with the file's first row (the corner's, in the north) at the top.
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    layer.OnDimensionChanged();
    image = layer.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->placement(), 1);
    EXPECT_FLOAT_EQ(image->x0, 100);
    EXPECT_FLOAT_EQ(image->x1, 120);
    EXPECT_FLOAT_EQ(image->y0, 20);
    EXPECT_FLOAT_EQ(image->y1, 40);
    EXPECT_EQ(red(image, 0, 1), 0);  // file row 0 is the northern picture row
    EXPECT_EQ(red(image, 1, 0), 255);

    micaps_data13 radar = type13(2, 1, 2, {7, 7});  // one value only: one entry
    mGraphicLayerNephogramDiamond second("", radar);
    EXPECT_EQ(second.param.family, PALETTE_THEME_RADAR);
    EXPECT_EQ(red(second.image(), 1, 0), 0);
}

TEST_F(ImageLayers, RadarLowHighAndMissingValues) {
    // Scale 10: lo = 100 / 10 = 10, hi = 600 / 10 = 60; the cells are already divided.
    // Data row 0 (north) holds 5, 10, 35; data row 1 holds 60, 70, -1 (missing).
    RADAR_MOSAIC m = mosaic(2, 3, {5, 10, 35, 60, 70, -1}, 10, 100, 600, -1.0f);
    mGraphicLayerRadar layer("r.bin", m);
    EXPECT_EQ(layer.name(), "Mosaic test");
    const mGraphicImage2D* image = layer.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->placement(), 1);
    EXPECT_FLOAT_EQ(image->x0, 100);
    EXPECT_FLOAT_EQ(image->x1, 110);
    EXPECT_FLOAT_EQ(image->y0, 20);
    EXPECT_FLOAT_EQ(image->y1, 30);
    // Picture row 0 is the last data row.
    EXPECT_EQ(red(image, 0, 0), 255);  // 60 = hi
    EXPECT_EQ(red(image, 1, 0), 255);  // 70 above hi
    EXPECT_EQ(alpha(image, 2, 0), 0);  // missing
    EXPECT_EQ(alpha(image, 0, 1), 0);  // 5 below lo: no echo, clear over the map
    EXPECT_EQ(alpha(image, 1, 1), 0);  // 10 = lo: no echo either
    EXPECT_EQ(alpha(image, 0, 0), 255);
    EXPECT_EQ(red(image, 2, 1), 127);  // 35: (35 - 10) * 255 / 50
    EXPECT_EQ(alpha(image, 2, 1), 255);
    EXPECT_EQ(pixel(image, 2, 1)[1], 20);  // the radar family

    // No range: scale 0, or equal lowest and highest values.
    for (short scale : {short(0), short(10)}) {
        RADAR_MOSAIC flat = mosaic(1, 2, {3, 40}, scale, 200, 200, 9999.0f);
        mGraphicLayerRadar l("", flat);
        ASSERT_TRUE(l.image()) << scale;
        EXPECT_EQ(red(l.image(), 0, 0), 0) << scale;
        EXPECT_EQ(red(l.image(), 1, 0), 0) << scale;
        EXPECT_EQ(alpha(l.image(), 1, 0), 255) << scale;
    }
    // A header without a text: the row is named after the file.
    RADAR_MOSAIC unnamed = mosaic(1, 1, {40}, 1, 0, 70, -1);
    std::memset(unnamed.header, 0, 32);
    EXPECT_EQ(mGraphicLayerRadar("/data/radar/ACHN.QREF000.20240115.080000.bin", unnamed).name(),
              "Radar mosaic ACHN.QREF000.20240115.080000.bin");
}

// A mosaic longer or wider than the canvas's largest texture becomes a picture of that size,
// each pixel the cell at its start (picture row 0 is the last data row).
TEST_F(ImageLayers, RadarBeyondATextureIsSampledDownToIt) {
    rec->maxTextureSize = 4;
    struct Case {
        int rows, columns, width, height;
        std::vector<int> rows_taken, columns_taken;
    } cases[] = {{10, 3, 3, 4, {9, 7, 4, 2}, {0, 1, 2}},
                 {2, 10, 4, 2, {1, 0}, {0, 2, 5, 7}},
                 {4, 4, 4, 4, {3, 2, 1, 0}, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        std::vector<short> cells;
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.columns; ++k) cells.push_back(short(10 * r + k));
        RADAR_MOSAIC m = mosaic(c.rows, c.columns, cells, 1, 0, 255, -1.0f);
        mGraphicLayerRadar layer("", m);
        const mGraphicImage2D* image = layer.image();
        ASSERT_TRUE(image) << c.rows << " x " << c.columns;
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_FLOAT_EQ(image->x1, 110);  // the same box
        EXPECT_FLOAT_EQ(image->y1, 30);
        for (int r = 0; r < c.height; ++r)
            for (int k = 0; k < c.width; ++k)
                EXPECT_EQ(red(image, k, r), 10 * c.rows_taken[r] + c.columns_taken[k])
                    << c.rows << " x " << c.columns << " at " << k << ", " << r;
    }
}

TEST_F(ImageLayers, SessionBlockIsThePaletteChoice) {
    RADAR_MOSAIC m = mosaic(1, 1, {1}, 1, 0, 10, -1);
    mGraphicLayerRadar layer("", m);
    layer.param.index = 4;
    for (int code : {13, 100, 101, 4}) {
        std::ostringstream out;
        layer.write_session_blocks(out, code);
        EXPECT_EQ(out.str(), code == 4 ? "" : "1 4\n") << code;
    }
}

namespace {

nc_attribute number_attribute(const char* name, double value) {
    nc_attribute a;
    a.set_name(name);
    a.type = 6;
    a.count = 1;
    std::memcpy(a.value.bytes, &value, sizeof value);
    return a;
}

// lat (2, north first) x lon (3) with "IR1" in 16-bit counts, fill 0.
nc_dataset infrared_dataset(bool with_longitudes) {
    nc_dataset d;
    d.dims = {nc_dimension("lat", 2), nc_dimension("lon", 3)};
    d.vars.resize(3);
    float lat[2] = {31, 30}, lon[3] = {100, 101, 102};
    int lat_dim[1] = {0}, lon_dim[1] = {1}, both[2] = {0, 1};
    create_array_nc_variable(&d.vars[0], "lat", lat, 5, 1, lat_dim, d.dims);
    create_array_nc_variable(&d.vars[1], with_longitudes ? "lon" : "x", lon, 5, 1, lon_dim, d.dims);
    short counts[6] = {0, 10, 20, 30, 40, 50};
    create_array_nc_variable(&d.vars[2], "IR1", counts, 3, 2, both, d.dims);
    d.vars[2].attributes = {number_attribute("_FillValue", 0), number_attribute("scale_factor", 2),
                            number_attribute("add_offset", 100)};
    return d;
}

}  // namespace

TEST_F(ImageLayers, GridRasterOfAnInfraredNetcdfVariable) {
    mGraphicLayerNephogramGrid layer("ir.nc", infrared_dataset(true));
    EXPECT_EQ(layer.source_kind, 105);
    const mGraphicImage2D* image = layer.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->placement(), 2);
    EXPECT_EQ(image->nx, 3);
    // Rows from the south: picture row 0 is data row 1 (30 N): 160, 180, 200.
    EXPECT_EQ(pixel(image, 0, 0)[2], 30);                           // 160: valued band 30
    EXPECT_EQ(pixel(image, 0, 1), (std::vector<int>{0, 0, 0, 0}));  // the fill value
    EXPECT_EQ(pixel(image, 1, 1)[2], 10);                           // 120
    layer.param.family = PALETTE_THEME_INFRARED;
    layer.GenBatchList();
    EXPECT_EQ(red(layer.image(), 1, 1), 0);    // 120, the lowest valid value
    EXPECT_EQ(red(layer.image(), 2, 0), 255);  // 200, the highest
    EXPECT_EQ(layer.calculateCycloneIndex(120, 20, nullptr), -1);
    // Without a longitude array nothing is built.
    EXPECT_FALSE(mGraphicLayerNephogramGrid("", infrared_dataset(false)).image());
}
