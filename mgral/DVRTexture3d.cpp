/*
 * Holds a voxel grid as texture bricks and slices them into view-aligned polygons. SetRegion comes
 * first: it builds the bricks, or refills them when only the data or the transfer-function bounds
 * changed. CalculateSampling must then run for the current view, because it stores the direction,
 * far corner, slice count and spacing that drawing reads. renderBricks sorts the bricks farthest
 * first and passes each through renderBrick to drawViewAlignedSlices, which cuts one shared series
 * of planes with the brick's box and hands the ordered polygons to the brick.
 */
#include "mgral/DVRTexture3d.h"

#include <cmath>
#include <cstring>

#include "mgral/RegularGrid.h"
#include "mgral/TextureBrick.h"
#include "mgral/mRenderMath.h"
#include "util/mGlobe.h"

namespace {

typedef DVRTexture3d::vec4 vec4;

// Ignores w, so points and directions can be mixed whatever their w holds.
float dot3(const vec4& a, const vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec4 minus(const vec4& a, const vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
vec4 lerp(const vec4& a, const vec4& b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 0};
}
// The bounds may come in either order, so a texture box with a reversed axis clamps correctly too.
float clampBetween(float v, float a, float b) {
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

// Edges of a box in the order the plane cuts them (corner bits: 1 x, 2 y, 4 z).
const int kCutEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {4, 0}, {1, 5}, {2, 3},
                              {4, 5}, {4, 6}, {5, 7}, {6, 7}, {2, 6}, {3, 7}};

}  // namespace

// Zero dimensions match no grid that has voxels, so the first update reports a change and the
// bricks get built.
DVRTexture3d::RegionState::RegionState() : textureLimit(0), gridSerial(0) {
    for (int a = 0; a < 3; ++a) dims[a] = 0;
    for (int e = 0; e < 6; ++e) extents[e] = 0;
}

// Compares exactly, without a tolerance, so even a tiny change of an extent causes a rebuild. The
// texture limit takes part because it decides between one brick and many.
bool DVRTexture3d::RegionState::update(const int* d, const float* e, int limit) {
    bool same = limit == textureLimit;
    for (int a = 0; a < 3; ++a) same = same && d[a] == dims[a];
    for (int i = 0; i < 6; ++i) same = same && e[i] == extents[i];
    if (same) return false;
    for (int a = 0; a < 3; ++a) dims[a] = d[a];
    for (int i = 0; i < 6; ++i) extents[i] = e[i];
    textureLimit = limit;
    return true;
}

// Kept apart from update so that new data on an unchanged region costs a refill, not a rebuild.
bool DVRTexture3d::RegionState::updateSerial(std::uint64_t serial) {
    if (serial == gridSerial) return false;
    gridSerial = serial;
    return true;
}

// While m_maxTextureDim is still 0, SetRegion sends each grid to buildBricks, which then uses
// edges of at most two voxels; set the limit before the first region.
DVRTexture3d::DVRTexture3d(int bits, int components, bool globe)
    : m_tfRange{0, 0},
      m_volumeDims{0, 0, 0},
      m_viewDir{0, 0, 0, 0},
      m_farVertex{0, 0, 0, 0},
      m_numSlices(0),
      m_samplingRate(2.0f),
      m_minSlices(128),
      m_sliceSpacing(0),
      m_maxBrickDim(128),
      m_maxTextureDim(0),
      m_bits(bits),
      m_components(components),
      m_globe(globe),
      m_dataMin{0, 0, 0},
      m_dataMax{0, 0, 0},
      m_volumeMin{0, 0, 0},
      m_volumeMax{0, 0, 0},
      m_fast(1) {
    kind = 0;
    // SetCLUT compares with this table before its first copy, so the contents must be defined.
    std::memset(m_clut, 0, sizeof m_clut);
}

DVRTexture3d::~DVRTexture3d() { deleteBricks(); }

void DVRTexture3d::deleteBricks() {
    for (TextureBrick* b : m_bricks) delete b;
    m_bricks.clear();
}

// Reads two floats from tfBounds and returns 0 on both paths. The brick boxes are only set when
// the region changes; otherwise the existing bricks keep their geometry and just get new texels.
int DVRTexture3d::SetRegion(const RegularGrid* grid, float* tfBounds) {
    int dims[3];
    float extents[6];
    grid->GetDimensions(dims);
    m_dataMin = {0, 0, 0};
    // Voxel indices are inclusive: 100 voxels along an axis span 0 to 99.
    m_dataMax = {float(dims[0] - 1), float(dims[1] - 1), float(dims[2] - 1)};
    grid->GetUserExtents(extents);

    // A changed region is stored by this very call, so the test can't be repeated further down.
    if (!m_regionState.update(dims, extents, m_maxTextureDim)) {
        // Same region: a new grid (the next time of a layer) or moved bounds
        // refill the bricks in place.
        bool newGrid = m_regionState.updateSerial(grid->GetSerialNumber());
        bool moved = std::fabs(double(m_tfRange[0] - tfBounds[0])) > 1e-9 ||
                     std::fabs(double(m_tfRange[1] - tfBounds[1])) > 1e-9;
        // Without a new serial or moved bounds the textures are still valid and the upload is
        // skipped.
        if (newGrid || moved)
            for (TextureBrick* b : m_bricks) {
                b->refill(grid, tfBounds);
                b->loadTexture();
            }
        m_tfRange[0] = tfBounds[0];
        m_tfRange[1] = tfBounds[1];
        return 0;
    }
    // Records the serial of the grid about to be loaded; otherwise the next call with the same
    // grid would refill the bricks for nothing.
    m_regionState.updateSerial(grid->GetSerialNumber());
    for (int a = 0; a < 3; ++a) m_volumeDims[a] = dims[a];
    m_volumeMin = {extents[0], extents[1], extents[2]};
    m_volumeMax = {extents[3], extents[4], extents[5]};
    deleteBricks();

    // One axis beyond the limit is enough to split the volume; otherwise a single brick covers it
    // all.
    if (dims[0] > m_maxTextureDim || dims[1] > m_maxTextureDim || dims[2] > m_maxTextureDim) {
        buildBricks(grid, tfBounds);
    } else if (TextureBrick* b = CreateTextureBrick(grid)) {
        m_bricks.push_back(b);
        b->setDataMin(m_dataMin.x, m_dataMin.y, m_dataMin.z);
        b->setDataMax(m_dataMax.x, m_dataMax.y, m_dataMax.z);
        b->setVolumeMin(m_volumeMin.x, m_volumeMin.y, m_volumeMin.z);
        b->setVolumeMax(m_volumeMax.x, m_volumeMax.y, m_volumeMax.z);
        float h[3];
        // Half a texel, so that the volume's faces fall on the centres of the outermost voxels.
        // With 4 voxels the texture range is 0.125 to 0.875.
        for (int a = 0; a < 3; ++a) h[a] = 0.5f / float(dims[a]);
        b->setTextureMin(h[0], h[1], h[2]);
        b->setTextureMax(float(1.0 - h[0]), float(1.0 - h[1]), float(1.0 - h[2]));
        b->fill(grid, tfBounds);
        b->loadTexture();
    }
    m_tfRange[0] = tfBounds[0];
    m_tfRange[1] = tfBounds[1];
    return 0;
}

namespace {

// Brick edge and count along one axis of n voxels. An axis of one voxel is
// one brick layer of thickness 1; edges are at least 2 elsewhere.
void brickAxis(int n, int limit, int* edge, int* count) {
    if (n <= 1) {
        *edge = 1;
        *count = 1;
        return;
    }
    // Starts from a power of two and halves it until it fits the limit. For 200 voxels and a limit
    // of 128 the edge is 128 and the count is ceil(199 / 127) = 2.
    int b = mRender::nextPowerOf2(n);
    while (b > limit) b >>= 1;
    // An edge of 1 would make the divisor edge - 1 zero in the count.
    if (b < 2) b = 2;
    *edge = b;
    *count = int(std::ceil(float(n - 1) / float(b - 1)));
}

}  // namespace

// Neighbouring bricks share one layer of voxels, so interpolation has the same values on both
// sides of a seam. Expects m_bricks to be empty, as SetRegion leaves it.
void DVRTexture3d::buildBricks(const RegularGrid* grid, float* tfBounds) {
    int dims[3];
    grid->GetDimensions(dims);
    int limit = m_maxBrickDim < m_maxTextureDim ? m_maxBrickDim : m_maxTextureDim;
    int edge[3], count[3];
    for (int a = 0; a < 3; ++a) brickAxis(dims[a], limit, &edge[a], &count[a]);

    for (int bz = 0; bz < count[2]; ++bz)
        for (int by = 0; by < count[1]; ++by)
            for (int bx = 0; bx < count[0]; ++bx) {
                const int index[3] = {bx, by, bz};
                int start[3], end[3], t[3];
                for (int a = 0; a < 3; ++a) {
                    // The step is one less than the edge because of the shared layer. With 200
                    // voxels and an edge of 128 the bricks cover 0 to 127 and 127 to 199.
                    start[a] = index[a] * (edge[a] > 1 ? edge[a] - 1 : 1);
                    end[a] = start[a] + edge[a] - 1;
                    // The last brick is cut off at the grid's end, so its size need not be a power
                    // of two: 127 to 199 gives 73 voxels.
                    if (end[a] > dims[a] - 1) end[a] = dims[a] - 1;
                    t[a] = end[a] - start[a] + 1;
                }
                TextureBrick* b = CreateTextureBrick(grid);
                // A failed creation leaves out this brick only; the others are still built.
                if (!b) continue;
                m_bricks.push_back(b);
                const unsigned long lo[3] = {(unsigned long)start[0], (unsigned long)start[1],
                                             (unsigned long)start[2]};
                const unsigned long hi[3] = {(unsigned long)end[0], (unsigned long)end[1],
                                             (unsigned long)end[2]};
                float box[6];
                grid->GetUserBoundingBox(lo, hi, box);
                // Takes the vertical bounds from the full horizontal extent of the same levels, so
                // that all bricks of one layer get equal heights even where a part of the grid
                // would yield a narrower range.
                if (grid->multiLevel) {
                    const unsigned long fullLo[3] = {0, 0, lo[2]};
                    const unsigned long fullHi[3] = {(unsigned long)(dims[0] - 1),
                                                     (unsigned long)(dims[1] - 1), hi[2]};
                    float full[6];
                    grid->GetUserBoundingBox(fullLo, fullHi, full);
                    box[2] = full[2];
                    box[5] = full[5];
                }
                b->setDataMin(float(start[0]), float(start[1]), float(start[2]));
                b->setDataMax(float(end[0]), float(end[1]), float(end[2]));
                b->setVolumeMin(box[0], box[1], box[2]);
                b->setVolumeMax(box[3], box[4], box[5]);
                // The inset uses the brick's own clipped size, not the edge length, because the
                // texel width depends on the voxels it really holds.
                b->setTextureMin(0.5f / t[0], 0.5f / t[1], 0.5f / t[2]);
                b->setTextureMax(1 - 0.5f / t[0], 1 - 0.5f / t[1], 1 - 0.5f / t[2]);
                b->fill(grid, tfBounds, t[0], t[1], t[2], t[0], t[1], t[2], start[0], start[1],
                        start[2]);
                b->loadTexture();
            }
}

// Expects 1024 floats. The result tells whether the table changed, and an equal table is not
// copied.
bool DVRTexture3d::SetCLUT(float* clut, bool) {
    bool equal = true;
    for (int i = 0; i < 1024 && equal; ++i) equal = clut[i] == m_clut[i];
    if (equal) return false;
    std::memcpy(m_clut, clut, sizeof m_clut);
    return true;
}

// Bounds the globe volume by its eight converted corners alone, so the bulge of the surface
// between them is not measured.
BBox DVRTexture3d::spherify() const {
    vec4 corners[8];
    for (int c = 0; c < 8; ++c) {
        float lon = c & 1 ? m_volumeMax.x : m_volumeMin.x;
        float lat = c & 2 ? m_volumeMax.y : m_volumeMin.y;
        float radius = c & 4 ? m_volumeMax.z : m_volumeMin.z;
        geographic2cardisian(radius, lon, lat, &corners[c].x, &corners[c].y, &corners[c].z);
        corners[c].w = 1;
    }
    BBox box;
    box.setCorners(corners);
    return box;
}

// Measures in voxels, not in user units: the eye-space box only selects the nearest and farthest
// corners, whose index difference is then projected on the view direction. m_viewDir must already
// be set.
float DVRTexture3d::dataDepth(const mat4& modelView) const {
    BBox data(m_dataMin, m_dataMax), eye(m_dataMin, m_dataMax);
    eye.transform(modelView);
    vec4 span = minus(data.corners[eye.maxZCorner], data.corners[eye.minZCorner]);
    double length = std::sqrt(double(dot3(m_viewDir, m_viewDir)));
    double depth = length > 0 ? dot3(span, m_viewDir) / length : 0.0;
    // A volume without depth along the view (one level seen from above) is
    // still one voxel deep: the rates divide by it.
    return depth < 1.0 ? 1.0f : float(depth);
}

// Needs the region from SetRegion. Nearest and farthest corners are chosen in eye space, but the
// distance between them is taken in volume coordinates, where the slices are stepped.
void DVRTexture3d::CalculateSampling(mat4 modelView) {
    m_viewDir = {modelView.m[8], modelView.m[9], modelView.m[10], 0};
    float length = std::sqrt(dot3(m_viewDir, m_viewDir));
    // A vector too short to normalise is left as it is, which is why the depth below divides by
    // its length again and tests for zero.
    if (length >= 1.1920929e-7f) {
        m_viewDir.x /= length;
        m_viewDir.y /= length;
        m_viewDir.z /= length;
    }
    BBox volume = m_globe ? spherify() : BBox(m_volumeMin, m_volumeMax);
    BBox eye = volume;
    eye.transform(modelView);
    m_farVertex = volume.corners[eye.minZCorner];
    const vec4& nearVertex = volume.corners[eye.maxZCorner];
    double viewLength = std::sqrt(double(dot3(m_viewDir, m_viewDir)));
    float volumeDepth =
        viewLength > 0
            ? float(std::fabs(dot3(minus(nearVertex, m_farVertex), m_viewDir)) / viewLength)
            : 0.0f;
    float depth = dataDepth(modelView);
    // Pre-integration uses a fixed 64 slices, and only the rate follows the depth: 32 voxels give
    // a rate of 2.
    if (preintegration) {
        m_numSlices = 64;
        m_samplingRate = 64 / depth;
    } else {
        m_samplingRate = 2.0f;
        m_numSlices = int(2 * depth);
        // m_minSlices is a floor here. A depth of 50 voxels asks for 100 slices, so with a minimum
        // of 128 it gets 128 and the rate becomes 2.56.
        if (m_numSlices < m_minSlices) {
            m_numSlices = m_minSlices;
            m_samplingRate = float(m_minSlices) / depth;
        }
    }
    // The first plane lies on the far corner and the last on the near one, so 128 slices have 127
    // gaps. A single slice has no gap to divide by.
    m_sliceSpacing = m_numSlices > 1 ? volumeDepth / float(m_numSlices - 1) : 0.0f;
}

// Puts the farthest brick centre first, which blending from back to front relies on. The plain
// exchange sort is quadratic in the number of bricks.
void DVRTexture3d::sortBricks(mat4 modelView) {
    const size_t n = m_bricks.size();
    if (n < 2) return;
    std::vector<float> distance(n);
    for (size_t i = 0; i < n; ++i) {
        vec3 c = m_bricks[i]->center();
        vec4 p{c.x, c.y, c.z, 1};
        // Globe bricks store their centre as longitude, latitude and radius, which must become a
        // position before the matrix applies.
        if (m_globe) geographic2cardisian(c.z, c.x, c.y, &p.x, &p.y, &p.z);
        vec4 t = mRender::transformed(modelView, p);
        distance[i] = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z + t.w * t.w);
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (distance[j] > distance[i]) {
                // Distances move together with their bricks, or later comparisons would use the
                // wrong ones.
                std::swap(distance[i], distance[j]);
                std::swap(m_bricks[i], m_bricks[j]);
            }
}

// Reorders m_bricks itself, so brick positions in the vector don't last from one view to the next.
void DVRTexture3d::renderBricks(mat4 modelView) {
    mat4 inverse = mRender::inv(modelView);
    sortBricks(modelView);
    for (TextureBrick* b : m_bricks) renderBrick(b, modelView, inverse);
}

void DVRTexture3d::renderBrick(TextureBrick* brick, const mat4& modelView, const mat4& inverse) {
    drawViewAlignedSlices(brick, modelView, inverse);
}

// Steps through the planes of the whole volume rather than the brick's own, so slices of
// neighbouring bricks lie in the same planes and join at the seams.
void DVRTexture3d::drawViewAlignedSlices(TextureBrick* brick, const mat4& modelView, const mat4&) {
    BBox volume = brick->volumeBox();
    BBox texture(brick->textureMin, brick->textureMax);
    BBox eye = volume;
    eye.transform(modelView);
    vec4 p = m_farVertex;
    const vec4 step{m_viewDir.x * m_sliceSpacing, m_viewDir.y * m_sliceSpacing,
                    m_viewDir.z * m_sliceSpacing, m_viewDir.w * m_sliceSpacing};
    if (!brick->startProxyGeometry(4)) return;
    for (int s = 0; s < m_numSlices; ++s) {
        int order[6] = {0, 1, 2, 3, 4, 5};
        vec4 verts[6] = {}, texVerts[6] = {}, eyeVerts[6] = {};
        // Planes that miss this brick return 0 points and add no slice.
        int n = intersect(p, m_viewDir, volume, verts, texture, texVerts, eye, eyeVerts);
        // The order is found from eye-space x and y, where the polygon faces the viewer, and then
        // applied to the volume and texture points alike.
        findVertexOrder(eyeVerts, order, n);
        vec4 sortedVerts[6], sortedTex[6];
        for (int i = 0; i < n; ++i) {
            sortedVerts[i] = verts[order[i]];
            sortedTex[i] = texVerts[order[i]];
        }
        if (n > 0) brick->addSlice(sortedVerts, sortedTex, n);
        p.x += step.x;
        p.y += step.y;
        p.z += step.z;
        p.w += step.w;
    }
    brick->endProxyGeometry();
}

// Solves for the fraction t along each edge and reuses it for the texture and eye boxes, which
// works because the three boxes number their corners alike. An edge running from depth 0 to 4
// meets a plane at depth 1 at t = 0.25.
int DVRTexture3d::intersect(const vec4& point, const vec4& normal, const BBox& box, vec4* verts,
                            const BBox& texBox, vec4* texVerts, const BBox& eyeBox,
                            vec4* eyeVerts) {
    const vec4& texLo = texBox.corners[texBox.minZCorner];
    const vec4& texHi = texBox.corners[texBox.maxZCorner];
    int n = 0;
    // Stops at six because the callers' arrays hold six. A plane through a corner can report that
    // corner once for each edge meeting there.
    for (int e = 0; e < 12 && n < 6; ++e) {
        const vec4& a = box.corners[kCutEdges[e][0]];
        const vec4& b = box.corners[kCutEdges[e][1]];
        float denominator = dot3(minus(b, a), normal);
        // An edge parallel to the plane has no single crossing and would divide by nearly zero.
        if (std::fabs(denominator) < 1e-9f) continue;
        float t = dot3(minus(point, a), normal) / denominator;
        // Written as a negation so that a NaN is rejected too.
        if (!(t >= 0.0f && t <= 1.0f)) continue;
        verts[n] = lerp(a, b, t);
        vec4 tex = lerp(texBox.corners[kCutEdges[e][0]], texBox.corners[kCutEdges[e][1]], t);
        tex.x = clampBetween(tex.x, texLo.x, texHi.x);
        tex.y = clampBetween(tex.y, texLo.y, texHi.y);
        tex.z = clampBetween(tex.z, texLo.z, texHi.z);
        texVerts[n] = tex;
        eyeVerts[n] = lerp(eyeBox.corners[kCutEdges[e][0]], eyeBox.corners[kCutEdges[e][1]], t);
        ++n;
    }
    return n;
}

// The caller passes order as 0, 1, 2 and so on; its entries are swapped along with the keys, not
// rebuilt.
void DVRTexture3d::findVertexOrder(const vec4* eyeVerts, int* order, int count) {
    if (count <= 0) return;
    if (count > 6) count = 6;  // the plane meets at most 6 edges
    float cx = 0, cy = 0;
    for (int i = 0; i < count; ++i) {
        cx += eyeVerts[i].x;
        cy += eyeVerts[i].y;
    }
    cx /= float(count);
    cy /= float(count);
    float keys[6];
    for (int i = 0; i < count; ++i) {
        float dx = eyeVerts[i].x - cx, dy = eyeVerts[i].y - cy;
        float key = 0;
        if (!(std::fabs(dx) < 1e-9f && std::fabs(dy) < 1e-9f))
            key = dy / (std::fabs(dx) + std::fabs(dy));
        if (dx < 0) key = 2 - key;
        else if (dy < 0) key = key + 4;
        keys[i] = key;
    }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(order[i], order[j]);
            }
}
