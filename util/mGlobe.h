#pragma once

// Globe coordinates: a unit sphere for the Earth's radius of 6371110 m, +y to
// the north pole, longitude 0 on +z, 90 E on +x. Angles in degrees.

extern const double kEarthRadiusMetres;  // 6371110

// Globe x, y, z of a point `radius` metres from the centre; returns z.
float geographic2cardisian(float radius, float lon, float lat, float* x, float* y, float* z);
// Distance in metres, longitude -180..180, latitude; a point at the centre gives 0, 0.
void cardisian2geographic(float x, float y, float z, float* radius, float* lon, float* lat);

// theta: polar angle from +y; phi: azimuth from +z toward +x.
void spherical2cardisian(float r, float theta, float phi, float* x, float* y, float* z);
// 0, or -1 for a point within 1e-3 of the origin (radius gets the squared length).
int cardisian2spherical(float x, float y, float z, float* radius, float* theta, float* phi);

float lon2azimuth(float lon);
float azimuth2lon(float azimuth);
float lat2zenith(float lat);
float zenith2lat(float zenith);
float alt2radius(float metres);  // globe units
float radius2alt(float units);   // metres
