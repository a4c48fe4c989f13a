/*
 * Logs every builder call made on a brick, then passes the same arguments on to CaptureBrick, so
 * the normal capture still takes place.
 */
#include "mgral/slicing_support.h"

void SliceRecorder::addSlice(const vec4* positions, const vec4* texCoords, int count) {
    // Copies the points, so the caller may reuse its arrays. Both lists grow together, and a
    // polygon and its texture coordinates share an index.
    polygons.emplace_back(positions, positions + count);
    polygonTex.emplace_back(texCoords, texCoords + count);
    calls.push_back({kSlice, count, 0});
    CaptureBrick::addSlice(positions, texCoords, count);
}

void SliceRecorder::addPie(const vec4* positions, const vec4* texCoords, int count) {
    // Pies are logged but not copied, so indices in calls and polygons can differ.
    calls.push_back({kPie, count, 0});
    CaptureBrick::addPie(positions, texCoords, count);
}

void SliceRecorder::addDonut(const vec4* outerPos, const vec4* outerTex, int nOuter,
                             const vec4* innerPos, const vec4* innerTex, int nInner) {
    calls.push_back({kDonut, nOuter, nInner});
    CaptureBrick::addDonut(outerPos, outerTex, nOuter, innerPos, innerTex, nInner);
}

void SliceRecorder::addBand(const vec4* firstPos, const vec4* firstTex, int nFirst,
                            const vec4* secondPos, const vec4* secondTex, int nSecond) {
    calls.push_back({kBand, nFirst, nSecond});
    CaptureBrick::addBand(firstPos, firstTex, nFirst, secondPos, secondTex, nSecond);
}
