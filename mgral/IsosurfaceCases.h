#ifndef MGRAL_ISOSURFACECASES_H
#define MGRAL_ISOSURFACECASES_H

// The marching-cubes triangles of each of the 256 corner cases of a cell. Corner c sits at
// (c & 1, c >> 1 & 1, c >> 2 & 1); bit c of a case is set when corner c is at or above the
// level. Edges 0-3 run along x (from corners 0, 2, 4, 6), 4-7 along y (from 0, 1, 4, 5),
// 8-11 along z (from 0, 1, 2, 3). A face whose four edges are all crossed keeps its corners
// above the level apart, the same choice for both cells that share it, so the surface is
// closed. Triangles are wound counter-clockwise seen from the higher values' side.
struct IsosurfaceCases {
    static constexpr int kMaxTriangles = 10;
    struct Case {
        int triangles;
        signed char edges[kMaxTriangles][3];
    };
    Case cases[256];
    int corners[12][2];  // each edge's two corners

    static const IsosurfaceCases& table();

  private:
    IsosurfaceCases();
};

#endif
