#include "layers/images/mGraphicLayerMultichannelNephogramHDF.h"

#include <cstdio>
#include <cstring>

#include "layers/images/mNephogramPixels.h"

mGraphicLayerMultichannelNephogramHDF::mGraphicLayerMultichannelNephogramHDF(const char* path,
                                                                             const HDF4_DATA& hdf)
    : mGraphicLayerMultichannelNephogram(path), record(hdf) {
    create_tex_images();
    param.shown = 0;
}

mGraphicLayerMultichannelNephogramHDF::~mGraphicLayerMultichannelNephogramHDF() {}

std::string mGraphicLayerMultichannelNephogramHDF::name() const {
    return (use_chinese_charset ? "HDF \xd4\xc6\xcd\xbc - " : "HDF Nephogram - ") + layer_name;
}

char* mGraphicLayerMultichannelNephogramHDF::getChannelName(char* buffer, int channel) const {
    if (!buffer || channel < 0 || channel >= static_cast<int>(record.datasets.size())) return nullptr;
    const char* text = record.datasets[channel].name;
    std::snprintf(buffer, sizeof record.datasets[channel].name, "%.*s",
                  static_cast<int>(strnlen(text, sizeof record.datasets[channel].name)), text);
    return buffer;
}

void mGraphicLayerMultichannelNephogramHDF::create_tex_images() {
    for (size_t i = 0; i < record.datasets.size(); ++i)
        add_channel(tagGraphicNephogramParam(PALETTE_THEME_INFRARED, 0));
    if (!pictures.empty()) pictures[0] = create_one_tex_image(0);
}

bool mGraphicLayerMultichannelNephogramHDF::picture_size(const HDF_DATASET& set, int& rows,
                                                         int& columns) {
    const int rank = set.rank;
    if (rank < 2 || rank > 100) return false;
    if (rank == 2) {
        rows = set.dims[0];
        columns = set.dims[1];
    } else if (set.dims[0] < set.dims[rank - 1]) {
        columns = set.dims[rank - 1];
        rows = set.dims[rank - 2];
    } else {
        columns = set.dims[0];
        rows = set.dims[1];
    }
    // The picture reads its first rows x columns elements: they must be there.
    return rows > 0 && columns > 0 &&
           static_cast<long long>(rows) * columns <= set.element_count();
}

mGraphicImage2D* mGraphicLayerMultichannelNephogramHDF::create_one_tex_image(int channel) {
    if (channel < 0 || channel >= static_cast<int>(record.datasets.size())) return nullptr;
    const HDF_DATASET& set = record.datasets[channel];
    int rows = 0, columns = 0;
    if (!picture_size(set, rows, columns)) return nullptr;
    const float* lons = record.get_longitude_array();
    const float* lats = record.get_latitude_array();
    if (!lons || !lats || record.columns <= 0 || record.rows <= 0) return nullptr;
    if (!select_channel_palette(channel)) return nullptr;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, columns, rows)) {
        std::fprintf(stderr, "mGraphicLayerMultichannelNephogramHDF::init(): memory allocation error.\n");
        return nullptr;
    }
    const long long n = static_cast<long long>(rows) * columns;
    const float fill = set.missing_value;
    double lo = 0, hi = 0;
    bool any = false;
    for (long long i = 0; i < n; ++i) {
        const float v = set.get_data_element_as_float(i);
        if (v == fill) continue;
        const double w = static_cast<double>(v) * set.scale_factor + set.add_offset;
        if (!any || w < lo) lo = w;
        if (!any || w > hi) hi = w;
        any = true;
    }
    const bool reversed = channel <= 3;
    for (long long i = 0; i < n; ++i) {
        const float v = set.get_data_element_as_float(i);
        if (v == fill) {
            nephogram_put_entry(rgba, static_cast<size_t>(i), reversed ? 255 : 0, 0);
            continue;
        }
        const double w = static_cast<double>(v) * set.scale_factor + set.add_offset;
        const int f = nephogram_scaled_index(w, lo, hi);
        nephogram_put_entry(rgba, static_cast<size_t>(i), reversed ? 255 - f : f);
    }
    mGraphicImage2D* image =
        new mGraphicImage2D(2, columns, rows, rgba.data(), record.columns, record.rows, lons, lats);
    if (!image->pixel_data()) {
        delete image;
        return nullptr;
    }
    return image;
}
