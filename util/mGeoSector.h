#pragma once

// A geographic rectangle in degrees: a latitude pair then a longitude pair,
// each pair in either order.
struct mGeoSector {
    float latFrom = 0.0f;
    float latTo = 0.0f;
    float lonFrom = 0.0f;
    float lonTo = 0.0f;

    mGeoSector() = default;
    mGeoSector(float lat0, float lat1, float lon0, float lon1)
        : latFrom(lat0), latTo(lat1), lonFrom(lon0), lonTo(lon1) {}

    // Strict overlap of both pairs: sectors that only touch do not overlap.
    bool Overlaps(mGeoSector other) const;
};
