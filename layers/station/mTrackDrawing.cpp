/*
 * Turns longitude and latitude into points of the current view kind and draws lines, shapes and
 * labels at them. The coordinates from place go unchanged into SegmentSet, shape and label, and
 * the latter two choose their drawing call by the dimension at that moment. Points must therefore
 * be placed again when the view kind changes.
 */
#include "layers/station/mTrackDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"
#include "util/mSystem.h"

typedef mGraphicComponent C;

namespace track_drawing {

// The result counts, not the point: a refused input or failed projection leaves p at the origin,
// while a failed globe conversion can leave non-finite coordinates in it.
bool place(float lon, float lat, float globe_factor, tag_mpoint& p) {
    p.x = p.y = p.z = 0;
    if (!std::isfinite(lon) || !std::isfinite(lat)) return false;
    if (C::dimension == GRAPHICS_3D_SPHERE) {
        geographic2cardisian(C::sphere_radius * globe_factor, lon, lat, &p.x, &p.y, &p.z);
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    const int handle = C::dimension == GRAPHICS_2D_PLANE ? hMP : hMP3d;
    float x = 0, y = 0;
    if (project_world2image(handle, x, y, 1, lon, lat) != 0) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    p.x = x;
    p.y = C::dimension == GRAPHICS_3D_CUBE ? -y : y;
    return true;
}

// Solves the spherical triangle for the new latitude first, then for the longitude change from it.
// From (0, 0) at bearing 90, s is about 0, so the latitude stays 0 and the longitude grows by d.
// The longitude is not wrapped: 2 degrees east of 179 on the equator gives 181.
void destination(double lon, double lat, double bearing, double distance_km, double* out_lon,
                 double* out_lat) {
    const double rad = M_PI / 180;
    // The arc as an angle in radians; the factor 1000 brings kilometres to the metres of the
    // radius.
    const double d = distance_km * 1000.0 / C::sphere_radius;
    const double phi = lat * rad, lam = lon * rad, b = bearing * rad;
    const double s = std::sin(phi) * std::cos(d) + std::cos(phi) * std::sin(d) * std::cos(b);
    // Rounding can carry s just past 1 near a pole, where asin would return NaN.
    const double phi2 = std::asin(std::max(-1.0, std::min(1.0, s)));
    const double lam2 = lam + std::atan2(std::sin(b) * std::sin(d) * std::cos(phi),
                                         std::cos(d) - std::sin(phi) * std::sin(phi2));
    *out_lat = phi2 / rad;
    *out_lon = lam2 / rad;
}

void SegmentSet::add(unsigned int argb, const tag_mpoint& a, const tag_mpoint& b) {
    // Dropping alpha lets 0xff00ffff and 0x8000ffff share one list.
    std::vector<tag_mpoint>& v = by_color[argb & 0xffffff];
    // Points go in by pairs, so each two consecutive entries are one segment.
    v.push_back(a);
    v.push_back(b);
}

void SegmentSet::draw(float width) const {
    if (by_color.empty()) return;
    mgral::setLineWidth(width);
    for (const auto& entry : by_color) {
        color(entry.first);
        // The entries are const here; the copy gives the call a writable array.
        std::vector<tag_mpoint> v = entry.second;
        mgral::drawGeometricObject(1, v.data(), static_cast<int>(v.size()));
    }
    mgral::setLineWidth(1);
}

void color(unsigned int argb) {
    mgral::foregroundColor3f(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                             (argb & 0xff) / 255.0f);
}

void shape(int code, const tag_mpoint& p, float plane, float box, float globe) {
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawShape(code, p.x, p.y, 0, plane); break;
        case GRAPHICS_3D_CUBE: C::drawShape3dcube(code, p.x, p.y, p.z, 0, box); break;
        default: C::drawShape3dsphere(code, p.x, p.y, p.z, 0, globe); break;
    }
}

void label(const char* text, const tag_mpoint& p, float char_offset, float line_offset,
           float plane_size, float box_size, float globe_size, bool gbk_first) {
    if (!text || !*text) return;
    wchar_t* wide = nullptr;
    const int n = gbk_first ? ConvertStringGBK2W(text, &wide) : ConvertStringA2W(text, &wide);
    const bool use_wide = n > 0 && wide;
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE:
            if (use_wide) C::drawString(wide, p.x, p.y, char_offset, line_offset, 0, plane_size);
            else C::drawString(text, p.x, p.y, char_offset, line_offset, 0, plane_size);
            break;
        case GRAPHICS_3D_CUBE:
            if (use_wide)
                C::drawString3dcube(wide, p.x, p.y, p.z, char_offset, line_offset, 0, 0, 0, 0,
                                    box_size);
            else
                C::drawString3dcube(text, p.x, p.y, p.z, char_offset, line_offset, 0, 0, 0, 0,
                                    box_size);
            break;
        default:
            if (use_wide)
                C::drawString3dsphere(wide, p.x, p.y, p.z, char_offset, line_offset, 0, p.x, p.y,
                                      p.z, globe_size);
            else
                C::drawString3dsphere(text, p.x, p.y, p.z, char_offset, line_offset, 0, p.x, p.y,
                                      p.z, globe_size);
            break;
    }
    // Needed on both paths, as a buffer may exist even when the bytes were drawn; free accepts
    // null.
    std::free(wide);
}

}  // namespace track_drawing
