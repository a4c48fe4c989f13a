/*
 * Turns a longitude and latitude into a point of whichever view the shared
 * mGraphicComponent::dimension selects, and sets the colour for later drawing. The point is usable
 * only when the call returns true.
 */
#include "graphics/chart/mChartPoint.h"

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGlobe.h"

bool chart_point_in_view(float lon, float lat, tag_mpoint* out) {
    out->x = out->y = out->z = 0.0f;
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE: return project_world2image(hMP, out->x, out->y, 1, lon, lat) == 0;
        case GRAPHICS_3D_CUBE: {
            float x = 0, y = 0;
            // Image y is negated for the box, so a projected (3, 5) becomes (3, -5, 0.01).
            if (project_world2image(hMP3d, x, y, 1, lon, lat) != 0) return false;
            *out = {x, -y, 0.01f};
            return true;
        }
        default:
            geographic2cardisian(mGraphicComponent::sphere_radius * 1.01f, lon, lat, &out->x,
                                 &out->y, &out->z);
            return true;
    }
}

void chart_select_color(unsigned int packed) {
    float r, g, b, a;
    mcolor_get_norm_component(packed, r, g, b, a);
    mgral::foregroundColor4f(r, g, b, a);
}
