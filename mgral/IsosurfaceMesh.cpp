#include "mgral/IsosurfaceMesh.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "mgral/IsosurfaceCases.h"
#include "mgral/RegularGrid.h"

namespace {

// The values the surface runs through, x fastest; `present` (same layout) is null when
// every value is present and finite, else 1 for present values and 0 for the rest (NaN, or
// beside present ones the mean of those).
struct Field {
    const float* values = nullptr;
    const unsigned char* present = nullptr;
    size_t rowStride = 0, planeStride = 0;
    int size[3] = {0, 0, 0};
    float origin[3] = {0, 0, 0}, cell[3] = {0, 0, 0};

    size_t offset(int i, int j, int k) const {
        return size_t(k) * planeStride + size_t(j) * rowStride + size_t(i);
    }
    const float* row(int j, int k) const { return values + offset(0, j, k); }
    float at(int i, int j, int k) const { return values[offset(i, j, k)]; }
};

// A grid of one block read in place.
Field blockField(const RegularGrid& grid) {
    Field f;
    grid.GetDimensions(f.size);
    f.rowStride = size_t(grid.blockSize[0]);
    f.planeStride = f.rowStride * size_t(grid.blockSize[1]);
    f.values = grid.blocks[0] + size_t(grid.firstOffset[2]) * f.planeStride +
               size_t(grid.firstOffset[1]) * f.rowStride + size_t(grid.firstOffset[0]);
    for (int a = 0; a < 3; ++a) {
        f.origin[a] = grid.userExtents[a];
        f.cell[a] = grid.cellSize[a];
    }
    return f;
}

// The grid's values copied into one array. A missing voxel beside present ones takes the
// mean of its present face neighbours and is marked absent; other missing ones are NaN.
class Lattice {
  public:
    explicit Lattice(const RegularGrid& grid) : m_field(blockField(grid)) {
        const int* n = m_field.size;
        m_field.rowStride = size_t(n[0]);
        m_field.planeStride = size_t(n[0]) * size_t(n[1]);
        m_values.resize(m_field.planeStride * size_t(n[2]));
        m_present.resize(m_values.size());
        bool whole = true;
        size_t v = 0;
        for (int k = 0; k < n[2]; ++k)
            for (int j = 0; j < n[1]; ++j)
                for (int i = 0; i < n[0]; ++i, ++v) {
                    const float value =
                        grid.GetGridData(RegularGrid::size_type(i), RegularGrid::size_type(j),
                                         RegularGrid::size_type(k));
                    const bool missing = grid.hasMissingData && value == grid.missingValue;
                    m_values[v] = missing || !std::isfinite(value) ? NAN : value;
                    m_present[v] = !std::isnan(m_values[v]);
                    whole = whole && m_present[v];
                }
        m_field.values = m_values.data();
        if (whole) return;
        fillBorder();
        m_field.present = m_present.data();
    }

    const Field& field() const { return m_field; }

  private:
    void fillBorder() {
        const int* n = m_field.size;
        std::vector<std::pair<size_t, float>> fills;
        for (int k = 0; k < n[2]; ++k)
            for (int j = 0; j < n[1]; ++j)
                for (int i = 0; i < n[0]; ++i) {
                    if (m_present[m_field.offset(i, j, k)]) continue;
                    float sum = 0;
                    int count = 0;
                    for (int a = 0; a < 3; ++a)
                        for (int d : {-1, 1}) {
                            int q[3] = {i, j, k};
                            q[a] += d;
                            if (q[a] < 0 || q[a] >= n[a]) continue;
                            const size_t o = m_field.offset(q[0], q[1], q[2]);
                            if (!m_present[o]) continue;
                            sum += m_values[o];
                            ++count;
                        }
                    if (count) fills.emplace_back(m_field.offset(i, j, k), sum / float(count));
                }
        for (const auto& f : fills) m_values[f.first] = f.second;
    }

    Field m_field;
    std::vector<float> m_values;
    std::vector<unsigned char> m_present;
};

// Where a lattice row crosses the level: its first and last crossed x edges (first > last
// when none) and the sides of its two ends.
struct RowCrossings {
    int first, last;
    bool leftAbove, rightAbove;
};

// The row's crossings, NaN counting as below the level. Every value of the lattice passes
// here: one loop without branches, vectorised (wider where the processor allows).
__attribute__((target_clones("avx2", "default"))) void scanRow(const float* v, int n, float level,
                                                               RowCrossings* out) {
    int above = 0;
    for (int i = 0; i < n; ++i) above += v[i] >= level;
    const bool left = v[0] >= level, right = v[n - 1] >= level;
    *out = {n, -1, left, right};
    if (above != 0 && above != n) {
        out->first = 0;
        while ((v[out->first + 1] >= level) == left) ++out->first;
        out->last = n - 2;
        while ((v[out->last] >= level) == right) --out->last;
    }
}

// Threads for a lattice of this many voxels: one up to 128^3, where starting others costs
// more than they save on a busy machine.
int threadsFor(size_t voxels) {
    const size_t wanted = voxels >> 21;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::max<size_t>(1, std::min<size_t>({wanted, cores, 8})));
}

// f(chunk, worker) for each chunk of [0, chunks), taken in turn by the caller and up to
// threads - 1 helpers, so that a helper slowed by a busy machine takes fewer. The caller waits
// for the chunks, not for the helpers: one that starts late finds none left and ends.
template <typename F>
void inParallel(int chunks, int threads, const F& f) {
    struct Shared {
        std::atomic<int> next{0};
        int chunks = 0, done = 0;
        const F* f = nullptr;  // read only for a chunk taken, while the caller waits for it
        std::mutex mutex;
        std::condition_variable finished;
    };
    auto shared = std::make_shared<Shared>();
    shared->chunks = chunks;
    shared->f = &f;
    auto work = [](const std::shared_ptr<Shared>& s, int worker) {
        int taken = 0;
        for (int c = s->next++; c < s->chunks; c = s->next++, ++taken) (*s->f)(c, worker);
        if (!taken) return;
        std::lock_guard<std::mutex> lock(s->mutex);
        s->done += taken;
        if (s->done == s->chunks) s->finished.notify_one();
    };
    threads = std::max(1, std::min(threads, chunks));
    for (int t = 1; t < threads; ++t) std::thread(work, shared, t).detach();
    work(shared, 0);
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&shared] { return shared->done == shared->chunks; });
}

// Runs of planes: a few for each thread, each of at least four planes.
int chunksFor(int planes, int threads) {
    return threads == 1 ? 1 : std::max(1, std::min(planes / 4, 4 * threads));
}

// A point of the surface and how present the data is there (linear between corners).
struct Point {
    IsosurfaceMesh::Vertex vertex;
    float presence;
};

void normalise(float* n) {
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int c = 0; c < 3; ++c) n[c] = length > 0 ? n[c] / length : 0.0f;
}

// Central differences per voxel along the user axes (the sign of a reversed axis kept, its
// length not: the lattice's shape shows as the ray caster shows it), one-sided at the edges
// and beside missing values.
void gradient(const Field& f, const int* p, float* g) {
    for (int a = 0; a < 3; ++a) {
        int lo[3] = {p[0], p[1], p[2]}, hi[3] = {p[0], p[1], p[2]};
        if (p[a] > 0) --lo[a];
        if (p[a] + 1 < f.size[a]) ++hi[a];
        if (std::isnan(f.at(lo[0], lo[1], lo[2]))) lo[a] = p[a];
        if (std::isnan(f.at(hi[0], hi[1], hi[2]))) hi[a] = p[a];
        const float cell = f.cell[a];
        const float run = float(hi[a] - lo[a]) * (cell < 0.0f ? -1.0f : cell > 0.0f ? 1.0f : 0.0f);
        g[a] = run != 0.0f ? (f.at(hi[0], hi[1], hi[2]) - f.at(lo[0], lo[1], lo[2])) / run : 0.0f;
    }
}

// The level's crossing of the lattice edge from voxel a one step along an axis.
Point crossing(const Field& f, const int* a, int axis, float level) {
    int b[3] = {a[0], a[1], a[2]};
    ++b[axis];
    const float va = f.at(a[0], a[1], a[2]), vb = f.at(b[0], b[1], b[2]);
    const float t = (level - va) / (vb - va);
    Point point;
    point.presence = 1;
    if (f.present) {
        const float pa = f.present[f.offset(a[0], a[1], a[2])];
        const float pb = f.present[f.offset(b[0], b[1], b[2])];
        point.presence = pa + t * (pb - pa);
    }
    IsosurfaceMesh::Vertex& v = point.vertex;
    for (int c = 0; c < 3; ++c) v.position[c] = f.origin[c] + float(a[c]) * f.cell[c];
    v.position[axis] = f.origin[axis] + (float(a[axis]) + t) * f.cell[axis];
    float ga[3], gb[3];
    gradient(f, a, ga);
    gradient(f, b, gb);
    for (int c = 0; c < 3; ++c) v.normal[c] = ga[c] + t * (gb[c] - ga[c]);
    normalise(v.normal);
    return point;
}

// The part of a triangle where the data is at least half present: the surface reaches
// half a voxel past the last present voxels, as a sampled volume's does.
std::vector<Point> keepPresentHalf(const Point* triangle) {
    std::vector<Point> kept;
    for (int e = 0; e < 3; ++e) {
        const Point& p = triangle[e];
        const Point& q = triangle[(e + 1) % 3];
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

// Marching cubes over runs of lattice planes, each crossed edge's point worked out once in a
// run: the points of the x and y edges of two lattice planes and of the z edges between them
// are kept by the edge, and a kept index is current when it was made for the same plane
// (indices only grow).
class Extraction {
  public:
    // checkFinite: a run that meets a value that is not finite fails. Only the values that
    // shape the surface are looked at: the corners of the cells the level crosses and the
    // neighbours their gradients read. Any other value that is not finite, read as missing,
    // would sit beside such a cell (as below the level, or above, it gives a crossing there).
    Extraction(const Field& f, bool checkFinite, float level)
        : m_f(f), m_checkFinite(checkFinite), m_level(level), m_cases(IsosurfaceCases::table()) {
        const size_t plane = size_t(f.size[0]) * size_t(f.size[1]);
        for (auto& axis : m_planeEdges)
            for (auto& edges : axis) edges.assign(plane, -1);
        m_zEdges.assign(plane, -1);
        // A mirrored lattice turns the winding round.
        m_flip = ((f.cell[0] < 0) != (f.cell[1] < 0)) != (f.cell[2] < 0);
    }

    // The cells between lattice planes k0 and k1, into `mesh`; false (and nothing) when a
    // value of those planes is refused.
    bool run(int k0, int k1, IsosurfaceMesh& mesh) {
        m_mesh = &mesh;
        const int nx = m_f.size[0], ny = m_f.size[1];
        scanRows(k0, k1);
        const std::vector<RowCrossings>& rows = m_rows;
        int previousSlab = int(m_points.size());  // nothing kept before k0 is current
        for (int k = k0; k < k1; ++k) {
            const int slab = int(m_points.size());
            const size_t below = size_t(k - k0) * size_t(ny), above = below + size_t(ny);
            for (int j = 0; j + 1 < ny; ++j) {
                const RowCrossings* r[4] = {&rows[below + j], &rows[below + j + 1],
                                            &rows[above + j], &rows[above + j + 1]};
                int lo = nx, hi = -1;
                bool sameLeft = true, sameRight = true;
                for (const RowCrossings* c : r) {
                    lo = std::min(lo, c->first);
                    hi = std::max(hi, c->last);
                    sameLeft = sameLeft && c->leftAbove == r[0]->leftAbove;
                    sameRight = sameRight && c->rightAbove == r[0]->rightAbove;
                }
                if (!sameLeft) lo = 0;
                if (!sameRight) hi = nx - 2;
                if (lo <= hi) cellRow(j, k, lo, hi, previousSlab, slab);
                if (m_failed) return false;
            }
            previousSlab = slab;
        }
        return true;
    }

  private:
    // The crossings of the rows of planes k0 to k1, row j of plane k at (k - k0) * ny + j.
    void scanRows(int k0, int k1) {
        const int ny = m_f.size[1];
        m_rows.resize(size_t(k1 - k0 + 1) * size_t(ny));
        for (int k = k0; k <= k1; ++k)
            for (int j = 0; j < ny; ++j)
                scanRow(m_f.row(j, k), m_f.size[0], m_level,
                        &m_rows[size_t(k - k0) * size_t(ny) + j]);
    }

    bool cornersFinite(const float* const* rows, int i) const {
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(rows[r][i]) || !std::isfinite(rows[r][i + 1])) return false;
        return true;
    }

    // The voxel and its face neighbours: what its gradient reads.
    bool stencilFinite(const int* p) const {
        if (!std::isfinite(m_f.at(p[0], p[1], p[2]))) return false;
        for (int a = 0; a < 3; ++a)
            for (int d : {-1, 1}) {
                int q[3] = {p[0], p[1], p[2]};
                q[a] += d;
                if (q[a] >= 0 && q[a] < m_f.size[a] && !std::isfinite(m_f.at(q[0], q[1], q[2])))
                    return false;
            }
        return true;
    }

    // Bits 0, 2, 4 and 6 (corners 0, 2, 4, 6 of a cell starting here) for the lattice
    // column at x = i of the cell row's four rows.
    int column(const float* const* rows, int i) const {
        return int(rows[0][i] >= m_level) | int(rows[1][i] >= m_level) << 2 |
               int(rows[2][i] >= m_level) << 4 | int(rows[3][i] >= m_level) << 6;
    }

    void cellRow(int j, int k, int lo, int hi, int previousSlab, int slab) {
        const float* rows[4] = {m_f.row(j, k), m_f.row(j + 1, k), m_f.row(j, k + 1),
                                m_f.row(j + 1, k + 1)};
        int left = column(rows, lo);
        for (int i = lo; i <= hi; ++i) {
            const int right = column(rows, i + 1);
            const int mask = left | right << 1;
            left = right;
            if (mask == 0 || mask == 255) continue;
            const int cell[3] = {i, j, k};
            if (m_f.present && !cellPresent(cell)) continue;
            if (m_checkFinite && !cornersFinite(rows, i)) m_failed = true;
            if (m_failed) return;
            addCell(cell, mask, previousSlab, slab);
        }
    }

    // False when a corner is NaN; marks a cell with a filled-in corner for clipping.
    bool cellPresent(const int* cell) {
        m_partial = false;
        for (int c = 0; c < 8; ++c) {
            const size_t o =
                m_f.offset(cell[0] + (c & 1), cell[1] + (c >> 1 & 1), cell[2] + (c >> 2 & 1));
            if (std::isnan(m_f.values[o])) return false;
            m_partial = m_partial || !m_f.present[o];
        }
        return true;
    }

    int point(const int* cell, int edge, int previousSlab, int slab) {
        const int from = m_cases.corners[edge][0], axis = edge >> 2;
        const int a[3] = {cell[0] + (from & 1), cell[1] + (from >> 1 & 1),
                          cell[2] + (from >> 2 & 1)};
        const size_t at = size_t(a[1]) * size_t(m_f.size[0]) + size_t(a[0]);
        int* kept;
        int current = slab;
        if (axis == 2) {
            kept = &m_zEdges[at];
        } else {
            kept = &m_planeEdges[axis][a[2] & 1][at];
            if (a[2] == cell[2]) current = previousSlab;
        }
        if (*kept < current) {
            int b[3] = {a[0], a[1], a[2]};
            ++b[axis];
            if (m_checkFinite && !(stencilFinite(a) && stencilFinite(b))) m_failed = true;
            *kept = int(m_points.size());
            m_points.push_back(crossing(m_f, a, axis, m_level));
        }
        return *kept;
    }

    void addCell(const int* cell, int mask, int previousSlab, int slab) {
        const IsosurfaceCases::Case& c = m_cases.cases[mask];
        const bool clip = m_f.present && m_partial;
        for (int t = 0; t < c.triangles; ++t) {
            Point corners[3];
            for (int v = 0; v < 3; ++v)
                corners[v] = m_points[size_t(point(cell, c.edges[t][v], previousSlab, slab))];
            if (m_flip) std::swap(corners[0], corners[1]);
            if (!clip) {
                for (const Point& p : corners) m_mesh->vertices.push_back(p.vertex);
                continue;
            }
            const std::vector<Point> kept = keepPresentHalf(corners);
            for (size_t v = 2; v < kept.size(); ++v) {
                m_mesh->vertices.push_back(kept[0].vertex);
                m_mesh->vertices.push_back(kept[v - 1].vertex);
                m_mesh->vertices.push_back(kept[v].vertex);
            }
        }
    }

    const Field& m_f;
    const bool m_checkFinite;
    std::vector<RowCrossings> m_rows;
    const float m_level;
    IsosurfaceMesh* m_mesh = nullptr;
    const IsosurfaceCases& m_cases;
    std::vector<int> m_planeEdges[2][2];  // [x or y][plane parity][j * nx + i]
    std::vector<int> m_zEdges;            // [j * nx + i]
    std::vector<Point> m_points;
    bool m_flip = false;
    bool m_partial = false;
    bool m_failed = false;
};

// The cells of each run of planes extracted on a thread of its own, the runs' triangles
// then joined in plane order: the same mesh on any number of threads. False (and nothing)
// when a value is refused.
bool extract(const Field& f, bool checkFinite, float level, int threads, IsosurfaceMesh& mesh) {
    const int slabs = f.size[2] - 1, chunks = chunksFor(slabs, threads);
    std::vector<IsosurfaceMesh> parts(static_cast<size_t>(chunks));
    std::vector<std::unique_ptr<Extraction>> workers(static_cast<size_t>(threads));
    std::atomic<bool> whole(true);
    inParallel(chunks, threads, [&](int chunk, int worker) {
        if (!whole) return;
        std::unique_ptr<Extraction>& e = workers[size_t(worker)];
        if (!e) e.reset(new Extraction(f, checkFinite, level));
        if (!e->run(slabs * chunk / chunks, slabs * (chunk + 1) / chunks, parts[size_t(chunk)]))
            whole = false;
    });
    if (!whole) return false;
    if (chunks == 1) {
        mesh = std::move(parts[0]);
        return true;
    }
    size_t total = 0;
    for (const IsosurfaceMesh& part : parts) total += part.vertices.size();
    mesh.vertices.reserve(total);
    for (const IsosurfaceMesh& part : parts)
        mesh.vertices.insert(mesh.vertices.end(), part.vertices.begin(), part.vertices.end());
    return true;
}

}  // namespace

IsosurfaceMesh extractIsosurface(const RegularGrid& grid, float level) {
    IsosurfaceMesh mesh;
    if (!std::isfinite(level)) return mesh;
    int size[3];
    grid.GetDimensions(size);
    if (size[0] < 2 || size[1] < 2 || size[2] < 2) return mesh;
    const int threads = threadsFor(size_t(size[0]) * size_t(size[1]) * size_t(size[2]));
    // One block is read in place while every value is present.
    if (grid.totalBlocks == 1 && !grid.hasMissingData &&
        extract(blockField(grid), true, level, threads, mesh))
        return mesh;
    const Lattice lattice(grid);
    extract(lattice.field(), false, level, threads, mesh);
    return mesh;
}
