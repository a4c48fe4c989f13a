/*
 * Builds the drawable lattice of a spherical shell sector and maps globe points back to data
 * sample indices. buildGeometry first picks a lattice coarser than or equal to the data, except
 * that a single sample gets two points, then makes vertices, edges and triangles from m_columns
 * and m_rows. The edge and triangle steps compute vertex numbers without looking at the vertices,
 * so they depend on the outer layer being stored first. GetIJKIndex uses the data's sample counts
 * and ranges, not the lattice.
 */
#include "mgral/SphericalShell.h"

#include <cmath>

#include "mgral/BBox.h"
#include "util/mGlobe.h"

namespace {

// Lattice size along one axis: samples closer than 2 degrees are merged
// (not below 3 samples) and no more than 32 are kept. A single sample still
// spans the range with 2 lattice points.
int latticeCount(int samples, float span, float* step) {
    int n = samples < 2 ? 2 : samples;
    float d = span / float(n - 1);
    bool changed = false;
    // Each pass doubles the spacing and halves the count. 181 samples over 180 degrees start at 1
    // degree, become 90 at 2 degrees, and the next loop halves them to 45 and then 22.
    while (std::fabs(d) < 2.0f && n > 2) {
        d *= 2.0f;
        n >>= 1;
        changed = true;
    }
    while (n > 32) {
        n >>= 1;
        d *= 2.0f;
        changed = true;
    }
    if (changed) {
        // Halving 3 gives 1, but callers divide by n - 1 and need both ends of the range.
        if (n < 2) n = 2;
        // Halving drops remainders, so the spacing is derived again to put the last point on the
        // end of the range: 180 / 21, about 8.57, for 22 points.
        d = span / float(n - 1);
    }
    *step = d;
    return n;
}

// Nearest sample of a value measured from the first sample; index 0 on an
// axis of one sample or zero span.
int nearestIndex(float offset, float span, int count) {
    if (count <= 1 || span == 0.0f) return 0;
    float q = offset / (span / float(count - 1)) + 0.5f;
    if (!(q >= 0.0f)) return 0;  // negative or NaN
    // Clamping while still a float keeps a huge offset from overflowing the conversion to int.
    if (q >= float(count - 1)) return count - 1;
    return int(q);
}

}  // namespace

SphericalShell::SphericalShell()
    : lonMin(0),
      lonMax(180),
      latMin(-89),
      latMax(89),
      radiusMin(7008221),
      radiusMax(7645332),
      nLon(181),
      nLat(179),
      nRadius(2),
      minZVertex(0),
      maxZVertex(0) {
    buildGeometry();
}

SphericalShell::SphericalShell(const mRender::mVector3<float>& min,
                               const mRender::mVector3<float>& max, int lonCount, int latCount,
                               int radiusCount)
    : lonMin(min.x),
      lonMax(max.x),
      latMin(min.y),
      latMax(max.y),
      radiusMin(min.z),
      radiusMax(max.z),
      nLon(lonCount),
      nLat(latCount),
      nRadius(radiusCount),
      minZVertex(0),
      maxZVertex(0) {
    buildGeometry();
}

// A range of 170 to -170 becomes 190 - 170 = 20 degrees. Equal longitudes give the full 360.
float SphericalShell::lonSpan() const { return (lonMax > lonMin ? lonMax : lonMax + 360) - lonMin; }

// Must be called again after a change to the ranges or sample counts. It starts from the
// untransformed globe positions, so an earlier transform() is dropped.
void SphericalShell::buildGeometry() {
    float dLon, dLat;
    m_columns = latticeCount(nLon, lonSpan(), &dLon);
    m_rows = latticeCount(nLat, latMax - latMin, &dLat);
    buildVertices(dLon, dLat);
    mRender::zExtremes(vertices, &minZVertex, &maxZVertex);
    buildEdges();
    buildTriangles();
}

void SphericalShell::buildVertices(float dLon, float dLat) {
    const int n = m_columns, m = m_rows;
    vertices.clear();
    texCoords.clear();
    // Outer radius first: the edges and triangles reach the inner surface by adding n * m to an
    // outer index.
    const float radius[2] = {radiusMax, radiusMin};
    for (int layer = 0; layer < 2; ++layer)
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) {
                mRender::mVector4<float> v{0, 0, 0, 1};
                geographic2cardisian(radius[layer], lonMin + i * dLon, latMin + j * dLat, &v.x,
                                     &v.y, &v.z);
                vertices.push_back(v);
                texCoords.push_back(
                    {float(i) / float(n - 1), float(j) / float(m - 1), layer == 0 ? 1.0f : 0.0f});
            }
}

void SphericalShell::buildEdges() {
    const int n = m_columns, m = m_rows, inner = n * m;
    outerEdges.clear();
    innerEdges.clear();
    sideEdges.clear();
    for (int j = 0; j < m; ++j) {
        for (int i = 0; i + 1 < n; ++i) outerEdges.push_back({j * n + i, j * n + i + 1});
        if (j < m - 1)
            for (int i = 0; i < n; ++i) outerEdges.push_back({j * n + i, (j + 1) * n + i});
    }
    for (const auto& e : outerEdges) innerEdges.push_back({e.first + inner, e.second + inner});
    // Joins the outer rim to the inner rim along all four borders. The four corner edges come from
    // both loops and are stored twice.
    for (int i = 0; i < n; ++i) {
        sideEdges.push_back({i, inner + i});
        sideEdges.push_back({(m - 1) * n + i, inner + (m - 1) * n + i});
    }
    for (int j = 0; j < m; ++j) {
        sideEdges.push_back({j * n, inner + j * n});
        sideEdges.push_back({j * n + n - 1, inner + j * n + n - 1});
    }
}

void SphericalShell::buildTriangles() {
    const int n = m_columns, m = m_rows;
    auto O = [n](int i, int j) { return j * n + i; };
    auto I = [n, m](int i, int j) { return n * m + j * n + i; };
    std::vector<int>& t = triangles;
    t.clear();
    auto tri = [&t](int a, int b, int c) {
        t.push_back(a);
        t.push_back(b);
        t.push_back(c);
    };
    // Each lattice quad becomes two triangles. The inner surface uses the opposite winding because
    // the solid lies on its other side.
    for (int j = 0; j + 1 < m; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            tri(O(i, j), O(i, j + 1), O(i + 1, j));
            tri(O(i + 1, j), O(i, j + 1), O(i + 1, j + 1));
        }
    for (int j = 0; j + 1 < m; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            tri(I(i, j), I(i + 1, j), I(i, j + 1));
            tri(I(i + 1, j), I(i + 1, j + 1), I(i, j + 1));
        }
    // Four walls, at the first and last row and the first and last column, close the surface. A 22
    // by 22 lattice has 1764 surface triangles and 168 in the walls.
    for (int i = 0; i + 1 < n; ++i) {
        tri(I(i, 0), O(i, 0), I(i + 1, 0));
        tri(I(i + 1, 0), O(i, 0), O(i + 1, 0));
    }
    for (int i = 0; i + 1 < n; ++i) {
        tri(I(i, m - 1), I(i + 1, m - 1), O(i, m - 1));
        tri(I(i + 1, m - 1), O(i + 1, m - 1), O(i, m - 1));
    }
    for (int j = 0; j + 1 < m; ++j) {
        tri(O(0, j), I(0, j), I(0, j + 1));
        tri(O(0, j), I(0, j + 1), O(0, j + 1));
    }
    for (int j = 0; j + 1 < m; ++j) {
        tri(I(n - 1, j), O(n - 1, j), I(n - 1, j + 1));
        tri(I(n - 1, j + 1), O(n - 1, j), O(n - 1, j + 1));
    }
}

// Moves the vertices in place, so successive calls accumulate. The z extremes depend on the
// positions and are taken again.
void SphericalShell::transform(const mRender::mMatrix4x4<float>& m) {
    for (auto& v : vertices) v = mRender::transformed(m, v);
    mRender::zExtremes(vertices, &minZVertex, &maxZVertex);
}

std::vector<std::pair<int, int>> SphericalShell::GetEdges() const {
    std::vector<std::pair<int, int>> all(outerEdges);
    all.insert(all.end(), innerEdges.begin(), innerEdges.end());
    all.insert(all.end(), sideEdges.begin(), sideEdges.end());
    return all;
}

void SphericalShell::GetIJKIndex(float x, float y, float z, int* i, int* j, int* k) const {
    float r, lon, lat;
    cardisian2geographic(x, y, z, &r, &lon, &lat);
    // Longitude east of lonMin, wrapped so that a point outside the sector
    // lands nearer the edge it is nearer to (date-line and western sectors).
    float span = lonSpan();
    float offset = std::fmod(lon - lonMin, 360.0f);
    if (offset < 0) offset += 360.0f;
    // The gap outside the sector is split at its middle. For 170 to -170, longitude 165 gives 355,
    // beyond 20 + 170, so it becomes -5 and lands on index 0, while -165 gives 25 and lands on the
    // last sample.
    if (offset > span + (360.0f - span) / 2) offset -= 360.0f;
    *i = nearestIndex(offset, span, nLon);
    *j = nearestIndex(lat - latMin, latMax - latMin, nLat);
    *k = nearestIndex(r - radiusMin, radiusMax - radiusMin, nRadius);
}
