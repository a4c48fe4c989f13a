/*
 * Turns the channels of a GPF record into coloured pictures for the multichannel layer. The
 * constructor enters one palette per channel and builds the first picture; the base class asks for
 * the others when they are shown. For each picture the values are scaled between the channel's
 * lowest and highest, mapped to palette entries and placed by the record's corners, which go
 * through the map projection for a projected record off the globe.
 */
#include "layers/images/mGraphicLayerMultichannelNephogramGPF.h"

#include <algorithm>
#include <cstdio>

#include "layers/images/mMultichannelNames.h"
#include "layers/images/mNephogramPixels.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"

mGraphicLayerMultichannelNephogramGPF::mGraphicLayerMultichannelNephogramGPF(const char* path,
                                                                             const GPF_DATA& gpf)
    : mGraphicLayerMultichannelNephogram(path), record(gpf) {
    // The record has to be set before this call, as the first picture reads it. A virtual call
    // here reaches this class's version, not that of a class derived from it.
    create_tex_images();
    param.shown = 0;
}

mGraphicLayerMultichannelNephogramGPF::~mGraphicLayerMultichannelNephogramGPF() {}

std::string mGraphicLayerMultichannelNephogramGPF::name() const {
    return satellite_date_text(record.year(), record.month(), record.day(), record.hour(),
                               record.minute()) +
           (param.shown > 4 ? "\xb5\xd8\xc7\xf2\xbe\xb2\xd6\xb9\xcd\xb6\xd3\xb0\xd4\xc6\xcd\xbc\xa3"
                              "\xa8GPF\xbf\xc9\xbc\xfb\xb9\xe2\xcd\xa8\xb5\xc0\xa3\xa9"
                            : "\xb5\xd8\xc7\xf2\xbe\xb2\xd6\xb9\xcd\xb6\xd3\xb0\xd4\xc6\xcd\xbc\xa3"
                              "\xa8GPF\xba\xec\xcd\xe2\xcd\xa8\xb5\xc0\xa3\xa9");
}

void mGraphicLayerMultichannelNephogramGPF::create_tex_images() {
    // Only the channels the record holds, whatever the header counts.
    const int count = std::min<int>(std::max(0, record.channel_count()),
                                    static_cast<int>(record.channels.size()));
    // Positions 0 to 4 get the infrared theme and 5 onwards the visibility theme, the same split
    // name() uses for its text.
    for (int i = 0; i < count; ++i)
        add_channel(
            tagGraphicNephogramParam(i < 5 ? PALETTE_THEME_INFRARED : PALETTE_THEME_VISIBILITY, 0));
    if (count > 0) pictures[0] = create_one_tex_image(0);
}

mGraphicImage2D* mGraphicLayerMultichannelNephogramGPF::create_one_tex_image(int channel) {
    const int columns = record.width(), rows = record.height();
    const float* values = record.get_channel_data(channel);
    if (!values || columns <= 0 || rows <= 0 || !select_channel_palette(channel)) return nullptr;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, columns, rows)) {
        std::fprintf(stderr,
                     "mGraphicLayerMultichannelNephogramGPF::init(): memory allocation error.\n");
        return nullptr;
    }
    const size_t n = static_cast<size_t>(columns) * rows;
    float lo = values[0], hi = values[0];
    for (size_t i = 1; i < n; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    // Decided by the channel's code, not its position. Codes below 5 are reversed, so index 40
    // becomes entry 215.
    const bool direct = record.channel_codes[channel] >= 5;
    for (int r = 0; r < rows; ++r) {
        // The rows are turned over: with 4 rows, picture row 0 reads record row 3.
        const float* row = values + static_cast<size_t>(rows - 1 - r) * columns;
        for (int k = 0; k < columns; ++k) {
            const int f = nephogram_scaled_index(row[k], lo, hi);
            nephogram_put_entry(rgba, static_cast<size_t>(r) * columns + k, direct ? f : 255 - f);
        }
    }
    float x0 = record.west(), x1 = record.east(), y0 = record.south(), y1 = record.north();
    mGraphicImage2D* image = nullptr;
    if (record.projection() == 3 && dimension != GRAPHICS_3D_SPHERE) {
        const int handle = dimension == GRAPHICS_3D_CUBE ? hMP3d : hMP;
        float ax = 0, ay = 0, bx = 0, by = 0;
        if (project_world2image(handle, ax, ay, 1, x0, y0) != 0 ||
            project_world2image(handle, bx, by, 1, x1, y1) != 0)
            return nullptr;
        if (dimension == GRAPHICS_3D_CUBE) {
            ay = -ay;
            by = -by;
        }
        image = new mGraphicImage2D(3, columns, rows, rgba.data(), ax, bx, ay, by, false);
    } else {
        // The latitudes are sorted, so a record with south and north swapped still gives the lower
        // one first.
        image = new mGraphicImage2D(1, columns, rows, rgba.data(), x0, x1, std::min(y0, y1),
                                    std::max(y0, y1), false);
    }
    // A constructor returns no status, so missing pixel data is taken as failure.
    if (!image->pixel_data()) {
        delete image;
        return nullptr;
    }
    return image;
}
