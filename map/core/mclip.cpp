/*
 * Splits a line of longitudes and latitudes into at most two pieces at a chosen seam meridian and
 * shifts each piece into one unbroken range of 360 degrees. Segments are taken in order, and each
 * crossing switches the piece being filled; only after that are longitudes shifted, because the
 * crossing tests need the original values. Moving points off the seam is a separate step for
 * pieces already shifted.
 */
#include "map/core/mclip.h"

#include <cmath>
#include <cstdio>

int mclip::setClipLon(float lon) {
    // Written as a negated range test so that NaN is refused too.
    if (!(lon >= -180 && lon <= 180)) {
        std::fprintf(stderr, "Invalid longitude value.\n");
        return -1;
    }
    clip_lon = lon;
    return 0;
}

// out must have room for two lines; out[1] is left alone when 1 is returned. Empty input gives one
// empty piece.
int mclip::clip(const std::vector<tag_mpoint>& in, std::vector<tag_mpoint>* out,
                bool closed) const {
    std::vector<tag_mpoint> A, B;
    std::vector<tag_mpoint>* current = &A;
    const size_t n = in.size();
    // A closed line gets its first point from the closing segment instead, so it is not stored
    // twice.
    if (n > 0 && !closed) A.push_back(in[0]);
    for (size_t k = 1; k < n; ++k) addLineseg(in[k - 1], in[k], current, &A, &B);
    if (closed && n > 0) addLineseg(in[n - 1], in[0], current, &A, &B);
    translateLongitude(A);
    out[0] = std::move(A);
    if (B.empty()) return 1;
    translateLongitude(B);
    out[1] = std::move(B);
    return 2;
}

void mclip::addLineseg(const tag_mpoint& a, const tag_mpoint& b, std::vector<tag_mpoint>*& current,
                       std::vector<tag_mpoint>* A, std::vector<tag_mpoint>* B) const {
    float lo = std::fmin(a.x, b.x), hi = std::fmax(a.x, b.x);
    float span = hi - lo;
    // The half-open test counts a vertex on the seam once: with the seam at -70, the line -80,
    // -70, -60 is cut only in its second segment. A span over 180 means the short way crosses the
    // date line, so the seam must lie outside lo..hi.
    bool crosses = (span < 180 && lo <= clip_lon && clip_lon < hi) ||
                   (span > 180 && (clip_lon < lo || hi <= clip_lon));
    if (crosses) {
        tag_mpoint p = intersect(a, b);
        current->push_back(p);
        current = current == A ? B : A;
        current->push_back(p);
    }
    current->push_back(b);
}

tag_mpoint mclip::intersect(const tag_mpoint& a, const tag_mpoint& b) const {
    const tag_mpoint& h = a.x > b.x ? a : b;
    const tag_mpoint& l = a.x > b.x ? b : a;
    float lat;
    if (h.x - l.x <= 180) {
        lat = h.x == l.x ? (l.y + h.y) / 2 : l.y + (clip_lon - l.x) * (h.y - l.y) / (h.x - l.x);
    } else {
        // Across the date line: unwrap the western end by a turn.
        float w = l.x + 360, s = clip_lon < 0 ? clip_lon + 360 : clip_lon;
        // Seam 175, from (170, 10) to (-170, 20): w is 190 and s 175, so the latitude is 20 + (-15
        // * -10) / -20 = 12.5.
        lat = h.x == w ? (l.y + h.y) / 2 : l.y + (s - w) * (h.y - l.y) / (h.x - w);
    }
    return {clip_lon, lat, 0};
}

float mclip::getTranslateOffset(float x) const {
    // Seam -70 gives the range -70..290, so -100 becomes 260; seam 100 gives -260..100, so 150
    // becomes -210.
    if (clip_lon >= -180 && clip_lon <= 0) return x <= clip_lon ? 360.0f : 0.0f;
    return x >= clip_lon ? -360.0f : 0.0f;
}

void mclip::translateLongitude(std::vector<tag_mpoint>& line) const {
    const std::vector<tag_mpoint> original = line;
    const long n = long(line.size());
    const float shifted = clip_lon >= -180 && clip_lon <= 0 ? clip_lon + 360 : clip_lon - 360;
    for (long i = 0; i < n; ++i) {
        float x = original[size_t(i)].x;
        if (x != clip_lon) {
            line[size_t(i)].x = x + getTranslateOffset(x);
            continue;
        }
        // A point on the seam joins the side of its nearest neighbour off the seam.
        bool found = false;
        // Earlier points are already shifted in line, later ones are not and get their offset
        // here. With the seam at -70 and a neighbour at 260, 290 is nearer than -70 and is chosen.
        float reference = 0;
        for (long d = 1; d < n && !found; ++d) {
            long back = i - d, ahead = i + d;
            if (back >= 0 && original[size_t(back)].x != clip_lon) {
                reference = line[size_t(back)].x;
                found = true;
            } else if (ahead < n && original[size_t(ahead)].x != clip_lon) {
                float ax = original[size_t(ahead)].x;
                reference = ax + getTranslateOffset(ax);
                found = true;
            } else if (back < 0 && ahead >= n) {
                break;
            }
        }
        line[size_t(i)].x =
            found && std::fabs(shifted - reference) < std::fabs(clip_lon - reference) ? shifted
                                                                                      : clip_lon;
    }
}

void mclip::moveOffSeam(std::vector<tag_mpoint>& piece) const {
    auto on_seam = [this](float x) {
        return x == clip_lon || x == clip_lon + 360 || x == clip_lon - 360;
    };
    // Neighbours are judged on a copy, so a point already moved does not count as off the seam.
    const std::vector<tag_mpoint> original = piece;
    const size_t n = original.size();
    for (size_t i = 0; i < n; ++i) {
        const float x = original[i].x;
        if (!on_seam(x)) continue;
        for (size_t d = 1; d < n; ++d) {
            const size_t back = i >= d ? i - d : n, ahead = i + d;
            const size_t j = back < n && !on_seam(original[back].x)     ? back
                             : ahead < n && !on_seam(original[ahead].x) ? ahead
                                                                        : n;
            if (j == n) continue;
            piece[i].x = x + (original[j].x > x ? 1e-3f : -1e-3f);
            break;
        }
    }
}
