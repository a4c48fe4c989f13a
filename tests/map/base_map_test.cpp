/*
 * Checks the base map through the drawing calls it makes, which a recording backend keeps instead
 * of painting them. A test sets up a view, builds the map over small fixture files, changes a
 * setting, theme or dimension, runs a drawing pass and then asks which batch lists were recorded
 * or replayed and in which colour. The view must exist before the map, because construction
 * already projects the lines and records lists. Theme, dimension and hit-test object are static
 * state shared with later tests, so the fixture resets the first two and deletes the map. Clearing
 * the recording just before a pass limits the checks to that pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base_map_fixture.h"
#include "map/core/mMapCountries.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMap.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"
#include "util/mColor.h"

namespace {

// The base map over the small fixture files, China in its own Lambert chart.
class BaseMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TALVIX_RESOURCES");
        // Copied into a string before setenv() runs, because that call may invalidate the pointer
        // getenv() returned.
        saved_resources = old ? old : "";
        had_resources = old != nullptr;
        // Has to come before any map is built, since the constructor already reads its map files
        // from this folder.
        setenv("TALVIX_RESOURCES", base_map_fixture::folder().c_str(), 1);
        rec = mgral_recording::install();
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
        mGraphicComponent::apply_dynamic_content = false;
        view(GRAPHICS_2D_PLANE, 156);
    }
    void TearDown() override {
        // The map goes first because its destructor deletes its batch lists through the backend
        // that uninit() shuts down. Deleting a null pointer is harmless, so tests without a map of
        // their own need no special case.
        delete map;
        mgral::uninit();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        mGraphicComponent::theme = GRAPHICS_THEME_OPERATION;
        // A variable that was unset before the test is removed again rather than set to an empty
        // string; had_resources tells the two cases apart.
        if (had_resources) setenv("TALVIX_RESOURCES", saved_resources.c_str(), 1);
        else unsetenv("TALVIX_RESOURCES");
    }
    // The projection of the country and the view kind, as the canvas sets them.
    void view(GRAPHICS_DIMENSION d, int country) {
        // Fills proj_param for the country, which the handle renewal below reads, so it must run
        // first.
        set_map_projection(country);
        mGraphicComponent::dimension = d;
        mgral::setDimension(d);
        mgral::setupProjectionViewport(800, 600);
        // A failed ASSERT returns from view() only; the calling test carries on with the old
        // handles unless it checks for the failure.
        ASSERT_EQ(renew_projection_handles(proj_param.ProjectionType, 800, 600,
                                           proj_param.ProjectionCenterLon,
                                           proj_param.ProjectionCenterLat, 0.1f),
                  0);
    }
    void make(int country = 156) {
        map = new mGraphicMap(nullptr, country);
        // Drops the calls made during construction, so later counts of new or deleted lists start
        // from zero. A test that examines construction itself must create the map directly.
        rec->clear();
    }
    tagGraphicMapParam settings() const { return map->get_map_graph_param(); }
    void apply(const tagGraphicMapParam& p) { map->set_map_graph_param(p); }
    // Lists replayed since the last clear, in order.
    std::vector<unsigned> replayed() const {
        std::vector<unsigned> ids;
        // The recorder keeps arguments as floating-point numbers, so the list id is cast back to
        // unsigned.
        for (auto* c : rec->named("executeBatchList")) ids.push_back(unsigned(c->args[0]));
        return ids;
    }
    bool was_replayed(unsigned id) const {
        auto ids = replayed();
        // Id 0 means no list. Testing it first makes a list that was never built count as not
        // replayed.
        return id && std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // The colour set last before list `id` was replayed.
    unsigned color_before(unsigned id) const {
        // Walks the calls forward, overwriting the colour at each foreground call, and stops at
        // the first replay of the list. The alpha of a four-component call is ignored. The result
        // has its alpha bits set to 0xFF, so the 0 returned for a list that was not replayed
        // cannot be mistaken for black.
        float c[3] = {-1, -1, -1};
        for (const auto& call : rec->calls) {
            if (call.name == "foregroundColor3f" || call.name == "foregroundColor4f")
                for (int k = 0; k < 3; ++k) c[k] = float(call.args[k]);
            if (call.name == "executeBatchList" && unsigned(call.args[0]) == id)
                return mcolor_set_norm_component(c[0], c[1], c[2]) | 0xFF000000u;
        }
        return 0;
    }
    int lines_in(unsigned id) const {
        // Counts the draw calls recorded into the list. The map issues one for each line, so this
        // is the number of map lines that survived filtering.
        int n = 0;
        for (auto* c : rec->recordedInto(id)) n += c->name == "drawGeometricObject";
        return n;
    }
    const tagMapColor& colors() { return *map->GetCurrentMapColor(); }

    mgral_recording* rec = nullptr;
    mGraphicMap* map = nullptr;
    std::string saved_resources;
    bool had_resources = false;
};

TEST_F(BaseMapTest, ConstructionRecordsTheStaticLists) {
    // Clears the calls made by SetUp() and then builds the map directly, because make() would also
    // discard the construction calls this test looks at.
    rec->clear();
    map = new mGraphicMap(nullptr, 156);
    ASSERT_TRUE(map->ready());
    for (unsigned id : {map->list_world, map->list_ocean, map->list_shade_land, map->list_country,
                        map->list_province, map->list_river, map->list_grid})
        EXPECT_TRUE(rec->isLiveList(id)) << id;
    // The map's ocean list doubles as the object used for hit testing, so the static id must match
    // it from the start.
    EXPECT_EQ(map->getHitTestObject(), map->list_ocean);
    EXPECT_EQ(mGraphicComponent::hit_test_obj, map->list_ocean);

    // Lambert flat chart: the land block and the open coast, no river, no area 7.
    auto world = rec->recordedInto(map->list_world);
    // The fixture's land file has four lines; leaving out the river and the area 7 block gives 4 -
    // 2 = 2. This is an ASSERT because the next checks index both entries.
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0]->args[0], 2);  // closed: a line loop
    EXPECT_EQ(world[1]->args[0], 3);  // open: a line strip
    EXPECT_EQ(lines_in(map->list_country), 1);
    EXPECT_EQ(lines_in(map->list_province), 2);
    EXPECT_EQ(lines_in(map->list_river), 1);
    EXPECT_GT(lines_in(map->list_grid), 10);
    auto ocean = rec->recordedInto(map->list_ocean);
    ASSERT_EQ(ocean.back()->name, "drawGeometricObject");
    EXPECT_EQ(ocean.back()->args[0], 7);
    // The shaded land: one tessellated polygon closed by its first point.
    auto polys = rec->recordedInto(map->list_shade_land);
    int tess = 0;
    for (auto* c : polys)
        if (c->name == "addTesselationPolygon") {
            ++tess;
            // A fixture box has four corners, and repeating the first to close the ring makes five
            // points.
            ASSERT_EQ(c->points.size(), 5u);
            EXPECT_EQ(c->points.front().x, c->points.back().x);
        }
    EXPECT_EQ(tess, 1);
    EXPECT_TRUE(map->province_table != nullptr);
    // This count cannot come from the fixture's map file, which holds only provinces 1 and 3.
    EXPECT_EQ(map->province_count, 33);
    // Nothing was read for the lazily loaded maps.
    EXPECT_TRUE(map->worldborder_map.empty());
    EXPECT_TRUE(map->county_map.empty());
}

TEST_F(BaseMapTest, AreaSevenIsLeftOutOnlyInTheFlatLambertChart) {
    const GRAPHICS_DIMENSION views[] = {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE};
    for (auto d : views) {
        view(d, 156);
        rec->clear();
        mGraphicMap m(nullptr, 156);
        // Two closed blocks and the open coast give 3, one more than in the flat chart, because
        // area 7 is kept here. The river still stays out of this list.
        EXPECT_EQ(lines_in(m.list_world), 3) << d;
        EXPECT_FALSE(m.land_mesh.empty()) << d;
        // In the box and on the globe the land fill is a triangle mesh, so the flat chart's
        // tessellated list is not created.
        EXPECT_EQ(m.list_shade_land, 0u);
    }
    // The globe's ocean is the sphere of 2145 points.
    rec->clear();
    // The loop ended with the globe, and that view is still in force for this map.
    mGraphicMap m(nullptr, 156);
    auto ocean = rec->recordedInto(m.list_ocean);
    ASSERT_EQ(ocean.size(), 1u);
    EXPECT_EQ(ocean[0]->args[1], 2145);
    EXPECT_EQ(ocean[0]->indices.size(), 11904u);
}

TEST_F(BaseMapTest, OutlinePassFollowsTheSettings) {
    make();
    map->Draw();
    // National borders are on by default, in their colour, right after the coastlines.
    EXPECT_TRUE(tagGraphicMapParam().ShowWorldBorder);
    ASSERT_TRUE(map->worldborder_lists_built);
    EXPECT_TRUE(was_replayed(map->list_worldborder));
    EXPECT_EQ(color_before(map->list_worldborder), colors().Country);
    // With the world borders off, the exact replay order can be compared. Order matters on a flat
    // chart, as later lines cover earlier ones: the country outline follows the provinces and so
    // stays visible where they share an edge.
    tagGraphicMapParam without = settings();
    without.ShowWorldBorder = false;
    apply(without);
    rec->clear();
    map->Draw();
    auto ids = replayed();
    std::vector<unsigned> want = {map->list_world, map->list_province, map->list_country,
                                  map->list_river, map->list_grid};
    EXPECT_EQ(ids, want);
    EXPECT_EQ(color_before(map->list_world), colors().LandBorder);
    EXPECT_EQ(color_before(map->list_province), colors().Province);
    EXPECT_EQ(color_before(map->list_country), colors().MyCountry);
    EXPECT_EQ(color_before(map->list_river), colors().River);
    EXPECT_EQ(color_before(map->list_grid), colors().Grid);

    struct Case {
        const char* what;
        void (*change)(tagGraphicMapParam&);
        // Holds pointers to members rather than ids, so each id is read after the settings were
        // applied and stays right even if a list was recorded again.
        std::vector<unsigned mGraphicMap::*> absent;
    } cases[] = {
        {"no rivers",
         [](tagGraphicMapParam& p) { p.ShowRiver = false; },
         {&mGraphicMap::list_river}},
        {"no graticule",
         [](tagGraphicMapParam& p) { p.ShowLonLatGrid = false; },
         {&mGraphicMap::list_grid}},
        {"no country",
         [](tagGraphicMapParam& p) { p.ShowCountry = 0; },
         {&mGraphicMap::list_country, &mGraphicMap::list_province}},
    };
    for (const auto& c : cases) {
        tagGraphicMapParam p = settings();
        p.ShowWorldBorder = false;
        c.change(p);
        apply(p);
        rec->clear();
        map->Draw();
        for (auto member : c.absent) EXPECT_FALSE(was_replayed(map->*member)) << c.what;
        EXPECT_TRUE(was_replayed(map->list_world)) << c.what;
        // Goes back to the defaults so that the next case differs from them only by its own change
        // and the world borders.
        apply(tagGraphicMapParam());
    }
}

TEST_F(BaseMapTest, ChosenProvinceDrawsAloneAndMasks) {
    make();
    tagGraphicMapParam p = settings();
    p.ShowWorldBorder = false;
    p.ShowProvince = 3;
    apply(p);
    rec->clear();
    map->Draw();
    ASSERT_TRUE(map->province_lists_built);
    // The outline and shade lists are indexed by province number, not by position in the file:
    // province 3 is the second province there but sits at index 3.
    unsigned three = map->list_province_outline[3];
    // Choosing one province replaces the coastline, country and all-province lists with its own
    // outline, while rivers and graticule still follow.
    EXPECT_EQ(replayed(), (std::vector<unsigned>{three, map->list_river, map->list_grid}));
    EXPECT_EQ(color_before(three), colors().Province);
    EXPECT_EQ(lines_in(three), 1);
    auto shade = rec->recordedInto(map->list_province_shade[3]);
    ASSERT_FALSE(shade.empty());
    EXPECT_EQ(shade[0]->name, "foregroundColor4f");
    EXPECT_EQ(shade[0]->args[3], 1);  // provinces are opaque

    rec->clear();
    map->ApplyMask(true, false);  // the map itself does not mask
    EXPECT_TRUE(rec->calls.empty());
    // A true second argument asks for the mask even though the map's own setting does not. The
    // stencil test is enabled first, the province's shade list is replayed as the mask shape, and
    // applyStencilTest comes last, so what follows is limited to that shape.
    map->ApplyMask(true, true);
    ASSERT_GE(rec->calls.size(), 3u);
    EXPECT_EQ(rec->calls.front().line(), "enableStencilTest(1)");
    EXPECT_EQ(replayed(), (std::vector<unsigned>{map->list_province_shade[3]}));
    EXPECT_EQ(rec->calls.back().name, "applyStencilTest");
    rec->clear();
    map->ApplyMask(false, true);
    EXPECT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(rec->calls[0].line(), "enableStencilTest(0)");
}

TEST_F(BaseMapTest, ShadePassPerThemeAndTiles) {
    make();
    struct Case {
        tagGraphicsTheme theme;
        int tiles;
        bool inProvince;
        bool land;
    } cases[] = {{GRAPHICS_THEME_OPERATION, 0, false, false},
                 {GRAPHICS_THEME_PUBLISH, 0, false, false},
                 {GRAPHICS_THEME_MODERN, 0, false, true},
                 {GRAPHICS_THEME_MODERN, 2, false, false},
                 {GRAPHICS_THEME_MODERN, 2, true, true}};
    // The ocean is filled in each case and the land only in the Modern theme. Map tiles suppress
    // the land fill unless drawing is confined to the province: with tiles 2 the pass replays one
    // list, and with inProvince added it replays two.
    for (const auto& c : cases) {
        mGraphicComponent::theme = c.theme;
        tagGraphicMapParam p = settings();
        p.MapTileResource = c.tiles;
        p.DrawInProvince = c.inProvince;
        apply(p);
        rec->clear();
        map->DrawShadeMap();
        auto ids = replayed();
        ASSERT_GE(ids.size(), 1u);
        EXPECT_EQ(ids[0], map->list_ocean);
        EXPECT_EQ(color_before(map->list_ocean), colors().Ocean);
        EXPECT_EQ(ids.size(), c.land ? 2u : 1u) << c.theme << " " << c.tiles;
    }
}

TEST_F(BaseMapTest, ProvinceShadingInTheirTableColours) {
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    make();
    tagGraphicMapParam p = settings();
    p.ShadeProvince = true;
    apply(p);
    map->DrawShadeMap();
    // Province 3 is replayed before province 1, so the order follows neither the province numbers
    // nor the order of lines in the file.
    EXPECT_EQ(replayed(),
              (std::vector<unsigned>{map->list_ocean, map->list_shade_land,
                                     map->list_province_shade[3], map->list_province_shade[1]}));
    for (int n : {1, 3}) {
        auto calls = rec->recordedInto(map->list_province_shade[n]);
        ASSERT_FALSE(calls.empty());
        int row = find_province_row(156, n);
        // A province absent from the table gives a negative row, so this stops the test before
        // that row is used as an index.
        ASSERT_GE(row, 0);
        // The table's colour indices start at 1 and the palette's at 0, hence the subtraction.
        unsigned want = MCOLOR_SHADE_PROVINCE_MAP[mMapProvincesCN[row].color_index - 1];
        unsigned got = mcolor_set_norm_component(float(calls[0]->args[0]), float(calls[0]->args[1]),
                                                 float(calls[0]->args[2]));
        EXPECT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << n;
    }
}

TEST_F(BaseMapTest, ThemeSwitchRecordsTheLandAgain) {
    make();  // recorded in the Operation theme's black
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    // The fill colour is recorded inside the land list, so a theme switch needs a new recording
    // and not just another colour call before the replay. The second pass below, with the theme
    // unchanged, must record nothing.
    map->DrawShadeMap();
    auto land = rec->recordedInto(map->list_shade_land);
    ASSERT_FALSE(land.empty());
    EXPECT_EQ(land[0]->name, "foregroundColor3f");
    unsigned got = mcolor_set_norm_component(float(land[0]->args[0]), float(land[0]->args[1]),
                                             float(land[0]->args[2]));
    EXPECT_EQ(got & 0xFFFFFF, default_map_color(2).LandFill & 0xFFFFFF);
    rec->clear();
    map->DrawShadeMap();
    EXPECT_EQ(rec->count("newBatchList"), 0);
}

TEST_F(BaseMapTest, ModernColoursStoredInPublishUseThePublishLand) {
    mGraphicComponent::theme = GRAPHICS_THEME_PUBLISH;
    make();
    tagMapColor modern = *map->GetMapColorByTheme(7);
    // Compares pointers: an unknown theme number such as 7 yields the very same colour set as
    // theme 2, not a copy of it.
    EXPECT_EQ(map->GetMapColorByTheme(7), map->GetMapColorByTheme(2));
    modern.LandFill = 0xFF102030;
    // A changed LandFill for theme 2 records the land list once, but in the land colour of the
    // theme in force. Publish is active, so the list holds white while the new value is only
    // stored for Modern.
    map->SetMapColorByTheme(2, modern);
    EXPECT_EQ(rec->count("newBatchList"), 1);
    auto land = rec->recordedInto(map->list_shade_land);
    ASSERT_FALSE(land.empty());
    EXPECT_EQ(land[0]->args, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(map->GetMapColorByTheme(2)->LandFill, 0xFF102030u);
    // The same LandFill again, or another theme's colours, rebuild nothing.
    rec->clear();
    map->SetMapColorByTheme(2, modern);
    tagMapColor op = map->GetDefaultMapColor(0);
    op.LandFill = 0xFF445566;
    map->SetMapColorByTheme(0, op);
    EXPECT_EQ(rec->count("newBatchList"), 0);
    mGraphicComponent::theme = tagGraphicsTheme(5);
    tagMapColor odd = op;
    map->SetCurrentMapColor(odd);  // no such theme: nothing stored
    EXPECT_EQ(map->GetMapColorByTheme(2)->LandFill, 0xFF102030u);
}

TEST_F(BaseMapTest, SettingsRebuildOnlyWhatChanged) {
    make();
    // Applying the current settings unchanged must neither record nor delete a list.
    apply(settings());
    EXPECT_EQ(rec->count("newBatchList"), 0);
    EXPECT_EQ(rec->count("deleteBatchLists"), 0);

    // Saved before the change, because the rebuild puts a new id into list_grid and the test must
    // see the old one deleted.
    unsigned grid = map->list_grid;
    tagGraphicMapParam p = settings();
    p.GridLatInterval = 5;
    apply(p);
    EXPECT_EQ(rec->count("newBatchList"), 1);
    ASSERT_EQ(rec->count("deleteBatchLists"), 1);
    EXPECT_EQ(rec->last("deleteBatchLists")->args[0], grid);
    int parallels = 0;
    for (const auto& l : map->world_map.grid_lines) parallels += l.kind == MAPLINE_PARALLEL;
    // At 5 degrees apart, 33 parallels cover 32 x 5 = 160 degrees, the span from 80S to 80N.
    EXPECT_EQ(parallels, 33);

    // Intervals that would never finish the graticule are refused.
    const float bad[][2] = {{0, 5}, {10, -1}, {10, 0}};
    for (const auto& b : bad) {
        rec->clear();
        ::testing::internal::CaptureStderr();
        map->SetGridInterval(b[0], b[1]);
        // Ends the capture within the loop, since gtest allows only one stderr capture at a time
        // and the next pair starts another.
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("mGraphicMap::SetGridInterval(): bad grid interval"), std::string::npos);
        EXPECT_EQ(rec->count("newBatchList"), 0);
        EXPECT_EQ(settings().GridLatInterval, 5);
    }
}

TEST_F(BaseMapTest, AnotherCountryReloadsItsMapsTheSameReloadsNothing) {
    make();
    // Forces the province lists to be built, so the change of country has something to discard.
    map->ApplyMask(true, true);
    ASSERT_TRUE(map->province_lists_built);
    tagGraphicMapParam p = settings();
    p.ShowCountry = 392;
    apply(p);
    EXPECT_FALSE(map->province_lists_built);
    // The ids must return to 0 along with the flag; otherwise a shade list of the former country
    // could still be replayed.
    for (unsigned id : map->list_province_shade) EXPECT_EQ(id, 0u);
    // Japan's fixture file has an outline and one province. Exactly two lines show that China's
    // were replaced, not added to.
    ASSERT_EQ(map->country_map.raw_lines.size(), 2u);
    EXPECT_EQ(map->country_map.raw_lines[0].points[0].x, 135);
    EXPECT_EQ(lines_in(map->list_country), 1);
    EXPECT_EQ(map->province_count, 48);

    rec->clear();
    ::testing::internal::CaptureStderr();
    apply(p);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rec->count("newBatchList"), 0);
    // A reload that appended would leave four lines here.
    EXPECT_EQ(map->country_map.raw_lines.size(), 2u);
}

TEST_F(BaseMapTest, MissingFilesAreLookedForOnce) {
    make(392);  // Japan has no county file
    tagGraphicMapParam p = settings();
    p.ShowCounty = true;
    p.ShowWorldBorder = true;
    apply(p);
    ::testing::internal::CaptureStderr();
    map->Draw();
    map->Draw();
    std::string err = ::testing::internal::GetCapturedStderr();
    // One newline means one message for two Draw() calls: the map remembers that the load failed
    // and does not try the file again on each frame.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("map4_392.bin"), std::string::npos);

    // World borders: one list of every country's recorded once, Antarctica (the fixture's
    // third border) left out under Lambert.
    EXPECT_TRUE(map->worldborder_lists_built);
    EXPECT_EQ(lines_in(map->list_worldborder), 2);
    rec->clear();
    map->Draw();
    EXPECT_EQ(rec->count("newBatchList"), 0);
    EXPECT_EQ(color_before(map->list_worldborder), colors().Country);
}

TEST_F(BaseMapTest, WorldRegionsLoadOnceEvenWithRowThirtyMissing) {
    // A damaged region file for table row 30, the row whose emptiness was the test.
    char name[16];
    // The name is built from the table's country code, so the damaged file is the one the map
    // looks for. The fixture folder is searched before the shipped files, so it wins over a good
    // one.
    std::string path =
        base_map_fixture::folder() + "/" + map_file_name(2, mMapCountries[30].code, name);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("not a map", f);
    std::fclose(f);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    make();
    tagGraphicMapParam p = settings();
    p.ShadeWorldRegions = true;
    apply(p);
    ::testing::internal::CaptureStderr();
    map->DrawShadeMap();
    // Taken after the first pass. If the second pass loaded the regions again and appended them,
    // row 1 would have grown; the later check for more than 0 keeps the comparison from passing on
    // an empty map.
    size_t lines = map->world_region_maps[1].raw_lines.size();
    map->DrawShadeMap();
    std::string err = ::testing::internal::GetCapturedStderr();
    // The folder is shared by the whole test process, so the damaged file is removed before any
    // check is made.
    std::remove(path.c_str());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(map->world_region_maps[30].empty());
    EXPECT_EQ(map->world_region_maps[1].raw_lines.size(), lines);
    EXPECT_GT(lines, 0u);
    EXPECT_TRUE(map->worldregion_lists_built);
}

TEST_F(BaseMapTest, CountiesYieldToDynamicContentAtLargeScales) {
    make();
    tagGraphicMapParam p = settings();
    p.ShowCounty = true;
    apply(p);
    map->Draw();
    EXPECT_EQ(lines_in(map->list_county), 1);
    mGraphicComponent::apply_dynamic_content = true;
    // The scale bar measures 120 pixels of the view: 10 km a pixel gives 1000 km,
    // a quarter of that 300 km.
    const struct {
        float zoom;
        float metres;
        bool drawn;
    } cases[] = {{1.0f, 1000000, false}, {4.0f, 300000, true}};
    // At zoom 1 the bar's 120 pixels cover 1200 km, which is rounded down to 1000 km; at zoom 4
    // they cover 300 km, which stays as it is. The drawn case must be last, because the colour
    // check after the loop reads the recording of the final pass.
    for (const auto& c : cases) {
        mGraphicComponent::scale = c.zoom;
        rec->clear();
        map->Draw();
        EXPECT_FLOAT_EQ(map->scale_bar_length, c.metres) << c.zoom;
        EXPECT_EQ(was_replayed(map->list_county), c.drawn) << c.zoom;
    }
    // TearDown() does not reset the zoom, so it is put back here for the tests that follow.
    mGraphicComponent::scale = 1.0f;
    EXPECT_EQ(color_before(map->list_county), colors().County);
    mGraphicComponent::apply_dynamic_content = false;
}

TEST_F(BaseMapTest, BoxAndGlobeShadeWithMeshes) {
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    make();
    tagGraphicMapParam p = settings();
    p.ShadeProvince = true;
    apply(p);
    for (auto d : {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        view(d, 156);
        // Called after view(), because the map reprojects its lines and meshes with the handles
        // that view() has just renewed.
        map->OnDimensionChanged();
        ASSERT_NE(map->land_mesh.batch_list, 0u);
        // Changing dimension records the ocean anew, so the static hit-test id has to follow the
        // new list.
        EXPECT_EQ(mGraphicComponent::hit_test_obj, map->list_ocean);
        rec->clear();
        map->DrawShadeMap();
        auto ids = replayed();
        ASSERT_EQ(ids.size(), 4u) << d;  // ocean, land, provinces 3 and 1
        EXPECT_EQ(ids[1], map->land_mesh.batch_list);
        EXPECT_EQ(ids[2], map->province_meshes[3].batch_list);
        EXPECT_EQ(rec->named("enableDepthTest")[0]->args[0], 0);
        // Box points come out of the image plane mirrored; globe points lie on the sphere.
        const tagTriangleNode& n = map->land_mesh.patches[0].nodes[0];
        if (d == GRAPHICS_3D_SPHERE) {
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-5);
        }
    }
}

TEST_F(BaseMapTest, LandIsTriangulatedOncePerSeam) {
    view(GRAPHICS_3D_SPHERE, 156);
    make();
    int triangles = map->land_mesh.triangle_count();
    ASSERT_GT(triangles, 0);
    // Reprojected from the kept triangulation, not from the lines again.
    std::vector<tag_mapline> lines = map->world_map.raw_lines;
    // Opening the lines means a fresh triangulation would find no polygon. An unchanged triangle
    // count after the projection change therefore proves that the kept one was used.
    for (auto& l : map->world_map.raw_lines) l.closed = 0;
    map->OnProjChange();
    EXPECT_EQ(map->land_mesh.triangle_count(), triangles);
    view(GRAPHICS_3D_CUBE, 156);
    map->OnDimensionChanged();
    EXPECT_TRUE(map->land_mesh.empty());  // the box cuts at the seam: a triangulation of its own
    map->world_map.raw_lines = lines;
    map->OnProjChange();
    // The view and seam are the same as for the empty mesh above, so an empty triangulation is not
    // kept as the final result: with closed lines back, the land is triangulated again.
    EXPECT_GT(map->land_mesh.triangle_count(), 0);
    view(GRAPHICS_3D_CUBE, 392);  // another centre, another seam
    for (auto& l : map->world_map.raw_lines) l.closed = 0;
    map->OnProjChange();
    // Empty here means the new seam made the map go back to the lines, which were opened just
    // above, instead of reusing the kept triangles.
    EXPECT_TRUE(map->land_mesh.empty());
}

TEST_F(BaseMapTest, TerrainReDrapesTheGlobeOnly) {
    view(GRAPHICS_3D_SPHERE, 156);
    make();
    // 2000 m over the whole fixture area.
    map->terrain_tile.columns = map->terrain_tile.rows = 2;
    // Two samples each way, 40 degrees apart, reach from 90E to 130E and from 15N to 55N, which
    // encloses the fixture's China outline at 105-115E and 28-40N.
    map->terrain_tile.west = 90;
    map->terrain_tile.south = 15;
    map->terrain_tile.cellsize = 40;
    map->terrain_tile.data.assign(4, 2000.0f);
    tagGraphicMapParam p = settings();
    p.ShowTerrain = true;
    p.TerrainVerticalScale = 5;
    apply(p);
    EXPECT_EQ(rec->count("newBatchList"), 5);  // world, outline, provinces, rivers, graticule
    const tag_mappoint& q = map->country_map.drawn_lines[0].points[0];
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), (6371110.0 + 20000) / 6371110.0,
                1e-5);
    // The flat chart ignores terrain.
    view(GRAPHICS_2D_PLANE, 156);
    map->OnDimensionChanged();
    rec->clear();
    // Changes the vertical scale from 5 to 8, so apply() sees a real difference and the absence of
    // new lists is due to the flat view.
    p.TerrainVerticalScale = 8;
    apply(p);
    EXPECT_EQ(rec->count("newBatchList"), 0);
}

TEST_F(BaseMapTest, ProjectionChangeReprojectsAndLeaksNoList) {
    make();
    tagGraphicMapParam p = settings();
    p.ShowWorldBorder = p.ShowCounty = p.ShadeProvince = true;
    p.DrawInProvince = true;
    apply(p);
    mGraphicComponent::theme = GRAPHICS_THEME_MODERN;
    // The three passes build the lists that are made only on demand, so the projection change
    // below has to release those as well.
    map->DrawShadeMap();
    map->ApplyMask(true, false);
    map->Draw();
    float before = map->country_map.drawn_lines[0].points[0].x;
    view(GRAPHICS_2D_PLANE, 392);  // Japan's own projection
    map->OnProjChange();
    EXPECT_NE(map->country_map.drawn_lines[0].points[0].x, before);
    // The flags are cleared rather than the lists rebuilt at once; the next pass that needs them
    // records them in the new projection.
    EXPECT_FALSE(map->province_lists_built);
    EXPECT_FALSE(map->worldborder_lists_built);
    for (auto d : {GRAPHICS_3D_CUBE, GRAPHICS_3D_SPHERE}) {
        view(d, 156);
        map->OnDimensionChanged();
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        map->Draw();
    }
    // Records over lists that already exist, which would leave the former ids alive if they were
    // not deleted first.
    map->GenBatchList();
    std::vector<unsigned> made;
    // Ids are collected from the recording while the map still exists, then each is checked after
    // its deletion.
    for (auto* c : rec->named("newBatchList")) made.push_back(unsigned(c->args[0]));
    delete map;
    // Set to null so that TearDown() does not delete the map a second time.
    map = nullptr;
    for (unsigned id : made) EXPECT_FALSE(rec->isLiveList(id)) << id;
    // The static id must not go on naming the deleted ocean list, so the destructor leaves it at
    // 0.
    EXPECT_EQ(mGraphicComponent::hit_test_obj, 0u);
}

}  // namespace
