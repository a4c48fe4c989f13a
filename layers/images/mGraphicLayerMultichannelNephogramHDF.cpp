/*
 * Makes one channel of each data set in an HDF4 record and draws it on the swath's own
 * coordinates. The constructor copies the record, registers the channels and builds the first
 * picture; create_one_tex_image builds one for a given channel number. It goes over the values
 * twice, first for their range and then for their colours, and afterwards mesh_coordinates
 * prepares the longitudes and latitudes the pixels hang on. A data set without a usable plane,
 * missing coordinates or a failed allocation gives a null picture, while the channel itself stays
 * in the list.
 */
#include "layers/images/mGraphicLayerMultichannelNephogramHDF.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/images/mNephogramPixels.h"

namespace {

// Swath coordinates as the picture mesh wants them: longitudes without the
// jump at the date line (a swath across it runs on past 180), and rows from
// the south, so that the mesh walks up the latitudes. flipped tells whether
// the rows were turned over; the picture then is too.
void mesh_coordinates(const float* lons, const float* lats, int columns, int rows,
                      std::vector<float>& lon, std::vector<float>& lat, bool& flipped) {
    // Both columns and rows must be above zero: minmax_element on an empty array returns end(),
    // which may not be dereferenced below. create_one_tex_image checks this before the call.
    const size_t n = static_cast<size_t>(columns) * rows;
    lon.assign(lons, lons + n);
    lat.assign(lats, lats + n);
    auto range = std::minmax_element(lon.begin(), lon.end());
    if (*range.second - *range.first > 180) {
        // Only a swath whose longitudes near 180 and -180 meet crosses the date line.
        bool east = false, west = false;
        // A span over 180 is not enough by itself. With 170 and -170 both flags are set and -170
        // becomes 190, so the swath runs 170 to 190. A swath from -80 to 120 spans 200 but has
        // nothing below -90, and stays as it is.
        for (float v : lon) east = east || v > 90, west = west || v < -90;
        if (east && west)
            for (float& v : lon)
                if (v < 0) v += 360;
    }
    // The direction is judged by the first element of the first and last rows; a single row counts
    // as not flipped.
    flipped = rows > 1 && lat[static_cast<size_t>(columns) * (rows - 1)] < lat[0];
    if (!flipped) return;
    // Longitudes and latitudes are swapped together so that each pair still belongs to one point.
    // With an odd number of rows the middle one stays in place.
    for (int r = 0; r < rows / 2; ++r) {
        auto a = static_cast<std::ptrdiff_t>(r) * columns;
        auto b = static_cast<std::ptrdiff_t>(rows - 1 - r) * columns;
        std::swap_ranges(lon.begin() + a, lon.begin() + a + columns, lon.begin() + b);
        std::swap_ranges(lat.begin() + a, lat.begin() + a + columns, lat.begin() + b);
    }
}

}  // namespace

mGraphicLayerMultichannelNephogramHDF::mGraphicLayerMultichannelNephogramHDF(const char* path,
                                                                             const HDF4_DATA& hdf)
    : mGraphicLayerMultichannelNephogram(path), record(hdf) {
    // The record is already copied here, and create_tex_images reads it. Being called from the
    // constructor, it runs this class's version, not one of a further subclass.
    create_tex_images();
    param.shown = 0;
}

mGraphicLayerMultichannelNephogramHDF::~mGraphicLayerMultichannelNephogramHDF() {}

std::string mGraphicLayerMultichannelNephogramHDF::name() const {
    return (use_chinese_charset ? "HDF \xd4\xc6\xcd\xbc - " : "HDF Nephogram - ") + layer_name;
}

char* mGraphicLayerMultichannelNephogramHDF::getChannelName(char* buffer, size_t size,
                                                            int channel) const {
    // A bad buffer or channel number gives null and leaves the buffer untouched.
    if (!buffer || size == 0 || channel < 0 || channel >= static_cast<int>(record.datasets.size()))
        return nullptr;
    const char* text = record.datasets[channel].name;
    // The name is a fixed array that may fill up without a terminating zero, so its length is
    // bounded by the array; snprintf then cuts it to the caller's buffer and terminates it.
    std::snprintf(buffer, size, "%.*s",
                  static_cast<int>(strnlen(text, sizeof record.datasets[channel].name)), text);
    return buffer;
}

// Data sets that have no picture get a channel too, so that a channel number is also the index
// into record.datasets.
void mGraphicLayerMultichannelNephogramHDF::create_tex_images() {
    for (size_t i = 0; i < record.datasets.size(); ++i)
        add_channel(tagGraphicNephogramParam(PALETTE_THEME_INFRARED, 0));
    if (!pictures.empty()) pictures[0] = create_one_tex_image(0);
}

bool mGraphicLayerMultichannelNephogramHDF::picture_size(const HDF_DATASET& set, int& rows,
                                                         int& columns) {
    const int rank = set.rank;
    // The rank is checked before it is used to index dims.
    if (rank < 2 || rank > 100) return false;
    if (rank == 2) {
        rows = set.dims[0];
        columns = set.dims[1];
    } else if (set.dims[0] < set.dims[rank - 1]) {
        // The planes follow one another here, and the picture is the first: dims of 3 x 200 x 100
        // give 200 rows of 100 columns.
        columns = set.dims[rank - 1];
        rows = set.dims[rank - 2];
    } else {
        columns = set.dims[0];
        rows = set.dims[1];
    }
    // The picture reads its first rows x columns elements: they must be there.
    return rows > 0 && columns > 0 && static_cast<long long>(rows) * columns <= set.element_count();
}

mGraphicImage2D* mGraphicLayerMultichannelNephogramHDF::create_one_tex_image(int channel) {
    if (channel < 0 || channel >= static_cast<int>(record.datasets.size())) return nullptr;
    const HDF_DATASET& set = record.datasets[channel];
    int rows = 0, columns = 0;
    if (!picture_size(set, rows, columns)) return nullptr;
    const float* lons = record.get_longitude_array();
    const float* lats = record.get_latitude_array();
    if (!lons || !lats || record.columns <= 0 || record.rows <= 0) return nullptr;
    // The palette has to be selected before the pixels are coloured, since nephogram_put_entry is
    // given an entry number and no palette.
    if (!select_channel_palette(channel)) return nullptr;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, columns, rows)) {
        std::fprintf(stderr,
                     "mGraphicLayerMultichannelNephogramHDF::init(): memory allocation error.\n");
        return nullptr;
    }
    const long long n = static_cast<long long>(rows) * columns;
    const float fill = set.missing_value;
    double lo = 0, hi = 0;
    bool any = false;
    // The fill value is compared with the raw element, before scale and offset. If everything is
    // fill, lo and hi stay 0 and are not used, because the second pass skips the same elements.
    for (long long i = 0; i < n; ++i) {
        const float v = set.get_data_element_as_float(i);
        if (v == fill) continue;
        const double w = static_cast<double>(v) * set.scale_factor + set.add_offset;
        if (!any || w < lo) lo = w;
        if (!any || w > hi) hi = w;
        any = true;
    }
    // The first four channels run through the palette backwards: index 200 becomes entry 55.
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
    std::vector<float> lon, lat;
    bool flipped = false;
    // The mesh has the record's columns and rows, which are passed to the picture apart from its
    // pixel size and may differ from it.
    mesh_coordinates(lons, lats, record.columns, record.rows, lon, lat, flipped);
    if (flipped) {
        // The pixels stay with their coordinates: both go south first.
        const size_t stride = static_cast<size_t>(columns) * 4;
        for (int r = 0; r < rows / 2; ++r)
            std::swap_ranges(rgba.begin() + r * stride, rgba.begin() + (r + 1) * stride,
                             rgba.begin() + (rows - 1 - r) * stride);
    }
    mGraphicImage2D* image = new mGraphicImage2D(2, columns, rows, rgba.data(), record.columns,
                                                 record.rows, lon.data(), lat.data());
    // Null pixel data means the picture could not copy the buffer, so the half-made object is
    // deleted and not handed out.
    if (!image->pixel_data()) {
        delete image;
        return nullptr;
    }
    return image;
}
