/*
 * Writes the view's scale and offsets into static members of mGraphicComponent, where they stay
 * after the call, then draws map and layers in a fixed order; a null map or layer list is skipped.
 */
#include "app/mgui2/mguiHostClient.h"

#include "graphics/graphicsLayerManager.h"
#include "graphics/mGraphicComponent.h"
#include "map/mGraphicMap.h"

void mguiHostClient::draw(float scale, float offsetx, float offsety) const {
    mGraphicComponent::scale = scale;
    mGraphicComponent::offsetx = offsetx;
    mGraphicComponent::offsety = offsety;
    mGraphicComponent::offsetz = 0;
    if (map) {
        map->DrawShadeMap();
        map->ApplyMask(true, false);
        map->DrawTerrain();
    }
    if (layers) layers->draw_graphics(false);
    if (map) map->ApplyMask(false, false);
    if (layers) layers->draw_graphics(true);
    if (map) map->Draw();
}
