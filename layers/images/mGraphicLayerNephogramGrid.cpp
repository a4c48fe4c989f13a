/*
 * Colours a longitude-latitude grid, or an infrared variable from a NetCDF dataset, into an RGBA
 * picture. Both constructors record the source kind, choose the valued palette and build the
 * picture at once; create_tex_image then follows the path for that kind. Each path checks its
 * source, selects the palette, allocates a zeroed buffer, fills the pixels that hold a value and
 * passes the result to set_picture, so an early return leaves before set_picture is reached. The
 * palette has to be selected before any pixel is coloured, because the colouring helpers read the
 * shared nephogram_palette.
 */
#include "layers/images/mGraphicLayerNephogramGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "layers/images/mNephogramPixels.h"

mGraphicLayerNephogramGrid::mGraphicLayerNephogramGrid(const char* path, const micaps_data4& g)
    : mGraphicLayerNephogram(path), source_kind(4), grid(g) {
    // Set before create_tex_image runs, since that method chooses its colouring rule from
    // param.family.
    param = tagGraphicNephogramParam(PALETTE_THEME_VALUED, 0);
    create_tex_image();
}

mGraphicLayerNephogramGrid::mGraphicLayerNephogramGrid(const char* path, const nc_dataset& d)
    : mGraphicLayerNephogram(path), source_kind(105), dataset(d) {
    // The path serves as the description here, because name() reads it from the grid for both
    // source kinds; snprintf cuts a path that is too long for the field and still ends it with a
    // null.
    std::snprintf(grid.description, sizeof grid.description, "%s", path ? path : "");
    param = tagGraphicNephogramParam(PALETTE_THEME_VALUED, 0);
    create_tex_image();
}

mGraphicLayerNephogramGrid::~mGraphicLayerNephogramGrid() {}

int mGraphicLayerNephogramGrid::calculateCycloneIndex(float, float, tagAdtEstimation*) {
    return -1;
}
int mGraphicLayerNephogramGrid::getCycloneIndex(tagAdtEstimation*) { return -1; }

void mGraphicLayerNephogramGrid::Draw() {
    draw_picture();
    post_colour_bar();
}

void mGraphicLayerNephogramGrid::set_unit(const std::string& text) {
    unit = text;
    // The legend is updated directly because the picture is not rebuilt here; the copy in unit is
    // what the next create_tex_image passes to set_colour_bar.
    legend.unit = text;
}

std::string mGraphicLayerNephogramGrid::name() const {
    // The length is bounded by the field, so a description that fills it without a terminating
    // null is not read past its end.
    return std::string(grid.description, strnlen(grid.description, sizeof grid.description));
}

void mGraphicLayerNephogramGrid::create_tex_image() {
    if (source_kind == 105) {
        createImageFromNC();
        return;
    }
    const double* values = grid.gridPtr();
    // The header's column count, not a count of longitude steps: a step of 0 or
    // below never ends, and rounding could count more columns than the grid has.
    const int columns = grid.nx, rows = grid.ny;
    if (!values || columns <= 0 || rows <= 0) return;
    if (!select_palette()) return;
    std::vector<unsigned char> rgba;
    if (!nephogram_alloc(rgba, columns, rows)) {
        std::fprintf(stderr,
                     "mGraphicLayerNephogramGrid::create_tex_image(): memory allocation error.\n");
        return;
    }
    const bool valued = param.family == PALETTE_THEME_VALUED;
    double lo = 0, hi = 0;
    bool any = false;
    const size_t n = static_cast<size_t>(columns) * rows;
    // The first pass finds the range of the valid values; any makes the first of them set both
    // ends, so cells of missing, 12, 30, 5 give lo 5 and hi 30. A grid with no valid value keeps 0
    // and 0.
    for (size_t i = 0; i < n; ++i) {
        double v = values[i];
        if (v == micaps_data4::undef) continue;
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    // The bar gets the same value-to-colour rule as the pixel loop below, so both show one colour
    // for one value.
    if (valued) set_colour_bar(lo, hi, nephogram_valued_colour, unit);
    else
        set_colour_bar(
            lo, hi,
            [lo, hi](double v) { return nephogram_palette[nephogram_scaled_index(v, lo, hi)]; },
            unit);
    // True when latitude grows with the row index. Picture row 0 has to be the southern one, so a
    // grid stored from the north is read backwards: with three rows at 50, 40 and 30, j = 0 reads
    // row 2, at latitude 30.
    const bool north_up = grid.lat_end > grid.lat_start;
    for (int j = 0; j < rows; ++j) {
        const double* row = values + static_cast<size_t>(north_up ? j : rows - 1 - j) * columns;
        for (int k = 0; k < columns; ++k) {
            size_t at = static_cast<size_t>(j) * columns + k;
            double v = row[k];
            if (v == micaps_data4::undef) continue;  // stays (0, 0, 0, 0)
            if (valued) nephogram_put(rgba, at, nephogram_valued_colour(v));
            else nephogram_put_entry(rgba, at, nephogram_scaled_index(v, lo, hi));
        }
    }
    float south = static_cast<float>(std::min(grid.lat_start, grid.lat_end));
    float north = static_cast<float>(std::max(grid.lat_start, grid.lat_end));
    set_picture(1, columns, rows, rgba, static_cast<float>(grid.lon_start),
                static_cast<float>(grid.lon_end), south, north);
}

namespace {

// A match anywhere in the name counts, so "lat" is found in "latitude".
bool contains(const char* name, const char* part, bool ignore_case) {
    if (!name) return false;
    return ignore_case ? strcasestr(name, part) != nullptr : std::strstr(name, part) != nullptr;
}

// The last dimension whose name holds the text, or -1.
int find_dimension(const nc_dataset& d, const char* part) {
    int found = -1;
    for (size_t i = 0; i < d.dims.size(); ++i)
        if (contains(d.dims[i].name, part, false)) found = static_cast<int>(i);
    return found;
}

// The one-dimensional variable on that dimension whose name holds the text.
const nc_variable* find_axis(const nc_dataset& d, const char* part, int dim) {
    // A dimension that was not found arrives as -1 and gives no axis, so createImageFromNC returns
    // before it uses that number as an index into dims.
    if (dim < 0) return nullptr;
    for (const nc_variable& v : d.vars)
        if (v.ndims == 1 && v.dimids[0] == dim && contains(v.name, part, false) &&
            v.get_var_value_address())
            return &v;
    return nullptr;
}

// present tells a missing attribute from one whose value equals the fallback; a _FillValue of 0 is
// a real fill value, while no _FillValue means that no cell is skipped.
double attribute(const nc_variable& v, const char* name, double fallback, bool* present = nullptr) {
    const nc_attribute* a = v.find_attribute(name);
    if (present) *present = a != nullptr;
    return a ? a->get_attribute_value_as_double() : fallback;
}

}  // namespace

// Builds a mesh picture with a longitude and latitude for each pixel, rather than one stretched
// between four edges, so axes with uneven steps keep their positions.
void mGraphicLayerNephogramGrid::createImageFromNC() {
    const int lat_dim = find_dimension(dataset, "lat"), lon_dim = find_dimension(dataset, "lon");
    const nc_variable* lats = find_axis(dataset, "lat", lat_dim);
    const nc_variable* lons = find_axis(dataset, "lon", lon_dim);
    if (!lats || !lons) return;
    const nc_variable* data = nullptr;
    // The dimensions must come in the order latitude, longitude, because cells are read below as
    // row * columns + column. The first variable that fits is taken.
    for (const nc_variable& v : dataset.vars)
        if (v.ndims == 2 && v.dimids[0] == lat_dim && v.dimids[1] == lon_dim &&
            contains(v.name, "ir", true) && v.get_var_value_address()) {
            data = &v;
            break;
        }
    if (!data) return;
    const uint64_t ny = dataset.dims[static_cast<size_t>(lat_dim)].length;
    const uint64_t nx = dataset.dims[static_cast<size_t>(lon_dim)].length;
    // The lengths are 64-bit; this limit makes the casts to int below lossless.
    if (nx == 0 || ny == 0 || nx > 100000 || ny > 100000) return;
    const int columns = static_cast<int>(nx), rows = static_cast<int>(ny);
    if (!select_palette()) return;
    bool has_fill = false;
    const double fill = attribute(*data, "_FillValue", 0, &has_fill);
    const double scale = attribute(*data, "scale_factor", 1);
    const double offset = attribute(*data, "add_offset", 0);
    std::vector<unsigned char> rgba;
    std::vector<float> lon2, lat2;
    // A failed pixel buffer is turned into an exception so that it shares one message and exit
    // with the two coordinate arrays.
    try {
        if (!nephogram_alloc(rgba, columns, rows)) throw std::bad_alloc();
        lon2.resize(static_cast<size_t>(columns) * rows);
        lat2.resize(lon2.size());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr,
                     "mGraphicLayerNephogramGrid::createImageFromNC: memory allocation error.\n");
        return;
    }
    // Rows from the south, so that the mesh walks up the latitudes.
    const bool flip =
        rows > 1 && lats->get_var_value_as_double(rows - 1) < lats->get_var_value_as_double(0);
    const bool valued = param.family == PALETTE_THEME_VALUED;
    double lo = 0, hi = 0;
    bool any = false;
    const size_t n = static_cast<size_t>(columns) * rows;
    // The valued palette has fixed thresholds and needs no range, so this extra pass runs only for
    // the other families.
    if (!valued)
        for (size_t i = 0; i < n; ++i) {
            const double raw = data->get_var_value_as_double(static_cast<int64_t>(i));
            // The fill value is compared with the stored number, before scale and offset are
            // applied. With a scale of 0.01 and an offset of 200, a stored 2500 becomes 225.
            if (has_fill && raw == fill) continue;
            const double v = raw * scale + offset;
            if (!any || v < lo) lo = v;
            if (!any || v > hi) hi = v;
            any = true;
        }
    for (int r = 0; r < rows; ++r) {
        // The one source row supplies both the latitude and the data, so values stay at their own
        // latitude when the order is reversed.
        const int source = flip ? rows - 1 - r : r;
        for (int k = 0; k < columns; ++k) {
            const size_t at = static_cast<size_t>(r) * columns + k;
            lon2[at] = static_cast<float>(lons->get_var_value_as_double(k));
            lat2[at] = static_cast<float>(lats->get_var_value_as_double(source));
            const double raw =
                data->get_var_value_as_double(static_cast<int64_t>(source) * columns + k);
            if (has_fill && raw == fill) continue;  // stays (0, 0, 0, 0)
            const double v = raw * scale + offset;
            if (valued) nephogram_put(rgba, at, nephogram_valued_colour(v));
            else nephogram_put_entry(rgba, at, nephogram_scaled_index(v, lo, hi));
        }
    }
    set_picture(new mGraphicImage2D(2, columns, rows, rgba.data(), columns, rows, lon2.data(),
                                    lat2.data()));
}
