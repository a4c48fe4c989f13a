/*
 * Draws the channels of a geostationary HDF5 record as square pictures on one fixed longitude and
 * latitude frame. The constructor copies the record, sets the frame, registers up to five channels
 * and builds the first picture; create_one_tex_image does the same for a given channel. It finds
 * the range of the defined values, then colours the pixels from the selected palette while turning
 * the rows over.
 */
#include "layers/images/mGraphicLayerMultichannelNephogramHDF5.h"

#include <algorithm>
#include <cstdio>

#include "layers/images/mMultichannelNames.h"
#include "layers/images/mNephogramPixels.h"

mGraphicLayerMultichannelNephogramHDF5::mGraphicLayerMultichannelNephogramHDF5(const char* path,
                                                                               const HDF5_DATA& hdf)
    : mGraphicLayerMultichannelNephogram(path),
      record(hdf),
      x0(34.5f),
      x1(174.5f),
      y0(-70.0f),
      y1(70.0f) {
    // The frame and the record must be set by now, as the first picture is built from them.
    create_tex_images();
    param.shown = 0;
}

mGraphicLayerMultichannelNephogramHDF5::~mGraphicLayerMultichannelNephogramHDF5() {}

std::string mGraphicLayerMultichannelNephogramHDF5::name() const {
    // The first five entries of Start serve as year, month, day, hour and minute.
    const uint16_t* t = record.info.Start;
    return satellite_date_text(t[0], t[1], t[2], t[3], t[4]) + "HDF\xd4\xc6\xcd\xbc";
}

char* mGraphicLayerMultichannelNephogramHDF5::getChannelName(char* buffer, size_t size,
                                                             int channel) const {
    if (!buffer || size == 0 || channel < 0 ||
        channel >= static_cast<int>(record.channel_names.size()))
        return nullptr;
    std::snprintf(buffer, size, "%s", record.channel_names[channel].c_str());
    return buffer;
}

void mGraphicLayerMultichannelNephogramHDF5::create_tex_images() {
    // Five channels at most, and only those the file held.
    const int count = std::min<int>(5, static_cast<int>(record.channels.size()));
    for (int i = 0; i < count; ++i)
        add_channel(tagGraphicNephogramParam(PALETTE_THEME_INFRARED, 0));
    if (count > 0) pictures[0] = create_one_tex_image(0);
}

mGraphicImage2D* mGraphicLayerMultichannelNephogramHDF5::create_one_tex_image(int channel) {
    // The bound is the number of channels the layer registered, which can be lower than the number
    // in the record.
    if (channel < 0 || channel >= channel_count()) return nullptr;
    const float* values = record.get_channel_data(channel);
    if (!values || !select_channel_palette(channel)) return nullptr;
    const int side = HDF5_DATA::kSide;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, side, side)) {
        std::fprintf(stderr,
                     "mGraphicLayerMultichannelNephogramHDF5::init(): memory allocation error.\n");
        return nullptr;
    }
    float lo = 0, hi = 0;
    bool any = false;
    // Undefined pixels are left out, or they would stretch the range and flatten the contrast of
    // the rest.
    for (int i = 0; i < HDF5_DATA::kPixels; ++i) {
        const float v = values[i];
        if (v == HDF5_DATA::undef) continue;
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    const bool reversed = channel <= 3;
    for (int r = 0; r < side; ++r) {
        // Picture row 0 lies on the southern edge y0, so it takes the last row of the data: with a
        // side of 2288, row 0 reads row 2287.
        const float* row = values + static_cast<size_t>(side - 1 - r) * side;
        for (int k = 0; k < side; ++k) {
            const size_t at = static_cast<size_t>(r) * side + k;
            if (row[k] == HDF5_DATA::undef) {
                // Undefined pixels bypass the scaling, since their value is no part of lo..hi.
                nephogram_put_entry(rgba, at, reversed ? 255 : 0, 0);
                continue;
            }
            const int f = nephogram_scaled_index(row[k], lo, hi);
            nephogram_put_entry(rgba, at, reversed ? 255 - f : f);
        }
    }
    mGraphicImage2D* image = new mGraphicImage2D(1, side, side, rgba.data(), x0, x1, y0, y1, false);
    // A picture that failed to copy its pixels is dropped, and the caller gets null.
    if (!image->pixel_data()) {
        delete image;
        return nullptr;
    }
    return image;
}
