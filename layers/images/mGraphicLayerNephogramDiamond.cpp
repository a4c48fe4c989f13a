/*
 * Colours the byte image of a record and places it from two known points, its first corner and its
 * centre, with the opposite corner found by mirroring. On the globe this is done in degrees; on
 * the flat map and the cube the two points are projected first and mirrored in the image plane.
 * The position therefore depends on the current view and projection, and create_tex_image has to
 * run again when they change.
 */
#include "layers/images/mGraphicLayerNephogramDiamond.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/images/mNephogramPixels.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"

mGraphicLayerNephogramDiamond::mGraphicLayerNephogramDiamond(const char* path,
                                                             const micaps_data13& image)
    : mGraphicLayerNephogram(path), record(image) {
    // Image kind 2 starts with the radar palettes, the others with the infrared ones. This must
    // precede create_tex_image, which selects the palette.
    param = tagGraphicNephogramParam(
        record.image_kind == 2 ? PALETTE_THEME_RADAR : PALETTE_THEME_INFRARED, 0);
    create_tex_image();
}

mGraphicLayerNephogramDiamond::~mGraphicLayerNephogramDiamond() {}

void mGraphicLayerNephogramDiamond::Draw() { draw_picture(); }

std::string mGraphicLayerNephogramDiamond::name() const {
    // The length is bounded by the array, in case the description fills it without a terminating
    // zero.
    return std::string(record.description, strnlen(record.description, sizeof record.description));
}

void mGraphicLayerNephogramDiamond::create_tex_image() {
    const int width = record.columns, height = record.rows;
    const unsigned char* bytes = record.dataPtr();
    if (!bytes || width <= 0 || height <= 0) return;
    if (!select_palette()) return;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, width, height)) {
        std::fprintf(stderr,
                     "mGraphicLayerNephogramDiamond::create_image(): memory allocation error.\n");
        return;
    }
    const size_t n = static_cast<size_t>(width) * height;
    // The limits start crossed over, so the first byte sets both.
    unsigned char lo = 255, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] < lo) lo = bytes[i];
        if (bytes[i] > hi) hi = bytes[i];
    }
    for (size_t i = 0; i < n; ++i)
        nephogram_put_entry(rgba, i, nephogram_scaled_index(bytes[i], lo, hi));

    // The record's last point is used as the centre of the picture, not as its far corner.
    const float lon0 = record.lon_first, lat0 = record.lat_first;
    const float lonc = record.lon_last, latc = record.lat_last;
    if (dimension == GRAPHICS_3D_SPHERE) {
        // The globe has no image plane: the box from the corner through the
        // centre to the opposite corner.
        float lon1 = 2 * lonc - lon0, lat1 = 2 * latc - lat0;
        // The mirrored corner can lie on either side: 100 with centre 120 gives 140, so the box is
        // 100 to 140. Sorting makes the frame run west to east and south to north.
        float west = std::min(lon0, lon1), east = std::max(lon0, lon1);
        float south = std::min(lat0, lat1), north = std::max(lat0, lat1);
        // Picture row 0 is the file's first row, the corner's edge of the box.
        if (lat0 > latc) {
            // With a first row at 50 and the centre at 30 the box is 10 to 50, and the first row
            // belongs at its northern end, so the rows are turned over.
            std::vector<unsigned char> flipped(rgba.size());
            const size_t stride = static_cast<size_t>(width) * 4;
            for (int r = 0; r < height; ++r)
                std::memcpy(flipped.data() + static_cast<size_t>(height - 1 - r) * stride,
                            rgba.data() + static_cast<size_t>(r) * stride, stride);
            rgba.swap(flipped);
        }
        set_picture(1, width, height, rgba, west, east, south, north);
        return;
    }
    const int handle = dimension == GRAPHICS_3D_CUBE ? hMP3d : hMP;
    float x0 = 0, y0 = 0, xc = 0, yc = 0;
    // Both points are needed for the mirroring; if either cannot be projected, no picture is made.
    if (project_world2image(handle, x0, y0, 1, lon0, lat0) != 0 ||
        project_world2image(handle, xc, yc, 1, lonc, latc) != 0)
        return;
    if (dimension == GRAPHICS_3D_CUBE) {
        // The cube's y axis points the other way, so both points are negated before the distance
        // is taken.
        y0 = -y0;
        yc = -yc;
    }
    // From x0 = -2 and centre 1 with 600 columns a pixel is 0.01 wide and x1 is 4. The ends are
    // not sorted: row 0 stays at y0, so no rows need turning here.
    const float x1 = x0 + width * (2 * (xc - x0) / width);
    const float y1 = y0 + height * (2 * (yc - y0) / height);
    set_picture(3, width, height, rgba, x0, x1, y0, y1);
}
