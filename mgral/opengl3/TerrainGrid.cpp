/*
 * Turns the size of a source point field and of a drawn grid into plain data for the tile classes.
 * sourceLine decides which source row or column a grid line reads, gridPoint builds one vertex
 * from it, and patchBounds walks the blocks of points between the same lines. The index builders
 * number vertices as r * columns + c, so a vertex buffer must be filled in that order. Nothing is
 * kept between calls.
 */
#include "mgral/opengl3/TerrainGrid.h"

#include <algorithm>
#include <cmath>

namespace terrain_grid {

// The step is rounded down before it is multiplied. 5 lines over 256 points step by 64 and read 0,
// 64, 128, 192 and 256, which the clamp turns into 255, the last valid point.
unsigned sourceLine(unsigned k, unsigned count, unsigned size) {
    if (count < 2 || size == 0) return 0;
    return std::min(k * (size / (count - 1)), size - 1);
}

// The indices go round each quad, so in a 5 x 5 grid the first patch is 0, 1, 6, 5. Its first
// index is the vertex that carries the patch's bounds. Indices are 16 bits wide, so rows * columns
// may not exceed 65536.
std::vector<unsigned short> patchIndices(unsigned rows, unsigned columns) {
    std::vector<unsigned short> out;
    if (rows < 2 || columns < 2) return out;
    out.reserve(4u * (rows - 1) * (columns - 1));
    for (unsigned r = 0; r + 1 < rows; ++r)
        for (unsigned c = 0; c + 1 < columns; ++c) {
            const unsigned e = r * columns + c;
            for (unsigned i : {e, e + 1, e + columns + 1, e + columns})
                out.push_back(static_cast<unsigned short>(i));
        }
    return out;
}

// With 2 rows and 3 columns the result is 0 1 3 4, 4 1, 1 2 4 5, 5 2. Each strip takes an even 2 *
// rows + 2 indices, so every strip starts with the same winding.
std::vector<unsigned short> stripIndices(unsigned rows, unsigned columns) {
    std::vector<unsigned short> out;
    if (rows < 2 || columns < 2) return out;
    out.reserve((columns - 1) * (2u * rows + 2));
    for (unsigned s = 0; s + 1 < columns; ++s) {
        for (unsigned k = 0; k < rows; ++k) {
            out.push_back(static_cast<unsigned short>(k * columns + s));
            out.push_back(static_cast<unsigned short>(k * columns + s + 1));
        }
        // Back down to the foot of the next strip through degenerate triangles.
        out.push_back(static_cast<unsigned short>((rows - 1) * columns + s + 1));
        out.push_back(static_cast<unsigned short>(s + 1));
    }
    return out;
}

// The texture coordinate follows the grid line, not the source point, so the last line gets
// exactly 1 even where the source index was clamped.
void gridPoint(const std::vector<tag_mpoint>& points, unsigned width, unsigned height,
               unsigned rows, unsigned columns, unsigned r, unsigned c, float* xyz, float* uv) {
    const unsigned i = sourceLine(r, rows, height), j = sourceLine(c, columns, width);
    const tag_mpoint& p = points[static_cast<size_t>(i) * width + j];
    xyz[0] = p.x;
    xyz[1] = p.y;
    xyz[2] = p.z;
    uv[0] = columns > 1 ? float(c) / float(columns - 1) : 0.0f;
    uv[1] = rows > 1 ? float(r) / float(rows - 1) : 0.0f;
}

void patchBounds(const std::vector<tag_mpoint>& points, unsigned width, unsigned height,
                 unsigned rows, unsigned columns, std::vector<mRender::mVector3<float>>* minimum,
                 std::vector<mRender::mVector3<float>>* maximum) {
    const size_t n = static_cast<size_t>(rows) * columns;
    minimum->assign(n, mRender::mVector3<float>{0, 0, 0});
    maximum->assign(n, mRender::mVector3<float>{0, 0, 0});
    if (rows < 2 || columns < 2 || width == 0 || height == 0) return;
    const unsigned sy = height / (rows - 1), sx = width / (columns - 1);
    for (unsigned r = 0; r + 1 < rows; ++r)
        for (unsigned c = 0; c + 1 < columns; ++c) {
            // The seeds give way to real points as long as coordinates stay between -10000 and
            // 10000.
            mRender::mVector3<float> lo{10000, 10000, 10000}, hi{-10000, -10000, -10000};
            // The end line is included, so neighbouring patches share it and their bounds meet:
            // 256 rows in 4 patches give 0..64, 64..128, 128..192 and 192..255.
            const unsigned i1 = std::min((r + 1) * sy, height - 1);
            const unsigned j1 = std::min((c + 1) * sx, width - 1);
            for (unsigned i = r * sy; i <= i1; ++i)
                for (unsigned j = c * sx; j <= j1; ++j) {
                    const tag_mpoint& p = points[static_cast<size_t>(i) * width + j];
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                }
            const size_t e = static_cast<size_t>(r) * (columns - 1) + c;
            (*minimum)[e] = lo;
            (*maximum)[e] = hi;
        }
}

// Divides by the image's spans, so hasArea must hold for it first. Terrain at longitude 10..20 in
// an image at 0..40 gets scale 0.25 and offset 0.25, which maps u 0..1 to 0.25..0.5.
mRender::mMatrix4x4<float> textureMaskMatrix(const mGeoSector& t, const mGeoSector& i) {
    const float lonSpan = std::fabs(i.lonTo - i.lonFrom), latSpan = std::fabs(i.latTo - i.latFrom);
    mRender::mMatrix4x4<float> m = mRender::mMatrix4x4<float>::identity();
    m(0, 0) = (t.lonTo - t.lonFrom) / lonSpan;
    m(0, 3) = (t.lonFrom - i.lonFrom) / lonSpan;
    m(1, 1) = (t.latTo - t.latFrom) / latSpan;
    m(1, 3) = (t.latFrom - i.latFrom) / latSpan;
    return m;
}

// NaN compares unequal to everything and would pass the first two tests; the isfinite tests reject
// it.
bool hasArea(const mGeoSector& image) {
    return image.lonTo != image.lonFrom && image.latTo != image.latFrom &&
           std::isfinite(image.lonTo - image.lonFrom) && std::isfinite(image.latTo - image.latFrom);
}

}  // namespace terrain_grid
