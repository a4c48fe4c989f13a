/*
 * Converts a window of a RegularGrid into a texel buffer of 8 or 16 bit channels, and tracks the
 * brick's box and centre. fill records the window and sizes the buffer, copytex writes the texels,
 * and refill repeats the copy into the same buffer with new data or a new range. Channel 0 holds
 * the quantised value, followed by optional missing and height channels. volumeBox also sets the
 * centre that centerPositionChanged follows, so it has to run first.
 */
#include "mgral/TextureBrick.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "mgral/RegularGrid.h"
#include "util/mGlobe.h"

namespace {

// Quantised value of v over [lo, hi]; a range narrower than 1e-6 carries no
// information and every value quantises to 0.
unsigned quantise(float v, float lo, float hi, unsigned maxValue) {
    // NaN is caught before the conversion to unsigned, which is undefined for it. A reversed range
    // also ends here.
    if (std::isnan(v) || hi - lo < 1e-6f) return 0;
    if (v < lo) return 0;
    if (v > hi) return maxValue;
    // Adding 0.5 rounds to the nearest step: 5 over 0 to 10 at 8 bits is 127.5 + 0.5, stored as
    // 128.
    return unsigned((v - lo) / (hi - lo) * float(maxValue) + 0.5f);
}

// Stores the low byte first, so 0x1234 is written as 0x34, 0x12. With one byte per channel the
// high byte is dropped.
void putChannel(unsigned char* texel, int channel, long bytes, unsigned value) {
    unsigned char* p = texel + channel * bytes;
    p[0] = static_cast<unsigned char>(value & 0xff);
    if (bytes > 1) p[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

}  // namespace

TextureBrick::TextureBrick(int bits, int componentCount, bool missing, bool height,
                           bool sphericalBrick, unsigned long channels)
    : dataMin{0, 0, 0},
      dataMax{0, 0, 0},
      volumeMin{0, 0, 0},
      volumeMax{0, 0, 0},
      textureMin{0, 0, 0},
      textureMax{0, 0, 0},
      textureName(0),
      nChannels(channels),
      bytesPerChannel(bits / 8),
      components(componentCount),
      missingChannel(missing),
      heightChannel(height),
      spherical(sphericalBrick),
      centre{0, 0, 0, 1},
      lastCentre{0, 0, 0, 0},
      m_proxyMode(0),
      m_buffer(nullptr),
      m_bufferSize(0) {
    for (int a = 0; a < 3; ++a) textureSize[a] = dataSize[a] = dataOffset[a] = 0;
}

TextureBrick::~TextureBrick() { delete[] m_buffer; }

unsigned TextureBrick::startProxyGeometry(unsigned) { return 0; }

void TextureBrick::clearProxy() {
    m_proxyPositions.clear();
    m_proxyTexCoords.clear();
    m_proxyIndices.clear();
}

void TextureBrick::fill(const RegularGrid* grid, const float* range) {
    int dims[3];
    grid->GetDimensions(dims);
    fill(grid, range, dims[0], dims[1], dims[2], dims[0], dims[1], dims[2], 0, 0, 0);
}

void TextureBrick::fill(const RegularGrid* grid, const float* range, int tx, int ty, int tz, int dx,
                        int dy, int dz, int x0, int y0, int z0) {
    const int t[3] = {tx, ty, tz}, d[3] = {dx, dy, dz}, o[3] = {x0, y0, z0};
    for (int a = 0; a < 3; ++a) {
        textureSize[a] = t[a];
        dataSize[a] = d[a];
        dataOffset[a] = o[a];
    }
    // The sizes above are already recorded, but an empty window leaves the buffer as it was.
    if (tx <= 0 || ty <= 0 || tz <= 0 || stride() == 0) return;
    size_t need = stride() * size_t(tx) * size_t(ty) * size_t(tz);
    // The buffer only grows. A smaller brick reuses it, and m_bufferSize keeps the larger size.
    if (m_bufferSize < need) {
        delete[] m_buffer;
        // Set to 0 before allocating, so that a failure leaves a null buffer of size 0, which
        // refill and texhist skip and a later fill can replace.
        m_bufferSize = 0;
        m_buffer = new (std::nothrow) unsigned char[need];
        if (!m_buffer) {
            fprintf(stderr, "TextureBrick::fill(): memory allocation error\n");
            return;
        }
        m_bufferSize = need;
        // In a new buffer, texels that the data window does not cover keep 255 in every byte.
        memset(m_buffer, 255, need);
    }
    copytex(grid, range, m_buffer, tx, ty, tz, dx, dy, dz, x0, y0, z0);
}

// Relies on the window recorded by the last fill and does nothing before a buffer exists.
void TextureBrick::refill(const RegularGrid* grid, const float* range) {
    if (!m_buffer) return;
    copytex(grid, range, m_buffer, textureSize[0], textureSize[1], textureSize[2], dataSize[0],
            dataSize[1], dataSize[2], dataOffset[0], dataOffset[1], dataOffset[2]);
}

void TextureBrick::copytex(const RegularGrid* grid, const float* range, unsigned char* buffer,
                           int tx, int ty, int tz, int dx, int dy, int dz, int x0, int y0, int z0) {
    if (!grid || !buffer) return;
    const float lo = range[0], hi = range[1];
    const unsigned maxValue = bytesPerChannel > 1 ? 65535u : 255u;
    const size_t step = stride();
    int dims[3];
    float extents[6];
    grid->GetDimensions(dims);
    grid->GetUserExtents(extents);
    const float zMin = extents[2], zSpan = extents[5] - extents[2];
    const int missingAt = missingChannel && nChannels > 1 ? 1 : -1;
    // Height follows the missing channel when there is one, so it is channel 2 or 1. If nChannels
    // is too small for it, heightFits drops it instead of writing into the next texel.
    const int heightAt = heightChannel ? (missingChannel ? 2 : 1) : -1;
    const bool heightFits = heightAt >= 0 && (unsigned long)heightAt < nChannels;

    auto write = [&](unsigned char* texel, float v, int k) {
        putChannel(texel, 0, bytesPerChannel, quantise(v, lo, hi, maxValue));
        if (missingAt > 0)
            putChannel(texel, missingAt, bytesPerChannel,
                       grid->hasMissingData && v == grid->missingValue ? maxValue : 0);
        if (heightFits) {
            float z = zMin + float(k) * grid->cellSize[2];
            // Scales height to the brick's own texture range. Halfway up with textureMax.z = 0.5
            // at 8 bits gives 63.75, stored as 64. textureMax.z starts at 0, so it must be set
            // before the fill or all heights come out 0.
            float h = zSpan != 0.0f ? (z - zMin) / zSpan * textureMax.z * float(maxValue) : 0.0f;
            h = h < 0.0f ? 0.0f : (h > float(maxValue) ? float(maxValue) : h);
            putChannel(texel, heightAt, bytesPerChannel, unsigned(h + 0.5f));
        }
    };

    // The grid in one walk only when it fills the texture exactly; else the
    // window path keeps the rows aligned to the texture's size.
    bool wholeGrid = x0 == 0 && y0 == 0 && z0 == 0 && tx == dims[0] && ty == dims[1] &&
                     tz == dims[2] && dx == dims[0] && dy == dims[1] && dz == dims[2];
    if (wholeGrid) {
        unsigned char* texel = buffer;
        int i = 0, j = 0, k = 0;
        // The iterator runs x, then y, then z, the order of the texels, so one pointer step per
        // voxel is enough. The counters exist to give write the layer k for the height.
        for (RegularGrid::const_iterator it(grid), end; it != end; ++it, texel += step) {
            write(texel, *it, k);
            if (++i == dx) {
                i = 0;
                if (++j == dy) {
                    j = 0;
                    ++k;
                }
            }
        }
        return;
    }
    // Copies only what both the texture and the data window hold, so a wider data window cannot
    // run over into the next row.
    const int nx = tx < dx ? tx : dx, ny = ty < dy ? ty : dy, nz = tz < dz ? tz : dz;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                int gx = x0 + i, gy = y0 + j, gz = z0 + k;
                // Positions before the first voxel are given the missing value here; those past
                // the last voxel get it from GetGridData.
                bool inside = gx >= 0 && gy >= 0 && gz >= 0;
                float v = inside ? grid->GetGridData(gx, gy, gz) : grid->missingValue;
                // Rows are spaced by the texture width tx, not by the nx texels copied.
                write(buffer + ((size_t(k) * ty + j) * tx + i) * step, v, gz);
            }
}

BBox TextureBrick::volumeBox() {
    if (!spherical) {
        centre = {(volumeMin.x + volumeMax.x) / 2, (volumeMin.y + volumeMax.y) / 2,
                  (volumeMin.z + volumeMax.z) / 2, 1.0f};
        return BBox(volumeMin, volumeMax);
    }
    // In a spherical brick the volume bounds are longitude, latitude and radius, so they are
    // averaged first and then converted to a globe position.
    geographic2cardisian((volumeMin.z + volumeMax.z) / 2, (volumeMin.x + volumeMax.x) / 2,
                         (volumeMin.y + volumeMax.y) / 2, &centre.x, &centre.y, &centre.z);
    centre.w = 1.0f;
    vec4 corners[8];
    // Bits 0, 1 and 2 of c choose the upper longitude, latitude and radius. Corner 5 has the upper
    // longitude, lower latitude and upper radius.
    for (int c = 0; c < 8; ++c) {
        float lon = c & 1 ? volumeMax.x : volumeMin.x;
        float lat = c & 2 ? volumeMax.y : volumeMin.y;
        float radius = c & 4 ? volumeMax.z : volumeMin.z;
        geographic2cardisian(radius, lon, lat, &corners[c].x, &corners[c].y, &corners[c].z);
        corners[c].w = 1.0f;
    }
    BBox box;
    box.setCorners(corners);
    return box;
}

// Stays in volume coordinates, so a spherical brick gets longitude, latitude and radius here,
// unlike the converted centre member.
TextureBrick::vec3 TextureBrick::center() const {
    return {(volumeMin.x + volumeMax.x) / 2, (volumeMin.y + volumeMax.y) / 2,
            (volumeMin.z + volumeMax.z) / 2};
}

bool TextureBrick::centerPositionChanged(const mRender::mMatrix4x4<float>& m) {
    vec4 t = mRender::transformed(m, centre);
    float dx = t.x - lastCentre.x, dy = t.y - lastCentre.y, dz = t.z - lastCentre.z,
          dw = t.w - lastCentre.w;
    // The limit is on the squared distance, so moves up to 0.1 are ignored. lastCentre is kept in
    // that case, which lets slow drift add up until it counts. It starts with w = 0, so the first
    // call under a matrix that keeps w at 1 reports a change.
    if (dx * dx + dy * dy + dz * dz + dw * dw <= 0.01f) return false;
    lastCentre = t;
    return true;
}

void TextureBrick::texhist(int bins) const {
    if (bins < 1 || bins > 256 || !m_buffer || stride() == 0) return;
    size_t texels = m_bufferSize / stride();
    int width = 256 / bins;
    for (unsigned long c = 0; c < nChannels && c < stride(); ++c) {
        std::vector<double> counts(bins, 0.0);
        for (size_t t = 0; t < texels; ++t) {
            // The width is rounded down, so the top values can fall past the last bin: 10 bins
            // have width 25, and 255 / 25 = 10 is put in bin 9.
            int bin = m_buffer[t * stride() + c] / width;
            counts[bin < bins ? bin : bins - 1] += 1;
        }
        printf("component %d:", int(c));
        for (double n : counts) printf("%7.5f, ", n / double(texels));
        printf("\n");
    }
}
