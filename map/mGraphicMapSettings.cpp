/*
 * Takes over a settings record by comparing it with the stored one, and keeps a set of colours for
 * each theme. Plain switches are just copied, while terrain, tile source and grid spacing lead to
 * rebuilding of display lists, tile layer or graticule. Comparisons come before the stored value
 * is overwritten, since afterwards the change could no longer be seen. Rebuilding of the graticule
 * and the lists waits until the map is ready; until then only the settings are stored.
 */
#include <cstdio>

#include "map/core/mMapGeometry.h"
#include "map/tiles/mGraphicLayerTiledImage.h"
#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mTiledElevationModel.h"
#include "map/core/mMapProjection.h"
#include "map/mGraphicMap.h"
#include "map/mGraphicMapUtil.h"
#include "mgral/mgral.h"

// Applying the settings record and the colour themes: each change rebuilds
// only what depends on it.

void mGraphicMap::set_map_graph_param(const tagGraphicMapParam& p) {
    SetGeographicRegion(p.ShowCountry);
    param.ShowProvince = p.ShowProvince;
    param.ShowWorldBorder = p.ShowWorldBorder;
    param.ShadeWorldRegions = p.ShadeWorldRegions;
    param.ShadeProvince = p.ShadeProvince;
    // Only a switch from off to on resets the flag, so this has to precede the copy below.
    if (p.ShowCounty && !param.ShowCounty) county_tried = false;  // look for the file once more
    param.ShowCounty = p.ShowCounty;
    param.ShowChinaSouthSea = p.ShowChinaSouthSea;
    if (param.ShowChinaSouthSea && inset_map.drawn_lines.empty() && ready()) init_southsea();

    if (p.ShowTerrain != param.ShowTerrain ||
        p.TerrainVerticalScale != param.TerrainVerticalScale) {
        // Taken before the new scale is stored; afterwards the two would be equal and the terrain
        // tiles would never be invalidated.
        bool scaleChanged = p.TerrainVerticalScale != param.TerrainVerticalScale;
        param.ShowTerrain = p.ShowTerrain;
        param.TerrainVerticalScale = p.TerrainVerticalScale;
        terrain_change(scaleChanged);
    }

    if (p.MapTileResource != 0 && p.MapTileResource != param.MapTileResource) {
        param.MapTileResource = p.MapTileResource;
        CreateMapTileLayer();
    } else if (p.MapTileResource == 0) {
        // Storing 0 also makes a later return to the same source count as a change: after 2, 0, 2
        // the layer is created afresh.
        param.MapTileResource = 0;  // the tile layer stays but is not drawn
    }

    param.ShowRiver = p.ShowRiver;
    param.ShowLonLatGrid = p.ShowLonLatGrid;
    param.DrawInProvince = p.DrawInProvince;
    param.ShowCity = p.ShowCity;
    param.ShowScale = p.ShowScale;
    SetGridInterval(p.GridLonInterval, p.GridLatInterval);
}

void mGraphicMap::SetGridInterval(float lonInterval, float latInterval) {
    if (lonInterval == param.GridLonInterval && latInterval == param.GridLatInterval) return;
    // A zero or negative spacing would never reach the end of the graticule.
    if (!(lonInterval > 0) || !(latInterval > 0) || lonInterval > 360 || latInterval > 180) {
        std::fprintf(stderr,
                     "mGraphicMap::SetGridInterval(): bad grid interval %g, %g; kept %g, %g\n",
                     lonInterval, latInterval, param.GridLonInterval, param.GridLatInterval);
        return;
    }
    param.GridLonInterval = lonInterval;
    param.GridLatInterval = latInterval;
    if (!ready()) return;
    // The graticule comes first, because the list records the lines as they are at that moment.
    build_graticule();
    record_grid_list();
}

// Drops the recorded lists and records them again with the new terrain. The flat chart returns at
// once. The county list is only deleted and marked as not built, not recorded here.
void mGraphicMap::terrain_change(bool scaleChanged) {
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE || !ready()) return;
    for (unsigned* id :
         {&list_world, &list_country, &list_province, &list_county, &list_river, &list_grid}) {
        if (*id) mgral::deleteBatchLists(*id, 1);
        *id = 0;
    }
    county_list_built = false;
    // On the globe the map lines themselves depend on the terrain and its scale, so they are
    // mapped again before the lists record them.
    if (mGraphicComponent::dimension == GRAPHICS_3D_SPHERE) {
        float s = vertical_scale();
        mGraphicMapUtil::sphere_map(world_map, terrain_tile, s);
        mGraphicMapUtil::sphere_map(country_map, terrain_tile, s);
        mGraphicMapUtil::sphere_map(county_map, terrain_tile, s);
        build_graticule();
    }
    list_world = record_list([this] { draw_map(); });
    list_country = record_list([this] { draw_country(); });
    list_province = record_list([this] { draw_province(); });
    list_river = record_list([this] { draw_river(); });
    list_grid = record_list([this] { draw_grid(); });
    if (scaleChanged) InvalidateTerrainTiles();
}

tagMapColor* mGraphicMap::GetMapColorByTheme(int theme) {
    // Any theme other than 0 and 1 gets the third set, so the pointer is never null.
    return &colors[theme == 0 ? 0 : theme == 1 ? 1 : 2];
}

tagMapColor* mGraphicMap::GetCurrentMapColor() {
    return GetMapColorByTheme(int(mGraphicComponent::theme));
}

tagMapColor mGraphicMap::GetDefaultMapColor(int theme) const { return default_map_color(theme); }

void mGraphicMap::SetMapColorByTheme(int theme, tagMapColor& c) {
    tagMapColor* stored = GetMapColorByTheme(theme);
    // Compared before the copy below, which would make both land colours equal.
    bool modernLand = stored == &colors[GRAPHICS_THEME_MODERN] && c.LandFill != stored->LandFill;
    *stored = c;
    // The shaded land takes the current theme's colour, as every recording does.
    if (modernLand) record_shade_land();
}

void mGraphicMap::SetCurrentMapColor(tagMapColor& c) {
    int t = int(mGraphicComponent::theme);
    if (t < 0 || t > 2) return;
    SetMapColorByTheme(t, c);
}

// The tiled image layer of the chosen tile set (1 GTOPO30, 2 Blue Marble).
void mGraphicMap::CreateMapTileLayer() {
    // Cleared right after deletion, because the early return below would otherwise leave a
    // dangling pointer.
    delete tile_layer;
    tile_layer = nullptr;
    if (!tile_system || (param.MapTileResource != 1 && param.MapTileResource != 2)) return;
    tile_system->SetTileResource(param.MapTileResource);
    if (param.MapTileResource == 2) tile_layer = new mGraphicLayerBMNG(this, tile_system);
    else tile_layer = new mGraphicLayerGTOPO30(this, tile_system);
    if (elevation) elevation->RemoveTiles();
}
