// The base map over the shipped map files, as the canvas drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

class ShippedBaseMap : public ::testing::Test {
  protected:
    void SetUp() override {
        rec = mgral_recording::install();
        mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    }
    void TearDown() override {
        delete map;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
    }
    void view(GRAPHICS_DIMENSION d, int country) {
        set_map_projection(country);
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(1280, 720);
        ASSERT_EQ(renew_projection_handles(proj_param.ProjectionType, 1280, 720,
                                           proj_param.ProjectionCenterLon,
                                           proj_param.ProjectionCenterLat, 0.1f),
                  0);
    }
    int lines_in(unsigned id) const {
        int n = 0;
        for (auto* c : rec->recordedInto(id)) n += c->name == "drawGeometricObject";
        return n;
    }
    int polygons_in(unsigned id) const {
        int n = 0;
        for (auto* c : rec->recordedInto(id)) n += c->name == "addTesselationPolygon";
        return n;
    }
    mgral_recording* rec = nullptr;
    mGraphicMap* map = nullptr;
};

TEST_F(ShippedBaseMap, ChinaLambertListsPerSetting) {
    view(GRAPHICS_2D_PLANE, 156);
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    EXPECT_GT(lines_in(map->list_world), 1000);
    EXPECT_GT(polygons_in(map->list_shade_land), 1000);  // land fill of the Modern theme
    EXPECT_GT(lines_in(map->list_province), 30);
    EXPECT_GT(lines_in(map->list_river), 20);
    EXPECT_GE(lines_in(map->list_country), 1);
    EXPECT_GT(lines_in(map->list_grid), 30);
    auto fill = rec->recordedInto(map->list_shade_land);
    EXPECT_EQ(fill[0]->name, "foregroundColor3f");

    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShadeProvince = true;
    map->set_map_graph_param(p);
    rec->clear();
    map->DrawShadeMap();
    map->Draw();
    std::set<int> shaded;
    for (int n = 1; n < MAP_PROVINCE_SLOTS; ++n)
        if (map->list_province_shade[n]) shaded.insert(n);
    EXPECT_GE(shaded.size(), 34u);  // every province of the table has an area
    for (int row = 1; row < map->province_count; ++row)
        EXPECT_TRUE(shaded.count(map->province_table[row].province)) << row;

    // The next frame only replays: no file is read, nothing is recorded (the
    // scale bar, measured each frame, is left out here); the graticule numbers
    // have no halos.
    p.ShowScale = false;
    map->set_map_graph_param(p);
    rec->clear();
    ::testing::internal::CaptureStderr();
    map->DrawShadeMap();
    map->Draw();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rec->count("newBatchList"), 0);
    EXPECT_EQ(rec->count("drawGeometricObject"), 0);
    EXPECT_GT(rec->count("executeBatchList"), 30);
}

// Cities, scale bar and the South China Sea inset over the shipped coasts and
// China's own lines.
TEST_F(ShippedBaseMap, ChinaOverlays) {
    view(GRAPHICS_2D_PLANE, 156);
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShowCity = p.ShowScale = p.ShowChinaSouthSea = true;
    p.ShowLonLatGrid = false;
    map->set_map_graph_param(p);
    // 15 x 18 degrees (about 1650 x 2000 km, the Lambert chart stretching the
    // south by some 20 %) at half of 0.1 pixel a kilometre.
    EXPECT_NEAR(map->inset_width, 95, 15);
    EXPECT_NEAR(map->inset_height, 110, 20);
    std::set<int> kinds;
    for (const auto& l : map->inset_map.drawn_lines) kinds.insert(l.kind);
    EXPECT_TRUE(kinds.count(1));                    // coasts
    EXPECT_TRUE(kinds.count(3) || kinds.count(4));  // China's lines of the region
    rec->clear();
    map->Draw();
    std::set<std::string> names;
    for (auto* c : rec->named("drawString")) names.insert(c->text);
    for (const char* city : {"Beijing", "Shanghai", "Tokyo", "1000km"})
        EXPECT_TRUE(names.count(city)) << city;
    EXPECT_EQ(map->scale_bar_length, 1000000);
}

TEST_F(ShippedBaseMap, GlobeMeshesTheLand) {
    view(GRAPHICS_3D_SPHERE, 156);
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    EXPECT_GT(map->land_mesh.triangle_count(), 10000);
    EXPECT_GT(lines_in(map->land_mesh.batch_list), 1000);
    EXPECT_GT(lines_in(map->list_world), 1000);
}

}  // namespace
