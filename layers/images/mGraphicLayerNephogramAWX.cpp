/*
 * Shows an AWX product by its category: images and grids become one coloured picture, station
 * winds are drawn as symbols. create_tex_image colours the values with the file's own colour table
 * or the selected palette, then places the result on a box of corners or, for projections 1 to 3,
 * on coordinates computed for the pixels. Winds have no picture; draw_station_winds projects them
 * anew at each Draw. Both ways end with the colour bar, which grids fill from their values and
 * winds from fixed level classes.
 */
#include "layers/images/mGraphicLayerNephogramAWX.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/images/mAwxGeolocation.h"
#include "layers/images/mMultichannelNames.h"
#include "layers/images/mNephogramPixels.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"

namespace {

// Turns the picture upside down in place, four bytes to a pixel; the middle row of an odd height
// stays where it is.
void flip_rows(std::vector<unsigned char>& rgba, int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int r = 0; r < height / 2; ++r)
        std::swap_ranges(rgba.begin() + r * stride, rgba.begin() + (r + 1) * stride,
                         rgba.begin() + (height - 1 - r) * stride);
}

}  // namespace

mGraphicLayerNephogramAWX::mGraphicLayerNephogramAWX(const char* path, const AWX_DATA& awx)
    : mGraphicLayerNephogram(path), record(awx) {
    // The palette choice must stand before the picture is built, because select_palette reads it.
    param = tagGraphicNephogramParam(PALETTE_THEME_INFRARED, 0);
    create_tex_image();
    if (record.header1.category == 4) set_level_classes();
}

// The winds are red up to 399 hPa, green to 699 hPa, blue below.
void mGraphicLayerNephogramAWX::set_level_classes() {
    // The colours and limits repeat those in draw_station_winds, and the two have to change
    // together.
    const ColorTableItem classes[3] = {{0xffff0000, 0}, {0xff00ff00, 400}, {0xff0000ff, 700}};
    legend.SetColorTable(classes, 3);
    legend.texts = {"< 400", "400-699", ">= 700"};
    legend.unit = "hPa";
}

mGraphicLayerNephogramAWX::~mGraphicLayerNephogramAWX() {}

// Winds count as drawable even if their quality later keeps them off the map.
bool mGraphicLayerNephogramAWX::drawable() const {
    return record.header1.category == 4 ? !record.winds.empty() : picture != nullptr;
}

void mGraphicLayerNephogramAWX::Draw() {
    if (record.header1.category == 4) draw_station_winds();
    else draw_picture();
    // Called for either kind; it does nothing while the legend is empty.
    post_colour_bar();
}

std::string mGraphicLayerNephogramAWX::name() const {
    // The satellite field may lack a terminating zero, so the length is bounded by the array.
    const std::string satellite(record.satellite,
                                strnlen(record.satellite, sizeof record.satellite));
    switch (record.header1.category) {
        case 1: {
            const AWX_IMAGE_HEADER& h = record.image;
            return satellite_date_text(h.year, h.month, h.day, h.hour, h.minute) + satellite +
                   awx_channel_text(h.channel);
        }
        case 3: {
            const AWX_GRID_HEADER& g = record.grid;
            return satellite_date_text(g.start_year, g.start_month, g.start_day, g.start_hour,
                                       g.start_minute) +
                   satellite + awx_element_text(g.element);
        }
        case 4: {
            const AWX_STATION_HEADER& s = record.station;
            return satellite_date_text(s.year, s.month, s.day, s.hour, s.minute) + satellite;
        }
        case 2:
        case 5: return "TODO";
        default: return "InvalidAWXFileFormat";
    }
}

void mGraphicLayerNephogramAWX::create_tex_image() {
    const int category = record.header1.category;
    // Winds need no picture. Other categories without a size below keep width and height 0 and
    // leave at the next check.
    if (!select_palette() || category == 4) return;
    int width = 0, height = 0;
    if (category == 1) {
        width = record.image.width;
        height = record.image.height;
        if (record.image.projection != 1)
            std::fprintf(stderr, "This nephogram use projection No. %d\n", record.image.projection);
    } else if (category == 3) {
        width = record.grid.columns;
        height = record.grid.rows;
    }
    const float* values = record.values();
    if (!values || width <= 0 || height <= 0) return;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, width, height)) {
        std::fprintf(stderr, "mGraphicLayerNephogramAWX::init(): memory allocation error.\n");
        return;
    }
    const size_t n = static_cast<size_t>(width) * height;
    // Starting from the first value is possible because width and height were found positive.
    float lo = values[0], hi = values[0];
    for (size_t i = 1; i < n; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    // An image that brings its own colour table uses it directly. Without one it is scaled into
    // the selected palette, backwards for odd channel numbers; grids are not reversed.
    const unsigned char* table = category == 1 ? record.palette.get() : nullptr;
    const bool reversed = category == 1 && (record.image.channel % 2) != 0;
    for (int r = 0; r < height; ++r) {
        // The rows are turned over, so that picture row 0, the southern edge, takes the last row
        // of the file.
        const float* row = values + static_cast<size_t>(height - 1 - r) * width;
        for (int k = 0; k < width; ++k) {
            const size_t at = static_cast<size_t>(r) * width + k;
            const float v = row[k];
            if (table) {
                float rounded = v + 0.5f;
                // Rounds to the nearest entry and holds it in 0..255: 100.6 gives 101, -3 gives 0,
                // 300 gives 255. The limits are tested before the cast, as a float too large for
                // int has no defined conversion.
                int i = rounded > 0 ? (rounded < 255 ? static_cast<int>(rounded) : 255) : 0;
                unsigned char* p = rgba.data() + at * 4;
                // The table holds three runs of 256 bytes, one for each colour component: entry 10
                // is made of bytes 10, 266 and 522.
                p[0] = table[i];
                p[1] = table[256 + i];
                p[2] = table[512 + i];
                p[3] = 255;
                continue;
            }
            const int f = nephogram_scaled_index(v, lo, hi);
            nephogram_put_entry(rgba, at, reversed ? 255 - f : f);
        }
    }

    if (category == 3) {
        const AWX_GRID_HEADER& g = record.grid;
        // The bar uses the same range and index function as the pixels, so a value has one colour
        // in both. The lambda reads the palette that is selected at this moment.
        set_colour_bar(
            lo, hi,
            [lo, hi](double v) { return nephogram_palette[nephogram_scaled_index(v, lo, hi)]; },
            awx_element_unit(g.element));
        // Corners are stored in hundredths of a degree: 12050 is 120.5.
        float west = g.upper_left_lon * 0.01f, east = g.lower_right_lon * 0.01f;
        float north = g.upper_left_lat * 0.01f, south = g.lower_right_lat * 0.01f;
        // The loop above assumed rows from the north. This second turn restores the file's order,
        // and the frame is still passed from south to north.
        if (north < south) flip_rows(rgba, width, height);  // rows begin in the south then
        set_picture(1, width, height, rgba, west, east, std::min(south, north),
                    std::max(south, north));
        return;
    }
    const AWX_IMAGE_HEADER& h = record.image;
    if (h.projection >= 1 && h.projection <= 3) {
        // Placed by the file's own projection, pixel by pixel, so that it lies
        // right on any map and in the 3D views.
        std::vector<float> lons, lats;
        // If the pixels cannot be located, the layer is left without a picture and no box is tried
        // instead.
        if (!awx_pixel_geolocation(h, lons, lats)) {
            std::fprintf(stderr,
                         "mGraphicLayerNephogramAWX: the image's projection %d cannot be placed.\n",
                         h.projection);
            return;
        }
        set_picture(new mGraphicImage2D(2, width, height, rgba.data(), width, height, lons.data(),
                                        lats.data()));
        return;
    }
    // Images with other projection numbers are stretched over the box of their corners, also in
    // hundredths of a degree.
    set_picture(1, width, height, rgba, h.west * 0.01f, h.east * 0.01f,
                std::min(h.south, h.north) * 0.01f, std::max(h.south, h.north) * 0.01f);
}

void mGraphicLayerNephogramAWX::draw_station_winds() {
    for (const AWX_STATION_WIND& w : record.winds) {
        // Winds with a quality below 65 are left out; 65 itself is drawn.
        if (w.quality < 65) continue;
        if (w.level <= 399) mgral::foregroundColor3f(1, 0, 0);
        else if (w.level <= 699) mgral::foregroundColor3f(0, 1, 0);
        else mgral::foregroundColor3f(0, 0, 1);
        const float lat = w.lat * 0.01f, lon = w.lon * 0.01f;
        // The angle is adjusted by an amount that depends on the station's position, so it has to
        // be worked out per station.
        const float direction = w.direction + compute_wind_delta(lon, lat);
        const float speed = w.speed;
        float x = 0, y = 0, z = 0;
        switch (dimension) {
            case GRAPHICS_3D_SPHERE:
                geographic2cardisian(sphere_radius, lon, lat, &x, &y, &z);
                drawWind3dsphere(speed, direction, x, y, z, 0.12f);
                break;
            case GRAPHICS_3D_CUBE:
                // A station that cannot be projected is skipped; continue leaves the switch and
                // goes on with the next wind.
                if (project_world2image(hMP3d, x, y, 1, lon, lat) != 0) continue;
                // The cube view takes y with the opposite sign to the flat map.
                drawWind3dcube(speed, direction, x, -y, 0, 0.2f);
                break;
            default:
                if (project_world2image(hMP, x, y, 1, lon, lat) != 0) continue;
                drawWind(speed, direction, x, y, 0.2f);
        }
    }
}
