// Polygon triangulation and image enlargement helpers of mGraphicComponent.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/mGraphicComponent.h"
#include "util/mGeometry.h"

// Turns a polygon outline into a mesh. Fewer than three points, or an area below 0.0005, is
// refused before the tessellator runs. The nodes and triangles of the caller are replaced only on
// success; after a false return both still hold what they held before.
bool mGraphicComponent::triangulatePolygon(tag_mpoint* points, int count,
                                           std::vector<tagTriangleNode>& nodes,
                                           std::vector<tagTriangleElement>& triangles) {
    if (!points || count < 3 || polyarea(points, count) < 0.0005f) return false;
    PolygonTessTriangle tess;
    tess.minimumAngle = 30.0f;
    tess.maximumArea = 2.0f;
    tess.conforming = true;
    if (!tess.Triangulate(points, count)) return false;
    nodes = tess.nodes;
    triangles = tess.triangles;
    return true;
}

// Enlarges an interleaved image in place by bilinear interpolation. Source pixels land on
// multiples of factor with factor - 1 new ones between neighbours, so 4 columns at factor 3 become
// 3 * 3 + 1 = 10. The buffer must come from malloc, because it is reallocated and the caller's
// pointer replaced.
bool mGraphicComponent::DoGouraudShading(unsigned char** pixels, int* width, int* height,
                                         int channels, int factor) {
    if (factor < 2) return true;
    int w = *width, h = *height;
    if (!*pixels || w <= 0 || h <= 0 || channels <= 0) return false;
    size_t oldSize = static_cast<size_t>(w) * h * channels;
    unsigned char* src = static_cast<unsigned char*>(std::malloc(oldSize));
    if (!src) {
        std::fprintf(stderr, "memory allocation error\n");
        return false;
    }
    // The enlarged pixels overwrite the reallocated block while old ones are still needed, so
    // reading goes through this copy.
    std::memcpy(src, *pixels, oldSize);
    int W = factor * (w - 1) + 1, H = factor * (h - 1) + 1;
    unsigned char* out =
        static_cast<unsigned char*>(std::realloc(*pixels, static_cast<size_t>(W) * H * channels));
    // A failed realloc leaves the old block valid, so *pixels, *width and *height still describe
    // the unenlarged image.
    if (!out) {
        std::fprintf(stderr, "memory allocation error\n");
        std::free(src);
        return false;
    }
    *pixels = out;
    auto at = [&](int row, int col, int c) -> float {
        return src[(static_cast<size_t>(row) * w + col) * channels + c];
    };
    for (int i = 0; i < H; ++i) {
        int r = i / factor;
        float v = static_cast<float>(i % factor) / factor;
        // The last source row has no row below it; its weight is 0 but it must not be read.
        int r2 = r + 1;
        if (r >= h - 1) {
            r = h - 1;
            r2 = r;
            v = 0.0f;
        }
        for (int j = 0; j < W; ++j) {
            int k = j / factor;
            float u = static_cast<float>(j % factor) / factor;
            int k2 = k + 1;
            // The last column gets the same treatment as the last row: k + 1 would address the
            // next row's first pixel, or memory past the end of the copy.
            if (k >= w - 1) {
                k = w - 1;
                k2 = k;
                u = 0.0f;
            }
            unsigned char* dst = out + (static_cast<size_t>(i) * W + j) * channels;
            for (int c = 0; c < channels; ++c) {
                // The four weights add up to 1, so the result stays between the neighbouring
                // values. The cast drops the fraction: halfway between 10 and 13 gives 11.5,
                // stored as 11.
                float value = at(r, k, c) * (1 - u) * (1 - v) + at(r, k2, c) * u * (1 - v) +
                              at(r2, k, c) * (1 - u) * v + at(r2, k2, c) * u * v;
                dst[c] = static_cast<unsigned char>(value);
            }
        }
    }
    *width = W;
    *height = H;
    std::free(src);
    return true;
}
