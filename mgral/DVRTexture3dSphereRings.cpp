#include <cmath>

#include "mgral/DVRTexture3dSphere.h"
#include "mgral/TextureBrick.h"

// How one slice plane's rings become fans, rings or bands of triangles.

namespace {

typedef DVRTexture3d::vec4 vec4;
typedef DVRTexture3dSphere::Ring Ring;

float distance2(const vec4& a, const vec4& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Segments of rings with few points may be split only by larger gaps.
float gapFactor(size_t n) { return n < 21 ? 81.0f : n < 41 ? 49.0f : n < 61 ? 36.0f : 25.0f; }

struct Segments {
    int count = 0;
    int starts[DVRTexture3dSphere::kMaxSegments];
    int sizes[DVRTexture3dSphere::kMaxSegments];
    vec4 centroids[DVRTexture3dSphere::kMaxSegments];
};

// Points of segment s in ring order: from its start to the next segment's
// start, the last one wrapping round to the first's.
void segmentRange(const Segments& g, int n, int s, int* start, int* length) {
    *start = g.starts[s];
    int end = s + 1 < g.count ? g.starts[s + 1] : (g.starts[0] == 0 ? n : g.starts[0]);
    *length = ((end - *start) % n + n) % n;
    if (*length == 0) *length = n;
}

// Ring points along a piece of its order, as the builders take them.
struct Polyline {
    std::vector<vec4> positions, texCoords;
    void append(const Ring& ring, int start, int length) {
        int n = int(ring.order.size());
        for (int q = 0; q < length; ++q) {
            int i = ring.order[(start + q) % n];
            positions.push_back(ring.positions[i]);
            texCoords.push_back(ring.texCoords[i]);
        }
    }
    void appendSegment(const Ring& ring, const Segments& g, int s) {
        int start, length;
        segmentRange(g, int(ring.order.size()), s, &start, &length);
        append(ring, start, length);
    }
    int size() const { return int(positions.size()); }
};

// The whole ring from its first segment's start, which moves past the
// ring's largest gap when the last segment closed over the order's start.
Polyline whole(const Ring& ring, int start = 0) {
    Polyline p;
    p.append(ring, start, int(ring.order.size()));
    return p;
}

void band(TextureBrick* brick, const Polyline& first, const Polyline& second) {
    brick->addBand(first.positions.data(), first.texCoords.data(), first.size(),
                   second.positions.data(), second.texCoords.data(), second.size());
}

// A band of the two whole rings, unless the inner ring is much denser or,
// for small rings, the rings lie far apart.
void bandIfPlausible(TextureBrick* brick, const Ring& outer, const Ring& inner, const Segments& so,
                     const Segments& si) {
    size_t nOut = outer.order.size(), nIn = inner.order.size();
    if (3 * nOut <= nIn) return;
    if (nOut < 16 && nIn <= 15) {
        double spread = 0;
        for (const vec4& p : inner.eye) spread += distance2(p, si.centroids[0]);
        spread /= double(nIn);
        if (distance2(so.centroids[0], si.centroids[0]) > 1.44 * spread) return;
    }
    band(brick, whole(outer, so.starts[0]), whole(inner, si.starts[0]));
}

// Angle at the centroid between the first and the last point of the ring
// taken from `start`.
float openingAngle(const Ring& ring, int start, const vec4& centroid) {
    int n = int(ring.order.size());
    vec4 a = ring.eye[ring.order[start]], b = ring.eye[ring.order[(start + n - 1) % n]];
    float ax = a.x - centroid.x, ay = a.y - centroid.y, az = a.z - centroid.z;
    float bx = b.x - centroid.x, by = b.y - centroid.y, bz = b.z - centroid.z;
    float la = std::sqrt(ax * ax + ay * ay + az * az), lb = std::sqrt(bx * bx + by * by + bz * bz);
    if (la == 0 || lb == 0) return 0;
    float c = (ax * bx + ay * by + az * bz) / (la * lb);
    return std::acos(c < -1 ? -1 : (c > 1 ? 1 : c));
}

// Each outer piece with the inner piece nearest to it.
void bandsByPartners(TextureBrick* brick, const Ring& outer, const Ring& inner, const Segments& so,
                     const Segments& si) {
    int partner[DVRTexture3dSphere::kMaxSegments];
    for (int a = 0; a < so.count; ++a) {
        float best = 100000;
        partner[a] = 0;
        for (int b = 0; b < si.count; ++b) {
            float d = distance2(so.centroids[a], si.centroids[b]);
            if (d < best) {
                best = d;
                partner[a] = b;
            }
        }
    }
    bool shared = so.count >= 2;
    for (int a = 1; a < so.count; ++a) shared = shared && partner[a] == partner[0];
    if (shared) {
        Polyline in;
        in.appendSegment(inner, si, partner[0]);
        band(brick, whole(outer, so.starts[0]), in);
        return;
    }
    // The first piece continues the last one when both share a partner.
    bool wrapFirst = so.count >= 3 && partner[0] == partner[so.count - 1];
    for (int a = wrapFirst ? 1 : 0; a < so.count;) {
        Polyline out, in;
        out.appendSegment(outer, so, a);
        int next = a + 1;
        if (next < so.count && partner[next] == partner[a]) out.appendSegment(outer, so, next++);
        if (wrapFirst && next == so.count) out.appendSegment(outer, so, 0);
        in.appendSegment(inner, si, partner[a]);
        band(brick, out, in);
        a = next;
    }
}

Segments split(const Ring& ring) {
    Segments g;
    g.count =
        DVRTexture3dSphere::segmentVertices(ring.eye, ring.order, g.starts, g.centroids, g.sizes);
    return g;
}

}  // namespace

int DVRTexture3dSphere::segmentVertices(const std::vector<vec4>& points,
                                        const std::vector<int>& order, int* starts, vec4* centroids,
                                        int* counts) {
    const int n = int(order.size());
    if (n == 0) return 0;
    const float f = gapFactor(size_t(n));
    int segments = 0;
    starts[0] = 0;
    vec4 sum{0, 0, 0, 0};
    int members = 0, gaps = 0;
    float meanGap = 0;
    auto close = [&](int index) {
        centroids[index] = {sum.x / members, sum.y / members, sum.z / members, 1};
        counts[index] = members;
    };
    for (int i = 0; i + 1 < n; ++i) {
        const vec4& p = points[order[i]];
        sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z, 0};
        ++members;
        float g = distance2(p, points[order[i + 1]]);
        bool gap = g > 1.0f || (gaps > 0 && g > 0.5f && g > f * meanGap);
        // A ring of more pieces than the tables hold keeps the rest in the last.
        if (gap && segments + 1 < kMaxSegments) {
            close(segments);
            starts[++segments] = i + 1;
            sum = {0, 0, 0, 0};
            members = gaps = 0;
            meanGap = 0;
        } else {
            meanGap = (meanGap * gaps + g) / float(gaps + 1);
            ++gaps;
        }
    }
    const vec4& last = points[order[n - 1]];
    sum = {sum.x + last.x, sum.y + last.y, sum.z + last.z, 0};
    ++members;
    close(segments);
    ++segments;
    // The gap from the last point back to the first closes the ring.
    if (segments >= 2 && distance2(last, points[order[0]]) < f * meanGap) {
        int l = segments - 1;
        float w0 = float(counts[0]), wl = float(counts[l]);
        const vec4 &c0 = centroids[0], &cl = centroids[l];
        centroids[0] = {(c0.x * w0 + cl.x * wl) / (w0 + wl), (c0.y * w0 + cl.y * wl) / (w0 + wl),
                        (c0.z * w0 + cl.z * wl) / (w0 + wl), 1};
        counts[0] += counts[l];
        starts[0] = starts[l];
        --segments;
    }
    return segments;
}

void DVRTexture3dSphere::addRingSlice(TextureBrick* brick, Ring& outer, Ring& inner,
                                      bool nearerHalf) {
    const int nOut = int(outer.positions.size()), nIn = int(inner.positions.size());
    if (nOut < 4) return;
    findVertexOrder(outer.eye, outer.order, nOut);
    if (nIn < 4) {
        // A plane that misses the inner sphere: a cap in front, nothing behind.
        if (nearerHalf) {
            Polyline cap = whole(outer);
            brick->addPie(cap.positions.data(), cap.texCoords.data(), cap.size());
        }
        return;
    }
    findVertexOrder(inner.eye, inner.order, nIn);
    Segments so = split(outer), si = split(inner);
    if (so.count <= 1 && si.count <= 1) {
        if (openingAngle(outer, so.starts[0], so.centroids[0]) <= 0.523599f) {
            Polyline out = whole(outer, so.starts[0]), in = whole(inner, si.starts[0]);
            brick->addDonut(out.positions.data(), out.texCoords.data(), out.size(),
                            in.positions.data(), in.texCoords.data(), in.size());
        } else {
            bandIfPlausible(brick, outer, inner, so, si);
        }
        return;
    }
    if (so.count > si.count && si.count == 1) {
        bandIfPlausible(brick, outer, inner, so, si);
        return;
    }
    bandsByPartners(brick, outer, inner, so, si);
}
