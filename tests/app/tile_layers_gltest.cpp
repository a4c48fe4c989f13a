// The shipped tile sets in the running program: Blue Marble under the
// Lambert map of China and the world map, the GTOPO30 colouring, and Blue
// Marble draped over the elevation tiles on the globe, and the box's terrain relief.
#include "support/gltest_context.h"
#include "support/window_test_kit.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QRegion>

#include <cstdlib>
#include <string>

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/appGlobals.h"
#include "app/settingsFile.h"
#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/tiles/mGraphicLayerTiledImage.h"
#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mTileFiles.h"
#include "map/tiles/mTiledElevationModel.h"
#include "mgral/mgral.h"

namespace {

class TileLayersWindow : public MainWindowSuite {
  protected:
    static void SetUpTestSuite() { open_window(1000, 700); }
    static void TearDownTestSuite() { close_window(); }
    void SetUp() override {
        if (finest_shipped_level(2) < 2) GTEST_SKIP() << "no tile pyramids built";
        ASSERT_NE(map_graph, nullptr);
        put_back_opening_view();
    }
    void TearDown() override {
        if (!map_graph) return;
        window->canvas()->makeCurrent();
        tagGraphicMapParam p = map_graph->get_map_graph_param();
        p.MapTileResource = 0;
        p.ShowTerrain = false;
        p.TerrainVerticalScale = 10;
        map_graph->set_map_graph_param(p);
    }
    void tiles(int resource, bool terrain, float verticalScale = 10) {
        window->canvas()->makeCurrent();
        tagGraphicMapParam p = map_graph->get_map_graph_param();
        p.MapTileResource = resource;
        p.ShowTerrain = terrain;
        p.TerrainVerticalScale = verticalScale;
        map_graph->set_map_graph_param(p);
    }
    void use_projection(int type, float lon, float lat, int ruler) {
        ::use_projection(window, type, lon, lat, ruler);
    }
    QImage save(const char* name) { return export_picture(window, name); }
};

// The mean difference of the colour channels over an area.
double mean_difference(const QImage& a, const QImage& b, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * area.width() * area.height());
}

TEST_F(TileLayersWindow, BlueMarbleAndGtopoUnderTheFlatMaps) {
    EXPECT_EQ(gMapTileMan.GetScreenDPI(), 227);
    struct Map {
        const char* name;
        int type;
        float lon, lat;
        int ruler;
    } maps[] = {{"lambert", 1, 105, 35, 60}, {"world", 5, 105, 0, 27}};
    for (const Map& m : maps) {
        use_projection(m.type, m.lon, m.lat, m.ruler);
        const QImage base = save((std::string("tiles_none_") + m.name + ".png").c_str());
        tiles(2, false);
        ASSERT_NE(map_graph->tile_layer, nullptr);
        EXPECT_EQ(map_graph->tile_layer->name(), "Blue-Marble Next Generation");
        const QImage marble = save((std::string("tiles_bluemarble_") + m.name + ".png").c_str());
        EXPECT_GT(changed_share(marble, base), 0.4) << m.name;
        tiles(1, false);
        EXPECT_EQ(map_graph->tile_layer->name(), "GTOPO 30");
        const QImage gtopo = save((std::string("tiles_gtopo30_") + m.name + ".png").c_str());
        EXPECT_GT(changed_share(gtopo, base), 0.1) << m.name;
        tiles(0, false);
    }
    EXPECT_EQ(gMapTileMan.GetScreenDPI(), 227);  // a tile set chosen late keeps it
}

TEST_F(TileLayersWindow, BlueMarbleDrapedOnTheGlobe) {
    window->action("3D Sphere")->trigger();  // the start's view: the command changes nothing
    window->canvas()->stopViewAnimation();   // the home view's animation holds content updates back
    QApplication::processEvents();
    const QImage base = save("tiles_none_globe.png");
    tiles(2, true);
    const QImage draped = save("tiles_bluemarble_draped_globe.png");
    mTiledElevationModel* model = map_graph->elevation_model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->global_tile().columns, 2048);
    EXPECT_FALSE(model->terrain_ids().empty());
    EXPECT_GT(changed_share(draped, base), 0.1);
    switch_view(window, "2D Plane");
}

// In the box Blue Marble, flat or draped over the terrain, stays within the box's walls: the
// black beside the box stays black.
TEST_F(TileLayersWindow, BlueMarbleStaysInsideTheBox) {
    switch_view(window, "3D Cube");
    window->canvas()->stopViewAnimation();
    QApplication::processEvents();
    const QImage base = save("tiles_none_box.png");
    for (bool terrain : {false, true}) {
        SCOPED_TRACE(terrain);
        tiles(2, terrain);
        const QImage marble =
            save(terrain ? "tiles_bluemarble_draped_box.png" : "tiles_bluemarble_box.png");
        int outside = 0, spilt = 0;
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x) {
                if ((base.pixel(x, y) & 0xffffff) != 0) continue;
                ++outside;
                spilt += (marble.pixel(x, y) & 0xffffff) != 0;
            }
        ASSERT_GT(outside, 1000);
        EXPECT_LT(spilt, outside / 200) << "of " << outside;
    }
    tiles(0, false);
    switch_view(window, "2D Plane");
}

// The Tibetan Plateau's relief shows in the box's home view and grows with the vertical scale,
// while level sea keeps the image's colour.
TEST_F(TileLayersWindow, PlateauReliefGrowsWithTheVerticalScale) {
    ::use_projection(window, 1, 90, 32, 60, HomeView::stopped);
    box_home_view(window);
    viewer3d.scale *= 2;
    QImage shown[3];
    const float scales[3] = {1, 10, 50};
    for (int resource : {2, 1}) {
        SCOPED_TRACE(resource);
        for (int i = 0; i < 3; ++i) {
            tiles(resource, true, scales[i]);
            shown[i] =
                export_picture(window, own_file_name("tiles" + std::to_string(resource) + "_scale" +
                                                     std::to_string(int(scales[i])) + ".png"));
        }
        const QRect plateau = QRect(box_floor_pixel(80, 36), box_floor_pixel(100, 28)).normalized();
        const QRect sea = QRect(box_floor_pixel(86, 17), box_floor_pixel(90, 14)).normalized();
        ASSERT_TRUE(shown[0].rect().contains(plateau));
        ASSERT_TRUE(shown[0].rect().contains(sea));
        const double at10 = mean_difference(shown[1], shown[0], plateau);
        const double at50 = mean_difference(shown[2], shown[0], plateau);
        EXPECT_GT(at10, 1.75);  // no shading: under 1.2, the raised tiles moving by a pixel
        EXPECT_GT(at50, 1.5 * at10);
        EXPECT_LT(mean_difference(shown[2], shown[0], sea), 0.5) << "level sea keeps its colour";
    }
    switch_view(window, "2D Plane");
}

// The line labels the last frame drew in the box or on the globe (window pixels), where the
// lines break.
QRegion line_labels(int height) {
    const std::vector<float> b = mgral::measuredLabels();
    QRegion labels;
    for (size_t i = 0; i + 3 < b.size(); i += 4)
        labels += QRect(QPoint(int(b[i]) - 3, height - int(b[i + 3]) - 3),
                        QPoint(int(b[i + 2]) + 3, height - int(b[i + 1]) + 3));
    return labels;
}

// The share of a line's pixels (dark where the map was not, outside the labels) that have a
// light pixel two pixels beside them: the halo the line stands on.
double haloed_share(const QImage& shown, const QImage& bare, const QRegion& labels) {
    int line = 0, haloed = 0;
    for (int y = 2; y < shown.height() - 2; ++y)
        for (int x = 2; x < shown.width() - 2; ++x) {
            if (qGray(shown.pixel(x, y)) > 40 || qGray(bare.pixel(x, y)) < 70) continue;
            if (labels.contains(QPoint(x, y))) continue;
            ++line;
            for (const QPoint d : {QPoint(2, 0), QPoint(-2, 0), QPoint(0, 2), QPoint(0, -2)})
                if (qGray(shown.pixel(x + d.x(), y + d.y())) > 190) {
                    ++haloed;
                    break;
                }
        }
    return line > 200 ? double(haloed) / line : 0;
}

// Over Blue Marble the black 500 hPa isolines stand on a light halo in every view; over the
// plain map they need none.
TEST_F(TileLayersWindow, IsolinesOverImageryStandOnAHalo) {
    use_projection(1, 105, 35, 60);
    const std::string sample = std::string(TALVIX_FIXTURE_DIR) + "/micaps/type4/17033108.240";
    ASSERT_TRUE(window->openFile(QString::fromStdString(sample)));
    for (const char* view : {"2D Plane", "3D Cube", "3D Sphere"}) {
        SCOPED_TRACE(view);
        switch_view(window, view);
        window->canvas()->stopViewAnimation();
        if (std::string(view) == "3D Sphere") face_globe_on(105, 35);
        tiles(2, false);
        const std::string name = std::string("isolines_over_bluemarble_") + view + ".png";
        const QImage shown = save(name.c_str());
        const QRegion labels =
            std::string(view) == "2D Plane" ? QRegion() : line_labels(shown.height());
        gl_man.hide_layer(0);
        const QImage bare = save("isolines_over_bluemarble_bare.png");
        gl_man.show_layer(0);
        EXPECT_GT(haloed_share(shown, bare, labels), 0.6) << "lines on a halo";
        EXPECT_TRUE(map_graph->DrawsImagery());
        tiles(0, false);
        EXPECT_FALSE(map_graph->DrawsImagery());
    }
    window->canvas()->makeCurrent();
    gl_man.remove_all_layers();
    switch_view(window, "2D Plane");
}

}  // namespace
