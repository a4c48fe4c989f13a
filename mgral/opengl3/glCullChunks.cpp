/*
 * Splits a large index list into ranges that lie close together in space, and decides for each
 * draw which ranges can be seen. makeCullChunks checks the input, derives a size limit from the
 * whole run, has chunkStrips or chunkPrimitives cut the list, then lets describe measure each
 * chunk from the final indices. A glCullView turns the matrix into model-space planes and an eye
 * point once, and visible() tests each chunk's sphere against them without touching a vertex. The
 * tests lean towards drawing: where an angle or plane cannot be worked out, that test is left out.
 */
#include "mgral/opengl3/glCullChunks.h"

#include <algorithm>
#include <cmath>

#include "mgral/mRenderMath.h"

namespace {

const size_t kFewestVertices = 512;  // smaller runs are drawn whole
const int kPieceVertices = 128;      // of a strip's piece at most
const int kChunkIndices = 1024;      // of a chunk at most
const int kChunkPrimitives = 32;     // of lines or triangles before a chunk may close early

struct Box {
    // Starts inside out, so the first point added sets both corners and empty() can tell by lo
    // exceeding hi.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    void add(const float* p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
    }
    // b must hold a point: the infinities of an empty box would stretch this one without bound.
    void add(const Box& b) {
        add(b.lo);
        add(b.hi);
    }
    bool empty() const { return !(lo[0] <= hi[0]); }
    double diagonal() const {
        if (empty()) return 0;
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += double(hi[k] - lo[k]) * (hi[k] - lo[k]);
        return std::sqrt(d2);
    }
};

Box boxOf(const std::vector<float>& xyz, const unsigned int* index, size_t n,
          unsigned int restart) {
    Box b;
    for (size_t i = 0; i < n; ++i)
        if (index[i] != restart) b.add(&xyz[3 * size_t(index[i])]);
    return b;
}

// Fills the chunk's sphere and its distances from the origin.
void describe(glCullChunk* c, const std::vector<float>& xyz,
              const std::vector<unsigned int>& indices, unsigned int restart) {
    const Box b = boxOf(xyz, indices.data() + c->first, size_t(c->count), restart);
    for (int k = 0; k < 3; ++k) c->centre[k] = (b.lo[k] + b.hi[k]) / 2;
    // Half the diagonal reaches the corners of the box from its centre; the factor leaves room for
    // rounding to float.
    c->radius = float(b.diagonal() / 2) * 1.0001f;
    double inner = INFINITY, outer = 0;
    for (int i = c->first; i < c->first + c->count; ++i) {
        if (indices[size_t(i)] == restart) continue;
        const float* p = &xyz[3 * size_t(indices[size_t(i)])];
        const double r = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
        inner = std::min(inner, r);
        outer = std::max(outer, r);
    }
    c->inner = float(inner);
    c->outer = float(outer);
}

// Consecutive primitives of `per` indices (2 lines, 3 triangles) gathered into chunks.
std::vector<glCullChunk> chunkPrimitives(int per, const std::vector<float>& xyz,
                                         const std::vector<unsigned int>& indices, double extent) {
    std::vector<glCullChunk> chunks;
    // An incomplete primitive at the end goes into no chunk: 100 triangle indices count as 99.
    const int whole = int(indices.size()) - int(indices.size()) % per;
    Box box;
    int first = 0;
    for (int i = 0; i < whole; i += per) {
        Box next = boxOf(xyz, indices.data() + i, size_t(per), 0xFFFFFFFFu);
        Box joined = box;
        joined.add(next);
        const int count = i - first;
        // A full chunk closes however compact it is: triangles stop at 1023 indices, as 1023 + 3
        // exceeds 1024. Spread closes one only from 32 primitives on, 96 indices for triangles, so
        // that scattered primitives do not end up in a chunk each.
        if (count > 0 && (count + per > kChunkIndices ||
                          (count >= kChunkPrimitives * per && joined.diagonal() > extent))) {
            chunks.push_back({first, count, {0, 0, 0}, 0, 0, 0});
            first = i;
            joined = next;
        }
        box = joined;
    }
    if (whole > first) chunks.push_back({first, whole - first, {0, 0, 0}, 0, 0, 0});
    return chunks;
}

// The strips cut into pieces of nearby vertices (a piece ends on the vertex the next begins
// with), then gathered into chunks; the indices are written anew, a restart between pieces.
std::vector<glCullChunk> chunkStrips(const std::vector<float>& xyz,
                                     std::vector<unsigned int>* indices, unsigned int restart,
                                     double extent) {
    std::vector<std::vector<unsigned int>> pieces;
    std::vector<unsigned int> piece;
    Box pieceBox;
    auto close_piece = [&] {
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
        pieceBox = Box();
    };
    // The extra pass at the end of the list closes the last strip as a restart would. Empty strips
    // leave no piece.
    for (size_t i = 0; i <= indices->size(); ++i) {
        if (i == indices->size() || (*indices)[i] == restart) {
            close_piece();
            continue;
        }
        const unsigned int v = (*indices)[i];
        Box grown = pieceBox;
        grown.add(&xyz[3 * size_t(v)]);
        // Two vertices are the least a piece may close with, so a single segment longer than
        // extent still gets drawn. A compact strip of 300 vertices gives 0 to 127, 127 to 254 and
        // 254 to 299: without the shared vertex the segments 127-128 and 254-255 would vanish.
        if (piece.size() >= 2 &&
            (int(piece.size()) >= kPieceVertices || grown.diagonal() > extent)) {
            const unsigned int shared = piece.back();
            close_piece();
            piece.push_back(shared);
            pieceBox.add(&xyz[3 * size_t(shared)]);
            grown = pieceBox;
            grown.add(&xyz[3 * size_t(v)]);
        }
        piece.push_back(v);
        pieceBox = grown;
    }
    std::vector<glCullChunk> chunks;
    std::vector<unsigned int> out;
    out.reserve(indices->size() + pieces.size());
    Box chunkBox;
    int first = 0;
    for (const std::vector<unsigned int>& p : pieces) {
        const Box b = boxOf(xyz, p.data(), p.size(), restart);
        Box joined = chunkBox;
        joined.add(b);
        const int count = int(out.size()) - first;
        // The added 1 is the restart that would precede the piece. A piece too wide for extent
        // still gets in when the chunk is empty, and then stands in a chunk of its own or nearly
        // so.
        if (count > 0 &&
            (count + int(p.size()) + 1 > kChunkIndices || joined.diagonal() > extent)) {
            chunks.push_back({first, count, {0, 0, 0}, 0, 0, 0});
            // This restart belongs to neither chunk's range: after a chunk of 100 indices from 0
            // it sits at 100 and the next chunk begins at 101. The list can still be drawn whole.
            out.push_back(restart);
            first = int(out.size());
            joined = b;
        } else if (count > 0) {
            out.push_back(restart);
        }
        out.insert(out.end(), p.begin(), p.end());
        chunkBox = joined;
    }
    if (int(out.size()) > first)
        chunks.push_back({first, int(out.size()) - first, {0, 0, 0}, 0, 0, 0});
    indices->swap(out);
    return chunks;
}

}  // namespace

std::vector<glCullChunk> makeCullChunks(unsigned int mode, const std::vector<float>& xyz,
                                        std::vector<unsigned int>* indices, unsigned int restart) {
    if (xyz.size() / 3 < kFewestVertices || (mode != 1 && mode != 3 && mode != 4)) return {};
    // Must come before the boxes are built, which read xyz at these indices unchecked.
    for (unsigned int k : *indices)
        if (k != restart && size_t(k) >= xyz.size() / 3) return {};
    const Box all = boxOf(xyz, indices->data(), indices->size(), restart);
    // The size limit follows the run: one 48 units across gets pieces and chunks of about 2 units.
    // Coinciding vertices give 0 and no chunks.
    const double extent = all.diagonal() / 24;
    if (!(extent > 0)) return {};
    std::vector<glCullChunk> chunks =
        mode == 3 ? chunkStrips(xyz, indices, restart, extent)
                  : chunkPrimitives(mode == 1 ? 2 : 3, xyz, *indices, extent);
    for (glCullChunk& c : chunks) describe(&c, xyz, *indices, restart);
    // A single chunk saves nothing over drawing the run whole. Strips have been rewritten by now,
    // but they give the same segments.
    if (chunks.size() < 2) chunks.clear();
    return chunks;
}

namespace {

bool normalise(float* plane) {
    const double n = std::sqrt(double(plane[0]) * plane[0] + double(plane[1]) * plane[1] +
                               double(plane[2]) * plane[2]);
    // Division by the normal's length makes the plane's value a distance in model units,
    // comparable with a chunk's radius. A plane without a usable normal is refused.
    if (!(n > 0) || !std::isfinite(n)) return false;
    for (int k = 0; k < 4; ++k) plane[k] = float(plane[k] / n);
    return true;
}

// The clip-space plane c seen in model space: c times the matrix.
void toModel(const float* c, const float* m, float* plane) {
    for (int j = 0; j < 4; ++j)
        plane[j] = c[0] * m[j] + c[1] * m[4 + j] + c[2] * m[8 + j] + c[3] * m[12 + j];
}

// What a chunk's points may lie inside the opaque globe by: its faces stand inside the sphere.
const float kOccluderShare = 0.99f;

}  // namespace

glCullView::glCullView(const float* m, const float* clipPlanes, float occluder)
    : m_planeCount(0),
      m_horizon(false),
      m_eye{0, 0, 0},
      m_eyeDistance(0),
      m_occluder(occluder * kOccluderShare) {
    // The sides of the view: w + x, w - x, w + y, w - y in clip space.
    const float sides[4][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}};
    for (const auto& side : sides) {
        toModel(side, m, m_planes[m_planeCount]);
        // The count moves on only for a usable plane, so the next one overwrites a refused slot.
        // Four sides and four walls fill m_planes exactly.
        if (normalise(m_planes[m_planeCount])) ++m_planeCount;
    }
    for (int p = 0; clipPlanes && p < 4; ++p) {
        toModel(clipPlanes + 4 * p, m, m_planes[m_planeCount]);
        if (normalise(m_planes[m_planeCount])) ++m_planeCount;
    }
    float inverse[16];
    if (!(m_occluder > 0) || !mRender::invert_matrix(m, inverse)) return;
    // The eye is the point the projection sends to (0, 0, z, 0).
    const double w = inverse[14];
    // A parallel projection has no eye at a finite point and gives w = 0; the horizon test then
    // stays off.
    if (!(std::fabs(w) > 1e-12)) return;
    for (int k = 0; k < 3; ++k) m_eye[k] = float(inverse[4 * k + 2] / w);
    m_eyeDistance = std::sqrt(m_eye[0] * m_eye[0] + m_eye[1] * m_eye[1] + m_eye[2] * m_eye[2]);
    // The eye must stand clear of the occluder, which keeps the ratio in visible()'s first arc
    // cosine below 1.
    m_horizon = std::isfinite(m_eyeDistance) && m_eyeDistance > m_occluder * 1.001f;
}

bool glCullView::visible(const glCullChunk& c) const {
    for (int p = 0; p < m_planeCount; ++p) {
        const float* q = m_planes[p];
        // Outside by more than the radius means that no vertex reaches the plane. One such plane
        // is enough.
        if (q[0] * c.centre[0] + q[1] * c.centre[1] + q[2] * c.centre[2] + q[3] < -c.radius)
            return false;
    }
    // Behind the horizon: every point farther round the globe from the eye than the horizon of
    // a point standing as high as the chunk's highest.
    if (!m_horizon || !(c.inner >= m_occluder)) return true;
    const double centre =
        std::sqrt(double(c.centre[0]) * c.centre[0] + double(c.centre[1]) * c.centre[1] +
                  double(c.centre[2]) * c.centre[2]);
    // A sphere that holds the origin spans every direction from it, so no angle bounds the chunk.
    if (!(centre > c.radius)) return true;
    // Seen from the origin, the chunk lies within this angle of its centre's direction.
    const double spread = std::asin(std::min(1.0, c.radius / centre));
    const double cosine =
        (c.centre[0] * m_eye[0] + c.centre[1] * m_eye[1] + c.centre[2] * m_eye[2]) /
        (centre * m_eyeDistance);
    const double away = std::acos(std::max(-1.0, std::min(1.0, cosine)));
    // With an occluder of 1 and the eye at 2, the first term is 60 degrees. Points on the surface
    // add nothing; points at distance 2 add another 60. A surface chunk centred 70 degrees away
    // with a spread of 5 is hidden, as 65 exceeds 60.
    const double horizon = std::acos(m_occluder / m_eyeDistance) +
                           std::acos(std::min(1.0, double(m_occluder) / c.outer));
    return away - spread <= horizon;
}
