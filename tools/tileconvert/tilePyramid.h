#ifndef TOOLS_TILECONVERT_TILEPYRAMID_H
#define TOOLS_TILECONVERT_TILEPYRAMID_H

#include <string>
#include <vector>

#include <QImage>

// Equirectangular global pictures and height grids cut into the shipped
// pyramids of 256 x 256 tiles, levels 0 to 2 (2, 8 and 32 tiles), each
// coarser level the 2 x 2 average of the next.
namespace tilepyramid {

const int kTile = 256;
const int kLevels = 3;
const float kNoData = -9999.0f;

// Heights in metres of a width x height global grid, rows from the north,
// kNoData where there is none.
struct HeightGrid {
    int width = 0, height = 0;
    std::vector<float> metres;
    float at(int x, int y) const { return metres[size_t(y) * width + x]; }
};

// Debian's marble-qt-data 16' elevation: two RGB tiles (west, east), metres
// = signed 16-bit green * 256 + blue. Voids (-32768, values far outside
// -450..8900) are filled from their neighbours; 0 (sea, and land outside
// about 56 S - 61 N) becomes kNoData. Empty grid and a message on failure.
HeightGrid readMarbleElevation(const std::string& westPng, const std::string& eastPng);
// Resampled to width x height cell centres: no data where the nearest
// source cell has none, else bilinear over the neighbours that have data.
HeightGrid resample(const HeightGrid& source, int width, int height);
HeightGrid halve(const HeightGrid& grid);  // 2 x 2 means over the cells with data
QImage halve(const QImage& image);         // 2 x 2 means, RGB

// Writes "<dir>/<key>.bin" for every tile of one level; false on a failure.
bool writeImageLevel(const QImage& level, int L, const std::string& dir);
bool writeHeightLevel(const HeightGrid& level, int L, const std::string& dir);
// The first byte no channel of the tile holds (then the first no grey
// pixel holds); pixels equal to it in all three channels are transparent.
unsigned char keyByteOf(const std::vector<unsigned char>& rgb);

}  // namespace tilepyramid

#endif
