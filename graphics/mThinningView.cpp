#include "graphics/mThinningView.h"

#include <algorithm>
#include <cmath>

#include "graphics/layoutManager.h"
#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"

namespace {
const float kWholeGlobe[4] = {0, 360, -90, 90};
}  // namespace

mThinningView mThinningView::current() {
    mThinningView v;
    v.dimension = int(mGraphicComponent::dimension);
    v.scale = mGraphicComponent::scale;
    v.offset[0] = mGraphicComponent::offsetx;
    v.offset[1] = mGraphicComponent::offsety;
    v.offset[2] = mGraphicComponent::offsetz;
    // The flat view has no turn; whatever the 3D view holds does not move it.
    if (v.dimension != int(GRAPHICS_2D_PLANE))
        std::copy(mGraphicComponent::quaterion, mGraphicComponent::quaterion + 4, v.rotation);
    if (mgral::_instance) mgral::getViewport(v.viewport);
    return v;
}

bool mThinningView::replaces(const mThinningView& last) const {
    if (dimension != last.dimension || scale != last.scale ||
        !std::equal(viewport, viewport + 4, last.viewport))
        return true;
    const bool moved = !std::equal(offset, offset + 3, last.offset) ||
                       !std::equal(rotation, rotation + 4, last.rotation);
    return moved && mGraphicComponent::update_content;
}

namespace {

// Whether an edge of the box's map shows on the canvas: past it the floor's plane holds no
// places of the map.
bool box_edge_in_view(layoutManager* layout) {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    if (layout) {
        const tagLayoutRect c = layout->GetActualCanvasRect();
        x0 = c.x, y0 = c.y, w = c.width, h = c.height;
    } else {
        int v[4] = {0, 0, 0, 0};
        mgral::getViewport(v);
        x0 = v[0], y0 = v[1], w = v[2], h = v[3];
    }
    const int steps = 16;
    for (int k = 0; k <= steps; ++k) {
        const float t = -1.0f + 2.0f * float(k) / steps;
        const float edges[4][2] = {{t, -1}, {t, 1}, {-1, t}, {1, t}};
        for (const auto& e : edges) {
            int dx = 0, dy = 0;
            mGraphicComponent::convertCoordImage2Dev(e[0], e[1], 0, &dx, &dy);
            if (dx >= x0 && dx <= x0 + w && dy >= y0 && dy <= y0 + h) return true;
        }
    }
    return false;
}

}  // namespace

bool mThinningView::visible_range(layoutManager* layout, float* r) {
    using C = mGraphicComponent;
    r[4] = r[5] = NAN;  // written only when the canvas's centre finds the map
    const bool found = C::getGeographicRange(layout, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]) == 0;
    // The range's corners may lie past the box's map or miss its floor (its home view shows it
    // whole): all of the map is then in view.
    if (C::dimension == GRAPHICS_3D_CUBE && box_edge_in_view(layout)) {
        std::copy(kWholeGlobe, kWholeGlobe + 4, r);
        return true;
    }
    if (!found) return false;
    if (r[2] > r[3]) std::swap(r[2], r[3]);
    if (C::dimension == GRAPHICS_3D_SPHERE && (r[5] < r[2] || r[5] > r[3])) {
        float lo = r[2], hi = r[3];
        r[0] = 0;
        r[1] = 360;
        if (r[5] > hi) {
            r[2] = std::min(lo, hi);
            r[3] = 90;
        } else {
            r[2] = -90;
            r[3] = std::max(-90.0f, hi);
        }
    }
    return true;
}

void mThinningView::spacing_point(const float* r, bool have_range, float grid_lon, float grid_lat,
                                  float* lon, float* lat) {
    if (have_range && std::isfinite(r[4]) && std::isfinite(r[5])) {
        *lon = r[4];
        *lat = r[5];
    } else if (have_range && !std::equal(r, r + 4, kWholeGlobe)) {
        *lon = 0.5f * (r[0] + r[1]);
        *lat = 0.5f * (r[2] + r[3]);
    } else {
        *lon = grid_lon;
        *lat = grid_lat;
    }
}

int mThinningView::step_pixels_sqr(float lon, float lat, float dlon, float dlat) {
    const int ahead = mGraphicComponent::computeDeviceDistanceSqr(lon, lat, lon + dlon, lat + dlat);
    const int back = mGraphicComponent::computeDeviceDistanceSqr(lon, lat, lon - dlon, lat - dlat);
    // A step that cannot be placed (past a pole) gives no distance.
    if (ahead < 0 || back < 0) return std::max(ahead, back);
    return std::min(ahead, back);
}
