// The tiled image layers and the elevation model on the shipped pyramids,
// through the recording toolkit: mosaic, view tiles, cache, missing and
// broken files, the global grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/mGraphicComponent.h"
#include "map/mGraphicMapUtil.h"
#include "map/tiles/mGraphicLayerTiledImage.h"
#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mTileFiles.h"
#include "map/tiles/mTiledElevationModel.h"
#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mgral.h"
#include "support/mgral_recording.h"

namespace {

// Blue Marble that logs the keys it is asked to read.
class LoggedBMNG : public mGraphicLayerBMNG {
  public:
    using mGraphicLayerBMNG::mGraphicLayerBMNG;
    // Holds the keys in the order of reading. While the base constructor runs, virtual calls don't
    // reach this class, so reads made there are never logged.
    std::vector<std::string> asked;

  protected:
    void RetrieveTileImage(const std::string& key, int tx, int ty) override {
        // Logged before the read, so a tile that fails to load is in the list too.
        asked.push_back(key);
        mGraphicLayerBMNG::RetrieveTileImage(key, tx, ty);
    }
};

// GTOPO30 with one level-2 tile taken for missing.
class HoledGTOPO30 : public mTiledElevationModelGTOPO30 {
  public:
    HoledGTOPO30(mMapTileSystem* t, std::string hole)
        : mTiledElevationModelGTOPO30(nullptr, t), hole(hole) {}
    std::string hole;
    std::vector<std::string> asked;

  protected:
    void RetrieveTileData(const std::string& key, int tx, int ty) override {
        asked.push_back(key);
        // The missing tile is still logged but never handed on, just as if its file had given
        // nothing.
        if (key != hole) mTiledElevationModelGTOPO30::RetrieveTileData(key, tx, ty);
    }
};

class TiledLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests name level-2 tiles of both sets, so both pyramids must reach that level.
        if (finest_shipped_level(2) < 2 || finest_shipped_level(1) < 2)
            GTEST_SKIP() << "no tile pyramids built";
        rec = mgral_recording::install();
        mGraphicComponent::dimension = GRAPHICS_2D_PLANE;
        // scaleOf relies on this resolution: the same map scale at another one would select
        // another level.
        system.SetScreenDPI(227);
    }
    void TearDown() override {
        mgral::uninit();
        // The dimension is static and outlives the test, so it is put back here.
        mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    }
    // Map scale whose level at 227 dpi is L.
    float scaleOf(int L) const { return system.level_table[L].mapScale * 1.01f; }
    std::string key(int x, int y, int L) const { return system.GetTileKeyByTileXY(x, y, L); }

    mgral_recording* rec = nullptr;
    // The layers get a pointer to this system and so share its current level and resolution.
    mMapTileSystem system{2};
};

TEST_F(TiledLayerTest, MosaicLevelFollowsTheLargestTexture) {
    struct Case {
        // A mosaic of level L is 512 << L pixels wide and must fit into one texture. 1024 allows
        // level 1 and 256 not even level 0, hence -1 and no image. 16384 would have room for more,
        // but the shipped files end at level 2.
        int texture, level, width;
    } cases[] = {{16384, 2, 2048}, {1024, 1, 1024}, {512, 0, 512}, {256, -1, 0}};
    for (const Case& c : cases) {
        // To be set before the layer is made, since the constructor already picks the mosaic
        // level.
        rec->maxTextureSize = c.texture;
        LoggedBMNG layer(nullptr, &system);
        EXPECT_EQ(layer.mosaic_level(), c.level) << c.texture;
        EXPECT_EQ(layer.mosaic_tile().image ? layer.mosaic_tile().image->width : 0, c.width)
            << c.texture;
        if (c.level >= 0) {
            EXPECT_EQ(layer.mosaic_tile().image->height, c.width / 2);
            EXPECT_FLOAT_EQ(layer.mosaic_tile().image->x0, -180);
            EXPECT_FLOAT_EQ(layer.mosaic_tile().image->y1, 90);
        }
    }
}

TEST_F(TiledLayerTest, AtOrBelowTheMosaicLevelOnlyTheMosaicDraws) {
    // This limit puts the mosaic at level 1, which makes level 2 the first one drawn from tiles of
    // its own. The tests below use it for the same reason.
    rec->maxTextureSize = 1024;
    LoggedBMNG layer(nullptr, &system);
    layer.asked.clear();
    EXPECT_FALSE(layer.UpdateMapTilesFor(100, 120, 20, 40, scaleOf(1)));
    EXPECT_TRUE(layer.current_tiles().empty());
    EXPECT_TRUE(layer.asked.empty());
    // Level 2 over China: columns 7, rows 1 (22.5 degrees of the 45-degree tiles).
    EXPECT_TRUE(layer.UpdateMapTilesFor(100, 120, 20, 40, scaleOf(2)));
    // Level-2 tiles are 45 degrees wide. Column 6 spans 90 to 135 E and row 1 spans 0 to 45 N, so
    // the view lies inside a single tile.
    EXPECT_EQ(layer.asked, (std::vector<std::string>{key(6, 1, 2)}));
    ASSERT_EQ(layer.current_tiles().size(), 1u);
    // Sectors and textures are parallel lists, one sector for each texture.
    EXPECT_EQ(layer.image_sectors().size(), layer.texture_ids().size());
    EXPECT_FALSE(layer.texture_ids().empty());
}

TEST_F(TiledLayerTest, AntimeridianAndWholeWorldViewsLoadTheirColumns) {
    rec->maxTextureSize = 1024;
    LoggedBMNG layer(nullptr, &system);
    layer.asked.clear();
    // A western edge greater than the eastern one means that the view crosses the antimeridian:
    // column 7 up to 180, then column 0 from -180. The equator splits it into rows 1 and 2, and
    // the tiles are asked for row by row.
    layer.UpdateMapTilesFor(170, -170, -10, 10, scaleOf(2));
    EXPECT_EQ(layer.asked,
              (std::vector<std::string>{key(7, 1, 2), key(0, 1, 2), key(7, 2, 2), key(0, 2, 2)}));
    layer.GenBatchList();
    layer.asked.clear();
    layer.UpdateMapTilesFor(-180, 180, 50, 60, scaleOf(2));  // 360 wide: all columns, then on to x1
    std::vector<std::string> want;
    // The modulo runs through the eight columns twice, all in row 0, which spans 45 to 90 N.
    for (int x = 0; x < 16; ++x) want.push_back(key(x % 8, 0, 2));
    EXPECT_EQ(layer.asked, want);
}

TEST_F(TiledLayerTest, PanningUsesTheCacheAndAProjectionChangeEmptiesIt) {
    rec->maxTextureSize = 1024;
    LoggedBMNG layer(nullptr, &system);
    layer.asked.clear();
    layer.UpdateMapTilesFor(80, 130, 10, 50, scaleOf(2));  // columns 5-6, rows 0-1
    EXPECT_EQ(layer.asked.size(), 4u);
    layer.asked.clear();
    // The loaded tiles cover 45 to 135 E and 0 to 90 N, and this view stays within them.
    EXPECT_FALSE(layer.UpdateMapTilesFor(85, 125, 15, 40, scaleOf(2)));  // inside: nothing
    EXPECT_TRUE(layer.asked.empty());
    // Out past the eastern edge: column 7 is read, column 6 comes from the cache.
    EXPECT_TRUE(layer.UpdateMapTilesFor(100, 140, 15, 48, scaleOf(2)));
    // Columns 6 and 7 are needed now. Column 5 leaves the view but stays in the cache, which the
    // next step depends on.
    EXPECT_EQ(layer.asked, (std::vector<std::string>{key(7, 0, 2), key(7, 1, 2)}));
    layer.asked.clear();
    EXPECT_TRUE(layer.UpdateMapTilesFor(80, 130, 10, 50, scaleOf(2)));
    EXPECT_TRUE(layer.asked.empty());  // all back from the cache
    EXPECT_EQ(layer.current_tiles().size(), 4u);
    // A new projection drops the tiles in view as well as the cached ones, so even an unchanged
    // view must be loaded again.
    layer.OnProjChange();
    EXPECT_EQ(layer.tile_cache().count(), 0u);
    EXPECT_TRUE(layer.current_tiles().empty());
    layer.asked.clear();
    EXPECT_TRUE(layer.UpdateMapTilesFor(80, 130, 10, 50, scaleOf(2)));
    EXPECT_EQ(layer.asked.size(), 4u);  // from the files again
}

TEST_F(TiledLayerTest, PastTheShippedLevelsNoFileIsOpenedAndLaterFramesAreQuiet) {
    rec->maxTextureSize = 1024;
    LoggedBMNG layer(nullptr, &system);
    EXPECT_TRUE(layer.UpdateMapTilesFor(100, 120, 20, 40, scaleOf(2)));
    layer.asked.clear();
    testing::internal::CaptureStderr();
    // Each of these levels is brought down to 2, whose tile is already loaded, so no update is
    // reported.
    for (int L = 3; L <= 7; ++L)
        EXPECT_FALSE(layer.UpdateMapTilesFor(100, 120, 20, 40, scaleOf(L)));
    // The two levels part here: the tile system follows the map scale, while the layer stays at
    // the finest level that has files.
    EXPECT_EQ(system.GetCurrentLevel(), 7);
    EXPECT_EQ(layer.level(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(layer.asked.empty());
    EXPECT_EQ(layer.current_tiles().size(), 1u);
}

TEST_F(TiledLayerTest, BrokenTileIsSkippedWithAMessageOnce) {
    rec->maxTextureSize = 1024;
    // A truncated copy of one level-2 tile ahead of the shipped one.
    const std::string dir = testing::TempDir() + "broken_tiles";
    std::system(("mkdir -p '" + dir + "/BlueMarble'").c_str());
    const std::string name = "BlueMarble/" + key(6, 1, 2) + ".bin";
    {
        // The whole tile is read before the search path changes below; afterwards the same name
        // would lead to the broken copy.
        std::ifstream in(tile_resource_path("BlueMarble", key(6, 1, 2), true), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // A third of the bytes cuts the file short. The temporary stream is closed at the end of
        // the statement, so the file is complete on disk before the layer looks for it.
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size() / 3));
    }
    const char* old = std::getenv("TALVIX_RESOURCES");
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    const std::string saved = old ? old : "";
    // Directories are separated by colons and searched in order, so the broken copy hides the
    // shipped tile while the others are still found.
    setenv("TALVIX_RESOURCES", (dir + ":" + saved).c_str(), 1);
    LoggedBMNG layer(nullptr, &system);
    testing::internal::CaptureStderr();
    layer.UpdateMapTilesFor(100, 120, 20, 40, scaleOf(2));
    const std::string first = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    // A slightly different view that needs the same tile. The failure has to be remembered, or
    // each frame would read the file and print the message again.
    layer.UpdateMapTilesFor(101, 119, 21, 39, scaleOf(2));
    layer.UpdateMapTilesFor(100, 120, 20, 40, scaleOf(2));
    const std::string later = testing::internal::GetCapturedStderr();
    setenv("TALVIX_RESOURCES", saved.c_str(), 1);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(layer.current_tiles().empty());
    EXPECT_EQ(later, "");
    EXPECT_EQ(layer.asked.size(), 1u);  // the broken one, once
}

TEST_F(TiledLayerTest, GtopoTilesAreColouredByAltitudeClass) {
    rec->maxTextureSize = 1024;
    mMapTileSystem gtopo(1);
    // This system is separate from the fixture's and needs the resolution set for itself.
    gtopo.SetScreenDPI(227);
    mGraphicLayerGTOPO30 layer(nullptr, &gtopo);
    EXPECT_EQ(layer.name(), "GTOPO 30");
    EXPECT_TRUE(layer.UpdateMapTilesFor(92, 100, 25, 40, gtopo.level_table[2].mapScale * 1.01f));
    ASSERT_EQ(layer.current_tiles().size(), 1u);
    const mGraphicImage2D* img = layer.current_tiles()[0].image;
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->pixel_data(), nullptr);
    // Tile (6, 1) of level 2 spans 90-135 E, 0-45 N; Tibet (90.5 E, 33 N) is land,
    // the Bay of Bengal (90.5 E, 15 N) transparent.
    const auto at = [&](float lon, float lat) {
        // Longitude 90.5 is column 2 and latitude 33 is row 187, counted from the southern edge.
        const int x = int((lon - 90) / 45 * 256), y = int(lat / 45 * 256);  // bottom row first
        // Four bytes a pixel; the checks below read the fourth, alpha.
        return &(*img->pixel_data())[(size_t(y) * 256 + x) * 4];
    };
    EXPECT_EQ(at(90.5f, 33)[3], 255);
    EXPECT_EQ(at(90.5f, 15)[3], 0);
}

TEST_F(TiledLayerTest, GlobalGridCoversTheWorldAndAMissingTileLeavesItsBlock) {
    mMapTileSystem gtopo(1);
    // Tile (6, 1) is the block of columns 1536 to 1791 and rows 512 to 767 in the global grid,
    // rows counted from the south.
    HoledGTOPO30 model(&gtopo, gtopo.GetTileKeyByTileXY(6, 1, 2));
    model.CreateGlobalElevationTile();
    const mTerrainTile& g = model.global_tile();
    EXPECT_EQ(g.columns, 2048);
    EXPECT_EQ(g.rows, 1024);
    EXPECT_FLOAT_EQ(g.sector.lonFrom, -180);
    EXPECT_FLOAT_EQ(g.sector.lonTo, 180);
    EXPECT_FLOAT_EQ(g.sector.latFrom, -90);
    EXPECT_FLOAT_EQ(g.sector.latTo, 90);
    // All 8 x 4 tiles of level 2 are asked for, the missing one included.
    EXPECT_EQ(model.asked.size(), 32u);
    // Building the grid must not leave its tiles behind as tiles in view.
    EXPECT_TRUE(model.current_tiles().empty());
    EXPECT_EQ(rec->count("createTerrainTile"), 0);  // the grid alone: no terrain tiles made
    // The hole (90-135 E, 0-45 N) holds the missing value; its neighbour to the west does not.
    const auto height = [&](float lon, float lat) {
        // Column 0 starts at -180 and row 0 at -90. Position (100, 30) is column 1592 and row 682,
        // inside the missing block.
        const int j = int((lon + 180) / g.cell_size), i = int((lat + 90) / g.cell_size);
        return g.heights[size_t(i) * g.columns + j];
    };
    EXPECT_EQ(height(100, 30), g.missing);
    EXPECT_GT(height(86.9f, 28.0f), 5000);
    // Draping reads height 0 there.
    mElevationGrid grid;
    grid.columns = g.columns;
    grid.rows = g.rows;
    grid.west = g.corner_x;
    grid.south = g.corner_y;
    grid.cellsize = g.cell_size;
    // The marker must be the one the grid was filled with; with another, the gap would be taken
    // for real heights.
    grid.nodata = g.missing;
    grid.data = g.heights;
    EXPECT_EQ(mGraphicMapUtil::find_elevation(grid, 100, 30), 0);
    EXPECT_GT(mGraphicMapUtil::find_elevation(grid, 86.9f, 28.0f), 4000);
}

TEST_F(TiledLayerTest, ElevationTilesStopAtTheFinestShippedLevel) {
    mGraphicComponent::dimension = GRAPHICS_3D_SPHERE;
    mMapTileSystem gtopo(2);  // the levels of Blue Marble, as when it is the tile set
    gtopo.SetScreenDPI(227);
    HoledGTOPO30 model(&gtopo, "");
    // Moves the shared system to level 7 first, so that the model's own level is seen to stop at
    // 2.
    gtopo.TileNeedUpdate(gtopo.level_table[7].mapScale * 1.01f);
    EXPECT_EQ(gtopo.GetCurrentLevel(), 7);
    EXPECT_EQ(model.level(), 2);
    EXPECT_TRUE(model.UpdateTilesFor(80, 100, 25, 40, gtopo.level_table[7].mapScale * 1.01f));
    // 80 to 100 E touches columns 5 and 6, and 25 to 40 N stays in row 1.
    EXPECT_EQ(model.asked, (std::vector<std::string>{gtopo.GetTileKeyByTileXY(5, 1, 2),
                                                     gtopo.GetTileKeyByTileXY(6, 1, 2)}));
    EXPECT_EQ(model.terrain_ids().size(), 2u);
    EXPECT_EQ(rec->count("createTerrainTile"), 2);
    // Tiles leave the view into the cache and keep their terrain tiles.
    model.UpdateTilesFor(-10, 10, 25, 40, gtopo.level_table[7].mapScale * 1.01f);
    // The second view, 10 W to 10 E, adds the tiles of columns 3 and 4. The first two are out of
    // view but keep their terrain tiles for a quick return.
    EXPECT_EQ(rec->count("deleteTerrainTile"), 0);
    model.RemoveTiles();
    // Two tiles in view and two in the cache: RemoveTiles has to release both groups.
    EXPECT_EQ(rec->count("deleteTerrainTile"), 4);
    EXPECT_EQ(model.tile_cache().count(), 0u);
}

// GTOPO30 whose tile of one key comes as a 16 x 16 grid.
class OddGTOPO30 : public mTiledElevationModelGTOPO30 {
  public:
    OddGTOPO30(mMapTileSystem* t, std::string odd)
        : mTiledElevationModelGTOPO30(nullptr, t), odd(odd) {}
    std::string odd;

  protected:
    void RetrieveTileData(const std::string& key, int tx, int ty) override {
        if (key != odd) return mTiledElevationModelGTOPO30::RetrieveTileData(key, tx, ty);
        micaps_terrain_map small;
        small.ncols = small.nrows = 16;
        // 16 cells of 2.8125 degrees still span the full 45, so only the number of cells is out of
        // line, not the area.
        small.cellsize = 45.0f / 16;
        small.xllcorner = -180 + 45.0f * tx;
        // The southern edge of a level-2 row: 45 for row 0 and 0 for row 1.
        small.yllcorner = 45.0f - 45.0f * ty;
        small.NODATA_value = -9999;
        small.data = static_cast<float*>(std::malloc(sizeof(float) * 256));
        for (int i = 0; i < 256; ++i) small.data[i] = 1234;
        // Goes in the same way as a tile read from a file, so the size check is met further on.
        AddTerrainTile(small, key, tx, ty);
    }
};

TEST_F(TiledLayerTest, TileOfAnotherSizeIsLeftOutOfTheGlobalGridWithAMessage) {
    mMapTileSystem gtopo(1);
    OddGTOPO30 model(&gtopo, gtopo.GetTileKeyByTileXY(6, 1, 2));
    testing::internal::CaptureStderr();
    model.CreateGlobalElevationTile();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is 16 x 16, not 256 x 256"), std::string::npos) << err;
    const mTerrainTile& g = model.global_tile();
    ASSERT_EQ(g.columns, 2048);
    const int j = int((100 + 180) / g.cell_size), i = int((30 + 90) / g.cell_size);
    // The odd tile holds 1234 throughout. Finding the missing value here shows that none of it was
    // copied or stretched into the grid.
    EXPECT_EQ(g.heights[size_t(i) * g.columns + j], g.missing);
}

// Blue Marble whose tile of one key comes as a 16 x 16 picture.
class OddBMNG : public mGraphicLayerBMNG {
  public:
    using mGraphicLayerBMNG::mGraphicLayerBMNG;
    // Set after construction, so the mosaic built by the constructor still has the normal tile;
    // the test has to build it anew.
    std::string odd;

  protected:
    void RetrieveTileImage(const std::string& key, int tx, int ty) override {
        if (key != odd) return mGraphicLayerBMNG::RetrieveTileImage(key, tx, ty);
        // Opaque white, alpha included, so a transparent block in the mosaic can't come from this
        // picture.
        const std::vector<unsigned char> px(16 * 16 * 4, 255);
        // The four numbers are the corners of level-1 tile (1, 0): 90 W, 90 N and 0 E, 0 N. They
        // fit no other tile, so odd must name this one.
        AddTileImageRes(key, tx, ty, 16, 16, -90, 90, 0, 0, px.data());
    }
};

TEST_F(TiledLayerTest, TileOfAnotherSizeIsLeftOutOfTheMosaicWithAMessage) {
    rec->maxTextureSize = 1024;
    OddBMNG layer(nullptr, &system);
    layer.odd = key(1, 0, 1);
    testing::internal::CaptureStderr();
    // Built again now that the odd key is known; this time the override supplies the tile.
    layer.CreateCoatingTileMosaic();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is 16 x 16, not 256 x 256"), std::string::npos) << err;
    const mGraphicImage2D* m = layer.mosaic_tile().image;
    ASSERT_NE(m, nullptr);
    // The lambda below counts on rows of 1024 pixels, so the test must stop here at any other
    // width.
    ASSERT_EQ(m->width, 1024);
    // Its block (columns 256-511, rows 256-511 from the bottom) stays transparent; its neighbour
    // does not.
    const auto alpha = [&](int x, int y) {
        return (*m->pixel_data())[(size_t(y) * 1024 + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(300, 400), 0);
    // Column 600 is in the next block to the east, columns 512 to 767, which was filled from its
    // own file.
    EXPECT_EQ(alpha(600, 400), 255);
}

}  // namespace
