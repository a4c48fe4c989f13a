#include "layers/images/mGraphicLayerRadar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "layers/images/mNephogramPixels.h"
#include "mgral/mgral.h"

namespace {

// The missing value as the 16-bit cells hold it.
int16_t missing_cell(float no_data) {
    if (!std::isfinite(no_data) || no_data < -2147483648.0f || no_data >= 2147483648.0f)
        return static_cast<int16_t>(0x8000);  // matches no cell of a sane mosaic
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(no_data)));
}

// The most pixels a side of the picture needs: the canvas's largest texture, which holds no more.
int most_picture_side() {
    const int kFallback = 16384;  // what GL drivers commonly allow
    const int most = mgral::_instance ? mgral::getMaxTextureSize() : 0;
    return most > 0 ? most : kFallback;
}

}  // namespace

mGraphicLayerRadar::mGraphicLayerRadar(const char* path, const RADAR_MOSAIC& mosaic)
    : mGraphicLayerNephogram(path), record(mosaic) {
    param = tagGraphicNephogramParam(PALETTE_THEME_RADAR, 0);
    create_tex_image();
}

mGraphicLayerRadar::~mGraphicLayerRadar() {}

void mGraphicLayerRadar::Draw() {
    draw_picture();
    post_colour_bar();
}

// The text at the start of the header; a mosaic without one is named after its file.
std::string mGraphicLayerRadar::name() const {
    const char* text = reinterpret_cast<const char*>(record.header);
    const std::string own(text, strnlen(text, sizeof record.header));
    if (own.find_first_not_of(" \t\r\n") != std::string::npos) return own;
    const std::string path = filename();
    const size_t slash = path.find_last_of('/');
    return "Radar mosaic " + (slash == std::string::npos ? path : path.substr(slash + 1));
}

void mGraphicLayerRadar::create_tex_image() {
    const int rows = record.rows(), columns = record.columns();
    const short* cells = record.cells();
    if (!cells || rows <= 0 || columns <= 0) return;
    if (!select_palette()) return;
    // A raster longer or wider than a texture is sampled down to it: the cell nearest each
    // pixel's start.
    const int most = most_picture_side();
    const int width = std::min(columns, most), height = std::min(rows, most);
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, width, height)) {
        std::fprintf(stderr, "mGraphicLayerRadar::create_image(): memory allocation error.\n");
        return;
    }
    // A scale of 0, or equal lowest and highest values, leave no range:
    // every valid cell then takes the first palette entry.
    const int scale = record.divisor();
    const int16_t lo = scale ? static_cast<int16_t>(record.low() / scale) : 0;
    const int16_t hi = scale ? static_cast<int16_t>(record.high() / scale) : 0;
    const int16_t missing = missing_cell(record.no_data());
    set_colour_bar(
        lo, hi,
        [lo, hi](double v) {
            const int index = hi != lo ? (static_cast<int>(v) - lo) * 255 / (hi - lo) : 0;
            return nephogram_palette[std::max(0, std::min(255, index))];
        },
        "dBZ");
    // Every cell value's pixel, worked out once: the cells are 16-bit, the picture has millions.
    std::vector<uint32_t> pixel_of(65536);
    std::vector<unsigned char> entry(4);
    for (int c = -32768; c < 32768; ++c) {
        const int16_t v = static_cast<int16_t>(c);
        const int index = hi != lo ? (static_cast<int>(v) - lo) * 255 / (hi - lo) : 0;
        // Missing cells, and cells at or below the scale's lowest value (no echo), are clear.
        const bool clear = v == missing || v <= lo;
        nephogram_put_entry(entry, 0, std::max(0, std::min(255, index)), clear ? 0 : 255);
        std::memcpy(&pixel_of[static_cast<size_t>(c + 32768)], entry.data(), 4);
    }
    std::vector<int> source_column(width);
    for (int k = 0; k < width; ++k)
        source_column[k] = static_cast<int>(static_cast<long long>(k) * columns / width);
    // One row at a time through plain pointers: the loop is the layer's whole cost.
    std::vector<uint32_t> line(width);
    const uint32_t* pixel = pixel_of.data() + 32768;
    const int* column = source_column.data();
    uint32_t* to = line.data();
    for (int r = 0; r < height; ++r) {
        const long long source = static_cast<long long>(r) * rows / height;
        const short* row = cells + static_cast<size_t>(rows - 1 - source) * columns;
        for (int k = 0; k < width; ++k) to[k] = pixel[row[column[k]]];
        std::memcpy(rgba.data() + static_cast<size_t>(r) * width * 4, to, line.size() * 4);
    }
    const float x0 = record.west(), x1 = record.east();
    const float y0 = std::min(record.south(), record.north());
    const float y1 = std::max(record.south(), record.north());
    set_picture(1, width, height, rgba, x0, x1, y0, y1);
}
