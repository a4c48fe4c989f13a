// Pictures of the image layers in the running program: a real picture of the
// Earth as a grid raster and as type-13 images over the Lambert map of China,
// the polar-stereographic map and the globe, and a real HDF4 swath.
#include "support/gltest_context.h"
#include "support/satellite_files.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/GLWidget.h"
#include "awx_file_support.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "layers/images/mGraphicLayerMultichannelNephogram.h"
#include "layers/images/mGraphicLayerNephogramGrid.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"

namespace {

const char kEarth[] = "/usr/share/xplanet/images/earth.jpg";  // 2048 x 1024, equirectangular

// Luminance of the Earth picture at a longitude and latitude.
int earth_at(const QImage& earth, double lon, double lat) {
    int x = static_cast<int>(std::floor((lon + 180.0) / 360.0 * earth.width()));
    int y = static_cast<int>(std::floor((90.0 - lat) / 180.0 * earth.height()));
    x = ((x % earth.width()) + earth.width()) % earth.width();
    y = std::max(0, std::min(earth.height() - 1, y));
    return qGray(earth.pixel(x, y));
}

// A type-13 file of the Earth seen in the flat map's plane: w x h pixels over
// the canvas, its corner and centre the map's points of the picture's corner
// and centre.
std::string type13_in_map_plane(const QImage& earth, int w, int h, int vw, int vh,
                                const std::string& path) {
    float corner_lon = 0, corner_lat = 0, centre_lon = 0, centre_lat = 0;
    float ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    // The canvas spans image coordinates through the view's scale and offset.
    const float s = mGraphicComponent::scale;
    auto to_image = [&](float px, float py, float& ix, float& iy) {
        ix = (px - mGraphicComponent::offsetx) / s;
        iy = (py - mGraphicComponent::offsety) / s;
    };
    to_image(0, 0, ix0, iy0);
    to_image(static_cast<float>(vw), static_cast<float>(vh), ix1, iy1);
    project_image2world(hMP, corner_lon, corner_lat, 1, ix0, iy0);
    project_image2world(hMP, centre_lon, centre_lat, 1, (ix0 + ix1) / 2, (iy0 + iy1) / 2);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int k = 0; k < w; ++k) {
            float lon = 0, lat = 0;
            float x = ix0 + (ix1 - ix0) * (k + 0.5f) / w, y = iy0 + (iy1 - iy0) * (r + 0.5f) / h;
            int v =
                project_image2world(hMP, lon, lat, 1, x, y) == 0 ? earth_at(earth, lon, lat) : 0;
            bytes.push_back(static_cast<char>(std::max(1, v)));
        }
    std::ofstream out(path, std::ios::binary);
    char header[256];
    // The header names the projection the picture was made in: the map's own.
    std::snprintf(header, sizeof header,
                  "diamond 13 Earth 15 3 12 8 %d %d %.4f %.4f %d 0.5 1 plane  %.4f %.4f\n", w, h,
                  corner_lon, corner_lat, proj_param.ProjectionType, centre_lon, centre_lat);
    out << header << bytes;
    return path;
}

// The whole Earth as a type-13 file: corner 180 W, 90 N, centre 0, 0.
std::string type13_whole_earth(const QImage& earth, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "diamond 13 Earth 15 3 12 8 " << earth.width() << " " << earth.height()
        << " -180 90 5 0.5 1 globe  0 0\n";  // longitude-latitude: code 5 switches nothing
    for (int y = 0; y < earth.height(); ++y)
        for (int x = 0; x < earth.width(); ++x)
            out.put(static_cast<char>(std::max(1, qGray(earth.pixel(x, y)))));
    return path;
}

micaps_data4 earth_grid(const QImage& earth) {
    micaps_data4 g;
    std::snprintf(g.description, sizeof g.description, "Earth luminance");
    g.nx = earth.width();
    g.ny = earth.height();
    g.lon_step = 360.0 / g.nx;
    g.lat_step = -180.0 / g.ny;
    g.lon_start = -180 + g.lon_step / 2;
    g.lon_end = 180 - g.lon_step / 2;
    g.lat_start = 90 + g.lat_step / 2;  // north first
    g.lat_end = -90 - g.lat_step / 2;
    double* v = static_cast<double*>(std::malloc(sizeof(double) * g.nx * g.ny));
    for (int y = 0; y < g.ny; ++y)
        for (int x = 0; x < g.nx; ++x)
            v[static_cast<size_t>(y) * g.nx + x] = qGray(earth.pixel(x, y));
    g.set_gridPtr(v);
    return g;
}

class ImageLayersWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void TearDown() override { gl_man.remove_all_layers(); }
    // Switches the flat map to a projection and its home view.
    void use_projection(int type, float lon, float lat, int ruler) {
        ::use_projection(window, type, lon, lat, ruler);
    }
    QImage save(const char* name) { return export_picture(window, name); }
};

// A layer built by a test needs the canvas's context, as the openers have it.
mGraphicLayerNephogramGrid* earth_layer(MainWindow* window, const QImage& earth) {
    window->canvas()->makeCurrent();
    mGraphicLayerNephogramGrid* layer = new mGraphicLayerNephogramGrid("", earth_grid(earth));
    // Luminance reads best on the visibility palette (the valued one is for temperatures).
    layer->param = tagGraphicNephogramParam(PALETTE_THEME_VISIBILITY, 0);
    layer->GenBatchList();
    return layer;
}

}  // namespace

TEST_F(ImageLayersWindow, EarthAsGridRasterAndTypeThirteen) {
    QImage earth(kEarth);
    ASSERT_FALSE(earth.isNull()) << kEarth;
    ASSERT_EQ(earth.width(), 2048);

    struct Map {
        const char* name;
        int type;
        float lon, lat;
        int ruler;
    } maps[] = {
        {"lambert", 1, 105, 35, 60},
        {"polar", 3, 105, 70, 30},
    };
    for (const Map& m : maps) {
        use_projection(m.type, m.lon, m.lat, m.ruler);
        QImage base = save((std::string("image_base_") + m.name + ".png").c_str());
        gl_man.add_graphic_layer(13, earth_layer(window, earth));
        QImage raster = save((std::string("image_grid_raster_") + m.name + ".png").c_str());
        EXPECT_GT(changed_share(raster, base), 0.5) << m.name;
        gl_man.remove_all_layers();

        GLWidget* canvas = window->canvas();
        std::string file = type13_in_map_plane(earth, 500, 350, canvas->width(), canvas->height(),
                                               testing::TempDir() + "earth_" + m.name + ".000");
        ASSERT_TRUE(window->openFile(QString::fromStdString(file))) << m.name;
        QImage image13 = save((std::string("image_type13_") + m.name + ".png").c_str());
        EXPECT_GT(changed_share(image13, base), 0.5) << m.name;
        gl_man.remove_all_layers();
    }

    switch_view(window, "3D Sphere");
    gl_man.add_graphic_layer(13, earth_layer(window, earth));
    save("image_grid_raster_globe.png");
    gl_man.remove_all_layers();
    std::string whole = type13_whole_earth(earth, testing::TempDir() + "earth_globe.000");
    ASSERT_TRUE(window->openFile(QString::fromStdString(whole)));
    save("image_type13_globe.png");
    switch_view(window, "2D Plane");
}

TEST_F(ImageLayersWindow, HdfSwathOpensOverTheMap) {
    const char* swath = "/usr/share/ncarg/data/hdf/MOD04_L2.A2001066.0000.004.2003078090622.he2";
    use_projection(3, 180, 70, 60);  // the swath runs over the date line in the Arctic
    ASSERT_TRUE(window->openFile(swath));
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 104);
    save("image_hdf4_swath.png");
    // The solar zenith angle: a smooth field without fill values.
    auto* layer =
        dynamic_cast<mGraphicLayerMultichannelNephogram*>(gl_man.graphics_layers[0].layer);
    ASSERT_TRUE(layer);
    layer->param.shown = 3;
    save("image_hdf4_swath_solar_zenith.png");
    // A damaged copy makes no layer, and the program goes on.
    std::ifstream in(swath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string cut = testing::TempDir() + "cut.hdf";
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window->openFile(QString::fromStdString(cut)));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gl_man.layer_count(), 1);
    save("image_hdf4_swath_after_damaged.png");
}

TEST_F(ImageLayersWindow, AwxFileOpensAndATruncatedOneIsRefused) {
    use_projection(1, 105, 35, 60);
    BinaryWriter awx = awx_test_image();
    std::string path = testing::TempDir() + "test.awx", cut = testing::TempDir() + "cut.awx";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(awx.data().data()),
               static_cast<std::streamsize>(awx.size()));
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(awx.data().data()),
               static_cast<std::streamsize>(awx.size() - 3));
    ASSERT_TRUE(window->openFile(QString::fromStdString(path)));
    ASSERT_EQ(gl_man.layer_count(), 1);
    EXPECT_EQ(gl_man.get_layer_type(0), 101);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window->openFile(QString::fromStdString(cut)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a readable AWX file"),
              std::string::npos);
    EXPECT_EQ(gl_man.layer_count(), 1);
    save("image_awx.png");
}

namespace {

// The window pixel of a place on the flat map.
bool window_point(float lon, float lat, float& px, float& py) {
    float x = 0, y = 0;
    if (project_world2image(hMP, x, y, 1, lon, lat) != 0) return false;
    px = x * mGraphicComponent::scale + mGraphicComponent::offsetx;
    py = y * mGraphicComponent::scale + mGraphicComponent::offsety;
    return true;
}

}  // namespace

// A GPF picture of projection code 3 (Lambert) over 70..140 E, 15..55 N opened on a world
// chart centred 0 E 20 N: the chart turns Lambert centred on the picture, which fills the
// middle of the window.
TEST_F(ImageLayersWindow, LambertGpfPictureOpensInViewWhereItsCornersSay) {
    use_projection(5, 0, 20, 34);
    BinaryWriter gpf = gpf_file({1}, 60, 40);
    gpf.put_i16(18, 3)
        .put_f32(68, 55.0f)   // north
        .put_f32(72, 140.0f)  // east
        .put_f32(80, 70.0f)   // west
        .put_f32(84, 15.0f);  // south
    const std::string path = write_own_file("china.gpf", gpf.data());
    const QImage before = save("image_gpf_lambert_before.png");
    ASSERT_TRUE(window->openFile(QString::fromStdString(path)));
    EXPECT_EQ(proj_param.ProjectionType, 1);
    EXPECT_NEAR(proj_param.ProjectionCenterLon, 105, 1e-3);
    EXPECT_NEAR(proj_param.ProjectionCenterLat, 35, 1e-3);
    const QImage after = save("image_gpf_lambert.png");
    ASSERT_FALSE(after.isNull());
    // The picture's corners land where the chart's projection puts them, in the window.
    for (float lon : {70.0f, 140.0f})
        for (float lat : {15.0f, 55.0f}) {
            float px = 0, py = 0;
            ASSERT_TRUE(window_point(lon, lat, px, py));
            EXPECT_GT(px, -after.width() / 2) << lon << " " << lat;
            EXPECT_LT(px, after.width() * 1.5) << lon << " " << lat;
            EXPECT_GT(py, -after.height() / 2) << lon << " " << lat;
            EXPECT_LT(py, after.height() * 1.5) << lon << " " << lat;
        }
    // The middle of the window is the picture: grey, not the base map.
    const QRect middle(after.width() / 2 - 40, after.height() / 2 - 40, 80, 80);
    int grey = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb c = after.pixel(x, y);
            grey += std::abs(qRed(c) - qGreen(c)) < 6 && std::abs(qGreen(c) - qBlue(c)) < 6;
        }
    EXPECT_GT(grey, middle.width() * middle.height() * 9 / 10) << "the picture fills the middle";
    EXPECT_GT(changed_pixels(before, after, middle), middle.width() * middle.height() / 2);
}

// A mosaic over 20..40 N, 100..130 E whose western half has no echo (raw 0) and eastern half
// 40 dBZ: the base map shows through the western half, the eastern half is painted.
TEST_F(ImageLayersWindow, RadarNoEchoCellsLeaveTheMapVisible) {
    use_projection(1, 115, 30, 120);
    std::vector<int> cells;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 60; ++c) cells.push_back(c < 30 ? 0 : 401);
    BinaryWriter mosaic = radar_file(false, 40, 60, 10, cells);
    mosaic.put_i16(242, 750);
    const std::string path = write_own_file("mosaic.bin", mosaic.data());
    const QImage before = save("image_radar_before.png");
    ASSERT_TRUE(window->openFile(QString::fromStdString(path)));
    ASSERT_EQ(gl_man.get_layer_type(0), 100);
    EXPECT_FALSE(gl_man.graphics_layers[0].layer->name().empty()) << "the row has a name";
    const QImage after = save("image_radar_no_echo.png");
    auto area = [](float lon0, float lon1) {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        window_point(lon0, 37, x0, y0);
        window_point(lon1, 23, x1, y1);
        return QRect(QPoint(int(std::min(x0, x1)), int(std::min(y0, y1))),
                     QPoint(int(std::max(x0, x1)), int(std::max(y0, y1))));
    };
    const QRect west = area(102, 112), east = area(118, 128);
    ASSERT_TRUE(QRect(0, 0, after.width(), after.height()).contains(west.united(east)));
    EXPECT_LT(changed_pixels(before, after, west), west.width() * west.height() / 50)
        << "no echo: the map as it was";
    EXPECT_GT(changed_pixels(before, after, east), east.width() * east.height() * 9 / 10);
}
