/*
 * Draws the base map from batch lists and meshes, building what a pass needs the first time it is
 * asked for. A line pass loads absent data, records its list if the built flag is down, sets width
 * and colour, then replays the list, or draws directly when its id is 0. In the flat chart fills
 * are replayed lists; in the 3D views the land, country and province fills are meshes drawn with
 * the depth test off. The province shapes serve both as fills and as the stencil mask.
 */
#include <algorithm>

#include "map/mGraphicMap.h"
#include "mgral/mgral.h"

// The passes the canvas calls every frame; lazily built lists are recorded
// here on first use.

namespace {

bool flat() { return mGraphicComponent::dimension == GRAPHICS_2D_PLANE; }

// Provinces and countries without triangles get no list when their meshes are built, so the loops
// below can pass such slots unchecked.
void draw_mesh(mGraphicMesh& mesh) {
    if (mesh.batch_list) mesh.Draw();
}

}  // namespace

void mGraphicMap::Draw() {
    const tagMapColor& c = *GetCurrentMapColor();
    // The passes change the shared line width and the last line puts it back; a return added in
    // between would leave later drawing with the wrong width.
    float savedWidth = mgral::getLineWidth();
    int province = param.ShowProvince;

    mgral::setLineWidth(1);
    set_color(c.LandBorder);
    if (province == 0) {
        if (use_fine_coast()) replay_fine_coast();
        else replay(list_world, [this] { draw_map(); });
    }

    mgral::setLineWidth(2);
    if (param.ShowWorldBorder) {
        // Once the tried flag is up, a map that is still empty no longer triggers a load each
        // frame.
        if (worldborder_map.empty() && !worldborder_tried) init_worldborder();
        if (!worldborder_lists_built) create_worldborder_list();
        set_color(c.Country);
        if (use_fine_coast() && !worldborder_map_fine.empty()) replay_fine_worldborders();
        else replay(list_worldborder, [this] { draw_worldborders(worldborder_map); });
    }

    draw_scale(param.ShowScale != 0);

    if (param.ShowCounty) {
        if (county_map.empty() && !county_tried) init_county();
        if (!county_list_built) {
            list_county = record_list([this] { draw_county(); });
            // Raised even if no list was had: replay then draws the lines directly.
            county_list_built = true;
        }
        // With dynamic content on, county lines are hidden from a scale_bar_length of 400000
        // upward; 399999 still shows them. The list is recorded either way, so dropping below the
        // limit costs no recording.
        if (!(mGraphicComponent::apply_dynamic_content && scale_bar_length >= 400000)) {
            mgral::setLineWidth(1);
            set_color(c.County);
            replay(list_county, [this] { draw_county(); });
        }
    }

    if (param.ShowCountry != 0) {
        // Lists are recorded before a colour is set: recording sets colours of its own.
        if (province != 0 && !province_lists_built) create_chinaprovince_list();
        mgral::setLineWidth(1);
        set_color(c.Province);
        if (province != 0) {
            // Keeps the index inside the slot arrays: -3 becomes 0, and a number past the end
            // becomes the last slot.
            int n = std::min(std::max(province, 0), MAP_PROVINCE_SLOTS - 1);
            replay(list_province_outline[n], [this, n] { draw_onechinaprovince(n); });
        } else {
            replay(list_province, [this] { draw_province(); });
            set_color(c.MyCountry);
            mgral::setLineWidth(2);
            replay(list_country, [this] { draw_country(); });
        }
    }

    if (param.ShowRiver) {
        mgral::setLineWidth(1);
        set_color(c.River);
        replay(list_river, [this] { draw_river(); });
    }

    if (param.ShowLonLatGrid) {
        set_color(c.Grid);
        replay(list_grid, [this] { draw_grid(); });
        // The numbers in the map's text colour, toned toward the grid's: readable on land and sea.
        // The page's frame numbers the lines itself.
        set_color(graticule_number_color(c));
        const bool framed = layout && layout->LayoutView && layout->UseMapGrid;
        // Only the flat chart leaves the numbers to the page; the 3D views draw them even in a
        // framed layout.
        if (!framed || mGraphicComponent::dimension != GRAPHICS_2D_PLANE) draw_lonlat_number();
    }
    if (param.ShowChinaSouthSea) draw_chinasouthsea(false);
    if (param.ShowCity) draw_cities();
    mgral::setLineWidth(savedWidth);
}

// The edges shown depend on where the eye is, so they are worked out on each call and not kept in
// a list.
void mGraphicMap::DrawBoxOutline() {
    if (mGraphicComponent::dimension != GRAPHICS_3D_CUBE) return;
    float savedWidth = mgral::getLineWidth();
    mgral::setLineWidth(1);
    set_color(GetCurrentMapColor()->Grid);
    draw_box_outline();
    mgral::setLineWidth(savedWidth);
}

void mGraphicMap::DrawShadeMap() {
    set_color(GetCurrentMapColor()->Ocean);
    replay(list_ocean, [this] { draw_ocean(); });
    if (mGraphicComponent::theme != GRAPHICS_THEME_MODERN) return;
    // Map tiles replace the land fill, except when drawing is confined to a province.
    if (param.MapTileResource != 0 && !param.DrawInProvince) return;

    // Recorded in the theme of its time: a theme switch records it again.
    if (shade_land_theme != int(mGraphicComponent::theme)) record_shade_land();
    if (flat()) {
        if (use_fine_coast()) replay_fine_shade_land();
        else replay(list_shade_land, [this] { draw_shade_map(); });
    } else {
        // The fills lie over the ocean just drawn, so call order, not depth, has to decide what
        // covers what.
        mgral::enableDepthTest(false);
        draw_mesh(land_mesh_for_scale());
        mgral::enableDepthTest(true);
    }

    if (param.ShadeWorldRegions) {
        if (!world_regions_loaded) init_worldregions();
        if (!worldregion_lists_built) create_worldregions_list();
        if (flat()) {
            for (int row = 0; row < MAP_COUNTRY_COUNT; ++row)
                if (list_country_shade[row]) mgral::executeBatchList(list_country_shade[row]);
        } else {
            mgral::enableDepthTest(false);
            for (auto& mesh : country_meshes) draw_mesh(mesh);
            mgral::enableDepthTest(true);
        }
        // Country shading excludes province shading: with both switched on, only the countries are
        // filled.
        return;
    }

    if (param.ShadeProvince) {
        if (!province_lists_built) create_chinaprovince_list();
        int chosen = std::min(std::max(param.ShowProvince, 0), MAP_PROVINCE_SLOTS - 1);
        if (flat()) {
            // A chosen province is filled alone. With 0, the slots from the last down to 1 are
            // filled and slot 0, the nation's own outline, is left out.
            if (chosen != 0)
                replay(list_province_shade[chosen],
                       [this, chosen] { draw_shade_onechinaprovince(chosen); });
            else
                for (int n = MAP_PROVINCE_SLOTS - 1; n >= 1; --n)
                    if (list_province_shade[n]) mgral::executeBatchList(list_province_shade[n]);
        } else {
            mgral::enableDepthTest(false);
            if (chosen != 0) draw_mesh(province_meshes[chosen]);
            else
                for (int n = MAP_PROVINCE_SLOTS - 1; n >= 1; --n) draw_mesh(province_meshes[n]);
            mgral::enableDepthTest(true);
        }
    }
}

// The shape drawn between enabling and applying the stencil becomes the mask, so nothing else may
// be drawn there; that is why the lists are built beforehand. Without DrawInProvince, lifting the
// mask needs force just as setting it does.
void mGraphicMap::ApplyMask(bool enable, bool force) {
    if (!param.DrawInProvince && !force) return;
    if (!province_lists_built) create_chinaprovince_list();
    if (!enable) {
        mgral::enableStencilTest(false);
        return;
    }
    mgral::enableStencilTest(true);
    int n = std::min(std::max(param.ShowProvince, 0), MAP_PROVINCE_SLOTS - 1);
    if (flat()) replay(list_province_shade[n], [this, n] { draw_shade_onechinaprovince(n); });
    else draw_mesh(province_meshes[n]);
    mgral::applyStencilTest();
}

bool mGraphicMap::DrawsImagery() const { return param.MapTileResource != 0 && tile_layer; }

void mGraphicMap::DrawTerrain() {
    if (param.MapTileResource != 0 && tile_layer) tile_layer->Draw();
}
