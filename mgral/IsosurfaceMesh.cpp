#include "mgral/IsosurfaceMesh.h"

#include <cmath>
#include <utility>
#include <vector>

#include "mgral/RegularGrid.h"

namespace {

// Corner c of a cell sits at (c & 1, c >> 1 & 1, c >> 2 & 1) from its first
// corner; the six tetrahedra run from corner 0 to corner 7 along the edges.
const int kTetrahedra[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7},
                               {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};

// The grid's values in one array (x fastest). A missing voxel beside present ones takes
// the mean of its present face neighbours and is marked absent; other missing ones are NaN.
class Lattice {
  public:
    explicit Lattice(const RegularGrid& grid) : m_grid(grid) {
        grid.GetDimensions(m_size);
        m_values.resize(size_t(m_size[0]) * size_t(m_size[1]) * size_t(m_size[2]));
        size_t n = 0;
        for (int k = 0; k < m_size[2]; ++k)
            for (int j = 0; j < m_size[1]; ++j)
                for (int i = 0; i < m_size[0]; ++i) {
                    const float v =
                        grid.GetGridData(RegularGrid::size_type(i), RegularGrid::size_type(j),
                                         RegularGrid::size_type(k));
                    const bool missing = grid.hasMissingData && v == grid.missingValue;
                    m_values[n++] = missing || !std::isfinite(v) ? NAN : v;
                }
        m_present.resize(m_values.size());
        for (size_t v = 0; v < m_values.size(); ++v) m_present[v] = !std::isnan(m_values[v]);
        fillBorder();
    }

    int size(int axis) const { return m_size[axis]; }
    size_t offset(int i, int j, int k) const {
        return (size_t(k) * size_t(m_size[1]) + size_t(j)) * size_t(m_size[0]) + size_t(i);
    }
    float at(int i, int j, int k) const { return m_values[offset(i, j, k)]; }
    bool present(int i, int j, int k) const { return m_present[offset(i, j, k)] != 0; }

    // Central differences per voxel along the user axes (the sign of a reversed axis kept,
    // its length not: the lattice's shape shows as the ray caster shows it), one-sided at
    // the edges and beside missing values.
    void gradient(int i, int j, int k, float* g) const {
        const int p[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            int lo[3] = {i, j, k}, hi[3] = {i, j, k};
            if (p[a] > 0) --lo[a];
            if (p[a] + 1 < m_size[a]) ++hi[a];
            if (std::isnan(at(lo[0], lo[1], lo[2]))) lo[a] = p[a];
            if (std::isnan(at(hi[0], hi[1], hi[2]))) hi[a] = p[a];
            const float cell = m_grid.cellSize[a];
            const float run = float(hi[a] - lo[a]) * (cell < 0.0f   ? -1.0f
                                                      : cell > 0.0f ? 1.0f
                                                                    : 0.0f);
            g[a] = run != 0.0f ? (at(hi[0], hi[1], hi[2]) - at(lo[0], lo[1], lo[2])) / run : 0.0f;
        }
    }

    void position(float i, float j, float k, float* p) const {
        const float index[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) p[a] = m_grid.userExtents[a] + index[a] * m_grid.cellSize[a];
    }

  private:
    void fillBorder() {
        std::vector<std::pair<size_t, float>> fills;
        for (int k = 0; k < m_size[2]; ++k)
            for (int j = 0; j < m_size[1]; ++j)
                for (int i = 0; i < m_size[0]; ++i) {
                    if (present(i, j, k)) continue;
                    float sum = 0;
                    int count = 0;
                    for (int a = 0; a < 3; ++a)
                        for (int d : {-1, 1}) {
                            int q[3] = {i, j, k};
                            q[a] += d;
                            if (q[a] < 0 || q[a] >= m_size[a]) continue;
                            if (!present(q[0], q[1], q[2])) continue;
                            sum += at(q[0], q[1], q[2]);
                            ++count;
                        }
                    if (count) fills.emplace_back(offset(i, j, k), sum / float(count));
                }
        for (const auto& f : fills) m_values[f.first] = f.second;
    }

    const RegularGrid& m_grid;
    int m_size[3];
    std::vector<float> m_values;
    std::vector<unsigned char> m_present;
};

struct Corner {
    int index[3];
    float value;
    float presence;  // 1 present, 0 filled in beside present ones
};

// A point of the surface and how present the data is there (linear between corners).
struct Point {
    IsosurfaceMesh::Vertex vertex;
    float presence;
};

void normalise(float* n) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int c = 0; c < 3; ++c) n[c] = length > 0 ? n[c] / length : 0.0f;
}

Point crossing(const Lattice& lattice, const Corner& a, const Corner& b, float level) {
    const float t = (level - a.value) / (b.value - a.value);
    Point point;
    point.presence = a.presence + t * (b.presence - a.presence);
    IsosurfaceMesh::Vertex& v = point.vertex;
    float at[3];
    for (int c = 0; c < 3; ++c) at[c] = float(a.index[c]) + t * float(b.index[c] - a.index[c]);
    lattice.position(at[0], at[1], at[2], v.position);
    float ga[3], gb[3];
    lattice.gradient(a.index[0], a.index[1], a.index[2], ga);
    lattice.gradient(b.index[0], b.index[1], b.index[2], gb);
    for (int c = 0; c < 3; ++c) v.normal[c] = ga[c] + t * (gb[c] - ga[c]);
    normalise(v.normal);
    return point;
}

// The part of a convex polygon where the data is at least half present: the surface
// reaches half a voxel past the last present voxels, as a sampled volume's does.
std::vector<Point> keepPresentHalf(const std::vector<Point>& polygon) {
    std::vector<Point> kept;
    for (size_t e = 0; e < polygon.size(); ++e) {
        const Point& p = polygon[e];
        const Point& q = polygon[(e + 1) % polygon.size()];
        const bool pIn = p.presence >= 0.5f, qIn = q.presence >= 0.5f;
        if (pIn) kept.push_back(p);
        if (pIn == qIn) continue;
        const float s = (0.5f - p.presence) / (q.presence - p.presence);
        Point cut;
        cut.presence = 0.5f;
        for (int c = 0; c < 3; ++c) {
            cut.vertex.position[c] =
                p.vertex.position[c] + s * (q.vertex.position[c] - p.vertex.position[c]);
            cut.vertex.normal[c] =
                p.vertex.normal[c] + s * (q.vertex.normal[c] - p.vertex.normal[c]);
        }
        normalise(cut.vertex.normal);
        kept.push_back(cut);
    }
    return kept;
}

// Wound counter-clockwise seen from the higher values' side.
void addTriangle(IsosurfaceMesh& mesh, IsosurfaceMesh::Vertex a, IsosurfaceMesh::Vertex b,
                 const IsosurfaceMesh::Vertex& c) {
    float e1[3], e2[3], facing = 0;
    for (int i = 0; i < 3; ++i) {
        e1[i] = b.position[i] - a.position[i];
        e2[i] = c.position[i] - a.position[i];
    }
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    for (int i = 0; i < 3; ++i) facing += n[i] * (a.normal[i] + b.normal[i] + c.normal[i]);
    if (facing < 0) std::swap(a, b);
    mesh.vertices.push_back(a);
    mesh.vertices.push_back(b);
    mesh.vertices.push_back(c);
}

void addTetrahedron(IsosurfaceMesh& mesh, const Lattice& lattice, const Corner* c, float level) {
    int above[4], below[4], na = 0, nb = 0;
    for (int i = 0; i < 4; ++i) (c[i].value >= level ? above[na++] : below[nb++]) = i;
    if (na == 0 || nb == 0) return;
    std::vector<Point> polygon;
    if (na == 1 || nb == 1) {
        // One corner alone on its side: a triangle across its three edges.
        const int lone = na == 1 ? above[0] : below[0];
        const int* others = na == 1 ? below : above;
        for (int o = 0; o < 3; ++o)
            polygon.push_back(crossing(lattice, c[lone], c[others[o]], level));
    } else {
        // Two and two: a quad round the four crossed edges.
        polygon = {crossing(lattice, c[above[0]], c[below[0]], level),
                   crossing(lattice, c[above[0]], c[below[1]], level),
                   crossing(lattice, c[above[1]], c[below[1]], level),
                   crossing(lattice, c[above[1]], c[below[0]], level)};
    }
    if (c[0].presence < 1 || c[1].presence < 1 || c[2].presence < 1 || c[3].presence < 1)
        polygon = keepPresentHalf(polygon);
    for (size_t v = 2; v < polygon.size(); ++v)
        addTriangle(mesh, polygon[0].vertex, polygon[v - 1].vertex, polygon[v].vertex);
}

}  // namespace

IsosurfaceMesh extractIsosurface(const RegularGrid& grid, float level) {
    IsosurfaceMesh mesh;
    if (!std::isfinite(level)) return mesh;
    const Lattice lattice(grid);
    for (int k = 0; k + 1 < lattice.size(2); ++k)
        for (int j = 0; j + 1 < lattice.size(1); ++j)
            for (int i = 0; i + 1 < lattice.size(0); ++i) {
                Corner cell[8];
                int above = 0, below = 0;
                for (int c = 0; c < 8; ++c) {
                    const int ci = i + (c & 1), cj = j + (c >> 1 & 1), ck = k + (c >> 2 & 1);
                    cell[c] = {{ci, cj, ck},
                               lattice.at(ci, cj, ck),
                               lattice.present(ci, cj, ck) ? 1.0f : 0.0f};
                    above += cell[c].value >= level;
                    below += cell[c].value < level;  // NaN counts on neither side
                }
                if (above == 0 || below == 0) continue;
                for (const auto& tetrahedron : kTetrahedra) {
                    const Corner corners[4] = {cell[tetrahedron[0]], cell[tetrahedron[1]],
                                               cell[tetrahedron[2]], cell[tetrahedron[3]]};
                    if (std::isnan(corners[0].value) || std::isnan(corners[1].value) ||
                        std::isnan(corners[2].value) || std::isnan(corners[3].value))
                        continue;
                    addTetrahedron(mesh, lattice, corners, level);
                }
            }
    return mesh;
}
