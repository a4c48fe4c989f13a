#include "layers/station/mStationPlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/mGraphicComponent.h"
#include "graphics/mLabelPlacer.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"

typedef mGraphicComponent C;

namespace {

void normalise(float* v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0)
        for (int i = 0; i < 3; ++i) v[i] /= n;
}

}  // namespace

// The backend turns a globe text's offset by the scene's rotation and a symbol's back by it;
// an offset east and north on the tangent plane, turned the other way first, lands where the
// text's own glyphs run, so that a plot keeps its layout however the globe is turned.
void mStationPlot::globe_offset(float dx, float dy, bool symbol, float* out) const {
    float a[3], b[3], e[3], n[3];
    geographic2cardisian(C::sphere_radius, lon - 0.01f, lat, &a[0], &a[1], &a[2]);
    geographic2cardisian(C::sphere_radius, lon + 0.01f, lat, &b[0], &b[1], &b[2]);
    for (int i = 0; i < 3; ++i) e[i] = b[i] - a[i];
    geographic2cardisian(C::sphere_radius, lon, lat - 0.01f, &a[0], &a[1], &a[2]);
    geographic2cardisian(C::sphere_radius, lon, lat + 0.01f, &b[0], &b[1], &b[2]);
    for (int i = 0; i < 3; ++i) n[i] = b[i] - a[i];
    normalise(e);
    normalise(n);
    float v[4] = {dx * e[0] + dy * n[0], dx * e[1] + dy * n[1], dx * e[2] + dy * n[2], 0};
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (symbol) mgral::convertCoordModel2World(v);
    else mgral::convertCoordWorld2Model(v);
    normalise(v);
    for (int i = 0; i < 3; ++i) out[i] = std::isfinite(v[i]) ? v[i] * length : 0;
}

bool mStationPlot::place(CoordinateConverterMap& converter, float longitude, float latitude) {
    lon = longitude;
    lat = latitude;
    z = 0;
    if (C::dimension == GRAPHICS_3D_SPHERE) {
        geographic2cardisian(C::sphere_radius * 1.01f, lon, lat, &x, &y, &z);
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    }
    float X = 0, Y = 0;
    if (project_world2image(converter.projection_handle(), X, Y, 1, lon, lat) != 0) return false;
    x = X;
    y = C::dimension == GRAPHICS_3D_CUBE ? -Y : Y;
    return std::isfinite(X) && std::isfinite(Y);
}

// A flat text's glyphs start two pixels left of its offset of 8 pixels a character and stand
// on a base 10 pixels a line below the dot, 11 pixels high and 3 below it.
void mStationPlot::extend(float x0, float y0, float x1, float y1) const {
    measure->left = std::max(measure->left, -x0);
    measure->top = std::max(measure->top, -y0);
    measure->right = std::max(measure->right, x1);
    measure->bottom = std::max(measure->bottom, y1);
}

void mStationPlot::color(unsigned int argb) const {
    if (measure) return;
    mgral::foregroundColor3f(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                             (argb & 0xff) / 255.0f);
}

namespace {

// A digit's advance in the offset units of the box's and the globe's texts: glyphs of 0.004 a
// font pixel at size 1, offsets of 0.03 (box) or 0.015 (globe), digits of 12.5 font pixels.
float digit_units(float size) {
    const float offset_unit = C::dimension == GRAPHICS_3D_SPHERE ? 0.015f : 0.03f;
    return 12.5f * 0.004f * size / offset_unit;
}

}  // namespace

float mStationPlot::pixel_offset() const {
    const float k = device_pixels_per_unit({x, y, z});
    const float unit = (C::dimension == GRAPHICS_3D_SPHERE ? 0.015f : 0.03f) / C::scale;
    return k > 0 && unit > 0 ? 1 / (k * unit) : 0;
}

void mStationPlot::text(const char* s, float dx, float dy, float plane_size, float box_size,
                        float globe_size) const {
    if (measure && C::dimension == GRAPHICS_2D_PLANE) {
        const float n = static_cast<float>(std::strlen(s));
        const float ox = 8 * (dx < 0 ? dx * n : dx) * plane_size, oy = 10 * dy * plane_size;
        extend(ox - 2, oy - 11 * plane_size, ox + kPlotCharPixels * n * plane_size,
               oy + 3 * plane_size);
        return;
    }
    // As on the flat chart, a text left of the dot ends where a one-digit text would.
    const float size = C::dimension == GRAPHICS_3D_SPHERE ? globe_size : box_size;
    if (C::dimension != GRAPHICS_2D_PLANE && dx < 0)
        dx -= float(std::max<size_t>(std::strlen(s), 1) - 1) * digit_units(size);
    if (measure) {
        measure_scene_text(std::strlen(s), dx, dy, size);
        return;
    }
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawString(s, x, y, dx, dy, 0, plane_size); break;
        case GRAPHICS_3D_CUBE: C::drawString3dcube(s, x, y, z, dx, dy, 0, 0, 0, 0, box_size); break;
        default: {
            float o[3];
            globe_offset(dx, dy, false, o);
            C::drawString3dsphere(s, x, y, z, o[0], o[1], o[2], x, y, z, globe_size);
            break;
        }
    }
}

// A scene text starts at its offset and stands on it (offsets up the screen), its glyphs up to
// 1.7 digit advances high; a little slack about it.
void mStationPlot::measure_scene_text(size_t characters, float dx, float dy, float size) const {
    const float unit = pixel_offset();
    if (!(unit > 0)) return;
    const float a = digit_units(size);
    const float x0 = dx / unit, x1 = (dx + a * (float(characters) + 0.4f)) / unit;
    const float base = -dy / unit;
    extend(x0 - 1, base - 1.7f * a / unit - 1, x1 + 1, base + 0.3f * a / unit + 1);
}

void mStationPlot::symbol(int code, int index, float dx, float dy) const {
    if (measure && C::dimension == GRAPHICS_2D_PLANE) {
        extend(10 * dx - 8, 10 * dy - 8, 10 * dx + 8, 10 * dy + 8);
        return;
    }
    if (measure) {
        // A symbol about its offset, about two globe digits across.
        const float unit = pixel_offset();
        if (!(unit > 0)) return;
        const float half = 1.1f * digit_units(0.4f) / unit;
        extend(dx / unit - half, -dy / unit - half, dx / unit + half, -dy / unit + half);
        return;
    }
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawWeatherSymbol(code, x, y, dx, dy, index); break;
        case GRAPHICS_3D_CUBE: C::drawWeatherSymbol3dcube(code, x, y, z, dx, dy, 0, index); break;
        default: {
            float o[3];
            globe_offset(dx, dy, true, o);
            C::drawWeatherSymbol3dsphere(code, x, y, z, o[0], o[1], o[2], index);
            break;
        }
    }
}

void mStationPlot::wind(float speed, float direction) const {
    if (measure) return;
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE:
            C::drawWind(speed, direction + C::compute_wind_delta(lon, lat), x, y, 0.2f);
            break;
        case GRAPHICS_3D_CUBE:
            C::drawWind3dcube(speed, direction + C::compute_wind_delta(lon, lat), x, y, z, 0.2f);
            break;
        default: C::drawWind3dsphere(speed, direction, x, y, z, 0.12f); break;
    }
}

void mStationPlot::dot() const {
    if (measure) {
        extend(-4, -4, 4, 4);
        return;
    }
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawStation(x, y, 0, 0); break;
        case GRAPHICS_3D_CUBE: C::drawStation3dcube(x, y, z, 0, 0, 0); break;
        default: C::drawStation3dsphere(x, y, z, 0, 0, 0); break;
    }
}
