/*
 * Converts between angles in degrees and Cartesian coordinates, in a geographic and a spherical
 * form. In both, y points to the north pole, z to longitude 0 on the equator and x to longitude
 * 90. The geographic pair takes and returns its radius in metres but uses coordinates in Earth
 * radii; the spherical pair applies no scale.
 */
#include "util/mGlobe.h"

#include <cmath>

const double kEarthRadiusMetres = 6371110.0;

namespace {
// These rounded factors are what the globe geometry has always been built with.
const double kDegToRad = 0.01745329;
const double kRadToDeg = 57.29577951;
}  // namespace

float geographic2cardisian(float radius, float lon, float lat, float* x, float* y, float* z) {
    double r = radius / kEarthRadiusMetres;
    // Latitude becomes the angle from the pole. Longitude 90, latitude 0 at one Earth radius gives
    // about (1, 0, 0).
    double theta = (90.0 - lat) * kDegToRad;
    double lambda = (lon < 0 ? lon + 360.0 : double(lon)) * kDegToRad;
    *x = static_cast<float>(std::sin(theta) * r * std::sin(lambda));
    *y = static_cast<float>(std::cos(theta) * r);
    *z = static_cast<float>(std::sin(theta) * r * std::cos(lambda));
    return *z;
}

void cardisian2geographic(float x, float y, float z, float* radius, float* lon, float* lat) {
    double s = double(x) * x + double(y) * y + double(z) * z;
    double len = std::sqrt(s);
    *radius = static_cast<float>(len * kEarthRadiusMetres);
    // Near the centre the direction is meaningless and the division by len could be by zero, so
    // both angles are set to 0.
    if (s < 1e-6) {
        *lon = 0.0f;
        *lat = 0.0f;
        return;
    }
    double lambda = std::atan2(double(x), double(z)) * kRadToDeg;
    if (lambda < 0) lambda += 360.0;
    double c = y / len;
    // Rounding could push the quotient slightly outside -1 to 1, where acos returns NaN.
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    double theta = std::acos(c) * kRadToDeg;
    *lon = static_cast<float>(lambda > 180.0 ? lambda - 360.0 : lambda);
    *lat = static_cast<float>(90.0 - theta);
}

void spherical2cardisian(float r, float theta, float phi, float* x, float* y, float* z) {
    double t = theta * kDegToRad, p = phi * kDegToRad;
    *x = static_cast<float>(r * std::sin(t) * std::sin(p));
    *y = static_cast<float>(r * std::cos(t));
    *z = static_cast<float>(r * std::sin(t) * std::cos(p));
}

int cardisian2spherical(float x, float y, float z, float* radius, float* theta, float* phi) {
    double s = double(x) * x + double(y) * y + double(z) * z;
    // Too close to the origin for a direction: theta and phi keep their old values, and the caller
    // must check for -1.
    if (s < 1e-6) {
        *radius = static_cast<float>(s);
        return -1;
    }
    double r = std::sqrt(s);
    double c = y / r;
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    double p = std::atan2(double(x), double(z)) * kRadToDeg;
    if (p < 0) p += 360.0;
    *radius = static_cast<float>(r);
    *theta = static_cast<float>(std::acos(c) * kRadToDeg);
    *phi = static_cast<float>(p);
    return 0;
}

// Maps -90 to 270; azimuth2lon turns 270 back into -90.
float lon2azimuth(float lon) { return lon < 0 ? lon + 360.0f : lon; }
float azimuth2lon(float azimuth) { return azimuth > 180.0f ? azimuth - 360.0f : azimuth; }
float lat2zenith(float lat) { return 90.0f - lat; }
float zenith2lat(float zenith) { return 90.0f - zenith; }
// The metres count from the Earth's centre, not its surface: 6371110 gives 1.
float alt2radius(float metres) { return static_cast<float>(metres / kEarthRadiusMetres); }
float radius2alt(float units) { return static_cast<float>(units * kEarthRadiusMetres); }
