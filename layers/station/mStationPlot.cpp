#include "layers/station/mStationPlot.h"

#include <cmath>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"

typedef mGraphicComponent C;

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

void mStationPlot::color(unsigned int argb) const {
    mgral::foregroundColor3f(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                             (argb & 0xff) / 255.0f);
}

void mStationPlot::text(const char* s, float dx, float dy, float plane_size, float box_size,
                        float globe_size) const {
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawString(s, x, y, dx, dy, 0, plane_size); break;
        case GRAPHICS_3D_CUBE: C::drawString3dcube(s, x, y, z, dx, dy, 0, 0, 0, 0, box_size); break;
        default: C::drawString3dsphere(s, x, y, z, dx, dy, 0, x, y, z, globe_size); break;
    }
}

void mStationPlot::symbol(int code, int index, float dx, float dy) const {
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawWeatherSymbol(code, x, y, dx, dy, index); break;
        case GRAPHICS_3D_CUBE: C::drawWeatherSymbol3dcube(code, x, y, z, dx, dy, 0, index); break;
        default: C::drawWeatherSymbol3dsphere(code, x, y, z, dx, dy, 0, index); break;
    }
}

void mStationPlot::wind(float speed, float direction) const {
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
    switch (C::dimension) {
        case GRAPHICS_2D_PLANE: C::drawStation(x, y, 0, 0); break;
        case GRAPHICS_3D_CUBE: C::drawStation3dcube(x, y, z, 0, 0, 0); break;
        default: C::drawStation3dsphere(x, y, z, 0, 0, 0); break;
    }
}
