// Tile pyramid arithmetic of the shipped tile sets and the byte-bounded
// least-recently-used cache.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mMemoryCache.h"

namespace {

TEST(TileSystem, LevelFollowsMapScaleAndScreenResolution) {
    // At 227 dpi and 1:5e7 a screen pixel covers 5e7 * 0.0254 / 227, about 5595 m. Level 3 is
    // coarser at 9784 m and level 4 finer at 4892 m, so 4 is expected; at 96 dpi the pixel covers
    // 13229 m and level 3 is enough. At 1:1e6 each set stops at its own finest level, 7 or 6, and
    // resource 0 has no level at all.
    struct Case {
        int resource, dpi;
        float scale;
        int level;
    } cases[] = {
        {2, 227, 5e7f, 4}, {1, 227, 5e7f, 4}, {2, 227, 1e6f, 7},
        {1, 227, 1e6f, 6}, {2, 227, 8e8f, 0},  // above the level-0 table value
        {2, 96, 5e7f, 3},  {0, 96, 5e7f, -1},
    };
    for (const Case& c : cases) {
        mMapTileSystem t(c.resource);
        t.SetScreenDPI(c.dpi);
        EXPECT_EQ(t.LevelOfMapScale(c.scale), c.level)
            << c.resource << " " << c.dpi << " " << c.scale;
    }
    mMapTileSystem t(2);
    t.SetScreenDPI(227);
    // The call also stores the new level, which is why the same scale asks for no update the
    // second time.
    EXPECT_TRUE(t.TileNeedUpdate(5e7f));
    EXPECT_FALSE(t.TileNeedUpdate(5e7f));
    EXPECT_EQ(t.GetCurrentLevel(), 4);
    // Level 4 has 2 << 4 columns.
    EXPECT_EQ(t.GetXTileCount(), 32);
    // Ground resolution halves level by level; the table is for the equator.
    EXPECT_NEAR(t.level_table[0].groundResolution, 78271.52f, 0.05f);
    EXPECT_NEAR(t.level_table[1].groundResolution * 2, t.level_table[0].groundResolution, 0.01f);
    // Ground resolution shrinks with the cosine of the latitude, which is one half at 60 degrees.
    EXPECT_NEAR(t.GroundResolution(60, 0), t.level_table[0].groundResolution / 2, 0.05f);
}

TEST(TileSystem, ResourceChangeKeepsTheScreenResolution) {
    // The canvas sets the DPI once; a tile set chosen later must not reset it.
    mMapTileSystem t(0);
    t.SetScreenDPI(227);
    t.SetTileResource(2);
    EXPECT_EQ(t.GetScreenDPI(), 227);
    // With the resolution back at 96 dpi this scale would give level 3, as in the table of the
    // test above.
    EXPECT_EQ(t.LevelOfMapScale(5e7f), 4);
    EXPECT_EQ(t.GetTileName(), "BlueMarble");
    EXPECT_EQ(t.GetTileExt(), "bin");
}

TEST(TileSystem, KeysAndCorners) {
    mMapTileSystem t(2);
    // The eastern edge belongs to the last column; it doesn't wrap round to key "0".
    EXPECT_EQ(t.GetTileKeyByLatLong(180, 90, 0), "1");
    EXPECT_EQ(t.GetTileKeyByLatLong(-180, 90, 0), "0");
    // A key has level + 1 digits, each the column bit plus twice the row bit, highest bit first.
    // Column 5 is 101 and row 2 is 010, which gives 1, 2, 1.
    EXPECT_EQ(t.TileXYToQuadKey(5, 2, 2), "121");
    EXPECT_EQ(t.TileXYToQuadKey(1, 0, 0), "1");
    struct Decode {
        const char* key;
        int tx, ty, level;
    } decodes[] = {
        {"121", 5, 2, 2}, {"1x3", 4, 0, 2}, {"19", 2, 0, 1}, {"0", 0, 0, 0}, {"3333", 15, 15, 3}};
    for (const Decode& d : decodes) {
        int tx = -1, ty = -1, level = -1;
        // The level comes from the key's length even when a digit is bad. "1x3" keeps only its
        // first digit, which gives column 4, and the 3 after the x adds nothing.
        t.QuadKeyToTileXY(d.key, tx, ty, level);
        EXPECT_EQ(tx, d.tx) << d.key;
        EXPECT_EQ(ty, d.ty) << d.key;
        EXPECT_EQ(level, d.level) << d.key;
    }
    float lon = 0, lat = 0;
    t.GetTileLatLongByKey("0", lon, lat, 1);
    EXPECT_FLOAT_EQ(lon, -180);
    EXPECT_FLOAT_EQ(lat, 90);
    t.GetTileLatLongByKey("0", lon, lat, 0);
    EXPECT_FLOAT_EQ(lon, 0);
    // Corner 0 gives the eastern edge but the top of the last pixel row, 90 - 255 * 0.703125, not
    // the southern edge at -90.
    EXPECT_FLOAT_EQ(lat, -89.296875f);
    // Every level-2 key names the tile it came from, corners 45 degrees apart.
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 8; ++tx) {
            const std::string key = t.GetTileKeyByTileXY(tx, ty, 2);
            int x = -1, y = -1;
            t.GetTileXYByKey(key, x, y);
            EXPECT_EQ(x, tx);
            EXPECT_EQ(y, ty);
            t.GetTileLatLongByKey(key, lon, lat, 1);
            EXPECT_FLOAT_EQ(lon, -180 + 45.0f * tx);
            EXPECT_FLOAT_EQ(lat, 90 - 45.0f * ty);
            // One degree east and south of the corner is inside the tile, so the position must
            // lead back to the same key.
            EXPECT_EQ(t.GetTileKeyByLatLong(lon + 1, lat - 1, 2), key);
        }
}

TEST(TileSystem, PositionsWrapBeforeTheyAreClamped) {
    mMapTileSystem t(2);
    int px = 0, py = 0, qx = 0, qy = 0;
    struct Case {
        // The second pair is the position expected after wrapping: longitude by 360 and latitude
        // by 180 degrees. Latitude 100 becomes -80; it isn't mirrored at the pole to 80.
        float lon, lat, wlon, wlat;
    } cases[] = {{10, 100, 10, -80}, {190, 10, -170, 10}, {-190, -100, 170, 80}, {0, 270, 0, 90}};
    for (const Case& c : cases) {
        t.LatLongToPixelXY(c.lon, c.lat, 3, px, py);
        t.LatLongToPixelXY(c.wlon, c.wlat, 3, qx, qy);
        EXPECT_EQ(px, qx) << c.lon << " " << c.lat;
        EXPECT_EQ(py, qy) << c.lon << " " << c.lat;
    }
    // At 1e30 a float doesn't change when 360 is taken from it, so wrapping by repeated
    // subtraction would never end.
    t.LatLongToPixelXY(1e30f, -1e30f, 2, px, py);  // finishes, inside the map
    EXPECT_GE(px, 0);
    EXPECT_LT(px, t.GetXMapSize(2));
    EXPECT_EQ(t.GetXMapSize(2), 2048);
    EXPECT_EQ(t.GetYMapSize(2), 1024);
}

struct Blob {
    int value = 0;
};

// Spaces two uses of the cache apart in time, so that which entry is the oldest is never in doubt.
void later() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

TEST(MemoryCache, EvictsLeastRecentlyUsedDownToTheLowWaterMark) {
    // Capacity first, then the low-water mark. The sizes passed to addEntry are the only ones
    // counted; the real size of a Blob plays no part.
    mMemoryCache<Blob> c(1000, 900);
    c.addEntry("A", Blob{1}, 400);
    later();
    c.addEntry("B", Blob{2}, 400);
    later();
    c.addEntry("C", Blob{3}, 400);  // 1200 > 1000: A goes, 400 left is below 900
    EXPECT_FALSE(c.contains("A"));
    EXPECT_TRUE(c.contains("B"));
    EXPECT_TRUE(c.contains("C"));
    EXPECT_EQ(c.used, 800u);
    EXPECT_EQ(c.free_bytes, 200u);
    later();
    ASSERT_NE(c.getEntryByKey("B"), nullptr);  // B is now newer than C
    EXPECT_EQ(c.getEntryByKey("B")->value, 2);
    later();
    // B, C and D would make 1200 again. C is now the oldest and goes, which leaves B and D at 800.
    c.addEntry("D", Blob{4}, 400);
    EXPECT_FALSE(c.contains("C"));
    EXPECT_TRUE(c.contains("B"));
    EXPECT_TRUE(c.contains("D"));
    // The same key replaces the entry and its size.
    c.addEntry("D", Blob{5}, 100);
    EXPECT_EQ(c.used, 500u);
    EXPECT_EQ(c.getEntryByKey("D")->value, 5);
    // Removing an unknown key leaves the byte counts alone.
    c.removeEntryByKey("nothing");
    c.removeEntryByKey("B");
    EXPECT_EQ(c.used, 100u);
    EXPECT_EQ(c.free_bytes, 900u);
}

TEST(MemoryCache, OversizeEntryKeepsUsedAndFreeConsistent) {
    mMemoryCache<Blob> c(1000, 900);
    c.addEntry("A", Blob{1}, 300);
    // An entry larger than the whole cache empties it and is still stored, so used may exceed the
    // capacity.
    c.addEntry("huge", Blob{2}, 1500);
    EXPECT_FALSE(c.contains("A"));
    EXPECT_TRUE(c.contains("huge"));
    EXPECT_EQ(c.used, 1500u);
    // The count is unsigned: 1000 - 1500 would come out as a huge free space.
    EXPECT_EQ(c.free_bytes, 0u);    // not wrapped round
    c.addEntry("B", Blob{3}, 100);  // the huge one goes first
    EXPECT_FALSE(c.contains("huge"));
    EXPECT_EQ(c.used, 100u);
    EXPECT_EQ(c.free_bytes, 900u);
}

TEST(MemoryCache, DefaultsAndCapacityFromMemory) {
    testing::internal::CaptureStderr();
    // Zero is refused for either argument with a message of its own, and the defaults apply: 128
    // MiB and nine tenths of it.
    mMemoryCache<Blob> c(0, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "the specified capacity (0) is invalid\nthe specified lowWater (0) is invalid\n");
    EXPECT_EQ(c.capacity, 134217728u);
    EXPECT_EQ(c.low_water, 134217728u * 9 / 10);
    c.setCapacityFromMemory();
    EXPECT_GT(c.capacity, 0u);
    // The capacity taken from the machine's memory is capped at 256 MiB.
    EXPECT_LE(c.capacity, 268435456u);
    EXPECT_EQ(c.free_bytes, c.capacity);
    c.addEntry("x", Blob{}, 10);
    c.clear();
    EXPECT_EQ(c.count(), 0u);
    EXPECT_EQ(c.used, 0u);
    EXPECT_EQ(c.free_bytes, c.capacity);
}

}  // namespace
