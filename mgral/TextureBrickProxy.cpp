/*
 * Turns slice outlines into indexed triangles. A builder notes the sizes of the proxy vectors,
 * then appends vertices and triangles whose indices start at the old vertex count, so many
 * polygons can share the vectors. Fans put the mean point first and the outline after it; rings
 * and bands interleave their sides, with pair p at 2p and 2p + 1. Position and texture vectors
 * must stay equally long, since one index addresses both.
 */
#include <cstdio>
#include <new>

#include "mgral/TextureBrick.h"

// Polygon builders of the slice geometry. Each appends vertices (position
// and texture coordinate together) and triangles to the proxy vectors; the
// counts of fans, rings and bands are capped by subsampling.

namespace {

// Vertices are taken from the input at 0, step, 2 * step and so on. Halving rounds down, so (count
// - 1) * step stays inside the input.
struct Subsampled {
    int count;
    int step;
};

// Both loops thinned to at most `limit` vertices, the larger one further
// until it has fewer than 1.5 times the smaller one's. The first loop counts
// as the smaller one on a tie.
void subsamplePair(int nFirst, int nSecond, int limit, Subsampled* first, Subsampled* second) {
    bool firstSmaller = nFirst <= nSecond;
    Subsampled s{firstSmaller ? nFirst : nSecond, 1}, l{firstSmaller ? nSecond : nFirst, 1};
    while (s.count > limit) {
        s.count /= 2;
        s.step *= 2;
    }
    // The larger side may end below the smaller: 20 and 60 with limit 24 give 20 at step 1 and 15
    // at step 4, so the callers pair up the lesser count. The smaller count must be positive, or
    // this loop would not end; both callers turn away counts below 2 first.
    while (l.count > limit || 3 * s.count <= 2 * l.count) {
        l.count /= 2;
        l.step *= 2;
    }
    *first = firstSmaller ? s : l;
    *second = firstSmaller ? l : s;
}

}  // namespace

void TextureBrick::pushVertex(const vec4& p, const vec4& t) {
    m_proxyPositions.push_back({p.x, p.y, p.z});
    m_proxyTexCoords.push_back({t.x, t.y, t.z});
}

void TextureBrick::pushMean(const vec4* positions, const vec4* texCoords, int count) {
    vec4 p{0, 0, 0, 1}, t{0, 0, 0, 1};
    for (int v = 0; v < count; ++v) {
        p.x += positions[v].x;
        p.y += positions[v].y;
        p.z += positions[v].z;
        t.x += texCoords[v].x;
        t.y += texCoords[v].y;
        t.z += texCoords[v].z;
    }
    // count must be at least 1 here, which the callers check.
    float inv = 1.0f / float(count);
    pushVertex({p.x * inv, p.y * inv, p.z * inv, 1}, {t.x * inv, t.y * inv, t.z * inv, 1});
}

void TextureBrick::pushTriangle(unsigned a, unsigned b, unsigned c) {
    m_proxyIndices.push_back(a);
    m_proxyIndices.push_back(b);
    m_proxyIndices.push_back(c);
}

// On a failed allocation the proxy vectors go back to their sizes before the
// call, so a builder adds all of its geometry or none.
bool TextureBrick::reportFailure(const char* builder, size_t vertices, size_t indices) {
    // Shrinking a vector needs no memory, so this cannot fail in turn. Both vertex vectors get the
    // same size even if the failure fell between their two appends.
    m_proxyPositions.resize(vertices);
    m_proxyTexCoords.resize(vertices);
    m_proxyIndices.resize(indices);
    fprintf(stderr, "Memory allocation error in TextureBrickGL::%s.\n", builder);
    return false;
}

void TextureBrick::addSlice(const vec4* positions, const vec4* texCoords, int count) {
    if (count < 1) return;
    size_t nv = m_proxyPositions.size(), ni = m_proxyIndices.size();
    try {
        unsigned b = unsigned(nv);
        pushMean(positions, texCoords, count);
        for (int v = 0; v < count; ++v) pushVertex(positions[v], texCoords[v]);
        for (int t = 0; t + 2 <= count; ++t) pushTriangle(b, b + 1 + t, b + 2 + t);
        // Closes the fan: with count 4 the loop ends at (b, b + 3, b + 4) and this adds (b, b + 4,
        // b + 1).
        pushTriangle(b, b + count, b + 1);
    } catch (const std::bad_alloc&) {
        reportFailure("addSlice", nv, ni);
    }
}

void TextureBrick::addPie(const vec4* positions, const vec4* texCoords, int count) {
    int n = count, step = 1;
    // 100 points become 50, 25, then 12 at step 8; the mean is still taken over all 100.
    while (n > 24) {
        n /= 2;
        step *= 2;
    }
    if (n <= 1) return;
    size_t nv = m_proxyPositions.size(), ni = m_proxyIndices.size();
    try {
        unsigned b = unsigned(nv);
        pushMean(positions, texCoords, count);
        for (int v = 0; v < n; ++v) pushVertex(positions[v * step], texCoords[v * step]);
        for (int t = 0; t + 2 <= n; ++t) pushTriangle(b, b + 1 + t, b + 2 + t);
        pushTriangle(b, b + n, b + 1);
    } catch (const std::bad_alloc&) {
        reportFailure("addPie", nv, ni);
    }
}

void TextureBrick::addDonut(const vec4* outerPos, const vec4* outerTex, int nOuter,
                            const vec4* innerPos, const vec4* innerTex, int nInner) {
    if (nOuter <= 1 || nInner <= 1) return;
    Subsampled outer, inner;
    subsamplePair(nOuter, nInner, 24, &outer, &inner);
    // Thinning can leave a side too short: 2 and 3 vertices come out as 2 and 1.
    if (outer.count <= 1 || inner.count <= 1) return;
    const int k = outer.count < inner.count ? outer.count : inner.count;
    size_t nv = m_proxyPositions.size(), ni = m_proxyIndices.size();
    try {
        unsigned b = unsigned(nv);
        for (int p = 0; p < k; ++p) {
            pushVertex(outerPos[p * outer.step], outerTex[p * outer.step]);
            pushVertex(innerPos[p * inner.step], innerTex[p * inner.step]);
        }
        for (unsigned p = 0; p + 1 < unsigned(k); ++p) {
            pushTriangle(b + 2 * p, b + 2 * p + 2, b + 2 * p + 1);
            pushTriangle(b + 2 * p + 1, b + 2 * p + 2, b + 2 * p + 3);
        }
        // The last pair joins back to pair 0, so b and b + 1 replace 2p + 2 and 2p + 3.
        unsigned last = unsigned(k - 1);
        pushTriangle(b + 2 * last, b, b + 2 * last + 1);
        pushTriangle(b + 2 * last + 1, b, b + 1);
    } catch (const std::bad_alloc&) {
        reportFailure("addDonut", nv, ni);
    }
}

void TextureBrick::addBand(const vec4* firstPos, const vec4* firstTex, int nFirst,
                           const vec4* secondPos, const vec4* secondTex, int nSecond) {
    if (nFirst < 2 || nSecond < 2) return;
    Subsampled first, second;
    subsamplePair(nFirst, nSecond, 16, &first, &second);
    // A thinned side gets room for its last input vertex.
    int countFirst = first.count + (first.step > 1 ? 1 : 0);
    int countSecond = second.count + (second.step > 1 ? 1 : 0);
    const int k = countFirst < countSecond ? countFirst : countSecond;
    if (k < 2) return;
    size_t nv = m_proxyPositions.size(), ni = m_proxyIndices.size();
    try {
        unsigned b = unsigned(nv);
        // The final pair is added after the loop from the true end vertices, so the strip reaches
        // both ends whatever the steps. 33 and 10 vertices thin to 8 at step 4 and 10 at step 1; k
        // is 9, and the first side uses 0, 4, ..., 28, then 32.
        for (int p = 0; p + 1 < k; ++p) {
            pushVertex(firstPos[p * first.step], firstTex[p * first.step]);
            pushVertex(secondPos[p * second.step], secondTex[p * second.step]);
        }
        pushVertex(firstPos[nFirst - 1], firstTex[nFirst - 1]);
        pushVertex(secondPos[nSecond - 1], secondTex[nSecond - 1]);
        for (unsigned p = 0; p + 1 < unsigned(k); ++p) {
            pushTriangle(b + 2 * p, b + 2 * p + 2, b + 2 * p + 1);
            pushTriangle(b + 2 * p + 1, b + 2 * p + 2, b + 2 * p + 3);
        }
    } catch (const std::bad_alloc&) {
        reportFailure("addBand", nv, ni);
    }
}
