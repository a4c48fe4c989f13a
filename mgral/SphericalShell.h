#ifndef MGRAL_SPHERICALSHELL_H
#define MGRAL_SPHERICALSHELL_H

#include <utility>
#include <vector>

#include "mgral/mRenderTypes.h"

// A sector of a spherical shell between two longitudes, two latitudes and two
// radii, as a lattice of globe vertices on its outer and inner surfaces with
// edges and a closed triangle surface. Outer vertex (i, j) is j*n + i, inner
// n*m + j*n + i. Every triangle is counter-clockwise seen from inside the
// solid: its normal points into the shell.
class SphericalShell {
  public:
    SphericalShell();
    SphericalShell(const mRender::mVector3<float>& min, const mRender::mVector3<float>& max,
                   int nLon, int nLat, int nRadius);  // (lon, lat, radius in metres)

    void buildGeometry();
    void transform(const mRender::mMatrix4x4<float>& m);
    std::vector<std::pair<int, int>> GetEdges() const;  // outer, inner, then side edges
    void GetIJKIndex(float x, float y, float z, int* i, int* j, int* k) const;

    int columns() const { return m_columns; }  // lattice size of the last build
    int rows() const { return m_rows; }

    float lonMin, lonMax;  // degrees; lonMax <= lonMin crosses the date line
    float latMin, latMax;
    float radiusMin, radiusMax;  // metres
    int nLon, nLat, nRadius;     // sample counts of the data
    int minZVertex, maxZVertex;
    std::vector<mRender::mVector4<float>> vertices;
    // (i / (n - 1), j / (m - 1), 1 outer or 0 inner): the unit texture box,
    // which a brick maps onto its own texture coordinates.
    std::vector<mRender::mVector3<float>> texCoords;
    std::vector<std::pair<int, int>> outerEdges, innerEdges, sideEdges;
    std::vector<int> triangles;

  private:
    float lonSpan() const;
    void buildVertices(float dLon, float dLat);
    void buildEdges();
    void buildTriangles();

    int m_columns = 0, m_rows = 0;
};

#endif
