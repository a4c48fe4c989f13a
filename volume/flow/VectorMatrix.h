#ifndef VOLUME_FLOW_VECTORMATRIX_H
#define VOLUME_FLOW_VECTORMATRIX_H

#include <cmath>

namespace OSUFlow {

// A point or vector of three floats in the user coordinates of the grids.
struct VECTOR3 {
    float v[3];

    VECTOR3() : v{0.0f, 0.0f, 0.0f} {}
    VECTOR3(float x, float y, float z) : v{x, y, z} {}

    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
    float x() const { return v[0]; }
    float y() const { return v[1]; }
    float z() const { return v[2]; }
    void Set(float x, float y, float z) {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }
    float GetMag() const { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
};

inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) {
    return VECTOR3(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) {
    return VECTOR3(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline VECTOR3 operator*(float s, const VECTOR3& a) {
    return VECTOR3(s * a[0], s * a[1], s * a[2]);
}
inline float dot(const VECTOR3& a, const VECTOR3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// x of 1e30 marks "no point" (the end of a line); -1e30 a stationary point.
const float kEndMarker = 1e30f;
const float kStationaryMarker = -1e30f;

inline bool isMarker(float x) { return x == kEndMarker || x == kStationaryMarker; }

enum TIME_DIR { BACKWARD = -1, FORWARD = 1 };
enum TIME_DEP { STEADY = 0, UNSTEADY = 1 };

// One point of an integration: a seed or a particle between steps.
struct PointInfo {
    VECTOR3 phyCoord;
    float time = 0.0f;
    int inRegion = 0;
    int seedIndex = 0;
};

// A particle of the time-varying drivers: a point and the leftover
// integration time of its last sampling.
struct vtParticleInfo : PointInfo {
    float leftover = 0.0f;
};

}  // namespace OSUFlow

#endif
