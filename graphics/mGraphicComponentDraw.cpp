// Drawing helpers of mGraphicComponent: the flat form passes on to the toolkit
// with the view scale, the box form adds the 3D placement, and the globe form
// lays the mark tangent to the sphere at the latitude and longitude of its point.
#include <cmath>

#include "graphics/mGraphicComponent.h"
#include "mgral/mgral.h"
#include "util/mColor.h"
#include "util/mGlobe.h"

namespace {

// Latitude and longitude (degrees) of a globe point; false for the zero vector.
bool globe_orientation(float x, float y, float z, float* lat, float* lon) {
    // The outputs are set only on success. The globe helpers return without drawing when this
    // fails, since a mark at the centre of the sphere has no surface to lie on.
    float radius, zenith, azimuth;
    if (cardisian2spherical(x, y, z, &radius, &zenith, &azimuth) != 0) return false;
    *lat = zenith2lat(zenith);
    *lon = azimuth2lon(azimuth);
    return true;
}

// Sets the toolkit's current colour, which the following shapes pick up, so it must be called
// before each shape that changes colour.
void colour(unsigned int packed) {
    float r, g, b, a;
    mcolor_get_norm_component(packed, r, g, b, a);
    mgral::foregroundColor4f(r, g, b, a);
}

// The three marks of a city of the given level, drawn by `shape(code, size)`.
template <class Shape>
void city_marks(int level, float unit, Shape shape) {
    // Level 0 gives three units, level 1 two, and all higher levels one; without the lower bound
    // level 3 would have size 0. With a unit of 0.1 the sizes are 0.3, 0.2 and 0.1.
    float s = std::fmax((3 - level) * unit, unit);
    colour(0xffffffff);
    shape(0, s);
    colour(0xff000000);
    shape(6, s);
    // The inner mark comes last so that it is painted over the white base, and it is smaller so
    // that the rim stays visible: 0.24 at level 0 and 0.1 at level 1 for a unit of 0.1. Higher
    // levels have none.
    if (level == 0) {
        colour(0xffff8040);
        shape(7, 0.8f * s);
    } else if (level == 1) {
        colour(0xff000000);
        shape(0, 0.5f * s);
    }
}

const float kDegree = 0.017453292f;
const float k150 = 2.6179938f;  // 150 degrees in radians

}  // namespace

void mGraphicComponent::drawString(const char* text, float x, float y, float charOffset,
                                   float lineOffset, float angle, float size) {
    mgral::drawString(text, x, y, charOffset, lineOffset, angle, 0.6f * size, scale);
}

void mGraphicComponent::drawString(const wchar_t* text, float x, float y, float charOffset,
                                   float lineOffset, float angle, float size) {
    mgral::drawString(text, x, y, charOffset, lineOffset, angle, 0.6f * size, scale);
}

void mGraphicComponent::drawString3dcube(const char* text, float a1, float a2, float a3, float a4,
                                         float a5, float a6, float a7, float a8, float a9,
                                         float a10) {
    // Size and angles pass through unchanged; the reduction to six tenths belongs to the flat form
    // only.
    mgral::drawString3(text, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, scale);
}

void mGraphicComponent::drawString3dcube(const wchar_t* text, float a1, float a2, float a3,
                                         float a4, float a5, float a6, float a7, float a8, float a9,
                                         float a10) {
    mgral::drawString3(text, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, scale);
}

void mGraphicComponent::drawString3dsphere(const char* text, float a1, float a2, float a3, float a4,
                                           float a5, float a6, float a7, float a8, float a9,
                                           float a10) {
    float lat, lon;
    if (!globe_orientation(a7, a8, a9, &lat, &lon)) return;
    // The globe point in a7 to a9 only supplies the direction and is replaced by the angles -lat,
    // lon and 0. They are the same angles from which drawVectorArrow3d builds its rotation, so
    // texts and arrows at one point lie in the same tangent plane.
    mgral::drawString3(text, a1, a2, a3, a4, a5, a6, -lat, lon, 0.0f, a10, scale);
}

void mGraphicComponent::drawString3dsphere(const wchar_t* text, float a1, float a2, float a3,
                                           float a4, float a5, float a6, float a7, float a8,
                                           float a9, float a10) {
    float lat, lon;
    if (!globe_orientation(a7, a8, a9, &lat, &lon)) return;
    mgral::drawString3(text, a1, a2, a3, a4, a5, a6, -lat, lon, 0.0f, a10, scale);
}

void mGraphicComponent::drawStation(float x, float y, float dx, float dy) {
    mgral::drawStationAsDot(x, y, dx, dy, 0.2f, scale);
}

void mGraphicComponent::drawStation3dcube(float a1, float a2, float a3, float a4, float a5,
                                          float a6) {
    // The three zeros are the rotation: a mark in the box stays parallel to its x-y plane. The
    // globe form puts -lat and lon there and halves the dot from 0.2 to 0.1.
    mgral::drawStationAsDot3(a1, a2, a3, a4, a5, a6, 0.0f, 0.0f, 0.0f, 0.2f, scale);
}

void mGraphicComponent::drawStation3dsphere(float a1, float a2, float a3, float a4, float a5,
                                            float a6) {
    float lat, lon;
    if (!globe_orientation(a1, a2, a3, &lat, &lon)) return;
    mgral::drawStationAsDot3(a1, a2, a3, a4, a5, a6, -lat, lon, 0.0f, 0.1f, scale);
}

void mGraphicComponent::drawWind(float speed, float direction, float x, float y, float size) {
    mgral::drawWind(speed, direction, x, y, size, scale);
}

void mGraphicComponent::drawWind(int code, float direction, float x, float y, float size) {
    mgral::drawWind(code, direction, x, y, size, scale);
}

void mGraphicComponent::drawWind3dcube(float speed, float direction, float x, float y, float z,
                                       float size) {
    mgral::drawWind3(speed, direction, x, y, z, 0.0f, 0.0f, 0.0f, size, scale);
}

void mGraphicComponent::drawWind3dcube(int code, float direction, float x, float y, float z,
                                       float size) {
    mgral::drawWind3(code, direction, x, y, z, 0.0f, 0.0f, 0.0f, size, scale);
}

void mGraphicComponent::drawWind3dsphere(float speed, float direction, float x, float y, float z,
                                         float size) {
    float lat, lon;
    if (!globe_orientation(x, y, z, &lat, &lon)) return;
    // The direction is passed on as given, because turning by -lat and lon already lines the mark
    // up with local north; compute_wind_delta returns 0 on the globe for the same reason.
    mgral::drawWind3(speed, direction, x, y, z, -lat, lon, 0.0f, size, scale);
}

void mGraphicComponent::drawWind3dsphere(int code, float direction, float x, float y, float z,
                                         float size) {
    float lat, lon;
    if (!globe_orientation(x, y, z, &lat, &lon)) return;
    mgral::drawWind3(code, direction, x, y, z, -lat, lon, 0.0f, size, scale);
}

void mGraphicComponent::drawWeatherSymbol(int code, float x, float y, float dx, float dy,
                                          int index) {
    mgral::drawWeatherSymbol(code, x, y, dx, dy, 0.15f, scale, index);
}

void mGraphicComponent::drawWeatherSymbol3dcube(int code, float a1, float a2, float a3, float a4,
                                                float a5, float a6, int index) {
    // The box uses twice the symbol size of the flat and globe forms, 0.3 against 0.15.
    mgral::drawWeatherSymbol3(code, a1, a2, a3, a4, a5, a6, 0.0f, 0.0f, 0.0f, 0.3f, scale, index);
}

void mGraphicComponent::drawWeatherSymbol3dsphere(int code, float a1, float a2, float a3, float a4,
                                                  float a5, float a6, int index) {
    float lat, lon;
    if (!globe_orientation(a1, a2, a3, &lat, &lon)) return;
    mgral::drawWeatherSymbol3(code, a1, a2, a3, a4, a5, a6, -lat, lon, 0.0f, 0.15f, scale, index);
}

void mGraphicComponent::drawShape(int code, float x, float y, float angle, float size) {
    mgral::drawGeometricShape(code, x, y, angle, size, scale);
}

void mGraphicComponent::drawShape3dcube(int code, float x, float y, float z, float angle,
                                        float size) {
    mgral::drawGeometricShape3(code, x, y, z, 0.0f, 0.0f, angle, size, scale);
}

void mGraphicComponent::drawShape3dsphere(int code, float x, float y, float z, float angle,
                                          float size) {
    float lat, lon;
    if (!globe_orientation(x, y, z, &lat, &lon)) return;
    // The caller's angle goes in the third place, after the two that lay the shape on the sphere,
    // the same place it has in the box form.
    mgral::drawGeometricShape3(code, x, y, z, -lat, lon, angle, size, scale);
}

void mGraphicComponent::drawCity(int level, float x, float y) {
    city_marks(level, 0.1f,
               [&](int code, float s) { mgral::drawGeometricShape(code, x, y, 0.0f, s, scale); });
}

void mGraphicComponent::drawCity3dcube(int level, float x, float y, float z) {
    city_marks(level, 0.1f, [&](int code, float s) {
        mgral::drawGeometricShape3(code, x, y, z, 0.0f, 0.0f, 0.0f, s, scale);
    });
}

void mGraphicComponent::drawCity3dsphere(int level, float x, float y, float z) {
    float lat, lon;
    if (!globe_orientation(x, y, z, &lat, &lon)) return;
    // The orientation is worked out once and shared by all marks of the city, so they stay in one
    // plane. The unit is half that of the flat and box forms, giving 0.15 for level 0.
    city_marks(level, 0.05f, [&](int code, float s) {
        mgral::drawGeometricShape3(code, x, y, z, -lat, lon, 0.0f, s, scale);
    });
}

// The direction is where the flow comes from, clockwise from north, and the arrow points where it
// goes: 270 gives a = 0, an arrow to the right. The angle is negated in the sine and cosine
// because y runs down in the plane, so direction 0 points down.
void mGraphicComponent::drawVectorArrow(float length, float direction, float x, float y) {
    float a = (270.0f - direction) * kDegree;
    // Dividing by the scale cancels the zoom, so the arrow keeps its length on the screen: length
    // 20 at scale 2 is 10 image units.
    float L = length / scale;
    float h = 4.0f / scale;
    float tx = x + std::cos(-a) * L, ty = y + std::sin(-a) * L;
    // The points are read in pairs as three strokes, the shaft and two barbs, which is why the tip
    // appears three times. The barbs leave the tip 150 degrees off the shaft, so they fold back at
    // 30 degrees: at scale 1 with a = 0 they end about 3.46 behind the tip and 2 to either side.
    tag_mpoint p[6] = {
        {x, y, 0.0f},   {tx, ty, 0.0f},
        {tx, ty, 0.0f}, {tx + h * std::cos(k150 - a), ty + h * std::sin(k150 - a), 0.0f},
        {tx, ty, 0.0f}, {tx + h * std::cos(-k150 - a), ty + h * std::sin(-k150 - a), 0.0f}};
    mgral::drawGeometricObject(1, p, 6);
}

void mGraphicComponent::drawVectorArrow3d(float length, float direction, float x, float y,
                                          float z) {
    // The identity serves the box, where the arrow stays in the plane of constant z.
    float R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool globe = dimension == GRAPHICS_3D_SPHERE;
    if (globe) {
        float lat, lon;
        if (!globe_orientation(x, y, z, &lat, &lon)) return;
        // Turns by -lat about x, then by lon about y. The columns become local east, local north
        // and the outward normal, with the poles on the y axis. At latitude 0 and longitude 90,
        // east is (0, 0, -1), north (0, 1, 0) and the normal (1, 0, 0).
        float A = -lat * kDegree, B = lon * kDegree;
        float sa = std::sin(A), ca = std::cos(A), sb = std::sin(B), cb = std::cos(B);
        float rot[3][3] = {{cb, sa * sb, ca * sb}, {0.0f, ca, -sa}, {-sb, sa * cb, ca * cb}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) R[i][j] = rot[i][j];
    }
    float a = (270.0f - direction) * kDegree;
    // Shaft and head both take the flat sizes times 0.005, as 0.02 is 4 * 0.005, so the arrow
    // keeps its proportions; change both together.
    float L = length * 0.005f / scale;
    float h = 0.02f / scale;
    // Here y points up, so the angle is used without the sign change of the flat form.
    float tx = std::cos(a) * L, ty = std::sin(a) * L;
    float local[6][2] = {{0.0f, 0.0f}, {tx, ty},
                         {tx, ty},     {tx + h * std::cos(a + k150), ty + h * std::sin(a + k150)},
                         {tx, ty},     {tx + h * std::cos(a - k150), ty + h * std::sin(a - k150)}};
    tag_mpoint p[6];
    for (int i = 0; i < 6; ++i) {
        // The arrow is flat, so only the first two columns of R are needed. The position is added
        // after the turn, which keeps the tail, local (0, 0), exactly on the given point.
        float u = local[i][0], v = local[i][1];
        p[i].x = R[0][0] * u + R[0][1] * v + x;
        p[i].y = R[1][0] * u + R[1][1] * v + y;
        p[i].z = R[2][0] * u + R[2][1] * v + z;
    }
    mgral::drawGeometricObject(1, p, 6);
}
