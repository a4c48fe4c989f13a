/*
 * Slices globe volumes whose bricks are curved shells rather than boxes. CalculateSampling derives
 * the view's far point, slice count and spacing from the shell of the whole volume, and must run
 * before drawViewAlignedSlices, which steps those planes through the shell of one brick. For each
 * plane, intersect collects the crossings with the outer and inner surfaces in two rings, and
 * addRingSlice turns them into geometry. findVertexOrder and mergesort put a ring's points in
 * order around its centre.
 */
#include "mgral/DVRTexture3dSphere.h"

#include <cmath>

#include "mgral/TextureBrick.h"

namespace {

typedef DVRTexture3d::vec4 vec4;

float dot3(const vec4& a, const vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec4 minus(const vec4& a, const vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }

}  // namespace

// The vectors run in parallel by index, so they have to be emptied together.
void DVRTexture3dSphere::Ring::clear() {
    positions.clear();
    texCoords.clear();
    eye.clear();
    order.clear();
}

// Passing true for globe makes the inherited sortBricks convert brick centres to globe positions.
DVRTexture3dSphere::DVRTexture3dSphere(int bits, int components)
    : DVRTexture3d(bits, components, true) {
    kind = 1;
}

// Needs the bounds and dimensions stored by SetRegion. The shell's vertices replace the box
// corners of the base class, so the curved surface itself determines the nearest and farthest
// points.
void DVRTexture3dSphere::CalculateSampling(mat4 modelView) {
    m_viewDir = {modelView.m[8], modelView.m[9], modelView.m[10], 0};
    float length = std::sqrt(dot3(m_viewDir, m_viewDir));
    if (length >= 1.1920929e-7f) {
        m_viewDir.x /= length;
        m_viewDir.y /= length;
        m_viewDir.z /= length;
    }
    SphericalShell shell(m_volumeMin, m_volumeMax, m_volumeDims[0], m_volumeDims[1],
                         m_volumeDims[2]);
    SphericalShell eye(shell);
    eye.transform(modelView);
    // The transformed copy only supplies the vertex index; the position is read from the
    // untransformed shell, as the planes are stepped in globe coordinates.
    m_farVertex = shell.vertices[eye.minZVertex];
    const vec4& nearVertex = shell.vertices[eye.maxZVertex];
    double viewLength = std::sqrt(double(dot3(m_viewDir, m_viewDir)));
    float volumeDepth =
        viewLength > 0
            ? float(std::fabs(dot3(minus(nearVertex, m_farVertex), m_viewDir)) / viewLength)
            : 0.0f;
    float depth = dataDepth(modelView);
    if (preintegration) {
        m_numSlices = 64;
        m_samplingRate = 64 / depth;
    } else {
        m_samplingRate = 3.6f;
        m_numSlices = int(3.6f * depth);
        // With a limit of 128, a depth of 10.5 voxels keeps its 37 slices, while a depth of 100 is
        // cut to 128 and the rate drops to 1.28.
        if (m_numSlices > m_minSlices) {  // a ceiling here
            m_numSlices = m_minSlices;
            m_samplingRate = float(m_minSlices) / depth;
        }
    }
    if (m_numSlices < 2) {  // the spacing divides by slices - 1
        m_numSlices = 2;
        m_samplingRate = 2 / depth;
    }
    m_sliceSpacing = volumeDepth / float(m_numSlices - 1);
}

// The planes start at the far point of the whole volume, not of this brick, so that the slices of
// all bricks coincide.
void DVRTexture3dSphere::drawViewAlignedSlices(TextureBrick* brick, const mat4& modelView,
                                               const mat4&) {
    SphericalShell shell(brick->volumeMin, brick->volumeMax, brick->textureSize[0],
                         brick->textureSize[1], brick->textureSize[2]);
    SphericalShell eye(shell);
    eye.transform(modelView);
    vec4 p = m_farVertex;
    const vec4 step{m_viewDir.x * m_sliceSpacing, m_viewDir.y * m_sliceSpacing,
                    m_viewDir.z * m_sliceSpacing, m_viewDir.w * m_sliceSpacing};
    if (!brick->startProxyGeometry(4)) return;
    // Declared outside the loop so the vectors keep their storage; intersect empties them for each
    // plane.
    Ring outer, inner;
    for (int s = 0; s < m_numSlices; ++s) {
        intersect(p, m_viewDir, shell, eye, brick->textureMin, brick->textureMax, &outer, &inner);
        // Planes advance towards the viewer, so the second half of the count is the nearer one: of
        // 128 slices, those from 64 on.
        addRingSlice(brick, outer, inner, s >= m_numSlices / 2);
        p.x += step.x;
        p.y += step.y;
        p.z += step.z;
        p.w += step.w;
    }
    brick->endProxyGeometry();
}

namespace {

// Appends one entry to each of the three vectors per crossing, all from the same fraction t, so
// that index i means the same point in each. Unlike the box version there is no limit on the
// number of points.
void cutEdges(const vec4& point, const vec4& normal, const SphericalShell& shell,
              const SphericalShell& eyeShell, const std::vector<std::pair<int, int>>& edges,
              const DVRTexture3d::vec3& lo, const DVRTexture3d::vec3& hi,
              DVRTexture3dSphere::Ring* ring) {
    for (const auto& e : edges) {
        const vec4& a = shell.vertices[e.first];
        const vec4& b = shell.vertices[e.second];
        float denominator = dot3(minus(b, a), normal);
        // Edges lying along the plane are skipped to avoid dividing by nearly zero.
        if (std::fabs(denominator) < 1e-9f) continue;
        float t = dot3(minus(point, a), normal) / denominator;
        if (!(t >= 0.0f && t <= 1.0f)) continue;
        ring->positions.push_back(
            {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1});
        const auto& ta = shell.texCoords[e.first];
        const auto& tb = shell.texCoords[e.second];
        float u = ta.x + t * (tb.x - ta.x), v = ta.y + t * (tb.y - ta.y),
              w = ta.z + t * (tb.z - ta.z);
        // The shell's coordinates act as fractions of the brick's texture range: 0.5 between 0.125
        // and 0.875 gives 0.5, and 0 gives 0.125.
        ring->texCoords.push_back(
            {lo.x + u * (hi.x - lo.x), lo.y + v * (hi.y - lo.y), lo.z + w * (hi.z - lo.z), 1});
        const vec4& ea = eyeShell.vertices[e.first];
        const vec4& eb = eyeShell.vertices[e.second];
        ring->eye.push_back(
            {ea.x + t * (eb.x - ea.x), ea.y + t * (eb.y - ea.y), ea.z + t * (eb.z - ea.z), 1});
    }
}

}  // namespace

// Leaves each ring's order empty; addRingSlice computes it afterwards.
int DVRTexture3dSphere::intersect(const vec4& point, const vec4& normal,
                                  const SphericalShell& shell, const SphericalShell& eyeShell,
                                  const vec3& textureMin, const vec3& textureMax, Ring* outer,
                                  Ring* inner) {
    outer->clear();
    inner->clear();
    cutEdges(point, normal, shell, eyeShell, shell.outerEdges, textureMin, textureMax, outer);
    cutEdges(point, normal, shell, eyeShell, shell.innerEdges, textureMin, textureMax, inner);
    return int(outer->positions.size() + inner->positions.size());
}

// Builds order from scratch, unlike the base class version that permutes the caller's. A count
// beyond the points is reduced, and one of zero or less leaves order untouched.
void DVRTexture3dSphere::findVertexOrder(const std::vector<vec4>& points, std::vector<int>& order,
                                         int count) {
    if (count <= 0) return;
    if (count > int(points.size())) count = int(points.size());
    float cx = 0, cy = 0;
    for (int i = 0; i < count; ++i) {
        cx += points[i].x;
        cy += points[i].y;
    }
    cx /= float(count);
    cy /= float(count);
    order.resize(count);
    std::vector<float> keys(count);
    for (int i = 0; i < count; ++i) {
        order[i] = i;
        float dx = points[i].x - cx, dy = points[i].y - cy;
        // The key grows counter-clockwise from just past +y: offsets (-1, 1), (-1, -1), (1, -1)
        // and (1, 1) get 1.5, 2.5, 3.5 and 5.5. Adding 5 moves the first quadrant behind the
        // others.
        float key = 0;
        if (!(std::fabs(dx) < 1e-9f && std::fabs(dy) < 1e-9f))
            key = dy / (std::fabs(dx) + std::fabs(dy));
        if (dx < 0) key = 2 - key;
        else if (dy < 0) key += 4;
        else key += 5;
        keys[i] = key;
    }
    mergesort(keys, order, 0, count - 1);
}

namespace {

// Both bounds are inclusive. The scratch vectors are indexed like keys and order, so each must be
// at least as long as the range's last index requires.
void mergeRuns(std::vector<float>& keys, std::vector<int>& order, int first, int last,
               std::vector<float>& scratchKeys, std::vector<int>& scratchOrder) {
    if (first >= last) return;
    int middle = (first + last) / 2;
    mergeRuns(keys, order, first, middle, scratchKeys, scratchOrder);
    mergeRuns(keys, order, middle + 1, last, scratchKeys, scratchOrder);
    int l = first, r = middle + 1, k = first;
    while (l <= middle && r <= last) {
        // Taking the left entry on a tie keeps equal keys in order: keys 5.5, 1.5, 1.5 with order
        // 0, 1, 2 end as 1, 2, 0.
        bool left = keys[l] <= keys[r];
        // The key has to be copied first, since the next statement advances the indices.
        scratchKeys[k] = left ? keys[l] : keys[r];
        scratchOrder[k++] = left ? order[l++] : order[r++];
    }
    while (l <= middle) {
        scratchKeys[k] = keys[l];
        scratchOrder[k++] = order[l++];
    }
    while (r <= last) {
        scratchKeys[k] = keys[r];
        scratchOrder[k++] = order[r++];
    }
    for (int i = first; i <= last; ++i) {
        keys[i] = scratchKeys[i];
        order[i] = scratchOrder[i];
    }
}

}  // namespace

// A range outside either vector, or with fewer than two entries, is left unsorted without an
// error. The scratch space is allocated once here and shared by all levels of the recursion.
void DVRTexture3dSphere::mergesort(std::vector<float>& keys, std::vector<int>& order, int first,
                                   int last) {
    if (first < 0 || last >= int(keys.size()) || last >= int(order.size()) || first >= last) return;
    std::vector<float> scratchKeys(keys.size());
    std::vector<int> scratchOrder(order.size());
    mergeRuns(keys, order, first, last, scratchKeys, scratchOrder);
}
