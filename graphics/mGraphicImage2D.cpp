/*
 * Keeps an RGBA picture and draws it as textures in the current view. The constructors and init
 * copy the caller's pixels into a shared block, and build_parts derives meshes and textures from
 * it, again after a projection change. Kind 1 is placed by a regular extent and kind 2 by
 * longitude and latitude arrays; on flat maps either is cut in two where the map's seam crosses
 * it. Kinds 3 and 4 are drawn as one quad whose corners are worked out at drawing time. Copies of
 * an object share the pixel and coordinate blocks.
 */
#include "graphics/mGraphicImage2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"
#include "util/mViewTransform.h"

namespace {

// The caller's buffer must hold w * h * 4 bytes and is not kept. An empty size, a null buffer or a
// failed allocation gives null, which build_parts takes as nothing to build.
std::shared_ptr<std::vector<unsigned char>> copy_pixels(const unsigned char* rgba, int w, int h) {
    if (!rgba || w <= 0 || h <= 0) return nullptr;
    size_t n = static_cast<size_t>(w) * h * 4;
    auto block = std::make_shared<std::vector<unsigned char>>();
    try {
        block->assign(rgba, rgba + n);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "mGraphicImage2D::init(): memory allocation error.\n");
        return nullptr;
    }
    return block;
}

// Null stands for both missing input and lack of memory; the array constructor treats the two
// alike.
std::shared_ptr<std::vector<float>> copy_floats(const float* values, size_t n) {
    if (!values || n == 0) return nullptr;
    try {
        return std::make_shared<std::vector<float>>(values, values + n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Some projections, Mercator among them, send a pole to infinity, so the exact pole is moved
// slightly inside. The upper edge of a strip goes to 89.999 and a lower edge to 89.99, which keeps
// the two apart. A latitude such as 89.5 passes unchanged.
float near_pole(float lat, bool upper) {
    if (std::fabs(lat + 90.0f) < 1e-9f) return -89.99f;
    if (std::fabs(lat - 90.0f) < 1e-9f) return upper ? 89.999f : 89.99f;
    return lat;
}

// Longitudes 180 and -180 are the same meridian, so a projection may put either at the opposite
// side of the map. Moving them inwards keeps each on its own side.
float off_dateline(float lon) {
    if (std::fabs(lon + 180.0f) < 1e-9f) return -179.99f;
    if (std::fabs(lon - 180.0f) < 1e-9f) return 179.99f;
    return lon;
}

// The point of (lon, lat) in the current view.
void place(float lon, float lat, float* out) {
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_3D_SPHERE:
            geographic2cardisian(mGraphicComponent::sphere_radius, lon, lat, &out[0], &out[1],
                                 &out[2]);
            return;
        case GRAPHICS_3D_CUBE:
            out[0] = out[1] = 0.0f;
            project_world2image(hMP3d, out[0], out[1], 1, lon, lat);
            // The box's map spans -1 to 1: a picture keeps to it, what lies beyond runs
            // along its edge instead of out over the box.
            out[0] = std::max(-1.0f, std::min(1.0f, out[0]));
            // Limited before the sign is turned, so a projected y of 1.3 ends at -1, on the edge
            // of the box.
            out[1] = -std::max(-1.0f, std::min(1.0f, out[1]));
            out[2] = 0.0f;
            return;
        default:
            out[0] = out[1] = 0.0f;
            project_world2image(hMP, out[0], out[1], 1, lon, lat);
            out[2] = 0.0f;
    }
}

// The instance is tested first, so this can be asked before a toolkit exists and then answers no.
// The answer decides both how kind 1 is meshed and whether kind 4 corners need a further
// conversion.
bool toolkit_meshes() { return mgral::_instance && mgral::_render_toolkit == 1; }

}  // namespace

mGraphicImage2D::mGraphicImage2D(int k, int w, int h, const unsigned char* rgba, float ax0,
                                 float ax1, float ay0, float ay1, bool e)
    : width(w), height(h), x0(ax0), x1(ax1), y0(ay0), y1(ay1), nx(0), ny(0), kind(k), edge(e) {
    pixels = copy_pixels(rgba, w, h);
    build_parts();
}

// Both arrays hold anx * any values, row by row. They are used together or not at all: if either
// copy fails, both are dropped and nx and ny stay 0.
mGraphicImage2D::mGraphicImage2D(int k, int w, int h, const unsigned char* rgba, int anx, int any,
                                 const float* lons, const float* lats)
    : width(w), height(h), x0(0), x1(0), y0(0), y1(0), nx(0), ny(0), kind(k), edge(false) {
    pixels = copy_pixels(rgba, w, h);
    if (anx > 0 && any > 0) {
        size_t n = static_cast<size_t>(anx) * any;
        longitudes = copy_floats(lons, n);
        latitudes = copy_floats(lats, n);
        if (longitudes && latitudes) {
            nx = anx;
            ny = any;
            // The corners come from the arrays' own dimensions, not the picture's.
            x0 = (*longitudes)[0];
            // The last column of the first row, and below it the first column of the last row.
            // With nx 4 and ny 3 these are elements 3 and 8. For kind 2, build_part later widens
            // the corners to the full range of the arrays.
            x1 = (*longitudes)[static_cast<size_t>(nx - 1)];
            y0 = (*latitudes)[0];
            y1 = (*latitudes)[static_cast<size_t>(nx) * (ny - 1)];
        } else {
            longitudes.reset();
            latitudes.reset();
        }
    }
    build_parts();
}

// Pixels and coordinate arrays are shared, not duplicated, and the parts are taken over without a
// rebuild. A new member has to be added here and in the assignment operator.
mGraphicImage2D::mGraphicImage2D(const mGraphicImage2D& o)
    : mGraphicComponent(o),
      width(o.width),
      height(o.height),
      x0(o.x0),
      x1(o.x1),
      y0(o.y0),
      y1(o.y1),
      nx(o.nx),
      ny(o.ny),
      longitudes(o.longitudes),
      latitudes(o.latitudes),
      pixels(o.pixels),
      kind(o.kind),
      edge(o.edge) {
    part[0] = o.part[0];
    part[1] = o.part[1];
}

mGraphicImage2D& mGraphicImage2D::operator=(const mGraphicImage2D& o) {
    if (this == &o) return *this;
    mGraphicComponent::operator=(o);
    width = o.width;
    height = o.height;
    x0 = o.x0;
    x1 = o.x1;
    y0 = o.y0;
    y1 = o.y1;
    nx = o.nx;
    ny = o.ny;
    longitudes = o.longitudes;
    latitudes = o.latitudes;
    pixels = o.pixels;
    part[0] = o.part[0];
    part[1] = o.part[1];
    kind = o.kind;
    edge = o.edge;
    return *this;
}

mGraphicImage2D::~mGraphicImage2D() {}

// The caller owns the returned object.
mGraphicComponent* mGraphicImage2D::Clone() const { return new mGraphicImage2D(*this); }

// The new pixels must have the present width and height. The copy is made first, so when it fails
// the old picture and its parts stay in use.
void mGraphicImage2D::init(const unsigned char* rgba) {
    std::shared_ptr<std::vector<unsigned char>> fresh = copy_pixels(rgba, width, height);
    if (!fresh) return;
    pixels = fresh;
    build_parts();
}

// An index other than 1 gives the first part, so the reference is always to an existing part.
const mGraphicSubImage& mGraphicImage2D::GetSubImage(int i) const {
    return i == 1 ? part[1] : part[0];
}

// Mesh vertices hold projected positions, so a new projection makes them stale and they are built
// again from the kept pixels.
void mGraphicImage2D::OnProjChange() { GenBatchList(); }
void mGraphicImage2D::GenBatchList() { build_parts(); }

void mGraphicImage2D::build_parts() {
    part[0].Reset();
    part[1].Reset();
    if (!pixels) return;
    float centre = proj_param.ProjectionCenterLon;
    // The seam of a flat map lies opposite its central meridian: centre 110 gives -70, centre -100
    // gives 80.
    float split = centre > 0 ? centre - 180.0f : centre + 180.0f;
    // A globe has no seam, so there the picture stays whole.
    if ((kind == 1 || kind == 2) && dimension != GRAPHICS_3D_SPHERE) {
        float range[4] = {x0, x1, -90.0f, 90.0f};
        if (posInGeoRange(range, split, 0.0f)) {
            // The seam is brought into the picture's own longitude run. For a picture from 0 to
            // 360 a seam at -70 becomes 290.
            if (split < x0) split += 360.0f;
            if (split > x1) split -= 360.0f;
            // A hundredth of a degree is left free on each side, so no mesh cell stretches across
            // the map from one edge to the other. The parts then run from 0 to 289.99 and from
            // 290.01 to 360.
            build_part(part[0], x0, split - 0.01f, false);
            build_part(part[1], split + 0.01f, x1, false);
            return;
        }
    }
    build_part(part[0], x0, x1, true);
}

// A memory estimate in bytes. A mesh column takes 24 bytes for two points of three floats and 16
// for two texture pairs. Blocks shared between copies are counted in full for each of them.
int mGraphicImage2D::size() const {
    int n = 32;
    if (longitudes) n += 4 * nx * ny;
    if (latitudes) n += 4 * nx * ny;
    if (pixels) n += 4 * width * height;
    for (const mGraphicSubImage& p : part) {
        n += 32;
        if (p.vertices) n += (24 * p.columns + 8) * p.rows;
        if (p.texcoords) n += (16 * p.columns + 8) * p.rows;
    }
    return n + 13;
}

// Works in a fixed order: pick the picture columns for the part, size the mesh, fill it, then cut
// out the texture. The part has to be reset beforehand, since an early return leaves it as it was.
// The bounds are longitudes, and an empty range builds nothing.
void mGraphicImage2D::build_part(mGraphicSubImage& p, float from, float to, bool whole) {
    if (from >= to) return;
    p.sector = mGeoSector(y0, y1, from, to);

    // Columns of the picture that fall into the part.
    int first = 0, count = width;
    if (!whole && kind == 1 && width > 1) {
        // Columns on grid points span width - 1 steps, columns on edges span width. With 361
        // points over 0 to 360 the step is 1, and a part ending at 289.99 takes columns 0 to 289.
        // The part from 290.01 starts at column 291, as 290 lies on the seam.
        float s = edge ? (x1 - x0) / width : (x1 - x0) / (width - 1);
        int k = 0;
        while (k < width && x0 + k * s < from && x0 + k * s < x1) ++k;
        first = k;
        int e = k;
        while (e < width && x0 + e * s <= to && x0 + e * s <= x1) ++e;
        // Edges enclose one pixel fewer than their number, hence the extra minus one.
        count = edge ? e - first - 1 : e - first;
        if (edge && e == width) count = e - first;  // the last edge column is a real pixel
    } else if (!whole && kind == 2 && longitudes) {
        // The first row of longitudes stands for all rows here and has to ascend, because the
        // search stops at the first value outside the part.
        int k = 0;
        while (k < nx && (*longitudes)[static_cast<size_t>(k)] < from) ++k;
        first = k;
        int e = k;
        while (e < nx && (*longitudes)[static_cast<size_t>(e)] <= to) ++e;
        count = e - first;
    }
    // With 100 array columns, 200 picture columns, first 25 and count 50, the share is picture
    // columns 50 to 149. The wider type keeps the products from overflowing.
    if (kind == 2 && longitudes && nx != width) {
        // Array columns and picture columns differ: take the matching share of the picture.
        int pf = static_cast<int>(static_cast<long long>(first) * width / nx);
        int pe = static_cast<int>(static_cast<long long>(first + count) * width / nx);
        first = pf;
        count = pe - pf;
    }
    // After this, first + count cannot exceed width, so the row copies below stay inside their
    // rows.
    first = std::max(0, std::min(first, width));
    count = std::max(0, std::min(count, width - first));
    if (count <= 0) return;
    // The array columns are kept apart from first and count, which may be in picture columns by
    // now. array_last is inclusive.
    int array_first = 0, array_last = nx - 1;
    if (kind == 2 && !whole && longitudes) {
        int k = 0;
        while (k < nx && (*longitudes)[static_cast<size_t>(k)] < from) ++k;
        int e = k;
        while (e < nx && (*longitudes)[static_cast<size_t>(e)] <= to) ++e;
        array_first = k;
        array_last = e - 1;
        if (array_last < array_first) return;
    }

    // Kind 2 meshes span the extent of the arrays.
    if (kind == 2 && longitudes && latitudes) {
        // The start values are reversed, so the first sample replaces them. This must come before
        // the mesh is sized, as the row count uses y0 and y1.
        float a = 360, b = -360, c = 90, d = -90;
        for (size_t i = 0; i < longitudes->size(); ++i) {
            a = std::min(a, (*longitudes)[i]);
            b = std::max(b, (*longitudes)[i]);
            c = std::min(c, (*latitudes)[i]);
            d = std::max(d, (*latitudes)[i]);
        }
        x0 = a;
        x1 = b;
        y0 = c;
        y1 = d;
    }
    bool meshed = (kind == 2 && longitudes) || (kind == 1 && toolkit_meshes());
    if (meshed) {
        // At least one cell each way: a part narrower than a step still draws.
        if (!(p.lon_step > 0) || !std::isfinite(p.lon_step)) p.lon_step = 1.0f;
        // Written as a negated comparison so that NaN takes the default too. A negative latitude
        // step is allowed, hence the absolute value.
        if (!(std::fabs(p.lat_step) > 0) || !std::isfinite(p.lat_step)) p.lat_step = 1.0f;
        // No more cells than the picture has pixels, or than a degree each over the earth:
        // an extent read from a damaged header must not size the mesh.
        const double most_cells = std::max(count, 360), most_rows = std::max(height, 180);
        int cells =
            static_cast<int>(std::max(1.0, std::min(most_cells, double(to - from) / p.lon_step)));
        int nrows = static_cast<int>(
            std::max(1.0, std::min(most_rows, std::fabs(double(y1 - y0) / p.lat_step))));
        // The step is worked out again from the whole number of cells, so the last column lands on
        // the far edge. A part of 90 degrees at step 0.7 gives 128 cells, and the step becomes
        // about 0.703.
        p.lon_step = (to - from) / cells;
        p.lat_step = (y1 - y0) / nrows;
        // Columns count vertex positions, one more than the cells. Rows count strips, each of
        // which carries its own lower and upper edge, so they need no extra one.
        p.columns = cells + 1;
        p.rows = nrows;
    } else {
        p.columns = 1;
        p.rows = 1;
    }
    std::shared_ptr<mSubImageRows> vertices, texcoords;
    try {
        vertices = std::make_shared<mSubImageRows>();
        texcoords = std::make_shared<mSubImageRows>();
        // Each column of a strip holds a lower and an upper vertex: two points of x, y, z and two
        // texture pairs.
        vertices->resize(p.rows, p.columns * 6);
        texcoords->resize(p.rows, p.columns * 4);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "mGraphicImage2D::createSubImage(): memory allocation error\n");
        return;
    }
    // Attached after both tables have their size, so a failed allocation does not leave the part
    // with one of them.
    p.vertices = vertices;
    p.texcoords = texcoords;
    if (meshed) {
        if (kind == 1) fill_regular_mesh(p, from, to);
        else fill_array_mesh(p, array_first, array_last);
    }

    // The toolkit may rescale the buffer it is given: it always gets a scratch copy.
    std::vector<unsigned char> texels;
    try {
        texels.resize(static_cast<size_t>(count) * height * 4);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "mGraphicImage2D::createSubImage(): memory allocation error.\n");
        // The mesh is already attached at this point, so the part is emptied rather than left
        // without a texture.
        p.Reset();
        return;
    }
    const unsigned char* src = pixels->data();
    // Copied row by row because the part's columns are a slice of each picture row, not one
    // continuous block.
    for (int r = 0; r < height; ++r)
        std::copy(src + (static_cast<size_t>(r) * width + first) * 4,
                  src + (static_cast<size_t>(r) * width + first + count) * 4,
                  texels.begin() + static_cast<size_t>(r) * count * 4);
    int tw = count, th = height;
    unsigned int id = mgral::generateTexture(texels.data(), &tw, &th);
    p.texture = mGraphicSubImage::make_texture_block(id);
}

// Fills one strip per row between two neighbouring latitudes, with a lower and an upper vertex at
// each longitude. The texture runs from 0 at the edges from and y0 to 1 at the edges to and y1.
void mGraphicImage2D::fill_regular_mesh(mGraphicSubImage& p, float from, float to) {
    for (int r = 0; r < p.rows; ++r) {
        float* v = p.vertices->table[r];
        float* t = p.texcoords->table[r];
        // Both edges are computed from y0 by the row number, not by adding up steps. The upper
        // edge of one strip thus matches the lower edge of the next, and no crack opens between
        // them.
        float lower = y0 + r * p.lat_step;
        float upper = y0 + (r + 1) * p.lat_step;
        for (int k = 0; k < p.columns; ++k) {
            float lon = from + k * p.lon_step;
            float lo = lower, up = upper;
            // On the globe the poles and the date line are ordinary points and keep their exact
            // values.
            if (dimension != GRAPHICS_3D_SPHERE) {
                lon = off_dateline(lon);
                lo = near_pole(lower, false);
                up = near_pole(upper, true);
            }
            place(lon, lo, v + k * 6);
            place(lon, up, v + k * 6 + 3);
            float u = (lon - from) / (to - from);
            t[k * 4 + 0] = u;
            // The moved latitude is used here as well, so the pixel shown still belongs to the
            // place where the vertex lies.
            t[k * 4 + 1] = (lo - y0) / (y1 - y0);
            t[k * 4 + 2] = u;
            t[k * 4 + 3] = (up - y0) / (y1 - y0);
        }
    }
}

// Samples the coordinate arrays at a stride that fits the mesh. The column bounds are inclusive
// and must lie within nx.
void mGraphicImage2D::fill_array_mesh(mGraphicSubImage& p, int first, int last) {
    const std::vector<float>& lon = *longitudes;
    const std::vector<float>& lat = *latitudes;
    float dlon = nx > 1 ? lon[1] - lon[0] : 0.0f;
    float dlat = ny > 1 ? lat[static_cast<size_t>(nx)] - lat[0] : 0.0f;
    // With a mesh step of 1 degree and an array step of 0.25 each fourth column is taken. Arrays
    // whose first step is zero or falling start from stride 1.
    int cstride = dlon > 0 ? std::max(1, static_cast<int>(p.lon_step / dlon)) : 1;
    int rstride = dlat > 0 ? std::max(1, static_cast<int>(p.lat_step / dlat)) : 1;
    // Strides that reach the last column and row within the mesh: a swath is
    // no regular grid, and its first steps tell little of the whole.
    if (p.columns > 1)
        cstride = std::max(cstride, (last - first + p.columns - 2) / (p.columns - 1));
    if (p.rows > 0) rstride = std::max(rstride, (ny - 1 + p.rows - 1) / p.rows);
    int built = 0;
    for (int r = 0; r < p.rows; ++r) {
        int g = r * rstride;
        // The last strip is cut short at the last array row when the stride does not divide the
        // height evenly.
        int m = std::min(g + rstride, ny - 1);
        if (g >= ny - 1) break;
        float* v = p.vertices->table[r];
        float* t = p.texcoords->table[r];
        int used = 0;
        for (int j = first; j <= last && used < p.columns; j += cstride, ++used) {
            size_t a = static_cast<size_t>(g) * nx + j, b = static_cast<size_t>(m) * nx + j;
            float u = static_cast<float>(j - first) / (last - first + 1);
            bool flat = dimension == GRAPHICS_2D_PLANE;
            // The plane view takes each pair from row g to row m, the other views the reverse. The
            // texture rows below are swapped in the same way, so the picture itself does not turn
            // over.
            size_t pa = flat ? a : b, pb = flat ? b : a;
            place(lon[pa], lat[pa], v + used * 6);
            place(lon[pb], lat[pb], v + used * 6 + 3);
            t[used * 4 + 0] = u;
            t[used * 4 + 1] = static_cast<float>(flat ? g : m) / ny;
            t[used * 4 + 2] = u;
            t[used * 4 + 3] = static_cast<float>(flat ? m : g) / ny;
        }
        // Slots the strides leave unfilled repeat the last pair, so nothing undefined is drawn.
        for (int k = used; k < p.columns && used > 0; ++k) {
            std::copy(v + (used - 1) * 6, v + used * 6, v + k * 6);
            std::copy(t + (used - 1) * 4, t + used * 4, t + k * 4);
        }
        if (used == 0) break;
        ++built;
        if (m >= ny - 1) break;
    }
    // Strips that were not reached hold no data, so the count is cut to those filled. An array of
    // one row fills none and empties the part.
    p.rows = built;
    if (built == 0) p.Reset();
}

// Kind 4 keeps its corners in device pixels and is converted at each call, so it holds its place
// on the screen when the view moves. The other kinds return their stored corners unchanged.
bool mGraphicImage2D::corners_in_image(float& ax, float& ay, float& bx, float& by) const {
    ax = x0;
    ay = y0;
    bx = x1;
    by = y1;
    if (kind != 4) return true;
    float tx, ty;
    mgral::convertCoordDev2Toolkit(static_cast<int>(x0), static_cast<int>(y0), &tx, &ty);
    ax = tx;
    ay = ty;
    mgral::convertCoordDev2Toolkit(static_cast<int>(x1), static_cast<int>(y1), &tx, &ty);
    bx = tx;
    by = ty;
    if (toolkit_meshes()) {
        convert_coordinate_gl2im(ax, ay, &ax, &ay, offsetx, offsety, scale);
        convert_coordinate_gl2im(bx, by, &bx, &by, offsetx, offsety, scale);
    }
    return true;
}

void mGraphicImage2D::draw_quad() {
    float ax, ay, bx, by;
    corners_in_image(ax, ay, bx, by);
    mgral::drawTexture(part[0].texture_id(), ax, ay, bx, by);
    // The frame is drawn after the texture so that it lies on top. The colour is unpacked as
    // 0xRRGGBB: 0xFF8000 gives 1, about 0.5 and 0.
    if (highlight_status) {
        float r = ((highlight_color >> 16) & 0xff) / 255.0f;
        float g = ((highlight_color >> 8) & 0xff) / 255.0f;
        float b = (highlight_color & 0xff) / 255.0f;
        mgral::foregroundColor3f(r, g, b);
        tag_mpoint loop[4] = {{ax, ay, 0}, {bx, ay, 0}, {bx, by, 0}, {ax, by, 0}};
        mgral::drawGeometricObject(2, loop, 4);
    }
}

void mGraphicImage2D::Draw() {
    if (kind == 1 || kind == 2) {
        part[0].Draw(dimension);
        part[1].Draw(dimension);
    } else if ((kind == 3 || kind == 4) && part[0].texture) {
        draw_quad();
    }
}

void mGraphicImage2D::DrawAlwaysOn() {
    if (kind == 4 && part[0].texture) draw_quad();
}

// The point is in longitude and latitude. Kind 2 is never hit, and kinds 3 and 4 are tested
// against the box around their corners taken back through the plane projection.
bool mGraphicImage2D::PointOnObject(float x, float y, float) const {
    if (kind == 1) return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    if (kind != 3 && kind != 4) return false;
    float ax, ay, bx, by;
    corners_in_image(ax, ay, bx, by);
    float cx[4] = {ax, bx, bx, ax}, cy[4] = {ay, ay, by, by};
    // The bounds start reversed, so if no corner can be converted the minimum stays above the
    // maximum and the test fails.
    float lonMin = 180, lonMax = -180, latMin = 90, latMax = -90;
    for (int i = 0; i < 4; ++i) {
        float lon = 0, lat = 0;
        if (project_image2world(hMP, lon, lat, 1, cx[i], cy[i]) != 0) continue;
        lonMin = std::min(lonMin, lon);
        lonMax = std::max(lonMax, lon);
        latMin = std::min(latMin, lat);
        latMax = std::max(latMax, lat);
    }
    lonMin = std::max(lonMin, -180.0f);
    lonMax = std::min(lonMax, 180.0f);
    latMin = std::max(latMin, -90.0f);
    latMax = std::min(latMax, 90.0f);
    return x >= lonMin && x <= lonMax && y >= latMin && y <= latMax;
}

// The offset is in degrees for the kinds handled here; kind 2 does not move. Kinds 3 and 4 move
// their first corner over the map and keep their width and height. The parts are not rebuilt, so a
// kind 1 mesh takes its new place with the next GenBatchList.
void mGraphicImage2D::OffsetPosition(float dx, float dy, float) {
    if (kind == 1) {
        x0 += dx;
        x1 += dx;
        y0 += dy;
        y1 += dy;
    } else if (kind == 3) {
        // Width and height are taken before x0 and y0 change. A failed projection either way
        // returns with the old position intact.
        float lon = 0, lat = 0, w = x1 - x0, h = y1 - y0;
        if (project_image2world(hMP, lon, lat, 1, x0, y0) != 0) return;
        float nx0 = x0, ny0 = y0;
        if (project_world2image(hMP, nx0, ny0, 1, lon + dx, lat + dy) != 0) return;
        x0 = nx0;
        y0 = ny0;
        x1 = x0 + w;
        y1 = y0 + h;
    } else if (kind == 4) {
        // The pixel corner goes to map coordinates, is shifted in degrees and comes back to pixels
        // by the inverse steps in reverse order. The result is a whole pixel.
        float ax, ay, bx, by;
        corners_in_image(ax, ay, bx, by);
        float lon = 0, lat = 0;
        if (project_image2world(hMP, lon, lat, 1, ax, ay) != 0) return;
        float ix = ax, iy = ay;
        if (project_world2image(hMP, ix, iy, 1, lon + dx, lat + dy) != 0) return;
        if (toolkit_meshes()) convert_coordinate_im2gl(ix, iy, &ix, &iy, offsetx, offsety, scale);
        int px = 0, py = 0;
        mgral::convertCoordToolkit2Dev(ix, iy, &px, &py);
        float w = x1 - x0, h = y1 - y0;
        x0 = static_cast<float>(px);
        y0 = static_cast<float>(py);
        x1 = x0 + w;
        y1 = y0 + h;
    }
}
