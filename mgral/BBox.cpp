/*
 * Keeps a box as eight corners and derives its edges, faces and depth extremes from corner
 * numbers. Edges and faces refer to corners by index, so they stay valid when the corners are
 * replaced or transformed, provided the corner order is kept. Replacing or transforming corners
 * also refreshes the nearest and farthest z indices.
 */
#include "mgral/BBox.h"

#include <cmath>

using mRender::mVector4;

// The faces lie at high z, low z, high x, low x, high y and low y. Their normals point outward
// when the first point is the lower one on each axis.
const int BBox::planes[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {5, 1, 3, 7},
                                {4, 6, 2, 0}, {6, 7, 3, 2}, {4, 0, 1, 5}};

namespace mRender {

mVector4<float> transformed(const mMatrix4x4<float>& m, const mVector4<float>& v) {
    const float* a = m.m;
    return {a[0] * v.x + a[1] * v.y + a[2] * v.z + a[3] * v.w,
            a[4] * v.x + a[5] * v.y + a[6] * v.z + a[7] * v.w,
            a[8] * v.x + a[9] * v.y + a[10] * v.z + a[11] * v.w,
            a[12] * v.x + a[13] * v.y + a[14] * v.z + a[15] * v.w};
}

// An empty list yields index 0 for both, which must not be used to access it.
void zExtremes(const std::vector<mVector4<float>>& points, int* minIndex, int* maxIndex) {
    *minIndex = *maxIndex = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].z < points[*minIndex].z) *minIndex = int(i);
        if (points[i].z > points[*maxIndex].z) *maxIndex = int(i);
    }
}

}  // namespace mRender

BBox::BBox() : minZCorner(0), maxZCorner(7) {
    for (int i = 0; i < 8; ++i)
        corners.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), 1.0f});
    _buildEdges();
}

BBox::BBox(const mRender::mVector3<float>& a, const mRender::mVector3<float>& b)
    : minZCorner(0), maxZCorner(7) {
    for (int i = 0; i < 8; ++i)
        corners.push_back({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z, 1.0f});
    _buildEdges();
}

// The fourth component goes with z: corners 0 to 3 take w from the first point, 4 to 7 from the
// second.
BBox::BBox(const mVector4<float>& a, const mVector4<float>& b) : minZCorner(0), maxZCorner(7) {
    for (int i = 0; i < 8; ++i)
        corners.push_back(
            {i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z, i & 4 ? b.w : a.w});
    _buildEdges();
}

void BBox::_buildEdges() {
    // The two ends of an edge differ in one bit: 0-1 runs along x, 0-2 along y and 0-4 along z.
    edges = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 5},
             {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
}

void BBox::findZCorners() { mRender::zExtremes(corners, &minZCorner, &maxZCorner); }

void BBox::setCorners(const mVector4<float>* eight) {
    // Needs eight points in the bit order of the corners, from storage other than corners itself.
    corners.assign(eight, eight + 8);
    findZCorners();
}

void BBox::transform(const mRender::mMatrix4x4<float>& m) {
    for (auto& c : corners) c = mRender::transformed(m, c);
    findZCorners();
}

bool BBox::pointInsideBox(const mVector4<float>& p) const {
    for (const auto& face : planes) {
        const mVector4<float>& f0 = corners[face[0]];
        const mVector4<float>& f1 = corners[face[1]];
        const mVector4<float>& f2 = corners[face[2]];
        float u[3] = {f1.x - f0.x, f1.y - f0.y, f1.z - f0.z};
        float v[3] = {f2.x - f0.x, f2.y - f0.y, f2.z - f0.z};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                      u[0] * v[1] - u[1] * v[0]};
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A face collapsed to almost no area keeps its tiny normal, which avoids dividing by zero.
        if (length >= 1.1920929e-7f)
            for (float& c : n) c /= length;
        float np = n[0] * p.x + n[1] * p.y + n[2] * p.z;
        float nf = n[0] * f0.x + n[1] * f0.y + n[2] * f0.z;
        // For the unit cube's upper z face, z = 1.5 gives 0.5 and is outside, while z = 1 gives 0
        // and passes. The w components are ignored.
        if (np - nf > 0.0f) return false;
    }
    return true;
}
