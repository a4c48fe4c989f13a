// Scale bar, city labels, graticule numbers, frame ticks and the South China
// Sea inset of the base map, over the small fixture files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "base_map_fixture.h"
#include "graphics/layoutManager.h"
#include "map/core/mMapCities.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "map/mMapScaleBar.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mColor.h"

namespace {

class MapOverlaysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TALVIX_RESOURCES");
        saved_resources = old ? old : "";
        had_resources = old != nullptr;
        setenv("TALVIX_RESOURCES", base_map_fixture::folder().c_str(), 1);
        rec = mgral_recording::install();
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
        mGraphicComponent::use_chinese_charset = false;
        view(GRAPHICS_2D_PLANE, 1, 110, 36, 0.1f);
    }
    void TearDown() override {
        delete map;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        if (had_resources) setenv("TALVIX_RESOURCES", saved_resources.c_str(), 1);
        else unsetenv("TALVIX_RESOURCES");
    }
    void view(GRAPHICS_DIMENSION d, int type, float lon, float lat, float scale) {
        proj_param.ProjectionType = type;
        proj_param.ProjectionCenterLon = lon;
        proj_param.ProjectionCenterLat = lat;
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(800, 600);
        ASSERT_EQ(renew_projection_handles(type, 800, 600, lon, lat, scale), 0);
    }
    // A map with every overlay off but those the test turns on.
    void make(int country, void (*edit)(tagGraphicMapParam&)) {
        map = new mGraphicMap(nullptr, country);
        tagGraphicMapParam p = map->get_map_graph_param();
        p.ShowScale = p.ShowCity = p.ShowLonLatGrid = p.ShowChinaSouthSea = false;
        edit(p);
        map->set_map_graph_param(p);
        rec->clear();
    }
    std::vector<const mgral_recorded_call*> direct(const std::string& name, int kind = -1) const {
        std::vector<const mgral_recorded_call*> out;
        for (auto* c : rec->named(name))
            if (c->list == 0 && (kind < 0 || int(c->args[0]) == kind)) out.push_back(c);
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto* c : rec->named("drawString")) out.push_back(c->text);
        return out;
    }
    static void device(const tag_mpoint& p, int* x, int* y) {
        mGraphicComponent::convertCoordImage2Dev(p.x, p.y, p.z, x, y);
    }

    mgral_recording* rec = nullptr;
    mGraphicMap* map = nullptr;
    std::string saved_resources;
    bool had_resources = false;
};

TEST(ScaleBarLength, RoundsToOneSignificantDigit) {
    struct Case {
        double metres;
        float length;
        const wchar_t* label;
    } cases[] = {{123456, 100000, L"100km"}, {9.6, 10, L"10m"}, {950, 1000, L"1000m"},
                 {1500, 2000, L"2km"},       {4.2, 4, L"4m"},   {0, 0, L"0m"},
                 {86000, 90000, L"90km"},    {-5, 0, L"0m"}};
    for (const auto& c : cases) {
        int n = -1;
        float length = scale_bar_length_of(c.metres, &n);
        EXPECT_EQ(length, c.length) << c.metres;
        wchar_t label[16];
        scale_bar_label(length, n, label, 16);
        EXPECT_EQ(std::wstring(label), c.label) << c.metres;
    }
}

// 120 pixels at 10 km per pixel are about 1200 km: a bar of 1000 km, about 100 px.
TEST_F(MapOverlaysTest, ScaleBarAtTheLowerRight) {
    make(156, [](tagGraphicMapParam& p) { p.ShowScale = true; });
    map->Draw();
    EXPECT_FLOAT_EQ(map->scale_bar_length, 1000000);
    auto fill = direct("drawGeometricObject", 7);
    auto outline = direct("drawGeometricObject", 2);
    ASSERT_EQ(fill.size(), 2u);  // the box under the bar and its label, the bar
    ASSERT_EQ(outline.size(), 1u);
    int bx0, by0, bx2, by2;
    device(fill[0]->points[0], &bx0, &by0);
    device(fill[0]->points[2], &bx2, &by2);
    EXPECT_NEAR(bx2, 746, 1);
    EXPECT_NEAR(by0, 514, 1);
    EXPECT_NEAR(by2, 546, 1);
    fill.erase(fill.begin());
    ASSERT_EQ(fill[0]->points.size(), 4u);
    int x0, y0, x2, y2;
    device(fill[0]->points[0], &x0, &y0);  // upper left
    device(fill[0]->points[2], &x2, &y2);  // lower right
    EXPECT_NEAR(x2, 740, 1);
    EXPECT_NEAR(y0, 534, 1);
    EXPECT_NEAR(y2, 540, 1);
    EXPECT_NEAR(x2 - x0, 100, 3);
    auto labels = rec->named("drawString");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, "1000km");
    EXPECT_FLOAT_EQ(labels[0]->args[0], fill[0]->points[0].x);
}

TEST_F(MapOverlaysTest, ScaleBarHiddenStillMeasures) {
    make(156, [](tagGraphicMapParam& p) { p.ShowScale = false; });
    map->scale_bar_length = 0;
    map->Draw();
    EXPECT_FLOAT_EQ(map->scale_bar_length, 1000000);
    EXPECT_TRUE(direct("drawGeometricObject", 7).empty());
    EXPECT_TRUE(rec->named("drawString").empty());
}

TEST_F(MapOverlaysTest, ScaleBarAboveTheInset) {
    make(156, [](tagGraphicMapParam& p) { p.ShowScale = p.ShowChinaSouthSea = true; });
    map->Draw();
    ASSERT_GT(map->inset_height, 10);
    auto fill = direct("drawGeometricObject", 7);
    ASSERT_EQ(fill.size(), 2u);
    fill.erase(fill.begin());
    int x, y;
    device(fill[0]->points[0], &x, &y);
    EXPECT_NEAR(y, 534 - map->inset_height, 1);
    // The inset's ocean box sits at the lower right corner.
    auto box = direct("drawGeometricObject", 9);
    ASSERT_EQ(box.size(), 1u);
    device(box[0]->points[2], &x, &y);
    EXPECT_NEAR(x, 799, 1);
    EXPECT_NEAR(y, 599, 1);
}

// Off the globe nothing is measured: the map scale is 0 and the bar keeps its length.
TEST_F(MapOverlaysTest, NothingMeasuredOffTheGlobe) {
    view(GRAPHICS_3D_SPHERE, 1, 110, 36, 0.1f);
    make(156, [](tagGraphicMapParam& p) { p.ShowScale = true; });
    rec->rayHits = 0;
    map->scale_bar_length = 1234;
    map->Draw();
    EXPECT_FLOAT_EQ(map->scale_bar_length, 1234);
    EXPECT_TRUE(direct("drawGeometricObject", 7).empty());
    EXPECT_EQ(map->CalculateMapScale(96, 800, 600), 0);
}

// 96 dpi: one centimetre is 38 pixels, about 380 km at 10 km per pixel (the
// Lambert chart shrinks the ground by about 2 % at 36 N).
TEST_F(MapOverlaysTest, MapScaleOfTheFlatChart) {
    make(156, [](tagGraphicMapParam&) {});
    EXPECT_NEAR(map->CalculateMapScale(96, 800, 600), 3.87e7, 0.05e7);
}

TEST_F(MapOverlaysTest, CitiesOnlyWhenShown) {
    make(156, [](tagGraphicMapParam& p) { p.ShowCity = false; });
    map->Draw();
    EXPECT_TRUE(rec->named("drawString").empty());
    EXPECT_TRUE(rec->named("drawGeometricShape").empty());
    delete map;
    map = nullptr;

    make(156, [](tagGraphicMapParam& p) { p.ShowCity = true; });
    map->Draw();
    auto t = texts();
    EXPECT_GT(t.size(), 300u);
    EXPECT_LE(t.size(), size_t(MAP_CITY_COUNT));
    EXPECT_NE(std::find(t.begin(), t.end(), "Beijing"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "Paris"), t.end());
    EXPECT_GE(rec->named("drawGeometricShape").size(), t.size());
    // Beijing at its projected place, in the City colour.
    auto strings = rec->named("drawString");
    auto* bj =
        *std::find_if(strings.begin(), strings.end(), [](auto* c) { return c->text == "Beijing"; });
    float x, y;
    ASSERT_EQ(project_world2image(hMP, x, y, 1, 116.3883f, 39.9289f), 0);
    EXPECT_NEAR(bj->args[0], x, 1e-3);
    EXPECT_NEAR(bj->args[1], y, 1e-3);
    EXPECT_EQ(bj->args[2], 0.5);
    EXPECT_EQ(bj->args[3], -0.5);
    // Every label in the City colour, whatever the marks before it set.
    unsigned city = map->GetCurrentMapColor()->City & 0xFFFFFFu;
    unsigned current = 0;
    int labels = 0;
    for (const auto& c : rec->calls) {
        if (c.name == "foregroundColor3f" || c.name == "foregroundColor4f")
            current = mcolor_set_norm_component(c.args[0], c.args[1], c.args[2]) & 0xFFFFFFu;
        if (c.name == "drawString") {
            EXPECT_EQ(current, city) << c.text;
            ++labels;
        }
    }
    EXPECT_EQ(labels, int(t.size()));
}

TEST_F(MapOverlaysTest, CitiesOfTheChosenRegion) {
    view(GRAPHICS_2D_PLANE, 1, 4, 45, 0.1f);
    make(250, [](tagGraphicMapParam& p) { p.ShowCity = p.DrawInProvince = true; });
    map->Draw();
    std::set<std::string> french;
    for (const auto& c : mMapCities)
        if (c.country == 250) french.insert(c.name);
    ASSERT_EQ(french.size(), 10u);
    auto t = texts();
    EXPECT_EQ(std::set<std::string>(t.begin(), t.end()), french);
    EXPECT_EQ(t.size(), 10u);
    delete map;
    map = nullptr;

    // China's province 1 of the fixture covers 105..110 E, 28..34 N.
    view(GRAPHICS_2D_PLANE, 1, 110, 36, 0.1f);
    make(156, [](tagGraphicMapParam& p) {
        p.ShowCity = p.DrawInProvince = true;
        p.ShowProvince = 1;
    });
    map->Draw();
    std::set<std::string> inside;
    for (const auto& c : mMapCities)
        if (c.country == 156 && c.lon > 105 && c.lon < 110 && c.lat > 28 && c.lat < 34)
            inside.insert(c.name);
    ASSERT_FALSE(inside.empty());
    t = texts();
    EXPECT_EQ(std::set<std::string>(t.begin(), t.end()), inside);
}

TEST_F(MapOverlaysTest, WideNamesWithTheChineseCharset) {
    mGraphicComponent::use_chinese_charset = true;
    make(156, [](tagGraphicMapParam& p) { p.ShowCity = p.DrawInProvince = true; });
    map->Draw();
    mGraphicComponent::use_chinese_charset = false;
    const tagMapCity* beijing = nullptr;
    for (const auto& c : mMapCities)
        if (c.id == 11560001) beijing = &c;
    ASSERT_NE(beijing, nullptr);
    auto t = texts();
    ASSERT_FALSE(t.empty());
    std::wstring w(beijing->wname);
    std::string utf8;
    for (wchar_t ch : w) {  // table names are ASCII or CJK (3-byte UTF-8)
        if (ch < 0x80) {
            utf8 += char(ch);
        } else {
            utf8 += char(0xE0 | (ch >> 12));
            utf8 += char(0x80 | ((ch >> 6) & 0x3F));
            utf8 += char(0x80 | (ch & 0x3F));
        }
    }
    EXPECT_NE(std::find(t.begin(), t.end(), utf8), t.end());
}

// China's chart is centred at 110 E: the seam is -70, meridians run -70..290 and are numbered
// within -180..180. Of the numbers every ten degrees those are drawn whose boxes stay on the
// chart, clear of each other and of their neighbour's line.
TEST_F(MapOverlaysTest, GraticuleNumbersFitTheChartWithoutOverlap) {
    make(156, [](tagGraphicMapParam& p) { p.ShowLonLatGrid = true; });
    rec->setFont(5);
    rec->clear();
    map->Draw();
    EXPECT_EQ(rec->getFont(), 5);
    std::set<std::string> candidates;
    for (int v = -180; v <= 180; v += 10) candidates.insert(std::to_string(v));
    const auto& placed = map->graticule_numbers;
    ASSERT_GE(placed.size(), 4u);
    ASSERT_EQ(rec->named("drawString").size(), placed.size());
    std::vector<mScreenBox> boxes;
    for (const auto& n : placed) {
        boxes.push_back(n.box);
        EXPECT_TRUE(candidates.count(n.text)) << n.text;
        EXPECT_TRUE((mScreenBox{0, 0, 800, 600}).contains(n.box)) << n.text;
        // Clear of the next line: the meridian east of it, the parallel above.
        float ax, ay, bx, by;
        ASSERT_TRUE(world_to_device(n.lon, n.lat, &ax, &ay));
        if (n.meridian && world_to_device(n.lon + 10, n.lat, &bx, &by)) {
            EXPECT_GT(std::hypot(bx - ax, by - ay), (n.box.x1 - n.box.x0) / 2) << n.text;
        }
    }
    EXPECT_EQ(count_overlapping_pairs(boxes), 0);
    // A meridian number is centred on its line where it is drawn, turned along its parallel.
    const mgral_recorded_call* first = nullptr;
    for (auto* c : rec->named("drawString"))
        if (c->args[2] < 0 && c->args[2] > -1 && !first) first = c;
    ASSERT_NE(first, nullptr);
    const auto meridian =
        std::find_if(placed.begin(), placed.end(), [](const auto& n) { return n.meridian; });
    ASSERT_NE(meridian, placed.end());
    float x, y;
    ASSERT_EQ(project_world2image(hMP, x, y, 1, meridian->lon, meridian->lat), 0);
    EXPECT_NEAR(first->args[0], x, 1e-3);
    EXPECT_NEAR(first->args[1], y, 1e-3);
    EXPECT_EQ(first->args[3], -1);
    EXPECT_NEAR(first->args[4], (110 - meridian->lon) * 0.75f, 3.0f);
    // No number is upside down, however far from the centre.
    for (auto* c : rec->named("drawString")) EXPECT_LE(std::fabs(c->args[4]), 90.0f) << c->text;
    // Slot 2 was in use while they were written.
    auto fonts = rec->named("setFont");
    ASSERT_GE(fonts.size(), 2u);
    EXPECT_EQ(fonts[fonts.size() - 2]->args[0], 2);
    // Four fifths of the chart's text size (0.6), with no box under them.
    for (auto* c : rec->named("drawString")) EXPECT_NEAR(c->args[5], 0.8f * 0.6f, 1e-5f) << c->text;
    EXPECT_TRUE(direct("drawGeometricObject", 4).empty());
    // The next frame draws what was placed.
    rec->clear();
    map->Draw();
    EXPECT_EQ(rec->named("drawString").size(), placed.size());
}

// In the box the numbers stand on the floor (x, -y, 0.01), facing the viewer.
TEST_F(MapOverlaysTest, BoxLabelsOnTheFloor) {
    view(GRAPHICS_3D_CUBE, 1, 110, 36, 0.1f);
    make(156, [](tagGraphicMapParam& p) { p.ShowLonLatGrid = p.ShowCity = true; });
    map->Draw();
    EXPECT_TRUE(rec->named("drawString").empty());
    const mgral_recorded_call* beijing = nullptr;
    for (auto* c : rec->named("drawString3"))
        if (c->text == "Beijing") beijing = c;
    ASSERT_NE(beijing, nullptr);
    auto numbers = rec->named("drawString3ti");
    ASSERT_FALSE(map->graticule_numbers.empty());
    ASSERT_EQ(numbers.size(), map->graticule_numbers.size());
    const auto& n = map->graticule_numbers.front();
    float x, y;
    ASSERT_EQ(project_world2image(hMP3d, x, y, 1, n.lon, n.lat), 0);
    EXPECT_EQ(numbers[0]->text, n.text);
    EXPECT_NEAR(numbers[0]->args[0], x, 1e-4);
    EXPECT_NEAR(numbers[0]->args[1], -y, 1e-4);
    EXPECT_FLOAT_EQ(numbers[0]->args[2], 0.01f);
    ASSERT_EQ(project_world2image(hMP3d, x, y, 1, 116.3883f, 39.9289f), 0);
    EXPECT_NEAR(beijing->args[0], x, 1e-4);
    EXPECT_NEAR(beijing->args[1], -y, 1e-4);
    // Frame ticks belong to the flat chart only.
    rec->clear();
    map->DrawLonLatTicks(0, 0, 800, 600);
    EXPECT_TRUE(rec->named("drawString").empty());
}

// An equidistant cylindrical chart centred at 100 W, 16000 x 12000 km.
TEST_F(MapOverlaysTest, FrameTicksName) {
    view(GRAPHICS_2D_PLANE, 5, -100, 0, 0.05f);
    make(156, [](tagGraphicMapParam& p) { p.ShowLonLatGrid = true; });
    map->DrawLonLatTicks(0, 0, 800, 600);
    auto t = texts();
    for (const char* want : {"120W", "100W", "60W", "30N", "0", "30S"})
        EXPECT_NE(std::find(t.begin(), t.end(), want), t.end()) << want;
    for (const char* never : {"-120", "240E", "-30"})
        EXPECT_EQ(std::find(t.begin(), t.end(), never), t.end()) << never;
    // Meridian labels on the bottom edge, parallel labels on the left edge.
    for (auto* c : rec->named("drawString")) {
        tag_mpoint p{float(c->args[0]), float(c->args[1]), 0};
        int x, y;
        device(p, &x, &y);
        char last = c->text.back();
        if (last == 'W' || last == 'E') {
            EXPECT_NEAR(y, 600, 1) << c->text;
        }
        if (last == 'N' || last == 'S') {
            EXPECT_NEAR(x, 0, 1) << c->text;
        }
    }

    rec->clear();
    tagGraphicMapParam p = map->get_map_graph_param();
    p.ShowLonLatGrid = false;
    map->set_map_graph_param(p);
    map->DrawLonLatTicks(0, 0, 800, 600);
    EXPECT_TRUE(rec->named("drawString").empty());
}

// The page view names the graticule where it meets the canvas edges.
TEST_F(MapOverlaysTest, PageCanvasCarriesTheFrameTicks) {
    view(GRAPHICS_2D_PLANE, 5, -100, 0, 0.05f);
    make(156, [](tagGraphicMapParam& p) { p.ShowLonLatGrid = true; });
    layoutManager page;
    page.map = map;
    page.LayoutView = 1;
    page.SetCanvasRect(100, 50, 600, 500);
    rec->clear();
    page.DrawAbscissa();
    std::vector<mgral_recorded_call> calls;
    for (auto* c : rec->named("drawString")) calls.push_back(*c);
    ASSERT_GT(calls.size(), 4u);
    int bottom = 0, left = 0;
    for (const auto& c : calls) {
        int x, y;
        device(tag_mpoint{float(c.args[0]), float(c.args[1]), 0}, &x, &y);
        char last = c.text.back();
        if (last == 'W' || last == 'E') {
            EXPECT_NEAR(y, 550, 1) << c.text;
            EXPECT_TRUE(x >= 99 && x <= 701) << c.text;
            ++bottom;
        }
        if (last == 'N' || last == 'S') {
            EXPECT_NEAR(x, 100, 1) << c.text;
            ++left;
        }
    }
    EXPECT_GT(bottom, 1);
    EXPECT_GT(left, 1);
    page.canvas.delete_mask_list();
}

// Lines given as image points of the flat chart.
tag_mapline projected(int kind, bool closed, std::vector<tag_mappoint> lonlat) {
    tag_mapline l = base_map_fixture::line(kind, closed, lonlat);
    for (auto& p : l.points) project_world2image(hMP, p.x, p.y, 1, p.x, p.y);
    return l;
}

TEST_F(MapOverlaysTest, InsetCutsCoastsAndRivers) {
    make(156, [](tagGraphicMapParam&) {});
    micaps_map m;
    m.drawn_lines.push_back(projected(MAPLINE_LAND, true, base_map_fixture::box(100, 0, 115, 15)));
    m.drawn_lines.push_back(projected(MAPLINE_RIVER, false,
                                      {{105, 10, 0},
                                       {110, 10, 0},
                                       {112, 10, 0},
                                       {125, 10, 0},
                                       {118, 12, 0},
                                       {120, 12, 0},
                                       {130, 12, 0}}));
    m.drawn_lines.push_back(projected(MAPLINE_LAND, true, base_map_fixture::box(60, 0, 70, 10)));
    map->inset_map.clear();
    map->create_southsea(m, 107, 122, 4.5f, 22.5f);
    auto& lines = map->inset_map.drawn_lines;
    ASSERT_EQ(lines.size(), 3u);
    // The coast cut along the region's west and south edges.
    EXPECT_EQ(lines[0].kind, MAPLINE_LAND);
    EXPECT_TRUE(lines[0].closed);
    float w = 1e9f, e = -1e9f, s = 1e9f, n = -1e9f;
    for (const auto& p : lines[0].points) {
        float lon, lat;
        ASSERT_EQ(project_image2world(hMP, lon, lat, 1, p.x, p.y), 0);
        w = std::min(w, lon), e = std::max(e, lon), s = std::min(s, lat), n = std::max(n, lat);
    }
    EXPECT_NEAR(w, 107, 0.01);
    EXPECT_NEAR(e, 115, 0.01);
    EXPECT_NEAR(s, 4.5, 0.01);
    EXPECT_NEAR(n, 15, 0.01);
    // The river leaves and comes back: two runs of its own points.
    for (int k : {1, 2}) {
        EXPECT_EQ(lines[k].kind, MAPLINE_RIVER);
        ASSERT_EQ(lines[k].points.size(), 2u);
        EXPECT_EQ(lines[k].count, 2);
    }
    EXPECT_EQ(lines[1].points[0].x, m.drawn_lines[1].points[1].x);
    EXPECT_EQ(lines[2].points[1].y, m.drawn_lines[1].points[5].y);
    EXPECT_GE(map->inset_map.max_points, int(lines[0].points.size()));
}

TEST_F(MapOverlaysTest, InsetInDevicePixelsFromItsCorner) {
    make(156, [](tagGraphicMapParam& p) { p.ShowChinaSouthSea = true; });
    ASSERT_FALSE(map->inset_map.drawn_lines.empty());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& l : map->inset_map.drawn_lines)
        for (const auto& p : l.points) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(int(maxX), map->inset_width);
    EXPECT_EQ(int(maxY), map->inset_height);
    // Half the chart's scale: the fixture's land cut to 107..122 E is about 1500 km, 75 px.
    EXPECT_NEAR(map->inset_width, 75, 8);

    // The Modern theme fills the inset land; the others do not.
    for (int theme : {0, 2}) {
        mGraphicComponent::theme = tagGraphicsTheme(theme);
        rec->clear();
        map->Draw();
        EXPECT_EQ(rec->named("newTesselation").size(), theme == 2 ? 1u : 0u) << theme;
        EXPECT_EQ(direct("drawGeometricObject", 9).size(), 1u);
    }
    mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
}

}  // namespace
